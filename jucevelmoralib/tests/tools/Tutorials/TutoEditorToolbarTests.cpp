#include "jucevelmoralib/src/tools/Tutorials/TutoEditorToolbar.h"

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorWindow.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"
#include "jucevelmoralib/src/widgets/dialogs/VelmoraDialog.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/tools/Tutorials/FakeParser.h"

#include "basictools/testing/DesktopLock.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"
#include "ziptool/src/ZipTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

using namespace Velmora;
using namespace Velmora::Tutorials;
using TutoEditor::TutoEditorToolbar;
namespace fs = std::filesystem;

namespace {

std::set<std::string> FilesBelow(const fs::path& inFolder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(inFolder))
        if (entry.is_regular_file())
            names.insert(fs::relative(entry.path(), inFolder).string());
    return names;
}

class TutoToolbarTest : public ::testing::Test
{
protected:
    TutoToolbarTest() : shared(&root, 0, &generator), fake(folder.Path())
    {
        fs::create_directories(Tutorials());
        Write("01_Intro", R"(<rootnode><screen cond="next" title="A"/><screen cond="next" title="B"/></rootnode>)");
        Write("02_Mod", R"(<rootnode><screen cond="next" title="M"/></rootnode>)");
        TutorialAction::Settings settings;
        settings.mTutorialsFolder = Tutorials().string();
        settings.mPresetsFolder = Tutorials().string();
        settings.mPresetLoader = [](const std::string&) { return true; };
        action = std::make_unique<TutorialAction>("Tutorial", shared, std::move(settings));
        action->ReloadTutorials();
        controller.SetTutoAction(action.get());
        controller.SetClock(
            []
            {
                std::tm local{};
                local.tm_year = 2021 - 1900;
                local.tm_mon = 2;
                local.tm_mday = 7;
                local.tm_hour = 14;
                local.tm_min = 5;
                local.tm_sec = 9;
                local.tm_isdst = -1;
                return std::mktime(&local);
            });
        previousChooser = JuceVelmoraLib::SetFileChooserRunner(
            [this](const JuceVelmoraLib::FileChooserRequest& inRequest, JuceVelmoraLib::FileChooserDone inDone)
            {
                chooserTitles.push_back(inRequest.mTitle);
                juce::Array<juce::File> chosen;
                if (!chosenFolder.empty())
                    chosen.add(juce::File(chosenFolder));
                inDone(chosen);
            });
    }
    ~TutoToolbarTest() override { JuceVelmoraLib::SetFileChooserRunner(previousChooser); }

    fs::path Tutorials() const { return fake.Tutorials(); }
    std::string PathOf(const std::string& inName) const { return (Tutorials() / (inName + ".xml")).string(); }
    void Write(const std::string& inName, const std::string& inText) const
    {
        std::ofstream(PathOf(inName), std::ios::binary) << inText;
    }
    bool Name(const std::string& inName)
    {
        toolbar.GetTitleEditor().setText(inName, false);
        return toolbar.ConfirmName();
    }

    DeclarativeUI::SmartComponent root{"root"};
    Testing::FakeParameterGenerator generator;
    DeclarativeUI::SShared shared;
    Testing::TempFolder folder{"tutotoolbar"};
    Testing::FakeParser fake;
    std::unique_ptr<TutorialAction> action;
    TutoEditorController controller;
    TutoEditorToolbar toolbar{controller, nullptr};
    JuceVelmoraLib::FileChooserRunner previousChooser;
    std::vector<std::string> chooserTitles;
    std::string chosenFolder;
};

} // namespace

TEST_F(TutoToolbarTest, NewWritesTheSkeletonAndOpensIt)
{
    EXPECT_FALSE(toolbar.GetSaveButton().isVisible()) << "hidden until the first mode change";
    toolbar.HandleMenuResult(TutoEditorToolbar::kNew);
    EXPECT_EQ(toolbar.GetMode(), TutoEditorToolbar::TitleMode);
    EXPECT_FALSE(toolbar.GetMigrationButton().isVisible());
    EXPECT_TRUE(toolbar.GetTitleEditor().isVisible());
    EXPECT_FALSE(toolbar.GetMenuButton().isVisible());

    ASSERT_TRUE(Name("My Tuto (1) [a]"));
    const std::string created = ReadFileToString(PathOf("My Tuto (1) [a]"));
    EXPECT_EQ(created, "<rootnode>\n\t<screen cond=\"next\" title=\"Empty Title\">\n\t</screen>\n</rootnode>");
    EXPECT_EQ(created.size(), 75u);
    EXPECT_EQ(controller.GetTutoPath(), PathOf("My Tuto (1) [a]"));
    EXPECT_TRUE(controller.IsLoaded());
    EXPECT_EQ(controller.GetSteps().size(), 1u);
    EXPECT_EQ(toolbar.GetTitleLabel().getText(), "My Tuto (1) [a]");
    EXPECT_EQ(toolbar.GetMode(), TutoEditorToolbar::MainMode);
    EXPECT_TRUE(toolbar.GetSaveButton().isVisible());
    const auto names = action->GetTutorialNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "My Tuto (1) [a]"), names.end()) << "the action reread its folder";
}

TEST_F(TutoToolbarTest, RefusedNamesKeepTheEntryOpen)
{
    const std::string cases[] = {"a/b", "a:b", "", ".", "..", "Intro!", "tab\there"};
    for (const auto& name : cases)
    {
        toolbar.HandleMenuResult(TutoEditorToolbar::kNew);
        EXPECT_FALSE(Name(name)) << name;
        EXPECT_EQ(toolbar.GetTitleEditor().getText(), TutoEditorToolbar::kWrongName) << name;
        EXPECT_EQ(toolbar.GetMode(), TutoEditorToolbar::TitleMode) << name;
    }
    EXPECT_EQ(FilesBelow(Tutorials()), (std::set<std::string>{"01_Intro.xml", "02_Mod.xml"}));

    EXPECT_FALSE(Name("02_Mod"));
    EXPECT_TRUE(toolbar.GetNameExistsLabel().isVisible());
    EXPECT_EQ(ReadFileToString(PathOf("02_Mod")), R"(<rootnode><screen cond="next" title="M"/></rootnode>)");
    toolbar.GetCancelButton().triggerClick();
    Testing::RunPostedMessages();
    EXPECT_EQ(toolbar.GetMode(), TutoEditorToolbar::MainMode);
    EXPECT_FALSE(toolbar.GetNameExistsLabel().isVisible());

    // Every character of ".. (x)" is allowed, and it is one file name of its own.
    toolbar.HandleMenuResult(TutoEditorToolbar::kNew);
    EXPECT_TRUE(Name(".. (x)"));
    EXPECT_EQ(ReadFileToString(PathOf(".. (x)")), TutoEditorToolbar::kSkeleton);
}

TEST_F(TutoToolbarTest, ANewFileTheDiskRefusesKeepsTheEntryAndTheOpenTutorial)
{
    controller.LoadTutoFromPath(PathOf("01_Intro"));
    toolbar.HandleMenuResult(TutoEditorToolbar::kNew);
    // Longer than a file name may be: the file cannot be made.
    const std::string name(300, 'a');
    Testing::LogCapture log;
    EXPECT_FALSE(Name(name));
    EXPECT_TRUE(log.Contains("Could not write"));
    EXPECT_EQ(toolbar.GetMode(), TutoEditorToolbar::TitleMode);
    EXPECT_EQ(toolbar.GetTitleEditor().getText(), juce::String(name)) << "the name stays to be changed";
    EXPECT_TRUE(toolbar.GetTitleLabel().getText().isEmpty());
    EXPECT_EQ(controller.GetTutoPath(), PathOf("01_Intro")) << "later saves still reach the open tutorial";
    EXPECT_EQ(FilesBelow(Tutorials()), (std::set<std::string>{"01_Intro.xml", "02_Mod.xml"}));
}

TEST_F(TutoToolbarTest, DuplicateCopiesTheWrittenFileOrTheSkeleton)
{
    toolbar.HandleMenuResult(TutoEditorToolbar::kDuplicate);
    ASSERT_TRUE(Name("Empty Copy"));
    EXPECT_EQ(ReadFileToString(PathOf("Empty Copy")), TutoEditorToolbar::kSkeleton) << "nothing was loaded";

    controller.LoadTutoFromPath(PathOf("01_Intro"));
    controller.SetCurrentStepTitle("Changed");
    toolbar.HandleMenuResult(TutoEditorToolbar::kDuplicate);
    ASSERT_TRUE(Name("Intro Copy"));
    const std::string original = ReadFileToString(PathOf("01_Intro"));
    EXPECT_NE(original.find("Changed"), std::string::npos) << "the open tutorial was written first";
    EXPECT_EQ(ReadFileToString(PathOf("Intro Copy")), original);
    EXPECT_EQ(controller.GetTutoPath(), PathOf("Intro Copy"));
}

TEST_F(TutoToolbarTest, DeleteRemovesTheFileAndResetsTheEditor)
{
    for (const bool deletedOutside : {false, true})
    {
        Write("03_Gone", "<rootnode><screen cond=\"next\"/></rootnode>");
        controller.LoadTutoFromPath(PathOf("03_Gone"));
        if (deletedOutside)
            fs::remove(PathOf("03_Gone"));
        toolbar.HandleMenuResult(TutoEditorToolbar::kDelete);
        EXPECT_EQ(toolbar.GetMode(), TutoEditorToolbar::DeleteMode);
        EXPECT_TRUE(toolbar.GetYesButton().isVisible());
        toolbar.GetYesButton().triggerClick();
        Testing::RunPostedMessages();
        EXPECT_FALSE(fs::exists(PathOf("03_Gone")));
        EXPECT_FALSE(controller.IsLoaded()) << deletedOutside;
        EXPECT_TRUE(controller.GetSteps().empty());
        EXPECT_TRUE(controller.GetTutoPath().empty());
        EXPECT_EQ(toolbar.GetMode(), TutoEditorToolbar::MainMode);
    }
    controller.LoadTutoFromPath(PathOf("02_Mod"));
    toolbar.HandleMenuResult(TutoEditorToolbar::kDelete);
    toolbar.GetNoButton().triggerClick();
    Testing::RunPostedMessages();
    EXPECT_TRUE(fs::exists(PathOf("02_Mod")));
    EXPECT_TRUE(controller.IsLoaded());
}

TEST_F(TutoToolbarTest, ExportCopiesUnderTheListNameAndNothingWhenDismissed)
{
    Testing::TempFolder target("tutoexport");
    controller.LoadTutoFromPath(PathOf("02_Mod"));
    controller.SetCurrentStepTitle("Edited");
    toolbar.HandleMenuResult(TutoEditorToolbar::kExport);
    EXPECT_EQ(chooserTitles, std::vector<std::string>{"Export current tutorial into: "});
    EXPECT_EQ(ReadFileToString(PathOf("02_Mod")).find("Edited"), std::string::npos) << "dismissed: nothing written";

    chosenFolder = target.Path().string();
    std::ofstream(target / "02_Mod.xml") << "older";
    toolbar.HandleMenuResult(TutoEditorToolbar::kExport);
    EXPECT_NE(ReadFileToString((target / "02_Mod.xml").string()).find("Edited"), std::string::npos);

    // A file the action does not list has no name to export under.
    Write("Loose", "<rootnode><screen cond=\"next\"/></rootnode>");
    controller.LoadTutoFromPath(PathOf("Loose"));
    EXPECT_FALSE(toolbar.ExportCurrentInto(target.Path().string()));
    EXPECT_FALSE(fs::exists(target / "Loose.xml"));
}

TEST_F(TutoToolbarTest, ExportAllWritesAFolderOfItsOwnAndARelativeArchive)
{
    Testing::TempFolder target("tutoexport");
    Testing::TempFolder presets("tutopresets");
    std::ofstream(presets / "intro.preset") << "p";
    fs::create_directories(presets / "sub");
    std::ofstream(presets / "sub" / "deep.preset") << "d";
    controller.SetTutorialsFolder(presets.Path().string());
    chosenFolder = target.Path().string();
    toolbar.HandleMenuResult(TutoEditorToolbar::kExportAll);
    EXPECT_EQ(chooserTitles, std::vector<std::string>{"Export all tutorials into: "});
    const fs::path exported = target / "export_tutorials_07-March_14-05-09";
    const std::set<std::string> expected = {"01_Intro.xml", "02_Mod.xml", "presets/intro.preset",
                                            "presets/sub/deep.preset"};
    EXPECT_EQ(FilesBelow(exported), expected);
    Testing::TempFolder unpacked("tutounpacked");
    ASSERT_TRUE(ZipTool::ExtractArchive(exported.string() + ".zip", unpacked.Path()));
    EXPECT_EQ(FilesBelow(unpacked.Path()), expected) << "entries are relative to the export folder";

    // Within the same second: another folder, the first export untouched.
    EXPECT_EQ(toolbar.ExportAllInto(target.Path().string()), exported.string() + "_2");
    EXPECT_TRUE(fs::exists(exported.string() + "_2.zip"));
    EXPECT_EQ(FilesBelow(exported), expected);
}

TEST_F(TutoToolbarTest, MenuListsTheTutorialsAndLoadsTheChosenOne)
{
    std::vector<std::pair<int, std::string>> items;
    std::function<void(int)> answer;
    const auto previous = JuceVelmoraLib::SetMenuPickRunner(
        [&](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
        {
            for (juce::PopupMenu::MenuItemIterator it(inMenu, true); it.next();)
                if (!it.getItem().isSeparator)
                    items.emplace_back(it.getItem().itemID, it.getItem().text.toStdString());
            answer = std::move(inDone);
        });
    toolbar.GetMenuButton().triggerClick();
    Testing::RunPostedMessages();
    JuceVelmoraLib::SetMenuPickRunner(previous);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "New"},    {2, "Duplicate"}, {0, "Load"},       {8, "01_Intro"}, {9, "02_Mod"}, {7, "Parse Google Docs"},
        {3, "Delete"}, {4, "Export"},    {5, "Export All"}, {6, "Run Tuto"}};
    EXPECT_EQ(items, expected);
    ASSERT_TRUE(answer);
    answer(9);
    EXPECT_EQ(controller.GetTutoPath(), PathOf("02_Mod"));
    EXPECT_EQ(controller.GetTutoIndex(), std::optional<size_t>(1));
    EXPECT_EQ(toolbar.GetTitleLabel().getText(), "02_Mod");
    EXPECT_TRUE(toolbar.GetSaveButton().isVisible());

    Testing::LogCapture log;
    toolbar.HandleMenuResult(8 + 40);
    EXPECT_TRUE(log.Contains("[ButtonClicked] id 40 not found"));
    EXPECT_EQ(controller.GetTutoPath(), PathOf("02_Mod"));
}

TEST_F(TutoToolbarTest, ParseRunsTheParserAndAnswersThroughItsCompletion)
{
    TutoParserImport::Settings settings;
    settings.mPaths = fake.Paths();
    settings.mLimits = {std::chrono::milliseconds(300), std::chrono::milliseconds(200)};
    toolbar.SetParserSettings(settings);
    const auto finish = [&]
    {
        for (int i = 0; i < 2000 && !toolbar.PollImport(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    const auto message = [&] { return toolbar.GetParseDialog()->GetDescription().getText().toStdString(); };
    std::vector<bool> answers;
    const auto parse = [&](JuceVelmoraLib::VelmoraDialog* inDialog)
    { toolbar.ParseTutorials(inDialog, [&](bool inParsed) { answers.push_back(inParsed); }); };

    auto* dialog = toolbar.CreateParseDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Parse Tutorials from Google Docs");
    parse(dialog);
    EXPECT_EQ(answers, std::vector<bool>{false}) << "no parser: answered at once";
    EXPECT_EQ(message(), "The parser hasn't been found in : " + fake.Paths().mParserFolder);

    const std::string intro = ReadFileToString(PathOf("01_Intro"));
    for (const auto* body : {Testing::FakeParser::kWritesNothing, Testing::FakeParser::kSleeps})
    {
        fake.Install(body);
        answers.clear();
        parse(dialog);
        EXPECT_TRUE(answers.empty()) << "the parser runs: " << body;
        finish();
        EXPECT_EQ(answers, std::vector<bool>{false}) << body;
        EXPECT_EQ(message(), "Error parsing the tutorial, no file were generated. Check the Tuto ID.") << body;
        EXPECT_EQ(action->GetTutorialNames(), (std::vector<std::string>{"01_Intro", "02_Mod"})) << "not read again";
        // The tutorials wait in the backup; the author puts them back for the next attempt.
        const fs::path backup = Tutorials() / "tutorials_backup_07-March_14-05-09";
        EXPECT_FALSE(fs::exists(PathOf("01_Intro"))) << body;
        EXPECT_EQ(ReadFileToString((backup / "01_Intro.xml").string()), intro) << body;
        fs::rename(backup / "01_Intro.xml", PathOf("01_Intro"));
        fs::rename(backup / "02_Mod.xml", PathOf("02_Mod"));
        fs::remove(backup);
    }

    fake.Install(Testing::FakeParser::kWritesOne);
    controller.LoadTutoFromPath(PathOf("01_Intro"));
    answers.clear();
    parse(dialog);
    EXPECT_EQ(message(), TutoParserImport::kRunning);
    // A second "Parse" while the parser runs is answered false at once.
    parse(dialog);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(message(), TutoParserImport::kRunning);
    finish();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(message(), "Tutorials successfully parsed");
    EXPECT_EQ(fake.Arguments()[1], "Tuto ID") << "the field's initial text";
    EXPECT_EQ(action->GetTutorialNames(), std::vector<std::string>{"01_X"});
    EXPECT_FALSE(controller.IsLoaded()) << "its file went into the backup";
}

// The dialog's "Parse" closes it with its own index once the parser has succeeded, and leaves it open
// with the message after a failure.
TEST_F(TutoToolbarTest, TheParseButtonClosesTheDialogOnlyOnSuccess)
{
    Testing::DesktopLock desktopLock; // before the window, let go after it
    TutoParserImport::Settings settings;
    settings.mPaths = fake.Paths();
    toolbar.SetParserSettings(settings);
    for (const auto& [body, closed] :
         {std::pair{Testing::FakeParser::kWritesNothing, false}, std::pair{Testing::FakeParser::kWritesOne, true}})
    {
        fake.Install(body);
        auto* dialog = toolbar.CreateParseDialog();
        ASSERT_NE(dialog, nullptr);
        std::vector<int> results;
        dialog->OpenInTempWindow([&](int inResult) { results.push_back(inResult); });
        ASSERT_NE(dialog->GetWindow(), nullptr);
        dialog->buttonClicked(&dialog->GetActionButton(0));
        for (int i = 0; i < 2000 && !toolbar.PollImport(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Testing::RunPostedMessages();
        if (closed)
        {
            ASSERT_TRUE(Testing::PumpUntil([&] { return !results.empty(); }, std::chrono::seconds(10)));
            EXPECT_EQ(results, std::vector<int>{0}) << "closed by the Parse button";
            EXPECT_EQ(dialog->GetWindow(), nullptr);
        }
        else
        {
            EXPECT_TRUE(results.empty()) << body;
            ASSERT_NE(dialog->GetWindow(), nullptr);
            EXPECT_EQ(dialog->GetDescription().getText().toStdString(),
                      "Error parsing the tutorial, no file were generated. Check the Tuto ID.");
            dialog->Hide();
            EXPECT_TRUE(Testing::PumpUntil([&] { return !results.empty(); }, std::chrono::seconds(10)));
            const fs::path backup = Tutorials() / "tutorials_backup_07-March_14-05-09";
            for (const char* name : {"01_Intro.xml", "02_Mod.xml"})
                fs::rename(backup / name, Tutorials() / name);
            fs::remove(backup);
        }
    }
}

TEST_F(TutoToolbarTest, MigrationGivesEveryStepsZonesTheirParent)
{
    DeclarativeUI::SmartComponent viewport("Main Viewport");
    root.addChildComponent(viewport);
    viewport.setBounds(0, 40, 400, 200);
    shared.GetComponents()["Main Viewport"] = &viewport;
    TutoZoneSelection selection("Zones");
    controller.SetZoneSelection(&selection);
    controller.SetShared(&shared);
    Write("01_Intro",
          "<rootnode>\n<screen cond=\"next\" title=\"A\"><zone x=\"1\" y=\"50\" w=\"3\" h=\"4\" id=\"1\"/></screen>\n"
          "<screen cond=\"next\" title=\"B\"><zone x=\"5\" y=\"60\" w=\"7\" h=\"8\"/>"
          "<zone x=\"9\" y=\"9\" w=\"9\" h=\"9\" parent=\"Kept\" offset-y=\"3\"/></screen>\n</rootnode>\n");
    const std::string untouched = ReadFileToString(PathOf("02_Mod"));
    toolbar.RunMigration();
    root.removeChildComponent(&viewport);
    // Offsets from the parent's top in the root (40), where the overlay places zones again.
    controller.SetZoneSelection(nullptr);
    EXPECT_EQ(
        ReadFileToString(PathOf("01_Intro")),
        "<rootnode>\n<screen cond=\"next\" title=\"A\"><zone x=\"1\" y=\"50\" w=\"3\" h=\"4\" id=\"1\" "
        "parent=\"Main Viewport\" offset-y=\"10\" /></screen>\n"
        "<screen cond=\"next\" title=\"B\"><zone x=\"5\" y=\"60\" w=\"7\" h=\"8\" id=\"\" parent=\"Main Viewport\" "
        "offset-y=\"20\" /><zone x=\"9\" y=\"9\" w=\"9\" h=\"9\" parent=\"Kept\" "
        "offset-y=\"3\"/></screen>\n</rootnode>\n");
    EXPECT_EQ(ReadFileToString(PathOf("02_Mod")), untouched) << "no zones, nothing rewritten";
    EXPECT_FALSE(toolbar.GetMigrationButton().isVisible());
}

TEST_F(TutoToolbarTest, RunTutoSavesAndRunsOnlyAListedTutorial)
{
    toolbar.HandleMenuResult(TutoEditorToolbar::kRunTuto);
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1) << "nothing loaded: nothing runs";

    toolbar.HandleMenuResult(TutoEditorToolbar::kFirstTutorial + 1);
    controller.SetCurrentStepTitle("Saved");
    // A file that sorts first moves the open one down the reread list.
    Write("00_First", R"(<rootnode><screen cond="next" title="F"/></rootnode>)");
    toolbar.HandleMenuResult(TutoEditorToolbar::kRunTuto);
    EXPECT_NE(ReadFileToString(PathOf("02_Mod")).find("title=\"Saved\""), std::string::npos);
    EXPECT_EQ(action->GetCurrentTutorialIndex(), 2);
    EXPECT_EQ(action->GetTutorials()[2].mActions.at(0).mScreen.mTitle, "Saved") << "the action reread the file";

    // A file the action does not list is saved, the running tutorial closed, and nothing started.
    Testing::TempFolder elsewhere("tutoloose");
    const auto loose = (elsewhere / "Loose.xml").string();
    std::ofstream(loose) << "<rootnode><screen cond=\"next\" title=\"L\"/></rootnode>";
    controller.LoadTutoFromPath(loose);
    EXPECT_EQ(controller.GetTutoIndex(), std::nullopt);
    controller.SetCurrentStepTitle("Written");
    toolbar.HandleMenuResult(TutoEditorToolbar::kRunTuto);
    EXPECT_NE(ReadFileToString(loose).find("Written"), std::string::npos);
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
}

// A tutorial the action read after the editor was given it is found in the action's list as it is now.
TEST_F(TutoToolbarTest, LoadingFindsTheFileInTheActionsCurrentList)
{
    Write("00_Later", R"(<rootnode><screen cond="next" title="L"/></rootnode>)");
    action->ReloadTutorials();
    controller.LoadTutoFromPath(PathOf("00_Later"));
    EXPECT_EQ(controller.GetTutoIndex(), std::optional<size_t>(0));
    controller.LoadTutoFromPath(PathOf("02_Mod"));
    EXPECT_EQ(controller.GetTutoIndex(), std::optional<size_t>(2));
}

TEST_F(TutoToolbarTest, ModesShowTheirElementsAndHideTheStepViews)
{
    TutoEditor::ContentWindow content(controller);
    content.setBounds(0, 0, 900, 600);
    controller.LoadTutoFromPath(PathOf("01_Intro"));
    auto& strip = content.GetToolbar();
    EXPECT_EQ(strip.getBounds(), juce::Rectangle<int>(0, 0, 300, 30));
    EXPECT_EQ(strip.GetMenuButton().getBounds(), juce::Rectangle<int>(0, 0, 60, 30));
    EXPECT_EQ(strip.GetTitleLabel().getBounds(), juce::Rectangle<int>(60, 0, 180, 30));
    EXPECT_EQ(strip.GetSaveButton().getBounds(), juce::Rectangle<int>(240, 0, 60, 30));
    EXPECT_EQ(strip.GetCancelButton().getBounds(), juce::Rectangle<int>(460, 0, 60, 30));
    EXPECT_TRUE(content.GetStepEditor().isVisible());

    strip.HandleMenuResult(TutoEditorToolbar::kNew);
    EXPECT_FALSE(content.GetStepList().isVisible());
    EXPECT_FALSE(content.GetStepListViewport().isVisible());
    EXPECT_FALSE(content.GetStepEditor().isVisible());
    EXPECT_TRUE(strip.GetConfirmSaveButton().isVisible());
    EXPECT_FALSE(strip.GetYesButton().isVisible());
    strip.HandleMenuResult(TutoEditorToolbar::kDelete);
    EXPECT_TRUE(strip.GetYesButton().isVisible());
    EXPECT_FALSE(strip.GetConfirmSaveButton().isVisible());
    strip.SetMode(TutoEditorToolbar::MainMode);
    EXPECT_TRUE(content.GetStepList().isVisible());
    EXPECT_TRUE(content.GetStepListViewport().isVisible());
    EXPECT_TRUE(content.GetStepEditor().isVisible());
    EXPECT_TRUE(strip.GetMenuButton().isVisible());
    EXPECT_FALSE(strip.GetYesButton().isVisible());
}
