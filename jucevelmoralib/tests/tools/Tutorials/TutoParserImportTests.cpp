#include "jucevelmoralib/src/tools/Tutorials/TutoParserImport.h"

#include "jucevelmoralib/tests/tools/Tutorials/FakeParser.h"

#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace Velmora;
using namespace Velmora::Tutorials;
namespace fs = std::filesystem;

namespace {

class TutoParserImportTest : public ::testing::Test
{
protected:
    TutoParserImportTest() : fake(folder.Path()) { fs::create_directories(fake.Tutorials()); }

    TutoParserImport::Settings Settings() const
    {
        TutoParserImport::Settings settings;
        settings.mPaths = fake.Paths();
        settings.mTutorialsFolder = fake.Tutorials().string();
        settings.mLimits = {std::chrono::milliseconds(3'000), std::chrono::milliseconds(200)};
        settings.mDateStamp = [] { return std::string("07-March_14-05-09"); };
        return settings;
    }

    // Runs an import to its end.
    TutoParserImport::Result Run(TutoParserImport& ioImport, const std::string& inId)
    {
        if (auto immediate = ioImport.Start(inId))
            return *immediate;
        for (;;)
        {
            if (auto result = ioImport.Poll())
                return *result;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void Tutorial(const std::string& inName, const std::string& inText = "<rootnode/>")
    {
        std::ofstream(fake.Tutorials() / inName, std::ios::binary) << inText;
    }

    Testing::TempFolder folder{"tutoparser"};
    Testing::FakeParser fake;
};

} // namespace

TEST_F(TutoParserImportTest, ArgumentsReachTheParserAndOldFilesGoToTheBackup)
{
    fake.Install(Testing::FakeParser::kWritesOne);
    Tutorial("00_Old.xml", "old");
    Tutorial("notes.txt", "n");
    fs::create_directories(fake.Tutorials() / "tutorials_backup_earlier");
    TutoParserImport import(Settings());
    const std::string id = "a b;$(x)'\"";
    const auto result = Run(import, id);
    EXPECT_TRUE(result.mSucceeded);
    EXPECT_EQ(result.mMessage, "Tutorials successfully parsed");
    const auto paths = fake.Paths();
    EXPECT_EQ(fake.Arguments(), (std::vector<std::string>{"-id", id, "-o", paths.mOutputFolder, "-token",
                                                          paths.mParserFolder + "/token.json"}));
    const fs::path backup = fake.Tutorials() / "tutorials_backup_07-March_14-05-09";
    EXPECT_EQ(import.GetBackupFolder(), backup.string() + "/");
    EXPECT_EQ(ReadFileToString((backup / "00_Old.xml").string()), "old");
    EXPECT_TRUE(fs::exists(backup / "notes.txt"));
    EXPECT_FALSE(fs::exists(fake.Tutorials() / "00_Old.xml"));
    EXPECT_TRUE(fs::exists(fake.Tutorials() / "01_X.xml"));
    EXPECT_TRUE(fs::is_directory(fake.Tutorials() / "tutorials_backup_earlier")) << "folders stay";

    // A second import within the same second gets a backup folder of its own.
    TutoParserImport again(Settings());
    EXPECT_TRUE(Run(again, "id2").mSucceeded);
    EXPECT_EQ(again.GetBackupFolder(), backup.string() + "_2/");
    EXPECT_TRUE(fs::exists(backup / "00_Old.xml")) << "the first backup is untouched";
}

TEST_F(TutoParserImportTest, FailedRunsLeaveTheTutorialsInTheBackup)
{
    struct Case
    {
        const char* name;
        const char* body;
        bool wrote;
    };
    const Case cases[] = {
        {"writes nothing", Testing::FakeParser::kWritesNothing, false},
        {"exit 3 after writing", "printf '<rootnode/>' > \"$4/01_X.xml\"; exit 3", true},
        {"writes no xml", "printf x > \"$4/readme.txt\"", false},
        {"hangs", Testing::FakeParser::kSleeps, false},
    };
    for (const auto& entry : cases)
    {
        fake.Install(entry.body);
        Tutorial("00_Old.xml", "old");
        Tutorial("01_X.xml", "kept");
        TutoParserImport import(Settings());
        const auto started = std::chrono::steady_clock::now();
        const auto result = Run(import, "doc");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << entry.name;
        EXPECT_FALSE(result.mSucceeded) << entry.name;
        EXPECT_EQ(result.mMessage, "Error parsing the tutorial, no file were generated. Check the Tuto ID.")
            << entry.name;
        const fs::path backup = import.GetBackupFolder();
        ASSERT_FALSE(backup.empty()) << entry.name;
        EXPECT_EQ(ReadFileToString((backup / "00_Old.xml").string()), "old") << entry.name;
        EXPECT_EQ(ReadFileToString((backup / "01_X.xml").string()), "kept") << entry.name;
        EXPECT_FALSE(fs::exists(fake.Tutorials() / "00_Old.xml")) << entry.name;
        EXPECT_EQ(fs::exists(fake.Tutorials() / "01_X.xml"), entry.wrote) << entry.name;
        fs::remove(fake.Tutorials() / "01_X.xml");
        fs::remove(fake.Tutorials() / "readme.txt");
    }
}

TEST_F(TutoParserImportTest, RefusedBeforeAnythingIsTouched)
{
    Tutorial("00_Old.xml", "old");
    struct Case
    {
        const char* id;
        bool installed;
        std::string message;
    };
    const Case cases[] = {
        {"", true, "Error parsing the tutorial (internal)."},
        {"-rf", true, TutoParserImport::kInvalidId},
        {"a\nb", true, TutoParserImport::kInvalidId},
        {"doc", false, "The parser hasn't been found in : " + fake.Paths().mParserFolder},
    };
    for (const auto& entry : cases)
    {
        fs::remove_all(fake.Paths().mParserFolder);
        if (entry.installed)
            fake.Install(Testing::FakeParser::kWritesOne);
        TutoParserImport import(Settings());
        const auto result = import.Start(entry.id);
        ASSERT_TRUE(result.has_value()) << entry.id;
        EXPECT_EQ(result->mMessage, entry.message) << entry.id;
        EXPECT_FALSE(import.IsRunning());
        EXPECT_TRUE(fs::exists(fake.Tutorials() / "00_Old.xml")) << entry.id;
        EXPECT_TRUE(fake.Arguments().empty()) << "the parser never ran for " << entry.id;
    }
}

TEST_F(TutoParserImportTest, MissingTutorialsFolderIsCreatedAndNonXmlFilesAreNotBackedUp)
{
    fake.Install(Testing::FakeParser::kWritesOne);
    fs::remove_all(fake.Tutorials());
    TutoParserImport first(Settings());
    EXPECT_TRUE(Run(first, "doc").mSucceeded);
    EXPECT_TRUE(fs::exists(fake.Tutorials() / "01_X.xml"));
    EXPECT_TRUE(first.GetBackupFolder().empty());

    fs::remove(fake.Tutorials() / "01_X.xml");
    Tutorial("notes.txt", "n");
    fake.Install(Testing::FakeParser::kWritesNothing);
    TutoParserImport second(Settings());
    EXPECT_FALSE(Run(second, "doc").mSucceeded) << "other files are no tutorials";
    EXPECT_TRUE(second.GetBackupFolder().empty());
    EXPECT_TRUE(fs::exists(fake.Tutorials() / "notes.txt"));
}

TEST_F(TutoParserImportTest, DroppingARunningImportStopsTheParserAndKeepsTheBackup)
{
    fake.Install("sleep 30; printf x > \"$4/01_Late.xml\"");
    Tutorial("00_Old.xml", "old");
    fs::path backup;
    const auto started = std::chrono::steady_clock::now();
    {
        TutoParserImport import(Settings());
        ASSERT_FALSE(import.Start("doc").has_value());
        EXPECT_TRUE(import.IsRunning());
        backup = import.GetBackupFolder();
        EXPECT_FALSE(fs::exists(fake.Tutorials() / "00_Old.xml"));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "the parser is stopped";
    EXPECT_EQ(ReadFileToString((backup / "00_Old.xml").string()), "old");
    EXPECT_FALSE(fs::exists(fake.Tutorials() / "01_Late.xml"));
}

TEST(TutoParserPaths, BuiltFromTheProgramDataAndResourcesFolders)
{
    const auto paths = TutoParserPaths::ForFolders("/data", "/res/");
    EXPECT_EQ(paths.mParserFolder, "/data/Velmora/parse_tuto/");
    EXPECT_EQ(paths.mProgram, "/data/Velmora/parse_tuto/parse_tuto");
    EXPECT_EQ(paths.mTokenFile, "/data/Velmora/parse_tuto//token.json");
    EXPECT_EQ(paths.mOutputFolder, "/res/gui_xml/tutorials/");
}
