#include "Params/InstrumentTable.h"

#include <algorithm>
#include <array>

namespace Velmora::WrapperLib {

namespace {

// The maker's catalogue is supplied with the product; these rows keep its shape and the facts the
// code relies on (the product at 13, the preset player at 1 and 60, effects, the sampler at 26,
// versionless keys, versions of one line sharing code and slug), with neutral names elsewhere.
// Fields: name, version, id, category, suffix, slug.
constexpr std::array<InstrumentInfo, kInstrumentCount> kInstruments = {{
    {"", 0, "", 0, "", ""}, // 0
    {"Quill Bay", 4, "quillbay4", 8, " V", "quill-bay-4"}, // 1
    {"Effect 02", 1, "effect02", 9, "", ""}, // 2
    {"Instrument 03", 1, "instrument03", 2, " V", "instrument-03"}, // 3
    {"Instrument 04", 3, "instrument04", 1, " V", "instrument-04"}, // 4
    {"Effect 05", 1, "effect05", 9, "", ""}, // 5
    {"Instrument 06", 1, "instrument06", 3, " V", "instrument-06"}, // 6
    {"Instrument 07", 3, "instrument07", 1, " V", "instrument-07"}, // 7
    {"Instrument 08", 1, "instrument08", 1, " V", "instrument-08"}, // 8
    {"Instrument 09", 1, "instrument09", 7, " V", "instrument-09"}, // 9
    {"Effect 10", 0, "effect10", 9, "", ""}, // 10
    {"Effect 11", 1, "effect11", 9, "", ""}, // 11
    {"Instrument 12", 6, "instrument12", 1, " ", "instrument-12"}, // 12
    {"Tessary", 2, "tessary", 1, " V", "tessary-v"}, // 13
    {"Instrument 14", 4, "instrument14", 1, " V", "instrument-14"}, // 14
    {"Effect 15", 1, "effect15", 9, "", ""}, // 15
    {"Instrument 16", 1, "instrument16", 2, " V", "instrument-16"}, // 16
    {"Instrument 17", 1, "instrument17", 3, " V", "instrument-17"}, // 17
    {"Instrument 18", 1, "instrument18", 1, " V", "instrument-18"}, // 18
    {"Instrument 19", 3, "instrument19", 1, " V", "instrument-19"}, // 19
    {"Effect 20", 1, "effect20", 9, "", "effect-20"}, // 20
    {"Instrument 21", 3, "instrument21", 1, " V", "instrument-21"}, // 21
    {"Effect 22", 1, "effect22", 9, "", ""}, // 22
    {"Instrument 23", 3, "instrument23", 1, " V", "instrument-23"}, // 23
    {"Instrument 24", 3, "instrument24", 1, " V", "instrument-24"}, // 24
    {"Instrument 25", 3, "instrument25", 1, " V", "instrument-25"}, // 25
    {"Instrument 26", 1, "instrument26", 7, "", "instrument-26"}, // 26
    {"Instrument 27", 3, "instrument27", 1, " V", "instrument-27"}, // 27
    {"Instrument 16", 2, "instrument16", 2, " V", "instrument-16"}, // 28
    {"Effect 29", 1, "effect29", 9, "", "effect-29"}, // 29
    {"Effect 30", 1, "effect30", 9, "", "effect-30"}, // 30
    {"Instrument 31", 3, "instrument31", 1, " V", "instrument-31"}, // 31
    {"Instrument 32", 2, "instrument32", 1, " V", "instrument-32"}, // 32
    {"Effect 33", 1, "effect33", 9, "", "effect-33"}, // 33
    {"Instrument 34", 2, "instrument34", 2, " V", "instrument-34"}, // 34
    {"Instrument 35", 2, "instrument35", 2, " V", "instrument-35"}, // 35
    {"Instrument 36", 2, "instrument36", 2, " V", "instrument-36"}, // 36
    {"Instrument 37", 2, "instrument37", 2, " V", "instrument-37"}, // 37
    {"Instrument 18", 2, "instrument18", 1, " V", "instrument-18"}, // 38
    {"Instrument 39", 2, "instrument39", 2, " V", "instrument-39"}, // 39
    {"Effect 40", 1, "effect40", 9, "", "effect-40"}, // 40
    {"Effect 41", 1, "effect41", 9, "", "effect-41"}, // 41
    {"Effect 42", 1, "effect42", 9, "", "effect-42"}, // 42
    {"Instrument 43", 2, "instrument43", 2, " V", "instrument-43"}, // 43
    {"Effect 44", 1, "effect44", 9, "", "effect-44"}, // 44
    {"Effect 45", 1, "effect45", 9, "", "effect-45"}, // 45
    {"Effect 46", 1, "effect46", 9, "", "effect-46"}, // 46
    {"Instrument 47", 2, "instrument47", 3, " V", "instrument-47"}, // 47
    {"Effect 48", 1, "effect48", 9, "", "effect-48"}, // 48
    {"Instrument 49", 1, "instrument49", 3, "", "instrument-49"}, // 49
    {"Instrument 50", 1, "instrument50", 0, "", "instrument-50"}, // 50
    {"Instrument 51", 1, "instrument51", 3, "", "instrument-51"}, // 51
    {"Instrument 52", 1, "instrument52", 3, "", "instrument-52"}, // 52
    {"Instrument 53", 1, "instrument53", 3, "", "instrument-53"}, // 53
    {"Effect 54", 1, "effect54", 9, "", "effect-54"}, // 54
    {"Effect 55", 1, "effect55", 9, "", "effect-55"}, // 55
    {"Effect 56", 1, "effect56", 9, "", "effect-56"}, // 56
    {"Instrument 57", 1, "instrument57", 7, "", "instrument-57"}, // 57
    {"Instrument 07", 4, "instrument07", 1, " V", "instrument-07"}, // 58
    {"Instrument 17", 2, "instrument17", 3, " V", "instrument-17"}, // 59
    {"Quill Bay", 5, "quillbay5", 8, "", "quill-bay-5"}, // 60
    {"Effect 61", 1, "effect61", 9, "", "effect-61"}, // 61
    {"Instrument 62", 1, "instrument62", 7, "", "instrument-62"}, // 62
    {"Effect 63", 1, "effect63", 9, "", "effect-63"}, // 63
    {"Effect 64", 1, "effect64", 9, "", "effect-64"}, // 64
    {"Instrument 65", 1, "instrument65", 7, "", "instrument-65"}, // 65
    {"Instrument 66", 4, "instrument66", 2, "", "instrument-66"}, // 66
    {"Instrument 67", 1, "instrument67", 7, "", "instrument-67"}, // 67
    {"Instrument 06", 2, "instrument06", 3, " V", "instrument-06"}, // 68
    {"Instrument 69", 1, "instrument69", 7, "", "instrument-69"}, // 69
    {"Instrument 70", 1, "instrument70", 7, "", "instrument-70"}, // 70
    {"Effect 71", 1, "effect71", 9, "", "effect-71"}, // 71
    {"Instrument 04", 4, "instrument04", 1, " V", "instrument-04"}, // 72
    {"Instrument 16", 3, "instrument16", 2, " V", "instrument-16"}, // 73
    {"Instrument 74", 1, "instrument74", 7, "", "instrument-74"}, // 74
    {"Instrument 75", 1, "instrument75", 7, "", "instrument-75"}, // 75
    {"Instrument 76", 1, "instrument76", 7, "", "instrument-76"}, // 76
    {"Effect 77", 1, "effect77", 9, "", "effect-77"}, // 77
    {"Effect 78", 1, "effect78", 9, "", "effect-78"}, // 78
    {"Effect 79", 1, "effect79", 9, "", "effect-79"}, // 79
    {"Instrument 80", 1, "instrument80", 0, " V", "instrument-80"}, // 80
    {"Instrument 81", 1, "instrument81", 0, " V", "instrument-81"}, // 81
    {"Effect 82", 1, "effect82", 9, "", "effect-82"}, // 82
    {"Instrument 83", 1, "instrument83", 0, " V", "instrument-83"}, // 83
    {"Effect 84", 1, "effect84", 9, "", "effect-84"}, // 84
    {"Instrument 85", 1, "instrument85", 0, " V", "instrument-85"}, // 85
    {"Effect 86", 1, "effect86", 9, "", "effect-86"}, // 86
    {"Instrument 87", 1, "instrument87", 4, " V", "instrument-87"}, // 87
    {"Instrument 09", 2, "instrument092", 7, " V", "instrument-09-2"}, // 88
    {"Instrument 89", 1, "instrument89", 4, " V", "instrument-89"}, // 89
    {"Effect 90", 1, "effect90", 9, "", "effect-90"}, // 90
    {"Instrument 91", 1, "instrument91", 4, " V", "instrument-91"}, // 91
    {"Instrument 92", 1, "instrument92", 4, " V", "instrument-92"}, // 92
    {"Instrument 93", 1, "instrument93", 10, " V", "instrument-93"}, // 93
    {"Instrument 03", 2, "instrument03", 2, " V", "instrument-03"}, // 94
    {"Effect 95", 1, "effect95", 9, "", "effect-95"}, // 95
    {"Effect 96", 1, "effect96", 9, "", "effect-96"}, // 96
    {"Instrument 97", 1, "instrument97", 10, " V", "instrument-97"}, // 97
    {"Instrument 98", 1, "instrument98", 5, " V", "instrument-98"}, // 98
    {"Effect 99", 1, "effect99", 9, "", "effect-99"}, // 99
    {"Effect 100", 1, "effect100", 9, "", "effect-100"}, // 100
    {"Effect 101", 1, "effect101", 9, "", "effect-101"}, // 101
    {"Instrument 102", 1, "instrument102", 6, " V", "instrument-102"}, // 102
    {"Instrument 08", 2, "instrument08", 1, " V", "instrument-08"}, // 103
    {"Effect 104", 1, "effect104", 9, "", "effect-104"}, // 104
}};

constexpr std::array<uint32_t, 13> kVersionlessKeys = {15, 22, 48, 60, 66, 71, 77, 78, 82, 84, 86, 96, 101};

const InstrumentInfo kNoInstrument{};

} // namespace

const InstrumentInfo& GetInstrumentInfo(uint32_t inKey) noexcept
{
    return inKey < kInstrumentCount ? kInstruments[inKey] : kNoInstrument;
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

} // namespace Velmora::WrapperLib
