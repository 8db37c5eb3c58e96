#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib {

struct ParamDescriptor;

// The host parameters of slot 0 as a two-level tree: groups (a descriptor's parent group name,
// "Master" when it has none) of sections (its group name, "Main" when it has none). The host's
// unit tree and the NKS pages are built from it.
struct ParamSectionEntry
{
    // The host parameter's index (for slot 0 also its identifier).
    int32_t mIndex = 0;
    // The display name without the group and section words the tree already shows.
    std::string mShortName;

    bool operator==(const ParamSectionEntry&) const = default;
};

struct ParamSection
{
    std::string mName;
    std::vector<ParamSectionEntry> mEntries;

    bool operator==(const ParamSection&) const = default;
};

struct ParamGroup
{
    std::string mName;
    std::vector<ParamSection> mSections;

    bool operator==(const ParamGroup&) const = default;
};

// The text after inPrefix, trimmed of white space at both ends, when the text begins with inPrefix
// (case counts) and the rest is neither empty nor begins with a digit; otherwise the text itself.
std::string RemoveNamePrefix(std::string_view inText, std::string_view inPrefix);

// The tree of the parameters 0 to inCount - 1, in index order. A parameter whose host flag word is
// exactly that of the MIDI CC helpers, or that is saved neither in the state nor in presets, is left
// out. "Master" is always the first group and "Main" the first section of its group.
std::vector<ParamGroup> GroupParameters(int32_t inCount,
                                        const std::function<const ParamDescriptor&(int32_t)>& inDescriptorOf);

} // namespace Velmora::WrapperLib
