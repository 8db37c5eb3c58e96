#include "jucevelmoralib/src/Preset/PresetData.h"

#include "jucevelmoralib/src/PresetBrowser/InstrumentTable.h"

#include "jucevelmoralib/src/Preset/PresetTypeTables.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kReservedStateMark = "__STATE__RESERVED__";

template <class Map> bool EraseNames(Map& ioMap, const std::vector<std::string>& inNames)
{
    bool removed = false;
    for (const std::string& name : inNames)
        removed = ioMap.erase(name) != 0 || removed;
    return removed;
}

} // namespace

std::vector<int32_t> PresetData::GetInstrumentIds() const
{
    std::vector<int32_t> keys{mId.mInstrumentKey};
    for (const PresetDataId& child : mChildren)
        keys.push_back(child.mInstrumentKey);
    return keys;
}

bool PresetData::RemoveParameters(const std::vector<std::string>& inNames)
{
    return RemoveParameters(*this, inNames, inNames);
}

bool PresetData::RemoveParameters(PresetData& ioPreset, const std::vector<std::string>& inFloatNames,
                                  const std::vector<std::string>& inStringNames)
{
    const bool floats = EraseNames(ioPreset.mFloatValues, inFloatNames);
    const bool strings = EraseNames(ioPreset.mStringValues, inStringNames);
    return floats || strings;
}

bool PresetData::RemoveReservedStateParameters(PresetData& ioPreset)
{
    return std::erase_if(ioPreset.mStringValues,
                         [](const auto& inEntry) { return inEntry.first.find(kReservedStateMark) != std::string::npos; }) !=
           0;
}

std::string PresetData::Describe() const
{
    std::string text = PresetDataIdToShortString(mId);
    for (const PresetDataId& child : mChildren)
        text += "\n Single - " + PresetDataIdToShortString(child);
    return text;
}

void PresetData::UpgradeVersion(PresetData& ioPreset, const PresetTypeTables& inTables)
{
    ioPreset.mId.RemapTypes(inTables);
    for (PresetDataId& child : ioPreset.mChildren)
        child.RemapTypes(inTables);
    for (auto& list : ioPreset.mChildLists)
        for (PresetDataId& id : list)
            id.RemapTypes(inTables);
    // A list belongs to the part of its place: only empty lists at the end can go without moving another
    // part's list to the wrong part.
    auto& lists = ioPreset.mChildLists;
    while (!lists.empty() && lists.back().empty())
        lists.pop_back();
}

void PresetData::UpgradeVersion(PresetData& ioPreset)
{
    UpgradeVersion(ioPreset, GetPresetTypeTables());
}

PresetDataFactoryModified PresetDataFactoryModified::From(const PresetDataId& inId)
{
    return PresetDataFactoryModified{inId.mLiked};
}

void PresetDataFactoryModified::ApplyTo(PresetDataId& ioId) const
{
    ioId.mLiked = mLiked;
}

bool PresetData::ConvertFxSelectorsFromChildren()
{
    if (mId.mInstrumentKey != 60 || mChildren.empty())
        return false;
    const FxSelectors selectors = GetDefaultFxSelectors(static_cast<uint32_t>(std::max(mChildren[0].mInstrumentKey, 0)));
    mFloatValues["FX1_SELECTOR"] = static_cast<float>(selectors.mFirst) / 12.0f;
    mFloatValues["FX2_SELECTOR"] = static_cast<float>(selectors.mSecond) / 12.0f;
    return true;
}

} // namespace Velmora::JuceVelmoraLib
