#pragma once

// Walking the hardware's menu tree of the filter categories one level at a time: moving the
// highlighted entry, entering it (a category, an item applied as the filter selection, a tag, the
// liked sounds, a playlist, or the preset list at a leaf), going back up, and the hover and pressed
// buttons of the browser view that follow the position. It works through the browser's own
// operations, so a product's overrides of them apply; the tree and the step accumulator stay the
// browser's. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuTree.h"

#include <cstdint>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;

class BrowserMenuWalk
{
public:
    BrowserMenuWalk(PresetBrowserController& ioBrowser, BrowserMenuTree& ioTree, float& ioAccumulator) noexcept
        : mBrowser(ioBrowser), mTree(ioTree), mBrowseAccumulator(ioAccumulator)
    {
    }
    BrowserMenuWalk(const BrowserMenuWalk&) = delete;
    BrowserMenuWalk& operator=(const BrowserMenuWalk&) = delete;

    // See PresetBrowserController::ForgetBrowsePosition and BrowseBack.
    void ForgetBrowsePosition();
    void BrowseBack(bool inResetScope);
    // The browser view's hover follows the position: the buttons of the level's entries, the
    // highlighted filter item, tag or playlist row.
    void UpdateBrowseHover();
    // Moves the highlighted entry of the level by the steps (inMode: 0 a neighbour, 1 the encoder,
    // 2 a revalidation); before the first level, enters the types.
    void MoveInBrowseLevel(int32_t inDelta, int32_t inMode, bool inWrap);
    // The level's highlighted item becomes its filter's selection (the others cleared).
    void ApplyBrowseSelection();
    // Enters the highlighted entry (inMode: 0 none, 1 the filter button, 2 a neighbour, 3 a return),
    // applying it as the selection when asked.
    void EnterBrowseItem(int32_t inMode, bool inApply);
    // A rebuilt level keeps the position only on an entry it still lists.
    void RevalidateBrowsePosition();
    // The previous or next entry of the parent level is entered in place of the current one.
    void EnterAdjacentItem(int32_t inDirection);
    // The node's button of the browser view is pressed when it is off.
    void PressBrowseNodeView(const BrowseNode& inNode);

private:
    PresetBrowserController& mBrowser;
    BrowserMenuTree& mTree;
    float& mBrowseAccumulator;
};

} // namespace Velmora::JuceVelmoraLib
