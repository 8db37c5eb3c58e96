// The drop-down list of presets: which presets it offers for which current preset, how items map
// back to presets and parts, and how a showing ends.

#include "jucevelmoralib/src/presets/Preset/PresetPopupMenu.h"

#include "jucevelmoralib/tests/presets/Preset/PresetPickerTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace Velmora::JuceVelmoraLib::Testing {
namespace {

using PresetPopupMenuTest = PresetPickerFixture;

TEST(PresetPopupOptions, ShownCharacteristicsAreParsedIntoEntriesAndSubEntries)
{
    using Entries = std::vector<std::pair<std::string, std::vector<std::string>>>;
    const std::pair<const char*, Entries> cases[] = {
        {"Soft+Warm;Dark[Bass[Lead|Pad;Keys", {{"Soft+Warm", {"Pad", "Keys"}}, {"Dark", {"Bass", "Lead"}}}},
        {"", {}},
        {";;Soft;", {{"Soft", {}}}},
        {"Soft[[Pad|", {{"Soft", {"Pad"}}}},
        // An entry of brackets alone has no name: it is left out, the others stay.
        {"Soft;[;Dark", {{"Soft", {}}, {"Dark", {}}}},
        {"[[|Pad", {}},
    };
    PickerManager manager;
    PresetPopupMenu menu(manager, 2, true);
    for (const auto& [text, expected] : cases)
    {
        menu.SetPopupOptions(true, text, false);
        Entries parsed;
        for (const auto& entry : menu.mShownCharacs)
            parsed.emplace_back(entry.name, entry.subEntries);
        EXPECT_EQ(parsed, expected) << text;
        EXPECT_TRUE(menu.mShowSubtype);
        EXPECT_FALSE(menu.mPreserveTypeOrder);
    }
}

TEST_F(PresetPopupMenuTest, TheFlatMenuListsVisiblePresetsByTypeAndMapsIdsToRows)
{
    PresetPopupMenu menu(mManager, 2, true);
    menu.mShowFilterSection = false;
    menu.mSelectedPresetId = PresetDataId("Warm", "Alpha", 0);
    menu.mSelectedPresetId.mType = "Pad";
    EXPECT_EQ(menu.ShowPopupMenu(1, false), -1);
    EXPECT_TRUE(mShown.empty()) << "nothing is shown";
    // Types sorted by label; the hidden preset is nowhere; the selected one is ticked.
    EXPECT_EQ(Describe(menu.GetMenu()), "All Presets*{1:Deep 2:Layers 3:Lead One 4:Pad Two 5:Warm*} - "
                                        "Bass{6:Deep} Lead{7:Lead One} Pad{8:Layers 9:Pad Two 10:Warm*}");
    EXPECT_EQ(menu.mAllPresetsRowCount, 5);
    EXPECT_EQ(menu.mFilterRowCount, 0);
    ASSERT_EQ(menu.mRows.size(), 10u);

    Velmora::Testing::LogCapture log;
    EXPECT_EQ(menu.HandleMenuResult(11), 0);
    EXPECT_TRUE(log.Contains("PresetPopupMenu.cpp:")) << "the source place leads the error";
    EXPECT_TRUE(log.Contains("[ShowPopupMenu] could not find the preset from index 11"));
    EXPECT_EQ(menu.mSelectedPresetId.mName, "Warm") << "the selection is kept";

    EXPECT_EQ(menu.HandleMenuResult(9), 9);
    EXPECT_EQ(menu.mSelectedPresetId.mName, "Pad Two");
    EXPECT_EQ(menu.mSelectedPresetId.mBank, "Mine");
    EXPECT_EQ(menu.mSelectedPart, 0);
}

TEST_F(PresetPopupMenuTest, SingleModeShowsPartsOfMultiPartPresetsOrLeavesThemOut)
{
    PresetPopupMenu parts(mManager, 0, true);
    parts.mShowFilterSection = false;
    parts.mPreserveTypeOrder = true;
    parts.ShowPopupMenu(1, false);
    const std::string text = Describe(parts.GetMenu());
    EXPECT_TRUE(text.starts_with("All Presets*{1:Deep Layers{2:Voice 1 3:Voice 2 ")) << text;
    EXPECT_NE(text.find("13:Voice 12} 14:Lead One 15:Pad Two 16:Warm} - "), std::string::npos) << text;
    EXPECT_EQ(parts.mAllPresetsRowCount, 16) << "12 parts and 4 single presets";
    ASSERT_TRUE(parts.HandleMenuResult(4) == 4);
    EXPECT_EQ(parts.mSelectedPresetId.mName, "Layers");
    EXPECT_EQ(parts.mSelectedPart, 2);

    PresetPopupMenu singles(mManager, 0, false);
    singles.mShowFilterSection = false;
    singles.ShowPopupMenu(1, false);
    EXPECT_TRUE(Describe(singles.GetMenu()).starts_with("All Presets*{1:Deep 2:Lead One 3:Pad Two 4:Warm} - "));
    EXPECT_EQ(singles.mAllPresetsRowCount, 4) << "no id is used up by a left-out preset";
}

TEST_F(PresetPopupMenuTest, TheInstrumentAndModeFollowTheCurrentPresetOrItsPart)
{
    struct Case
    {
        int presetKey;
        int part;
        int expectedKey;
        int expectedMode;
    };
    const Case cases[] = {{0, 0, 105, 2}, {26, 0, 26, 1}, {13, 0, 13, 2},
                          {60, 2, 7, 2},  {60, 0, 60, 2}, {60, 3, 60, 2}};
    mManager.mCurrentParts.assign(2, PresetDataId());
    mManager.mCurrentParts[0].mInstrumentKey = 4;
    mManager.mCurrentParts[1].mInstrumentKey = 7;
    PresetPopupMenu menu(mManager, 2, true);
    for (const auto& c : cases)
    {
        mManager.mCurrentPresetId.mInstrumentKey = c.presetKey;
        mManager.SetCurrentPart(c.part);
        menu.ShowPopupMenu(1, false);
        EXPECT_EQ(menu.mInstrumentKey, c.expectedKey) << c.presetKey << "/" << c.part;
        EXPECT_EQ(menu.mQueryMode, c.expectedMode) << c.presetKey << "/" << c.part;
    }
}

TEST_F(PresetPopupMenuTest, PackLayoutPutsAllPacksThenFactoryThenUserPacks)
{
    PresetPopupMenu menu(mManager, 2, true);
    menu.mShowFilterSection = false;
    menu.mSelectedPresetId = PresetDataId("Lead One", "Mine", 0);
    menu.ShowPopupMenu(0, false);
    const std::string text = Describe(menu.GetMenu());
    EXPECT_TRUE(text.starts_with("All Packs{All Presets*{1:Deep")) << text;
    EXPECT_NE(text.find("} - Alpha{All Presets*{"), std::string::npos) << text;
    EXPECT_NE(text.find("} - Mine*{All Presets*{"), std::string::npos) << "the selected user pack is ticked";
    EXPECT_EQ(text.find("Alpha*"), std::string::npos);
}

TEST_F(PresetPopupMenuTest, SubtypeSectionsAndTheirTicksFollowTheOptions)
{
    PresetPopupMenu menu(mManager, 2, true);
    menu.mShowFilterSection = false;
    menu.mSelectedPresetId = PresetDataId("Warm", "Alpha", 0);
    menu.mSelectedPresetId.mType = "Pad";
    menu.mSelectedPresetId.mSubtype = "Choir";
    const auto sections = [&]
    {
        menu.ShowPopupMenu(1, false);
        const std::string text = Describe(menu.GetMenu());
        return text.substr(text.find(" - ") + 3);
    };
    menu.mShowSubtypeForTypes = {"Pad"};
    EXPECT_EQ(sections(), "Atmosphere{6:Pad Two} Bass{7:Deep} Choir{8:Warm*} Lead{9:Lead One}")
        << "no type is selected in the browser: only the preset itself is ticked";
    mController->mTypesFilter.SetSelectedItems({"Pad"}, false);
    EXPECT_EQ(sections(), "Atmosphere{6:Pad Two} Bass{7:Deep} Choir*{8:Warm*} Lead{9:Lead One}");
    menu.mShowSubtypeForTypes.clear();
    EXPECT_EQ(sections(), "Bass{6:Deep} Lead{7:Lead One} Pad*{8:Layers 9:Pad Two 10:Warm*}");
    menu.SetPopupOptions(true, "", true);
    EXPECT_EQ(sections(), "Choir{6:Warm*} Atmosphere{7:Pad Two}") << "vocabulary order, never ticked";
}

TEST_F(PresetPopupMenuTest, CharacteristicSectionsReplaceTheTypes)
{
    PresetPopupMenu menu(mManager, 2, true);
    menu.mShowFilterSection = false;
    menu.SetPopupOptions(false, "Soft[Warm", false);
    menu.ShowPopupMenu(1, false);
    const std::string text = Describe(menu.GetMenu());
    EXPECT_EQ(text.substr(text.find(" - ")), " - Soft{All Presets*{6:Deep 7:Warm} Warm{8:Warm}}") << text;
}

TEST_F(PresetPopupMenuTest, TheFilterSectionOffersTheBrowserResultsWithPartMinusOne)
{
    Model().mResultRows.push_back({PresetDataId("Deep", "Alpha", 0), 2, "", true});
    Model().mResultRows.push_back({PresetDataId("", "Alpha", 0), 3, "", true});
    PresetPopupMenu menu(mManager, 2, true);
    menu.ShowPopupMenu(1, false);
    const std::string text = Describe(menu.GetMenu());
    EXPECT_NE(text.find("} - Filter{6:Deep} - Bass{8:Deep}"), std::string::npos) << text;
    EXPECT_EQ(menu.mFilterRowCount, 2) << "a nameless row uses up an id";
    menu.HandleMenuResult(6);
    EXPECT_EQ(menu.mSelectedPart, -1);
}

TEST_F(PresetPopupMenuTest, WhileTheBrowserShowsLikedOrTaggedPresetsTheFilterSectionIsTheTickedOne)
{
    PresetPopupMenu menu(mManager, 2, true);
    struct Case
    {
        int32_t mScope;
        std::string mStart;
    };
    const Case cases[] = {
        {PresetBrowserController::kBrowseLiked, "All Presets{"},
        {PresetBrowserController::kBrowseTag, "All Presets{"},
        {PresetBrowserController::kBrowseAll, "All Presets*{"},
    };
    for (const Case& c : cases)
    {
        mController->SetBrowsingMode(c.mScope, true);
        Model().mResultRows.assign(1, {PresetDataId("Deep", "Alpha", 0), 2, "", true});
        menu.ShowPopupMenu(1, false);
        const std::string text = Describe(menu.GetMenu());
        EXPECT_TRUE(text.starts_with(c.mStart)) << c.mScope << ": " << text;
        const bool shown = c.mScope != PresetBrowserController::kBrowseAll;
        EXPECT_NE(text.find(shown ? " - Filter*{6:Deep} - " : " - Filter{6:Deep} - "), std::string::npos)
            << c.mScope << ": " << text;
    }
}

TEST_F(PresetPopupMenuTest, AShownMenuHandsThePickToTheCallbackWithoutBlocking)
{
    std::vector<int> results;
    PresetPopupMenu menu(mManager, 2, true);
    menu.mShowFilterSection = false;
    menu.mSelectedPresetId = PresetDataId("Kept", "Mine", 0);
    EXPECT_EQ(menu.ShowPopupMenu(1, true, [&](int inResult) { results.push_back(inResult); }), 0);
    ASSERT_EQ(mShown.size(), 1u);
    mPending(0);
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_EQ(menu.mSelectedPresetId.mName, "Kept") << "dismissed: the owner's selection stays";

    menu.ShowPopupMenu(1, true,
                       [&](int inResult)
                       {
                           results.push_back(inResult);
                           EXPECT_EQ(menu.mSelectedPresetId.mName, "Lead One") << "set before the callback runs";
                       });
    mPending(3);
    EXPECT_EQ(results, (std::vector<int>{0, 3}));

    // The owner went while its menu was open: the late pick finds nothing.
    auto gone = std::make_unique<PresetPopupMenu>(mManager, 2, true);
    gone->ShowPopupMenu(1, true, [&](int inResult) { results.push_back(inResult); });
    gone.reset();
    mPending(2);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(PresetPopupMenuTest, ChangesOfThePresetListEmptyTheRows)
{
    PresetPopupMenu menu(mManager, 2, true);
    menu.ShowPopupMenu(1, false);
    ASSERT_FALSE(menu.mRows.empty());
    mManager.NotifyListeners(IPresetManager::kEventPresetManagerChanged);
    EXPECT_TRUE(menu.mRows.empty());
    EXPECT_EQ(menu.HandleMenuResult(1), 0);
}

TEST(PresetPopupMenuErrors, WithoutABrowserControllerTheOwnerSeesTheError)
{
    PickerManager manager;
    PresetPopupMenu menu(manager, 2, true);
    try
    {
        menu.ShowPopupMenu(1, false);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }
}

} // namespace
} // namespace Velmora::JuceVelmoraLib::Testing
