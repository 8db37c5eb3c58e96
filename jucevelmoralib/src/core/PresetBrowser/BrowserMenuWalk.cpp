#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuWalk.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

int32_t FirstFilterItem(SmartFilledController& ioFilter)
{
    const std::vector<int> active = ioFilter.GetActiveIndices();
    return active.empty() ? 0 : active.front();
}

} // namespace

void BrowserMenuWalk::ForgetBrowsePosition()
{
    if (mTree.GetCurrent() != nullptr)
    {
        mTree.GetCurrent()->mPosition = -1;
        UpdateBrowseHover();
    }
    mTree.SetCurrent(nullptr);
}

void BrowserMenuWalk::UpdateBrowseHover()
{
    if (mTree.GetCurrent() == nullptr)
        return;
    if (mBrowser.GetTagsSide())
        mBrowser.GetTagsSide()->HighlightTag(std::string());
    if (mBrowser.GetPlaylistController())
        mBrowser.GetPlaylistController()->HighlightMenuRow(-1);
    const BrowseNode& node = *mTree.GetCurrent();
    if (node.mFilter != nullptr)
        node.mFilter->SetHighlightedIndex(node.mPosition);
    if (node.mItemsFromFilter)
    {
        // The template child stands for every item: its button shows the first one hovered.
        if (!node.mChildren.empty() && !node.mChildren.front()->mView.empty())
            mBrowser.HoverBrowseView(node.mChildren.front()->mView, node.mPosition == 0);
        return;
    }
    for (size_t index = 0; index < node.mChildren.size(); ++index)
    {
        const BrowseNode& child = *node.mChildren[index];
        const bool atPosition = static_cast<int32_t>(index) == node.mPosition;
        if (!child.mView.empty())
            mBrowser.HoverBrowseView(child.mView, atPosition);
        if (atPosition && child.mKind == BrowseNodeKind::Tag && mBrowser.GetTagsSide() && mBrowser.GetModel())
            mBrowser.GetTagsSide()->HighlightTag(mBrowser.GetModel()->GetTagNameFromDisplayName(child.mName));
    }
    if (node.mKind == BrowseNodeKind::MyPlaylists && mBrowser.GetPlaylistController() &&
        node.mPosition < static_cast<int32_t>(mBrowser.GetPlaylistController()->GetPlaylistNames().size()) &&
        node.mPosition >= -1)
        mBrowser.GetPlaylistController()->HighlightMenuRow(node.mPosition);
}

void BrowserMenuWalk::PressBrowseNodeView(const BrowseNode& inNode)
{
    if (!inNode.mView.empty())
        mBrowser.PressButtonIfOff(inNode.mView);
}

void BrowserMenuWalk::MoveInBrowseLevel(int32_t inDelta, int32_t inMode, bool inWrap)
{
    if (mTree.GetCurrent() == nullptr)
    {
        mTree.SetCurrent(&mTree.GetRoot());
        const auto& children = mTree.GetRoot().mChildren;
        const auto types = std::find_if(children.begin(), children.end(),
                                        [](const auto& inChild) { return inChild->mKind == BrowseNodeKind::Types; });
        if (types == children.end())
        {
            BrowseBack(true);
            return;
        }
        mTree.GetRoot().mPosition = static_cast<int32_t>(types - children.begin());
        EnterBrowseItem(inMode, true);
        return;
    }
    BrowseNode& node = *mTree.GetCurrent();
    if (node.mChildren.empty())
    {
        if (mBrowser.mBrowseOptions.PresetListAtLeaf)
            mBrowser.MoveSelection(PresetBrowserValues::BrowseStep{inDelta, 0.0f});
        else
        {
            BrowseBack(true);
            if (mTree.GetCurrent() != nullptr && mTree.GetCurrent()->mKind == BrowseNodeKind::TypeItems)
                BrowseBack(true);
        }
        return;
    }
    const int32_t count = BrowserMenuTree::CountBrowseItems(node);
    int32_t position = node.mPosition;
    if (node.mItemsFromFilter && node.mFilter != nullptr)
    {
        const bool wraps = node.mFilter->mWrapNavigation;
        node.mFilter->mWrapNavigation = inWrap;
        position = node.mFilter->GetNextActiveIndex(node.mPosition, inDelta, false);
        node.mFilter->mWrapNavigation = wraps;
    }
    else if (node.mFilter != nullptr && node.mFilter->mWrapNavigation)
        position = PresetBrowserController::WrapIndex(static_cast<int64_t>(node.mPosition) + inDelta, count);
    else
        position = count == 0 ? 0 : std::clamp(node.mPosition + inDelta, 0, count - 1);

    if (inDelta < 0 && (node.mPosition == -1 || position == node.mPosition))
    {
        if (mBrowser.mBrowseOptions.BackItem && node.mKind == BrowseNodeKind::TypeItems)
        {
            node.mBackArmed = true;
            node.mPosition = -1;
            return;
        }
        if (mBrowser.mBrowseOptions.StayAtTopOfTypeItems && node.mKind == BrowseNodeKind::TypeItems)
            return;
        if (!mBrowser.mBrowseOptions.PresetListAtLeaf)
        {
            if (node.mKind == BrowseNodeKind::Types)
                mTree.SetCurrent(nullptr);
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

void BrowserMenuWalk::ApplyBrowseSelection()
{
    if (mTree.GetCurrent() == nullptr || mTree.GetCurrent()->mFilter == nullptr)
        return;
    SmartFilledController& filter = *mTree.GetCurrent()->mFilter;
    const std::string name = BrowserMenuTree::ItemName(*mTree.GetCurrent(), mTree.GetCurrent()->mPosition);
    if (!(filter.OffersAll() && name == "All"))
    {
        mBrowser.ClearAllFilters(false);
        filter.SetSelectedItems({name}, true);
    }
    mBrowser.RefreshActiveFilters();
}

void BrowserMenuWalk::EnterBrowseItem(int32_t inMode, bool inApply)
{
    if (mTree.GetCurrent() == nullptr)
        return;
    BrowseNode& node = *mTree.GetCurrent();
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
        if (&node == &mTree.GetRoot() && mBrowser.GetBrowserView() != nullptr &&
            !mBrowser.IsViewButtonShownAndOn("All Sounds Button"))
        {
            mBrowser.OpenLibraryPage();
            mBrowser.RefreshVisibilityFlag();
        }
        chosen = node.mItemsFromFilter
                     ? node.mChildren.front().get()
                     : node.mChildren[static_cast<size_t>(std::clamp(node.mPosition, 0, childCount - 1))].get();
        if (inApply)
            ApplyBrowseSelection();
        if (!chosen->mView.empty())
            PressBrowseNodeView(*chosen);
        else if (chosen->mKind == BrowseNodeKind::Tag)
        {
            if (mBrowser.GetTagsSide() && mBrowser.GetModel())
                mBrowser.GetTagsSide()->SetCurrentTag(mBrowser.GetModel()->GetTagNameFromDisplayName(chosen->mName));
            mBrowser.SetBrowsingMode(PresetBrowserController::kBrowseTag, true);
        }
        else if (chosen->mKind == BrowseNodeKind::LikedSounds)
            mBrowser.SetBrowsingMode(PresetBrowserController::kBrowseLiked, true);
    }
    else if (mBrowser.mBrowseOptions.PresetListAtLeaf)
        mBrowser.LoadSelectedResult();

    if (mBrowser.mBrowseOptions.ApplyItemOnEnter && chosen != nullptr && chosen->mKind == BrowseNodeKind::Item)
    {
        if (node.mKind == BrowseNodeKind::TypeItems)
        {
            mBrowser.mTypesFilter.SetSelectedItems({node.mName}, false);
            if (!mBrowser.mBrowseOptions.PresetListAtLeaf)
            {
                mTree.SetActive(false);
                mBrowser.RefreshBrowsingState();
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
        mTree.SetCurrent(&child);
        if (child.mChildren.empty())
        {
            mBrowser.MoveSelection(PresetBrowserValues::BrowseStep{});
            mBrowser.RefreshBrowsingState();
            mBrowser.OnFilterBrowsingEnded();
        }
        else
        {
            if (child.mStartAtFirst)
                child.mPosition =
                    child.mItemsFromFilter && child.mFilter != nullptr ? FirstFilterItem(*child.mFilter) : 0;
            UpdateBrowseHover();
            if (inMode != 3 && child.mItemsFromFilter && child.mAutoEnter != 0)
            {
                const int32_t items = BrowserMenuTree::CountBrowseItems(child);
                if (items == 1)
                    EnterBrowseItem(inMode, child.mAutoEnter == 1);
                else if (items == 0 && child.mAutoEnter == 2)
                    EnterBrowseItem(inMode, false);
            }
        }
    }
    if (inMode != 0)
        mBrowser.OnBrowseLevelEntered(inMode);
    // By the playlist node's own name: validating again on that node (it lists nothing) must reopen
    // its playlist, not one without a name.
    if (mTree.GetCurrent() != nullptr && mTree.GetCurrent()->mKind == BrowseNodeKind::Playlist &&
        mBrowser.GetPlaylistController())
        mBrowser.GetPlaylistController()->OpenPlaylistByName(mTree.GetCurrent()->mName);
}

void BrowserMenuWalk::BrowseBack(bool inResetScope)
{
    if (inResetScope && mBrowser.GetModel())
    {
        mBrowser.GetModel()->mBrowsing.mBrowseScope = PresetBrowserController::kBrowseAll;
        mBrowser.SelectResultByPath(mBrowser.GetModel()->mCurrentPresetPath);
        mBrowser.ClearAllFilters(true);
    }
    mBrowseAccumulator = 0.0f;
    if (mTree.GetCurrent() != nullptr)
    {
        mTree.SetCurrent(mTree.GetCurrent()->mParent);
        if (mTree.GetCurrent() != nullptr)
            PressBrowseNodeView(*mTree.GetCurrent());
    }
    UpdateBrowseHover();
    if (mTree.GetCurrent() != nullptr && mTree.GetCurrent() != &mTree.GetRoot())
    {
        BrowseNode* parent = mTree.GetCurrent()->mParent;
        if (parent != nullptr && parent->mFilter != nullptr)
        {
            mTree.SetCurrent(parent);
            EnterBrowseItem(3, true);
        }
        else
            mBrowser.OnBrowseLevelEntered(3);
        if (mTree.GetCurrent() != nullptr && mTree.GetCurrent()->mAutoEnter != 0 &&
            BrowserMenuTree::CountBrowseItems(*mTree.GetCurrent()) <= 1)
            BrowseBack(true);
        return;
    }
    mTree.SetCurrent(&mTree.GetRoot());
    mTree.GetRoot().mPosition = -1;
    UpdateBrowseHover();
    mTree.GetRoot().mPosition = 0;
    const bool enterFirst =
        mBrowser.GetPresetManager() == nullptr ||
        (mBrowser.GetPresetManager()->GetHardwareManager() != nullptr && !mBrowser.BrowsesFromCategoryList());
    // An empty tree has no category to enter: entering the root would take it for a preset list.
    if (enterFirst && !mTree.GetRoot().mChildren.empty())
        EnterBrowseItem(3, true);
}

void BrowserMenuWalk::RevalidateBrowsePosition()
{
    if (mTree.GetCurrent() == nullptr)
        return;
    BrowseNode& node = *mTree.GetCurrent();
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

void BrowserMenuWalk::EnterAdjacentItem(int32_t inDirection)
{
    if (mTree.GetCurrent() == nullptr || mTree.GetCurrent()->mParent == nullptr)
        return;
    mTree.GetCurrent()->mPosition = -1;
    UpdateBrowseHover();
    BrowseNode* parent = mTree.GetCurrent()->mParent;
    if (parent->mParent != nullptr && parent->mParent->mFilter != nullptr)
    {
        mTree.SetCurrent(parent->mParent);
        ApplyBrowseSelection();
    }
    mTree.SetCurrent(parent);
    MoveInBrowseLevel(inDirection, 0, true);
    EnterBrowseItem(2, true);
}

} // namespace Velmora::JuceVelmoraLib
