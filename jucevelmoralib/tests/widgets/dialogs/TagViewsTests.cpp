// The tag list and the active filter chips: the list's layout and signals after its posted
// refreshes, renaming through the shared popups, drops onto a tag, and the chips following the
// filter views.

#include "jucevelmoralib/src/core/Json/TagFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/ActiveFilterList.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsListComponent.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include "basictools/testing/FailingReads.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"
#include "jucevelmoralib/tests/widgets/UserPresetsViewSupport.h"

#include <gtest/gtest.h>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
using Velmora::Testing::RunPostedMessages;

namespace {

class TagListTest : public UserPresetsViewFixture
{
protected:
    TagListTest()
    {
        for (const JsonData::Tag& tag : kDefaultTags)
            TagFile(tag.name, &mController).Save(true);
        Build(R"(<button title="Liked Sounds Button" x="0" y="0" w="100" h="20"/>
                 <tagslistcomponent title="Tags List" x="0" y="20" w="200" h="10" item-h="85" item-spacing="4"
                                    tag-icon-x="6" switch-color="FF00FF00"/>)");
        Listen<void()>(List(), "OpenFavoritesView", [this] { mSignals.push_back("OpenFavoritesView"); });
        Listen<void()>(List(), "OpenTagsView", [this] { mSignals.push_back("OpenTagsView"); });
        Listen<void()>(List(), "OpenAllSoundsView", [this] { mSignals.push_back("OpenAllSoundsView"); });
        Listen<void(const std::string&)>(
            List(), "SelectTag", [this](const std::string& inTag) { mSignals.push_back("SelectTag " + inTag); });
    }
    TagsListComponent& List() { return Get<TagsListComponent>("Tags List"); }
    TagDetailComponent& Item(size_t inIndex) { return dynamic_cast<TagDetailComponent&>(*List().GetItems()[inIndex]); }

    std::vector<std::string> mSignals;
};

} // namespace

TEST_F(TagListTest, ListsTheMenuTagsStackedWithSpacingAndTheLikedButtonSelectsLikedSounds)
{
    ASSERT_EQ(List().GetItems().size(), 3u);
    EXPECT_EQ(List().getHeight(), 263) << "three items of 85 with 4 between them";
    EXPECT_EQ(Item(1).getY(), 89);
    EXPECT_EQ(Item(0).getName(), "Tags List_Item_0");
    EXPECT_EQ(Item(0).GetText(), "Red");
    EXPECT_EQ(Item(2).getTitle(), "Yellow");
    EXPECT_EQ(Item(2).getDescription(), "Opens the Yellow preset tag");

    Click(Get<Button>("Liked Sounds Button"));
    EXPECT_TRUE(mSignals.empty()) << "the view hears of it after the posted refresh";
    RunPostedMessages();
    EXPECT_EQ(mSignals, (std::vector<std::string>{"OpenFavoritesView", "SelectTag Liked"}));
    EXPECT_EQ(List().GetFocusedIndex(), -1);

    mSignals.clear();
    Click(Item(1));
    RunPostedMessages();
    EXPECT_EQ(mSignals, (std::vector<std::string>{"OpenTagsView", "SelectTag Orange"}));
    EXPECT_EQ(mController.GetBrowsingMode(), PresetBrowserController::kBrowseTag);
    EXPECT_EQ(mController.GetCurrentTagName(), "Orange") << "the browser's tag query reads the list's tag";
    EXPECT_TRUE(Item(1).IsToggled());
    EXPECT_TRUE(Item(1).mIsCurrent);
    EXPECT_FALSE(Item(0).IsToggled());
}

TEST_F(TagListTest, RenamingChecksTheNameAndShowsErrorsInTheMessagePopup)
{
    mMenuAnswer = 1;
    Click(Item(0), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(mMenus[0], (std::vector<std::string>{"Rename"}));
    TextInputPopup& popup = TextInput();
    ASSERT_TRUE(popup.mValidateCallback);

    EXPECT_TRUE(popup.mValidateCallback("Orange"));
    EXPECT_TRUE(Message().isVisible());
    EXPECT_EQ(Message().mTitle->GetText(), "Error");
    EXPECT_EQ(Message().mMessage->GetText(), "This tag already exists");
    EXPECT_EQ(TagFile("Red", &mController).mData.display_name, "Red") << "nothing changed";

    EXPECT_TRUE(popup.mValidateCallback(""));
    EXPECT_EQ(Message().mMessage->GetText(), "This Tag name cannot be empty.");

    mSignals.clear();
    EXPECT_TRUE(popup.mValidateCallback("Warm"));
    EXPECT_EQ(TagFile("Red", &mController).mData.display_name, "Warm");
    EXPECT_EQ(Model().GetTagNameFromDisplayName("Warm"), "Red");
    EXPECT_EQ(mSignals, (std::vector<std::string>{"SelectTag Warm"}));
    RunPostedMessages();
    EXPECT_EQ(Item(0).GetText(), "Warm") << "the reload rebuilt the items";

    // In edit mode a right click offers nothing, and a click flips the tag's menu switch.
    CallVoidSlot(List(), "ToggleEditMode");
    RunPostedMessages();
    ASSERT_EQ(List().GetItems().size(), 7u);
    Click(Item(0), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(mMenus.size(), 1u);
    Click(Item(0));
    EXPECT_FALSE(TagFile("Red", &mController).mData.show_in_menu);
    EXPECT_FALSE(Item(0).mTag.show_in_menu);
    EXPECT_EQ(List().GetItems().size(), 7u) << "the tag stays listed while editing";
}

// A tag file whose read fails for a moment is not renamed or switched: the list, the rows and the
// file keep the tag as it was.
TEST_F(TagListTest, ATagWhoseFileCouldNotBeReadKeepsItsNameAndSwitch)
{
    const std::string path = TagFile("Red", &mController).GetPath();
    const std::string before = ReadText(path);
    mMenuAnswer = 1;
    Click(Item(0), juce::ModifierKeys::rightButtonModifier);
    TextInputPopup& popup = TextInput();
    ASSERT_TRUE(popup.mValidateCallback);
    {
        Velmora::Testing::FailingReads failing(path);
        EXPECT_TRUE(popup.mValidateCallback("Warm"));
    }
    RunPostedMessages();
    EXPECT_EQ(Model().GetTagNameFromDisplayName("Red"), "Red");
    EXPECT_EQ(Item(0).GetText(), "Red");
    EXPECT_EQ(ReadText(path), before);

    CallVoidSlot(List(), "ToggleEditMode");
    RunPostedMessages();
    {
        Velmora::Testing::FailingReads failing(path);
        Click(Item(0));
    }
    EXPECT_TRUE(Item(0).mTag.show_in_menu);
    EXPECT_EQ(Select("SELECT show_in_menu FROM Tags_V2 WHERE name = 'Red'"), (Rows{{"1"}}));
    EXPECT_EQ(ReadText(path), before);
    EXPECT_TRUE(mLog.Contains("Not saved: " + path + " could not be read"));
}

TEST_F(TagListTest, PresetsDroppedOnATagAreAddedOnceAndOnlyPresetDragsCount)
{
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    FakePresetSource source;
    source.mPresets = {{pad, {}}};
    juce::Component other;
    EXPECT_FALSE(List().isInterestedInDragSource(At(&other, 10, 100, "x")));
    ASSERT_TRUE(List().isInterestedInDragSource(At(&source, 10, 100, std::string(kRowPresetDrag))));

    for (int round = 0; round < 2; ++round)
    {
        List().itemDragEnter(At(&source, 10, 100, std::string(kRowPresetDrag)));
        List().itemDragMove(At(&source, 10, 100, std::string(kRowPresetDrag)));
        EXPECT_EQ(List().GetDropHoverIndex(), std::optional<size_t>(1));
        EXPECT_TRUE(Item(1).IsToggled()) << "the hovered tag shows selected";
        List().itemDropped(At(&source, 10, 100, std::string(kRowPresetDrag)));
    }
    EXPECT_EQ(TagFile("Orange", &mController).mData.presets.size(), 1u);
    EXPECT_FALSE(Item(1).IsToggled());

    // A first preset dropped on a hidden tag shows it in menus, but the list is not reloaded for it.
    CallVoidSlot(List(), "ToggleEditMode");
    RunPostedMessages();
    ASSERT_EQ(List().GetItems().size(), 7u);
    ASSERT_EQ(Item(5).mTag.name, "Purple");
    const int rebuilds = mController.mFavoritesRebuilds;
    const int y = Item(5).getY() + 10;
    List().itemDragEnter(At(&source, 10, y, std::string(kRowPresetDrag)));
    List().itemDragMove(At(&source, 10, y, std::string(kRowPresetDrag)));
    List().itemDropped(At(&source, 10, y, std::string(kRowPresetDrag)));
    RunPostedMessages();
    EXPECT_TRUE(TagFile("Purple", &mController).mData.show_in_menu);
    EXPECT_EQ(mController.mFavoritesRebuilds, rebuilds) << "no tag reload follows a drop";
    EXPECT_FALSE(Item(5).mTag.show_in_menu) << "the listed item is the one built before the drop";
}

TEST_F(TagListTest, TheArrowKeysWalkTheTagsThroughTheLikedButton)
{
    TagsListComponent& list = List();
    EXPECT_TRUE(list.onSmartComponentArrowKeyPressed(list.GetLikedButton(), true));
    EXPECT_EQ(list.GetFocusedIndex(), 2) << "up from the liked button: the last tag";
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(list.GetFocusedIndex(), -1) << "down from the last tag: back to the liked button";
    EXPECT_TRUE(list.onSmartComponentArrowKeyPressed(list.GetLikedButton(), false));
    EXPECT_EQ(list.GetFocusedIndex(), 0);
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(list.GetFocusedIndex(), -1);
}

TEST_F(TagListTest, TheCurrentTagHasAFilledDotAndEditModeDrawsTheSwitch)
{
    Click(Item(0));
    RunPostedMessages();
    CallVoidSlot(List(), "ToggleEditMode");
    RunPostedMessages();
    TagDetailComponent& red = Item(0);
    ASSERT_EQ(red.getHeight(), 85);
    juce::Image image(juce::Image::ARGB, red.getWidth(), red.getHeight(), true);
    {
        juce::Graphics graphics(image);
        red.PaintBackground(graphics);
    }
    const int centre = 6 + 85 / 3 / 2;
    EXPECT_EQ(image.getPixelAt(centre, 85 / 3 + 85 / 6).getARGB(), 0xFFE41D1Du) << "the dot is filled";
    EXPECT_EQ(image.getPixelAt(172, 63).getARGB(), 0xFF00FF00u) << "the track of a shown tag, below the knob";
    EXPECT_EQ(image.getPixelAt(165, 45).getARGB(), 0xFFFFFFFFu) << "the knob";
    EXPECT_EQ(Item(1).mIsCurrent, false);
}

//--- Active filter chips

namespace {

// A tile row showing its controller's selection, as the browser's rows do.
class LabelledView : public RecordingView, public IFilterLabelSource
{
public:
    LabelledView(std::string inName, SmartFilledController& inFilter)
        : RecordingView(std::move(inName)), mFilter(inFilter)
    {
    }
    std::vector<std::string> GetChosenLabels() const override
    {
        std::vector<std::string> chosen;
        for (const std::string& label : mAll)
            if (mFilter.GetSelection().contains(label))
                chosen.push_back(label);
        return chosen;
    }
    std::vector<std::string> GetAllLabels() const override { return mAll; }
    bool IsLabelChosen(const std::string& inLabel) const override { return mFilter.GetSelection().contains(inLabel); }
    bool IsLabelDisabled(const std::string& inLabel) const override { return mDisabled == inLabel; }
    SmartFilledController& mFilter;
    std::vector<std::string> mAll;
    std::string mDisabled;
};

class ChipsTest : public LibraryFixture
{
protected:
    ChipsTest()
    {
        mTypes.mAll = {"Bass", "Lead", "Pad"};
        mBanks.mAll = {"Mine", "Factory"};
        mController.mTypesFilter.AddView(&mTypes);
        mController.mBanksFilter.AddView(&mBanks);
        mController.GetActiveFilters().Connect(&mController, nullptr, &mChips);
    }
    void Choose(SmartFilledController& ioFilter, const std::string& inLabel)
    {
        ioFilter.SelectItem(inLabel, true, false, true);
    }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const ActiveFilter& chip : mController.GetActiveFilters().GetFilters())
            labels.push_back(std::to_string(chip.category) + " " + chip.label);
        return labels;
    }

    LabelledView mTypes{"types", mController.mTypesFilter};
    LabelledView mBanks{"banks", mController.mBanksFilter};
    RecordingView mChips{"Active Filters"};
};

} // namespace

TEST_F(ChipsTest, TwoTypesAndABankGiveThreeChipsAndClickingTheSecondLeavesTwo)
{
    Choose(mController.mTypesFilter, "Pad");
    Choose(mController.mBanksFilter, "Mine");
    Choose(mController.mTypesFilter, "Bass");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1 Pad", "4 Mine", "1 Bass"}));
    EXPECT_EQ(mChips.mItems, (std::vector<std::string>{"Pad", "Mine", "Bass"}));

    mController.GetActiveFilters().RemoveAt(1, true);
    EXPECT_FALSE(mController.mBanksFilter.GetSelection().contains("Mine")) << "deselected in its filter";
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1 Pad", "1 Bass"}));
    EXPECT_EQ(mChips.mItems, (std::vector<std::string>{"Pad", "Bass"}));

    mController.GetActiveFilters().RemoveAt(7, true); // no chip there
    EXPECT_EQ(mController.GetActiveFilters().GetFilters().size(), 2u);
}

TEST_F(ChipsTest, ARefreshDropsVanishedChipsWithoutDeselectingAndDeselectsDisabledOnes)
{
    Choose(mController.mTypesFilter, "Pad");
    Choose(mController.mBanksFilter, "Mine");
    Choose(mController.mTypesFilter, "Lead");
    mBanks.mAll = {"Factory"}; // the bank was deleted
    mController.RefreshActiveFilters();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1 Pad", "1 Lead"}));
    EXPECT_TRUE(mController.mBanksFilter.GetSelection().contains("Mine")) << "removed without deselecting";

    mTypes.mDisabled = "Pad";
    mController.RefreshActiveFilters();
    EXPECT_FALSE(mController.mTypesFilter.GetSelection().contains("Pad"));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1 Lead"}));

    mController.GetActiveFilters().RemoveAt(0, true);
    EXPECT_TRUE(Labels().empty());

    try
    {
        ActiveFilter(9, "x", &mController, nullptr);
        ADD_FAILURE() << "no such category";
    }
    catch (const std::runtime_error& inError)
    {
        EXPECT_STREQ(inError.what(), "Filter callback not found");
    }
}

TEST_F(ChipsTest, AVanishedChipBesideADisabledOneLeavesTheOtherFiltersChipsInTheirOrder)
{
    Choose(mController.mTypesFilter, "Pad");
    Choose(mController.mTypesFilter, "Lead");
    Choose(mController.mBanksFilter, "Mine");
    Choose(mController.mBanksFilter, "Factory");
    ASSERT_EQ(Labels(), (std::vector<std::string>{"1 Pad", "1 Lead", "4 Mine", "4 Factory"}));

    // In one refresh: Pad's tile is gone, and deselecting the disabled Lead refreshes the chips again.
    mTypes.mAll = {"Bass", "Lead"};
    mTypes.mDisabled = "Lead";
    mController.RefreshActiveFilters();
    EXPECT_FALSE(mController.mTypesFilter.GetSelection().contains("Lead"));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"4 Mine", "4 Factory"}));
    EXPECT_EQ(mChips.mItems, (std::vector<std::string>{"Mine", "Factory"}));
}

// The characteristics show one row per kind: a chip is judged by the row that holds its value, so a
// value chosen in one row keeps its chip while the other rows are brought in line.
TEST_F(ChipsTest, ValuesChosenInTwoRowsOfOneFilterKeepTheirChipsAndTheirOrder)
{
    LabelledView moods{"moods", mController.mCharacteristicsFilter};
    LabelledView genres{"genres", mController.mCharacteristicsFilter};
    moods.mAll = {"Warm", "Bright"};
    genres.mAll = {"Jazz", "Rock"};
    mController.mCharacteristicsFilter.AddGroupView({"Characteristics", &moods});
    mController.mCharacteristicsFilter.AddGroupView({"Genres", &genres});

    Choose(mController.mCharacteristicsFilter, "Jazz");
    Choose(mController.mBanksFilter, "Mine");
    Choose(mController.mCharacteristicsFilter, "Warm");
    mController.RefreshActiveFilters();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"3 Jazz", "4 Mine", "3 Warm"}));
    EXPECT_EQ(mChips.mItems, (std::vector<std::string>{"Jazz", "Mine", "Warm"}));

    // A value gone from every row loses its chip; a disabled one is deselected in its own row.
    genres.mAll = {"Rock"};
    moods.mDisabled = "Warm";
    mController.RefreshActiveFilters();
    EXPECT_TRUE(mController.mCharacteristicsFilter.GetSelection().contains("Jazz")) << "removed without deselecting";
    EXPECT_FALSE(mController.mCharacteristicsFilter.GetSelection().contains("Warm"));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"4 Mine"}));
    mController.mCharacteristicsFilter.ClearViews();
}

//--- The look of the tag list

namespace {

class TagListPicture : public UserPresetsViewFixture
{
protected:
    TagListPicture()
    {
        for (const JsonData::Tag& tag : kDefaultTags)
            TagFile(tag.name, &mController).Save(true);
        Build(R"(<button title="Liked Sounds Button" x="0" y="0" w="60" h="10"/>
                 <tagslistcomponent title="Tags List" x="0" y="10" w="120" h="10" item-h="24" item-spacing="2"
                                    tag-icon-x="4" switch-color="FF2E8B57" item-active-color="FF303040"
                                    text-color="FFDDDDDD" text-color-active="FFFFFFFF"/>)");
    }
};

} // namespace

TEST_F(TagListPicture, CurrentTagDotsAndTheEditModeSwitches)
{
    auto& list = Get<TagsListComponent>("Tags List");
    Click(*list.GetItems()[1]);
    RunPostedMessages();
    CallVoidSlot(list, "ToggleEditMode");
    RunPostedMessages();
    Click(*list.GetItems()[2]); // hides Yellow from the menus: its switch turns grey
    ASSERT_EQ(list.GetItems().size(), 7u);
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(list, "tag-list-edit-mode"));
}
