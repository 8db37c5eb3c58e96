#pragma once

#include "VST3/ParamGroups.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib {

struct ParamDescriptor;

// What an NKS-aware host is told of the parameters: one page of performance parameters, the groups
// of sections, and the descriptive information of bipolar, toggle and waveform-list parameters.
struct NKSParamEntry
{
    uint32_t mId = 0;
    std::string mText;

    bool operator==(const NKSParamEntry&) const = default;
};

struct NKSPage
{
    std::string mName;
    std::vector<NKSParamEntry> mEntries;
};

struct NKSSection
{
    std::string mName;
    std::vector<NKSParamEntry> mEntries;
};

struct NKSGroup
{
    std::string mName;
    std::vector<NKSSection> mSections;
};

struct NKSDescriptiveInfo
{
    static constexpr uint8_t kBipolar = 1;
    static constexpr uint8_t kToggle = 2;
    static constexpr uint8_t kList = 3;
    static constexpr uint8_t kWaveformStyle = 6;

    uint8_t mType = 0;
    uint8_t mStyle = 0;
    uint32_t mValueCount = 0;
    std::vector<std::string> mDisplayValues;

    bool operator==(const NKSDescriptiveInfo&) const = default;
};

struct NKSMetadata
{
    std::map<uint32_t, NKSDescriptiveInfo> mDescriptiveInfo;
    std::vector<NKSPage> mPages;
    std::vector<NKSGroup> mGroups;
};

// The style names a waveform list may use ("default", "sine", ...; index 0 is "default").
const std::vector<std::string>& NKSWaveformStyleNames();
const std::vector<std::string>& NKSFilterStyleNames();

// The text before "on/off" (any case), stripped of white space; the text itself when nothing is
// left or there is no "on/off".
std::string CutOnOff(std::string_view inText);
// The first rule that applies: a symmetric range, an "on/off" switch without items, a wave or shape
// list of more than two items whose every item has a style; none otherwise.
std::optional<NKSDescriptiveInfo> DescribeNKSParameter(const ParamDescriptor& inDescriptor);
// The host's pages of the parameter tree.
std::vector<NKSGroup> MakeNKSGroups(const std::vector<ParamGroup>& inTree);
// The record as msgpack: a map of "descriptive_info", "performance_mode" and "groups". None when a
// text is not valid UTF-8 (the record cannot be encoded).
std::optional<std::vector<uint8_t>> EncodeNKSMetadata(const NKSMetadata& inMetadata);

} // namespace Velmora::WrapperLib
