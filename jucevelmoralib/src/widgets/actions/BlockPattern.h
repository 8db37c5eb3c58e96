#pragma once

// A repeated block of parameters named by the first parameter's name with the macro BLOCK_IDX in
// place of the index character: its first id and the distance to the next repetition.

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

inline constexpr std::string_view kBlockMacro = "BLOCK_IDX";

struct BlockPattern
{
    uint32_t mStart = 0;
    uint32_t mSize = 0;
};

// The pattern expanded with the macro set to inFirst and inNext in turn; with inCheckFirst the
// parameter just before the next repetition must still carry inFirst at the macro's place.
// inOwner is the action's tag in the "already defined" message. Throws CException.
BlockPattern ReadBlockPattern(DeclarativeUI::SShared& ioShared, const std::string& inTitle, std::string_view inPattern,
                              char inFirst, char inNext, bool inCheckFirst, std::string_view inOwner);

// The text with BLOCK_IDX set to the index character while it is expanded.
std::string ExpandWithBlockIndex(DeclarativeUI::SShared& ioShared, std::string_view inText, char inIndex);

// The parameter's name as a temporary controller gives it.
std::string ParamNameOf(DeclarativeUI::SShared& ioShared, uint32_t inParamId);

} // namespace Velmora::JuceVelmoraLib
