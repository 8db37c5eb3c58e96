#ifndef MSGPACK_NO_BOOST
#define MSGPACK_NO_BOOST
#endif

#include "VST3/NKSMetadata.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include "Params/ParamDescriptor.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"

#include <juce_core/juce_core.h>
#include <msgpack.hpp>

#include <algorithm>
#include <string_view>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kOnOff = "on/off";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool Contains(std::string_view inText, std::string_view inPart)
{
    return inText.find(inPart) != std::string_view::npos;
}

// The style of one item of a waveform list; none for an on or off item, which leaves the list
// without an entry.
std::optional<std::string> WaveformStyleOf(std::string_view inItem)
{
    const std::string item = ToLowerCopy(inItem);
    if (item == "on" || item == "off")
        return std::nullopt;
    if (Contains(item, "rand"))
        return "Rand";
    if (Contains(item, "noise"))
        return "noise";
    if (Contains(item, "square"))
        return "square";
    if (Contains(item, "saw") && Contains(item, "up"))
        return "saw";
    if (Contains(item, "saw") && Contains(item, "down"))
        return "saw2";
    if (Contains(item, "saw"))
        return "saw3";
    if (Contains(item, "sine"))
        return "sine";
    if (Contains(item, "tri"))
        return "triangle";
    if (Contains(item, "s & h") || Contains(item, "s&h") || Contains(item, "snh"))
        return "S&H";
    return "default";
}

bool IsValidText(const std::string& inText)
{
    return IsValidUtf8(inText);
}

using Packer = msgpack::packer<msgpack::sbuffer>;

void PackText(Packer& ioPacker, const std::string& inText)
{
    ioPacker.pack_str(static_cast<uint32_t>(inText.size()));
    ioPacker.pack_str_body(inText.data(), static_cast<uint32_t>(inText.size()));
}

void PackEntries(Packer& ioPacker, const std::vector<NKSParamEntry>& inEntries)
{
    ioPacker.pack_array(static_cast<uint32_t>(inEntries.size()));
    for (const NKSParamEntry& entry : inEntries)
    {
        ioPacker.pack_map(2);
        PackText(ioPacker, "id");
        ioPacker.pack_uint32(entry.mId);
        PackText(ioPacker, "name");
        PackText(ioPacker, entry.mText);
    }
}

// A page or a section: its name and its entries.
void PackNamedEntries(Packer& ioPacker, const std::string& inName, const std::vector<NKSParamEntry>& inEntries)
{
    ioPacker.pack_map(2);
    PackText(ioPacker, "name");
    PackText(ioPacker, inName);
    PackText(ioPacker, "params");
    PackEntries(ioPacker, inEntries);
}

bool EntriesValid(const std::vector<NKSParamEntry>& inEntries)
{
    return std::all_of(inEntries.begin(), inEntries.end(),
                       [](const NKSParamEntry& inEntry) { return IsValidText(inEntry.mText); });
}

bool IsEncodable(const NKSMetadata& inMetadata)
{
    for (const auto& [id, info] : inMetadata.mDescriptiveInfo)
        if (!std::all_of(info.mDisplayValues.begin(), info.mDisplayValues.end(), IsValidText))
            return false;
    for (const NKSPage& page : inMetadata.mPages)
        if (!IsValidText(page.mName) || !EntriesValid(page.mEntries))
            return false;
    for (const NKSGroup& group : inMetadata.mGroups)
    {
        if (!IsValidText(group.mName))
            return false;
        for (const NKSSection& section : group.mSections)
            if (!IsValidText(section.mName) || !EntriesValid(section.mEntries))
                return false;
    }
    return true;
}

} // namespace

const std::vector<std::string>& NKSWaveformStyleNames()
{
    static const std::vector<std::string> kNames = {
        "default",   "sine",      "square",    "square2",    "square3",    "square4",    "triangle",
        "triangle2", "triangle3", "triangle4", "saw",        "saw2",       "saw3",       "saw4",
        "noise",     "pwm",       "wavetable", "wavetable2", "wavetable3", "wavetable4", "complex",
    };
    return kNames;
}

const std::vector<std::string>& NKSFilterStyleNames()
{
    static const std::vector<std::string> kNames = {
        "default",
        "hi_pass",
        "resonant_hi_pass",
        "lo_pass",
        "resonant_lo_pass",
        "band_pass",
        "all_pass",
        "bell",
        "prop_q",
        "band_shelf",
        "analog_lo_shelf",
        "analog_hi_shelf",
        "baxandall_lo_shelf",
        "baxandall_hi_shelf",
        "comb",
        "band_reject",
    };
    return kNames;
}

std::string CutOnOff(std::string_view inText)
{
    const size_t at = ToLowerCopy(inText).find(kOnOff);
    if (at == std::string::npos)
        return std::string(inText);
    std::string_view before = inText.substr(0, at);
    const size_t first = before.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return std::string(inText);
    before = before.substr(first, before.find_last_not_of(kWhiteSpace) - first + 1);
    return std::string(before);
}

std::optional<NKSDescriptiveInfo> DescribeNKSParameter(const ParamDescriptor& inDescriptor)
{
    const float low = inDescriptor.mMapping.GetMin();
    const float high = inDescriptor.mMapping.GetMax();
    if (low < 0.0f && high == -low)
        return NKSDescriptiveInfo{NKSDescriptiveInfo::kBipolar, 0, 0, {}};
    const size_t items = inDescriptor.GetItemCount();
    if (items == 0 && Contains(ToLowerCopy(inDescriptor.GetDisplayName()), kOnOff))
        return NKSDescriptiveInfo{NKSDescriptiveInfo::kToggle, 0, 2, {"Off", "On"}};
    const std::string name = ToLowerCopy(inDescriptor.mName);
    if (items > 2 && (Contains(name, "wave") || Contains(name, "shape")))
    {
        NKSDescriptiveInfo info{
            NKSDescriptiveInfo::kList, NKSDescriptiveInfo::kWaveformStyle, static_cast<uint32_t>(items), {}};
        for (const std::string& item : inDescriptor.mItemList->mTexts)
        {
            std::optional<std::string> style = WaveformStyleOf(item);
            if (!style)
                return std::nullopt;
            info.mDisplayValues.push_back(std::move(*style));
        }
        return info;
    }
    return std::nullopt;
}

std::vector<NKSGroup> MakeNKSGroups(const std::vector<ParamGroup>& inTree)
{
    std::vector<NKSGroup> groups;
    groups.reserve(inTree.size());
    for (const ParamGroup& group : inTree)
    {
        NKSGroup& out = groups.emplace_back(NKSGroup{group.mName, {}});
        for (const ParamSection& section : group.mSections)
        {
            NKSSection& outSection = out.mSections.emplace_back(NKSSection{section.mName, {}});
            for (const ParamSectionEntry& entry : section.mEntries)
                outSection.mEntries.push_back({static_cast<uint32_t>(entry.mIndex), entry.mShortName});
        }
    }
    return groups;
}

std::optional<std::vector<uint8_t>> EncodeNKSMetadata(const NKSMetadata& inMetadata)
{
    if (!IsEncodable(inMetadata))
        return std::nullopt;
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    packer.pack_map(3);

    PackText(packer, "descriptive_info");
    packer.pack_map(static_cast<uint32_t>(inMetadata.mDescriptiveInfo.size()));
    for (const auto& [id, info] : inMetadata.mDescriptiveInfo)
    {
        packer.pack_uint32(id);
        packer.pack_map(4);
        PackText(packer, "type");
        packer.pack_uint8(info.mType);
        PackText(packer, "style");
        packer.pack_uint8(info.mStyle);
        PackText(packer, "value_count");
        packer.pack_uint32(info.mValueCount);
        PackText(packer, "display_values");
        packer.pack_array(static_cast<uint32_t>(info.mDisplayValues.size()));
        for (const std::string& value : info.mDisplayValues)
            PackText(packer, value);
    }

    PackText(packer, "performance_mode");
    packer.pack_array(static_cast<uint32_t>(inMetadata.mPages.size()));
    for (const NKSPage& page : inMetadata.mPages)
        PackNamedEntries(packer, page.mName, page.mEntries);

    PackText(packer, "groups");
    packer.pack_array(static_cast<uint32_t>(inMetadata.mGroups.size()));
    for (const NKSGroup& group : inMetadata.mGroups)
    {
        packer.pack_map(2);
        PackText(packer, "name");
        PackText(packer, group.mName);
        PackText(packer, "sections");
        packer.pack_array(static_cast<uint32_t>(group.mSections.size()));
        for (const NKSSection& section : group.mSections)
            PackNamedEntries(packer, section.mName, section.mEntries);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    return std::vector<uint8_t>(bytes, bytes + buffer.size());
}

} // namespace Velmora::WrapperLib
