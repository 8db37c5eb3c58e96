// The browser controller's side of the filter tiles: binding the browser view's tile rows, the item
// pass after start-up, the matching-names pass after each query, and the views' expanded state.

#include "basictools/CException.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

using Names = std::vector<std::string>;

class FilterTiles : public FilterFixture
{
protected:
    FilterTiles() { CLog::GetInstance().SetCategoryLevel("timing", CLog::kDebug); }

    // Every component name the binding looks for.
    static Names AllComponents()
    {
        return {"List Packs Filter",
                "Grid Packs Filter",
                "List Types Filter",
                "Grid Types Filter",
                "List Subtypes Filter",
                "List Designers Filter",
                "Grid Designers Filter",
                "List Artists Filter",
                "List Characteristics Styles Filter",
                "Grid Characteristics Styles Filter",
                "List Characteristics Genres Filter",
                "Grid Characteristics Genres Filter",
                "List Characteristics Characteristics Filter",
                "Grid Characteristics Characteristics Filter",
                "Browser Sound Banks Filter",
                "Home Instruments Filter",
                "Home Types Filter",
                "Home Designers Filter",
                "Home Banks Filter"};
    }
};

TEST_F(FilterTiles, BindingNeedsABrowserAndOneComponentOfEachRequiredPair)
{
    try
    {
        mController.setBrowserComponent(nullptr);
        FAIL() << "no throw";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Failed to load preset browser");
    }
    EXPECT_EQ(mController.GetBrowserView(), nullptr);

    struct Case
    {
        const char* mName;
        Names mComponents;
        const char* mError; // null: binds
    };
    const Case cases[] = {
        {"no packs component",
         {"Active Filters", "List Types Filter", "List Subtypes Filter"},
         "SmartFilledComponent named \"List Packs Filter\" or \"Grid Packs Filter\" not found"},
        {"no types component",
         {"List Packs Filter", "Home Banks Filter"},
         "SmartFilledComponent named \"List Types Filter\" or \"Grid Types Filter\" not found"},
        {"one of each pair", {"Grid Packs Filter", "List Types Filter"}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        FakeBrowserView browser;
        for (const std::string& name : c.mComponents)
            browser.Add(name);
        if (c.mError == nullptr)
        {
            EXPECT_NO_THROW(mController.setBrowserComponent(&browser));
            EXPECT_EQ(browser.Get("Grid Packs Filter")->mController, &mController.mBanksFilter);
            EXPECT_EQ(browser.Get("List Types Filter")->mController, &mController.mTypesFilter);
        }
        else
        {
            try
            {
                mController.setBrowserComponent(&browser);
                ADD_FAILURE() << "no throw";
            }
            catch (const Velmora::CException& error)
            {
                EXPECT_EQ(error.GetText(), c.mError);
                EXPECT_TRUE(std::string(error.what()).find("(setBrowserComponent:") != std::string::npos)
                    << error.what();
            }
            for (const auto& [name, view] : browser.mViews)
                EXPECT_TRUE(view->mCalls.empty()) << name << " was touched before the throw";
            // The chip row comes first and stays bound.
            if (browser.Get("Active Filters") != nullptr)
                EXPECT_EQ(mController.GetActiveFilters().GetView(), browser.Get("Active Filters"));
        }
        EXPECT_EQ(mController.GetBrowserView(), &browser);
        mController.ClearPresetBrowserView();
        EXPECT_EQ(mController.GetBrowserView(), nullptr);
    }
    EXPECT_EQ(mController.mBrowseTrees, 2) << "once at start-up, once for the one binding that held";
}

TEST_F(FilterTiles, EveryComponentGoesToItsControllerAndFollowsItsItems)
{
    StartUp();
    FakeBrowserView browser;
    for (const std::string& name : AllComponents())
        browser.Add(name);
    mController.setBrowserComponent(&browser);
    EXPECT_EQ(mController.mBrowseTrees, 2) << "once at start-up, once for the view";
    EXPECT_EQ(mController.mActiveFilterRefreshes, 1);

    // Tile rows show only active tiles, are laid out again and get the items.
    RecordingView& packs = *browser.Get("List Packs Filter");
    EXPECT_EQ(packs.mCalls, (Names{"SetOnlyActiveTiles 1", "UpdateTile 0", "UpdateTile 1", "Resize", "SetController",
                                   "SetItems Alpha Factory|Rock'n Roll|Factory"}));
    const std::pair<const char*, SmartFilledController*> owners[] = {
        {"Grid Types Filter", &mController.mTypesFilter},
        {"List Subtypes Filter", &mController.mSubtypesFilter},
        {"Grid Designers Filter", &mController.mDesignersFilter},
        {"List Artists Filter", &mController.mArtistsFilter},
        {"Grid Characteristics Genres Filter", &mController.mCharacteristicsFilter},
        {"Browser Sound Banks Filter", &mController.mSoundBanksFilter},
        {"Home Instruments Filter", &mController.mVariationsFilter},
        {"Home Banks Filter", &mController.mBanksFilter}};
    for (const auto& [name, controller] : owners)
        EXPECT_EQ(browser.Get(name)->mController, controller) << name;
    EXPECT_EQ(browser.Get("Grid Types Filter")->mItems, (Names{"Bass", "Keys", "Pad"}));
    EXPECT_EQ(browser.Get("Home Designers Filter")->mItems, Names{"Fifteen"});
    EXPECT_EQ(browser.Get("Home Banks Filter")->mItems, (Names{"Alpha Factory", "Rock'n Roll", "Factory"}));
    // Characteristics rows show their own type; a row whose type has no names is empty.
    EXPECT_EQ(browser.Get("List Characteristics Genres Filter")->mItems, Names{"Rock'n"});
    EXPECT_EQ(browser.Get("Grid Characteristics Characteristics Filter")->mItems, (Names{"a", "b"}));
    EXPECT_TRUE(browser.Get("List Characteristics Styles Filter")->mItems.empty());
    EXPECT_EQ(browser.Get("List Characteristics Styles Filter")->Count("SetOnlyActiveTiles"), 0u);
    // The main subtypes row lists the subtypes of the selected types only.
    mController.mTypesFilter.SelectItem("Bass", false, true, true);
    EXPECT_EQ(browser.Get("List Subtypes Filter")->mItems, (Names{"Soft Bass", "Sub Bass"}));

    // A second attach binds nothing twice.
    mController.setBrowserComponent(&browser);
    EXPECT_EQ(mController.mBanksFilter.GetViews().size(), 2u);
    EXPECT_EQ(mController.mCharacteristicsFilter.GetGroupViews().size(), 6u);
    EXPECT_EQ(browser.Get("Grid Characteristics Genres Filter")->Count("RemoveFromParent"), 0u)
        << "the same view bound again stays where it is";
    // A rebuilt browser's row of the same name replaces the earlier one, which leaves its parent.
    FakeBrowserView rebuilt;
    for (const char* name : {"List Packs Filter", "List Types Filter", "Grid Characteristics Genres Filter"})
        rebuilt.Add(name);
    mController.setBrowserComponent(&rebuilt);
    EXPECT_EQ(browser.Get("Grid Characteristics Genres Filter")->Count("RemoveFromParent"), 1u);
    EXPECT_EQ(rebuilt.Get("Grid Characteristics Genres Filter")->mItems, Names{"Rock'n"});
    EXPECT_EQ(mController.mCharacteristicsFilter.GetGroupViews().size(), 6u);
    mController.setBrowserComponent(&browser);

    // A collapsed category shows only its selection, and is hidden without one.
    packs.mCalls.clear();
    mController.mBanksFilter.SetExpanded(false);
    mController.RefreshFilterViews();
    EXPECT_EQ(packs.Count("SetVisible 0"), 2u);
    EXPECT_EQ(packs.Count("SetOnlyActiveTiles 0"), 2u);
    RecordingView& types = *browser.Get("List Types Filter");
    types.mCalls.clear();
    types.mAcceptsLayout = false;
    mController.mTypesFilter.SetExpanded(false);
    EXPECT_EQ(types.Count("SetExpanded"), 0u) << "a view that refuses layout updates is skipped";
    RecordingView& artists = *browser.Get("List Artists Filter");
    mController.mArtistsFilter.SetSelectedItems({"Ann"}, false);
    artists.mCalls.clear();
    mController.mArtistsFilter.SetExpanded(false);
    EXPECT_EQ(artists.Count("SetVisible 1"), 1u);
    EXPECT_EQ(artists.Count("SetOnlyActiveTiles 1"), 1u);

    // A click closes the panel unless the category is multi-select or the command key is held.
    mController.mBanksFilter.OnItemClicked(true);
    browser.mCommandDown = true;
    mController.mBanksFilter.OnItemClicked(true);
    browser.mCommandDown = false;
    mController.mCharacteristicsFilter.OnItemClicked(true);
    EXPECT_EQ(browser.mPanelCloses, 1);
    EXPECT_EQ(browser.mClicks, (std::vector<bool>{false, true, true}));

    // The editor goes: no controller keeps a pointer to its views.
    mController.SetBrowserAttached(false);
    EXPECT_EQ(mController.GetBrowserView(), nullptr);
    EXPECT_EQ(mController.GetActiveFilters().GetView(), nullptr);
    for (SmartFilledController* controller : mController.AllFilterControllers())
    {
        EXPECT_TRUE(controller->GetViews().empty());
        EXPECT_EQ(controller->GetHomeView(), nullptr);
    }
    EXPECT_TRUE(mController.mCharacteristicsFilter.GetGroupViews().empty());
    mController.mBanksFilter.SetExpanded(false);
    mController.RefreshFilterViews();
}

TEST_F(FilterTiles, MatchingNamesLeaveOutTheCategorysOwnClause)
{
    StartUp();
    mController.mTypesFilter.SelectItem("Keys", false, false, false);
    mController.mArtistsFilter.SelectItem("Ann", false, true, false);
    // Types honour the artist but not their own selection; Ann has presets of Keys and Oldtype.
    EXPECT_EQ(mController.mTypesFilter.GetMatchingNames(), (std::set<std::string>{"Keys", "Oldtype"}));
    EXPECT_EQ(mController.mSubtypesFilter.GetMatchingNames(), (std::set<std::string>{"Mellow"}));
    EXPECT_EQ(mController.mArtistsFilter.GetMatchingNames(), (std::set<std::string>{"Ann"}));
    EXPECT_EQ(mController.mBanksFilter.GetMatchingNames(), (std::set<std::string>{"Alpha Factory"}));

    // The artists also ignore the designers; the types do not.
    mController.mDesignersFilter.SelectItem("Fourteen", false, true, false);
    EXPECT_EQ(mController.mArtistsFilter.GetMatchingNames(), (std::set<std::string>{"Ann"}));
    EXPECT_EQ(mController.mTypesFilter.GetMatchingNames(), (std::set<std::string>{"Oldtype"}));
    EXPECT_EQ(mController.mDesignersFilter.GetMatchingNames(), (std::set<std::string>{"Fifteen"}));
    EXPECT_EQ(mController.mSoundBanksFilter.GetMatchingNames(),
              (std::set<std::string>{"Alpha Factory", "Rock'n Roll", "Factory"}))
        << "sound banks always match all their items";
    EXPECT_GE(mController.mHardwareRefreshes, 2);
    EXPECT_TRUE(mModel->mResultRows.empty()) << "Keys, Ann and Fourteen together select nothing";

    // A search narrows every category; its text is bound.
    mModel->mSearchText = "preset 2";
    mController.mTypesFilter.SetSelectedItems({}, false);
    mController.mArtistsFilter.SetSelectedItems({}, false);
    mController.mDesignersFilter.SetSelectedItems({}, true);
    EXPECT_EQ(mController.mDesignersFilter.GetMatchingNames(), (std::set<std::string>{"Fifteen", "Fourteen"}));
    EXPECT_EQ(mController.mTypesFilter.GetMatchingNames(), (std::set<std::string>{"Keys", "Bass", "Oldtype"}));
    mModel->mSearchText = "x' OR '1'='1";
    mController.RefreshResults();
    EXPECT_TRUE(mController.mTypesFilter.GetMatchingNames().empty());
}

TEST_F(FilterTiles, NothingIsListedBeforeStartUpNorMatchedWhenNoCategoryWantsIt)
{
    mController.UpdateSmartFilledControllers(true);
    EXPECT_TRUE(mController.mBanksFilter.GetItems().empty());
    EXPECT_EQ(CountMessages(mLog, "UpdateSmartFilledControllers"), 0u);

    StartUp();
    EXPECT_EQ(CountMessages(mLog, "UpdateSmartFilledControllers + Refilter"), 1u);
    EXPECT_EQ(mController.mBanksFilter.GetItems().size(), 3u);

    for (SmartFilledController* controller : std::initializer_list<SmartFilledController*>{
             &mController.mCharacteristicsFilter, &mController.mVariationsFilter, &mController.mArtistsFilter,
             &mController.mTypesFilter, &mController.mBanksFilter, &mController.mDesignersFilter})
        controller->mMatchingEnabled = false;
    const int hardware = mController.mHardwareRefreshes;
    const std::set<std::string> matching = mController.mTypesFilter.GetMatchingNames();
    mController.mBanksFilter.SelectItem("Factory", false, true, false);
    EXPECT_EQ(mController.mHardwareRefreshes, hardware);
    EXPECT_EQ(mController.mTypesFilter.GetMatchingNames(), matching) << "the Factory bank would have narrowed them";
    EXPECT_EQ(CountMessages(mLog, "Update Types & Subtypes."), 1u) << "only the start-up's pass";
}

} // namespace
