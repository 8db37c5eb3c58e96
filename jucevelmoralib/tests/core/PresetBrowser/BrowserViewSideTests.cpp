// The view side alone: each call reaches the registered panel with what the controller's steps
// gave, nothing is called without one, and the selected rows are only those a panel with a result
// list still shows.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserViewSide.h"

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using Velmora::JuceVelmoraLib::Testing::FakeBrowserView;

namespace {

using Steps = std::vector<std::string>;

// The fake panel, also noting the calls it leaves to their defaults.
class NotingPanel : public FakeBrowserView
{
public:
    bool HasResultList() const override { return mHasResultList; }
    void ApplyHeaderPreferences(int inThirdColumn, std::optional<bool> inFavorites, bool inFeatured) override
    {
        mSteps.push_back("header " + std::to_string(inThirdColumn) + " " +
                         (inFavorites ? (*inFavorites ? "on" : "off") : "none") + (inFeatured ? " featured" : ""));
    }
    void ShowExplorePage() override { mSteps.push_back("explore"); }

    bool mHasResultList = true;
};

struct Answers
{
    std::vector<int32_t> mSelected;
    bool mPressed = false;
    bool mShownAndOn = false;
    bool mHomePage = false;
    bool mTagsList = false;

    bool operator==(const Answers&) const = default;
};

// Every call the side makes of its panel, in one order.
Answers CallEverything(BrowserViewSide& ioSide)
{
    Answers answers;
    answers.mSelected = ioSide.GetSelectedRows({2, 0}, 3);
    ioSide.SelectResultRow(4, true);
    ioSide.MarkResultRowsLiked(PresetDataId("Glass Choir", "Factory", 0), true);
    ioSide.RefreshResultCounts();
    ioSide.ScrollResultsToTop();
    ioSide.ClearSearchAndActiveFilters();
    ioSide.ApplyHeaderPreferences(2, false, true);
    ioSide.CloseFilterPanel(false);
    ioSide.CloseFilterPanel(true);
    ioSide.OpenLibraryPage();
    ioSide.OpenInstrumentPage();
    answers.mHomePage = ioSide.IsHomePageShown();
    ioSide.RefreshVisibilityFlag();
    ioSide.RefreshBrowsingState();
    answers.mPressed = ioSide.PressButtonIfOff("Toolbar_Preset_Lib");
    ioSide.HoverButton("Home", true);
    ioSide.HoverButton("Home", false);
    answers.mShownAndOn = ioSide.IsButtonShownAndOn("Home");
    answers.mTagsList = ioSide.HasTagsList();
    ioSide.ClearTagsListSelection();
    ioSide.ShowControllerName("Pad Deck", true);
    ioSide.ShowControllerName("Pad Deck", false);
    ioSide.ShowHardwareIndicator(3);
    ioSide.FlashMidiLed();
    return answers;
}

} // namespace

TEST(BrowserViewSide, CallsReachTheRegisteredPanelAndNothingWithoutOne)
{
    BrowserViewSide side;
    EXPECT_EQ(CallEverything(side), Answers{}) << "no panel answers nothing";

    NotingPanel panel;
    panel.mButtons = {"Toolbar_Preset_Lib"};
    panel.mButtonsOn = {"Home"};
    panel.mHomePageShown = true;
    panel.mHasTagsList = true;
    side.Set(&panel);
    EXPECT_EQ(CallEverything(side), (Answers{{2, 0}, true, true, true, true}));
    EXPECT_EQ(panel.mSteps,
              (Steps{"select 4", "liked Glass Choir on", "counts", "top", "clear search", "header 2 off featured",
                     "explore", "library", "instrument", "visibility", "browsing", "press Toolbar_Preset_Lib",
                     "hover Home", "leave Home", "no tag", "name Pad Deck", "name ", "indicator 3", "flash"}));
    EXPECT_EQ(panel.mPanelCloses, 2);
}

TEST(BrowserViewSide, SelectedRowsAreThoseStillInsideTheResults)
{
    struct Case
    {
        const char* mWhat;
        bool mHasResultList;
        std::vector<int32_t> mSelected;
        size_t mResultCount;
        std::vector<int32_t> mExpected;
    };
    const Case cases[] = {
        {"rows inside, in the panel's order", true, {3, 1, 0}, 4, {3, 1, 0}},
        {"rows past the results and negative ones left out", true, {-1, 0, 4, 2, 9}, 4, {0, 2}},
        {"no results", true, {0, 1}, 0, {}},
        {"a panel without a result list selects none", false, {0, 1}, 4, {}},
    };
    for (const Case& testCase : cases)
    {
        NotingPanel panel;
        panel.mHasResultList = testCase.mHasResultList;
        BrowserViewSide side;
        side.Set(&panel);
        EXPECT_EQ(side.GetSelectedRows(testCase.mSelected, testCase.mResultCount), testCase.mExpected)
            << testCase.mWhat;
    }
}

TEST(BrowserViewSide, NoneIsRefusedAndAClearedPanelIsCalledNoMore)
{
    NotingPanel panel;
    BrowserViewSide side;
    side.Set(&panel);

    EXPECT_THROW(side.Set(nullptr), std::runtime_error);
    EXPECT_EQ(side.Get(), &panel) << "a refused registration keeps the panel before it";

    side.Clear();
    EXPECT_FALSE(side.HasView());
    side.SelectResultRow(1, true);
    side.FlashMidiLed();
    EXPECT_TRUE(panel.mSteps.empty()) << "a cleared panel is called no more";
}
