// Where an instrument's factory samples are looked for: the maker's program-data area first, the
// folder beside the installation when that one is unusable.

#include "Samples/SamplesManager.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

enum class Primary
{
    kMissing,
    kEmptyFolder,
    kEmptyFile,
    kNoPermissions,
    kFilled,
};

struct FolderCase
{
    const char* mWhat;
    std::string mName;
    Primary mPrimary;
    bool mInstallation;
    bool mFallback;
    bool mExpectFallback;
};

TEST(SamplesFolder, ThePrimaryFolderUnlessItIsUnusableAndTheFallbackExists)
{
    const FolderCase cases[] = {
        {"filled primary wins over an existing fallback", "Keys 2", Primary::kFilled, true, true, false},
        {"empty primary folder, fallback present", "Keys 2", Primary::kEmptyFolder, true, true, true},
        {"empty primary file, fallback present", "Keys 2", Primary::kEmptyFile, true, true, true},
        {"primary without permissions, fallback present", "Keys 2", Primary::kNoPermissions, true, true, true},
        {"missing primary, fallback present", "Keys 2", Primary::kMissing, true, true, true},
        {"missing primary, missing fallback", "Keys 2", Primary::kMissing, true, false, false},
        {"no installation folder", "Keys 2", Primary::kEmptyFolder, false, false, false},
        {"empty name: the Samples folder itself", "", Primary::kEmptyFolder, true, true, true},
    };
    for (const FolderCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        TempFolder root("samplesfolder");
        const fs::path programData = root / "programdata";
        const fs::path installation = root / "install";
        const fs::path primaryRoot = programData / "Velmora" / "Samples";
        const fs::path primary = c.mName.empty() ? primaryRoot : primaryRoot / c.mName;
        const fs::path fallbackRoot = installation / "data" / "samples";
        const fs::path fallback = c.mName.empty() ? fallbackRoot : fallbackRoot / c.mName;

        fs::create_directories(primary.parent_path());
        switch (c.mPrimary)
        {
        case Primary::kMissing:
            break;
        case Primary::kEmptyFolder:
            fs::create_directories(primary);
            break;
        case Primary::kEmptyFile:
            std::ofstream(primary).flush();
            break;
        case Primary::kNoPermissions:
            fs::create_directories(primary);
            std::ofstream(primary / "a.wav") << "x";
            fs::permissions(primary, fs::perms::none);
            break;
        case Primary::kFilled:
            fs::create_directories(primary);
            std::ofstream(primary / "a.wav") << "x";
            break;
        }
        if (c.mInstallation)
            fs::create_directories(installation);
        if (c.mFallback)
        {
            fs::create_directories(fallback);
            std::ofstream(fallback / "b.wav") << "x";
        }

        LogCapture log;
        CLog::GetInstance().SetCategoryLevel("description", CLog::kInfo);
        const std::string result = GetSamplesFolder(c.mName, programData.string(), installation.string());
        const fs::path expected = c.mExpectFallback ? fallback : primary;
        EXPECT_EQ(fs::path(result).lexically_normal(), expected.lexically_normal());
        const std::string line = fs::exists(expected) ? "[CONF] Samples located on " + result
                                                      : std::string("[CONF] No samples folder defined.");
        std::vector<std::string> told;
        for (const std::string& message : log.Messages())
            if (message.rfind("[CONF]", 0) == 0)
                told.push_back(message);
        EXPECT_EQ(told, std::vector<std::string>{line});

        if (c.mPrimary == Primary::kNoPermissions)
            fs::permissions(primary, fs::perms::owner_all);
    }
}

} // namespace
