// The controller's removal failures as they are logged: the path quoted as the path type writes it,
// the location prefix of a preset's removal, and nothing written while the category is quiet.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
namespace fs = std::filesystem;

namespace {

class PresetBrowserLog : public DatabaseFixture
{
protected:
    // A folder with a file in it: removing it as a file fails.
    fs::path FullFolder(const std::string& inName)
    {
        const fs::path folder = mFolder / inName;
        fs::create_directories(folder);
        std::ofstream(folder / "inside") << "x";
        return folder;
    }
};

TEST_F(PresetBrowserLog, ARemovalFailureQuotesThePathWithAmpersandEscapes)
{
    struct Case
    {
        const char* mName;
        const char* mQuotedName;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"say \"hi\"", "say &\"hi&\""},
        {"R&B", "R&&B"},
    };
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.mName);
        mLog.Clear();
        CLog::GetInstance().SetCategoryLevel("preset", CLog::kError);
        const fs::path folder = FullFolder(check.mName);
        RemoveFileLogged(folder);
        const std::string expected = "Failed to remove:`\"" + (mFolder / "").string() + check.mQuotedName +
                                     "\"` with error:`" +
                                     std::make_error_code(std::errc::directory_not_empty).message() + "`";
        EXPECT_EQ(CountMessages(mLog, expected), 1u) << ::testing::PrintToString(mLog.Messages());
        EXPECT_TRUE(fs::exists(folder / "inside"));
    }
}

TEST_F(PresetBrowserLog, APresetThatCannotBeRemovedIsLoggedWithItsLocation)
{
    CLog::GetInstance().SetCategoryLevel("preset", CLog::kError);
    PresetBrowserController controller(DatabasePath(), nullptr, {});
    const fs::path folder = FullFolder("Stuck");
    EXPECT_FALSE(controller.DeletePreset("", folder.string()));
    const auto messages = mLog.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(" [DeletePreset] Failed to remove preset  with error : "), std::string::npos)
        << messages[0];
    EXPECT_TRUE(messages[0].starts_with("PresetBrowserController.cpp:")) << messages[0];
}

TEST_F(PresetBrowserLog, AQuietCategoryLogsNoRemovalFailure)
{
    CLog::GetInstance().SetCategoryLevel("preset", CLog::kExcept);
    PresetBrowserController controller(DatabasePath(), nullptr, {});
    RemoveFileLogged(FullFolder("Kept"));
    EXPECT_FALSE(controller.DeletePreset("", FullFolder("Also Kept").string()));
    EXPECT_TRUE(mLog.Messages().empty());
}

} // namespace
