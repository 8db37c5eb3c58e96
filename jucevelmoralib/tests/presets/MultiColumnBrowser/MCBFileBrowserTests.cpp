// The file browser over a temporary folder: rebuilt from the disk, user folders, deletion and the
// save-as plan.

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBFileBrowser.h"

#include "jucevelmoralib/tests/core/MCBTreeSupport.h"
#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBNeutralWidget.h"
#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBWidgetFixture.h"
#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include "basictools/testing/FailingReads.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
namespace fs = std::filesystem;

namespace {

class FileBrowser : public JuceVelmoraLib::Testing::MCBNeutralWidget<MCBFileBrowser>
{
public:
    std::vector<std::string> mEvents;

protected:
    void EmitNamedSignal(const std::string& inName, const std::string& inText) override
    {
        mEvents.push_back(inName + "=" + inText);
    }
    void WriteTextParameter(const std::string& inName, const std::string& inText, bool) override
    {
        mEvents.push_back("param " + inName + "=" + inText);
    }
    // No parameter is bound.
    std::optional<std::string> ReadTextParameter(const std::string&) const override { return std::nullopt; }
};

class MCBFiles : public JuceVelmoraLib::Testing::MCBWidgetFixture
{
protected:
    void SetUp() override
    {
        for (const char* file : {"Loops/Factory/Pad 10.wav", "Loops/Factory/Pad 9.wav", "Loops/Factory/Drums/kick.wav",
                                 "Loops/Factory/Empty/readme.txt", "Loops/User/Mine.wav", "Mine/extra.wav"})
        {
            fs::create_directories((Base() / file).parent_path());
            std::ofstream(Base() / file) << "x";
        }
        GiveTemplates(browser);
        browser.mPreSelection = false;
        browser.Configure(Base().string(), MCBFileTree::RootFolders("Loops", true, false),
                          MCBFileTree::MakeFilter({".wav"}, ""), (Base() / "folders.json").string());
    }

    fs::path Base() const { return mTemp.Path(); }
    std::vector<std::string> FirstColumn()
    {
        std::vector<std::string> names;
        for (const auto& child : browser.GetTree()->GetChildren())
            names.push_back(child->GetDisplayName());
        return names;
    }

    Velmora::Testing::LogCapture mLog;
    Velmora::Testing::TempFolder mTemp{"mcbfilebrowser"};
    FileBrowser browser;
};

TEST_F(MCBFiles, RefreshShowsTheSortedFilesAndSelectsTheFirstLeaf)
{
    browser.RefreshData();
    ASSERT_NE(browser.GetTree(), nullptr);
    EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"Drums", "Mine", "Pad 9", "Pad 10"}));
    ASSERT_NE(browser.GetSelectedNode(), nullptr);
    EXPECT_EQ(browser.GetSelectedNode()->GetDisplayName(), "kick");
    EXPECT_EQ(browser.GetVisibleColumnCount(), 2u);
    EXPECT_EQ(browser.GetItemInfo(0, 1).mIsDeletable, true); // the user's own file
    EXPECT_EQ(browser.GetItemInfo(0, 2).mIsDeletable, false);
}

TEST_F(MCBFiles, ARefreshAfterTheFoldersWentLeavesNothingToShow)
{
    browser.RefreshData();
    ASSERT_NE(browser.GetTree(), nullptr);
    fs::remove_all(Base());
    browser.RefreshData();
    EXPECT_TRUE(mLog.Contains("not found on disk. Cannot create data tree"));
    EXPECT_EQ(browser.GetTree(), nullptr) << "the files that went are not offered";
    EXPECT_EQ(browser.GetSelectedNode(), nullptr);
    EXPECT_EQ(browser.GetVisibleColumnCount(), 0u);
}

TEST_F(MCBFiles, UserFoldersAreKeptDeletedItemsLeaveTheDiskAndTheTree)
{
    EXPECT_FALSE(browser.AddUserPath((Base() / "nowhere").string()));
    ASSERT_TRUE(browser.AddUserPath((Base() / "Mine").string()));
    EXPECT_EQ(browser.GetUserFolders().size(), 1u);
    EXPECT_EQ(MCBFileTree::ReadUserFolders((Base() / "folders.json").string()).size(), 1u);
    const auto names = FirstColumn();
    EXPECT_NE(std::find(names.begin(), names.end(), "Mine"), names.end());
    // A folder listed already changes nothing: the file is not written again.
    std::ofstream(Base() / "folders.json") << R"({"user-folders": []})";
    EXPECT_TRUE(browser.AddUserPath((Base() / "Mine").string()));
    EXPECT_TRUE(MCBFileTree::ReadUserFolders((Base() / "folders.json").string()).empty());
    MCBFileTree::SaveUserFolders((Base() / "folders.json").string(), browser.GetUserFolders());

    MCBTreeNode* mine = browser.GetTree()->FindFirstBelow(
        [](const MCBTreeNode& inNode) { return inNode.IsLeaf() && inNode.GetDisplayName() == "Mine"; });
    ASSERT_NE(mine, nullptr);
    const std::string path = mine->GetPath(false);
    EXPECT_TRUE(browser.DeleteConfirmed(path));
    EXPECT_FALSE(fs::exists(Base() / "Loops/User/Mine.wav"));
    EXPECT_EQ(MCBFileTree::FindAgain(*browser.GetTree(), path), nullptr);
}

// A read of the user-folders file that fails for a moment shows no user folder; the next change of the
// list reads the file again instead of writing the list that read left empty over the user's folders,
// and while the file cannot be read no change is written.
TEST_F(MCBFiles, AFailedReadOfTheUserFoldersIsNeverSavedOver)
{
    const std::string file = (Base() / "folders.json").string();
    const auto text = [&]
    {
        std::ostringstream content;
        content << std::ifstream(file).rdbuf();
        return content.str();
    };
    fs::create_directories(Base() / "Other");
    std::ofstream(Base() / "Other/b.wav") << "x";
    ASSERT_TRUE(browser.AddUserPath((Base() / "Mine").string()));
    const std::string mine = fs::canonical(Base() / "Mine").string();
    {
        Velmora::Testing::FailingReads failing(file);
        browser.RefreshData();
    }
    EXPECT_TRUE(browser.GetUserFolders().empty()) << "nothing could be read";
    ASSERT_TRUE(browser.AddUserPath((Base() / "Other").string()));
    EXPECT_EQ(MCBFileTree::ReadUserFolders(file),
              (std::list<std::string>{mine, fs::canonical(Base() / "Other").string()}));
    EXPECT_EQ(browser.GetUserFolders().size(), 2u);

    const std::string kept = text();
    {
        Velmora::Testing::FailingReads failing(file, 100);
        browser.RefreshData();
        EXPECT_FALSE(browser.AddUserPath((Base() / "Loops").string()));
        EXPECT_FALSE(browser.RemoveUserPath(mine));
    }
    EXPECT_EQ(text(), kept);
    EXPECT_TRUE(mLog.Contains("Not saved: " + file + " could not be read"));
    browser.RefreshData();
    EXPECT_EQ(browser.GetUserFolders().size(), 2u) << "the next read shows them all";
}

// A user-folders file this browser cannot make sense of (a slip of a hand edit) shows no user folder,
// but the next change of the list keeps it whole beside the new file instead of writing over it.
TEST_F(MCBFiles, AUserFoldersFileThatMakesNoSenseIsKeptAsideBeforeTheListIsSaved)
{
    const std::string file = (Base() / "folders.json").string();
    const std::string mine = fs::canonical(Base() / "Mine").string();
    const auto read = [](const std::string& inPath)
    {
        std::ostringstream content;
        content << std::ifstream(inPath, std::ios::binary).rdbuf();
        return content.str();
    };
    struct Case
    {
        std::string text;
        bool keptAside;
    };
    const Case cases[] = {
        {R"({"user-folders": [")" + mine + R"(",]})", true}, // a comma too many
        {R"({"user-folders": ")" + mine + R"("})", true},    // a path, not a list
        {R"([")" + mine + R"("])", true},                    // a list, not the object
        {" \n", false},                                      // nothing to lose
    };
    for (const auto& entry : cases)
    {
        for (const char* name : {"folders.json", "folders.json.invalid"})
            fs::remove(Base() / name);
        std::ofstream(file, std::ios::binary) << entry.text;
        browser.RefreshData();
        EXPECT_TRUE(browser.GetUserFolders().empty()) << entry.text;
        ASSERT_TRUE(browser.RemoveUserPath((Base() / "Mine").string())) << entry.text;
        EXPECT_TRUE(MCBFileTree::ReadUserFolders(file).empty()) << entry.text;
        EXPECT_EQ(fs::exists(file + ".invalid"), entry.keptAside) << entry.text;
        if (entry.keptAside)
            EXPECT_EQ(read(file + ".invalid"), entry.text);
        ASSERT_TRUE(browser.AddUserPath((Base() / "Mine").string())) << entry.text;
        EXPECT_EQ(MCBFileTree::ReadUserFolders(file), std::list<std::string>{mine}) << entry.text;
        if (entry.keptAside)
            EXPECT_EQ(read(file + ".invalid"), entry.text) << "set aside once, never replaced";
    }
}

TEST_F(MCBFiles, TheDeclaredCustomisationReshapesTheRebuiltTree)
{
    std::ofstream(Base() / "keep.txt") << "Drums\n";
    browser.mCustomisation.mResourcesFolder = Base().string();
    browser.mCustomisation.mReorderUnlistedContent = "keep.txt";
    browser.mCustomisation.mUnlistedContentCategory = "Rest";
    browser.RefreshData();
    EXPECT_EQ(TreeSupport::Describe(*browser.GetTree()), "Drums{kick.wav},Rest{Mine.wav,Pad 9.wav,Pad 10.wav}");
    // The columns show the reshaped tree.
    ASSERT_NE(browser.GetOrCreateList(0)->GetItems()[1], nullptr);
    EXPECT_EQ(browser.GetOrCreateList(0)->GetItems()[1]->GetText(), "Rest");
}

// The name a save-as gave reaches the browser's listener (a dispatcher relays it) as every item
// signal of the browser does, not only the browser's own signal.
TEST_F(MCBFiles, TheSavedNameReachesTheListenerToo)
{
    struct Listener : IMCBBrowserListener
    {
        std::vector<std::string> mSignals;
        void OnBrowserSignal(MCBBrowserCore&, const std::string& inName, const std::string& inText) override
        {
            mSignals.push_back(inName + "=" + inText);
        }
        void OnRootMouseDown(MCBBrowserCore&) override {}
        void OnCloseRequested(MCBBrowserCore&) override {}
    } listener;
    browser.RefreshData();
    browser.SetListener(&listener);
    browser.mUserFolderPath = (Base() / "Loops/User").string();
    browser.mEvents.clear();
    ASSERT_TRUE(browser.OnSaveName("Bass 2"));
    EXPECT_EQ(browser.mEvents, (std::vector<std::string>{"SaveFile=" + (Base() / "Loops/User/Bass 2.wav").string(),
                                                         "ItemNameChanged=Bass 2"}));
    EXPECT_EQ(listener.mSignals, std::vector<std::string>{"ItemNameChanged=Bass 2"});
    browser.SetListener(nullptr);
}

TEST_F(MCBFiles, SavingWithoutAUserFolderIsRefused)
{
    EXPECT_EQ(browser.PlanSave("Bass 2").mAction, MCBFileTree::SaveAsPlan::Action::RefuseNoUserFolder);
    browser.mUserFolderPath = (Base() / "Loops/User").string();
    std::ofstream(Base() / "Loops/User/Bass 2.wav") << "x";
    const auto plan = browser.PlanSave("Bass 2");
    EXPECT_EQ(plan.mAction, MCBFileTree::SaveAsPlan::Action::AskReplace);
    EXPECT_EQ(plan.mPrompt, "File 'Bass 2' already exists. Do you want to replace it?");
}

} // namespace
