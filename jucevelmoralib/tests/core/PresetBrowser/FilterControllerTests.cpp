// The filter controllers over a small database: selection, sorting, conditions, keyboard stepping,
// the lists each category reads and the row readers behind them.

#include "jucevelmoralib/src/core/PresetBrowser/FilterControllers.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

using Names = std::vector<std::string>;

class CountingController : public SmartFilledController
{
public:
    void OnExclusiveSelection() override { ++mExclusive; }
    // The list as a names query would give it, without the database.
    void Set(Names inItems, Names inMatching)
    {
        mItems = std::move(inItems);
        mMatchingNames = std::set<std::string>(inMatching.begin(), inMatching.end());
    }
    int mExclusive = 0;
};

class FilterControllers : public FilterFixture
{
protected:
    SqlClause Condition(SmartFilledController& ioController, const std::string& inSeparator = " OR ")
    {
        SqlClause condition;
        std::string joins;
        ioController.BuildSelectionCondition(inSeparator, condition, joins);
        return condition;
    }
};

TEST_F(FilterControllers, ClicksAndListsChangeTheSelectionAsTheTableSays)
{
    struct Step
    {
        enum Kind
        {
            kClick,
            kAdditiveClick,
            kSetList
        } mKind;
        Names mNames;
    };
    struct Case
    {
        const char* mName;
        bool mMultiSelect;
        bool mOffersAll;
        std::vector<Step> mSteps;
        Names mSelection;
        size_t mUsageEvents;
        int mExclusive;
        int mRefreshes;
        size_t mViewRefreshes;
    };
    const Case cases[] = {
        {"a selected name clicked again is removed without a usage event",
         false,
         false,
         {{Step::kClick, {"Keys"}}, {Step::kClick, {"Keys"}}},
         {},
         1,
         1,
         2,
         2},
        {"a click on a single-select controller replaces, even an empty selection",
         false,
         false,
         {{Step::kClick, {"Keys"}}, {Step::kClick, {"Bass"}}},
         {"Bass"},
         2,
         2,
         2,
         2},
        {"an additive click keeps the others",
         false,
         false,
         {{Step::kClick, {"Keys"}}, {Step::kAdditiveClick, {"Bass"}}},
         {"Bass", "Keys"},
         2,
         1,
         2,
         2},
        {"three characteristics stay selected together, a second click removes one",
         true,
         false,
         {{Step::kClick, {"a"}}, {Step::kClick, {"b"}}, {Step::kClick, {"c"}}, {Step::kClick, {"b"}}},
         {"a", "c"},
         3,
         0,
         4,
         4},
        {"\"All\" empties the selection and still notifies",
         false,
         true,
         {{Step::kClick, {"Keys"}}, {Step::kSetList, {"Bass", "All"}}},
         {},
         1,
         1,
         2,
         2},
        {"an empty list on an empty selection makes no call", false, false, {{Step::kSetList, {}}}, {}, 0, 0, 0, 0},
        {"a list replaces the selection without a usage event",
         false,
         false,
         {{Step::kSetList, {"Keys", "Bass"}}},
         {"Bass", "Keys"},
         0,
         0,
         1,
         1},
    };
    std::string lastEvent;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        if (!mManager.mEvents.empty())
            lastEvent = mManager.mEvents.back();
        mManager.mEvents.clear();
        mController.mRefreshes = 0;
        CountingController controller;
        SmartFilledControllerSettings settings("Types_V2", "type_v2", "Types", "t");
        settings.mMultiSelect = c.mMultiSelect;
        controller.Configure(settings, &mController);
        controller.SetAllOption(c.mOffersAll, false);
        RecordingView view;
        controller.AddView(&view);
        view.mCalls.clear();
        for (const Step& step : c.mSteps)
        {
            if (step.mKind == Step::kSetList)
                controller.SetSelectedItems(step.mNames, true);
            else
                controller.SelectItem(step.mNames.front(), step.mKind == Step::kAdditiveClick, true, true);
        }
        EXPECT_EQ(Names(controller.GetSelection().begin(), controller.GetSelection().end()), c.mSelection);
        EXPECT_EQ(mManager.mEvents.size(), c.mUsageEvents);
        EXPECT_EQ(controller.mExclusive, c.mExclusive);
        EXPECT_EQ(mController.mRefreshes, c.mRefreshes);
        EXPECT_EQ(view.Count("SetItems"), c.mViewRefreshes);
    }
    EXPECT_EQ(lastEvent, "Filter/Types/\"Keys\"/1");
}

TEST_F(FilterControllers, ARemovedViewIsNeverCalledAgain)
{
    // A destroyed tile removes itself; the controller must not keep calling it (it would be freed memory).
    CountingController controller;
    controller.Configure(SmartFilledControllerSettings("Types_V2", "type_v2", "Types", "t"), &mController);
    RecordingView kept("kept");
    auto removed = std::make_unique<RecordingView>("removed");
    auto home = std::make_unique<RecordingView>("home");
    controller.AddView(&kept);
    controller.AddView(removed.get());
    controller.SetHomeView(home.get());
    controller.RemoveView(removed.get());
    controller.RemoveView(home.get());
    removed.reset();
    home.reset();
    EXPECT_EQ(controller.GetViews(), std::vector<ISmartFilledView*>{&kept});
    EXPECT_EQ(controller.GetHomeView(), nullptr);
    kept.mCalls.clear();
    controller.SetSelectedItems({"Keys"}, true);
    controller.SetExpanded(true);
    EXPECT_GT(kept.mCalls.size(), 0u) << "the views left are still told";
}

TEST_F(FilterControllers, NamesSortWithoutLetterCaseAndKeepTheirOrderOtherwise)
{
    CountingController controller;
    controller.Configure({"Types_V2", "type_v2", "Types", "t"}, &mController);
    const SqlClause query{"VALUES ('acid'), ('Ambient'), ('Acid'), (NULL), ('')", {}};
    controller.UpdateItems(query, true);
    EXPECT_EQ(controller.GetItems(), (Names{"", "acid", "Acid", "Ambient"}));

    // "All" is inserted in front at once, then sorted with the others by the next update.
    controller.SetAllOption(true, false);
    EXPECT_EQ(controller.GetItems().front(), "All");
    EXPECT_TRUE(controller.GetMatchingNames().contains("All"));
    controller.SetAllOption(true, true);
    EXPECT_EQ(controller.GetItems().front(), "All") << "only the hidden flag changed: nothing happens";
    controller.UpdateItems(query, true);
    EXPECT_EQ(controller.GetItems(), (Names{"", "acid", "Acid", "All", "Ambient"}));
    controller.SetAllOption(false, false);
    EXPECT_EQ(controller.GetItems(), (Names{"", "acid", "Acid", "All", "Ambient"})) << "only a leading \"All\" goes";
    EXPECT_FALSE(controller.GetMatchingNames().contains("All"));

    // A stale selected name is dropped only when asked.
    controller.SetSelectedItems({"Acid", "Gone"}, false);
    controller.UpdateItems(query, false);
    EXPECT_EQ(controller.GetSelection().size(), 2u);
    controller.UpdateItems(query, true);
    EXPECT_EQ(Names(controller.GetSelection().begin(), controller.GetSelection().end()), Names{"Acid"});
}

TEST_F(FilterControllers, SelectionsBecomeConditionsOnTheirKeys)
{
    StartUp();
    const auto select = [](SmartFilledController& ioController, Names inNames)
    { ioController.SetSelectedItems(inNames, false); };
    const auto clear = [this]
    {
        for (SmartFilledController* controller :
             std::initializer_list<SmartFilledController*>{&mController.mTypesFilter, &mController.mSubtypesFilter})
            controller->SetSelectedItems({}, false);
    };

    select(mController.mTypesFilter, {"Keys", "Bass"});
    EXPECT_EQ(Condition(mController.mTypesFilter).mText, "(type_v2=4 OR type_v2=9)");
    select(mController.mSubtypesFilter, {"Soft Bass"});
    EXPECT_EQ(Condition(mController.mTypesFilter).mText, "(type_v2=9 OR subtype_v2=17)")
        << "Bass is represented by its selected subtype only";
    select(mController.mTypesFilter, {});
    EXPECT_EQ(Condition(mController.mTypesFilter).mText, "(subtype_v2=17)");
    clear();
    select(mController.mTypesFilter, {"Keys"});
    EXPECT_EQ(Condition(mController.mTypesFilter).mText, "(type_v2=9)");
    select(mController.mTypesFilter, {"Nowhere"});
    EXPECT_EQ(Condition(mController.mTypesFilter).mText, "") << "names not in the table restrict nothing";
    clear();

    // Names are bound: a quote in a bank name works, and text that looks like SQL is only a name.
    select(mController.mBanksFilter, {"Rock'n Roll"});
    EXPECT_EQ(Condition(mController.mBanksFilter).mText, "(pack=3)");
    select(mController.mBanksFilter, {"x') OR 1=1 --"});
    EXPECT_EQ(Condition(mController.mBanksFilter).mText, "");
    select(mController.mBanksFilter, {});

    select(mController.mCharacteristicsFilter, {"a", "b"});
    std::string joins;
    SqlClause characteristics;
    mController.mCharacteristicsFilter.BuildSelectionCondition(" AND ", characteristics, joins);
    EXPECT_EQ(characteristics.Render(), "c0.name IN ( 'a' , 'b' )");
    EXPECT_EQ(joins, " JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key JOIN Characteristics c0 ON "
                     "pc0.characteristic_key = c0.key_id JOIN Characteristics_Types ct0 ON c0.type_key = ct0.key_id ");
    select(mController.mCharacteristicsFilter, {"Rock'n"});
    EXPECT_EQ(Condition(mController.mCharacteristicsFilter).Render(), "c0.name IN ( 'Rock''n' )");
    select(mController.mCharacteristicsFilter, {});

    select(mController.mVariationsFilter, {"Multi"});
    EXPECT_EQ(Condition(mController.mVariationsFilter).mText,
              "(v.name='Quill Bay' AND pi.instrument_key_part1 != 0 AND pi.instrument_key_part2 != 0)");
    select(mController.mVariationsFilter, {"Multi", "Tessary"});
    EXPECT_EQ(Condition(mController.mVariationsFilter).mText,
              "(instrument_variation_key_id=101 OR instrument_variation_key_id=102)");
}

TEST_F(FilterControllers, TwoCharacteristicsKeepPresetsCarryingBothAndSoDoTheOtherTiles)
{
    StartUp();
    mController.mCharacteristicsFilter.SelectItem("a", false, true, true);
    // Presets 1 and 2 carry a: both of bank Alpha Factory, type Keys.
    EXPECT_EQ(mController.mBanksFilter.GetMatchingNames(), (std::set<std::string>{"Alpha Factory"}));
    mController.mCharacteristicsFilter.SelectItem("b", false, true, true);
    EXPECT_EQ(mController.mRefreshes, 2);
    ASSERT_EQ(mModel->mResultRows.size(), 1u);
    EXPECT_EQ(mModel->mResultRows[0].mFilePath, "/p/1");
    EXPECT_NE(mController.GetLastWhereClause().mText.find(" GROUP BY pi.key_id HAVING COUNT(pi.key_id) = 2 "),
              std::string::npos);
    EXPECT_EQ(mController.mCharacteristicsFilter.GetMatchingNames(), (std::set<std::string>{"a", "b"}));
    // Preset 16 carries b alone: its bank, type, subtype, designer and artist would list nothing.
    EXPECT_EQ(mController.mBanksFilter.GetMatchingNames(), (std::set<std::string>{"Alpha Factory"}));
    EXPECT_EQ(mController.mTypesFilter.GetMatchingNames(), (std::set<std::string>{"Keys"}));
    EXPECT_EQ(mController.mSubtypesFilter.GetMatchingNames(), (std::set<std::string>{"Mellow"}));
    EXPECT_EQ(mController.mDesignersFilter.GetMatchingNames(), (std::set<std::string>{"Fifteen"}));
    EXPECT_EQ(mController.mArtistsFilter.GetMatchingNames(), (std::set<std::string>{"Ann"}));
    EXPECT_EQ(mController.mActiveFilterRefreshes, 2);

    // Every tile left active lists presets when chosen; with a type chosen the types still show
    // what choosing another would give.
    mController.mTypesFilter.SelectItem("Keys", false, true, true);
    ASSERT_EQ(mModel->mResultRows.size(), 1u);
    EXPECT_EQ(mController.mTypesFilter.GetMatchingNames(), (std::set<std::string>{"Keys"}));
    EXPECT_EQ(mController.mBanksFilter.GetMatchingNames(), (std::set<std::string>{"Alpha Factory"}));
    mController.mTypesFilter.SelectItem("Bass", false, true, true);
    EXPECT_TRUE(mModel->mResultRows.empty());
    EXPECT_EQ(mController.mTypesFilter.GetMatchingNames(), (std::set<std::string>{"Keys"}));
    EXPECT_TRUE(mController.mBanksFilter.GetMatchingNames().empty());
}

TEST(FilterStepping, NextActiveIndexFollowsTheTable)
{
    struct Case
    {
        const char* mName;
        Names mItems;
        Names mActive;
        bool mWrap;
        bool mOffersAll;
        int mCurrent;
        int mStep;
        bool mUnit;
        int mExpected;
    };
    const Names abc{"A", "B", "C"};
    const Names five{"1", "2", "3", "4", "5"};
    const Case cases[] = {
        {"skips the inactive item", abc, {"A", "C"}, false, false, 0, 1, false, 2},
        {"a unit step of 5", abc, {"A", "C"}, false, false, 0, 5, true, 2},
        {"at the end without wrap stays on an active item", abc, {"A", "C"}, false, false, 2, 1, false, 2},
        {"at the end with wrap goes round", abc, {"A", "C"}, true, false, 2, 1, false, 0},
        {"backwards", abc, {"A", "C"}, false, false, 2, -1, false, 0},
        {"a wrapped index still outside keeps an active current", five, {"2"}, true, false, 1, -8, false, 1},
        {"a wrapped index still outside clamps from an inactive current", five, {"3"}, true, false, 1, -8, false, 0},
        {"past the end from an inactive item clamps", abc, {"A"}, false, false, 1, 1, false, 2},
        {"\"All\" is a stop, active or not", {"All", "X", "Y"}, {"Y"}, false, true, 2, -1, false, 0},
        {"no step", abc, {}, false, false, 1, 0, false, 1},
        {"from outside the list", abc, {"B"}, false, false, -1, 1, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CountingController controller;
        controller.mWrapNavigation = c.mWrap;
        controller.SetAllOption(c.mOffersAll, true);
        controller.Set(c.mItems, c.mActive);
        EXPECT_EQ(controller.GetNextActiveIndex(c.mCurrent, c.mStep, c.mUnit), c.mExpected);
    }

    CountingController controller;
    controller.Set(abc, {"A", "C"});
    EXPECT_EQ(controller.GetActiveIndices(), (std::vector<int>{0, 2}));
    EXPECT_EQ(controller.GetItemName(-1), "");
    EXPECT_EQ(controller.GetItemName(3), "");
    EXPECT_EQ(controller.IndexOfItem("D"), -1);
    EXPECT_TRUE(controller.GetMatchingIndices().empty()) << "no owner, no matching indices";
    controller.SetExpanded(false);
    EXPECT_EQ(controller.GetActiveIndices(), std::vector<int>{}) << "collapsed: only selected items are active";
}

TEST_F(FilterControllers, EachCategoryListsItsNamesAsItsClassSays)
{
    StartUp();
    EXPECT_EQ(mController.mDesignersFilter.GetItems(), Names{"Fifteen"}) << "14 presets are too few";
    EXPECT_EQ(mController.mBanksFilter.GetItems(), (Names{"Alpha Factory", "Rock'n Roll", "Factory"}));
    EXPECT_EQ(mController.mSoundBanksFilter.GetItems(), mController.mBanksFilter.GetItems());
    EXPECT_EQ(mController.mTypesFilter.GetItems(), (Names{"Bass", "Keys", "Pad"})) << "Oldtype is not a display type";
    EXPECT_EQ(mController.mSubtypesFilter.GetItems(), (Names{"All", "Mellow", "Soft Bass", "Sub Bass"}));
    EXPECT_EQ(mController.mSubtypesFilter.GetItemsOfGroup("Bass"), (Names{"Soft Bass", "Sub Bass"}));
    EXPECT_EQ(mController.mArtistsFilter.GetItems(), (Names{"Ann", "Bob"}));
    EXPECT_EQ(mController.mVariationsFilter.GetItems(), Names{"Tessary"});
    EXPECT_EQ(mController.mCharacteristicsFilter.GetItems(), (Names{"a", "b", "Rock'n"}));
    EXPECT_EQ(mController.mCharacteristicsFilter.GetNamesByType(),
              (std::map<std::string, Names>{{"Characteristics", {"a", "b"}}, {"Genres", {"Rock'n"}}}));
    EXPECT_FALSE(mController.mVariationsFilter.mEnabled) << "the product's variations are not separate entries";

    // Nothing sets the characteristics' current group, so the keyboard works on all items.
    FilterCharacteristicsController& characteristics = mController.mCharacteristicsFilter;
    EXPECT_TRUE(characteristics.GetCurrentGroup().empty());
    EXPECT_EQ(characteristics.GetItemName(2), "Rock'n");
    EXPECT_EQ(characteristics.GetNextActiveIndex(0, 1, true), 1);
    EXPECT_EQ(characteristics.IndexOfItem("none"), 0) << "not -1 as in the base class";

    // Descriptions are read at configuration; the tile's name goes through the canonical instrument name.
    ASSERT_EQ(mModel->GetDatabase().execute("INSERT INTO Descriptions (key_id, table_display_name, name, description) "
                                            "VALUES (1, 'Types', 'Keys', 'Played keys'), (2, 'Banks', 'Keys', 'x')"),
              0);
    mController.ConfigureFilterControllers();
    EXPECT_EQ(mController.mTypesFilter.GetDescriptions(),
              (std::map<std::string, std::string>{{"Keys", "Played keys"}}));
    FakeBrowserView browser;
    browser.Add("List Packs Filter");
    browser.Add("List Types Filter").mImagePath = "/img/";
    mController.setBrowserComponent(&browser);
    mController.mTypesFilter.ShowItemDescription("Keys", 10, 20, false, true, 0.5f);
    EXPECT_EQ(browser.mDescriptions, Names{"Keys: Played keys @10,20 /img/Keys.png"});
}

// The controllers are configured, and read their descriptions, in a fixed order.
TEST_F(FilterControllers, ConfigurationReadsTheDescriptionsInTheTilesOrder)
{
    StartUp();
    Velmora::Testing::LogCapture log;
    // The statements are a trace at debug level.
    CLog::GetInstance().SetCategoryLevel(kDatabaseLogCategory, CLog::kDebug);
    mController.ConfigureFilterControllers();
    Names order;
    const std::string marker = "FROM Descriptions WHERE table_display_name=";
    for (const std::string& message : log.Messages())
        if (const size_t at = message.find(marker); at != std::string::npos)
        {
            std::string name = message.substr(at + marker.size());
            name = name.substr(0, name.find(';'));
            if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
                name = name.substr(1, name.size() - 2);
            order.push_back(name);
        }
    EXPECT_EQ(order,
              (Names{"Banks", "Types", "Subtypes", "Instruments", "Artists", "Styles", "Sound Designers", "Banks"}));
}

TEST_F(FilterControllers, TheSubtypeTestLooksAtTheFirstSelectedItemOfItsType)
{
    StartUp();
    FilterSubtypesController& subtypes = mController.mSubtypesFilter;
    FilterTypesController& types = mController.mTypesFilter;
    // "All" is also a stored subtype name of Pad here.
    subtypes.SetSelectedItems({"All"}, false);
    EXPECT_TRUE(types.HasSelectedSubtype("Pad")) << "without the option \"All\" is an ordinary subtype";
    subtypes.SetSelectedItems({}, false);
    subtypes.SetAllOption(true, false);
    subtypes.SelectItem("All", false, false, false);
    EXPECT_FALSE(types.HasSelectedSubtype("Pad")) << "the option \"All\" stands for the whole type";
    EXPECT_FALSE(types.HasSelectedSubtype("Keys"));
    EXPECT_FALSE(types.HasSelectedSubtype("Nothing"));
    subtypes.SetSelectedItems({"Sub Bass"}, false);
    EXPECT_TRUE(types.HasSelectedSubtype("Bass"));
    EXPECT_EQ(subtypes.GetItemsOfGroup("Bass"), (Names{"All", "Soft Bass", "Sub Bass"}));

    // A new single type drops the subtype choice and highlights the first subtype tile.
    types.SelectItem("Keys", false, false, false);
    EXPECT_TRUE(subtypes.GetSelection().empty());
    EXPECT_EQ(subtypes.GetHighlightedIndex(), 0);
    // With a selected type the subtypes' keyboard works on that type's group.
    EXPECT_EQ(subtypes.GetItemName(5), "Mellow");
    EXPECT_EQ(subtypes.GetItemName(-1), "All");
    // The active names stay those of the whole list: the group's indices are not the list's.
    EXPECT_EQ(subtypes.GetActiveItems(), (Names{"All", "All", "Mellow", "Soft Bass", "Sub Bass"}));
}

TEST_F(FilterControllers, TheBankRowsShowTheirListAndTheHomeRowHidesALoneFactory)
{
    PacksController& banks = mController.mBanksFilter;
    RecordingView list("List Packs Filter");
    RecordingView home("Home Banks Filter");
    banks.AddView(&list);
    banks.SetHomeView(&home);
    banks.UpdateItems({"VALUES ('Factory')", {}}, false);
    EXPECT_EQ(list.mItems, Names{"Factory"});
    EXPECT_TRUE(home.mItems.empty());
    EXPECT_GE(list.Count("RefreshCaptionColour"), 1u);
    banks.UpdateItems({"VALUES ('Factory'), ('Mine')", {}}, false);
    EXPECT_EQ(home.mItems, (Names{"Factory", "Mine"}));

    // Store packs among the listed banks; two rows of one pack keep the second product id.
    ASSERT_EQ(
        mModel->GetDatabase().execute(
            "INSERT INTO Purchasable_Packs (product_id, instrument_id, name, baseline, description, icons_folder) "
            "VALUES (7, 1, 'Mine', '', '', '/icons/'), (8, 2, 'Mine', '', '', '/icons/'), (9, 1, 'Other', '', "
            "'', '/else/')"),
        0);
    banks.UpdateItems({"VALUES ('Factory'), ('Mine')", {}}, false);
    EXPECT_EQ(banks.GetStorePacks(), (std::map<std::string, int32_t>{{"Mine", 8}}));
    EXPECT_EQ(banks.GetIconsFolder(), "/icons/");
}

TEST_F(FilterControllers, AStorePacksIconIsCopiedOnceUnderItsBanksNameIntoEachRowsImageFolder)
{
    namespace fs = std::filesystem;
    const fs::path icons = mFolder / "icons";
    const fs::path listImages = mFolder / "list";
    const fs::path gridImages = mFolder / "grid";
    for (const fs::path& folder : {icons, listImages, gridImages})
        fs::create_directories(folder);
    const auto write = [](const fs::path& inPath, const std::string& inText) { std::ofstream(inPath) << inText; };
    const auto read = [](const fs::path& inPath)
    {
        std::ifstream file(inPath);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    write(icons / "7.png", "pack seven");
    write(gridImages / "Mine.png", "the row's own");

    PacksController& banks = mController.mBanksFilter;
    RecordingView list("List Packs Filter");
    RecordingView grid("Grid Packs Filter");
    RecordingView noFolder("Home Banks Filter");
    list.mImageFolder = listImages.string() + "/";
    list.mImagePath = list.mImageFolder;
    grid.mImageFolder = gridImages.string() + "/";
    for (RecordingView* view : {&list, &grid, &noFolder})
        banks.AddView(view);
    ASSERT_EQ(
        mModel->GetDatabase().execute(
            "INSERT INTO Purchasable_Packs (product_id, instrument_id, name, baseline, description, icons_folder) "
            "VALUES (7, 1, 'Mine', '', '', ?), (9, 1, '../Out', '', '', ?), (11, 1, 'Bare', '', '', ?)",
            {icons.string() + "/", icons.string() + "/", icons.string() + "/"}),
        0);
    banks.UpdateItems({"VALUES ('Factory'), ('Mine'), ('../Out'), ('Bare')", {}}, false);

    EXPECT_EQ(banks.GetItemImagePath("Mine"), (listImages / "Mine.png").string()) << "the views' answer follows";
    EXPECT_EQ(read(listImages / "Mine.png"), "pack seven");
    EXPECT_EQ(read(gridImages / "Mine.png"), "the row's own") << "an existing file is never replaced";
    write(listImages / "Mine.png", "changed");
    banks.GetItemImagePath("Mine");
    EXPECT_EQ(read(listImages / "Mine.png"), "changed") << "copied once";

    // No icon in the folder, a bank that is no store pack, a name that is no single component.
    banks.GetItemImagePath("Bare");
    banks.GetItemImagePath("Factory");
    banks.GetItemImagePath("../Out");
    EXPECT_FALSE(fs::exists(listImages / "Bare.png"));
    EXPECT_FALSE(fs::exists(listImages / "Factory.png"));
    EXPECT_FALSE(fs::exists(mFolder / "Out.png"));
}

// A copy cut short (a full disk, here a file-size limit) leaves no half icon behind, which every
// later request would take for the copy done; the next request copies it whole.
TEST_F(FilterControllers, AStorePacksIconCopyCutShortLeavesNoHalfIcon)
{
    namespace fs = std::filesystem;
    const fs::path icons = mFolder / "icons";
    const fs::path images = mFolder / "list";
    for (const fs::path& folder : {icons, images})
        fs::create_directories(folder);
    const std::string icon(64 * 1024, 'i');
    std::ofstream(icons / "7.png", std::ios::binary) << icon;

    PacksController& banks = mController.mBanksFilter;
    RecordingView list("List Packs Filter");
    list.mImageFolder = images.string() + "/";
    banks.AddView(&list);
    ASSERT_EQ(mModel->GetDatabase().execute(
                  "INSERT INTO Purchasable_Packs (product_id, instrument_id, name, baseline, description, "
                  "icons_folder) VALUES (7, 1, 'Mine', '', '', ?)",
                  {icons.string() + "/"}),
              0);
    banks.UpdateItems({"VALUES ('Factory'), ('Mine')", {}}, false);

    Velmora::Testing::LogCapture log;
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 16 * 1024;
    // A write past the limit fails with EFBIG rather than ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    banks.GetItemImagePath("Mine");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(fs::exists(images / "Mine.png")) << "no half icon left";
    const std::vector<std::string> messages = log.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& inMessage)
                            { return inMessage.starts_with("Cannot copy the icon "); }));

    banks.GetItemImagePath("Mine");
    std::ifstream copied(images / "Mine.png", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(copied), {});
    EXPECT_EQ(text.size(), icon.size()) << "copied whole at the next request";
    EXPECT_TRUE(text == icon);
}

TEST(FilterRowReaders, RowsAreTakenSkippedOrStopTheStatementAsEachReaderSays)
{
    using Row = std::vector<const char*>;
    const auto feed = [](auto inReader, void* ioContext, const std::vector<Row>& inRows)
    {
        int stopped = 0;
        for (Row row : inRows)
            if (inReader(ioContext, static_cast<int>(row.size()), const_cast<char**>(row.data()), nullptr) != 0)
                ++stopped;
        return stopped;
    };

    std::map<std::string, std::string> descriptions;
    feed(ReadFilterDescription, &descriptions,
         {{"a", "first"}, {"a", "second"}, {"b", nullptr}, {nullptr, "x"}, {"c"}});
    EXPECT_EQ(descriptions, (std::map<std::string, std::string>{{"a", "second"}}));

    Names items;
    feed(ReadFilterItem, &items, {{"x", "ignored"}, {nullptr}, {""}});
    EXPECT_EQ(items, (Names{"x", ""}));

    Names keys;
    EXPECT_EQ(feed(ReadFilterKey, &keys, {{"4"}, {nullptr}, {"5", "6"}, {"7"}}), 1);
    EXPECT_EQ(keys, (Names{"4", "7"}));

    std::vector<FilterSubtypesController::Group> groups;
    feed(ReadSubtypeGroupRow, &groups,
         {{"s1", "T1"}, {"s2", "T2"}, {"s3", "T1"}, {"s4", nullptr}, {"s5"}, {"s6", "T2"}});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].mType, "T1");
    EXPECT_EQ(groups[0].mSubtypes, (Names{"s1", "s3"}));
    EXPECT_EQ(groups[1].mSubtypes, (Names{"s2", "s6"}));

    std::vector<std::pair<std::string, int32_t>> counts;
    feed(ReadDesignerCountRow, &counts, {{"Ann", "15"}, {"Bob", nullptr}, {"Cy", "12abc"}, {"Di", "many"}});
    EXPECT_EQ(counts, (std::vector<std::pair<std::string, int32_t>>{{"Ann", 15}, {"Cy", 12}, {"Di", 0}}));

    std::map<std::string, int32_t> ids;
    std::string folder;
    StorePackRows packs{&ids, &folder};
    feed(ReadPackNameRow, &packs, {{"P", "3", "/a/"}, {"P", "4", nullptr}, {"Q", nullptr, "/b/"}, {"R"}});
    EXPECT_EQ(ids, (std::map<std::string, int32_t>{{"P", 4}}));
    EXPECT_EQ(folder, "/b/");

    Names characteristicItems;
    std::map<std::string, Names> byType;
    CharacteristicRows characteristics{&characteristicItems, &byType};
    feed(ReadCharacteristicRow, &characteristics,
         {{"a", "Genres"}, {"b", nullptr}, {nullptr, "Genres"}, {"a", "Styles"}});
    EXPECT_EQ(characteristicItems, (Names{"a", "b", "a"}));
    EXPECT_EQ(byType, (std::map<std::string, Names>{{"Genres", {"a"}}, {"Styles", {"a"}}}));
}

} // namespace
