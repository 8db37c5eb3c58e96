// A hardware browsing session alone: it builds its own tree from the browser's enabled filters, and
// its steps reach the hardware, the spoken announcements and the browser's flags through the
// browser's own operations, leaving the browser's own session untouched.

#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserHardwareSession.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserPlaylistStepping.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

using Tree = BrowserMenuTree;
using Names = std::vector<std::string>;

// A browser without a database that notes what reaches the hardware and what is spoken.
class HardwareBrowser : public PresetBrowserController
{
public:
    HardwareBrowser() : PresetBrowserController(std::string(), nullptr, {"Tessary V2"})
    {
        SetAnnouncer([this](const std::string& inText) { mSpoken.push_back(inText); });
    }

    void SendBrowseDisplayToHardware(const BrowseDisplay& inDisplay) override
    {
        mSent.push_back(inDisplay.mTitle + " / " + inDisplay.mItem);
    }

    Names mSent;
    Names mSpoken;
};

class HardwareSession : public ::testing::Test
{
protected:
    // Only the filters asked for are enabled.
    void EnableFilters(bool inVariations, bool inTypes, bool inCharacteristics, bool inBanks, bool inArtists)
    {
        mBrowser.mVariationsFilter.mEnabled = inVariations;
        mBrowser.mTypesFilter.mEnabled = inTypes;
        mBrowser.mCharacteristicsFilter.mEnabled = inCharacteristics;
        mBrowser.mBanksFilter.mEnabled = inBanks;
        mBrowser.mArtistsFilter.mEnabled = inArtists;
    }
    Names RootNames()
    {
        Names names;
        for (const auto& child : mSession.GetTree().GetRoot().mChildren)
            names.push_back(child->mName);
        return names;
    }

    HardwareBrowser mBrowser;
    BrowserSides mSides;
    BrowserPlaylistStepping mPlaylist{mSides};
    BrowserHardwareSession mSession{mBrowser, mPlaylist};
};

} // namespace

TEST_F(HardwareSession, TheTreeListsTheEnabledFiltersAroundTheFavourites)
{
    struct Case
    {
        bool mVariations, mTypes, mCharacteristics, mBanks, mArtists;
        Names mRoot;
    };
    const Case cases[] = {
        {false, false, false, false, false, {"My Favorites"}},
        {false, true, false, true, false, {"Types", "My Favorites", "Sound Banks"}},
        {true,
         true,
         true,
         true,
         true,
         {"Instruments", "Types", "My Favorites", "Characteristics", "Sound Banks", "Artists"}},
    };
    for (const Case& c : cases)
    {
        EnableFilters(c.mVariations, c.mTypes, c.mCharacteristics, c.mBanks, c.mArtists);
        mSession.BuildTree();
        EXPECT_EQ(RootNames(), c.mRoot);
    }
    const BrowseNode& favorites = *mSession.GetTree().GetRoot().mChildren[2];
    ASSERT_EQ(favorites.mChildren.size(), 1u) << "no database: no tag after the liked sounds";
    EXPECT_EQ(favorites.mChildren.front()->mName, "Liked Sounds");
    EXPECT_EQ(mSession.GetTree().GetRoot().mChildren[1]->mChildren.front()->mKind, BrowseNodeKind::TypeItems);
    EXPECT_TRUE(mBrowser.GetBrowseRoot().mChildren.empty()) << "the browser's own tree is not built";
}

TEST_F(HardwareSession, StartingShowsTheFirstCategoryAndStoppingForgetsThePosition)
{
    EnableFilters(false, false, false, false, false);
    mSession.BuildTree();
    mBrowser.GetHardwareFlags().mFilterMode = true;
    mSession.GetBrowseAccumulator() = 0.4f;

    mSession.Start();
    EXPECT_TRUE(mSession.GetTree().IsActive());
    EXPECT_FALSE(mBrowser.IsBrowsingActive());
    ASSERT_NE(mSession.GetTree().GetCurrent(), nullptr);
    EXPECT_EQ(mSession.GetTree().GetCurrent()->mName, "My Favorites");
    EXPECT_EQ(mSession.GetBrowseAccumulator(), 0.0f);
    EXPECT_EQ(mBrowser.mSent, Names{"My Favorites / Liked Sounds"});
    EXPECT_EQ(mBrowser.mSpoken, Names{"Browsing My Favorites, Liked Sounds"});

    // A fraction of a step moves nothing and stays for the next turn.
    const BrowseDisplay turned = mSession.Turn(PresetBrowserValues::BrowseStep{0, 0.3f}, false);
    EXPECT_EQ(turned.mItem, "Liked Sounds");
    EXPECT_FLOAT_EQ(mSession.GetBrowseAccumulator(), 0.3f);

    const BrowserHardwareSession::BrowsingStop stop = mSession.Stop(true);
    EXPECT_FALSE(mSession.GetTree().IsActive());
    EXPECT_EQ(mSession.GetTree().GetCurrent(), nullptr);
    EXPECT_EQ(mSession.GetBrowseAccumulator(), 0.0f);
    EXPECT_FALSE(mBrowser.GetHardwareFlags().mFilterMode);
    EXPECT_TRUE(stop.mShowOnHardware) << "no playlist plays: the hardware shows the preset";
    EXPECT_EQ(mSession.GetDisplay().mItem, "") << "no position, nothing to show";
}

TEST_F(HardwareSession, GoingToACategoryShowsItsFirstEntryAndAMissingOneSendsNothing)
{
    EnableFilters(false, true, false, false, false);
    mSession.BuildTree();

    mSession.SetCurrentFilterCategory(static_cast<int32_t>(BrowseNodeKind::MyFavorites), false);
    EXPECT_FALSE(mSession.GetTree().IsActive()) << "going to a category is not filter browsing";
    ASSERT_NE(mSession.GetTree().GetCurrent(), nullptr);
    EXPECT_EQ(mSession.GetTree().GetCurrent()->mKind, BrowseNodeKind::MyFavorites);
    EXPECT_EQ(mSession.GetTree().GetCurrent()->mPosition, 0);
    EXPECT_EQ(mBrowser.mSent, Names{"My Favorites / Liked Sounds"});
    EXPECT_EQ(mBrowser.mSpoken.back(), "Browsing My Favorites, Liked Sounds");

    mBrowser.mSent.clear();
    mBrowser.mSpoken.clear();
    {
        Velmora::Testing::LogCapture log;
        mSession.SetCurrentFilterCategory(static_cast<int32_t>(BrowseNodeKind::SoundBanks), false);
        EXPECT_TRUE(log.Contains("[SetCurrentFilterCategory] : Subvisitable not found - 3"));
    }
    EXPECT_TRUE(mBrowser.mSent.empty());
    EXPECT_EQ(mBrowser.mSpoken, Names{}) << "nothing announced for a category the tree does not hold";

    // A position on the subtypes level goes up to the types when the last chip goes.
    BrowseNode& types = *mSession.GetTree().GetRoot().mChildren.front();
    mSession.GetTree().SetCurrent(types.mChildren.front().get());
    mSession.LeaveFilterBrowsingLevel();
    EXPECT_EQ(mSession.GetTree().GetCurrent(), &types);
    mSession.LeaveFilterBrowsingLevel();
    EXPECT_EQ(mSession.GetTree().GetCurrent(), &types) << "only a subtypes level is left";
}
