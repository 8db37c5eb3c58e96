#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// Why a name the user typed (preset, bank, tag, playlist, song) is refused.
enum NameValidity : int32_t
{
    kNameValid = 0,
    kNameEmpty = 1,
    kNameSpaceAtEdge = 2,
    kNameDotAtEdge = 3,
    kNameReserved = 4,
    kNameExists = 5,     // given by callers that found the name taken
    kNameNotAllowed = 6, // given by callers whose own rules refuse it (one path element, say)
};

// 0 to 4; only the first and last characters are tested for spaces and dots.
int32_t GetNameValidity(std::string_view inName);
// The sentence shown for a refusal; inKind names what is being named ("Tag", "playlist", ...).
std::string GetNameValidityMessage(std::string_view inKind, int32_t inCode);

} // namespace Velmora::JuceVelmoraLib
