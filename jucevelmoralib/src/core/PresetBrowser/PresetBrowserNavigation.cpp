// The hardware's menu tree of the filter categories: building it, walking it one level at a time,
// applying the chosen items as filter selections and stepping the presets at its leaves, or the played
// playlist instead. Every step gives the display the hardware shows. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IOutputHWManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

using BrowseNode = PresetBrowserController::BrowseNode;

int32_t FirstFilterItem(SmartFilledController& ioFilter)
{
    const std::vector<int> active = ioFilter.GetActiveIndices();
    return active.empty() ? 0 : active.front();
}

// The category buttons' instrument types, 1 to 8.
constexpr const char* kCategoryTypes[] = {"Piano", "Electric Piano", "Organ",    "Pad",
                                          "Bass",  "Lead",           "Sequence", "Keys"};
constexpr uint32_t kMultiCategory = 9;

} // namespace

void PresetBrowserController::BuildBrowseTree()
{
    using Tree = BrowserMenuTree;
    mMenuTree.ClearRoot();
    BrowseNode& root = mMenuTree.GetRoot();
    if (mVariationsFilter.mEnabled)
        Tree::AddItemLeaf(
            Tree::AddNode(root, "Instruments", kNodeInstruments, &mVariationsFilter, "Variations Filter Button"), 0);
    if (mTypesFilter.mEnabled)
    {
        BrowseNode& types = Tree::AddNode(root, "Types", kNodeTypes, &mTypesFilter, "Types Filter Button");
        types.mItemsFromFilter = true;
        BrowseNode& subtypes =
            Tree::AddNode(types, std::string(), kNodeTypeItems, &mSubtypesFilter, "Types Filter Button");
        Tree::AddItemLeaf(subtypes, 2);
    }
    BuildFavoritesBranch();
    BuildPlaylistsBranch();
    if (mCharacteristicsFilter.mEnabled)
        Tree::AddItemLeaf(Tree::AddNode(root, "Characteristics", kNodeCharacteristics, &mCharacteristicsFilter,
                                        "Characteristics Filter Button"),
                          2);
    if (mBanksFilter.mEnabled)
        Tree::AddItemLeaf(Tree::AddNode(root, "Sound Banks", kNodeSoundBanks, &mBanksFilter, "Packs Filter Button"), 0);
    if (mArtistsFilter.mEnabled)
        Tree::AddItemLeaf(Tree::AddNode(root, "Artists", kNodeArtists, &mArtistsFilter, "Artists Filter Button"), 2);
}

void PresetBrowserController::BuildFavoritesBranch()
{
    BrowseNode& favorites = mMenuTree.ClearBranch("My Favorites", kNodeMyFavorites);
    BrowserMenuTree::AddNode(favorites, "Liked Sounds", kNodeLikedSounds, nullptr, "Liked Sounds Button");
    if (mModel)
        for (const PresetBrowserModel::TagInfo& tag : mModel->GetTagInfos(true))
            BrowserMenuTree::AddNode(favorites, tag.mDisplayName, kNodeTag, nullptr, std::string());
    mMenuTree.ClampPositionIfCurrent(favorites);
}

void PresetBrowserController::BuildPlaylistsBranch()
{
    const std::vector<std::string> names =
        GetPlaylistController() ? GetPlaylistController()->GetPlaylistNames() : std::vector<std::string>();
    if (names.empty())
        return;
    BrowseNode& playlists = mMenuTree.ClearBranch("My Playlists", kNodeMyPlaylists);
    for (const std::string& name : names)
        BrowserMenuTree::AddNode(playlists, name, kNodePlaylist, nullptr, std::string());
    mMenuTree.ClampPositionIfCurrent(playlists);
}

void PresetBrowserController::ForgetBrowsePosition()
{
    if (mMenuTree.GetCurrent() != nullptr)
    {
        mMenuTree.GetCurrent()->mPosition = -1;
        UpdateBrowseHover();
    }
    mMenuTree.SetCurrent(nullptr);
}

void PresetBrowserController::UpdateBrowseHover()
{
    if (mMenuTree.GetCurrent() == nullptr)
        return;
    if (GetTagsSide())
        GetTagsSide()->HighlightTag(std::string());
    if (GetPlaylistController())
        GetPlaylistController()->HighlightMenuRow(-1);
    const BrowseNode& node = *mMenuTree.GetCurrent();
    if (node.mFilter != nullptr)
        node.mFilter->SetHighlightedIndex(node.mPosition);
    if (node.mItemsFromFilter)
    {
        // The template child stands for every item: its button shows the first one hovered.
        if (!node.mChildren.empty() && !node.mChildren.front()->mView.empty())
            HoverBrowseView(node.mChildren.front()->mView, node.mPosition == 0);
        return;
    }
    for (size_t index = 0; index < node.mChildren.size(); ++index)
    {
        const BrowseNode& child = *node.mChildren[index];
        const bool atPosition = static_cast<int32_t>(index) == node.mPosition;
        if (!child.mView.empty())
            HoverBrowseView(child.mView, atPosition);
        if (atPosition && child.mKind == kNodeTag && GetTagsSide() && mModel)
            GetTagsSide()->HighlightTag(mModel->GetTagNameFromDisplayName(child.mName));
    }
    if (node.mKind == kNodeMyPlaylists && GetPlaylistController() &&
        node.mPosition < static_cast<int32_t>(GetPlaylistController()->GetPlaylistNames().size()) &&
        node.mPosition >= -1)
        GetPlaylistController()->HighlightMenuRow(node.mPosition);
}

void PresetBrowserController::PressBrowseNodeView(const BrowseNode& inNode)
{
    if (!inNode.mView.empty())
        PressButtonIfOff(inNode.mView);
}

void PresetBrowserController::MoveInBrowseLevel(int32_t inDelta, int32_t inMode, bool inWrap)
{
    if (mMenuTree.GetCurrent() == nullptr)
    {
        mMenuTree.SetCurrent(&mMenuTree.GetRoot());
        const auto& children = mMenuTree.GetRoot().mChildren;
        const auto types =
            std::find_if(children.begin(), children.end(),
                         [](const auto& inChild) { return inChild->mKind == BrowserMenuTree::NodeKind::kNodeTypes; });
        if (types == children.end())
        {
            BrowseBack(true);
            return;
        }
        mMenuTree.GetRoot().mPosition = static_cast<int32_t>(types - children.begin());
        EnterBrowseItem(inMode, true);
        return;
    }
    BrowseNode& node = *mMenuTree.GetCurrent();
    if (node.mChildren.empty())
    {
        if (mBrowseOptions.mPresetListAtLeaf)
            MoveSelection(BrowseStep{inDelta, 0.0f});
        else
        {
            BrowseBack(true);
            if (mMenuTree.GetCurrent() != nullptr && mMenuTree.GetCurrent()->mKind == kNodeTypeItems)
                BrowseBack(true);
        }
        return;
    }
    const int32_t count = BrowserMenuTree::CountItems(node);
    int32_t position = node.mPosition;
    if (node.mItemsFromFilter && node.mFilter != nullptr)
    {
        const bool wraps = node.mFilter->mWrapNavigation;
        node.mFilter->mWrapNavigation = inWrap;
        position = node.mFilter->GetNextActiveIndex(node.mPosition, inDelta, false);
        node.mFilter->mWrapNavigation = wraps;
    }
    else if (node.mFilter != nullptr && node.mFilter->mWrapNavigation)
        position = WrapIndex(static_cast<int64_t>(node.mPosition) + inDelta, count);
    else
        position = count == 0 ? 0 : std::clamp(node.mPosition + inDelta, 0, count - 1);

    if (inDelta < 0 && (node.mPosition == -1 || position == node.mPosition))
    {
        if (mBrowseOptions.mBackItem && node.mKind == kNodeTypeItems)
        {
            node.mBackArmed = true;
            node.mPosition = -1;
            return;
        }
        if (mBrowseOptions.mStayAtTopOfTypeItems && node.mKind == kNodeTypeItems)
            return;
        if (!mBrowseOptions.mPresetListAtLeaf)
        {
            if (node.mKind == kNodeTypes)
                mMenuTree.SetCurrent(nullptr);
            else
                BrowseBack(true);
            return;
        }
    }
    node.mBackArmed = false;
    node.mPosition = position;
    PressBrowseNodeView(node);
    UpdateBrowseHover();
}

void PresetBrowserController::ApplyBrowseSelection()
{
    if (mMenuTree.GetCurrent() == nullptr || mMenuTree.GetCurrent()->mFilter == nullptr)
        return;
    SmartFilledController& filter = *mMenuTree.GetCurrent()->mFilter;
    const std::string name = BrowserMenuTree::ItemName(*mMenuTree.GetCurrent(), mMenuTree.GetCurrent()->mPosition);
    if (!(filter.OffersAll() && name == "All"))
    {
        ClearAllFilters(false);
        filter.SetSelectedItems({name}, true);
    }
    RefreshActiveFilters();
}

void PresetBrowserController::EnterBrowseItem(int32_t inMode, bool inApply)
{
    if (mMenuTree.GetCurrent() == nullptr)
        return;
    BrowseNode& node = *mMenuTree.GetCurrent();
    if (node.mBackArmed)
    {
        node.mBackArmed = false;
        BrowseBack(true);
        return;
    }
    mBrowseAccumulator = 0.0f;
    const std::string name = BrowserMenuTree::ItemName(node, node.mPosition);
    const int32_t childCount = static_cast<int32_t>(node.mChildren.size());
    BrowseNode* chosen = nullptr;
    if (childCount > 0)
    {
        if (&node == &mMenuTree.GetRoot() && mPresetBrowserView != nullptr &&
            !IsViewButtonShownAndOn("All Sounds Button"))
        {
            OpenLibraryPage();
            RefreshVisibilityFlag();
        }
        chosen = node.mItemsFromFilter
                     ? node.mChildren.front().get()
                     : node.mChildren[static_cast<size_t>(std::clamp(node.mPosition, 0, childCount - 1))].get();
        if (inApply)
            ApplyBrowseSelection();
        if (!chosen->mView.empty())
            PressBrowseNodeView(*chosen);
        else if (chosen->mKind == kNodeTag)
        {
            if (GetTagsSide() && mModel)
                GetTagsSide()->SetCurrentTag(mModel->GetTagNameFromDisplayName(chosen->mName));
            SetBrowsingMode(kBrowseTag, true);
        }
        else if (chosen->mKind == kNodeLikedSounds)
            SetBrowsingMode(kBrowseLiked, true);
    }
    else if (mBrowseOptions.mPresetListAtLeaf)
        LoadSelectedResult();

    if (mBrowseOptions.mApplyItemOnEnter && chosen != nullptr && chosen->mKind == kNodeItem)
    {
        if (node.mKind == kNodeTypeItems)
        {
            mTypesFilter.SetSelectedItems({node.mName}, false);
            if (!mBrowseOptions.mPresetListAtLeaf)
            {
                mMenuTree.SetActive(false);
                RefreshBrowsingState();
            }
        }
        return;
    }
    if (chosen != nullptr)
    {
        BrowseNode& child = node.mItemsFromFilter
                                ? *node.mChildren.front()
                                : *node.mChildren[static_cast<size_t>(
                                      node.mPosition < 0 || node.mPosition >= childCount ? 0 : node.mPosition)];
        if (node.mItemsFromFilter)
            child.mName = name;
        mMenuTree.SetCurrent(&child);
        if (child.mChildren.empty())
        {
            MoveSelection(BrowseStep{});
            RefreshBrowsingState();
            OnFilterBrowsingEnded();
        }
        else
        {
            if (child.mStartAtFirst)
                child.mPosition =
                    child.mItemsFromFilter && child.mFilter != nullptr ? FirstFilterItem(*child.mFilter) : 0;
            UpdateBrowseHover();
            if (inMode != 3 && child.mItemsFromFilter && child.mAutoEnter != 0)
            {
                const int32_t items = BrowserMenuTree::CountItems(child);
                if (items == 1)
                    EnterBrowseItem(inMode, child.mAutoEnter == 1);
                else if (items == 0 && child.mAutoEnter == 2)
                    EnterBrowseItem(inMode, false);
            }
        }
    }
    if (inMode != 0)
        OnBrowseLevelEntered(inMode);
    // By the playlist node's own name: validating again on that node (it lists nothing) must reopen
    // its playlist, not one without a name.
    if (mMenuTree.GetCurrent() != nullptr && mMenuTree.GetCurrent()->mKind == kNodePlaylist && GetPlaylistController())
        GetPlaylistController()->SelectPlaylist(mMenuTree.GetCurrent()->mName);
}

void PresetBrowserController::BrowseBack(bool inResetScope)
{
    if (inResetScope && mModel)
    {
        mModel->mBrowsing.mBrowseMode = kBrowseAll;
        SelectResultByPath(mModel->mCurrentPresetPath);
        ClearAllFilters(true);
    }
    mBrowseAccumulator = 0.0f;
    if (mMenuTree.GetCurrent() != nullptr)
    {
        mMenuTree.SetCurrent(mMenuTree.GetCurrent()->mParent);
        if (mMenuTree.GetCurrent() != nullptr)
            PressBrowseNodeView(*mMenuTree.GetCurrent());
    }
    UpdateBrowseHover();
    if (mMenuTree.GetCurrent() != nullptr && mMenuTree.GetCurrent() != &mMenuTree.GetRoot())
    {
        BrowseNode* parent = mMenuTree.GetCurrent()->mParent;
        if (parent != nullptr && parent->mFilter != nullptr)
        {
            mMenuTree.SetCurrent(parent);
            EnterBrowseItem(3, true);
        }
        else
            OnBrowseLevelEntered(3);
        if (mMenuTree.GetCurrent() != nullptr && mMenuTree.GetCurrent()->mAutoEnter != 0 &&
            BrowserMenuTree::CountItems(*mMenuTree.GetCurrent()) <= 1)
            BrowseBack(true);
        return;
    }
    mMenuTree.SetCurrent(&mMenuTree.GetRoot());
    mMenuTree.GetRoot().mPosition = -1;
    UpdateBrowseHover();
    mMenuTree.GetRoot().mPosition = 0;
    const bool enterFirst =
        mPresetManager == nullptr || (mPresetManager->GetHardwareManager() != nullptr && !BrowsesFromCategoryList());
    // An empty tree has no category to enter: entering the root would take it for a preset list.
    if (enterFirst && !mMenuTree.GetRoot().mChildren.empty())
        EnterBrowseItem(3, true);
}

void PresetBrowserController::RevalidateBrowsePosition()
{
    if (mMenuTree.GetCurrent() == nullptr)
        return;
    BrowseNode& node = *mMenuTree.GetCurrent();
    if (node.mItemsFromFilter && node.mFilter != nullptr)
    {
        const std::string name = BrowserMenuTree::ItemName(node, node.mPosition);
        if (name.empty() || node.mFilter->IndexOfItem(name) < 0)
            MoveInBrowseLevel(-1, 2, true);
        else
            UpdateBrowseHover();
    }
    else if (!node.mChildren.empty())
    {
        if (node.mPosition < 0 || node.mPosition >= static_cast<int32_t>(node.mChildren.size()))
            MoveInBrowseLevel(-1, 2, true);
        else
            UpdateBrowseHover();
    }
}

PresetBrowserController::BrowseDisplay PresetBrowserController::GetBrowseDisplay()
{
    BrowseDisplay display;
    if (IsPlaylistActive())
    {
        mPlaylistStepping.HighlightFirstPresetEntryIfNone();
        return mPlaylistStepping.Display();
    }
    if (mMenuTree.GetCurrent() == nullptr)
        return display;
    BrowseNode& node = *mMenuTree.GetCurrent();
    display.mCategory = node.mName;
    if (node.mBackArmed)
        display.mEntry = "Back";
    else if (node.mChildren.empty() && mBrowseOptions.mPresetListAtLeaf)
    {
        if (mModel)
        {
            const int32_t row = mModel->mPendingRow >= 0 ? mModel->mPendingRow : mModel->mCurrentRow;
            if (row >= 0 && row < GetResultCount())
            {
                const PresetDataId& id = mModel->mResultRows[static_cast<size_t>(row)].mId;
                display.mEntry = id.mName;
                if (id.mLiked && mPresetManager != nullptr && mPresetManager->GetHardwareManager() != nullptr)
                    display.mMarker = GetHardwareFavoriteMarker();
                display.mIsLoaded = row == mModel->mCurrentRow;
            }
        }
    }
    else
        display.mEntry = BrowserMenuTree::ItemName(node, node.mPosition);
    return display;
}

PresetBrowserController::BrowseDisplay PresetBrowserController::BrowseTurn(const BrowseStep& inStep, bool inWrap)
{
    const int32_t steps = AccumulateStep(inStep, mBrowseAccumulator);
    if (IsPlaylistActive())
    {
        PlaylistController& playlist = *GetPlaylistController();
        // One song, or the preset list of the menu tree: the encoder steps entries, else songs.
        const bool stepsEntries = mPlaylistStepping.SongCount() == 1 ||
                                  (mMenuTree.GetCurrent() != nullptr && mMenuTree.GetCurrent()->mChildren.empty());
        if (steps != 0 && stepsEntries)
            mPlaylistStepping.StepEntry(steps > 0 ? 1 : -1, false);
        else if (steps > 0)
            playlist.SelectNextSong(false);
        else if (steps < 0)
            playlist.SelectPreviousSong(false);
        BrowseDisplay display = mPlaylistStepping.Display();
        Announce(display.mCategory);
        return display;
    }
    MoveInBrowseLevel(steps, 1, inWrap);
    if (steps != 0)
        OnBrowseLevelMoved();
    BrowseDisplay display = GetBrowseDisplay();
    Announce(display.mEntry);
    return display;
}

FilterInfo PresetBrowserController::BrowseTurn(int32_t inSteps, bool inWrap)
{
    return BrowseTurn(BrowseStep{inSteps, 0.0f}, inWrap);
}

FilterInfo PresetBrowserController::BrowseValidate(int32_t /*inIgnored*/, bool inApply)
{
    if (IsPlaylistActive())
    {
        LoadSelectedResult();
        return mPlaylistStepping.Display();
    }
    EnterBrowseItem(1, inApply);
    BrowseDisplay display = GetBrowseDisplay();
    if (mBrowseOptions.mLoadFirstOnValidate && mMenuTree.GetCurrent() != nullptr &&
        mMenuTree.GetCurrent()->mParent != nullptr && mMenuTree.GetCurrent()->mParent != &mMenuTree.GetRoot())
        LoadFirstResult();
    return display;
}

void PresetBrowserController::StartBrowsing()
{
    mBrowseAccumulator = 0.0f;
    if (IsPlaylistActive())
    {
        // Pressed again while browsing the playlist: back to the menu tree.
        if (mMenuTree.IsActive())
            mPlaylistStepping.LeavePlayMode();
        else
        {
            mMenuTree.SetActive(true);
            mPlaylistStepping.HighlightFirstPresetEntryIfNone();
        }
    }
    else if (GetPlaylistController())
        GetPlaylistController()->HighlightMenuRow(-1);
    mMenuTree.SetActive(true);
    BrowseBack(true);
    const BrowseDisplay display = GetBrowseDisplay();
    Announce("Browsing " + display.mCategory + ", " + display.mEntry);
    SendBrowseDisplayToHardware(display);
    if (mPresetManager != nullptr)
        mPresetManager->SetBrowsingSwitch(0.0f);
}

PresetBrowserController::BrowsingStop PresetBrowserController::StopBrowsing(bool inRefreshView)
{
    mHardwarePanel.GetFlags().mFilterMode = false;
    mMenuTree.SetActive(false);
    mBrowseAccumulator = 0.0f;
    ForgetBrowsePosition();
    BrowsingStop stop;
    stop.mSelected = MoveSelection(BrowseStep{});
    if (mPresetManager != nullptr)
        mPresetManager->SetBrowsingSwitch(1.0f);
    stop.mShowOnHardware = !IsPlaylistActive();
    if (inRefreshView && mPresetBrowserView != nullptr)
    {
        RefreshBrowsingState();
        if (!IsViewButtonShownAndOn("Browser Sound Banks Button") && !IsViewButtonShownAndOn("Liked Sounds Button"))
            RefreshVisibilityFlag();
    }
    return stop;
}

void PresetBrowserController::SetCurrentFilterCategory(int32_t inKind, bool inResetScope)
{
    mMenuTree.SetActive(false);
    BrowseBack(inResetScope);
    for (auto& child : mMenuTree.GetRoot().mChildren)
    {
        if (child->mKind != inKind)
            continue;
        mMenuTree.SetCurrent(child.get());
        child->mPosition = 0;
        UpdateBrowseHover();
        PressBrowseNodeView(*child);
        const BrowseDisplay display = GetBrowseDisplay();
        Announce("Browsing " + display.mCategory + ", " + display.mEntry);
        SendBrowseDisplayToHardware(display);
        return;
    }
    VLOG("controllers", CLog::kError, "PresetBrowserController:", __LINE__, " [", "SetCurrentFilterCategory", "] ",
         ": Subvisitable not found - ", inKind);
}

void PresetBrowserController::BrowseHome()
{
    BrowseBack(true);
    SendBrowseDisplayToHardware(GetBrowseDisplay());
}

void PresetBrowserController::BrowseAdjacent(int32_t inDirection, bool inStepPresets)
{
    if (IsPlaylistActive())
    {
        PlaylistController& playlist = *GetPlaylistController();
        if (!mMenuTree.IsActive() || inStepPresets || mPlaylistStepping.SongCount() < 2)
            mPlaylistStepping.StepEntry(inDirection, true);
        else
            playlist.StepSong(inDirection > 0);
        playlist.SetCurrentEntryIndex(playlist.GetLoadedEntryIndex());
        playlist.NotifyCurrentEntryChanged();
        return;
    }
    if (!mMenuTree.IsActive() || inStepPresets)
    {
        mBrowseAccumulator = 0.0f;
        MoveSelection(BrowseStep{inDirection, 0.0f});
        LoadSelectedResult();
        return;
    }
    if (mMenuTree.GetCurrent() == nullptr || mMenuTree.GetCurrent()->mParent == nullptr)
        return;
    mMenuTree.GetCurrent()->mPosition = -1;
    UpdateBrowseHover();
    BrowseNode* parent = mMenuTree.GetCurrent()->mParent;
    if (parent->mParent != nullptr && parent->mParent->mFilter != nullptr)
    {
        mMenuTree.SetCurrent(parent->mParent);
        ApplyBrowseSelection();
    }
    mMenuTree.SetCurrent(parent);
    MoveInBrowseLevel(inDirection, 0, true);
    EnterBrowseItem(2, true);
}

bool PresetBrowserController::SelectInstrumentCategory(uint32_t inPrevious, uint32_t inCategory)
{
    const uint32_t category = inCategory == inPrevious ? 0 : inCategory;
    ClearSearchAndActiveFilters();
    if (IsPlaylistActive())
    {
        mPlaylistStepping.LeavePlayMode();
        if (mPresetBrowserView != nullptr)
        {
            OpenLibraryPage();
            RefreshVisibilityFlag();
        }
    }
    ClearAllFilters(false);
    if (category >= 1 && category <= std::size(kCategoryTypes))
        mTypesFilter.SetSelectedItems({kCategoryTypes[category - 1]}, false);
    else if (category == kMultiCategory)
        mVariationsFilter.SetSelectedItems({"Multi"}, false);
    if (mTypesFilter.GetSelection().size() == 1)
        Announce("Select " + *mTypesFilter.GetSelection().begin());
    else if (mVariationsFilter.GetSelection().size() == 1)
        Announce("Select " + *mVariationsFilter.GetSelection().begin());
    RefreshResults();
    RefreshActiveFilters();
    if (mPresetManager != nullptr)
        mPresetManager->SetBrowsingCategory(static_cast<int>(category));
    mBrowseAccumulator = 0.0f;
    MoveSelection(BrowseStep{});
    LoadSelectedResult();
    return true;
}

bool PresetBrowserController::HandlePlaylistKey(int inKey)
{
    return mPlaylistStepping.HandleKey(inKey);
}

bool PresetBrowserController::SelectPresetOfCurrentSong(int32_t inIndex)
{
    return mPlaylistStepping.SelectPresetOfCurrentSong(inIndex);
}

bool PresetBrowserController::OpenPlaylistAt(int32_t inIndex)
{
    return mPlaylistStepping.OpenPlaylistAt(inIndex);
}

bool PresetBrowserController::SetCurrentPlaylistSong(int32_t inIndex)
{
    return mPlaylistStepping.SetCurrentSong(inIndex);
}

bool PresetBrowserController::HasFilterBesidesType() const
{
    for (const SmartFilledController* filter :
         {static_cast<const SmartFilledController*>(&mSubtypesFilter),
          static_cast<const SmartFilledController*>(&mBanksFilter),
          static_cast<const SmartFilledController*>(&mCharacteristicsFilter),
          static_cast<const SmartFilledController*>(&mVariationsFilter), &mArtistsFilter,
          static_cast<const SmartFilledController*>(&mDesignersFilter)})
        if (!filter->GetSelection().empty())
            return true;
    return mModel && !mModel->mSearchText.empty();
}

bool PresetBrowserController::HasFilterBeyondSingleType() const
{
    return mTypesFilter.GetSelection().size() >= 2 || HasFilterBesidesType();
}

//--- The hardware-controller manager and the view's hardware labels.

IOutputHWManager* PresetBrowserController::GetHardwareManager() const
{
    return mPresetManager != nullptr ? mPresetManager->GetHardwareManager() : nullptr;
}

void PresetBrowserController::SendBrowseDisplayToHardware(const BrowseDisplay& inDisplay)
{
    ForwardToHardware([&](IOutputHWManager& ioHardware) { ioHardware.WriteBrowseDisplay(inDisplay); });
}

bool PresetBrowserController::BrowsesFromCategoryList() const
{
    const IOutputHWManager* hardware = GetHardwareManager();
    return hardware != nullptr && hardware->BrowsesFromCategoryList();
}

std::string PresetBrowserController::GetHardwareFavoriteMarker() const
{
    const IOutputHWManager* hardware = GetHardwareManager();
    return hardware != nullptr ? hardware->GetFavoriteMarker() : std::string();
}

void PresetBrowserController::OnFilterBrowsingEnded()
{
    ForwardToHardware([](IOutputHWManager& ioHardware) { ioHardware.OnFilterBrowsingEnded(); });
}

void PresetBrowserController::RefreshPresetOnHardware(bool inFlag)
{
    ForwardToHardware([&](IOutputHWManager& ioHardware) { ioHardware.ResendCurrentPreset(inFlag); });
}

void PresetBrowserController::StartHardwarePresetBrowsing()
{
    ForwardToHardware([](IOutputHWManager& ioHardware) { ioHardware.StartPresetBrowsing(); });
}

void PresetBrowserController::SetHardwarePart(int32_t inPart)
{
    ForwardToHardware([&](IOutputHWManager& ioHardware) { ioHardware.SetPart(inPart); });
}

void PresetBrowserController::SelectHardwareMappingSlot()
{
    ForwardToHardware([](IOutputHWManager& ioHardware) { ioHardware.SelectMappingSlot(); });
}

void PresetBrowserController::ShowPresetOnHardware(const PresetDataId& inId)
{
    ForwardToHardware(
        [&](IOutputHWManager& ioHardware)
        {
            PresetData shown;
            shown.mId = inId;
            ioHardware.ShowPreset(shown);
        });
}

void PresetBrowserController::SetHardwareControllerName(std::string inName)
{
    mHardwarePanel.SetControllerName(std::move(inName));
    if (mPresetBrowserView != nullptr)
        ShowControllerNameLabel(mHardwarePanel.GetControllerName(), mBrowseOptions.mShowControllerName);
}

void PresetBrowserController::SetSearchText(const std::string& inText)
{
    if (mModel)
        mModel->mSearchText = inText;
    if (!inText.empty() && mPresetManager != nullptr)
        mPresetManager->RecordUsageEvent("Filter", "Search", nlohmann::json(inText), 1);
}

void PresetBrowserController::SetHardwareIndicator(int32_t inIndicator)
{
    mHardwarePanel.SetIndicator(inIndicator);
    if (mPresetBrowserView != nullptr)
        ShowHardwareIndicatorView(inIndicator);
}

void PresetBrowserController::FlashMidiLed(int32_t inValue)
{
    if (mPresetBrowserView != nullptr)
        EmitFlashMidiLed(inValue);
}

} // namespace Velmora::JuceVelmoraLib
