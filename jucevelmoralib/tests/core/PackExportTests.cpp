#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/core/SoundDesignTestSupport.h"

#include "basictools/CLog.h"
#include "basictools/xml_tools.h"
#include "ziptool/src/ZipTool.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;
using Velmora::ReadFileToString;
using Velmora::JuceVelmoraLib::Testing::SoundDesignLibrary;
namespace fs = std::filesystem;

namespace {

std::string Slug(uint32_t inKey)
{
    return std::string(GetInstrumentInfo(inKey).mSlug);
}
std::string Version(uint32_t inKey)
{
    return std::to_string(GetInstrumentInfo(inKey).mVersion);
}

class PackExport : public SoundDesignLibrary
{
protected:
    PackExport()
    {
        mManager.mStringPrefs["SoundDesign_export_folder_path"] = (mFolder / "exports").string();
        mBrowser->mImportExtension1 = "vbank";
    }

    // The product's controller, with the files each preset (by name) takes along and a fixed clock.
    SoundDesignerModeController& Exporter()
    {
        SoundDesignerModeController& controller = Controller();
        controller.mCollectFilesToExport =
            [this](PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles, bool inInApp)
        {
            mCollectFlags.push_back(inInApp);
            if (const auto found = mPresetFiles.find(ioPreset.mId.mName); found != mPresetFiles.end())
                ioFiles.insert(ioFiles.end(), found->second.begin(), found->second.end());
        };
        FixClock(controller);
        return controller;
    }

    // A controller over every instrument, for packs that mix them.
    SoundDesignerModeController& AllInstruments()
    {
        mAll = std::make_unique<SoundDesignerModeController>(mManager, 60);
        mAll->SetSpellChecker(nullptr);
        mAll->SetScope(false, false, mPack);
        return *mAll;
    }

    PresetData Preset(const std::string& inName, const std::string& inDesigner, const std::string& inType,
                      int32_t inKey = 13)
    {
        PresetData preset = Clean(inName);
        preset.mId.mSoundDesigner = inDesigner;
        preset.mId.mType = inType;
        preset.mId.mInstrumentKey = inKey;
        return preset;
    }

    fs::path Yaml() const { return mFolder / "exports" / (mPack + "_info.yml"); }
    fs::path InApp() const { return mFolder / "exports" / (mPack + "_InApp"); }
    fs::path Dated() const { return InApp() / "20240131_14h05"; }

    void FixClock(SoundDesignerModeController& ioController)
    {
        ioController.mLocalTime = []
        {
            std::tm time{};
            time.tm_year = 124;
            time.tm_mon = 0;
            time.tm_mday = 31;
            time.tm_hour = 14;
            time.tm_min = 5;
            time.tm_sec = 59;
            return time;
        };
    }

    void TearDown() override
    {
        mAll.reset();
        std::error_code error;
        for (const int32_t key : {16, 22, 60, 66})
            for (const char* side : {"Factory", "User"})
                fs::remove_all(mBrowser->GetModel()->mPresetsFolder + "/" + GetInstrumentNameFromKey(key, true) + "/" +
                                   side + "/" + mPack,
                               error);
    }

    std::unique_ptr<SoundDesignerModeController> mAll;
    std::map<std::string, std::vector<PresetFileToExport>> mPresetFiles;
    std::vector<bool> mCollectFlags;
};

TEST_F(PackExport, TheDescriptionFileListsThePackQuotingOnlyTextsYamlWouldMisread)
{
    Write(Preset("A1", "Ann", "Keys"));
    Write(Preset("A2", "Anna", "keys"));
    Write(Preset("A3", "Ann", "Bass"));
    Write(Preset("A4", "Ann", "Pad: \"Odd\""));
    SoundDesignerModeController& controller = Controller();
    controller.ExportPackToYaml();
    EXPECT_EQ(controller.GetStatus(), std::make_pair("Successfully exported " + mPack + " to .YAML", 1));
    EXPECT_DOUBLE_EQ(controller.mProgress.load(), 1.0);

    const std::string host = "    - slug: ";
    const std::string golden =
        "---\n"
        "  product_id: TBD\n  slug: TBD\n  is_inapp: true\n"
        "  name: " +
        mPack +
        "\n"
        "  baseline: TBD\n  intro_phrase: TBD\n"
        "  sound_designer: \"Ann , Anna , \"\n"
        "  preset_count: 4\n  price: 500\n  title_color: 0xFFFF0000\n  bg_color: 0xFFFF0000\n  description: TBD\n\n"
        "  previewable: \n    - \n    - \n    - \n    - \n    - \n\n"
        "  subgenres: \n    - genre: TBD\n      subgenre: TBD\n\n"
        "  all_presets: \n    - A1\n    - A2\n    - A3\n    - A4\n\n"
        "  sounds_distribution: \n"
        "    - type: bass\n      nb: 1\n    - type: keys\n      nb: 1\n    - type: \"pad: \\\"odd\\\"\"\n      nb: 1\n"
        "    - type: keys\n      nb: 1\n\n"
        "  plugins_distribution: \n    - slug: " +
        Slug(13) + "\n      version: " + Version(13) +
        "\n      nb: 4\n\n"
        "  hosts: \n" +
        host + Slug(60) + "\n      version: " + Version(60) + "\n" + host +
        "quillbay-intro\n      version: " + Version(60) + "\n" + host + "quillbay-play\n      version: " + Version(60) +
        "\n" + host + "orbideck-61\n      version: " + Version(60) +
        "\n\n"
        "  demo_songs: \n    - title:\n      file:\n";
    EXPECT_EQ(ReadFileToString(Yaml()), golden);
}

// The hosts a pack of these instruments plays in.
struct HostCase
{
    const char* mName;
    std::vector<int32_t> mKeys;
    std::vector<uint32_t> mHostKeys; // then the two players, then the keyboard when it plays them all
    bool mKeyboard;
};

class PackHosts : public PackExport, public ::testing::WithParamInterface<HostCase>
{
};

TEST_P(PackHosts, FollowTheInstrumentsOfThePack)
{
    int index = 0;
    for (const int32_t key : GetParam().mKeys)
        Write(Preset("H" + std::to_string(index++), "Ann", "Keys", key));
    SoundDesignerModeController& controller = AllInstruments();
    controller.ExportPackToYaml();
    ASSERT_EQ(controller.GetStatus().second, 1) << controller.GetStatus().first;
    std::istringstream text(ReadFileToString(Yaml()));
    std::vector<std::string> hosts;
    bool inHosts = false;
    for (std::string line; std::getline(text, line);)
    {
        if (line.starts_with("  ") && !line.starts_with("    "))
            inHosts = line == "  hosts: ";
        else if (inHosts && line.starts_with("    - slug: "))
            hosts.push_back(line.substr(12));
    }
    std::vector<std::string> expected;
    for (const uint32_t key : GetParam().mHostKeys)
        expected.push_back(Slug(key));
    expected.insert(expected.end(), {"quillbay-intro", "quillbay-play"});
    if (GetParam().mKeyboard)
        expected.push_back("orbideck-61");
    EXPECT_EQ(hosts, expected);
}

INSTANTIATE_TEST_SUITE_P(PackExport, PackHosts,
                         ::testing::Values(HostCase{"AllOfOneSampler", {66, 66}, {60, 66}, true},
                                           HostCase{"AllOfTheDrumInstrument", {22}, {60, 22}, true},
                                           HostCase{"OneKeyboardOnlyInstrument", {13, 16}, {60}, false},
                                           HostCase{"EmptyPack", {}, {60, 22, 66, 48}, true}),
                         [](const auto& inInfo) { return inInfo.param.mName; });

TEST_F(PackExport, AnUnwritableDescriptionFileIsAnErrorAndAnUnsafePackNameIsRefused)
{
    std::ofstream(mFolder / "plain") << "x";
    mManager.mStringPrefs["SoundDesign_export_folder_path"] = (mFolder / "plain" / "below").string();
    SoundDesignerModeController& controller = Controller();
    controller.ExportPackToYaml();
    EXPECT_EQ(controller.GetStatus(), std::make_pair(std::string("Error when trying to open file"), 0));

    mManager.mStringPrefs["SoundDesign_export_folder_path"] = (mFolder / "exports").string();
    for (const std::string pack : {"../escape", "a/b"})
    {
        controller.SetScope(false, false, pack);
        controller.ExportPackToYaml();
        EXPECT_EQ(controller.GetStatus().second, 0) << pack;
        controller.ExportPackToInAppFormat();
        EXPECT_EQ(controller.GetStatus().second, 0) << pack;
    }
    EXPECT_FALSE(fs::exists(mFolder / "escape_info.yml"));
    EXPECT_FALSE(fs::exists(mFolder / "escape_InApp"));
}

TEST_F(PackExport, TheInAppFolderHoldsThePresetsTheBankTheDataSetAndARelativeZip)
{
    Write(Clean("Dawn"));
    Write(Clean("Dusk"));
    SoundDesignerModeController& controller = Exporter();
    controller.ExportPackToInAppFormat();
    EXPECT_EQ(controller.GetStatus(), std::make_pair("Successfully exported " + mPack + " to InApp", 1))
        << Testing::DescribeFindings(controller.GetIssues());
    for (const char* name : {"Dawn", "Dusk"})
        EXPECT_TRUE(fs::is_regular_file(Dated() / "presets" / Slug(13) / name)) << name;
    EXPECT_EQ(ReadFileToString(Dated() / (mPack + ".vbank")), "Dawn\nDusk\n");
    EXPECT_EQ(ReadFileToString(Dated() / "recommendation" / "dataset_mfcc.json"), "null");
    EXPECT_EQ(mCollectFlags, (std::vector<bool>{true, true, true, true}));

    const fs::path zip = Dated().string() + ".zip";
    ASSERT_TRUE(fs::is_regular_file(zip));
    const fs::path out = mFolder / "unzipped";
    ASSERT_TRUE(Velmora::ZipTool::ExtractArchive(zip, out));
    EXPECT_TRUE(fs::is_regular_file(out / "presets" / Slug(13) / "Dawn"));
    EXPECT_EQ(ReadFileToString(out / "recommendation" / "dataset_mfcc.json"), "null");
    EXPECT_FALSE(fs::exists(out / "20240131_14h05"));
}

TEST_F(PackExport, ThreadBothExportsRunAsWorkerJobs)
{
    Write(Clean("Dawn"));
    SoundDesignerModeController& controller = Exporter();
    for (const auto& job : {std::function<void()>([&] { controller.ExportPackToYaml(); }),
                            std::function<void()>([&] { controller.ExportPackToInAppFormat(); })})
    {
        controller.mTaskState.store(Idle);
        controller.RunTask(job);
        Velmora::Testing::PumpUntil([&] { return controller.mTaskState.load() == Finished; }, std::chrono::seconds(20));
        ASSERT_EQ(controller.mTaskState.load(), Finished);
        EXPECT_EQ(controller.GetStatus().second, 1) << controller.GetStatus().first;
    }
    EXPECT_TRUE(fs::is_regular_file(Yaml()));
    EXPECT_TRUE(fs::is_regular_file(Dated().string() + ".zip"));
}

TEST_F(PackExport, AnOlderPresetFileIsRewrittenInPlaceBeforeItIsCopied)
{
    const std::string path = Write(Clean("Old"));
    std::string bytes = ReadFileToString(path);
    const std::string header = "22 serialization::archive 10 0 ";
    ASSERT_TRUE(bytes.starts_with(header));
    const size_t digits = bytes.find_first_not_of("0123456789", header.size());
    const int current = std::stoi(bytes.substr(header.size(), digits - header.size()));
    ASSERT_LT(current, 8);
    bytes.replace(header.size(), digits - header.size(), "9");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    SoundDesignerModeController& controller = Exporter();
    controller.ExportPackToInAppFormat();
    EXPECT_EQ(controller.GetStatus().second, 1)
        << controller.GetStatus().first << Testing::DescribeFindings(controller.GetIssues());
    PresetCheckResultContainer findings(mFolder.Path().string());
    EXPECT_EQ(ReadPresetArchiveVersion(findings, path), current);
    EXPECT_EQ(ReadFileToString(Dated() / "presets" / Slug(13) / "Old"), ReadFileToString(path));
    EXPECT_FALSE(fs::exists(path + ".rewrite"));
}

TEST_F(PackExport, SamplesTravelByTheirInstrumentAndAMissingOneStopsBeforeTheZip)
{
    Write(Clean("Dawn"));
    const fs::path sample = mFolder / "own.wav";
    std::ofstream(sample) << "wave";
    const std::string drums = "Samples/" + GetInstrumentNameFromKey(22, true) + ".xml";
    mPresetFiles["Dawn"] = {{sample.string(), "", "no instrument"}, {sample.string(), "", drums}};
    SoundDesignerModeController& controller = Exporter();
    controller.ExportPackToInAppFormat();
    EXPECT_EQ(controller.GetStatus().second, 1) << controller.GetStatus().first;
    EXPECT_EQ(ReadFileToString(Dated() / "samples" / Slug(13) / "own.wav"), "wave");
    EXPECT_EQ(ReadFileToString(Dated() / "samples" / Slug(22) / "own.wav"), "wave");

    fs::remove_all(InApp());
    const std::string missing = (mFolder / "gone.wav").string();
    mPresetFiles["Dawn"] = {{missing, "", ""}};
    controller.ExportPackToInAppFormat();
    EXPECT_EQ(controller.GetStatus(), std::make_pair("Error ! The sample " + missing + " doesn't exist", 0));
    EXPECT_DOUBLE_EQ(controller.mProgress.load(), 1.0);
    EXPECT_FALSE(fs::exists(Dated().string() + ".zip"));
    EXPECT_FALSE(fs::exists(Dated() / (mPack + ".vbank")));
}

TEST_F(PackExport, FindingsEndTheExportWithTheFileTheMessageNames)
{
    Write(Clean("Dawn"));
    const std::string broken = Write(Clean("Dusk"));
    std::ofstream(broken, std::ios::trunc) << "not a preset";
    SoundDesignerModeController& controller = Exporter();
    controller.GetIssues().AddWithoutPreset(5, "left from the validation");
    controller.ExportPackToInAppFormat();
    EXPECT_EQ(controller.GetStatus(), std::make_pair("Error " + mPack + " : Check _CONVERSION_INVALID.txt", 0));
    const std::string report = ReadFileToString(InApp() / "_CONVERSION_INVALID.txt");
    EXPECT_NE(report.find("left from the validation"), std::string::npos) << report;
    EXPECT_NE(report.find("43 : "), std::string::npos) << report;
    EXPECT_NE(report.find("Factory/" + mPack + "/Dusk"), std::string::npos) << report;
    EXPECT_TRUE(fs::is_regular_file(Dated() / "presets" / Slug(13) / "Dawn"));
    EXPECT_FALSE(fs::exists(Dated() / "presets" / Slug(13) / "Dusk"));
    EXPECT_TRUE(fs::is_regular_file(Dated().string() + ".zip"));
}

// The recommendation step over the pack: what it lists and says.
struct DataSetCase
{
    const char* mName;
    bool mCancelled;
    bool mCheckOnly;
    bool mEmptyPack;
    std::string mStatus;
    size_t mLines; // of the list file; 0: no list file
    bool mResult;
};

class RecommendationDataSet : public PackExport, public ::testing::WithParamInterface<DataSetCase>
{
};

TEST_P(RecommendationDataSet, ListsThePresetsWalked)
{
    const DataSetCase& test = GetParam();
    for (const char* name : {"P1", "P2", "P3"})
        Write(Clean(name));
    SoundDesignerModeController& controller = Controller();
    if (test.mEmptyPack)
        controller.SetScope(false, false, "");
    if (test.mCancelled)
        controller.mTaskState.store(Stopped);
    const fs::path folder = mFolder / "out";
    EXPECT_EQ(controller.GenerateRecommendationDataset(folder.string(), false, test.mCheckOnly, true, true),
              test.mResult);
    EXPECT_EQ(controller.GetStatus().first, test.mStatus);
    EXPECT_EQ(ReadFileToString(folder / "recommendation" / "dataset_mfcc.json"), "null");
    const fs::path list =
        folder / "recommendation" / (controller.GetPackName() + (test.mCheckOnly ? "_CHECKED" : "_GENERATED") + ".txt");
    if (test.mLines == 0)
    {
        EXPECT_FALSE(fs::exists(list));
        return;
    }
    const std::string text = ReadFileToString(list);
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), test.mLines);
    const std::string instrument = GetInstrumentNameFromKey(13, true);
    EXPECT_TRUE(
        text.starts_with(mPack + "/P1 - " + instrument + " - Path : " + instrument + "/Factory/" + mPack + "/P1\n"))
        << text;
}

INSTANTIATE_TEST_SUITE_P(
    PackExport, RecommendationDataSet,
    ::testing::Values(DataSetCase{"Generate", false, false, false, "Generated 3 / 3 files", 3, true},
                      DataSetCase{"Check", false, true, false, "Failed to generate 3 files", 3, true},
                      DataSetCase{"CancelledBefore", true, false, false, "Generated 0 / 3 files", 0, false},
                      DataSetCase{"CancelledCheck", true, true, false, "OK", 0, false},
                      DataSetCase{"NoPack", false, false, true, "Generated 0 / 0 files", 0, true}),
    [](const auto& inInfo) { return inInfo.param.mName; });

TEST_F(PackExport, ASampleCopyErrorIsReportedOnlyAtTheErrorThreshold)
{
    CLog& log = CLog::GetInstance();
    log.SetCategoryLevel("sample", CLog::kExcept);
    SoundDesignerModeController::ReportSampleCopyError(log, "/a.wav", "/b.wav", "No space");
    EXPECT_FALSE(mLog.Contains("Error when trying to copy sample"));
    log.SetCategoryLevel("sample", CLog::kError);
    SoundDesignerModeController::ReportSampleCopyError(log, "/a.wav", "/b.wav", "No space");
    EXPECT_TRUE(mLog.Contains("Error when trying to copy sample : /a.wav in /b.wav \nError: No space"));
}

TEST_F(PackExport, ASingleModePlayerPresetTravelsAsItsFirstPartWithTheManagersFiles)
{
    // A player preset in single mode holds one part: the export takes that part as a single preset.
    PresetData single = Preset("Player Single", "Ann", "Keys", 60);
    single.mId.mMode = 0;
    PresetDataId part = Clean("Inner").mId;
    part.mBank = mPack;
    single.mChildren = {part};
    single.mChildLists = {{}};
    single.mFloatValues = {{"_Slot1_Cutoff", 0.25f}, {"_Slot2_Cutoff", 0.75f}};
    Write(single);
    PresetData multi = Preset("Player Multi", "Ann", "Keys", 60);
    multi.mId.mMode = 1;
    multi.mChildren = {part, PresetDataId()};
    multi.mChildLists = {{}, {}};
    multi.mFloatValues = {{"_Slot1_Cutoff", 0.5f}};
    Write(multi);

    const fs::path sample = mFolder / "inner.wav";
    std::ofstream(sample) << "wave";
    std::vector<std::pair<std::string, int32_t>> collected;
    mManager.mCollect = [&](PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles, bool inInApp)
    {
        EXPECT_TRUE(inInApp);
        collected.emplace_back(ioPreset.mId.mName, ioPreset.mId.mInstrumentKey);
        if (ioPreset.mId.mName == "Inner")
        {
            EXPECT_EQ(ioPreset.mId.mMode, 0);
            EXPECT_EQ(ioPreset.mFloatValues, (std::map<std::string, float>{{"Cutoff", 0.25f}}));
            ioFiles.push_back({sample.string(), "inner.wav", ""});
        }
    };
    SoundDesignerModeController& controller = AllInstruments();
    FixClock(controller);
    controller.ExportPackToInAppFormat();
    EXPECT_EQ(controller.GetStatus(), std::make_pair("Successfully exported " + mPack + " to InApp", 1))
        << Testing::DescribeFindings(controller.GetIssues());
    // Each preset once for its files, once for the bank archive; the multi preset stays whole.
    std::sort(collected.begin(), collected.end());
    EXPECT_EQ(collected, (std::vector<std::pair<std::string, int32_t>>{
                             {"Inner", 13}, {"Inner", 13}, {"Player Multi", 60}, {"Player Multi", 60}}));
    EXPECT_TRUE(fs::is_regular_file(Dated() / "presets" / Slug(13) / "Inner"));
    EXPECT_TRUE(fs::is_regular_file(Dated() / "presets" / Slug(60) / "Player Multi"));
    EXPECT_EQ(ReadFileToString(Dated() / "samples" / Slug(13) / "inner.wav"), "wave");
    const std::string archive = ReadFileToString(Dated() / (mPack + ".vbank"));
    EXPECT_NE(archive.find("Inner\n"), std::string::npos) << archive;
    EXPECT_EQ(archive.find("Player Single"), std::string::npos) << archive;
}

TEST_F(PackExport, TheBankArchiveCollectsTheSamplesFromTheReferencesThePresetsStore)
{
    PresetData dawn = Clean("Dawn");
    dawn.mStringValues["SampleObject"] = "/user/own.wav";
    Write(dawn);
    const fs::path sample = mFolder / "own.wav";
    std::ofstream(sample) << "wave";
    // As the manager's look-up does: lists the file and points the record at its place in the pack.
    std::vector<std::pair<std::string, bool>> seen;
    SoundDesignerModeController& controller = Exporter();
    controller.mCollectFilesToExport = [&](PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles, bool inInApp)
    {
        std::string& reference = ioPreset.mStringValues["SampleObject"];
        seen.emplace_back(reference, inInApp);
        ioFiles.push_back({sample.string(), "User/" + mPack + "/own.wav", ""});
        reference = "User/" + mPack + "/own.wav";
    };
    controller.ExportPackToInAppFormat();
    EXPECT_EQ(controller.GetStatus(), std::make_pair("Successfully exported " + mPack + " to InApp", 1))
        << Testing::DescribeFindings(controller.GetIssues());
    // Once for the pack folder, once for the bank archive: both from the file's own reference.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"/user/own.wav", true}, {"/user/own.wav", true}}));
    EXPECT_EQ(ReadFileToString(Dated() / "samples" / Slug(13) / "own.wav"), "wave");
}

} // namespace
