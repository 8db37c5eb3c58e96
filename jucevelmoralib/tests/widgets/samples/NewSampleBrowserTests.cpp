// The second-generation sample browser: parameter roles from titles, loading and cueing, stepping
// across banks, imports, "LoadInSampleRoot", the user folder list file and safe deletions.

#include "jucevelmoralib/tests/widgets/samples/SampleBrowserTestSupport.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include <optional>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::LogCapture;

namespace {

constexpr uint32_t kPath = 20;
constexpr uint32_t kCue = 21;

class SecondBrowser : public Testing::SampleBrowserFixture
{
protected:
    NewSampleBrowser& Make(const std::string& inValue = {}, const std::string& inListAttributes = {},
                           const std::string& inListTag = "newsamplelist", const std::string& inDefaultSample = "Init")
    {
        DataParam(kPath, inValue);
        DataParam(kCue);
        Build("<newsamplebrowser title=\"nb\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" default-bank=\"Pads\" "
              "default-sample=\"" +
              inDefaultSample +
              "\" default-user-bank=\"Main\">"
              "<multiple_params param=\"20\" title=\"sample-path\"/><multiple_params param=\"21\" "
              "title=\"cue-sample-path\"/>" +
              Testing::InZoomable(
                  "<newsamplebanklist title=\"nb_FactoryBankList\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>", 100, 100) +
              Testing::InZoomable("<newsamplebanklist title=\"nb_UserBankList\" x=\"0\" y=\"0\" w=\"100\" h=\"30\"/>",
                                  100, 100) +
              Testing::InZoomable("<" + inListTag + " title=\"nb_SampleList\" x=\"0\" y=\"0\" w=\"100\" h=\"30\" " +
                                      inListAttributes + "/>",
                                  100, 100) +
              "<button title=\"nb_Close\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
              "<button title=\"nb_ImportFolder\" x=\"10\" y=\"0\" w=\"10\" h=\"10\"/>"
              "<button title=\"nb_ImportSample\" x=\"20\" y=\"0\" w=\"10\" h=\"10\"/></newsamplebrowser>");
        return Get<NewSampleBrowser>("nb");
    }
    std::string ListFile() const { return Root() + "/folder_explorer_path.xml"; }
    static std::string Read(const std::string& inPath)
    {
        std::ifstream file(inPath);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    static size_t Count(const std::string& inText, const std::string& inWhat)
    {
        size_t count = 0;
        for (size_t at = inText.find(inWhat); at != std::string::npos; at = inText.find(inWhat, at + 1))
            ++count;
        return count;
    }
};

TEST(NewSampleBrowserRoles, TitlesGiveTheRoles)
{
    struct Case
    {
        const char* mTitle;
        bool mSamplePath;
    };
    for (const Case& row : {Case{"sample-path", true}, Case{"sample-path-2", true}, Case{"my-sample-path", false},
                            Case{"sample-pat", false}, Case{"cue-sample-path", false}})
    {
        const auto roles = NewSampleBrowser::Roles::FromTitles({7}, {row.mTitle});
        EXPECT_EQ(roles.mSamplePaths.size() == 1, row.mSamplePath) << row.mTitle;
    }
    const auto roles = NewSampleBrowser::Roles::FromTitles(
        {9, 3, 4, 5}, {"sample-path-b", "sample-path-a", "cue-sample-path", "current-sample"});
    EXPECT_EQ(roles.mSamplePaths, (std::vector<uint32_t>{3, 9}));
    EXPECT_EQ(roles.mCue, 4u);
    EXPECT_EQ(roles.mSelector, 5u);
}

TEST_F(SecondBrowser, ABrowserWithoutASamplePathFailsAtCreation)
{
    DataParam(kPath);
    EXPECT_NE(
        BuildError("<newsamplebrowser title=\"nb\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" param=\"20\" default-bank=\"P\" "
                   "default-sample=\"\" default-user-bank=\"M\"/>")
            .find("SampleBrowser : Sample path param not defined."),
        std::string::npos);
}

TEST_F(SecondBrowser, LoadNextAndPreviousWrapAcrossBanks)
{
    const std::string a1 = File("Factory/A/a1.wav");
    const std::string a2 = File("Factory/A/a2.wav");
    const std::string b1 = File("Factory/B/b1.wav");
    auto& browser = Make(b1);
    EXPECT_EQ(browser.GetLoadedBank(), "B");
    EXPECT_EQ(browser.GetLoadedFolder(), "Factory");
    browser.Show();
    // The empty default user bank after B is passed over.
    Testing::CallSlot<void()>(browser, "LoadNext");
    EXPECT_EQ(DataOf(kPath), a1);
    Testing::CallSlot<void()>(browser, "LoadNext");
    EXPECT_EQ(DataOf(kPath), a2);
    Testing::CallSlot<void()>(browser, "LoadPrevious");
    Testing::CallSlot<void()>(browser, "LoadPrevious");
    EXPECT_EQ(DataOf(kPath), b1);
    EXPECT_EQ(Names(*browser.GetFactoryBankList()), (std::vector<std::string>{"A", "B", "Main"}));
}

TEST_F(SecondBrowser, ACueClickWritesTheCueParameterAndChangesBordersOnly)
{
    const std::string a1 = File("Factory/Pads/a1.wav");
    const std::string a2 = File("Factory/Pads/a2.wav");
    auto& browser =
        Make(a1, "use-cue-item=\"true\" border-color-selected=\"0xFF00FF00\" text-color-selected=\"0xFFFF0000\"");
    browser.Show();
    auto& list = *browser.GetSampleList();
    // The default sample comes first in the default factory bank.
    ASSERT_EQ(Names(list), (std::vector<std::string>{"Init", "a1.wav", "a2.wav"}));
    EXPECT_EQ(list.GetSelectedIndex(true), 1);
    auto& second = *list.GetItem(2);
    second.mouseUp(Testing::MakeMouseEvent(second, {1.0f, 1.0f}));
    EXPECT_EQ(DataOf(kCue), a2);
    EXPECT_EQ(DataOf(kPath), a1);
    EXPECT_EQ(browser.GetCueSamplePath(), a2);
    EXPECT_EQ(second.GetBorderPart().GetColour(), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(second.GetTextColour(), list.GetStyle().mTextColour);
    EXPECT_EQ(list.GetItem(1)->GetTextColour(), juce::Colour(0xFFFF0000u));
    // Return loads the cued row.
    EXPECT_TRUE(browser.keyPressed(Key(juce::KeyPress::returnKey)));
    EXPECT_EQ(DataOf(kPath), a2);
    // The default sample is loaded by clearing the parameter.
    browser.OnSampleSelected("Init", true, 0);
    EXPECT_EQ(DataOf(kPath), "");
    EXPECT_EQ(browser.GetLoadedSamplePath(), "Init");
}

// As in the first generation: the unreadable bank is shown empty with one log line, and the next
// bank lists.
TEST_F(SecondBrowser, ABankThatCannotBeListedIsShownEmptyAndTheNextBankLists)
{
    const std::string pad = File("Factory/Pads/a.wav");
    File("Factory/Locked/l.wav");
    File("Factory/Strings/s.wav");
    auto& browser = Make(pad);
    browser.Show();
    auto& banks = *browser.GetFactoryBankList();
    auto& list = *browser.GetSampleList();
    ASSERT_EQ(Names(list), (std::vector<std::string>{"Init", "a.wav"}));
    const std::string locked = Root() + "/Factory/Locked";
    // The temporary root is private to its owner: the ordinary user must reach the banks.
    std::filesystem::permissions(samples.Path(),
                                 std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    const Testing::UnlistableFolder unlistable(locked);
    {
        const Testing::ScopedUserFileRights user;
        if (!unlistable.Denied())
            GTEST_SKIP() << "a folder with mode 000 can be listed with these file rights";
        auto* row = Row(banks, "Locked");
        ASSERT_NE(row, nullptr);
        LogCapture log;
        Click(*row);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Cannot list \"" + locked + "\": Permission denied"});
    }
    EXPECT_EQ(browser.GetShownBank(), "Locked");
    EXPECT_EQ(list.GetCurrentFolder(), locked);
    EXPECT_EQ(list.GetItemCount(), 0u);
    auto* next = Row(banks, "Strings");
    ASSERT_NE(next, nullptr);
    Click(*next);
    EXPECT_EQ(Names(list), std::vector<std::string>{"s.wav"});
}

TEST_F(SecondBrowser, AddMultipleSamplesImportsFoldersSkipsOthersAndLoadsTheLast)
{
    const std::string source = Folder(Root() + "-src");
    File(source + "/dir/d1.wav");
    File(source + "/dir/sub/deep.wav");
    File(source + "/x.txt");
    File(source + "/b.wav");
    File(source + "/B2.WAV");
    auto& browser = Make();
    std::vector<int> switches;
    Connect<void(int)>(browser, "SwitchedToFactoryBankList", [&](int inValue) { switches.push_back(inValue); });
    Testing::CallSlot<void(const std::string&)>(browser, "AddMultipleSamples",
                                                source + "/dir;" + source + "/x.txt;" + source + "/b.wav");
    EXPECT_TRUE(std::filesystem::exists(samples / "User/dir/d1.wav"));
    EXPECT_FALSE(std::filesystem::exists(samples / "User/dir/sub"));
    EXPECT_TRUE(std::filesystem::exists(samples / "User/dir/b.wav"));
    EXPECT_FALSE(std::filesystem::exists(samples / "User/dir/x.txt"));
    EXPECT_EQ(DataOf(kPath), (samples / "User/dir/b.wav").string());
    EXPECT_EQ(switches, (std::vector<int>{0}));

    // An upper-case extension is accepted; a folder as the last piece loads nothing.
    Testing::CallSlot<void(const std::string&)>(browser, "AddMultipleSamples", source + "/B2.WAV;" + source + "/dir");
    EXPECT_TRUE(std::filesystem::exists(samples / "User/dir/B2.WAV"));
    EXPECT_TRUE(std::filesystem::exists(samples / "User/dir(1)/d1.wav"));
    EXPECT_EQ(DataOf(kPath), (samples / "User/dir/b.wav").string());

    // "AddSamples" of two files imports both and loads neither; of one, loads it (under a free name).
    Testing::CallSlot<void(const std::string&)>(browser, "AddSamples", source + "/b.wav;" + source + "/B2.WAV");
    EXPECT_TRUE(std::filesystem::exists(samples / "User/dir(1)/b.wav"));
    EXPECT_EQ(DataOf(kPath), (samples / "User/dir/b.wav").string());
    Testing::CallSlot<void(const std::string&)>(browser, "AddSamples", source + "/b.wav");
    EXPECT_EQ(DataOf(kPath), (samples / "User/dir(1)/b(1).wav").string());
    std::filesystem::remove_all(source);
}

TEST_F(SecondBrowser, SamplesGoToFactoryBanksOnlyInTheSoundDesignerMode)
{
    Folder("Factory/Pads");
    const std::string source = File(Root() + "-src/new.wav");
    auto& browser = Make();
    browser.OnBankSelected("Pads", true);
    Testing::CallSlot<void(const std::string&)>(browser, "AddSample", source);
    EXPECT_EQ(DataOf(kPath), (samples / "User/Main/new.wav").string());
    EXPECT_EQ(browser.GetShownFolder(), "User");
    SampleFolders::SetSoundDesignModeForTests(true);
    browser.OnBankSelected("Pads", true);
    Testing::CallSlot<void(const std::string&)>(browser, "AddSample", source);
    EXPECT_EQ(DataOf(kPath), (samples / "Factory/Pads/new.wav").string());
    // "ClearSelection" forgets the loaded sample and unmarks it.
    Testing::CallSlot<void()>(browser, "ClearSelection");
    EXPECT_EQ(browser.GetLoadedSamplePath(), "");
    EXPECT_EQ(browser.GetSampleList()->GetSelectedIndex(true), -1);
    std::filesystem::remove_all(Root() + "-src");
}

TEST_F(SecondBrowser, LoadInSampleRootTakesABankAndASampleName)
{
    Folder("Factory/Bass");
    auto& browser = Make();
    Testing::CallSlot<void(const std::string&)>(browser, "LoadInSampleRoot", "Bass/Kick");
    EXPECT_EQ(DataOf(kPath), "Kick");
    EXPECT_EQ(browser.GetShownBank(), "Bass");
    EXPECT_EQ(browser.GetShownFolder(), "Factory");
    for (const char* ignored : {"Snare", "a/b/c", "../Snare", "Bass/.."})
    {
        Testing::CallSlot<void(const std::string&)>(browser, "LoadInSampleRoot", ignored);
        EXPECT_EQ(DataOf(kPath), "Kick") << ignored;
    }
    Testing::CallSlot<void(const std::string&)>(browser, "LoadInSampleRoot", "Bass/Init");
    EXPECT_EQ(DataOf(kPath), "");
}

// With an empty default sample, "Bass/" names the default: the parameter is cleared.
TEST_F(SecondBrowser, LoadInSampleRootWithTheEmptyDefaultSampleClearsTheParameter)
{
    Folder("Factory/Bass");
    auto& browser = Make({}, {}, "newsamplelist", "");
    Testing::CallSlot<void(const std::string&)>(browser, "LoadInSampleRoot", "Bass/Kick");
    EXPECT_EQ(DataOf(kPath), "Kick");
    Testing::CallSlot<void(const std::string&)>(browser, "LoadInSampleRoot", "Bass/");
    EXPECT_EQ(DataOf(kPath), "");
    EXPECT_EQ(browser.GetShownBank(), "Bass");
}

TEST_F(SecondBrowser, RefusesAPathLongerThan256Bytes)
{
    auto& browser = Make();
    LogCapture log;
    browser.OnSampleCued("/" + std::string(256, 'c'), 0);
    EXPECT_EQ(PopupMessage(), "Failed to load sample: Sample path is too long.");
    EXPECT_EQ(DataOf(kCue), "");
    Testing::CallSlot<void()>(browser, "LoadingFailed");
    EXPECT_EQ(PopupMessage(), "Failed to load sample.");
}

TEST_F(SecondBrowser, TheUserFolderListKeepsEachFolderOnce)
{
    const std::string mine = Folder(Root() + "-mine");
    File(mine + "/m.wav");
    auto& browser = Make();
    Testing::CallSlot<void(int)>(browser, "ViewFactoryBankList", 0);
    EXPECT_TRUE(browser.IsUserFolderMode());
    EXPECT_EQ(browser.GetCurrentBankList(), browser.GetUserBankList());
    Testing::CallSlot<void(const std::string&)>(browser, "AddFolder", mine);
    const std::string written = Read(ListFile());
    EXPECT_EQ(Count(written, "<folderpath"), 1u) << written;
    EXPECT_NE(written.find("<rootnode"), std::string::npos);
    EXPECT_NE(written.find("path=\"" + mine + "\""), std::string::npos);
    EXPECT_EQ(Names(*browser.GetUserBankList()),
              (std::vector<std::string>{std::filesystem::path(mine).filename().string()}));
    EXPECT_EQ(Names(*browser.GetSampleList()), (std::vector<std::string>{"m.wav"}));
    Testing::CallSlot<void(const std::string&)>(browser, "AddFolder", mine);
    EXPECT_EQ(Read(ListFile()), written);
    // A relative path is no user folder.
    Testing::CallSlot<void(const std::string&)>(browser, "AddFolder", "relative/folder");
    EXPECT_EQ(Read(ListFile()), written);

    // Removing it takes it off the list and deletes nothing on disk.
    std::vector<std::string> removed;
    Connect<void(const std::string&)>(browser, "RemovedFolder",
                                      [&](const std::string& inPath) { removed.push_back(inPath); });
    browser.RemoveBank(mine);
    EXPECT_EQ(removed, (std::vector<std::string>{mine}));
    EXPECT_EQ(Count(Read(ListFile()), "<folderpath"), 0u);
    EXPECT_TRUE(std::filesystem::exists(mine + "/m.wav"));
    std::filesystem::remove_all(mine);
}

// A folder list that cannot be rewritten (the sample root is read-only) still lists the folder:
// the failure is logged and the folder is not announced as removed.
TEST_F(SecondBrowser, AUserFolderRemovalThatCannotBeSavedIsNotAnnounced)
{
    const std::string mine = Folder(Root() + "-mine");
    File("folder_explorer_path.xml", "<rootnode><folderpath path=\"" + mine + "\"/></rootnode>");
    auto& browser = Make();
    Testing::CallSlot<void(int)>(browser, "ViewFactoryBankList", 0);
    const std::vector<std::string> listed{std::filesystem::path(mine).filename().string()};
    ASSERT_EQ(Names(*browser.GetUserBankList()), listed);
    std::vector<std::string> removed;
    Connect<void(const std::string&)>(browser, "RemovedFolder",
                                      [&](const std::string& inPath) { removed.push_back(inPath); });
    using std::filesystem::perms;
    std::filesystem::permissions(samples.Path(), perms::owner_read | perms::owner_exec | perms::group_read |
                                                     perms::group_exec | perms::others_read | perms::others_exec);
    {
        const Testing::ScopedUserFileRights rights;
        if (::faccessat(AT_FDCWD, Root().c_str(), W_OK, AT_EACCESS) == 0)
        {
            std::filesystem::permissions(samples.Path(), perms::owner_all);
            GTEST_SKIP() << "a read-only folder can be written with these file rights";
        }
        LogCapture log;
        browser.RemoveBank(mine);
        EXPECT_TRUE(log.Contains("Cannot write folder_explorer_path.xml file."))
            << ::testing::PrintToString(log.Lines());
    }
    std::filesystem::permissions(samples.Path(), perms::owner_all);
    EXPECT_TRUE(removed.empty());
    EXPECT_NE(Read(ListFile()).find("path=\"" + mine + "\""), std::string::npos);
    EXPECT_EQ(Names(*browser.GetUserBankList()), listed);
    std::filesystem::remove_all(mine);
}

// Going back from the user folders to the banks shows the bank chosen there last (or the default
// bank), not the user folder's path as a bank: that left the sample list empty and no bank marked.
TEST_F(SecondBrowser, BackFromTheUserFoldersTheBanksShowABankAgain)
{
    const std::string mine = Folder(Root() + "-mine");
    const std::string mine1 = File(mine + "/m1.wav");
    File("Factory/Pads/p1.wav");
    File("Factory/Strings/s1.wav");
    Folder("User/Main");
    auto& browser = Make();
    browser.Show();
    auto& banks = *browser.GetFactoryBankList();
    auto& list = *browser.GetSampleList();
    Click(*Row(banks, "Strings"));
    ASSERT_EQ(Names(list), std::vector<std::string>{"s1.wav"});

    Testing::CallSlot<void(int)>(browser, "ViewFactoryBankList", 0);
    Testing::CallSlot<void(const std::string&)>(browser, "AddFolder", mine);
    Click(*Row(list, "m1.wav"));
    ASSERT_EQ(DataOf(kPath), mine1);
    Testing::CallSlot<void(int)>(browser, "ViewFactoryBankList", 1);
    EXPECT_EQ(browser.GetCurrentBankList(), &banks);
    EXPECT_EQ(browser.GetShownBank(), "Strings");
    EXPECT_EQ(banks.GetLoadedName(), "Strings");
    EXPECT_EQ(Names(list), std::vector<std::string>{"s1.wav"});

    // The user folder chosen last comes back with its samples.
    Testing::CallSlot<void(int)>(browser, "ViewFactoryBankList", 0);
    EXPECT_EQ(browser.GetShownBank(), mine);
    EXPECT_EQ(Names(list), std::vector<std::string>{"m1.wav"});

    // A user bank chosen last is no factory bank: the banks come back with the default one.
    Testing::CallSlot<void(int)>(browser, "ViewFactoryBankList", 1);
    Click(*Row(banks, "Main"));
    Testing::CallSlot<void(int)>(browser, "ViewFactoryBankList", 0);
    Testing::CallSlot<void(int)>(browser, "ViewFactoryBankList", 1);
    EXPECT_EQ(browser.GetShownBank(), "Pads");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Init", "p1.wav"}));
    std::filesystem::remove_all(mine);
}

TEST_F(SecondBrowser, ACorruptUserFolderListIsLoggedAndKept)
{
    File("folder_explorer_path.xml", "<rootnode><folderpath path=\"/a\"");
    auto& browser = Make();
    Testing::CallSlot<void(int)>(browser, "ViewFactoryBankList", 0);
    LogCapture log;
    Testing::CallSlot<void(const std::string&)>(browser, "AddFolder", Folder(Root() + "/Elsewhere"));
    EXPECT_TRUE(log.Contains("Cannot parse folder_explorer_path.xml file. File is corupted."))
        << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(Read(ListFile()), "<rootnode><folderpath path=\"/a\"");
    // Shown anyway.
    EXPECT_EQ(browser.GetShownBank(), Root() + "/Elsewhere");
}

TEST_F(SecondBrowser, ANegativeViewShowsTheBankListWithTheUserSide)
{
    Folder("User/Main");
    auto& browser = Make();
    Testing::CallSlot<void(int)>(browser, "ViewFactoryBankList", -1);
    EXPECT_FALSE(browser.IsUserFolderMode());
    EXPECT_EQ(browser.GetCurrentBankList(), browser.GetFactoryBankList());
    EXPECT_EQ(browser.GetShownFolder(), "User");
    EXPECT_EQ(browser.GetShownBank(), "Main");
}

TEST_F(SecondBrowser, ALinkedBankLosesItsLinkOnly)
{
    const std::string target = Folder(Root() + "-linked");
    File(target + "/kept.wav");
    Folder("User");
    std::filesystem::create_directory_symlink(target, samples / "User/Linked");
    auto& browser = Make();
    browser.RemoveBank("Linked");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(samples / "User/Linked")));
    EXPECT_TRUE(std::filesystem::exists(target + "/kept.wav"));
    std::filesystem::remove_all(target);
}

TEST_F(SecondBrowser, AUserFolderListFileOfAnySizeIsRead)
{
    File("folder_explorer_path.xml",
         "<rootnode><folderpath path=\"/a\"/>" + std::string(size_t{2} << 20, ' ') + "</rootnode>");
    LogCapture log;
    const SampleFolders::UserFolderList list(Root());
    EXPECT_EQ(list.GetFolders(), std::vector<std::string>{"/a"});
    EXPECT_FALSE(log.Contains("File is corupted."));
}

// A "&#0;" in an entry reads as a NUL, which no XML text can hold: printed, it would cut the file short
// and lose every folder after it. The new folder is refused and the file stays as it was.
TEST_F(SecondBrowser, AListWhoseEntryHoldsANulKeepsItsFileWhole)
{
    const std::string text = "<rootnode><folderpath path=\"/x&#0;y\"/><folderpath path=\"/a\"/></rootnode>";
    File("folder_explorer_path.xml", text);
    SampleFolders::UserFolderList list(Root());
    ASSERT_EQ(list.GetState(), SampleFolders::UserFolderList::State::kRead);
    EXPECT_EQ(list.GetFolders(), std::vector<std::string>{"/a"});
    LogCapture log;
    EXPECT_FALSE(list.Add("/b"));
    EXPECT_EQ(Read(ListFile()), text);
    EXPECT_EQ(SampleFolders::UserFolderList(Root()).GetFolders(), std::vector<std::string>{"/a"});
}

// A list whose check failed (its folder closed for a moment) is not taken for a missing one: a folder
// added then is refused, and the file keeps the folders it holds.
TEST_F(SecondBrowser, AUserFolderListWhoseCheckFailedIsNotStartedAfresh)
{
    const std::string text = "<rootnode><folderpath path=\"/a\"/></rootnode>";
    File("folder_explorer_path.xml", text);
    std::optional<SampleFolders::UserFolderList> list;
    {
        const Testing::UnlistableFolder unlistable(Root());
        const Testing::ScopedUserFileRights user;
        if (!unlistable.Denied())
            GTEST_SKIP() << "a folder with mode 000 can be looked into with these file rights";
        list.emplace(Root());
    }
    EXPECT_NE(list->GetState(), SampleFolders::UserFolderList::State::kMissing);
    EXPECT_FALSE(list->Add("/b"));
    EXPECT_EQ(Read(ListFile()), text);
}

TEST(UserFolderListReader, EntriesAreAbsolutePathsFromTheFirstFolderPathOn)
{
    std::vector<std::string> folders;
    LogCapture log;
    ASSERT_TRUE(SampleFolders::UserFolderList::ParseFolders(
        "<?xml version=\"1.0\"?><rootnode><other path=\"/skipped\"/><folderpath path=\"/a\"/><folderpath/>"
        "<folderpath path=\"relative\"/><folderpath path=\"/b\"/></rootnode>",
        folders));
    EXPECT_EQ(folders, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_TRUE(log.Contains("without path is skipped"));
    EXPECT_TRUE(SampleFolders::UserFolderList::ParseFolders("", folders));
    EXPECT_TRUE(folders.empty());
    EXPECT_FALSE(SampleFolders::UserFolderList::ParseFolders("<other/>", folders));
    EXPECT_FALSE(SampleFolders::UserFolderList::ParseFolders("<rootnode>", folders));
}

TEST_F(SecondBrowser, DeletesOnlyInsideTheSampleFolders)
{
    const std::string kick = File("User/Drums/kick.wav");
    const std::string mine = Folder(Root() + "-mine");
    const std::string listed = File(mine + "/m.wav");
    const std::string outside = File(Root() + "-out/x.wav");
    File("folder_explorer_path.xml", "<rootnode><folderpath path=\"" + mine + "\"/></rootnode>");
    auto& browser = Make(kick);
    std::vector<std::string> removed;
    Connect<void(const std::string&)>(browser, "RemovedSample",
                                      [&](const std::string& inPath) { removed.push_back(inPath); });
    Connect<void(const std::string&)>(browser, "RemovedFolder",
                                      [&](const std::string& inPath) { removed.push_back(inPath); });
    browser.DeleteSample(outside);
    browser.DeleteSample(Root() + "/User/Drums");
    browser.RemoveBank("../" + std::filesystem::path(Root() + "-out").filename().string());
    browser.RemoveBank("");
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(kick));
    EXPECT_TRUE(removed.empty());

    browser.DeleteSample(listed);
    browser.DeleteSample(kick);
    EXPECT_FALSE(std::filesystem::exists(listed));
    EXPECT_FALSE(std::filesystem::exists(kick));
    browser.RemoveBank("Drums");
    EXPECT_FALSE(std::filesystem::exists(samples / "User/Drums"));
    EXPECT_EQ(removed, (std::vector<std::string>{listed, kick, Root() + "/User/Drums"}));
    // The bank of the loaded sample went: the factory default bank is loaded again.
    EXPECT_EQ(browser.GetLoadedFolder(), "Factory");
    EXPECT_EQ(browser.GetLoadedBank(), "Pads");
    EXPECT_EQ(browser.GetLoadedSamplePath(), "");
    Testing::RunPostedMessages();
    std::filesystem::remove_all(mine);
    std::filesystem::remove_all(Root() + "-out");
}

TEST_F(SecondBrowser, KeysStepTheCueAndEscapeHides)
{
    const std::string a1 = File("Factory/B/a1.wav");
    const std::string a2 = File("Factory/B/a2.wav");
    auto& browser = Make(a1, "use-cue-item=\"true\"");
    browser.Show();
    EXPECT_TRUE(browser.keyPressed(Key(juce::KeyPress::downKey)));
    EXPECT_EQ(DataOf(kCue), a1);
    EXPECT_TRUE(browser.keyPressed(Key(juce::KeyPress::downKey)));
    EXPECT_EQ(DataOf(kCue), a2);
    EXPECT_EQ(DataOf(kPath), a1);
    EXPECT_TRUE(browser.keyPressed(Key(juce::KeyPress::rightKey)));
    EXPECT_EQ(DataOf(kCue), a2);
    EXPECT_FALSE(browser.keyPressed(Key(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(browser.isVisible());
}

// Without cueing, the row the user clicked or that a preset loaded is where the arrows start, in the
// sample list and in the browser: Down after a click on the third row loads the fourth, not the first.
TEST_F(SecondBrowser, WithoutCueingTheArrowsStepFromTheLoadedRow)
{
    File("Factory/B/a1.wav");
    const std::string a2 = File("Factory/B/a2.wav");
    const std::string a3 = File("Factory/B/a3.wav");
    const std::string a4 = File("Factory/B/a4.wav");
    auto& browser = Make(a2);
    browser.Show();
    auto& list = *browser.GetSampleList();
    Click(*Row(list, "a3.wav"));
    ASSERT_EQ(DataOf(kPath), a3);
    EXPECT_TRUE(list.keyPressed(Key(juce::KeyPress::downKey)));
    EXPECT_EQ(DataOf(kPath), a4);
    EXPECT_TRUE(list.keyPressed(Key(juce::KeyPress::upKey)));
    EXPECT_EQ(DataOf(kPath), a3);

    Click(*Row(list, "a2.wav"));
    EXPECT_TRUE(browser.keyPressed(Key(juce::KeyPress::downKey)));
    EXPECT_EQ(DataOf(kPath), a3);
    // Right loads the same row again; Up goes to the row above, not to another bank.
    EXPECT_TRUE(browser.keyPressed(Key(juce::KeyPress::rightKey)));
    EXPECT_EQ(DataOf(kPath), a3);
    EXPECT_TRUE(browser.keyPressed(Key(juce::KeyPress::upKey)));
    EXPECT_EQ(DataOf(kPath), a2);

    // A path written from outside (a preset) moves the keyboard's row as well.
    browser.GetParamController(kPath).SetDataValue(a4.data(), a4.size(), true);
    EXPECT_TRUE(list.keyPressed(Key(juce::KeyPress::upKey)));
    EXPECT_EQ(DataOf(kPath), a3);
    EXPECT_EQ(list.GetSelectedIndex(true), 2);
}

TEST_F(SecondBrowser, Picture)
{
    File("Factory/Bass/Air.wav");
    const std::string warm = File("Factory/Bass/Warm.wav");
    const std::string zero = File("Factory/Bass/Zero.wav");
    auto& browser = Make(
        warm, "use-cue-item=\"true\" item-height=\"20\" text-color=\"FFD0D0D0\" fontsize=\"12\" bg-color=\"FF202020\" "
              "border=\"1\" border-thickness=\"1\" border-color=\"FF404040\" "
              "text-color-selected=\"FFFFC000\" border-color-selected=\"FF30A0FF\" "
              "bg-color-selected=\"FF403010\"");
    browser.Show();
    browser.OnSampleCued(zero, 0);
    EXPECT_TRUE(Testing::MatchesReferencePicture(
        Testing::SideBySide({browser.GetFactoryBankList(), browser.GetSampleList()}), "sample-browser-second"));
}

// The real focus needs a window on the virtual display.
class FocusedSecondBrowser : public SecondBrowser
{
    Testing::DesktopLock desktopLock;

protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
        root.addToDesktop(0);
        root.setVisible(true);
    }
    void TearDown() override
    {
        if (root.isOnDesktop())
            root.removeFromDesktop();
    }
};

TEST_F(FocusedSecondBrowser, ChoosingARowFocusesItsListAndLeftGoesBackToTheBanks)
{
    const std::string a1 = File("Factory/Pads/a1.wav");
    File("Factory/Pads/a2.wav");
    auto& browser = Make(a1);
    browser.Show();
    auto& samplesList = *browser.GetSampleList();
    auto& banks = *browser.GetFactoryBankList();
    ASSERT_FALSE(samplesList.getWantsKeyboardFocus());
    auto& row = *samplesList.GetItem(2);
    row.mouseUp(Testing::MakeMouseEvent(row, {1.0f, 1.0f}));
    ASSERT_TRUE(Testing::PumpUntil([&] { return samplesList.hasKeyboardFocus(false); }, std::chrono::seconds(2)));
    EXPECT_EQ(DataOf(kPath), samplesList.GetItem(2)->getName().toStdString());
    EXPECT_TRUE(samplesList.keyPressed(Key(juce::KeyPress::leftKey)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return banks.hasKeyboardFocus(false); }, std::chrono::seconds(2)));
    // The sample list gives its own wish back once the focus left it.
    EXPECT_FALSE(samplesList.getWantsKeyboardFocus());
    // Right in the bank list enters the sample list and loads its loaded row again.
    EXPECT_TRUE(banks.keyPressed(Key(juce::KeyPress::rightKey)));
    EXPECT_TRUE(Testing::PumpUntil([&] { return samplesList.hasKeyboardFocus(false); }, std::chrono::seconds(2)));
}

} // namespace
