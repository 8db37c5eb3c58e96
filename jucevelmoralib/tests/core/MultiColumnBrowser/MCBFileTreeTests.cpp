#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBFileTree.h"
#include "jucevelmoralib/tests/core/MCBTreeSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using TreeSupport::Describe;

namespace {

class MCBFileTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CLog::GetInstance().SetCategoryLevel("gui", CLog::kInfo);
        CLog::GetInstance().SetCategoryLevel("filesystem", CLog::kInfo);
        CLog::GetInstance().SetCategoryLevel("MCBFileBrowser", CLog::kInfo);
        mLog.Clear();
    }

    fs::path File(const fs::path& inRelative, const std::string& inText = "x")
    {
        const fs::path path = mTemp / inRelative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << inText;
        return path;
    }

    fs::path Folder(const fs::path& inRelative)
    {
        fs::create_directories(mTemp / inRelative);
        return mTemp / inRelative;
    }

    std::string Base() const { return mTemp.Path().string() + "/"; }

    bool LogHas(std::string_view inText) const
    {
        for (const auto& message : mLog.Messages())
            if (message.find(inText) != std::string::npos)
                return true;
        return false;
    }

    Testing::LogCapture mLog;
    Testing::TempFolder mTemp{"mcbfiles"};
};

TEST_F(MCBFileTreeTest, ExtensionsAndWildcardsGiveTheAcceptedSuffixes)
{
    const auto extensions = MCBFileTree::ReadExtensions(std::string(";.WAV;;.aif;"), std::nullopt, "browser");
    EXPECT_EQ(extensions, (std::vector<std::string>{".WAV", ".aif"}));
    EXPECT_TRUE(mLog.Messages().empty());
    for (const char* accepted : {"kick.wav", "KICK.Wav", "a.b.AIF"})
        EXPECT_TRUE(MCBFileTree::HasAcceptedExtension(accepted, extensions)) << accepted;
    for (const char* refused : {"kick.wav.txt", "wav", "kick"})
        EXPECT_FALSE(MCBFileTree::HasAcceptedExtension(refused, extensions)) << refused;
    EXPECT_TRUE(MCBFileTree::ReadExtensions(std::string("wav"), std::nullopt, "b").size() == 1);
    EXPECT_FALSE(MCBFileTree::HasAcceptedExtension("kick.wav", {"wav"}));

    const auto wildcards = MCBFileTree::ReadExtensions(std::nullopt, std::string("*.wav;.aif;*"), "browser");
    EXPECT_EQ(wildcards, (std::vector<std::string>{".wav", ""}));
    EXPECT_TRUE(MCBFileTree::HasAcceptedExtension("README", wildcards)); // the empty entry
    EXPECT_EQ(mLog.Messages(), std::vector<std::string>{"browser MCBFileBrowser uses legacy attribute \"wildcards\", "
                                                        "should be ported to \"extensions\" and format should be "
                                                        "adapted."});
    try
    {
        MCBFileTree::ReadExtensions(std::string(".wav"), std::string(""), "browser");
        FAIL() << "both attributes were accepted";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "[MCBFileBrowser] cannot use both attributes 'wildcards' and 'extensions' "
                                     "together, prefer using attribute extensions");
    }
}

TEST_F(MCBFileTreeTest, RootFoldersAndTheSaveFolderFollowTheSampleFlag)
{
    EXPECT_EQ(MCBFileTree::RootFolders("Loops", true, false),
              (std::vector<std::string>{"Loops/Factory", "Loops/User"}));
    EXPECT_EQ(MCBFileTree::RootFolders("Loops", true, true), (std::vector<std::string>{"Factory/Loops", "User/Loops"}));
    EXPECT_EQ(MCBFileTree::RootFolders("Loops", false, true), std::vector<std::string>{"Loops"});
    EXPECT_EQ(MCBFileTree::UserFolderPath("/r/", "Loops", false), "/r/Loops/User/User");
    EXPECT_EQ(MCBFileTree::UserFolderPath("/s/", "Loops", true), "/s/User/Loops/User");
}

TEST_F(MCBFileTreeTest, ScanFiltersHiddenIgnoredAndLinkedEntriesAndSortsNaturally)
{
    File("Loops/Factory/Pad 10.wav");
    File("Loops/Factory/Pad 9.WAV");
    File("Loops/Factory/notes.txt");
    File("Loops/Factory/Drums/kick.wav");
    File("Loops/Factory/Drums/Deep/sub.wav");
    File("Loops/Factory/.cache/hidden.wav");
    File("Loops/Factory/Old/old.wav");
    File("Loops/Factory/Empty/readme.txt");
    File("Loops/Factory/Alpha.wav");
    fs::create_symlink(mTemp / "Loops/Factory/Alpha.wav", mTemp / "Loops/Factory/Linked.wav");
    fs::create_directory_symlink(mTemp / "Loops/Factory/Drums", mTemp / "Loops/Factory/DrumsLink");
    File("Loops/User/User.wav");
    File("Loops/User/Mine.wav");

    auto filter = MCBFileTree::MakeFilter({".wav"}, "Old");
    auto root = MCBFileTree::BuildTree(Base(), MCBFileTree::RootFolders("Loops", true, false), {}, filter);
    ASSERT_NE(root, nullptr);
    // Empty folders go in the browser's own filter pass, not here.
    root->ForEach([](MCBTreeNode& node) { node.PruneChildren(); });
    MCBFileTree::SortTree(*root);
    EXPECT_EQ(Describe(*root), "Drums{Deep{sub.wav},kick.wav},Alpha.wav,Mine.wav,Pad 9.WAV,Pad 10.wav,User.wav");

    auto* kick = dynamic_cast<MCBFileBrowserTreeNode*>(root->FindByPath("Drums/kick.wav"));
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->GetDisplayName(), "kick");
    EXPECT_TRUE(MCBFileTree::SamePath(kick->GetPath(), (mTemp / "Loops/Factory/Drums/kick.wav").string()));
    EXPECT_TRUE(MCBFileTree::SamePath(kick->GetPath(true), (mTemp / "Loops/Factory/Drums").string() + "/"));
    EXPECT_TRUE(kick->mIsFactory);
    EXPECT_FALSE(root->FindByPath("Mine.wav")->mIsFactory);
    EXPECT_EQ(root->FindByPath("Drums")->mDepth, 0u);
    EXPECT_EQ(kick->mDepth, 1u);

    // "all" keeps only the first level of folders, and no extension filter keeps everything.
    auto flat = MCBFileTree::BuildTree(Base(), {"Loops/Factory"}, {}, MCBFileTree::MakeFilter({".wav"}, "all;Old"));
    flat->ForEach([](MCBTreeNode& node) { node.PruneChildren(); });
    MCBFileTree::SortTree(*flat);
    EXPECT_EQ(Describe(*flat), "Drums{kick.wav},Alpha.wav,Pad 9.WAV,Pad 10.wav");
    auto all = MCBFileTree::BuildTree(Base(), {"Loops/Factory"}, {}, MCBFileTree::MakeFilter({}, "Old"));
    EXPECT_NE(all->FindByPath(".cache/hidden.wav"), nullptr);
    EXPECT_NE(all->FindByPath("Old/old.wav"), nullptr);
    EXPECT_EQ(all->FindByPath("Linked.wav"), nullptr); // links never
}

TEST_F(MCBFileTreeTest, SortPutsFactoryFirstUserLastAndFoldersBeforeFiles)
{
    MCBFileBrowserTreeNode root("", false);
    const std::vector<std::pair<const char*, bool>> children{{"User", false},   {"b.wav", true},     {"Factory", false},
                                                             {"Drums", false},  {"Alpha.wav", true}, {"user.wav", true},
                                                             {"Set 1.5", false}};
    for (const auto& [name, leaf] : children)
        root.AddChild(std::make_unique<MCBFileBrowserTreeNode>(name, leaf));
    MCBFileTree::SortTree(root);
    EXPECT_EQ(Describe(root), "Factory{},Drums{},Set 1.5{},Alpha.wav,b.wav,user.wav,User{}");
    EXPECT_EQ(root.FindByPath("Set 1.5")->GetDisplayName(), "Set 1");
    EXPECT_EQ(*root.FindByPath("User")->mIndex, 6u);
}

TEST_F(MCBFileTreeTest, MissingFoldersAreLoggedAndUserFoldersJoinTheFirstColumn)
{
    File("Loops/Factory/a.wav");
    File("Mine/b.wav");
    const std::list<std::string> users{(mTemp / "Mine").string(), (mTemp / "Gone").string()};
    auto root = MCBFileTree::BuildTree(Base(), MCBFileTree::RootFolders("Loops", true, false), users,
                                       MCBFileTree::MakeFilter({".wav"}, ""));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(LogHas("Loops/User not found on disk. Cannot create data tree"));
    EXPECT_TRUE(LogHas("Gone\" not found on disk. Did not add it to the data-tree."));
    auto* mine = dynamic_cast<MCBFileBrowserTreeNode*>(root->GetChildAt(1));
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->mIsUserFolder);
    EXPECT_EQ(mine->GetDisplayName(), "Mine");
    EXPECT_TRUE(dynamic_cast<MCBFileBrowserTreeNode*>(mine->GetChildAt(0))->mIsUserFolder);

    mLog.Clear();
    EXPECT_EQ(MCBFileTree::BuildTree((mTemp / "nothing/").string(), {"x"}, {}, {}), nullptr);
    EXPECT_TRUE(LogHas("not found on disk. Cannot create data tree"));
}

TEST_F(MCBFileTreeTest, UserFoldersFileKeepsStringsAndAddsEachFolderOnce)
{
    EXPECT_EQ(MCBFileTree::ParseUserFolders(R"({"user-folders": ["/a", 3, "/b", null]})"),
              (std::list<std::string>{"/a", "/b"}));
    // Only a text that says something else is invalid: it may hold what the user meant.
    const std::pair<const char*, bool> bad[] = {{"", false},
                                                {" \n", false},
                                                {"{}", false},
                                                {"[1,2]", true},
                                                {"{\"user-folders\": \"/a\"}", true},
                                                {"{\"user-folders\": [\"/a\"", true},
                                                {"not json", true}};
    for (const auto& [text, invalid] : bad)
    {
        bool isInvalid = !invalid;
        EXPECT_TRUE(MCBFileTree::ParseUserFolders(text, &isInvalid).empty()) << text;
        EXPECT_EQ(isInvalid, invalid) << text;
    }
    std::string deep(100, '[');
    EXPECT_TRUE(MCBFileTree::ParseUserFolders("{\"user-folders\": " + deep).empty());

    const fs::path mine = Folder("Mine");
    fs::create_directory_symlink(mine, mTemp / "MineLink");
    std::list<std::string> folders;
    bool added = false;
    EXPECT_TRUE(MCBFileTree::AddUserFolder(folders, mine.string(), added));
    EXPECT_TRUE(added);
    for (const fs::path& again : {mine, mTemp / "Mine/../Mine/", mTemp / "MineLink"})
    {
        EXPECT_TRUE(MCBFileTree::AddUserFolder(folders, again.string(), added));
        EXPECT_FALSE(added) << again;
    }
    EXPECT_EQ(folders.size(), 1u);
    EXPECT_FALSE(MCBFileTree::AddUserFolder(folders, (mTemp / "nowhere").string(), added));

    const std::string file = (mTemp / "prefs/user-folders.json").string();
    ASSERT_TRUE(MCBFileTree::SaveUserFolders(file, folders));
    EXPECT_EQ(MCBFileTree::ReadUserFolders(file), folders);
    EXPECT_TRUE(MCBFileTree::RemoveUserFolder(folders, (mTemp / "MineLink").string()));
    EXPECT_TRUE(folders.empty());
    EXPECT_FALSE(MCBFileTree::RemoveUserFolder(folders, (mTemp / "nowhere").string()));

    EXPECT_FALSE(MCBFileTree::SaveUserFolders("", folders));
    EXPECT_TRUE(LogHas("Could not open user folder list JSON file "));
    for (const char* refused : {"", "/etc/x.json", "../x.json", "a/../../x.json"})
        EXPECT_EQ(MCBFileTree::UserFoldersFilePath(refused), "") << refused;
}

TEST_F(MCBFileTreeTest, DeletingStaysBelowTheBrowserFoldersAndNeverEmptiesAFolder)
{
    const fs::path kick = File("Loops/User/kick.wav");
    const fs::path keep = File("Loops/User/Full/keep.wav");
    const fs::path outside = File("Elsewhere/secret.wav");
    fs::create_symlink(outside, mTemp / "Loops/User/link.wav");
    const std::vector<std::string> allowed{(mTemp / "Loops/User").string()};

    EXPECT_FALSE(MCBFileTree::DeleteEntry((mTemp / "Loops/User/Full").string(), allowed));
    EXPECT_TRUE(fs::exists(keep));
    EXPECT_TRUE(LogHas("Failed to remove file"));

    mLog.Clear();
    EXPECT_FALSE(MCBFileTree::DeleteEntry(outside.string(), allowed));
    EXPECT_FALSE(MCBFileTree::DeleteEntry((mTemp / "Loops/User/../../Elsewhere/secret.wav").string(), allowed));
    EXPECT_FALSE(MCBFileTree::DeleteEntry((mTemp / "Loops/User").string(), allowed));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(mLog.Messages().size(), 3u);

    // A link goes itself; its target stays.
    EXPECT_TRUE(MCBFileTree::DeleteEntry((mTemp / "Loops/User/link.wav").string(), allowed));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(MCBFileTree::DeleteEntry(kick.string(), allowed));
    EXPECT_FALSE(fs::exists(kick));
    EXPECT_FALSE(MCBFileTree::DeleteEntry(kick.string(), allowed)); // gone already
}

TEST_F(MCBFileTreeTest, SaveNamesAndPaths)
{
    EXPECT_EQ(MCBFileTree::SaveAsPath("/u/User", "Bass 2", {".wav", ".aif"}), "/u/User/Bass 2.wav");
    EXPECT_EQ(MCBFileTree::SaveAsPath("/u/User/", "Bass 2", {}), "/u/User/Bass 2");
    EXPECT_EQ(MCBFileTree::ReplacePrompt("Bass 2"), "File 'Bass 2' already exists. Do you want to replace it?");
    EXPECT_TRUE(MCBFileTree::IsAcceptedSaveName("Bass 2"));
    for (const std::string& refused :
         std::vector<std::string>{"", "Bass.", " Bass", "a/b", "..", std::string(33, 'a'), "x;y"})
        EXPECT_FALSE(MCBFileTree::IsAcceptedSaveName(refused)) << refused;
    EXPECT_EQ(MCBFileTree::Stem("Loops/User/User/Bass 2.wav"), "Bass 2");
    EXPECT_EQ(MCBFileTree::Stem("a/.."), "..");
}

TEST_F(MCBFileTreeTest, SaveAsRefusesWithoutAFolderAndAsksBeforeReplacing)
{
    using Action = MCBFileTree::SaveAsPlan::Action;
    const std::string user = Folder("Loops/User/User").string();
    File("Loops/User/User/Bass 2.wav");
    const std::vector<std::string> extensions{".wav", ".aif"};

    EXPECT_EQ(MCBFileTree::PlanSaveAs("", "Bass 3", extensions).mAction, Action::RefuseNoUserFolder);
    EXPECT_EQ(MCBFileTree::PlanSaveAs(user, "Bass.", extensions).mAction, Action::RefuseName);
    const auto replace = MCBFileTree::PlanSaveAs(user, "Bass 2", extensions);
    EXPECT_EQ(replace.mAction, Action::AskReplace);
    EXPECT_EQ(replace.mPrompt, "File 'Bass 2' already exists. Do you want to replace it?");
    const auto fresh = MCBFileTree::PlanSaveAs(user, "Bass 3", extensions);
    EXPECT_EQ(fresh.mAction, Action::Save);
    EXPECT_EQ(fresh.mPath, user + "/Bass 3.wav");
}

TEST_F(MCBFileTreeTest, UserFoldersAreDeletableOnlyThemselvesAndFactoryItemsInDesignerMode)
{
    File("Loops/Factory/f.wav");
    File("Loops/User/u.wav");
    File("Mine/m.wav");
    auto root = MCBFileTree::BuildTree(Base(), MCBFileTree::RootFolders("Loops", true, false),
                                       {(mTemp / "Mine").string()}, MCBFileTree::MakeFilter({".wav"}, ""));
    MCBTreeNode* factory = root->FindByPath("f.wav");
    MCBTreeNode* user = root->FindByPath("u.wav");
    MCBTreeNode* mine = root->GetChildAt(2);
    ASSERT_TRUE(factory && user && mine);
    EXPECT_FALSE(MCBFileTree::IsDeletable(*factory, 0, false));
    EXPECT_TRUE(MCBFileTree::IsDeletable(*factory, 0, true));
    EXPECT_TRUE(MCBFileTree::IsDeletable(*user, 0, false));
    EXPECT_TRUE(MCBFileTree::IsDeletable(*mine, 0, false));
    EXPECT_FALSE(MCBFileTree::IsDeletable(*mine->GetChildAt(0), 1, true));
}

TEST_F(MCBFileTreeTest, DefaultItemIsFoundByPathOrNameAndNeverTheRoot)
{
    File("Loops/Factory/Drums/kick.wav");
    File("Loops/Factory/pad.wav");
    auto root = MCBFileTree::BuildTree(Base(), {"Loops/Factory"}, {}, MCBFileTree::MakeFilter({".wav"}, ""));
    MCBFileTree::SortTree(*root);
    const std::string pad = (mTemp / "Loops/Factory/pad.wav").string();
    bool fallback = true;
    const auto find =
        [&](std::optional<std::string> inItem, std::optional<std::string> inName, const std::string& inDefault)
    { return MCBFileTree::FindDefaultItem(*root, inItem, inName, Base(), inDefault, "", fallback); };
    EXPECT_EQ(find(pad, std::nullopt, ""), root->FindByPath("pad.wav"));
    EXPECT_FALSE(fallback);
    EXPECT_EQ(find((mTemp / "Loops/Factory/gone.wav").string(), std::nullopt, ""), root->FindByPath("Drums/kick.wav"));
    EXPECT_TRUE(fallback);
    EXPECT_EQ(find(std::string(), std::nullopt, "Loops/Factory/pad.wav"), root->FindByPath("pad.wav"));
    EXPECT_EQ(find(std::nullopt, std::string("pad"), ""), root->FindByPath("pad.wav"));
    // Only "default-item" bound: looked up as a path; a miss falls back to the first leaf, not the root.
    EXPECT_EQ(find(std::nullopt, std::nullopt, "Loops/Factory/pad.wav"), root->FindByPath("pad.wav"));
    EXPECT_EQ(find(std::nullopt, std::nullopt, "nothing.wav"), root->FindByPath("Drums/kick.wav"));
    EXPECT_TRUE(fallback);
}

TEST_F(MCBFileTreeTest, DeletingAUserFolderOnlyForgetsItAndFilesGoFromTheDisk)
{
    File("Loops/User/u.wav");
    File("Mine/m.wav");
    File("Mine/Sub/keep.wav");
    std::list<std::string> users{fs::canonical(mTemp / "Mine").string()};
    const std::vector<std::string> roots{(mTemp / "Loops/User").string()};
    auto root = MCBFileTree::BuildTree(Base(), {"Loops/User"}, users, MCBFileTree::MakeFilter({".wav"}, ""));
    MCBFileTree::SortTree(*root);
    MCBTreeNode* mine = root->GetChildByName(users.front()); // named by its whole path
    ASSERT_NE(mine, nullptr);

    EXPECT_TRUE(MCBFileTree::DeleteItem(*mine->FindByPath("m.wav"), users, roots));
    EXPECT_FALSE(fs::exists(mTemp / "Mine/m.wav"));
    EXPECT_FALSE(MCBFileTree::DeleteItem(*mine->FindByPath("Sub"), users, roots)); // not empty
    EXPECT_TRUE(MCBFileTree::DeleteItem(*root->FindByPath("u.wav"), users, roots));
    EXPECT_FALSE(fs::exists(mTemp / "Loops/User/u.wav"));

    EXPECT_TRUE(MCBFileTree::DeleteItem(*mine, users, roots));
    EXPECT_TRUE(users.empty());
    EXPECT_TRUE(fs::exists(mTemp / "Mine/Sub/keep.wav"));
}

TEST_F(MCBFileTreeTest, AConfirmationFindsItsItemAgainAfterARebuildOrNothing)
{
    File("Loops/User/u.wav");
    File("Loops/User/v.wav");
    const auto build = [&]
    { return MCBFileTree::BuildTree(Base(), {"Loops/User"}, {}, MCBFileTree::MakeFilter({".wav"}, "")); };
    auto before = build();
    const std::string saved = before->FindByPath("u.wav")->GetPath(false);
    auto after = build(); // the rebuild frees the node the confirmation was opened for
    before.reset();
    EXPECT_EQ(MCBFileTree::FindAgain(*after, saved), after->FindByPath("u.wav"));
    fs::remove(mTemp / "Loops/User/u.wav");
    auto gone = build();
    EXPECT_EQ(MCBFileTree::FindAgain(*gone, saved), nullptr);
    EXPECT_TRUE(fs::exists(mTemp / "Loops/User/v.wav"));
}

} // namespace
