// The tags controller: which tags it lists, when it reloads, how it edits tag files, what reaches its
// view (only later, and never once the view or the controller has gone), and the tag icons.

#include "basictools/testing/FailingReads.h"
#include "jucevelmoralib/src/core/Json/TagFile.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/core/LibraryFixture.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/fsuid.h>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

using Velmora::Testing::RunPostedMessages;

namespace {

class RecordingTagView : public TagsController::IView
{
public:
    void Refresh(bool inRebuild) override { mCalls.push_back(inRebuild ? "rebuild" : "states"); }
    void SetHighlightedIndex(int inIndex) override { mCalls.push_back("highlight " + std::to_string(inIndex)); }
    void RefreshItemStates() override { mCalls.push_back("item states"); }
    std::vector<std::string> mCalls;
};

class TagsControllerTest : public LibraryFixture
{
protected:
    TagsControllerTest()
    {
        juce::MessageManager::getInstance();
        for (const JsonData::Tag& tag : kDefaultTags)
            TagFile(tag.name, &mController).Save(true);
        RunPostedMessages();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& tag : mTags.GetTags())
            names.push_back(tag.name);
        return names;
    }

    TagsController mTags{&mController};
};

} // namespace

TEST_F(TagsControllerTest, ListsMenuTagsOrEveryTagInEditModeAndNamesTheCurrentOne)
{
    mTags.GetMenuTags();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Red", "Orange", "Yellow"}));
    EXPECT_EQ(mTags.GetTags()[0], (TagsController::TagInfo{"Red", "Red", "E41D1D", true}));

    mTags.SetCurrentTag("Liked", true);
    EXPECT_EQ(mTags.GetCurrentTagDisplayName(), "Liked");
    mTags.SetCurrentTag("", false);
    EXPECT_EQ(mTags.GetCurrentTagDisplayName(), "");

    Model().SetTagDisplayName(Model().GetTagKey("Blue"), "Bass");
    mTags.SetCurrentTag("Blue", false);
    EXPECT_EQ(mTags.GetCurrentTagDisplayName(), "") << "hidden from menus";
    mTags.SetEditMode(true);
    mTags.GetMenuTags();
    EXPECT_EQ(Names().size(), 7u);
    EXPECT_EQ(mTags.GetCurrentTagDisplayName(), "Bass");

    // The switch reads as atoi does: the number its text begins with.
    Model().GetDatabase().execute("UPDATE Tags_V2 SET show_in_menu = '1 (shown)' WHERE name = 'Gray'");
    mTags.GetMenuTags();
    ASSERT_EQ(Names().size(), 7u);
    EXPECT_TRUE(mTags.GetTags()[6].show_in_menu) << mTags.GetTags()[6].name;
    EXPECT_FALSE(mTags.GetTags()[5].show_in_menu) << mTags.GetTags()[5].name;
}

TEST_F(TagsControllerTest, TaggingEditsTheFileAndReloadsOnlyWhenAHiddenTagAppears)
{
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    const std::string lead = AddPreset("Tessary V2/User/Mine/Lead");
    RecordingTagView view;
    mTags.SetView(&view);
    RunPostedMessages();

    mTags.AddPresetsToTag({pad, lead}, "Red");
    RunPostedMessages();
    EXPECT_EQ(mController.mFavoritesRebuilds, 0);
    EXPECT_TRUE(view.mCalls.empty());
    EXPECT_EQ(TagFile("Red", &mController).mData.presets.size(), 2u);

    mTags.AddPresetsToTag({pad}, "Purple");
    EXPECT_EQ(mController.mFavoritesRebuilds, 1);
    EXPECT_TRUE(view.mCalls.empty()) << "the view hears of it only later";
    RunPostedMessages();
    EXPECT_EQ(view.mCalls, (std::vector<std::string>{"rebuild"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Red", "Orange", "Yellow", "Purple"}));
    mTags.AddPresetsToTag({lead}, "Purple");
    EXPECT_EQ(mController.mFavoritesRebuilds, 1);

    mTags.RemovePresetsFromTag({pad, lead}, "Purple");
    EXPECT_TRUE(TagFile("Purple", &mController).mData.presets.empty());
    EXPECT_EQ(Select("SELECT show_in_menu FROM Tags_V2 WHERE name = 'Purple'"), (Rows{{"1"}}));

    // A rename onto a path the tag lists leaves one entry; a plain rename keeps the date.
    const std::string moved = mLibrary + "/Tessary V2/User/Mine/Moved";
    std::filesystem::rename(pad, moved);
    Model().UpdatePresetFilePath(pad, moved);
    const uint64_t date = TagFile("Red", &mController).mData.presets[0].date_added;
    mTags.RenamePresetInTag(pad, moved, "Red");
    mTags.RenamePresetInTag(lead, moved, "Red");
    const TagFile red("Red", &mController);
    ASSERT_EQ(red.mData.presets.size(), 1u);
    EXPECT_EQ(red.mData.presets[0].path, "/Tessary V2/User/Mine/Moved");
    EXPECT_EQ(red.mData.presets[0].name, "Pad");
    EXPECT_EQ(red.mData.presets[0].date_added, date);

    mTags.AddPresetsToTag({pad}, "Liked"); // not a tag file: logged, nothing thrown
    EXPECT_TRUE(mLog.Contains("[TagsController::AddPresetsToTag] Tag Liked not defined."));
}

TEST_F(TagsControllerTest, PostedRefreshesFindTheViewOfTheirTimeOrNothing)
{
    RecordingTagView view;
    mTags.SetView(&view);
    mTags.SetCurrentTag("Red", false);
    mTags.HighlightTag("Orange");
    mTags.HighlightTag("Purple");
    EXPECT_EQ(view.mCalls, (std::vector<std::string>{"highlight 1", "item states", "highlight -1", "item states"}));
    view.mCalls.clear();
    RunPostedMessages();
    EXPECT_EQ(view.mCalls, (std::vector<std::string>{"states"}));

    view.mCalls.clear();
    mTags.Reload();
    mTags.SetView(nullptr);
    RunPostedMessages();
    EXPECT_TRUE(view.mCalls.empty());

    // Chosen with the focus asked for, the tag hands the keyboard to the result list once the view
    // has refreshed; without it the focus stays where it is.
    FakeBrowserView browser;
    browser.Add("Grid Packs Filter");
    browser.Add("List Types Filter");
    mController.setBrowserComponent(&browser);
    mTags.SetView(&view);
    RunPostedMessages();
    view.mCalls.clear();
    browser.mSteps.clear();
    mTags.SetCurrentTag("Orange", false);
    RunPostedMessages();
    EXPECT_TRUE(browser.mSteps.empty());
    mTags.SetCurrentTag("Red", true);
    EXPECT_TRUE(browser.mSteps.empty()) << "only once the refresh runs";
    RunPostedMessages();
    EXPECT_EQ(view.mCalls, (std::vector<std::string>{"states", "states"}));
    EXPECT_EQ(browser.mSteps, (std::vector<std::string>{"focus results"}));
    mTags.SetView(nullptr);
    mController.ClearPresetBrowserView();
    view.mCalls.clear();

    auto shortLived = std::make_unique<TagsController>(&mController);
    shortLived->SetView(&view);
    shortLived->Reload();
    shortLived.reset();
    RunPostedMessages();
    EXPECT_TRUE(view.mCalls.empty());
}

TEST(TagIcon, ARingOrADiscOfTheColour)
{
    const juce::Image ring = TagsController::CreateTagIcon("FFFFFF", false);
    ASSERT_EQ(ring.getWidth(), 100);
    EXPECT_EQ(ring.getPixelAt(50, 12).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(ring.getPixelAt(50, 88).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(ring.getPixelAt(50, 50).getAlpha(), 0);
    EXPECT_EQ(ring.getPixelAt(2, 50).getAlpha(), 0);

    const juce::Image disc = TagsController::CreateTagIcon("E41D1D", true);
    EXPECT_EQ(disc.getPixelAt(50, 50).getARGB(), 0xFFE41D1Du);
    EXPECT_EQ(disc.getPixelAt(50, 1).getAlpha(), 255);
    EXPECT_EQ(disc.getPixelAt(2, 2).getAlpha(), 0);
    EXPECT_THROW(TagsController::CreateTagIcon("not a colour", true), std::exception);
}

// A tag file whose read fails for a moment: tagging is refused, the user's file and the tag's rows
// stay, and the next tagging reads the file whole.
TEST_F(TagsControllerTest, TaggingAfterAFailedReadLosesNoTaggedPreset)
{
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    const std::string lead = AddPreset("Tessary V2/User/Mine/Lead");
    mTags.AddPresetsToTag({pad}, "Red");
    const std::string path = TagFile("Red", &mController).GetPath();
    const std::string before = ReadText(path);
    const std::string rowsOfRed = "SELECT pi.name FROM Preset_Tags_V2 pt JOIN Preset_Id pi ON pi.key_id = "
                                  "pt.preset_key JOIN Tags_V2 t ON t.key_id = pt.tag_key WHERE t.name = 'Red' "
                                  "ORDER BY pi.name";
    {
        Velmora::Testing::FailingReads failing(path);
        mTags.AddPresetsToTag({lead}, "Red");
    }
    RunPostedMessages();
    EXPECT_TRUE(mLog.Contains("Not saved: " + path + " could not be read"));
    EXPECT_EQ(ReadText(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".invalid"));
    EXPECT_EQ(Select(rowsOfRed), (Rows{{"Pad"}}));

    mTags.AddPresetsToTag({lead}, "Red");
    EXPECT_EQ(TagFile("Red", &mController).mData.presets.size(), 2u);
    EXPECT_EQ(Select(rowsOfRed), (Rows{{"Lead"}, {"Pad"}}));
}

// A tag whose rows cannot be rebuilt stays as its file keeps it: a hidden tag that was to get its
// first preset is not listed once the tags are read again.
TEST_F(TagsControllerTest, ATagWhoseRowsCannotBeRebuiltIsListedAsItsFileKeepsIt)
{
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    std::vector<PresetBrowserController::Notice> told;
    mController.SetNoticeSink([&](const PresetBrowserController::Notice& inNotice) { told.push_back(inNotice); });
    Model().GetDatabase().execute("CREATE TRIGGER refuse BEFORE INSERT ON Preset_Tags_V2 BEGIN SELECT RAISE(ABORT, "
                                  "'refused'); END");
    mTags.AddPresetsToTag({pad}, "Purple");
    EXPECT_EQ(mController.mFavoritesRebuilds, 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].mTitle, "Tag Not Changed");

    mTags.Reload();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Red", "Orange", "Yellow"}));
    EXPECT_FALSE(TagFile("Purple", &mController).mData.show_in_menu);
}

// A tag whose file cannot be written says so, and the library's rows keep to what the file holds:
// the preset is not listed under the tag only until the next start forgets it.
TEST_F(TagsControllerTest, ATagWhoseFileCannotBeWrittenTellsTheUserAndItsRowsFollowTheFile)
{
    namespace fs = std::filesystem;
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    const std::string lead = AddPreset("Tessary V2/User/Mine/Lead");
    mTags.AddPresetsToTag({pad}, "Red");
    std::vector<PresetBrowserController::Notice> told;
    mController.SetNoticeSink([&](const PresetBrowserController::Notice& inNotice) { told.push_back(inNotice); });
    const std::string path = TagFile("Red", &mController).GetPath();
    const std::string before = ReadText(path);
    const std::string rowsOfRed = "SELECT pi.name FROM Preset_Tags_V2 pt JOIN Preset_Id pi ON pi.key_id = "
                                  "pt.preset_key JOIN Tags_V2 t ON t.key_id = pt.tag_key WHERE t.name = 'Red' "
                                  "ORDER BY pi.name";
    const fs::path tags = TagFile::GetTagsFolder(&Model());
    // The library open to anyone (root's group stays this thread's) but the tags' folder, writable by
    // no one; this thread then loses root's right to write anywhere.
    constexpr fs::perms kOpen = fs::perms::group_all | fs::perms::others_all;
    fs::permissions(mFolder.Path(), kOpen, fs::perm_options::add);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mFolder.Path()))
        fs::permissions(entry.path(), kOpen, fs::perm_options::add);
    constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(tags, kWrite, fs::perm_options::remove);
    const int previous = ::setfsuid(65534);
    mTags.AddPresetsToTag({lead}, "Red");
    ::setfsuid(static_cast<uid_t>(previous));
    fs::permissions(tags, fs::perms::owner_write, fs::perm_options::add);
    RunPostedMessages();

    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].mTitle, "Tag Not Changed");
    EXPECT_EQ(told[0].mText, "The tag \"Red\" could not be written in " + tags.string() + ": it stays as it was.");
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(Select(rowsOfRed), (Rows{{"Pad"}}));
}
