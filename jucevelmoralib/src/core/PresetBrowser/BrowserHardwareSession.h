#pragma once

// A hardware controller's browsing session over the preset browser: the menu tree of the filter
// categories built from the browser's filters, favourites and playlists, the display the hardware's
// screen shows, the encoder's turns and the filter button's validation, starting and stopping filter
// browsing, going straight to a category, and the category buttons' type selection. The tree is
// walked one level at a time by the session's BrowserMenuWalk; while a playlist is played the steps
// go to its songs and entries instead. It works through the browser's own operations, so a
// product's overrides of them apply. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/BrowseDisplay.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuTree.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuWalk.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserValues.h"

#include <cstdint>

namespace Velmora::JuceVelmoraLib {

class BrowserPlaylistStepping;
class PresetBrowserController;

class BrowserHardwareSession
{
public:
    using BrowseStep = PresetBrowserValues::BrowseStep;
    using BrowsingStop = PresetBrowserValues::BrowsingStop;

    // The playlist stepping is the browser's; only a reference is kept, so it may be made later.
    BrowserHardwareSession(PresetBrowserController& ioBrowser, BrowserPlaylistStepping& ioPlaylist) noexcept
        : mBrowser(ioBrowser), mPlaylist(ioPlaylist)
    {
    }
    BrowserHardwareSession(const BrowserHardwareSession&) = delete;
    BrowserHardwareSession& operator=(const BrowserHardwareSession&) = delete;

    BrowserMenuTree& GetTree() noexcept { return mTree; }
    const BrowserMenuTree& GetTree() const noexcept { return mTree; }
    BrowserMenuWalk& GetWalk() noexcept { return mWalk; }
    // The fraction of a step the encoder's turns have left over; a new level starts it afresh.
    float& GetBrowseAccumulator() noexcept { return mBrowseAccumulator; }
    float GetBrowseAccumulator() const noexcept { return mBrowseAccumulator; }

    //--- The tree, from the browser's enabled filters (see PresetBrowserController::BuildBrowseTree).
    void BuildTree();
    void BuildFavoritesBranch();
    // No branch without playlists.
    void BuildPlaylistsBranch();

    //--- The hardware's steps (see the controller's operations of the same names).
    BrowseDisplay GetDisplay();
    BrowseDisplay Turn(const BrowseStep& inStep, bool inWrap);
    BrowseDisplay Validate(bool inApply);
    void Start();
    BrowsingStop Stop(bool inRefreshView);
    // A kind the tree does not hold is logged and changes nothing else.
    void SetCurrentFilterCategory(int32_t inKind, bool inResetScope);
    void Home();
    void StepAdjacent(int32_t inDirection, bool inStepPresets);
    bool SelectInstrumentCategory(uint32_t inPrevious, uint32_t inCategory);
    // A position on a subtypes level moves to its parent level.
    void LeaveFilterBrowsingLevel();
    void ClearFilters();

private:
    PresetBrowserController& mBrowser;
    BrowserPlaylistStepping& mPlaylist;
    BrowserMenuTree mTree;
    float mBrowseAccumulator = 0.0f;
    BrowserMenuWalk mWalk{mBrowser, mTree, mBrowseAccumulator};
};

} // namespace Velmora::JuceVelmoraLib
