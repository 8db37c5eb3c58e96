// The playlist views over a real playlist controller: the editor's rows, selection, delete prompt
// and drops; the playlists menu's drop positions, hover opening, preset drops and export; the live
// panel's stepping and signals.

#include "jucevelmoralib/src/core/Json/TagFile.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistComponent.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistLivePanel.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistsMenu.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsListComponent.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "jucevelmoralib/tests/widgets/UserPresetsViewSupport.h"
#include "ziptool/src/ZipTool.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
using Velmora::Testing::RunPostedMessages;
namespace DeclarativeUI = Velmora::DeclarativeUI;
namespace fs = std::filesystem;

namespace {

class PlaylistViewsTest : public UserPresetsViewFixture
{
protected:
    PlaylistViewsTest()
    {
        mPad = AddPreset("Tessary V2/User/Mine/Pad");
        mLead = AddPreset("Tessary V2/User/Mine/Lead");
        mBass = AddPreset("Tessary V2/User/Mine/Bass");
    }
    // A playlist whose songs hold the presets, in order; the first song is named first.
    void MakePlaylist(const std::string& inName,
                      const std::vector<std::pair<std::string, std::vector<std::string>>>& inSongs)
    {
        std::string name = inName;
        std::string error;
        ASSERT_TRUE(Playlists().CreatePlaylist(name, error, false, {})) << error;
        for (const auto& [song, presets] : inSongs)
        {
            ASSERT_TRUE(Playlists().AddSong(inName, song, error, false)) << error;
            std::vector<DraggedPreset> dragged;
            for (const std::string& path : presets)
                dragged.push_back({path, {}});
            Playlists().AppendPresets(dragged, inName, -1);
        }
    }
    std::vector<std::string> RowTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& row : const_cast<PlaylistViewsTest*>(this)->Playlists().GetRows())
            texts.push_back(row.isSong ? "[" + row.songName + "]" : row.entry.name);
        return texts;
    }

    std::string mPad;
    std::string mLead;
    std::string mBass;
};

class EditorTest : public PlaylistViewsTest
{
protected:
    // The editor, with what else the test shows beside it.
    void BuildEditor(const std::string& inBeside = "")
    {
        Build(R"(<zoomablecomponent title="PL Zoomable" x="0" y="0" w="300" h="200" attached_comp="PL">
                   <playlistcomponent title="PL" x="0" y="0" w="300" h="10" item-h="20"/>
                 </zoomablecomponent>
                 <label title="PL Current Playlist Name" x="0" y="210" w="100" h="10"/>)" +
              inBeside);
    }
    PlaylistComponent& Editor() { return Get<PlaylistComponent>("PL"); }
    DeclarativeUI::SmartComponent& Row(size_t inIndex) { return *Editor().GetItems()[inIndex]; }
    // The editor's rows as they read: songs in brackets.
    std::vector<std::string> ShownRows()
    {
        std::vector<std::string> shown;
        for (const auto& item : Editor().GetItems())
            if (const auto* preset = dynamic_cast<const PresetsDetailComponent*>(item.get()))
                shown.push_back(preset->mEntry.name);
            else
                shown.push_back("[" + item->GetText() + "]");
        return shown;
    }
};

} // namespace

TEST_F(EditorTest, RowsFollowTheControllersRowsWithPresetNumbersPerSong)
{
    MakePlaylist("Gig", {{"A", {mPad, mLead}}, {"B", {}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    ASSERT_EQ(Editor().GetItems().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Row(i).getName().toStdString(), "PL_Item_" + std::to_string(i));
    EXPECT_NE(dynamic_cast<SongDetailComponent*>(&Row(0)), nullptr);
    EXPECT_NE(dynamic_cast<SongDetailComponent*>(&Row(3)), nullptr);
    EXPECT_EQ(dynamic_cast<PresetsDetailComponent&>(Row(1)).mEntry.idx + 1, 1);
    EXPECT_EQ(dynamic_cast<PresetsDetailComponent&>(Row(2)).mEntry.idx + 1, 2);
    EXPECT_EQ(Row(3).getY(), 60);
    EXPECT_EQ(Editor().getHeight(), 80);
    EXPECT_EQ(Get<DeclarativeUI::SmartComponent>("PL Current Playlist Name").GetText(), "Gig");

    // A click on a preset row loads it; a click on a song row only selects it.
    Click(Row(2));
    EXPECT_EQ(Playlists().GetCurrentRow(), 2);
    Click(Row(0));
    EXPECT_EQ(Editor().GetSelectedIndices(), (std::set<int>{0}));
    EXPECT_EQ(Editor().GetSelectionKind(), 2);
    EXPECT_EQ(Playlists().GetCurrentRow(), 2);
}

TEST_F(EditorTest, DeletingThreeSelectedPresetsAsksWithTheirCountThenDeletesThem)
{
    MakePlaylist("Gig", {{"A", {mPad, mLead, mBass}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    Click(Row(1), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    Click(Row(3), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    ASSERT_EQ(Editor().GetSelectedIndices(), (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(Editor().keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    MessagePopup& popup = Message();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.mMessage->GetText(), "Are you sure you want to delete 3 Presets ?\n");
    ASSERT_TRUE(popup.mButtons[0].mCallback);
    popup.mButtons[0].mCallback();
    RunPostedMessages();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[A]"}));
}

// The row that takes the place of the deleted loaded preset is not the loaded one: the arrow keys
// find no loaded row to step from and load nothing.
TEST_F(EditorTest, DeletingTheLoadedPresetLeavesTheArrowKeysNoRowToStepFrom)
{
    MakePlaylist("Gig", {{"A", {mPad, mLead, mBass}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    Click(Row(1));
    ASSERT_EQ(Playlists().GetCurrentRow(), 1);
    const size_t loads = mController.mLoads.size();
    EXPECT_TRUE(Editor().keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    ASSERT_TRUE(Message().mButtons[0].mCallback);
    Message().mButtons[0].mCallback();
    RunPostedMessages();
    ASSERT_EQ(RowTexts(), (std::vector<std::string>{"[A]", "Lead", "Bass"}));
    EXPECT_FALSE(Editor().keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(mController.mLoads.size(), loads);
    EXPECT_EQ(Playlists().GetCurrentRow(), -1);
}

// The loaded preset stays lit in its own playlist: another playlist opened from the menu, a song of it
// deleted there, and the loaded one's playlist opened again lights its row as before.
TEST_F(EditorTest, TheLoadedPresetIsLitAgainWhenItsPlaylistIsOpenedAgain)
{
    MakePlaylist("Gig", {{"A", {mPad, mLead}}});
    MakePlaylist("Other", {{"B", {mBass}}, {"C", {mPad}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor(R"(<playlistsmenu title="Playlist Titles" x="0" y="300" w="200" h="10" item-h="20"/>)");
    auto& menu = Get<PlaylistsMenu>("Playlist Titles");
    ASSERT_EQ(menu.GetItems().size(), 2u);
    const auto lit = [&]
    {
        std::vector<size_t> rows;
        for (size_t i = 0; i < Editor().GetItems().size(); ++i)
            if (dynamic_cast<Button&>(Row(i)).IsToggled())
                rows.push_back(i);
        return rows;
    };
    Click(Row(2));
    ASSERT_EQ(lit(), (std::vector<size_t>{2}));

    Click(*menu.GetItems()[1]);
    RunPostedMessages();
    ASSERT_EQ(RowTexts(), (std::vector<std::string>{"[B]", "Bass", "[C]", "Pad"}));
    EXPECT_TRUE(lit().empty());
    Click(Row(0));
    EXPECT_TRUE(Editor().keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    ASSERT_TRUE(Message().mButtons[0].mCallback);
    Message().mButtons[0].mCallback();
    RunPostedMessages();
    ASSERT_EQ(RowTexts(), (std::vector<std::string>{"[C]", "Pad"}));
    EXPECT_TRUE(lit().empty());

    Click(*menu.GetItems()[0]);
    RunPostedMessages();
    ASSERT_EQ(RowTexts(), (std::vector<std::string>{"[A]", "Pad", "Lead"}));
    EXPECT_EQ(lit(), (std::vector<size_t>{2}));
}

// Command with C, D and V as the toolkit hands them over: here the letter is only the key code, the
// text being the control character; elsewhere the text names it.
TEST_F(EditorTest, CopyDuplicateAndPasteKeysWorkAsTheToolkitDeliversThem)
{
    MakePlaylist("Gig", {{"A", {mPad, mLead}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
    struct Case
    {
        const char* mWhat;
        size_t mClicked;
        juce::KeyPress mKey;
        bool mUsed;
        std::vector<std::string> mRows;
    };
    const Case cases[] = {
        {"Ctrl+C copies Pad", 1, juce::KeyPress('c', kCtrl, 0x03), true, {"[A]", "Pad", "Lead"}},
        {"Ctrl+V pastes it behind Lead", 2, juce::KeyPress('v', kCtrl, 0x16), true, {"[A]", "Pad", "Lead", "Pad"}},
        {"Ctrl+Shift+D duplicates Lead",
         2,
         juce::KeyPress('D', kCtrl | juce::ModifierKeys::shiftModifier, 0x04),
         true,
         {"[A]", "Pad", "Lead", "Lead", "Pad"}},
        {"Command+d as text", 1, juce::KeyPress('D', kCtrl, 'd'), true, {"[A]", "Pad", "Pad", "Lead", "Lead", "Pad"}},
        {"Ctrl+X is no command",
         1,
         juce::KeyPress('x', kCtrl, 0x18),
         false,
         {"[A]", "Pad", "Pad", "Lead", "Lead", "Pad"}},
        {"d without Command", 1, juce::KeyPress('d', 0, 'd'), false, {"[A]", "Pad", "Pad", "Lead", "Lead", "Pad"}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.mWhat);
        Click(Row(row.mClicked));
        ASSERT_EQ(Editor().GetSelectedIndices(), (std::set<int>{static_cast<int>(row.mClicked)}));
        EXPECT_EQ(Editor().keyPressed(row.mKey), row.mUsed);
        RunPostedMessages();
        EXPECT_EQ(ShownRows(), row.mRows);
    }
}

// A Command-click that takes the focused row out of the selection leaves no focused row: the
// prompt, the delete and the copy act on the rows still selected.
TEST_F(EditorTest, WithoutAFocusedRowTheCommandsActOnTheRowsStillSelected)
{
    struct Case
    {
        std::vector<size_t> mCommandClicks; // after a plain click on Pad
        const char* mMessage;
        std::vector<std::string> mClipboard;
        std::vector<std::string> mRowsLeft;
    };
    const Case cases[] = {
        {{2, 3, 3}, "Are you sure you want to delete 2 Presets ?\n", {"Pad", "Lead"}, {"[A]", "Bass"}},
        {{2, 2}, "Are you sure you want to delete 1 Preset ?\n", {"Pad"}, {"[A]", "Lead", "Bass"}},
    };
    MakePlaylist("Gig", {{"A", {mPad, mLead, mBass}}});
    MakePlaylist("Set", {{"A", {mPad, mLead, mBass}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.mMessage);
        Playlists().SetPlaylist(&row == cases ? "Gig" : "Set");
        ASSERT_EQ(ShownRows(), (std::vector<std::string>{"[A]", "Pad", "Lead", "Bass"}));
        Click(Row(1));
        for (const size_t clicked : row.mCommandClicks)
            Click(Row(clicked), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
        ASSERT_FALSE(Editor().GetSelectedIndices().empty());

        EXPECT_TRUE(Editor().keyPressed(juce::KeyPress('C', juce::ModifierKeys::ctrlModifier, 'c')));
        std::vector<std::string> copied;
        for (const PlaylistRow& clip : Playlists().GetClipboardRows())
            copied.push_back(clip.entry.name);
        EXPECT_EQ(copied, row.mClipboard);

        EXPECT_TRUE(Editor().keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
        EXPECT_EQ(Message().mMessage->GetText(), row.mMessage);
        ASSERT_TRUE(Message().mButtons[0].mCallback);
        Message().mButtons[0].mCallback();
        RunPostedMessages();
        EXPECT_EQ(ShownRows(), row.mRowsLeft);
    }
}

// Deleting the loaded preset from the playlist by its slot shows its row as the only one selected,
// so that a cancel leaves the highlight on the row the keys then act on.
TEST_F(EditorTest, TheDeleteLoadedPresetSlotShowsTheRowItAsksAbout)
{
    MakePlaylist("Gig", {{"A", {mPad, mLead, mBass}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    Click(Row(2));
    Click(Row(3), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ(Editor().GetSelectedIndices(), (std::set<int>{2, 3}));
    CallVoidSlot(Editor(), "DeleteSelectedPresets");
    EXPECT_EQ(Message().mMessage->GetText(), "Are you sure you want to delete 1 Preset ?\n");
    std::vector<bool> lit;
    for (const auto& item : Editor().GetItems())
        lit.push_back(dynamic_cast<const Button&>(*item).IsToggled());
    EXPECT_EQ(lit, (std::vector<bool>{false, false, true, false}));
    ASSERT_TRUE(Message().mButtons[0].mCallback);
    Message().mButtons[0].mCallback();
    RunPostedMessages();
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"[A]", "Pad", "Bass"}));
}

// The name popups as the user opens them (the add button's slot, a double click, the row menu's
// Rename), typed into and confirmed: the popup's title and starting text, the rows read again from
// the playlist's file, the signal that names the loaded preset's new name, and a refused name.
TEST_F(EditorTest, TheNamePopupsAddAndRenameAndTheRowsShowTheNewNames)
{
    MakePlaylist("Gig", {{"Song 1", {mPad, mLead}}, {"Song 2", {mBass}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    Click(Row(1));
    ASSERT_EQ(Playlists().GetCurrentRow(), 1);
    std::vector<std::string> renamed;
    Listen<void(const std::string&)>(Editor(), "RenamePresetDone",
                                     [&](const std::string& inName) { renamed.push_back(inName); });
    const auto doubleClick = [this](size_t inRow)
    {
        const juce::Point<float> at(10.0f, 5.0f);
        Row(inRow).mouseDoubleClick(
            Velmora::Testing::MakeMouseEvent(Row(inRow), at, juce::ModifierKeys::leftButtonModifier, at));
    };
    struct Case
    {
        const char* mWhat;
        std::function<void()> mOpen;
        const char* mTitle;
        const char* mDefault;
        const char* mTyped;
        std::vector<std::string> mRows;
        std::vector<std::string> mRenamed;
    };
    const Case cases[] = {
        {"the add button's slot",
         [&] { CallVoidSlot(Editor(), "CreateNewSong"); },
         "New Song",
         "Song 3",
         "Encore",
         {"[Song 1]", "Pad", "Lead", "[Song 2]", "Bass", "[Encore]"},
         {}},
        {"a double click on a song row",
         [&] { doubleClick(3); },
         "Rename Song",
         "Song 2",
         "Finale",
         {"[Song 1]", "Pad", "Lead", "[Finale]", "Bass", "[Encore]"},
         {}},
        {"a double click on the loaded preset",
         [&] { doubleClick(1); },
         "Rename Preset",
         "Pad",
         "Warm Pad",
         {"[Song 1]", "Warm Pad", "Lead", "[Finale]", "Bass", "[Encore]"},
         {"Warm Pad"}},
        {"a double click on another preset",
         [&] { doubleClick(2); },
         "Rename Preset",
         "Lead",
         "Big Lead",
         {"[Song 1]", "Warm Pad", "Big Lead", "[Finale]", "Bass", "[Encore]"},
         {"Warm Pad"}},
        {"Rename in a song row's menu",
         [&]
         {
             mMenuAnswer = 2;
             Click(Row(0), juce::ModifierKeys::rightButtonModifier);
         },
         "Rename Song",
         "Song 1",
         "Song 1b",
         {"[Song 1b]", "Warm Pad", "Big Lead", "[Finale]", "Bass", "[Encore]"},
         {"Warm Pad"}},
    };
    TextInputPopup& popup = TextInput();
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.mWhat);
        row.mOpen();
        RunPostedMessages();
        ASSERT_TRUE(popup.isVisible());
        EXPECT_EQ(popup.mTitle->GetText(), row.mTitle);
        EXPECT_EQ(CurrentText(*popup.mTextBox), row.mDefault);
        popup.mTextBox->SetTextBoxText(row.mTyped);
        popup.OnReturnKey(popup.mTextBox);
        EXPECT_FALSE(popup.isVisible());
        RunPostedMessages();
        EXPECT_EQ(ShownRows(), row.mRows);
        EXPECT_EQ(renamed, row.mRenamed);
    }

    // A name the playlist has already: the popup closes on the controller's error, nothing changes.
    doubleClick(3);
    RunPostedMessages();
    popup.mTextBox->SetTextBoxText("Encore");
    popup.OnReturnKey(popup.mTextBox);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(Message().isVisible());
    EXPECT_EQ(Message().mTitle->GetText(), "Error");
    EXPECT_EQ(Message().mMessage->GetText(), "This song already exists");
    EXPECT_EQ(ShownRows(), cases[4].mRows);
}

TEST_F(EditorTest, PresetsDroppedFromAListLandBehindTheDropRowAndUnreadableOnesAreLeftOut)
{
    MakePlaylist("Gig", {{"A", {mPad, mLead}}, {"B", {mBass}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    const std::string keys = AddPreset("Tessary V2/User/Mine/Keys");
    const std::string strings = AddPreset("Tessary V2/User/Mine/Strings");
    FakePresetSource source;
    source.SetExplicitPresets({{keys, {}}, {mLibrary + "/Tessary V2/User/Mine/Gone", {}}, {strings, {}}});
    const auto at = At(&source, 10, 35, std::string(kRowPresetDrag)); // lower half of row 1
    ASSERT_TRUE(Editor().isInterestedInDragSource(at));
    Editor().itemDragMove(at);
    EXPECT_EQ(Editor().GetDropRow(), 0) << "the song row of the hovered preset shows highlighted";
    EXPECT_TRUE(Editor().GetDraggingLine().isVisible());
    Editor().itemDropped(at);
    RunPostedMessages();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[A]", "Pad", "Keys", "Strings", "Lead", "[B]", "Bass"}));
    EXPECT_FALSE(Editor().GetDraggingLine().isVisible());
    EXPECT_FALSE(Editor().IsDragOver());

    // Drags out of another playlist editor are refused.
    PlaylistComponent other("Other", nullptr);
    EXPECT_FALSE(Editor().isInterestedInDragSource(At(&other, 10, 35, std::string(kDragPresetsFromPlaylists))));
}

TEST_F(EditorTest, RowsOfAPlaylistLeftDuringTheDragArePastedAndSongDropsSnapToSongRows)
{
    MakePlaylist("Gig", {{"A", {mPad, mLead}}, {"B", {mBass}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    // The clipboard holds row 2 of a drag that began in another playlist (none here): a drop in the
    // lower half of the last row pastes a copy behind it.
    Click(Row(2));
    Playlists().CopyRowsToClipboard(Editor().GetSelectedIndices());
    Editor().itemDragMove(At(&Editor(), 10, 95, std::string(kDragPresetsFromPlaylists)));
    EXPECT_EQ(Editor().GetDraggingLine().getY(), 97) << "the line is kept inside the view";
    Editor().MoveDraggedItems(Editor().GetDropIndex(At(&Editor(), 10, 95, "")));
    Editor().itemDragExit(At(&Editor(), 10, 95, ""));
    RunPostedMessages();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[A]", "Pad", "Lead", "[B]", "Bass", "Lead"}));

    // A song dragged over the middle of song A lands before whichever song row is nearer.
    Click(Row(3));
    ASSERT_EQ(Editor().GetSelectionKind(), 2);
    Editor().itemDragMove(At(&Editor(), 10, 5, ""));
    EXPECT_EQ(Editor().GetDropIndex(At(&Editor(), 10, 22, "")), -1) << "nearer to A's top than to B's";
    EXPECT_EQ(Editor().GetDropIndex(At(&Editor(), 10, 50, "")), 2) << "nearer to B's top";
    Editor().itemDragExit(At(&Editor(), 10, 50, ""));
    EXPECT_FALSE(Editor().IsDragOver());
}

TEST_F(EditorTest, DeferredStepsSkipAnEmptySelectionAndAViewThatWent)
{
    MakePlaylist("Gig", {{"A", {mPad, mLead}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    Click(Row(1));
    Playlists().CopyRowsToClipboard({1});
    Editor().DuplicateCurrentSelection();
    Editor().OnSelectedRowChanged(-1); // the selection empties before the posted step runs
    RunPostedMessages();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[A]", "Pad", "Lead"}));

    Editor().PasteItems(0);
    root.ClearChildEntries(); // the editor goes before its paste runs
    RunPostedMessages();
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[A]", "Pad", "Lead"}));
}

// On the desktop: a right click on a row opens a real menu window; a drag of 6 pixels starts nothing.
// (A drag itself needs the pointer really held, which no test can give JUCE.)
TEST_F(EditorTest, OnTheDesktopTheRowMenuOpensAWindow)
{
    Velmora::Testing::DesktopLock lock;
    MakePlaylist("Gig", {{"A", {mPad, mLead}}, {"B", {mBass}}});
    Playlists().SetPlaylist("Gig");
    BuildEditor();
    root.addToDesktop(0);
    root.setVisible(true);
    RunPostedMessages();

    DeclarativeUI::SmartComponent& lead = Row(2);
    const juce::Point<float> press(10.0f, 10.0f);
    Editor().onSmartComponentMouseDrag(&lead,
                                       Velmora::Testing::MakeMouseEvent(lead, press.translated(0.0f, 6.0f),
                                                                        juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_FALSE(root.isDragAndDropActive());
    EXPECT_TRUE(Playlists().GetClipboardRows().empty()) << "nothing was taken for a drag";

    // The scripted runner hands the menu on to JUCE's own, inside the editor as a host shows it.
    JuceVelmoraLib::SetMenuPickRunner(
        [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options& inOptions, std::function<void(int)> inDone)
        {
            mMenus.push_back(ItemTexts(inMenu));
            inMenu.showMenuAsync(inOptions.withParentComponent(&root), std::move(inDone));
        });
    Click(Row(1), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(mMenus[0], (std::vector<std::string>{"Rename", "Copy", "Paste (off)", "Delete", "Duplicate"}));
    juce::Component* window = nullptr;
    for (juce::Component* child : root.getChildren())
        if (child->getName() == "menu")
            window = child;
    ASSERT_NE(window, nullptr) << "the menu's window";
    EXPECT_GT(window->getNumChildComponents(), 0);
    juce::PopupMenu::dismissAllActiveMenus();
    Velmora::Testing::PumpFor(std::chrono::milliseconds(100));
    root.removeFromDesktop();
}

// The playlist menu of the editor offers the four playlist commands, then what the controller adds,
// and each command announces itself through its signal.
TEST_F(PlaylistViewsTest, ThePlaylistMenuTakesTheControllersEntriesAndAnnouncesTheChoice)
{
    class SharingController : public PlaylistController
    {
    public:
        using PlaylistController::PlaylistController;
        void AddPlaylistMenuEntries(juce::PopupMenu& ioMenu, PopupsHelper&, const std::string& inPlaylist) override
        {
            ioMenu.addItem(100, "Share " + inPlaylist);
        }
    };
    MakePlaylist("Gig", {{"A", {mPad}}});
    SharingController controller(&mPresetManager, &mController, true);
    controller.SetPlaylist("Gig");
    PlaylistComponent editor("Solo", &controller);
    std::vector<std::string> announced;
    Listen<void()>(editor, "RenamePlaylist", [&] { announced.push_back("rename"); });
    Listen<void()>(editor, "ExportPlaylist", [&] { announced.push_back("export"); });
    Listen<void()>(editor, "DeletePlaylist", [&] { announced.push_back("delete"); });

    for (const int answer : {1, 3, 4, 100})
    {
        mMenuAnswer = answer;
        CallVoidSlot(editor, "PlaylistMenuClicked");
    }
    ASSERT_EQ(mMenus.size(), 4u);
    EXPECT_EQ(mMenus[0], (std::vector<std::string>{"Rename Playlist", "Save Playlist As", "Export Playlist",
                                                   "Delete Playlist", "Share Gig"}));
    EXPECT_EQ(announced, (std::vector<std::string>{"rename", "export", "delete"}));
}

//--- The playlists menu

namespace {

class MenuTest : public PlaylistViewsTest
{
protected:
    MenuTest()
    {
        MakePlaylist("Alpha", {{"One", {mPad}}});
        MakePlaylist("Beta", {{"One", {mLead}}});
        MakePlaylist("Gamma", {{"One", {mBass}}});
        Build(R"(<playlistsmenu title="Playlist Titles" x="0" y="0" w="200" h="10" item-h="20"/>)");
    }
    PlaylistsMenu& Menu() { return Get<PlaylistsMenu>("Playlist Titles"); }
};

} // namespace

// An icon given on the menu's node goes to every entry; without one the entries have none. The
// glyph is as high as the icon's size in pixels, or as the entry's text without one, and stays so
// when the menu is laid out again (it used to come out 0.1 pixel or thousands of pixels high).
TEST_F(PlaylistViewsTest, TheMenusIconGoesToEveryEntry)
{
    MakePlaylist("Alpha", {{"One", {mPad}}});
    MakePlaylist("Beta", {{"One", {mLead}}});
    Build(R"(<playlistsmenu title="Iconed" x="0" y="0" w="200" h="10" item-h="20" icon-font="DejaVu Sans" icon-text="+"
        text-fontsize="13"/><playlistsmenu title="Sized" x="0" y="0" w="200" h="10" item-h="20" icon-font="DejaVu Sans" icon-text="+"
        icon-fontsize="11"/>)");
    // 0: as high as the entry's text.
    for (const auto& [menu, size] : {std::pair{"Iconed", 0.0f}, std::pair{"Sized", 11.0f}})
    {
        PlaylistsMenu& list = Get<PlaylistsMenu>(menu);
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto& entries = list.GetItems();
            ASSERT_EQ(entries.size(), 2u) << menu;
            for (const auto& entry : entries)
            {
                const auto& button = dynamic_cast<const Button&>(*entry);
                EXPECT_EQ(button.GetIconText(), "+") << menu;
                EXPECT_EQ(button.getWidth(), 200) << menu;
                const float text = button.GetTextPart().GetScaledFont().getHeight();
                ASSERT_GT(text, 8.0f) << menu;
                EXPECT_NEAR(button.GetIconFont().getHeight(), size > 0.0f ? size : text, 0.01f)
                    << menu << " pass " << pass;
            }
            list.Refresh(false);
        }
    }
}

// The entries' height is an expression cut toward zero, exact beyond a float's precision and held
// at the int range's ends.
TEST_F(PlaylistViewsTest, TheEntryHeightIsAnExpressionCutToAnInteger)
{
    const std::pair<const char*, int> heights[] = {
        {"2*10.9", 21}, {"16777217", 16777217}, {"3e9", std::numeric_limits<int>::max()}};
    std::string xml;
    for (size_t i = 0; i < std::size(heights); ++i)
        xml += "<playlistsmenu title=\"Menu" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"200\" h=\"10\" item-h=\"" +
               heights[i].first + "\"/>";
    Build(xml);
    for (size_t i = 0; i < std::size(heights); ++i)
        EXPECT_EQ(Get<PlaylistsMenu>("Menu" + std::to_string(i)).GetItemHeight(), heights[i].second)
            << heights[i].first;
}

// The items of every list have no fill until they are selected: a press anywhere in one must still
// reach it, not fall through to the list behind.
TEST_F(PlaylistViewsTest, APressAnywhereOnAnItemOfEachListReachesThatItem)
{
    for (const JsonData::Tag& tag : kDefaultTags)
        TagFile(tag.name, &mController).Save(true);
    MakePlaylist("Gig", {{"A", {mPad, mLead}}});
    MakePlaylist("Set", {{"B", {mBass}}});
    Playlists().SetPlaylist("Gig");
    Build(R"(<playlistsmenu title="Menu" x="0" y="0" w="200" h="10" item-h="20"/>
             <zoomablecomponent title="PL Zoomable" x="0" y="300" w="300" h="200" attached_comp="PL">
               <playlistcomponent title="PL" x="0" y="0" w="300" h="10" item-h="20"/>
             </zoomablecomponent>
             <tagslistcomponent title="Tags" x="0" y="600" w="200" h="10" item-h="20"/>)");
    root.setVisible(true);
    for (const char* name : {"Menu", "PL", "Tags"})
    {
        const auto& items = Get<UserPresetsViewBase>(name).GetItems();
        ASSERT_GE(items.size(), 2u) << name;
        for (size_t i = 0; i < items.size(); ++i)
        {
            DeclarativeUI::SmartComponent& item = *items[i];
            for (const juce::Point<int> at : {item.getLocalBounds().getCentre(), juce::Point<int>(1, 1)})
            {
                const juce::Point<int> inRoot = root.getLocalPoint(&item, at);
                EXPECT_EQ(root.getComponentAt(inRoot), &item) << name << " item " << i << " at " << at.toString();
            }
        }
    }
}

TEST_F(MenuTest, TheDropIndexOfAReorderAndItsLine)
{
    ASSERT_EQ(Menu().GetItems().size(), 3u);
    EXPECT_EQ(Menu().getHeight(), 60);
    PlaylistsMenu& menu = Menu();
    const auto at = [&](int inY) { return At(&menu, 10, inY, std::string(kDragPlaylistsInMenu)); };
    EXPECT_EQ(menu.ComputeDropIndex(at(45)), 1) << "the upper half of entry 2";
    menu.itemDragMove(at(45));
    EXPECT_EQ(menu.GetDraggingLine().getY(), 39) << "one pixel above entry 1's bottom";
    EXPECT_EQ(menu.ComputeDropIndex(at(5)), -1);
    menu.itemDragMove(at(5));
    EXPECT_EQ(menu.GetDraggingLine().getY(), 0);
    EXPECT_EQ(menu.ComputeDropIndex(at(80)), 2) << "below the last entry";

    // The drop moves the dragged playlist (kept as the focused entry) behind entry 1.
    menu.SetFocusedIndex(0);
    menu.itemDropped(at(45));
    RunPostedMessages();
    ASSERT_EQ(Playlists().GetPlaylists().size(), 3u);
    EXPECT_EQ(Playlists().GetPlaylists()[1].name, "Alpha");
}

// A reorder starts at 7 pixels from the press, the distance rounded half to even: 6.5 is still 6.
TEST_F(MenuTest, TheDragDistanceIsRoundedHalfToEven)
{
    DeclarativeUI::SmartComponent& entry = *Menu().GetItems()[0];
    const juce::Point<float> press(10.0f, 5.0f);
    const std::pair<float, int> cases[] = {{6.0f, 6}, {6.4f, 6}, {6.5f, 6}, {6.6f, 7}, {7.0f, 7}, {7.5f, 8}};
    for (const auto& [pixels, distance] : cases)
        EXPECT_EQ(DragDistance(Velmora::Testing::MakeMouseEvent(entry, press.translated(pixels, 0.0f),
                                                                juce::ModifierKeys::leftButtonModifier, press)),
                  distance)
            << pixels << " pixels";
}

TEST_F(MenuTest, APresetRestingOverAnEntryOpensItsPlaylistOnce)
{
    FakePresetSource source;
    source.SetExplicitPresets({{mPad, {}}});
    PlaylistsMenu& menu = Menu();
    const auto over = [&](int inY) { return At(&source, 10, inY, std::string(kRowPresetDrag)); };
    ASSERT_TRUE(menu.isInterestedInDragSource(over(30)));
    menu.itemDragEnter(over(30));
    menu.itemDragMove(over(30));
    EXPECT_TRUE(Playlists().GetCurrentPlaylist().empty()) << "not before the pointer rested";
    Velmora::Testing::PumpFor(std::chrono::milliseconds(600));
    EXPECT_EQ(Playlists().GetCurrentPlaylist(), "Beta");

    Playlists().SetPlaylist("Alpha");
    menu.itemDragMove(over(31));
    Velmora::Testing::PumpFor(std::chrono::milliseconds(600));
    EXPECT_EQ(Playlists().GetCurrentPlaylist(), "Alpha") << "the same entry opens once per drag";

    menu.itemDragMove(over(100)); // off every entry: the timer stops
    menu.itemDragMove(over(50));
    menu.itemDragMove(over(100));
    Velmora::Testing::PumpFor(std::chrono::milliseconds(600));
    EXPECT_EQ(Playlists().GetCurrentPlaylist(), "Alpha");
    menu.itemDragMove(over(50));
    Velmora::Testing::PumpFor(std::chrono::milliseconds(600));
    EXPECT_EQ(Playlists().GetCurrentPlaylist(), "Gamma");
    CallVoidSlot(menu, "DragEnded");
    EXPECT_FALSE(menu.GetOpenedDuringDragIndex().has_value());
}

TEST_F(MenuTest, PresetsDroppedFromAListJoinThePlaylistWithOneUsageEventEach)
{
    FakePresetSource source;
    DraggedPreset lead{mLead, {}};
    DraggedPreset bass{mBass, {}};
    ASSERT_TRUE(mPresetManager.ReadPresetFile(mLead, lead.data, 0));
    ASSERT_TRUE(mPresetManager.ReadPresetFile(mBass, bass.data, 0));
    source.SetExplicitPresets({lead, bass});
    const auto over = At(&source, 10, 10, std::string(kRowPresetDrag));
    Menu().itemDragMove(over);
    Menu().itemDropped(over);
    std::vector<std::string> drops;
    for (const std::string& event : mPresetManager.mUsageEvents)
        if (event.starts_with("Preset DropInPlaylist {"))
            drops.push_back(event);
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_NE(drops[1].find("\"preset_name\":\"Bass\""), std::string::npos);
    EXPECT_NE(drops[1].find("\"instrument_name\":\"Tessary V2\""), std::string::npos) << drops[1];
    std::vector<PlaylistSong> songs;
    ASSERT_TRUE(Playlists().LoadSongs("Alpha", songs));
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].presets.size(), 3u);
}

TEST_F(MenuTest, ExportThroughTheChooserPutsEveryEntryUnderThePlaylistsName)
{
    const fs::path archive = mFolder / "out.zplst";
    FileChooserRequest asked;
    const FileChooserRunner previous = SetFileChooserRunner(
        [&](const FileChooserRequest& inRequest, FileChooserDone inDone)
        {
            asked = inRequest;
            inDone(juce::Array<juce::File>{juce::File(archive.string())});
        });
    mMenuAnswer = 4;
    Click(*Menu().GetItems()[1], juce::ModifierKeys::rightButtonModifier);
    SetFileChooserRunner(previous);
    ASSERT_EQ(mMenus.size(), 1u);
    EXPECT_EQ(mMenus[0], (std::vector<std::string>{"Rename", "Duplicate", "Delete", "Export"}));
    EXPECT_EQ(asked.mTitle, "Export Playlist Beta");
    EXPECT_EQ(asked.mPatterns, "*.zplst");
    EXPECT_EQ(asked.mStart.getFileName(), "Beta");
    EXPECT_FALSE(Message().isVisible()) << "the progress popup went once the export succeeded";

    const fs::path unpacked = mFolder / "unpacked";
    ASSERT_TRUE(Velmora::ZipTool::ExtractArchive(archive, unpacked));
    std::vector<std::string> top;
    for (const auto& entry : fs::directory_iterator(unpacked))
        top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, (std::vector<std::string>{"Beta"}));
    EXPECT_TRUE(fs::exists(unpacked / "Beta" / "Beta.json"));
}

//--- The live panel

namespace {

class LivePanelTest : public PlaylistViewsTest
{
protected:
    LivePanelTest()
    {
        MakePlaylist("Gig", {{"Intro", {mPad, mLead}}, {"Outro", {mBass}}});
        Playlists().SetPlaylist("Gig");
        Build(R"(<zoomablecomponent title="Playlist Live Viewport" x="0" y="0" w="200" h="300" attached_comp="Live">
                   <liveplaylistpanel title="Live" x="0" y="0" w="200" h="10" item-height="30"/>
                 </zoomablecomponent>
                 <zoomablecomponent title="Playlist Content Viewport" x="200" y="0" w="200" h="300"
                                    attached_comp="Live Playlist Component">
                   <liveplaylistcomponent title="Live Playlist Component" x="0" y="0" w="200" h="10" item-height="30"/>
                 </zoomablecomponent>
                 <button title="Stage Choose Playlist Menu Button" x="0" y="300" w="50" h="20"/>)");
        Listen<void(const std::string&)>(Panel(), "song-preset-name-changed",
                                         [this](const std::string& inText) { mTexts.push_back(inText); });
    }
    PlaylistLivePanel& Panel() { return Get<PlaylistLivePanel>("Live"); }
    std::vector<std::string> mTexts;
};

} // namespace

TEST_F(LivePanelTest, NextPresetSkipsSongRowsAndTheSignalsNameSongAndPreset)
{
    Panel().LayoutChildren();
    ASSERT_EQ(Panel().GetSongItems().size(), 2u);
    ASSERT_EQ(Panel().GetLiveComponent()->GetPresetItems().size(), 2u) << "the first song is shown";

    ASSERT_TRUE(Playlists().SelectRow(1, false));
    ASSERT_FALSE(mTexts.empty());
    EXPECT_EQ(mTexts.back(), "Intro : Pad");
    EXPECT_TRUE(Panel().GetLiveComponent()->GetPresetItems()[0]->IsToggled());

    ASSERT_TRUE(Playlists().SelectRow(2, false));
    CallVoidSlot(Panel(), "next-preset");
    EXPECT_EQ(Playlists().GetCurrentRow(), 4) << "the song row between is passed over";
    EXPECT_EQ(mTexts.back(), "Intro : ") << "the loaded preset belongs to another song than the shown one";

    CallVoidSlot(Panel(), "next-preset");
    EXPECT_EQ(Playlists().GetCurrentRow(), 4) << "nothing after the last row";
    CallVoidSlot(Panel(), "previous-preset");
    EXPECT_EQ(Playlists().GetCurrentRow(), 2);

    // A song item shows its song after the posted selection and loads its first preset.
    Click(*Panel().GetSongItems()[1]);
    RunPostedMessages();
    EXPECT_EQ(Panel().GetSelectedSong(), 1);
    EXPECT_EQ(Playlists().GetCurrentRow(), 4);
    EXPECT_EQ(mTexts.back(), "Outro : Bass");
}

// Once the loaded preset is deleted the stage lights no preset and names none; the previous preset
// has nothing to step from and the next one is the playlist's first.
TEST_F(LivePanelTest, DeletingTheLoadedPresetLightsNoneAndNextStartsFromTheTop)
{
    Panel().LayoutChildren();
    ASSERT_TRUE(Playlists().SelectRow(1, false));
    ASSERT_EQ(mTexts.back(), "Intro : Pad");
    Playlists().RemovePresetRows({1});
    Playlists().ReloadCurrentPlaylist();
    const auto& items = Panel().GetLiveComponent()->GetPresetItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0]->IsToggled()) << "Lead took Pad's place";
    EXPECT_EQ(mTexts.back(), "Intro : ");

    const size_t loads = mController.mLoads.size();
    CallVoidSlot(Panel(), "previous-preset");
    EXPECT_EQ(mController.mLoads.size(), loads);
    CallVoidSlot(Panel(), "next-preset");
    EXPECT_EQ(Playlists().GetCurrentRow(), 1);
    EXPECT_EQ(mTexts.back(), "Intro : Lead");
}

// A scrolling container of another kind is refused by the view that needs it, located at the typed look-up.
TEST_F(PlaylistViewsTest, AContainerOfAnotherKindStopsTheBuildAtTheTypedLookUp)
{
    struct Row
    {
        const char* mView;
        const char* mXml;
        const char* mError;
    };
    const Row rows[] = {
        {"PL",
         R"(<label title="PL Zoomable" x="0" y="0" w="300" h="200"/>
            <playlistcomponent title="PL" x="0" y="0" w="300" h="10" item-h="20"/>)",
         "[playlistcomponent] Mandatory component PL Zoomable has wrong type. @ GetRequiredComponentAs:167"},
        {"Live",
         R"(<label title="Playlist Live Viewport" x="0" y="0" w="200" h="300"/>
            <liveplaylistpanel title="Live" x="0" y="0" w="200" h="10" item-height="30"/>)",
         "[liveplaylistpanel] Mandatory component Playlist Live Viewport has wrong type. @ GetRequiredComponentAs:167"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mView);
        documents.push_back(std::make_unique<Velmora::xml_tools::XmlDocumentHolder>(
            Velmora::xml_tools::ParseString(std::string("<components>") + row.mXml + "</components>")));
        builder.BuildComponentsNode(*documents.back()->GetFirstElement(), root, 0);
        DeclarativeUI::SmartComponent* view = builder.GetComponent(row.mView);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Velmora::Testing::ThrownTextAt([&] { view->InitAfterAllGUILoaded(builder.GetShared()); }),
                  row.mError);
    }
}

// The live panel's song list of another kind is refused the same way, at the typed look-up.
TEST_F(PlaylistViewsTest, ALiveSongListOfAnotherKindStopsTheBuildAtTheTypedLookUp)
{
    documents.push_back(std::make_unique<Velmora::xml_tools::XmlDocumentHolder>(Velmora::xml_tools::ParseString(
        R"(<components>
             <zoomablecomponent title="Playlist Live Viewport" x="0" y="0" w="200" h="300" attached_comp="Live">
               <liveplaylistpanel title="Live" x="0" y="0" w="200" h="10" item-height="30"/>
             </zoomablecomponent>
             <label title="Live Playlist Component" x="200" y="0" w="200" h="300"/>
           </components>)")));
    builder.BuildComponentsNode(*documents.back()->GetFirstElement(), root, 0);
    DeclarativeUI::SmartComponent* view = builder.GetComponent("Live");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Velmora::Testing::ThrownTextAt([&] { view->InitAfterAllGUILoaded(builder.GetShared()); }),
              "[liveplaylistpanel] Mandatory component Live Playlist Component has wrong type. @ "
              "GetRequiredComponentAs:167");
}

//--- The new-playlist button, and the factory without a browser controller

TEST_F(PlaylistViewsTest, TheNewPlaylistButtonNamesAndMakesPlaylistsWithTheirFirstSong)
{
    Build(R"(<newplaylistbutton title="New Playlist" x="0" y="0" w="50" h="20"/>)");
    auto& button = Get<NewPlaylistButton>("New Playlist");
    Click(button);
    TextInputPopup& popup = TextInput();
    ASSERT_TRUE(popup.mValidateCallback);
    EXPECT_TRUE(popup.mValidateCallback("Set"));
    std::vector<PlaylistSong> songs;
    ASSERT_TRUE(Playlists().LoadSongs("Set", songs));
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].name, "Song 1");

    // A drop from a source carrying no preset still makes a playlist with that first song; a refused
    // name keeps the popup open.
    FakePresetSource empty;
    const auto at = At(&empty, 5, 5, std::string(kRowPresetDrag));
    ASSERT_TRUE(button.isInterestedInDragSource(at));
    button.itemDragMove(at);
    EXPECT_TRUE(button.IsDropHighlighted());
    button.itemDropped(at);
    EXPECT_FALSE(button.IsDropHighlighted());
    EXPECT_FALSE(popup.mValidateCallback("")) << "an empty name is refused and the popup stays";
    EXPECT_EQ(Message().mTitle->GetText(), "Error");
    EXPECT_TRUE(popup.mValidateCallback("Gig"));
    songs.clear();
    ASSERT_TRUE(Playlists().LoadSongs("Gig", songs));
    EXPECT_EQ(songs.size(), 1u);
}

TEST(UserPresetsFactory, EveryViewButTheLiveComponentNeedsABrowserController)
{
    juce::MessageManager::getInstance();
    IPresetManager presets;
    Velmora::Testing::FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root("root");
    Velmora::Testing::PopupBuilder builder{presets, midi, &root, 0};
    for (const char* tag :
         {"tagslistcomponent", "playlistsmenu", "newplaylistbutton", "playlistcomponent", "liveplaylistpanel"})
    {
        const auto document = Velmora::xml_tools::ParseString(std::string("<") + tag + " title=\"x\"/>");
        try
        {
            CreateUserPresetsWidget(*document.GetFirstElement(), tag, "x", presets, builder.GetShared());
            ADD_FAILURE() << tag;
        }
        catch (const std::runtime_error& inError)
        {
            EXPECT_STREQ(inError.what(), "The preset Browser Controller hasn't been created yet") << tag;
        }
    }
    const auto document = Velmora::xml_tools::ParseString("<liveplaylistcomponent title=\"x\" item-height=\"40\"/>");
    const auto live = CreateUserPresetsWidget(*document.GetFirstElement(), "liveplaylistcomponent", "x", presets,
                                              builder.GetShared());
    ASSERT_NE(dynamic_cast<PlaylistLiveComponent*>(live.get()), nullptr);
    EXPECT_EQ(dynamic_cast<PlaylistLiveComponent&>(*live).mItemHeight, 40);
    EXPECT_EQ(CreateUserPresetsWidget(*document.GetFirstElement(), "button", "x", presets, builder.GetShared()),
              nullptr);
}
