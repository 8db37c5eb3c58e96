#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBPresetTypeTree.h"

#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"

#include <algorithm>
#include <unordered_map>

namespace Velmora::JuceVelmoraLib::MCBPresetTypes {

namespace {

bool HoldsParts(int32_t inKey) { return inKey == 1 || inKey == 50 || inKey == 60; }

std::unique_ptr<MCBTreeNode> LeafGroup(std::string_view inName, const std::vector<PresetDataId>& inRows)
{
    auto group = std::make_unique<MCBTreeNode>(std::string(inName), false);
    for (const auto& row : inRows)
        group->AddChild(std::make_unique<MCBPresetTreeNode>(row));
    return group;
}

} // namespace

Query QueryFor(const PresetDataId& inCurrent, int32_t inCurrentPart)
{
    int32_t key = inCurrent.mInstrumentKey;
    if (HoldsParts(key))
    {
        if (inCurrentPart == 1 && inCurrent.GetInstrumentPart1() != 0)
            key = inCurrent.GetInstrumentPart1();
        else if (inCurrentPart == 2 && inCurrent.GetInstrumentPart2() != 0)
            key = inCurrent.GetInstrumentPart2();
    }
    Query query;
    query.mInstrumentKey = key == 0 ? kAnyInstrument : key;
    query.mModeFilter = key == 26 ? 1 : 2;
    return query;
}

std::vector<std::string> ParseShowSubtypes(std::string_view inText)
{
    if (inText.empty())
        return {};
    auto names = SplitString(inText, ";", SplitMode::WholeSeparator);
    if (!names.empty() && inText.ends_with(';'))
        names.pop_back();
    return names;
}

std::vector<std::string> GroupNames(const std::vector<std::string>& inTypeNames,
                                    const std::vector<std::string>& inShowSubtypesForTypes, uint32_t inInstrumentKey)
{
    std::vector<std::string> types = inTypeNames;
    std::vector<std::string> groups;
    for (const auto& split : inShowSubtypesForTypes)
    {
        const auto found = std::find(types.begin(), types.end(), split);
        if (found == types.end())
            continue;
        for (const auto subtype : GetSubtypesOfType(inInstrumentKey, split))
            groups.emplace_back(subtype);
        types.erase(found);
    }
    groups.insert(groups.end(), types.begin(), types.end());
    return groups;
}

std::unique_ptr<MCBTreeNode> BuildTree(const std::vector<PresetDataId>& inRows,
                                       const std::vector<PresetDataId>* inFilterRows,
                                       const std::vector<std::string>& inGroupNames)
{
    auto root = std::make_unique<MCBTreeNode>("", "", false);
    root->mDepth = MCBTreeNode::kRootDepth;
    root->AddChild(LeafGroup(kAllGroup, inRows));
    if (inFilterRows != nullptr)
        root->AddChild(LeafGroup(kFilterGroup, *inFilterRows));

    std::vector<std::unique_ptr<MCBTreeNode>> groups;
    std::unordered_map<std::string, MCBTreeNode*> byName;
    for (const auto& name : inGroupNames)
        if (!byName.contains(name))
        {
            groups.push_back(std::make_unique<MCBTreeNode>(name, false));
            byName.emplace(name, groups.back().get());
        }
    for (const auto& row : inRows)
    {
        auto found = byName.find(row.mType);
        if (found == byName.end())
            found = byName.find(row.mSubtype);
        if (found != byName.end())
            found->second->AddChild(std::make_unique<MCBPresetTreeNode>(row));
    }
    for (auto& group : groups)
        if (group->HasChildren())
            root->AddChild(std::move(group));
    return root;
}

} // namespace Velmora::JuceVelmoraLib::MCBPresetTypes
