// The mini file browser over a temporary folder tree: listing order, stepping, the save-as name
// rules and overwrite question, deletion, the controlled form's parameters and the build checks.

#include "jucevelmoralib/src/widgets/MiniFileBrowser.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"

#include "jucevelmoralib/tests/widgets/tips/TipsAndFilesTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ResourcesFolderScope.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"

#include <fstream>

namespace Velmora::JuceVelmoraLib {
namespace {

namespace fs = std::filesystem;

const std::string kTextPopup =
    R"(<text-input-popup title="TextInputPopup" x="0" y="0" w="50" h="40">)"
    R"(<label title="TextInputPopup Title" x="0" y="0" w="50" h="8"/><label title="TextInputPopup Message" x="0" y="8" w="50" h="8"/>)"
    R"(<textbox title="TextInputPopup Text Entry" x="0" y="18" w="50" h="8" editable="1"/>)"
    R"(<ibutton title="TextInputPopup Buttons 1" x="0" y="30" w="20" h="8"/><ibutton title="TextInputPopup Buttons 2" x="25" y="30" w="20" h="8"/></text-input-popup>)";

class MiniFileBrowsers : public Testing::TipsFixture
{
protected:
    MiniFileBrowsers() : scope(folder.Path())
    {
        fs::create_directories(folder.Path() / "factory" / "sub");
        fs::create_directories(folder.Path() / "user");
        for (const char* name : {"factory/a.wav", "factory/Default.wav", "factory/b.WAV", "factory/.DS_Store",
                                 "factory/notes.txt", "factory/sub/deep.wav", "user/c.wav"})
            std::ofstream(folder.Path() / name) << "x";
    }
    std::string Under(const std::string& inRelative) const { return (folder.Path() / inRelative).string(); }
    MiniFileBrowser& Make(const std::string& inBody = "", const std::string& inAttributes = "")
    {
        Build(
            kTextPopup + Testing::MessagePopupXml() +
            R"(<mini_file_browser title="Files" x="0" y="50" w="100" h="20" extension="*.wav" empty-selection-text="None" )" +
            inAttributes +
            R"(><folder path="factory" is-read-only="1"/><separator/><folder path="user"/>)"
            R"(<save/><save_as/><delete/><open/>)" +
            inBody + "</mini_file_browser>");
        auto& browser = Get<MiniFileBrowser>("Files");
        for (const char* name : {"FilePathChanged", "FileNameWithExtensionChanged", "FileNameChanged", "SaveFile"})
            Record(browser, name);
        return browser;
    }
    std::vector<std::string> Menu(MiniFileBrowser& ioBrowser)
    {
        ioBrowser.mouseDown(Testing::MakeMouseEvent(ioBrowser, {2.0f, 2.0f}));
        return Items(menus.back().mMenu);
    }

    Testing::TempFolder folder;
    Testing::ResourcesFolderScope scope;
};

TEST_F(MiniFileBrowsers, TheMenuListsDefaultFirstAndOnlyFilesOfTheExtensions)
{
    auto& browser = Make();
    EXPECT_EQ(Menu(browser),
              (std::vector<std::string>{"1 Default", "2 a", "3 b", "-", "4 c", "5 Save as...", "6 Open..."}));
    menus.back().mDone(2);
    EXPECT_EQ(browser.GetCurrentFile(), Under("factory/a.wav"));
    EXPECT_EQ(seen, (std::vector<std::string>{"FilePathChanged " + Under("factory/a.wav"),
                                              "FileNameWithExtensionChanged a.wav", "FileNameChanged a"}));
    EXPECT_EQ(browser.GetText(), "a");
    // With a current file saving appears; deleting only for a file of a writable folder.
    EXPECT_EQ(Menu(browser),
              (std::vector<std::string>{"1 Default", "2 a", "3 b", "-", "4 c", "5 Save", "6 Save as...", "7 Open..."}));
    menus.back().mDone(4);
    EXPECT_EQ(Menu(browser).back(), "8 Open...");
    EXPECT_EQ(Items(menus.back().mMenu)[7], "7 Delete");
}

TEST_F(MiniFileBrowsers, StepsWrapAroundTheKnownFiles)
{
    auto& browser = Make();
    auto step = Testing::SlotOf<void(const std::string&)>(browser, "SetFile");
    step("next");
    EXPECT_EQ(browser.GetCurrentFile(), Under("factory/Default.wav"));
    step("prev");
    EXPECT_EQ(browser.GetCurrentFile(), Under("user/c.wav"));
    step("next");
    EXPECT_EQ(browser.GetCurrentFile(), Under("factory/Default.wav"));
    // The known files are ordered by path: the list's first is the wrap target.
    step("prev");
    step("next");
    EXPECT_EQ(browser.GetCurrentFile(), Under("factory/Default.wav"));
    step("a.wav");
    EXPECT_EQ(browser.GetCurrentFile(), Under("factory/a.wav"));
    // Names that leave their folders find nothing.
    std::ofstream(folder.Path() / "outside.wav") << "x";
    step("../outside.wav");
    step(Under("user/c.wav"));
    EXPECT_EQ(browser.GetCurrentFile(), Under("factory/a.wav"));
    Testing::SlotOf<void()>(browser, "ResetFileName")();
    EXPECT_EQ(browser.GetText(), "None");
    step("next");
    EXPECT_EQ(browser.GetCurrentFile(), Under("factory/b.WAV"));
}

TEST_F(MiniFileBrowsers, OneKnownFileIsNoStep)
{
    Build(
        R"(<mini_file_browser title="Files" x="0" y="0" w="100" h="20" extension=".wav"><folder path="user"/></mini_file_browser>)");
    auto& browser = Get<MiniFileBrowser>("Files");
    Testing::SlotOf<void(const std::string&)>(browser, "SetFile")("next");
    EXPECT_EQ(browser.GetCurrentFile(), "");
}

TEST_F(MiniFileBrowsers, SaveAsTakesOnlyAPlainNameOfTheFolder)
{
    auto& browser = Make();
    for (const char* name : {"", " x", "x.", "a/b", "..", "../x", "con"})
        EXPECT_FALSE(browser.AcceptSaveAsName(name, ".wav")) << name;
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(browser.AcceptSaveAsName("new", ".wav"));
    EXPECT_EQ(seen.front(), "SaveFile " + Under("user/new.wav"));
    EXPECT_EQ(browser.GetCurrentFile(), Under("user/new.wav"));
}

TEST_F(MiniFileBrowsers, AnExistingNameAsksBeforeReplacing)
{
    auto& browser = Make();
    auto& popup = Get<MessagePopup>("MessagePopup");
    EXPECT_TRUE(browser.AcceptSaveAsName("c", ".wav"));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.mMessage->GetText(), "File 'c' already exists. Do you want to replace it?");
    EXPECT_TRUE(seen.empty());
    ClickPopupButton(0);
    EXPECT_EQ(seen.front(), "SaveFile " + Under("user/c.wav"));
    EXPECT_EQ(browser.GetCurrentFile(), Under("user/c.wav"));
}

TEST_F(MiniFileBrowsers, TheSaveAsPopupStartsFromTheCurrentName)
{
    auto& browser = Make();
    Testing::SlotOf<void(const std::string&)>(browser, "SetFile")("c.wav");
    browser.onSaveAsSelected(".wav");
    auto& popup = Get<TextInputPopup>("TextInputPopup");
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.mTitle->GetText(), "Save As");
    EXPECT_EQ(CurrentText(*popup.mTextBox), "c");
}

TEST_F(MiniFileBrowsers, DeleteClearsTheNameAndKeepsThePathParameter)
{
    Param(20) = Testing::FakeParameter("Path", {}, 0.0f, 0.0f, 256);
    Param(21) = Testing::FakeParameter("Name", {}, 0.0f, 0.0f, 8);
    auto& browser =
        Make(R"(<multiple_params param="20" title="file-path"/><multiple_params param="21" title="file-name"/>)");
    auto& controlled = dynamic_cast<MiniFileBrowserControlled&>(browser);
    Testing::SlotOf<void(const std::string&)>(browser, "SetFile")("c.wav");
    // The path goes to its parameter and comes back from it.
    EXPECT_EQ(browser.GetCurrentFile(), "");
    controlled.UpdateFromParam(20);
    EXPECT_EQ(browser.GetCurrentFile(), Under("user/c.wav"));
    EXPECT_EQ(Writes().back(), "data 21 6300000000000000");
    Writes().clear();
    browser.onDeleteSelected();
    ClickPopupButton(0);
    EXPECT_FALSE(fs::exists(Under("user/c.wav")));
    EXPECT_EQ(Writes(), (std::vector<std::string>{"data 21 0000000000000000"}));
    EXPECT_EQ(seen.back(), "FileNameChanged ");
}

TEST_F(MiniFileBrowsers, DeleteNeverLeavesTheWritableFolders)
{
    auto& browser = Make();
    Testing::SlotOf<void(const std::string&)>(browser, "SetFilePath")(Under("factory/a.wav"));
    EXPECT_EQ(browser.GetCurrentFile(), Under("factory/a.wav"));
    browser.onDeleteSelected();
    ClickPopupButton(0);
    EXPECT_TRUE(fs::exists(Under("factory/a.wav")));
    EXPECT_EQ(browser.GetCurrentFile(), "");
}

TEST_F(MiniFileBrowsers, AFileGoneBeforeTheDeleteIsReportedAsNotRemoved)
{
    auto& browser = Make();
    Testing::SlotOf<void(const std::string&)>(browser, "SetFilePath")(Under("user/c.wav"));
    browser.onDeleteSelected();
    fs::remove(Under("user/c.wav"));
    Testing::LogCapture log;
    ClickPopupButton(0);
    EXPECT_TRUE(log.Contains("Failed to remove file" + Under("user/c.wav") +
                             "Error code:" + std::make_error_code(std::errc::no_such_file_or_directory).message()));
    EXPECT_EQ(browser.GetCurrentFile(), "");
}

TEST_F(MiniFileBrowsers, ASignalAskedForTwiceStaysTheSame)
{
    auto& browser = Make();
    DeclarativeUI::SignalInfo first;
    DeclarativeUI::SignalInfo second;
    ASSERT_TRUE(browser.GetSignal("FilePathChanged", first));
    ASSERT_TRUE(browser.GetSignal("FilePathChanged", second));
    using Signal = boost::signals2::signal<void(const std::string&)>;
    EXPECT_EQ(boost::any_cast<Signal*>(first.value), boost::any_cast<Signal*>(second.value));
}

TEST_F(MiniFileBrowsers, TheStyleIsTheOneNamedByStyle)
{
    auto style = xml_tools::ParseString(R"(<s extension=".txt" empty-selection-text="Pick"/>)");
    builder.GetShared().GetStyles()["S"] = style.GetFirstElement();
    Build(
        R"(<mini_file_browser title="Styled" x="0" y="0" w="100" h="20" style="S"><folder path="factory"/></mini_file_browser>)");
    auto& browser = Get<MiniFileBrowser>("Styled");
    Testing::SlotOf<void()>(browser, "ResetFileName")();
    EXPECT_EQ(browser.GetText(), "Pick");
    EXPECT_EQ(Menu(browser), (std::vector<std::string>{"1 notes"})) << "the style's extension list";
}

TEST_F(MiniFileBrowsers, BuildChecks)
{
    const auto browser = [](const std::string& inBody)
    {
        return R"(<mini_file_browser title="Files" x="0" y="0" w="100" h="20" extension=".wav">)" + inBody +
               "</mini_file_browser>";
    };
    EXPECT_EQ(BuildError(browser("<rename/>")), "MiniFileBrowser : invalid sub-node rename");
    EXPECT_EQ(BuildError(browser(R"(<folder path="../outside"/>)")),
              "MiniFileBrowser : folder path ../outside leaves its base folder.");
    EXPECT_EQ(BuildError(browser(R"(<folder path="missing"/>)")),
              "MiniFileBrowser : folder path missing doesn't exist. Add create-if-doesnt-exist=\"1\" to this node to "
              "force creating the folder at runtime.");
    EXPECT_EQ(BuildError(browser(R"(<folder path="factory/a.wav"/>)")),
              "MiniFileBrowser : folder path factory/a.wav is not a directory.");
    EXPECT_EQ(BuildError(browser(R"(<folder path="user"/><save_as/>)")),
              "Mandatory component TextInputPopup not found.");
    EXPECT_EQ(BuildError(kTextPopup +
                         R"(<mini_file_browser title="Files2" x="0" y="0" w="100" h="20" extension=".wav">)"
                         R"(<folder path="user" is-read-only="1"/><save_as/></mini_file_browser>)"),
              "[MiniFileBrowser] You're adding a SaveAs option but all folders are read only.");
}

TEST_F(MiniFileBrowsers, AFolderToCreateAppearsWhenTheMenuOpens)
{
    auto& browser = Make(R"(<folder path="later/new" create-if-doesnt-exist="1"/>)");
    EXPECT_FALSE(fs::exists(Under("later/new")));
    Menu(browser);
    EXPECT_TRUE(fs::is_directory(Under("later/new")));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
