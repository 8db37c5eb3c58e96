#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace {

// The maker's catalogue is supplied with the product; these rows keep its shape and every fact the
// code relies on (the product at 13, the preset player at 1 and 60, effects at the keys with effect
// variations, samplers at 26 and at the sample-based keys with display names, the versionless keys,
// versions of one line sharing code and slug), with neutral names elsewhere.
// Fields: name, version, id, category, suffix, slug.
constexpr std::array<InstrumentInfo, kInstrumentCount> kInstruments = {{
    {"", 0, "", 0, "", ""},                                                                                    // 0
    {"Quill Bay", 4, "quillbay4", 8, " V", "quill-bay-4"},                                                     // 1
    {"Effect 02", 1, "effect02", 9, "", ""},                                                                   // 2
    {"Instrument 03", 1, "instrument03", 2, " V", "instrument-03"},                                            // 3
    {"Instrument 04", 3, "instrument04", 1, " V", "instrument-04"},                                            // 4
    {"Effect 05", 1, "effect05", 9, "", ""},                                                                   // 5
    {"Instrument 06", 1, "instrument06", 3, " V", "instrument-06"},                                            // 6
    {"Instrument 07", 3, "instrument07", 1, " V", "instrument-07"},                                            // 7
    {"Instrument 08", 1, "instrument08", 1, " V", "instrument-08"},                                            // 8
    {"Instrument 09", 1, "instrument09", 7, " V", "instrument-09"},                                            // 9
    {"Effect 10", 0, "effect10", 9, "", ""},                                                                   // 10
    {"Instrument 11 Studio Edition", 3, "instrument11studioedition", 1, " V", "instrument-11-studio-edition"}, // 11
    {"Instrument 12", 6, "instrument12", 1, " ", "instrument-12"},                                             // 12
    {"Tessary", 2, "tessary", 1, " V", "tessary-v"},                                                           // 13
    {"Instrument 14", 4, "instrument14", 1, " V", "instrument-14"},                                            // 14
    {"Instrument 15", 3, "instrument15", 1, " V", "instrument-15"},                                            // 15
    {"Instrument 16", 1, "instrument16", 2, " V", "instrument-16"},                                            // 16
    {"Instrument 17", 1, "instrument17", 3, " V", "instrument-17"},                                            // 17
    {"Instrument 18", 1, "instrument18", 1, " V", "instrument-18"},                                            // 18
    {"Effect 19", 1, "effect19", 9, "", ""},                                                                   // 19
    {"Effect 20", 1, "effect20", 9, "", "effect-20"},                                                          // 20
    {"Effect 21", 1, "effect21", 9, "", ""},                                                                   // 21
    {"Instrument 22", 2, "instrument22", 2, " V", "instrument-22"},                                            // 22
    {"Instrument 23", 3, "instrument23", 1, " V", "instrument-23"},                                            // 23
    {"Instrument 24", 3, "instrument24", 1, " V", "instrument-24"},                                            // 24
    {"Instrument 25", 3, "instrument25", 1, " V", "instrument-25"},                                            // 25
    {"Instrument 26", 1, "instrument26", 7, "", "instrument-26"},                                              // 26
    {"Instrument 27", 3, "instrument27", 1, " V", "instrument-27"},                                            // 27
    {"Instrument 16", 2, "instrument16", 2, " V", "instrument-16"},                                            // 28
    {"Effect 29", 1, "effect29", 9, "", "effect-29"},                                                          // 29
    {"Effect 30", 1, "effect30", 9, "", "effect-30"},                                                          // 30
    {"Instrument 31", 3, "instrument31", 1, " V", "instrument-31"},                                            // 31
    {"Instrument 32", 2, "instrument32", 1, " V", "instrument-32"},                                            // 32
    {"Effect 33", 1, "effect33", 9, "", "effect-33"},                                                          // 33
    {"Instrument 34", 2, "instrument34", 2, " V", "instrument-34"},                                            // 34
    {"Instrument 35", 2, "instrument35", 2, " V", "instrument-35"},                                            // 35
    {"Instrument 36", 2, "instrument36", 2, " V", "instrument-36"},                                            // 36
    {"Effect 37", 1, "effect37", 9, "", ""},                                                                   // 37
    {"Instrument 18", 2, "instrument18", 1, " V", "instrument-18"},                                            // 38
    {"Effect 39", 1, "effect39", 9, "", "effect-39"},                                                          // 39
    {"Effect 40", 1, "effect40", 9, "", "effect-40"},                                                          // 40
    {"Effect 41", 1, "effect41", 9, "", "effect-41"},                                                          // 41
    {"Effect 42", 1, "effect42", 9, "", "effect-42"},                                                          // 42
    {"Instrument 43", 2, "instrument43", 2, " V", "instrument-43"},                                            // 43
    {"Effect 44", 1, "effect44", 9, "", "effect-44"},                                                          // 44
    {"Effect 45", 1, "effect45", 9, "", "effect-45"},                                                          // 45
    {"Effect 46", 1, "effect46", 9, "", "effect-46"},                                                          // 46
    {"Instrument 47", 2, "instrument47", 3, " V", "instrument-47"},                                            // 47
    {"Instrument 48", 2, "instrument48", 2, " V", "instrument-48"},                                            // 48
    {"Effect 49", 1, "effect49", 9, "", "effect-49"},                                                          // 49
    {"Instrument 50", 1, "instrument50", 0, "", "instrument-50"},                                              // 50
    {"Instrument 51", 1, "instrument51", 3, "", "instrument-51"},                                              // 51
    {"Instrument 52", 1, "instrument52", 3, "", "instrument-52"},                                              // 52
    {"Instrument 53", 1, "instrument53", 3, "", "instrument-53"},                                              // 53
    {"Effect 54", 1, "effect54", 9, "", "effect-54"},                                                          // 54
    {"Effect 55", 1, "effect55", 9, "", "effect-55"},                                                          // 55
    {"Effect 56", 1, "effect56", 9, "", "effect-56"},                                                          // 56
    {"Instrument 57", 1, "instrument57", 7, "", "instrument-57"},                                              // 57
    {"Instrument 07", 4, "instrument07", 1, " V", "instrument-07"},                                            // 58
    {"Instrument 17", 2, "instrument17", 3, " V", "instrument-17"},                                            // 59
    {"Quill Bay", 5, "quillbay5", 8, "", "quill-bay-5"},                                                       // 60
    {"Effect 61", 1, "effect61", 9, "", "effect-61"},                                                          // 61
    {"Effect 62", 1, "effect62", 9, "", "effect-62"},                                                          // 62
    {"Effect 63", 1, "effect63", 9, "", "effect-63"},                                                          // 63
    {"Effect 64", 1, "effect64", 9, "", "effect-64"},                                                          // 64
    {"Effect 65", 1, "effect65", 9, "", "effect-65"},                                                          // 65
    {"Instrument 66", 4, "instrument66", 2, "", "instrument-66"},                                              // 66
    {"Instrument 67", 1, "instrument67", 7, "", "instrument-67"},                                              // 67
    {"Instrument 06", 2, "instrument06", 3, " V", "instrument-06"},                                            // 68
    {"Instrument 69", 1, "instrument69", 7, "", "instrument-69"},                                              // 69
    {"Effect 70", 1, "effect70", 9, "", "effect-70"},                                                          // 70
    {"Instrument 71", 1, "instrument71", 3, "", "instrument-71"},                                              // 71
    {"Instrument 04", 4, "instrument04", 1, " V", "instrument-04"},                                            // 72
    {"Instrument 16", 3, "instrument16", 2, " V", "instrument-16"},                                            // 73
    {"Effect 74", 1, "effect74", 9, "", "effect-74"},                                                          // 74
    {"Instrument 75", 1, "instrument75", 7, "", "instrument-75"},                                              // 75
    {"Effect 76", 1, "effect76", 9, "", "effect-76"},                                                          // 76
    {"Expansion Keys Collection", 1, "expansionkeyscollection", 7, "", "expansion-keys-collection"},           // 77
    {"Expansion Strings Collection", 1, "expansionstringscollection", 7, "", "expansion-strings-collection"},  // 78
    {"Effect 79", 1, "effect79", 9, "", "effect-79"},                                                          // 79
    {"Effect 80", 1, "effect80", 9, "", "effect-80"},                                                          // 80
    {"Effect 81", 1, "effect81", 9, "", "effect-81"},                                                          // 81
    {"Sample Library 82", 1, "samplelibrary82", 7, "", "sample-library-82"},                                   // 82
    {"Instrument 83", 1, "instrument83", 0, " V", "instrument-83"},                                            // 83
    {"Sample Library 84", 1, "samplelibrary84", 7, "", "sample-library-84"},                                   // 84
    {"Instrument 85", 1, "instrument85", 0, " V", "instrument-85"},                                            // 85
    {"Sample Library 86", 1, "samplelibrary86", 7, "", "sample-library-86"},                                   // 86
    {"Instrument 87", 1, "instrument87", 4, " V", "instrument-87"},                                            // 87
    {"Instrument 09", 2, "instrument092", 7, " V", "instrument-09-2"},                                         // 88
    {"Instrument 89", 1, "instrument89", 4, " V", "instrument-89"},                                            // 89
    {"Effect 90", 1, "effect90", 9, "", "effect-90"},                                                          // 90
    {"Instrument 91", 1, "instrument91", 4, " V", "instrument-91"},                                            // 91
    {"Instrument 92", 1, "instrument92", 4, " V", "instrument-92"},                                            // 92
    {"Instrument 93", 1, "instrument93", 10, " V", "instrument-93"},                                           // 93
    {"Instrument 03", 2, "instrument03", 2, " V", "instrument-03"},                                            // 94
    {"Effect 95", 1, "effect95", 9, "", "effect-95"},                                                          // 95
    {"Sample Library 96", 1, "samplelibrary96", 0, " V", "sample-library-96"},                                 // 96
    {"Instrument 97", 1, "instrument97", 10, " V", "instrument-97"},                                           // 97
    {"Instrument 98", 1, "instrument98", 5, " V", "instrument-98"},                                            // 98
    {"Effect 99", 1, "effect99", 9, "", "effect-99"},                                                          // 99
    {"Effect 100", 1, "effect100", 9, "", "effect-100"},                                                       // 100
    {"Sample Library 101", 1, "samplelibrary101", 0, " V", "sample-library-101"},                              // 101
    {"Instrument 102", 1, "instrument102", 6, " V", "instrument-102"},                                         // 102
    {"Instrument 08", 2, "instrument08", 1, " V", "instrument-08"},                                            // 103
    {"Effect 104", 1, "effect104", 9, "", "effect-104"},                                                       // 104
}};

constexpr std::array<uint32_t, 13> kVersionlessKeys = {15, 22, 48, 60, 66, 71, 77, 78, 82, 84, 86, 96, 101};

constexpr KeyedRow<uint32_t, std::string_view> kCategoryNames[] = {
    {0, "No Category"},
    {1, "Analog Synthesizers"},
    {2, "Digital Synthesizers"},
    {3, "Pianos"},
    {4, "Organs"},
    {5, "Vocals"},
    {6, "Strings"},
    {7, "Samplers"},
    {8, "Other"},
    {9, "Effects"},
    {10, "Companion"},
};

constexpr KeyedRow<uint32_t, std::string_view> kDisplayNames[] = {
    {11, "Instrument 11"}, {60, "Player"},     {69, "Sampler"},    {77, "Expansion Keys"}, {78, "Expansion Strings"},
    {82, "Library 82"},    {84, "Library 84"}, {86, "Library 86"}, {96, "Library 96"},     {101, "Library 101"},
};

constexpr std::string_view kUndefinedVariation[] = {"Undefined"};
constexpr std::string_view kStereoMono[] = {"Stereo", "Mono"};
constexpr std::string_view kStereoMonoToStereoMono[] = {"Stereo", "MonoToStereo", "Mono"};
constexpr std::string_view kStereoMonoToStereo[] = {"Stereo", "MonoToStereo"};
constexpr std::string_view kSamplerModes[] = {kInstruments[26].mName, kInstruments[26].mName, kInstruments[26].mName};
constexpr std::string_view kVariationsParam = "Variations";
// The engine's parameter that selects the sampler's edit mode on its first voice.
constexpr std::string_view kSamplerModeParam = "Voice0_SamplerEditModeSelection";

constexpr KeyedRow<uint32_t, InstrumentVariationInfo> kVariations[] = {
    {0, {"", kUndefinedVariation}},
    {20, {kVariationsParam, kStereoMono}},
    {26, {kSamplerModeParam, kSamplerModes}},
    {29, {kVariationsParam, kStereoMono}},
    {30, {kVariationsParam, kStereoMono}},
    {33, {kVariationsParam, kStereoMono}},
    {40, {kVariationsParam, kStereoMono}},
    {41, {kVariationsParam, kStereoMono}},
    {42, {kVariationsParam, kStereoMono}},
    {44, {kVariationsParam, kStereoMono}},
    {45, {kVariationsParam, kStereoMono}},
    {46, {kVariationsParam, kStereoMono}},
    {54, {kVariationsParam, kStereoMono}},
    {55, {kVariationsParam, kStereoMono}},
    {56, {kVariationsParam, kStereoMono}},
    {61, {kVariationsParam, kStereoMono}},
    {63, {kVariationsParam, kStereoMono}},
    {64, {kVariationsParam, kStereoMono}},
    {79, {kVariationsParam, kStereoMonoToStereoMono}},
    {90, {kVariationsParam, kStereoMonoToStereoMono}},
    {95, {kVariationsParam, kStereoMonoToStereo}},
    {99, {kVariationsParam, kStereoMonoToStereoMono}},
    {100, {kVariationsParam, kStereoMonoToStereo}},
    {104, {kVariationsParam, kStereoMonoToStereo}},
};

constexpr KeyedRow<uint32_t, uint32_t> kSuccessors[] = {
    {1, 60}, {3, 94}, {4, 72}, {6, 68}, {7, 58}, {8, 103}, {9, 88}, {16, 28}, {17, 59}, {18, 38}, {28, 73},
};

constexpr KeyedRow<std::string_view, std::string_view> kRenames[] = {
    {"Instrument 11 V3", "Instrument 11 Studio Edition V3"},
    {"Keys Expansion", "Expansion Keys Collection"},
    {"Strings Expansion", "Expansion Strings Collection"},
};

static_assert(IsInKeyOrder<uint32_t, std::string_view>(kCategoryNames));
static_assert(IsInKeyOrder<uint32_t, std::string_view>(kDisplayNames));
static_assert(IsInKeyOrder<uint32_t, InstrumentVariationInfo>(kVariations));
static_assert(IsInKeyOrder<uint32_t, uint32_t>(kSuccessors));
static_assert(IsInKeyOrder<std::string_view, std::string_view>(kRenames));

const InstrumentInfo kNoInstrument{};

// Distinct keys of a list, ascending.
std::set<uint32_t> ParseInstrumentKeys(std::span<const std::string> inKeys)
{
    std::set<uint32_t> keys;
    for (const std::string& text : inKeys)
    {
        const std::optional<int64_t> value = WholeNumber<int64_t>::Value(text);
        if (!value)
            throw std::invalid_argument("Not an instrument key: \"" + text + "\"");
        keys.insert(static_cast<uint32_t>(*value));
    }
    return keys;
}

int32_t EntryCount(uint32_t inKey, KeyedTable<uint32_t, InstrumentVariationInfo> inVariations)
{
    const InstrumentVariationInfo* variations = FindInTable(inVariations, inKey);
    return variations != nullptr && variations->mSeparateEntries
               ? static_cast<int32_t>(variations->mVariationNames.size())
               : 1;
}

} // namespace

constinit const std::span<const InstrumentInfo, kInstrumentCount> InstrumentTable{kInstruments};
constinit const KeyedTable<uint32_t, std::string_view> InstrumentCategoryNames{kCategoryNames};
constinit const KeyedTable<uint32_t, std::string_view> InstrumentDisplayNames{kDisplayNames};
constinit const KeyedTable<uint32_t, InstrumentVariationInfo> InstrumentVariations{kVariations};
constinit const KeyedTable<uint32_t, uint32_t> InstrumentSuccessors{kSuccessors};
constinit const WordMap InstrumentRenames{kRenames};

const InstrumentInfo& GetInstrumentInfo(uint32_t inKey) noexcept
{
    return inKey < kInstrumentCount ? kInstruments[inKey] : kNoInstrument;
}

bool IsEffectInstrument(uint32_t inKey) noexcept
{
    return GetInstrumentInfo(inKey).mCategory == kEffectCategory;
}

uint32_t GetInstrumentPartCount(uint32_t inKey) noexcept
{
    switch (inKey)
    {
    case 1:
    case 7:
    case 50:
    case kPresetPlayerInstrumentKey:
        return 2;
    case kProductInstrumentKey:
        return 12;
    case 26:
        return 10;
    default:
        return 0;
    }
}

bool IsVersionlessInstrument(uint32_t inKey) noexcept
{
    return std::find(kVersionlessKeys.begin(), kVersionlessKeys.end(), inKey) != kVersionlessKeys.end();
}

std::string GetInstrumentNameFromKey(uint32_t inKey, bool inWithVersion)
{
    if (inKey == 0 || inKey >= kInstrumentCount)
        return {};
    const InstrumentInfo& info = kInstruments[inKey];
    std::string name;
    name.append(info.mName).append(info.mSuffix);
    if (inWithVersion && !IsVersionlessInstrument(inKey) && info.mVersion >= 2)
        name += std::to_string(info.mVersion);
    return name;
}

uint32_t GetInstrumentKeyFromName(std::string_view inName)
{
    for (uint32_t key = 0; key < kInstrumentCount; ++key)
        if (GetInstrumentNameFromKey(key, true) == inName)
            return key;
    return 0;
}

std::string_view GetInstrumentTableName(uint32_t inKey) noexcept
{
    return GetInstrumentInfo(inKey).mName;
}

std::string_view GetInstrumentDisplayName(uint32_t inKey) noexcept
{
    const std::string_view* name = FindInTable(InstrumentDisplayNames, inKey);
    return name != nullptr ? *name : GetInstrumentTableName(inKey);
}

std::string GetCanonicalInstrumentName(std::string_view inName)
{
    for (const auto& [key, displayName] : InstrumentDisplayNames)
        if (displayName == inName)
            return std::string(GetInstrumentTableName(key));
    return std::string(inName);
}

std::string_view GetInstrumentCategoryName(uint32_t inCategory) noexcept
{
    const std::string_view* name = FindInTable(InstrumentCategoryNames, inCategory);
    return name != nullptr ? *name : std::string_view();
}

const InstrumentVariationInfo* FindInstrumentVariations(uint32_t inKey) noexcept
{
    return FindInTable(InstrumentVariations, inKey);
}

uint32_t GetInstrumentSuccessor(uint32_t inKey) noexcept
{
    const uint32_t* successor = FindInTable(InstrumentSuccessors, inKey);
    return successor != nullptr ? *successor : 0;
}

std::vector<std::string> GetInstrumentKeysOfKind9()
{
    std::vector<std::string> keys;
    keys.reserve(50);
    for (uint32_t key = 0; key < kInstrumentCount; ++key)
        if (IsEffectInstrument(key))
            keys.push_back(std::to_string(key));
    return keys;
}

int32_t CountInstrumentVariations(std::span<const std::string> inKeys,
                                  KeyedTable<uint32_t, InstrumentVariationInfo> inVariations)
{
    int32_t count = 0;
    for (const uint32_t key : ParseInstrumentKeys(inKeys))
        count += EntryCount(key, inVariations);
    return count;
}

InstrumentEntry GetInstrumentVariationPosition(std::span<const std::string> inKeys, uint32_t inKey, int32_t inVariation,
                                               KeyedTable<uint32_t, InstrumentVariationInfo> inVariations)
{
    int32_t position = 0;
    for (const uint32_t key : ParseInstrumentKeys(inKeys))
    {
        if (key != inKey)
        {
            if (key > inKey)
                break;
            position += EntryCount(key, inVariations);
            continue;
        }
        const InstrumentVariationInfo* variations = FindInTable(inVariations, key);
        if (variations != nullptr && variations->mSeparateEntries && inVariation >= 0 &&
            static_cast<size_t>(inVariation) < variations->mVariationNames.size())
            return {position + inVariation, std::string(variations->mVariationNames[inVariation])};
        return {position, std::string(GetInstrumentTableName(key))};
    }
    return {};
}

SlotNames GetSlotNamesForInstrument(uint32_t inSlot, uint32_t inKey)
{
    const std::string slot = std::to_string(inSlot);
    const std::string nextSlot = std::to_string(inSlot + 1);
    switch (inKey)
    {
    case 1:
    case 50:
    case 60:
        if (inSlot == 0)
            return {};
        return {"_Slot" + slot + "_", "Part " + slot};
    case 4:
        return {"Patch" + slot + "_", "Patch " + nextSlot};
    case 7:
        return {"PROG" + slot + "_", inSlot == 0 ? "Upper" : "Lower"};
    case 13:
    case 26:
        return {"Voice" + slot + "_", "Voice " + nextSlot};
    default:
        return {};
    }
}

std::string MakeSlotParameterName(uint32_t inSlot, std::string_view inParamName)
{
    std::string name = GetSlotNamesForInstrument(inSlot, kPresetPlayerInstrumentKey).mInternalName;
    name.append(inParamName);
    return name;
}

FxSelectors GetDefaultFxSelectors(uint32_t inKey) noexcept
{
    switch (inKey)
    {
    case 0:
        return {0, 0};
    case 9:
    case 12:
    case 23:
    case 88:
        return {6, 4};
    case 11:
    case 14:
    case 18:
    case 38:
    case 57:
    case 87:
    case 98:
    case 103:
        return {4, 7};
    case 13:
    case 27:
    case 36:
        return {5, 4};
    case 17:
    case 59:
        return {5, 6};
    default:
        return {5, 7};
    }
}

} // namespace Velmora::JuceVelmoraLib
