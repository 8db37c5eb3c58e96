// Preset files and folders: where they are, how they are read and written, and what failure leaves.

#include "jucevelmoralib/tests/core/Preset/PresetTestSupport.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/PermissionOverride.h"
#include "basictools/testing/ResourcesFolderScope.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Velmora::JuceVelmoraLib::Testing::FullRecord;
using Velmora::JuceVelmoraLib::Testing::ReadBytes;
using Velmora::JuceVelmoraLib::Testing::TestDataPath;
using Velmora::Testing::LogCapture;
using Velmora::Testing::RunWithoutPermissionOverride;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& inPath, const std::string& inBytes)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inBytes;
}

size_t EntriesIn(const fs::path& inFolder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(inFolder), fs::directory_iterator()));
}

// Collects the findings of the file checks.
class Findings : public IPresetFileFindings
{
public:
    void AddWithoutPreset(int inKind, const std::string& inMessage) override { mFound.emplace_back(inKind, inMessage); }

    std::vector<std::pair<int, std::string>> mFound;
};

using Velmora::Testing::ResourcesFolderScope;

PresetData NotBlank()
{
    PresetData preset;
    preset.mId = PresetDataId("previous", "content", 0);
    preset.mFloatValues["x"] = 1.0f;
    return preset;
}

} // namespace

TEST(PresetFiles, PresetPathIsRootKindBankAndNameWithOneComponentEach)
{
    PresetDataId id("Name", "Bank", 0);
    EXPECT_EQ(GetPresetPath(id, "", false), "User/Bank/Name");
    EXPECT_EQ(GetPresetPath(id, "", true), "Factory/Bank/Name");
    EXPECT_EQ(GetPresetPath(id, "/presets/Tessary V2", false), "/presets/Tessary V2/User/Bank/Name");
    EXPECT_EQ(GetPresetPath(id, "/presets/", true), "/presets/Factory/Bank/Name");
    EXPECT_EQ(GetPresetPath(id, "/", true), "/Factory/Bank/Name");

    // A bank or a name that is not one path component would put the file elsewhere.
    const std::pair<std::string, std::string> refused[] = {
        {"..", "Name"},
        {"Bank", ".."},
        {".", "Name"},
        {"Bank", "."},
        {"a/b", "Name"},
        {"Bank", "../../x"},
        {"Bank", "/abs"},
        {"", "Name"},
        {"Bank", ""},
        {std::string("Ba\0nk", 5), "Name"},
        {"Bank", std::string("Na\0me", 5)},
    };
    for (const auto& [bank, name] : refused)
    {
        SCOPED_TRACE(bank + " / " + name);
        LogCapture capture;
        EXPECT_EQ(GetPresetPath(PresetDataId(name, bank, 0), "/presets", false), "");
        EXPECT_TRUE(capture.Contains("[GetPresetPath] Refused"));
    }
    EXPECT_EQ(GetPresetPath(PresetDataId("..Name..", "My.Bank", 0), "", false), "User/My.Bank/..Name..");
}

TEST(PresetFiles, PresetsFolderPrefersTheResourcesAndFallsBackToAUserFolder)
{
    TempFolder resources("preset-resources");
    ResourcesFolderScope scope(resources.Path().string());
    const fs::path fallback = fs::path(Resources::GetInstance().GetUserDataFolder()) / "Presets";
    fs::remove_all(fallback);

    {
        LogCapture capture;
        CLog::GetInstance().SetCategoryLevel("description", CLog::kInfo);
        EXPECT_EQ(GetPresetsFolder(), fallback.string());
        EXPECT_TRUE(fs::is_directory(fallback)) << "created when missing";
        EXPECT_TRUE(capture.Contains("[CONF] Presets located on " + fallback.string()));
    }

    fs::create_directory(resources / "preset");
    EXPECT_EQ(GetPresetsFolder(), (resources / "preset").string());

    const std::string defaultPreset = GetDefaultPresetFilePath("Stereo");
    EXPECT_EQ(defaultPreset, Resources::GetInstance().GetUserDataFolder() + "/tmp/defaultpreset.pref");
    EXPECT_EQ(GetDefaultPresetFilePath(""), defaultPreset) << "an instrument names no bank";
}

TEST(PresetFiles, WrittenFileReadsBackAndReplacesAnOlderOne)
{
    TempFolder folder("preset-write");
    const std::string path = (folder / "Tessary V2/User/Bank/Full").string();

    LogCapture capture;
    CLog::GetInstance().SetCategoryLevel("preset", CLog::kDebug);
    ASSERT_TRUE(WritePresetFile(path, FullRecord())) << "missing folders are created";
    EXPECT_FALSE(capture.Contains("Writing preset to a file that already exists."));
    EXPECT_EQ(ReadBytes(path), ReadBytes(TestDataPath("presets/full-v7")));

    PresetData changed = FullRecord();
    changed.mFloatValues["Cutoff"] = 0.5f;
    ASSERT_TRUE(WritePresetFile(path, changed));
    EXPECT_TRUE(capture.Contains("Writing preset to a file that already exists."));
    EXPECT_EQ(EntriesIn(fs::path(path).parent_path()), 1u) << "no temporary file is left";

    PresetData read = NotBlank();
    ASSERT_TRUE(ReadPresetFile(path, read, 0));
    EXPECT_EQ(read, changed);
    std::ifstream stream(path, std::ios::binary);
    PresetData streamed;
    ReadPresetFile(streamed, stream);
    EXPECT_EQ(streamed, changed);
}

TEST(PresetFiles, FailedWritesKeepTheOldFileWhole)
{
    TempFolder folder("preset-failed-write");
    const fs::path bankFolder = folder / "User" / "Bank";
    const std::string path = (bankFolder / "Preset").string();
    ASSERT_TRUE(WritePresetFile(path, FullRecord()));
    const std::string old = ReadBytes(path);

    PresetData broken = FullRecord();
    broken.mFloatValues["Broken"] = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* mName;
        std::function<bool()> mWrite;
        std::string mMessage;
    };
    const Case cases[] = {
        {"read-only folder",
         [&]
         {
             bool written = true;
             // Others may pass through the folders, but not write in the bank's.
             const auto readAndPass = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
             fs::permissions(folder.Path(), readAndPass | fs::perms::owner_write);
             fs::permissions(bankFolder.parent_path(), readAndPass | fs::perms::owner_write);
             fs::permissions(bankFolder, readAndPass);
             RunWithoutPermissionOverride([&] { written = WritePresetFile(path, FullRecord()); });
             fs::permissions(bankFolder, fs::perms::owner_all);
             return written;
         },
         "error while writing preset " + path + ": Permission denied"},
        {"value that cannot be read back", [&] { return WritePresetFile(path, broken); },
         "error while writing preset " + path +
             ": Cannot archive the value of parameter Broken, which is not a finite number"},
        {"empty path", [&] { return WritePresetFile("", FullRecord()); }, "Couldn't write preset file, empty path"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        LogCapture capture;
        EXPECT_FALSE(c.mWrite());
        EXPECT_TRUE(capture.Contains(c.mMessage)) << ::testing::PrintToString(capture.Messages());
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(EntriesIn(bankFolder), 1u);
    }
}

TEST(PresetFiles, FailedReadsGiveFalseAndABlankRecord)
{
    TempFolder folder("preset-read");
    const std::string golden = ReadBytes(TestDataPath("presets/full-v7"));
    WriteBytes(folder / "truncated", golden.substr(0, 100));
    WriteBytes(folder / "empty", "");
    WriteBytes(folder / "foreign", "<?xml version=\"1.0\"?><rootnode/>");
    WriteBytes(folder / "newer", "22 serialization::archive 11 0 7 0 7 ");
    const std::pair<std::string, std::string> cases[] = {
        {"missing", "Could not read preset. File not found: " + (folder / "missing").string()},
        {"truncated", "Could not read preset " + (folder / "truncated").string() + ": "},
        {"empty", "Could not read preset " + (folder / "empty").string() + ": the file is empty"},
        {"foreign", "Could not read preset " + (folder / "foreign").string() + ": invalid signature"},
        {"newer", "Could not read preset " + (folder / "newer").string() + ": unsupported version"},
        // The same words as the editor's (ExplainPresetReadFailure).
        {"", "Could not read preset " + folder.Path().string() + ": it is not a file"},
    };
    for (const auto& [name, message] : cases)
    {
        SCOPED_TRACE(name);
        const std::string path = name.empty() ? folder.Path().string() : (folder / name).string();
        LogCapture capture;
        PresetData preset = NotBlank();
        EXPECT_FALSE(ReadPresetFile(path, preset, 3));
        EXPECT_EQ(preset, PresetData());
        PresetDataId id("previous", "content", 0);
        EXPECT_FALSE(ReadPresetId(path, id, 3));
        EXPECT_EQ(id, PresetDataId());
        EXPECT_TRUE(capture.Contains(message)) << ::testing::PrintToString(capture.Messages());
    }

    // The stream form throws instead, and leaves the record as it was.
    std::istringstream truncated(golden.substr(0, 100));
    PresetData preset = NotBlank();
    EXPECT_THROW(ReadPresetFile(preset, truncated), std::exception);
    EXPECT_EQ(preset, NotBlank());
}

TEST(PresetFiles, ReadOptionsMatchThePlaceAndUpgrade)
{
    TempFolder folder("preset-options");
    PresetData written;
    written.mId = PresetDataId("Old Name", "Old Bank", 0);
    written.mId.mLegacyType = "Pad";
    written.mId.mLegacyTags = {"Warm"};
    const fs::path path = folder / "User" / "New Bank" / "New Name";
    ASSERT_TRUE(WritePresetFile(path.string(), written));

    struct Case
    {
        int mOptions;
        const char* mName;
        const char* mBank;
        const char* mType;
        bool mWarned;
    };
    for (const Case& c : {Case{0, "Old Name", "Old Bank", "", false}, Case{1, "New Name", "New Bank", "", true},
                          Case{2, "Old Name", "Old Bank", "Pad", false}, Case{3, "New Name", "New Bank", "Pad", true}})
    {
        SCOPED_TRACE(c.mOptions);
        LogCapture capture;
        PresetData preset;
        ASSERT_TRUE(ReadPresetFile(path.string(), preset, c.mOptions));
        PresetDataId id;
        ASSERT_TRUE(ReadPresetId(path.string(), id, c.mOptions));
        EXPECT_EQ(id, preset.mId);
        EXPECT_EQ(id.mName, c.mName);
        EXPECT_EQ(id.mBank, c.mBank);
        EXPECT_EQ(id.mType, c.mType);
        // The upgrade files the old tags: without the vocabulary's lists they count as characteristics.
        EXPECT_EQ(id.mLegacyTags.empty(), (c.mOptions & kReadPresetUpgrade) != 0);
        EXPECT_EQ(capture.Contains("Preset [Old Bank] Old Name takes the name and bank of its file " + path.string()),
                  c.mWarned);
    }
}

TEST(PresetFiles, ArchiveVersionOfAFile)
{
    TempFolder folder("preset-version");
    const std::string golden = ReadBytes(TestDataPath("presets/full-v7"));
    WriteBytes(folder / "v7", golden);
    WriteBytes(folder / "v9", "22 serialization::archive 10 0 9 0 9 13 x");
    WriteBytes(folder / "v12", "22 serialization::archive 10 0 12 0 12 13 x");
    WriteBytes(folder / "foreign", "22 serialization::archive 18 0 7 0 7 4 Name and more\nsecond line");
    WriteBytes(folder / "short", "22 serialization::arch\n");
    WriteBytes(folder / "no number", "22 serialization::archive 10 0 x");

    struct Case
    {
        const char* mFile;
        int mVersion;
        std::vector<std::pair<int, std::string>> mFindings;
    };
    const Case cases[] = {
        {"v7", 7, {}},
        {"v9", 9, {}},
        {"v12", 12, {}},
        {"no number", -1, {}},
        {"foreign", -1, {{38, (folder / "foreign").string() + " : 22 serialization::archive 18 0 7"}}},
        {"short", -1, {{38, (folder / "short").string() + " : 22 serialization::arch"}}},
        {"missing", -1, {{34, (folder / "missing").string()}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mFile);
        Findings findings;
        EXPECT_EQ(ReadPresetArchiveVersion(findings, (folder / c.mFile).string()), c.mVersion);
        EXPECT_EQ(findings.mFound, c.mFindings);
    }
}
