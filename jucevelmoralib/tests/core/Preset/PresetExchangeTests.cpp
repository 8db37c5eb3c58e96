// Preset archives: what an export writes, what an import accepts and refuses, and the preset
// manager's filing of imported presets.

#include "jucevelmoralib/src/core/Preset/PresetExchange.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetArchive.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include "jucevelmoralib/tests/core/PluginManagerSupport.h"
#include "jucevelmoralib/tests/core/Preset/PresetManagerTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"
#include "ziptool/src/ZipTool.h"
#include "ziptool/tests/ZipArchiveWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace Velmora::JuceVelmoraLib {
namespace {

using Velmora::ReadFileToString;
namespace fs = std::filesystem;
using ZipTool::Testing::MakeRawZip;
using ZipTool::Testing::RawEntry;

PresetData MakePreset(const std::string& inName, const std::string& inBank, bool inFactory = false)
{
    PresetData preset;
    preset.mId = PresetDataId(inName, inBank, 0);
    preset.mId.mInstrumentKey = 13;
    preset.mId.mFactory = inFactory;
    preset.mId.mType = "Pad";
    return preset;
}

void WriteAll(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

std::vector<std::string> FilesBelow(const fs::path& inFolder)
{
    std::vector<std::string> files;
    if (!fs::exists(inFolder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(inFolder))
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(inFolder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

class PresetArchives : public ::testing::Test
{
protected:
    fs::path Archive(const std::string& inName = "bank.zip") const { return mFolder.Path() / inName; }
    std::string Packs() const { return (mFolder.Path() / "packs").string(); }

    Velmora::Testing::LogCapture mLog;
    Velmora::Testing::TempFolder mFolder{"presetarchives"};
};

TEST_F(PresetArchives, ExportedPresetsReadBackAsUserPresetsThatRememberTheirFactoryOrigin)
{
    WriteAll(fs::path(Packs()) / "Mine.png", "picture bytes");
    const std::vector<PresetData> presets{MakePreset("Pad", "Mine"), MakePreset("Lead", "Shipped", true),
                                          MakePreset("Pad", "Mine")};
    const PresetExchangeResult written = WritePresetsArchive(Archive(), presets, Packs());
    ASSERT_TRUE(written.mOk) << written.mMessage;

    // The archive's own entries, as another machine unpacks them.
    Velmora::Testing::TempFolder unpacked{"presetarchives-unpacked"};
    ASSERT_TRUE(ZipTool::ExtractArchive(Archive(), unpacked.Path()));
    EXPECT_EQ(FilesBelow(unpacked.Path()),
              (std::vector<std::string>{"Tessary V2/User/Mine.png", "Tessary V2/User/Mine/Pad",
                                        "Tessary V2/User/Shipped/Lead"}))
        << "the second Pad of Mine is skipped, the bank picture rides along";

    std::vector<PresetData> read;
    std::vector<PresetDataId> failed;
    const std::string otherPacks = (mFolder.Path() / "other-packs").string();
    ASSERT_TRUE(ReadPresetsArchive(Archive(), read, failed, otherPacks));
    EXPECT_TRUE(failed.empty());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].mId.mName, "Pad");
    EXPECT_EQ(read[1].mId.mName, "Lead");
    EXPECT_FALSE(read[1].mId.mFactory) << "a factory preset travels as a user preset";
    EXPECT_EQ(read[1].mId.GetOriginalPackName(), "Shipped");
    EXPECT_EQ(read[1].mId.GetOriginalPresetName(), "Lead");
    EXPECT_TRUE(read[1].mId.GetOriginalFactory());
    EXPECT_EQ(ReadFileToString(fs::path(otherPacks) / "Mine.png"), "picture bytes");
}

TEST_F(PresetArchives, AFailedExportNamesItsCauseAndKeepsTheOlderArchive)
{
    WriteAll(Archive(), "older archive");
    const struct
    {
        std::vector<PresetData> mPresets;
        const char* mMessage;
    } cases[] = {
        {{}, "Cannot export an empty preset list"},
        {{MakePreset("Pad", "Mine"), MakePreset("../x", "Mine")}, "Cannot export preset ../x"},
        {{MakePreset("Pad", "../../outside")}, "Cannot export preset Pad"},
    };
    for (const auto& testCase : cases)
    {
        const PresetExchangeResult result = WritePresetsArchive(Archive(), testCase.mPresets, Packs());
        EXPECT_FALSE(result.mOk);
        EXPECT_EQ(result.mMessage, testCase.mMessage);
        EXPECT_EQ(ReadFileToString(Archive()), "older archive");
    }
    EXPECT_EQ(FilesBelow(mFolder.Path()), std::vector<std::string>{"bank.zip"}) << "no temporary is left behind";
    EXPECT_FALSE(fs::exists(mFolder.Path().parent_path() / "outside"));
}

TEST_F(PresetArchives, ImportsRefuseWhatWouldLeaveTheirFoldersAndListWhatDidNotRead)
{
    const std::string good = WritePresetArchive(MakePreset("Good", "Mine"));
    const std::string climbingBank = WritePresetArchive(MakePreset("Evil", "../x"));
    WriteAll(Archive("mixed.zip"), MakeRawZip({RawEntry("Tessary V2/User/Mine/Good", good),
                                               RawEntry("Tessary V2/User/Mine/Evil", climbingBank),
                                               RawEntry("Tessary V2/User/Mine/Noise", "not a preset")}));
    WriteAll(Archive("climbing.zip"),
             MakeRawZip({RawEntry("Tessary V2/User/Mine/Good", good), RawEntry("../../escaped", good)}));

    std::vector<PresetData> read;
    std::vector<PresetDataId> failed;
    EXPECT_FALSE(ReadPresetsArchive(Archive("climbing.zip"), read, failed, Packs()))
        << "an entry climbing out refuses the whole archive";
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(fs::exists(mFolder.Path().parent_path() / "escaped"));

    // The same archive once more, now with the entry names fine: the climbing bank and the noise fail.
    ASSERT_TRUE(ReadPresetsArchive(Archive("mixed.zip"), read, failed, Packs()));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].mId.mName, "Good");
    std::vector<std::string> failedNames;
    for (const PresetDataId& id : failed)
        failedNames.push_back(id.mName);
    EXPECT_EQ(failedNames, (std::vector<std::string>{"Evil", "Noise"}));

    EXPECT_FALSE(ReadPresetsArchive(mFolder.Path(), read, failed, Packs())) << "a folder is no archive";
    EXPECT_FALSE(ReadPresetsArchive(Archive("none.zip"), read, failed, Packs()));

    // A second entry of one name would replace the first one's file behind its back, and entries
    // sharing their data unpack far more than the archive holds: both refuse the whole archive.
    std::vector<std::string> placed;
    const ImportedFilesPlacer place = [&](PresetData&, std::vector<PresetFileToImport>& ioFiles)
    {
        for (const PresetFileToImport& file : ioFiles)
            placed.push_back(file.mBytes);
    };
    WriteAll(Archive("twice.zip"),
             MakeRawZip({RawEntry("Samples/User/a.wav", "first"), RawEntry("Tessary V2/User/Mine/Good", good),
                         RawEntry("Samples/User/./a.wav", "second")}));
    WriteAll(Archive("shared.zip"), ZipTool::Testing::MakeOverlappingZip(3, 1000));
    for (const char* refused : {"twice.zip", "shared.zip"})
    {
        SCOPED_TRACE(refused);
        read.clear();
        EXPECT_FALSE(ReadPresetsArchive(Archive(refused), read, failed, Packs(), place));
        EXPECT_TRUE(read.empty());
    }
    EXPECT_TRUE(placed.empty());
    EXPECT_TRUE(mLog.Contains("Duplicate entry: Samples/User/./a.wav"));
    EXPECT_TRUE(mLog.Contains("Entries share their data: f000 and f001"));
}

namespace {

// The mode bits of the one folder below inParent whose name starts with inPrefix; -1 when there is
// not exactly one.
int ModeOfOnlyFolder(const fs::path& inParent, const std::string& inPrefix)
{
    int mode = -1;
    int found = 0;
    for (const auto& entry : fs::directory_iterator(inParent))
        if (entry.is_directory() && entry.path().filename().string().rfind(inPrefix, 0) == 0)
        {
            ++found;
            mode = static_cast<int>(entry.status().permissions() & fs::perms::all);
        }
    return found == 1 ? mode : -1;
}

} // namespace

// What an export gathers and an import unpacks waits in a folder of the system's temporary folder
// that only the user can enter, and nothing of it is left afterwards.
TEST_F(PresetArchives, TheStagingFoldersArePrivateAndGoAfterwards)
{
    const fs::path temporary = mFolder.Path() / "system-tmp";
    fs::create_directories(temporary);
    const Velmora::Testing::ScopedEnv tmpdir("TMPDIR", temporary.string());
    WriteAll(mFolder.Path() / "lib" / "kick.wav", "kick bytes");

    int exportMode = -2;
    const PresetFilesCollector collect = [&](PresetData&, std::vector<PresetFileToExport>& ioFiles)
    {
        exportMode = ModeOfOnlyFolder(temporary, "velmora-export");
        const std::string lib = (mFolder.Path() / "lib").string();
        ioFiles.push_back({lib + "/kick.wav", "User/Mine/kick.wav", lib});
    };
    ASSERT_TRUE(WritePresetsArchive(Archive(), {MakePreset("Pad", "Mine")}, Packs(), collect).mOk);
    EXPECT_EQ(exportMode, 0700);
    EXPECT_TRUE(fs::is_empty(temporary));

    int importMode = -2;
    const ImportedFilesPlacer place = [&](PresetData&, std::vector<PresetFileToImport>&)
    { importMode = ModeOfOnlyFolder(temporary, "velmora-import"); };
    std::vector<PresetData> read;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(ReadPresetsArchive(Archive(), read, failed, Packs(), place));
    EXPECT_EQ(read.size(), 1u);
    EXPECT_EQ(importMode, 0700);
    EXPECT_TRUE(fs::is_empty(temporary));

    // Without a temporary folder to stage in, nothing is exported and the older archive stays.
    const std::string older = ReadFileToString(Archive());
    const Velmora::Testing::ScopedEnv missing("TMPDIR", (temporary / "gone").string());
    const PresetExchangeResult refused = WritePresetsArchive(Archive(), {MakePreset("Lead", "Mine")}, Packs());
    EXPECT_FALSE(refused.mOk);
    EXPECT_EQ(refused.mMessage, "Cannot export: no temporary folder");
    EXPECT_EQ(ReadFileToString(Archive()), older);
}

// Sample files travel under the archive's samples folder: each travelling path once, unreadable or
// climbing ones left out while the presets still go.
TEST_F(PresetArchives, AnExportStoresEachPresetsSampleFilesOnceBesideThePresets)
{
    WriteAll(mFolder.Path() / "lib" / "kick.wav", "kick bytes");
    const PresetFilesCollector collect = [this](PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles)
    {
        const std::string lib = (mFolder.Path() / "lib").string();
        ioPreset.mStringValues["sample"] = "User/Mine/kick.wav";
        ioFiles.push_back({lib + "/kick.wav", "User/Mine/kick.wav", lib});
        ioFiles.push_back({lib + "/missing.wav", "User/Mine/missing.wav", lib});
        ioFiles.push_back({lib + "/kick.wav", "../kick.wav", lib});
    };
    ASSERT_TRUE(
        WritePresetsArchive(Archive(), {MakePreset("Pad", "Mine"), MakePreset("Lead", "Mine")}, Packs(), collect).mOk);

    Velmora::Testing::TempFolder unpacked{"presetarchives-unpacked"};
    ASSERT_TRUE(ZipTool::ExtractArchive(Archive(), unpacked.Path()));
    EXPECT_EQ(FilesBelow(unpacked.Path()),
              (std::vector<std::string>{"Samples/User/Mine/kick.wav", "Tessary V2/User/Mine/Lead",
                                        "Tessary V2/User/Mine/Pad"}));
    EXPECT_EQ(ReadFileToString(unpacked.Path() / "Samples/User/Mine/kick.wav"), "kick bytes");
    EXPECT_TRUE(mLog.Contains("missing.wav could not be exported in the zip"));
    EXPECT_TRUE(mLog.Contains("Additional file refused: ../kick.wav"));

    // The archived presets name the travelling path; the sample entry is no preset that failed.
    std::vector<PresetData> read;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(ReadPresetsArchive(Archive(), read, failed, Packs()));
    EXPECT_TRUE(failed.empty());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].mStringValues["sample"], "User/Mine/kick.wav");
}

// The placer sees every sample file with each accepted preset in turn and decides what is written;
// what it leaves relative, and anything already at a destination, is not.
TEST_F(PresetArchives, AnImportWritesOnlyTheSampleFilesEachPresetPlaces)
{
    const fs::path target = mFolder.Path() / "samples";
    WriteAll(target / "taken.wav", "older");
    WriteAll(Archive(),
             MakeRawZip({RawEntry("Tessary V2/User/Mine/Good", WritePresetArchive(MakePreset("Good", "Mine"))),
                         RawEntry("Tessary V2/User/Mine/Evil", WritePresetArchive(MakePreset("Evil", "../x"))),
                         RawEntry("Tessary V2/User/Mine/Keys", WritePresetArchive(MakePreset("Keys", "Mine"))),
                         RawEntry("Samples/User/a.wav", "a bytes"), RawEntry("Samples/User/b.wav", "b bytes"),
                         RawEntry("Samples/User/taken.wav", "newer")}));

    std::vector<std::string> offers;
    const ImportedFilesPlacer place = [&](PresetData& ioPreset, std::vector<PresetFileToImport>& ioFiles)
    {
        std::string offered = ioPreset.mId.mName + ":";
        for (PresetFileToImport& file : ioFiles)
        {
            offered += " " + file.mDestination;
            // Good places a.wav and taken.wav; b.wav stays relative.
            if (ioPreset.mId.mName == "Good" && file.mDestination != "User/b.wav")
                file.mDestination = (target / fs::path(file.mDestination).filename()).string();
        }
        offers.push_back(offered);
        ioPreset.mStringValues["placed"] = "yes";
    };
    std::vector<PresetData> read;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(ReadPresetsArchive(Archive(), read, failed, Packs(), place));

    EXPECT_EQ(offers, (std::vector<std::string>{"Good: User/a.wav User/b.wav User/taken.wav",
                                                "Keys: User/a.wav User/b.wav User/taken.wav"}))
        << "the refused preset is offered nothing";
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].mStringValues["placed"], "yes") << "the presets keep what the placer changed";
    EXPECT_EQ(FilesBelow(target), (std::vector<std::string>{"a.wav", "taken.wav"}));
    EXPECT_EQ(ReadFileToString(target / "a.wav"), "a bytes");
    EXPECT_EQ(ReadFileToString(target / "taken.wav"), "older") << "an existing file is never written over";
    EXPECT_TRUE(mLog.Contains("Couldn't import additional file: " + (target / "taken.wav").string()));
    EXPECT_EQ(FilesBelow(mFolder.Path() / "packs"), std::vector<std::string>{});
}

TEST_F(PresetArchives, TheManagersExportHoldsTheCurrentPresetAsEdited)
{
    class EditedManager : public IPresetManager
    {
    public:
        PresetData GetCurrentPresetData() override
        {
            PresetData edited = mCurrentPreset;
            edited.mId.mComment = "edited";
            return edited;
        }
        bool ExportPresets(const std::string&, const std::vector<PresetData>& inPresets, const PresetFilesCollector&,
                           std::string&) override
        {
            mExported = inPresets;
            return true;
        }
        std::vector<PresetData> mExported;
    } manager;
    manager.mCurrentPreset = MakePreset("Pad", "Mine");

    EXPECT_TRUE(manager.Export("x.zip", {MakePreset("Lead", "Mine"), MakePreset("Pad", "Mine")}).mOk);
    ASSERT_EQ(manager.mExported.size(), 2u);
    EXPECT_EQ(manager.mExported[0].mId.mComment, "");
    EXPECT_EQ(manager.mExported[1].mId.mComment, "edited");

    const PresetExchangeResult empty = manager.Export("x.zip", {});
    EXPECT_FALSE(empty.mOk);
    EXPECT_EQ(empty.mMessage, "Cannot export an empty preset list");
}

// The plug-in's manager over a browser database in a temporary folder.
class ManagerArchives : public PresetArchives
{
protected:
    ManagerArchives()
    {
        Testing::PluginManagerWithBrowser made = Testing::MakePluginManagerWithBrowser(mFolder.Path());
        mManager = std::move(made.mManager);
        mBrowser = made.mBrowser;
    }

    std::unique_ptr<PresetManager> mManager;
    PresetBrowserController* mBrowser = nullptr;
};

TEST_F(ManagerArchives, ImportedPresetsAreSavedAsUserFilesAndFiled)
{
    ASSERT_TRUE(
        WritePresetsArchive(Archive(), {MakePreset("Pad", "Mine", true), MakePreset("Keys", "Mine")}, Packs()).mOk);
    std::vector<PresetData> read;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(mManager->Import(Archive().string(), read, failed));
    mManager->AddPresetsToDataBase(read, true);

    EXPECT_TRUE(mBrowser->IsExistingBank("Mine"));
    for (const char* name : {"Pad", "Keys"})
    {
        PresetDataId id(name, "Mine", 0);
        id.mInstrumentKey = 13;
        const std::string path = mBrowser->GetPresetFilePath(id);
        EXPECT_NE(path.find("/User/Mine/"), std::string::npos) << path;
        PresetData stored;
        EXPECT_TRUE(ReadPresetFile(path, stored, 0)) << path;
        EXPECT_FALSE(mBrowser->FindPresetFilePath(id, false).empty()) << "filed: " << name;
    }
    EXPECT_FALSE(mLog.Contains("could not begin")) << "one transaction for the whole list";

    std::vector<PresetData> sysex;
    EXPECT_FALSE(mManager->CanConvertSysex());
    EXPECT_FALSE(mManager->ConvertSysexFile((mFolder.Path() / "a.syx").string(), sysex, "Dumps"));
    EXPECT_TRUE(sysex.empty());
}

// A controller whose converter reads a dump of the programs it is given.
class SysexController : public Testing::FakePresetController
{
public:
    struct Program
    {
        std::string mName;
        float mCutoff = 0.0f;
    };

    std::unique_ptr<ISysexConverter> CreateSysexConverter() const override
    {
        class Converter : public ISysexConverter
        {
        public:
            explicit Converter(const SysexController& inOwner) : mOwner(inOwner) {}
            bool LoadFile(const std::string& inPath) override { return fs::exists(inPath) && mOwner.mReadable; }
            size_t GetProgramCount() const override { return mOwner.mPrograms.size(); }
            std::string GetProgramName(size_t inProgram) const override { return mOwner.mPrograms[inProgram].mName; }
            void GetProgramValues(size_t inProgram, std::map<std::string, float>& outFloats,
                                  std::map<std::string, std::string>& outTexts) const override
            {
                outFloats["Cutoff"] = mOwner.mPrograms[inProgram].mCutoff;
                outTexts["Comment"] = "from the dump";
            }

        private:
            const SysexController& mOwner;
        };
        return std::make_unique<Converter>(*this);
    }

    std::vector<Program> mPrograms;
    bool mReadable = true;
};

// Each program of a dump becomes a preset of the folder's "_Sysex" bank, named after the program
// without the characters a file name cannot hold, numbered when the dump holds several, and filed.
TEST_F(PresetArchives, ADumpsProgramsBecomePresetsThroughTheControllersConverter)
{
    SysexController controller;
    Testing::PluginManagerWithBrowser made = Testing::MakePluginManagerWithBrowser(mFolder.Path(), &controller);
    PresetManager& manager = *made.mManager;
    EXPECT_TRUE(manager.CanConvertSysex());
    const fs::path dump = mFolder.Path() / "Dumps" / "bank A.syx";
    WriteAll(dump, "F0 F7");

    controller.mPrograms = {{" Brass: \"Lead\"/1 ", 0.25f}, {"*?|<>", 0.5f}};
    for (int i = 3; i <= 10; ++i)
        controller.mPrograms.push_back({"P" + std::to_string(i), 0.0f});
    std::vector<PresetData> presets;
    ASSERT_TRUE(manager.ConvertSysexFile(dump.string(), presets, "Dumps"));
    ASSERT_EQ(presets.size(), 10u);
    EXPECT_EQ(presets[0].mId.mName, "01 Brass Lead1");
    EXPECT_EQ(presets[1].mId.mName, "02 bank A") << "nothing left of the name: the file's stem";
    EXPECT_EQ(presets[9].mId.mName, "10 P10");
    for (const PresetData& preset : presets)
    {
        EXPECT_EQ(preset.mId.mBank, "Dumps_Sysex");
        EXPECT_EQ(preset.mId.mType, "Keys");
        EXPECT_EQ(preset.mId.mSoundDesigner, "SysEx");
        EXPECT_EQ(preset.mId.mInstrumentKey, 13);
        EXPECT_EQ(preset.mStringValues.at("Comment"), "from the dump");
    }
    EXPECT_EQ(presets[0].mFloatValues.at("Cutoff"), 0.25f);
    EXPECT_TRUE(made.mBrowser->IsExistingBank("Dumps_Sysex"));
    EXPECT_FALSE(made.mBrowser->FindPresetFilePath(presets[0].mId, false).empty()) << "filed";

    // A single program keeps its name alone; a dump the converter cannot read gives nothing.
    controller.mPrograms = {{"Solo", 0.0f}};
    presets.clear();
    ASSERT_TRUE(manager.ConvertSysexFile(dump.string(), presets, "Dumps"));
    EXPECT_EQ(presets.at(0).mId.mName, "Solo");
    controller.mReadable = false;
    presets.clear();
    EXPECT_FALSE(manager.ConvertSysexFile(dump.string(), presets, "Dumps"));
    EXPECT_TRUE(presets.empty());
}

// A preset whose file cannot be written (its bank's folder is taken by a file) is answered, and
// filed nowhere; the others are saved as before.
TEST_F(ManagerArchives, ImportedPresetsThatCannotBeSavedAreAnswered)
{
    PresetDataId blocked("Pad", "Blocked", 0);
    blocked.mInstrumentKey = 13;
    const fs::path blockedPath = mBrowser->GetPresetFilePath(blocked);
    fs::create_directories(blockedPath.parent_path().parent_path());
    std::ofstream(blockedPath.parent_path()) << "not a folder";
    std::vector<PresetData> presets{MakePreset("Pad", "Blocked"), MakePreset("Keys", "Mine")};

    const std::vector<PresetDataId> unsaved = mManager->AddPresetsToDataBase(presets, true);
    ASSERT_EQ(unsaved.size(), 1u);
    EXPECT_EQ(unsaved[0].mName, "Pad");
    EXPECT_EQ(unsaved[0].mBank, "Blocked");
    EXPECT_TRUE(mBrowser->FindPresetFilePath(blocked, false).empty()) << "not filed";
    PresetDataId keys("Keys", "Mine", 0);
    keys.mInstrumentKey = 13;
    EXPECT_FALSE(mBrowser->FindPresetFilePath(keys, false).empty());
    EXPECT_TRUE(mLog.Contains("Import : could not save to file "));
}

// By hand: VELMORA_IMPORT_TIMING=1 and --gtest_also_run_disabled_tests. A 10,000-preset database
// receives an archive of 1,000 presets; the figure is printed.
TEST_F(ManagerArchives, DISABLED_ThousandPresetImportTiming)
{
    std::vector<PresetData> library;
    for (int i = 0; i < 10'000; ++i)
        library.push_back(MakePreset("Stored " + std::to_string(i), "Library " + std::to_string(i % 20)));
    mManager->AddPresetsToDataBase(library, true);
    std::vector<PresetData> incoming;
    for (int i = 0; i < 1'000; ++i)
        incoming.push_back(MakePreset("Imported " + std::to_string(i), "Incoming"));
    ASSERT_TRUE(WritePresetsArchive(Archive(), incoming, Packs()).mOk);

    const auto start = std::chrono::steady_clock::now();
    std::vector<PresetData> read;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(mManager->Import(Archive().string(), read, failed));
    mManager->AddPresetsToDataBase(read, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(read.size(), 1'000u);
    EXPECT_EQ(mBrowser->GetPresetCount(), 11'000);
    std::cout << "1,000 presets imported into 10,000 in " << seconds << " s\n";
    EXPECT_LT(seconds, 10.0);
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
