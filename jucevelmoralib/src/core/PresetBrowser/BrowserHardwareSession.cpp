#include "jucevelmoralib/src/core/PresetBrowser/BrowserHardwareSession.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserPlaylistStepping.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserSelection.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <iterator>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

using Tree = BrowserMenuTree;

// The category buttons' instrument types, 1 to 8.
constexpr const char* kCategoryTypes[] = {"Piano", "Electric Piano", "Organ",    "Pad",
                                          "Bass",  "Lead",           "Sequence", "Keys"};
constexpr uint32_t kMultiCategory = 9;

} // namespace

void BrowserHardwareSession::BuildTree()
{
    mTree.ClearRoot();
    BrowseNode& root = mTree.GetRoot();
    if (mBrowser.mVariationsFilter.mEnabled)
        Tree::AddItemLeaf(Tree::AddBrowseNode(root, "Instruments", BrowseNodeKind::Instruments,
                                              &mBrowser.mVariationsFilter, "Variations Filter Button"),
                          0);
    if (mBrowser.mTypesFilter.mEnabled)
    {
        BrowseNode& types =
            Tree::AddBrowseNode(root, "Types", BrowseNodeKind::Types, &mBrowser.mTypesFilter, "Types Filter Button");
        types.mItemsFromFilter = true;
        BrowseNode& subtypes = Tree::AddBrowseNode(types, std::string(), BrowseNodeKind::TypeItems,
                                                   &mBrowser.mSubtypesFilter, "Types Filter Button");
        Tree::AddItemLeaf(subtypes, 2);
    }
    BuildFavoritesBranch();
    BuildPlaylistsBranch();
    if (mBrowser.mCharacteristicsFilter.mEnabled)
        Tree::AddItemLeaf(Tree::AddBrowseNode(root, "Characteristics", BrowseNodeKind::Characteristics,
                                              &mBrowser.mCharacteristicsFilter, "Characteristics Filter Button"),
                          2);
    if (mBrowser.mBanksFilter.mEnabled)
        Tree::AddItemLeaf(Tree::AddBrowseNode(root, "Sound Banks", BrowseNodeKind::SoundBanks, &mBrowser.mBanksFilter,
                                              "Packs Filter Button"),
                          0);
    if (mBrowser.mArtistsFilter.mEnabled)
        Tree::AddItemLeaf(Tree::AddBrowseNode(root, "Artists", BrowseNodeKind::Artists, &mBrowser.mArtistsFilter,
                                              "Artists Filter Button"),
                          2);
}

void BrowserHardwareSession::BuildFavoritesBranch()
{
    BrowseNode& favorites = mTree.ClearBranch("My Favorites", BrowseNodeKind::MyFavorites);
    Tree::AddBrowseNode(favorites, "Liked Sounds", BrowseNodeKind::LikedSounds, nullptr, "Liked Sounds Button");
    if (PresetBrowserModel* model = mBrowser.GetModel())
        for (const PresetBrowserModel::TagInfo& tag : model->GetTagInfos(true))
            Tree::AddBrowseNode(favorites, tag.mDisplayName, BrowseNodeKind::Tag, nullptr, std::string());
    mTree.ClampPositionIfCurrent(favorites);
}

void BrowserHardwareSession::BuildPlaylistsBranch()
{
    const std::vector<std::string> names = mBrowser.GetPlaylistController()
                                               ? mBrowser.GetPlaylistController()->GetPlaylistNames()
                                               : std::vector<std::string>();
    // Without playlists the branch goes, as at a start without any: it would list deleted ones.
    if (names.empty())
    {
        mTree.RemoveBranch("My Playlists", BrowseNodeKind::MyPlaylists);
        return;
    }
    BrowseNode& playlists = mTree.ClearBranch("My Playlists", BrowseNodeKind::MyPlaylists);
    for (const std::string& name : names)
        Tree::AddBrowseNode(playlists, name, BrowseNodeKind::Playlist, nullptr, std::string());
    mTree.ClampPositionIfCurrent(playlists);
}

BrowseDisplay BrowserHardwareSession::GetDisplay()
{
    BrowseDisplay display;
    if (mBrowser.IsPlaylistActive())
    {
        mPlaylist.HighlightFirstPresetEntryIfNone();
        return mPlaylist.Display();
    }
    if (mTree.GetCurrent() == nullptr)
        return display;
    BrowseNode& node = *mTree.GetCurrent();
    display.mTitle = node.mName;
    if (node.mBackArmed)
        display.mItem = "Back";
    else if (node.mChildren.empty() && mBrowser.mBrowseOptions.PresetListAtLeaf)
    {
        if (const PresetBrowserModel* model = mBrowser.GetModel())
        {
            const int32_t row = model->mPendingRow >= 0 ? model->mPendingRow : model->mCurrentRow;
            if (row >= 0 && row < mBrowser.GetResultCount())
            {
                const PresetDataId& id = model->mResultRows[static_cast<size_t>(row)].mId;
                display.mItem = id.mName;
                const IPresetManager* manager = mBrowser.GetPresetManager();
                if (id.mLiked && manager != nullptr && manager->GetHardwareManager() != nullptr)
                    display.mExtra = mBrowser.GetHardwareFavoriteMarker();
                display.mIsCurrent = row == model->mCurrentRow;
            }
        }
    }
    else
        display.mItem = Tree::ItemName(node, node.mPosition);
    return display;
}

BrowseDisplay BrowserHardwareSession::Turn(const BrowseStep& inStep, bool inWrap)
{
    const int32_t steps = BrowserSelection::AccumulateStep(inStep, mBrowseAccumulator);
    if (mBrowser.IsPlaylistActive())
    {
        BrowserPlaylistSide& playlist = *mBrowser.GetPlaylistController();
        // One song, or the preset list of the menu tree: the encoder steps entries, else songs.
        const bool stepsEntries =
            mPlaylist.SongCount() == 1 || (mTree.GetCurrent() != nullptr && mTree.GetCurrent()->mChildren.empty());
        if (steps != 0 && stepsEntries)
            mPlaylist.StepEntry(steps > 0 ? 1 : -1, false);
        else if (steps > 0)
            playlist.SelectNextSong(false);
        else if (steps < 0)
            playlist.SelectPreviousSong(false);
        BrowseDisplay display = mPlaylist.Display();
        mBrowser.Announce(display.mTitle);
        return display;
    }
    mWalk.MoveInBrowseLevel(steps, 1, inWrap);
    if (steps != 0)
        mBrowser.OnBrowseLevelMoved();
    BrowseDisplay display = GetDisplay();
    mBrowser.Announce(display.mItem);
    return display;
}

BrowseDisplay BrowserHardwareSession::Validate(bool inApply)
{
    if (mBrowser.IsPlaylistActive())
    {
        mBrowser.LoadSelectedResult();
        return mPlaylist.Display();
    }
    mWalk.EnterBrowseItem(1, inApply);
    BrowseDisplay display = GetDisplay();
    if (mBrowser.mBrowseOptions.LoadFirstOnValidate && mTree.GetCurrent() != nullptr &&
        mTree.GetCurrent()->mParent != nullptr && mTree.GetCurrent()->mParent != &mTree.GetRoot())
        mBrowser.LoadFirstResult();
    return display;
}

void BrowserHardwareSession::Start()
{
    mBrowseAccumulator = 0.0f;
    if (mBrowser.IsPlaylistActive())
    {
        // Pressed again while browsing the playlist: back to the menu tree.
        if (mTree.IsActive())
            mPlaylist.LeavePlayMode();
        else
        {
            mTree.SetActive(true);
            mPlaylist.HighlightFirstPresetEntryIfNone();
        }
    }
    else if (mBrowser.GetPlaylistController())
        mBrowser.GetPlaylistController()->HighlightMenuRow(-1);
    mTree.SetActive(true);
    mWalk.BrowseBack(true);
    const BrowseDisplay display = GetDisplay();
    mBrowser.Announce("Browsing " + display.mTitle + ", " + display.mItem);
    mBrowser.SendBrowseDisplayToHardware(display);
    if (IPresetManager* manager = mBrowser.GetPresetManager())
        manager->SetBrowsingSwitch(0.0f);
}

BrowserHardwareSession::BrowsingStop BrowserHardwareSession::Stop(bool inRefreshView)
{
    mBrowser.GetHardwareFlags().mFilterMode = false;
    mTree.SetActive(false);
    mBrowseAccumulator = 0.0f;
    mWalk.ForgetBrowsePosition();
    BrowsingStop stop;
    stop.mSelected = mBrowser.MoveSelection(BrowseStep{});
    if (IPresetManager* manager = mBrowser.GetPresetManager())
        manager->SetBrowsingSwitch(1.0f);
    stop.mShowOnHardware = !mBrowser.IsPlaylistActive();
    if (inRefreshView && mBrowser.GetBrowserView() != nullptr)
    {
        mBrowser.RefreshBrowsingState();
        if (!mBrowser.IsViewButtonShownAndOn("Browser Sound Banks Button") &&
            !mBrowser.IsViewButtonShownAndOn("Liked Sounds Button"))
            mBrowser.RefreshVisibilityFlag();
    }
    return stop;
}

void BrowserHardwareSession::SetCurrentFilterCategory(int32_t inKind, bool inResetScope)
{
    mTree.SetActive(false);
    mWalk.BrowseBack(inResetScope);
    for (auto& child : mTree.GetRoot().mChildren)
    {
        if (static_cast<int32_t>(child->mKind) != inKind)
            continue;
        mTree.SetCurrent(child.get());
        child->mPosition = 0;
        mWalk.UpdateBrowseHover();
        mWalk.PressBrowseNodeView(*child);
        const BrowseDisplay display = GetDisplay();
        mBrowser.Announce("Browsing " + display.mTitle + ", " + display.mItem);
        mBrowser.SendBrowseDisplayToHardware(display);
        return;
    }
    VLOG("controllers", CLog::kError, "PresetBrowserController:", __LINE__, " [", "SetCurrentFilterCategory", "] ",
         ": Subvisitable not found - ", inKind);
}

void BrowserHardwareSession::Home()
{
    mWalk.BrowseBack(true);
    mBrowser.SendBrowseDisplayToHardware(GetDisplay());
}

void BrowserHardwareSession::StepAdjacent(int32_t inDirection, bool inStepPresets)
{
    if (mBrowser.IsPlaylistActive())
    {
        BrowserPlaylistSide& playlist = *mBrowser.GetPlaylistController();
        if (!mTree.IsActive() || inStepPresets || mPlaylist.SongCount() < 2)
            mPlaylist.StepEntry(inDirection, true);
        else
            playlist.StepSong(inDirection > 0);
        playlist.SetCurrentEntryIndex(playlist.GetLoadedEntryIndex());
        playlist.NotifyCurrentEntryChanged();
        return;
    }
    if (!mTree.IsActive() || inStepPresets)
    {
        mBrowseAccumulator = 0.0f;
        mBrowser.MoveSelection(BrowseStep{inDirection, 0.0f});
        mBrowser.LoadSelectedResult();
        return;
    }
    mWalk.EnterAdjacentItem(inDirection);
}

bool BrowserHardwareSession::SelectInstrumentCategory(uint32_t inPrevious, uint32_t inCategory)
{
    const uint32_t category = inCategory == inPrevious ? 0 : inCategory;
    mBrowser.ClearSearchAndActiveFilters();
    if (mBrowser.IsPlaylistActive())
    {
        mPlaylist.LeavePlayMode();
        if (mBrowser.GetBrowserView() != nullptr)
        {
            mBrowser.OpenLibraryPage();
            mBrowser.RefreshVisibilityFlag();
        }
    }
    mBrowser.ClearAllFilters(false);
    if (category >= 1 && category <= std::size(kCategoryTypes))
        mBrowser.mTypesFilter.SetSelectedItems({kCategoryTypes[category - 1]}, false);
    else if (category == kMultiCategory)
        mBrowser.mVariationsFilter.SetSelectedItems({"Multi"}, false);
    if (mBrowser.mTypesFilter.GetSelection().size() == 1)
        mBrowser.Announce("Select " + *mBrowser.mTypesFilter.GetSelection().begin());
    else if (mBrowser.mVariationsFilter.GetSelection().size() == 1)
        mBrowser.Announce("Select " + *mBrowser.mVariationsFilter.GetSelection().begin());
    mBrowser.RefreshResults();
    mBrowser.RefreshActiveFilters();
    if (IPresetManager* manager = mBrowser.GetPresetManager())
        manager->SetBrowsingCategory(static_cast<int>(category));
    mBrowseAccumulator = 0.0f;
    mBrowser.MoveSelection(BrowseStep{});
    mBrowser.LoadSelectedResult();
    return true;
}

void BrowserHardwareSession::LeaveFilterBrowsingLevel()
{
    if (mTree.GetCurrent() != nullptr && mTree.GetCurrent()->mKind == BrowseNodeKind::TypeItems &&
        mTree.GetCurrent()->mParent != nullptr)
        mTree.SetCurrent(mTree.GetCurrent()->mParent);
}

void BrowserHardwareSession::ClearFilters()
{
    mBrowser.ClearAllFilters(true);
    mBrowser.RefreshActiveFilters();
    mBrowser.SendBrowseDisplayToHardware(GetDisplay());
}

} // namespace Velmora::JuceVelmoraLib
