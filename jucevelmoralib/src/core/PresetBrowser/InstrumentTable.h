#pragma once

#include "basictools/stlutils/KeyedTable.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The built-in catalogue of every instrument and effect a preset can name, indexed by instrument key,
// and its companion tables. All are constants made at compile time; any thread reads them.

// One row of the catalogue.
struct InstrumentInfo
{
    std::string_view mName;   // base name, as lists show it
    uint32_t mVersion = 0;    // major version
    std::string_view mId;     // product code: lower case, no blanks
    uint32_t mCategory = 0;   // a key of InstrumentCategoryNames; 9: an effect
    std::string_view mSuffix; // between the base name and the version in the full name
    std::string_view mSlug;   // lower case, hyphenated
};

// Keys 0 to 104; key 0 is no instrument.
inline constexpr uint32_t kInstrumentCount = 105;
inline constexpr uint32_t kProductInstrumentKey = 13;
inline constexpr uint32_t kPresetPlayerInstrumentKey = 60;
inline constexpr uint32_t kEffectCategory = 9;

// The forms an instrument or effect can take; a preset's variation is the value of one parameter,
// an index into the names.
struct InstrumentVariationInfo
{
    std::string_view mParamName;
    WordList mVariationNames;
    // Each variation counts as an instrument entry of its own in lists of instruments.
    bool mSeparateEntries = false;
};

// Read them after a bound check (key below kInstrumentCount); the maps are in key order.
extern const std::span<const InstrumentInfo, kInstrumentCount> InstrumentTable;
extern const KeyedTable<uint32_t, std::string_view> InstrumentCategoryNames;
// Short or generic names that the browser shows instead of the base name.
extern const KeyedTable<uint32_t, std::string_view> InstrumentDisplayNames;
extern const KeyedTable<uint32_t, InstrumentVariationInfo> InstrumentVariations;
// Older major version -> the key of the version that replaces it.
extern const KeyedTable<uint32_t, uint32_t> InstrumentSuccessors;
// Former full name -> current full name.
extern const WordMap InstrumentRenames;

// The row of a key; an empty row (texts empty, numbers 0) for key 0 and keys of 105 or more.
const InstrumentInfo& GetInstrumentInfo(uint32_t inKey) noexcept;
// Whether the key's row is an effect (category 9); false for keys outside the table.
bool IsEffectInstrument(uint32_t inKey) noexcept;
// Keys whose full name never carries the version.
bool IsVersionlessInstrument(uint32_t inKey) noexcept;
// Base name + suffix, then, when asked, the major version for a versioned key of version 2 or
// more. Empty for key 0 and keys of 105 or more.
std::string GetInstrumentNameFromKey(uint32_t inKey, bool inWithVersion);
// The first key whose full name with version equals the text exactly; 0 when none.
uint32_t GetInstrumentKeyFromName(std::string_view inName);
// The row's base name; empty for keys of 105 or more.
std::string_view GetInstrumentTableName(uint32_t inKey) noexcept;
// The name the browser shows: the display-name entry, else the base name.
std::string_view GetInstrumentDisplayName(uint32_t inKey) noexcept;
// A display name back to the base name of its key (entries in key order); any other text unchanged.
std::string GetCanonicalInstrumentName(std::string_view inName);
// The name of a category code; empty for an unknown code.
std::string_view GetInstrumentCategoryName(uint32_t inCategory) noexcept;
// The key's variations; null when the instrument has no variation parameter.
const InstrumentVariationInfo* FindInstrumentVariations(uint32_t inKey) noexcept;
// The key of the newer version that replaces the key; 0 when none does.
uint32_t GetInstrumentSuccessor(uint32_t inKey) noexcept;
// The parts a multi-part preset of the instrument has; 0 when its presets have no parts.
uint32_t GetInstrumentPartCount(uint32_t inKey) noexcept;
// The keys of the effects, ascending, as decimal texts.
std::vector<std::string> GetInstrumentKeysOfKind9();

// Positions in a list of instruments given as decimal key texts (leading blanks allowed, repeated keys
// counted once): each key is one entry, or one per variation name when its variations are separate
// entries. A text that is not a number throws std::invalid_argument.
int32_t CountInstrumentVariations(std::span<const std::string> inKeys,
                                  KeyedTable<uint32_t, InstrumentVariationInfo> inVariations = InstrumentVariations);
struct InstrumentEntry
{
    int32_t mPosition = 0;
    std::string mName;
};
// The entry of the key (its variation's when the variations are separate entries and the index names
// one) in the same counting, keys ascending; position 0 and no name when the key is not listed.
InstrumentEntry GetInstrumentVariationPosition(
    std::span<const std::string> inKeys, uint32_t inKey, int32_t inVariation,
    KeyedTable<uint32_t, InstrumentVariationInfo> inVariations = InstrumentVariations);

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

// The selector indexes of the first and the second effect slot that an instrument's presets start with.
struct FxSelectors
{
    int32_t mFirst = 0;
    int32_t mSecond = 0;
    bool operator==(const FxSelectors&) const = default;
};
FxSelectors GetDefaultFxSelectors(uint32_t inKey) noexcept;

} // namespace Velmora::JuceVelmoraLib
