#pragma once

// The tree of the toolbar's preset-type browser: "All", "Filter", then one group per type or, for the
// types it is asked to split, per subtype. Built from rows the preset browser controller gave.

#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBTreeNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::MCBPresetTypes {

inline constexpr int32_t kAnyInstrument = 105;
inline constexpr std::string_view kAllGroup = "All";
inline constexpr std::string_view kFilterGroup = "Filter";

struct Query
{
    int32_t mInstrumentKey = kAnyInstrument;
    int32_t mModeFilter = 2;
};

// The instrument and mode the database is asked for: a preset holding parts uses its current part's
// instrument (parts numbered from 1), no instrument means any, and one instrument only has mode 1.
Query QueryFor(const PresetDataId& inCurrent, int32_t inCurrentPart);

// "show-subtypes-for-types": split at every ';', empty inner parts kept, a trailing ';' adding none.
std::vector<std::string> ParseShowSubtypes(std::string_view inText);

// The groups after the fixed two: the subtypes of each listed type present, in list order, then the
// remaining types in their order.
std::vector<std::string> GroupNames(const std::vector<std::string>& inTypeNames,
                                    const std::vector<std::string>& inShowSubtypesForTypes, uint32_t inInstrumentKey);

// The leaves copy their rows. Without filter rows there is no "Filter" group; groups without a leaf
// are left out.
std::unique_ptr<MCBTreeNode> BuildTree(const std::vector<PresetDataId>& inRows,
                                       const std::vector<PresetDataId>* inFilterRows,
                                       const std::vector<std::string>& inGroupNames);

} // namespace Velmora::JuceVelmoraLib::MCBPresetTypes
