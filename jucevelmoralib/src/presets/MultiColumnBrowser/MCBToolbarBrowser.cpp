#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBToolbarBrowser.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr int32_t kScopeAll = 0;

bool IsLimitedScope(int32_t inScope)
{
    return inScope == 1 || inScope == 2;
}

const MCBTreeNode* FirstColumnAncestor(const MCBTreeNode* inNode)
{
    const MCBTreeNode* node = inNode;
    while (node != nullptr && node->mParent != nullptr && node->mParent->mParent != nullptr)
        node = node->mParent;
    return node;
}

// Every filter category the reset clears and the simple-selection test looks at.
template <class Call> void ForEachFilter(PresetBrowserController& ioController, Call&& inCall)
{
    for (SmartFilledController* filter :
         {static_cast<SmartFilledController*>(&ioController.mBanksFilter),
          static_cast<SmartFilledController*>(&ioController.mTypesFilter),
          static_cast<SmartFilledController*>(&ioController.mSubtypesFilter),
          static_cast<SmartFilledController*>(&ioController.mCharacteristicsFilter),
          static_cast<SmartFilledController*>(&ioController.mVariationsFilter), &ioController.mArtistsFilter,
          static_cast<SmartFilledController*>(&ioController.mDesignersFilter),
          static_cast<SmartFilledController*>(&ioController.mSoundBanksFilter)})
        inCall(*filter);
}

} // namespace

bool MCBControllerPresetSource::HasController() const
{
    return mManager.HasPresetBrowserController();
}

PresetBrowserController& MCBControllerPresetSource::Controller() const
{
    return *mManager.GetPresetBrowserController();
}

PresetDataId MCBControllerPresetSource::GetCurrentPreset() const
{
    return Controller().GetCurrentPresetId();
}

int32_t MCBControllerPresetSource::GetCurrentPart() const
{
    return mManager.GetCurrentPart();
}

std::vector<PresetDataId> MCBControllerPresetSource::GetPresets(int32_t inMode, int32_t inInstrumentKey)
{
    return Controller().GetPresets(inMode, inInstrumentKey);
}

std::vector<std::string> MCBControllerPresetSource::GetTypeNames(int32_t inMode, int32_t inInstrumentKey)
{
    // Any pack, factory and user presets alike.
    return Controller().GetTypeNames(inMode, std::string(), 2, inInstrumentKey);
}

std::vector<PresetDataId> MCBControllerPresetSource::GetResults() const
{
    std::vector<PresetDataId> rows;
    if (const PresetBrowserModel* model = Controller().GetModel())
        for (const auto& row : model->mResultRows)
            rows.push_back(row.mId);
    return rows;
}

bool MCBControllerPresetSource::ResultsHoldPath(const std::string& inPath) const
{
    const PresetBrowserModel* model = Controller().GetModel();
    return model != nullptr && std::any_of(model->mResultRows.begin(), model->mResultRows.end(),
                                           [&inPath](const ResultRow& inRow) { return inRow.mFilePath == inPath; });
}

std::vector<std::string> MCBControllerPresetSource::GetSelectedTypes() const
{
    const auto& selection = Controller().mTypesFilter.GetSelection();
    return {selection.begin(), selection.end()};
}

bool MCBControllerPresetSource::IsFilterSelectionSimple() const
{
    bool simple = true;
    ForEachFilter(Controller(), [&simple](SmartFilledController& inFilter)
                  { simple = simple && inFilter.GetSelection().size() <= 1; });
    return simple;
}

bool MCBControllerPresetSource::HasActiveFilters() const
{
    const PresetBrowserModel* model = Controller().GetModel();
    bool active = model != nullptr && !model->mSearchText.empty();
    ForEachFilter(Controller(),
                  [&active](SmartFilledController& inFilter) { active = active || !inFilter.GetSelection().empty(); });
    return active;
}

int32_t MCBControllerPresetSource::GetBrowsingScope() const
{
    return Controller().GetBrowsingMode();
}

std::string MCBControllerPresetSource::GetPresetFilePath(const PresetDataId& inPreset)
{
    return Controller().FindPresetFilePath(inPreset, true);
}

void MCBControllerPresetSource::ResetFiltersAndSelect(const std::string& inPath)
{
    PresetBrowserController& controller = Controller();
    controller.ResetCurrentPreset();
    // Filtered again, so that the path is looked for among the rows of the cleared filters.
    controller.ClearAllFilters(true);
    controller.SelectResultByPath(inPath);
}

void MCBControllerPresetSource::SetTypeFilter(const std::string& inType)
{
    Controller().mTypesFilter.SetSelectedItems({inType}, false);
}

void MCBControllerPresetSource::SetSubtypeFilter(const std::string& inSubtype)
{
    Controller().mSubtypesFilter.SetSelectedItems({inSubtype}, false);
}

void MCBControllerPresetSource::RefreshResults()
{
    PresetBrowserController& controller = Controller();
    controller.RefreshActiveFilters();
    controller.filterPresetList(true, true);
}

void MCBControllerPresetSource::MakeCurrent(const PresetDataId& inPreset, const std::string& inPath)
{
    if (PresetBrowserModel* model = Controller().GetModel())
        model->SetCurrentPreset(inPreset, inPath, -1);
    // The toolbar shows the pick and loads it when its timer fires.
    if (auto* toolbar = dynamic_cast<BrowserToolbarPreset*>(Controller().GetToolbar()))
        toolbar->PreviousNextReloadTimer();
}

IMCBPresetSource* MCBToolbarBrowser::Source() const
{
    if (mSource == nullptr || !mSource->HasController())
    {
        VLOG("gui", CLog::kError, "The preset Browser Controller hasn't been created yet");
        return nullptr;
    }
    return mSource;
}

std::vector<std::string> MCBToolbarBrowser::GroupNames()
{
    return MCBPresetTypes::GroupNames(mSource->GetTypeNames(mQuery.mModeFilter, mQuery.mInstrumentKey),
                                      mShowSubtypesForTypes, static_cast<uint32_t>(mQuery.mInstrumentKey));
}

std::unique_ptr<MCBTreeNode> MCBToolbarBrowser::CreateDataTree()
{
    IMCBPresetSource* source = Source();
    if (source == nullptr)
        return nullptr;
    mQuery = MCBPresetTypes::QueryFor(source->GetCurrentPreset(), source->GetCurrentPart());
    const auto rows = source->GetPresets(mQuery.mModeFilter, mQuery.mInstrumentKey);
    std::vector<PresetDataId> filterRows;
    const bool withFilter = source->IsFilterSelectionSimple() || IsLimitedScope(source->GetBrowsingScope());
    if (withFilter)
        filterRows = source->GetResults();
    return MCBPresetTypes::BuildTree(rows, withFilter ? &filterRows : nullptr, GroupNames());
}

MCBTreeNode* MCBToolbarBrowser::GetDefaultItem()
{
    IMCBPresetSource* source = Source();
    MCBTreeNode* root = GetTree();
    if (source == nullptr || root == nullptr)
        return nullptr;
    const PresetDataId current = source->GetCurrentPreset();
    const auto selected = source->GetSelectedTypes();
    const bool single = selected.size() == 1;
    const bool complex = !source->IsFilterSelectionSimple() && !IsLimitedScope(source->GetBrowsingScope());
    const auto filterGroup = [root]() { return root->GetNumChildren() > 1 ? root->GetChildAt(1) : nullptr; };

    MCBTreeNode* group = nullptr;
    if (single && source->HasActiveFilters())
    {
        if (!complex)
            group = filterGroup();
        else
            for (const auto& child : root->GetChildren())
                if (child != nullptr && (child->mName == current.mType || child->mName == current.mSubtype))
                {
                    group = child.get();
                    break;
                }
    }
    else if (single)
        group = root->GetChildByName(selected.front());
    else
        group = complex ? root->GetChildAt(0) : filterGroup();

    const bool isFilter = group != nullptr && group->mName == MCBPresetTypes::kFilterGroup;
    MCBTreeNode* found = nullptr;
    if (group != nullptr)
    {
        found = group->GetChildByName(current.mName);
        if (found == nullptr && !isFilter && !single && root->GetChildAt(0) != nullptr)
            found = root->GetChildAt(0)->GetChildByName(current.mName);
    }
    if (found != nullptr)
    {
        mLastGroup = std::string(found->mParent->GetName());
        NotifyRootMouseDown();
        return found;
    }
    if (single || isFilter)
    {
        SelectItem(group, false, true);
        return group;
    }
    // Never the root: a tree without leaves has no default item.
    MCBTreeNode* first = root->FindFirstLeaf();
    if (first == root || first == nullptr)
        return nullptr;
    mLastGroup = first->mParent != nullptr ? std::string(first->mParent->GetName()) : std::string();
    return first;
}

bool MCBToolbarBrowser::TypeFilterMustFollow(const std::string& inGroup) const
{
    // The "Filter" leaves are the results already.
    if (inGroup == MCBPresetTypes::kFilterGroup)
        return false;
    const bool simple = mSource->IsFilterSelectionSimple() || IsLimitedScope(mSource->GetBrowsingScope());
    if (inGroup != MCBPresetTypes::kAllGroup)
        // A simple or limited selection, or the type filter already on this group alone, stays.
        return !(simple ||
                 (!mSource->HasActiveFilters() && mSource->GetSelectedTypes() == std::vector<std::string>{inGroup}));
    const MCBTreeNode* ancestor = FirstColumnAncestor(GetPreSelectedNode());
    if (ancestor == nullptr || !ancestor->mIndex.has_value())
        return false;
    return *ancestor->mIndex > (simple ? 1u : 0u);
}

void MCBToolbarBrowser::RefillFilterGroup(bool inKeep)
{
    MCBTreeNode* root = GetTree();
    MCBTreeNode* group = root != nullptr ? root->GetChildAt(1) : nullptr;
    if (group == nullptr || group->GetDisplayName() != MCBPresetTypes::kFilterGroup)
        return;
    ForgetSelectionIn(*group);
    group->ClearChildren();
    if (inKeep)
        // The leaves copy their rows: the result list may change again while they live.
        for (const auto& row : mSource->GetResults())
            group->AddChild(std::make_unique<MCBPresetTreeNode>(row));
    else
        root->RemoveChildAt(1);
    RefreshColumns();
}

void MCBToolbarBrowser::SelectItem(MCBTreeNode* inNode, bool inPreSelectOnly, bool inFromNavigation)
{
    if (inNode == nullptr)
        return;
    MCBBrowserCore::SelectItem(inNode, inPreSelectOnly, inFromNavigation);
    const auto* leaf = dynamic_cast<const MCBPresetTreeNode*>(inNode);
    if (leaf == nullptr || inPreSelectOnly)
        return;
    IMCBPresetSource* source = Source();
    if (source == nullptr)
        return;
    // The leaf may be freed by the refill below: what is needed of it is copied first.
    const PresetDataId preset = leaf->mPreset;
    const std::string path = source->GetPresetFilePath(preset);
    const std::string group = leaf->mParent != nullptr ? std::string(leaf->mParent->GetName()) : std::string();
    const int32_t scope = source->GetBrowsingScope();

    if (scope != kScopeAll && source->ResultsHoldPath(path))
        mLastGroup.clear();
    else
    {
        bool refill = false;
        if (group != mLastGroup && group != MCBPresetTypes::kFilterGroup)
        {
            if (group == MCBPresetTypes::kAllGroup || IsLimitedScope(scope) || source->HasActiveFilters())
                source->ResetFiltersAndSelect(path);
            refill = true;
        }
        const bool follow = TypeFilterMustFollow(group);
        if (follow)
        {
            bool bySubtype = false;
            if (!mShowSubtypesForTypes.empty())
            {
                const auto types = source->GetTypeNames(mQuery.mModeFilter, mQuery.mInstrumentKey);
                for (const auto& split : mShowSubtypesForTypes)
                {
                    if (std::find(types.begin(), types.end(), split) == types.end())
                        continue;
                    const auto subtypes = GetSubtypesOfType(static_cast<uint32_t>(mQuery.mInstrumentKey), split);
                    if (std::find(subtypes.begin(), subtypes.end(), group) != subtypes.end())
                    {
                        source->SetSubtypeFilter(group);
                        bySubtype = true;
                        break;
                    }
                }
            }
            if (!bySubtype && group != MCBPresetTypes::kAllGroup)
                source->SetTypeFilter(group);
            source->RefreshResults();
        }
        if (refill)
            RefillFilterGroup(scope != kScopeAll || follow);
        mLastGroup = group;
    }
    source->MakeCurrent(preset, path);
    if (const MCBTreeNode* preSelected = GetPreSelectedNode())
        SelectAlongPath(preSelected, false);
}

} // namespace Velmora::JuceVelmoraLib
