// The filter tiles alone, without a browser or a database: the settings each category is given, the
// order their views are refreshed in, which categories recompute their matching names, and which
// controller every tile row, home row and characteristics group of a panel is bound to.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserFilterTiles.h"

#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using Velmora::JuceVelmoraLib::Testing::FakeBrowserView;

TEST(BrowserFilterTiles, EachCategoryGetsItsSettingsAndTheViewsTheirOrder)
{
    BrowserFilterTiles tiles;
    tiles.Configure(nullptr);
    struct Case
    {
        SmartFilledController* mController;
        const char* mDisplayName;
        const char* mAlias;
    };
    const Case cases[] = {
        {&tiles.mCharacteristics, "Styles", "c"},
        {&tiles.mTypes, "Types", "t"},
        {&tiles.mSubtypes, "Subtypes", "st"},
        {&tiles.mVariations, "Instruments", "v"},
        {&tiles.mDesigners, "Sound Designers", "sd"},
        {&tiles.mBanks, "Banks", "p"},
        {&tiles.mArtists, "Artists", "a"},
        {&tiles.mSoundBanks, "Banks", "p"},
    };
    const auto all = tiles.All();
    ASSERT_EQ(all.size(), std::size(cases));
    for (size_t index = 0; index < all.size(); ++index)
    {
        SCOPED_TRACE(cases[index].mDisplayName);
        EXPECT_EQ(all[index], cases[index].mController) << "the views' refresh order";
        EXPECT_EQ(all[index]->GetDisplayName(), cases[index].mDisplayName);
        EXPECT_EQ(all[index]->GetAlias(), cases[index].mAlias);
    }

    for (SmartFilledController* controller : all)
        controller->mMatchingEnabled = false;
    tiles.MarkForUpdate();
    std::vector<bool> marked;
    for (SmartFilledController* controller : all)
        marked.push_back(controller->mMatchingEnabled);
    EXPECT_EQ(marked, (std::vector<bool>{true, true, false, true, true, true, true, false}))
        << "the subtypes and the sound banks have no matching names of their own";
}

TEST(BrowserFilterTiles, EveryRowOfAPanelIsBoundToItsControllerAndForgottenAgain)
{
    BrowserFilterTiles tiles;
    enum class Kind
    {
        kRow,
        kHome,
        kGroup
    };
    struct Case
    {
        const char* mName;
        SmartFilledController* mController;
        Kind mKind;
    };
    const Case cases[] = {
        {"List Packs Filter", &tiles.mBanks, Kind::kRow},
        {"Grid Packs Filter", &tiles.mBanks, Kind::kRow},
        {"List Types Filter", &tiles.mTypes, Kind::kRow},
        {"Grid Types Filter", &tiles.mTypes, Kind::kRow},
        {"List Subtypes Filter", &tiles.mSubtypes, Kind::kRow},
        {"List Designers Filter", &tiles.mDesigners, Kind::kRow},
        {"Grid Designers Filter", &tiles.mDesigners, Kind::kRow},
        {"List Artists Filter", &tiles.mArtists, Kind::kRow},
        {"List Characteristics Styles Filter", &tiles.mCharacteristics, Kind::kGroup},
        {"Grid Characteristics Genres Filter", &tiles.mCharacteristics, Kind::kGroup},
        {"List Characteristics Characteristics Filter", &tiles.mCharacteristics, Kind::kGroup},
        {"Browser Sound Banks Filter", &tiles.mSoundBanks, Kind::kRow},
        {"Home Instruments Filter", &tiles.mVariations, Kind::kHome},
        {"Home Types Filter", &tiles.mTypes, Kind::kHome},
        {"Home Designers Filter", &tiles.mDesigners, Kind::kHome},
        {"Home Banks Filter", &tiles.mBanks, Kind::kHome},
    };
    FakeBrowserView panel;
    for (const Case& testCase : cases)
        panel.Add(testCase.mName);
    tiles.Bind(panel);

    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.mName);
        ISmartFilledView* view = panel.Get(testCase.mName);
        EXPECT_EQ(panel.Get(testCase.mName)->mController, testCase.mController);
        const auto& views = testCase.mController->GetViews();
        EXPECT_EQ(std::count(views.begin(), views.end(), view), testCase.mKind == Kind::kRow ? 1 : 0);
        EXPECT_EQ(testCase.mController->GetHomeView() == view, testCase.mKind == Kind::kHome);
        EXPECT_EQ(panel.Get(testCase.mName)->Count("SetOnlyActiveTiles 1"), testCase.mKind == Kind::kGroup ? 0u : 1u)
            << "group rows keep every tile";
    }
    using Groups = std::vector<std::pair<std::string, ISmartFilledView*>>;
    EXPECT_EQ(tiles.mCharacteristics.GetGroupViews(),
              (Groups{{"Styles", panel.Get("List Characteristics Styles Filter")},
                      {"Genres", panel.Get("Grid Characteristics Genres Filter")},
                      {"Characteristics", panel.Get("List Characteristics Characteristics Filter")}}));

    tiles.ForgetViews();
    for (SmartFilledController* controller : tiles.All())
    {
        EXPECT_TRUE(controller->GetViews().empty());
        EXPECT_EQ(controller->GetHomeView(), nullptr);
    }
    EXPECT_TRUE(tiles.mCharacteristics.GetGroupViews().empty());
}
