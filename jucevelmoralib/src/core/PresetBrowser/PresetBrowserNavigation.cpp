// The hardware's menu tree of the filter categories: building it, the hardware's steps through it
// (walked one level at a time by BrowserMenuWalk) and the presets at its leaves, or the played playlist
// instead. Every step gives the display the hardware shows. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuWalk.h"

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
    mMenuWalk->ForgetBrowsePosition();
}

void PresetBrowserController::BrowseBack(bool inResetScope)
{
    mMenuWalk->BrowseBack(inResetScope);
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
    mMenuWalk->MoveInBrowseLevel(steps, 1, inWrap);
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
    mMenuWalk->EnterBrowseItem(1, inApply);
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
        mMenuWalk->UpdateBrowseHover();
        mMenuWalk->PressBrowseNodeView(*child);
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
    mMenuWalk->EnterAdjacentItem(inDirection);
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
