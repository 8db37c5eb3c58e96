#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Velmora::WrapperLib {

// One row of the built-in instrument table.
struct InstrumentInfo
{
    std::string_view mName;     // base name, as lists show it
    uint32_t mVersion = 0;      // major version
    std::string_view mId;       // product code: lower case, no blanks
    uint32_t mCategory = 0;     // 9: an effect
    std::string_view mSuffix;   // between the base name and the version in the full name
    std::string_view mSlug;     // lower case, hyphenated
};

// Keys 0 to 104; key 0 is no instrument.
inline constexpr uint32_t kInstrumentCount = 105;
inline constexpr uint32_t kProductInstrumentKey = 13;
inline constexpr uint32_t kPresetPlayerInstrumentKey = 60;
inline constexpr uint32_t kEffectCategory = 9;

// The row of a key; an empty row for key 0 and keys of 105 or more.
const InstrumentInfo& GetInstrumentInfo(uint32_t inKey) noexcept;
// Keys whose full name never carries the version.
bool IsVersionlessInstrument(uint32_t inKey) noexcept;
// Base name + suffix, then, when asked, the major version for a versioned key of version 2 or
// more. Empty for key 0 and keys of 105 or more.
std::string GetInstrumentNameFromKey(uint32_t inKey, bool inWithVersion);
// The first key whose full name with version equals the text exactly; 0 when none.
uint32_t GetInstrumentKeyFromName(std::string_view inName);

// A slot's internal name (the prefix of its parameters' names) and display name.
struct SlotNames
{
    std::string mInternalName;
    std::string mDisplayName;
};
SlotNames GetSlotNamesForInstrument(uint32_t inSlot, uint32_t inKey);
// The parameter's name in that slot of the multi-part preset player: "_Slot" + n + "_" + name,
// the name alone for slot 0.
std::string MakeSlotParameterName(uint32_t inSlot, std::string_view inParamName);

} // namespace Velmora::WrapperLib
