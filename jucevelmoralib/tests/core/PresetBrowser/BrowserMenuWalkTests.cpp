// Walking a menu tree alone: the walk moves over the tree it is given, not the browser's, and the
// browser view's buttons and the level hooks follow each step through the browser's own operations.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuTree.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuWalk.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

using Tree = BrowserMenuTree;
using Events = std::vector<std::string>;

// A browser without a database that notes what the walk asks of its view and hooks.
class ViewBrowser : public PresetBrowserController
{
public:
    ViewBrowser() : PresetBrowserController(std::string(), nullptr, {"Tessary V2"}) {}

    bool PressButtonIfOff(const std::string& inButton) override
    {
        mEvents.push_back("press " + inButton);
        return true;
    }
    void HoverBrowseView(const std::string& inButton, bool inHovered) override
    {
        if (inHovered)
            mEvents.push_back("hover " + inButton);
    }
    void OnBrowseLevelEntered(int32_t inMode) override { mEvents.push_back("entered " + std::to_string(inMode)); }

    Events mEvents;
};

class MenuWalk : public ::testing::Test
{
protected:
    MenuWalk()
    {
        BrowseNode& root = mTree.GetRoot();
        BrowseNode& banks =
            Tree::AddBrowseNode(root, "Sound Banks", BrowseNodeKind::SoundBanks, nullptr, "Banks Button");
        Tree::AddBrowseNode(banks, "Factory", BrowseNodeKind::Item, nullptr, std::string());
        BrowseNode& artists = Tree::AddBrowseNode(root, "Artists", BrowseNodeKind::Artists, nullptr, "Artists Button");
        Tree::AddBrowseNode(artists, "Ann", BrowseNodeKind::Item, nullptr, std::string());
        Tree::AddBrowseNode(artists, "Zed", BrowseNodeKind::Item, nullptr, std::string());
        mTree.SetCurrent(&root);
        root.mPosition = 0;
    }

    ViewBrowser mBrowser;
    Tree mTree;
    float mAccumulator = 0.4f;
    BrowserMenuWalk mWalk{mBrowser, mTree, mAccumulator};
};

} // namespace

TEST_F(MenuWalk, StepsStayInTheLevelAndTheViewFollowsThePosition)
{
    mWalk.MoveInBrowseLevel(1, 1, false);
    EXPECT_EQ(mTree.GetRoot().mPosition, 1);
    EXPECT_EQ(mBrowser.mEvents, Events{"hover Artists Button"}) << "the top level has no button of its own to press";
    mBrowser.mEvents.clear();
    mWalk.MoveInBrowseLevel(5, 1, false);
    EXPECT_EQ(mTree.GetRoot().mPosition, 1) << "no wrap without a filter that wraps: the last entry holds";
    EXPECT_EQ(mBrowser.GetCurrentBrowseNode(), nullptr) << "the browser's own tree is not walked";
}

TEST_F(MenuWalk, EnteringAnEntryGoesDownToItsFirstItemAndTellsTheLevelHook)
{
    mTree.GetRoot().mPosition = 1;
    mWalk.EnterBrowseItem(1, false);
    ASSERT_NE(mTree.GetCurrent(), nullptr);
    EXPECT_EQ(mTree.GetCurrent()->mName, "Artists");
    EXPECT_EQ(mTree.GetCurrent()->mPosition, 0);
    EXPECT_EQ(mAccumulator, 0.0f) << "a new level starts its steps afresh";
    EXPECT_EQ(mBrowser.mEvents, (Events{"press Artists Button", "entered 1"}));

    mWalk.MoveInBrowseLevel(1, 1, false);
    EXPECT_EQ(Tree::ItemName(*mTree.GetCurrent(), mTree.GetCurrent()->mPosition), "Zed");

    // The entry before, in place of this one: the parent level steps back and enters it.
    mBrowser.mEvents.clear();
    mWalk.EnterAdjacentItem(-1);
    ASSERT_NE(mTree.GetCurrent(), nullptr);
    EXPECT_EQ(mTree.GetCurrent()->mName, "Sound Banks");
    EXPECT_EQ(mTree.GetRoot().mPosition, 0);
    EXPECT_EQ(mTree.GetRoot().mChildren[1]->mPosition, -1) << "the level left keeps no highlight";
    EXPECT_EQ(mBrowser.mEvents.back(), "entered 2");

    mWalk.ForgetBrowsePosition();
    EXPECT_EQ(mTree.GetCurrent(), nullptr);
    EXPECT_EQ(mTree.GetRoot().mChildren[0]->mPosition, -1);
}
