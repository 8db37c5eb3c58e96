#include "ConsoleTestSupport.h"

#include "VelmoraProcessor/IPerformanceManager.h"
#include "basictools/testing/NullPerformanceManager.h"
#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Velmora::WrapperLib::Testing {
namespace {

using JuceVelmoraLib::PresetData;
using JuceVelmoraLib::PresetDataId;

constexpr uint32_t kProduct = 13;
constexpr uint32_t kPlayer = 60;

// A browser over a real database whose loads and bank deletions are recorded.
class RecordingBrowser : public JuceVelmoraLib::PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    bool LoadPresetFromPath(bool, int32_t inSlot, const std::string& inPath, int32_t inOptions, int32_t) override
    {
        mLoads.emplace_back(inSlot, inPath);
        EXPECT_EQ(inOptions, 3);
        return mLoadAnswer;
    }
    bool DeleteBank(const std::string& inName) override
    {
        mDeletedBanks.push_back(inName);
        return mDeleteAnswer;
    }
    std::vector<std::pair<int32_t, std::string>> mLoads;
    std::vector<std::string> mDeletedBanks;
    bool mLoadAnswer = true;
    bool mDeleteAnswer = true;
};

// A toolbar that records the saves asked of it.
class RecordingToolbar : public JuceVelmoraLib::IPresetToolbarView
{
public:
    void RefreshFavorite() override {}
    void ShowLiked(bool) override {}
    void HidePopupContainer() override {}
    bool IsPopupShown() const override { return false; }
    void RequestSave(bool inSaveAs, int inSlot) override { mSaves.emplace_back(inSaveAs, inSlot); }
    bool PressButtonIfOff(const std::string&) override { return false; }
    void OnPresetLoadStatus(int) override {}
    void OnLibraryOpened() override {}
    std::vector<std::pair<bool, int>> mSaves;
};

class PresetManagerWithOutcomes : public JuceVelmoraLib::PresetManager
{
public:
    PresetManagerWithOutcomes() : PresetManager(nullptr, Options{{}, {}, "/nonexistent-marker-folder"}) {}
    bool Import(const std::string& inPath, std::vector<PresetData>& outPresets, std::vector<PresetDataId>&) override
    {
        mImported.push_back(inPath);
        if (mImportThrows)
            throw std::runtime_error("broken archive");
        outPresets.resize(2);
        return mImportAnswer;
    }
    std::vector<PresetDataId> AddPresetsToDataBase(const std::vector<PresetData>& inPresets, bool) override
    {
        mAddedToDatabase += inPresets.size();
        return mUnsaved;
    }
    bool ConvertSysexFile(const std::string&, std::vector<PresetData>& outPresets, const std::string& inBank) override
    {
        mSysexBank = inBank;
        outPresets.resize(mSysexPrograms);
        return mSysexPrograms > 0;
    }
    bool ExportPresets(const std::string& inPath, const std::vector<PresetData>& inPresets,
                       const JuceVelmoraLib::PresetFilesCollector& inCollect, std::string& outError) override
    {
        mExported = {inPath, inPresets.size()};
        if (mExportForReal)
            return PresetManager::ExportPresets(inPath, inPresets, inCollect, outError);
        outError = "disk full";
        return mExportAnswer;
    }
    std::vector<std::string> mImported;
    bool mImportAnswer = true;
    bool mImportThrows = false;
    size_t mAddedToDatabase = 0;
    std::vector<PresetDataId> mUnsaved;
    std::string mSysexBank;
    size_t mSysexPrograms = 1;
    std::pair<std::string, size_t> mExported;
    bool mExportAnswer = true;
    // The manager's own archive writer, as the product exports.
    bool mExportForReal = false;
};

class RemoteConsolePresets : public ::testing::Test, public ConsoleFixture
{
protected:
    using ConsoleFixture::Run;

    RemoteConsolePresets()
    {
        auto browser = std::make_unique<RecordingBrowser>(
            (mFolder / "db.db3").string(), &mManager,
            std::vector<std::string>{JuceVelmoraLib::GetInstrumentNameFromKey(kProduct, true),
                                     JuceVelmoraLib::GetInstrumentNameFromKey(kPlayer, true)});
        browser->Initialize(false, false, false);
        mBrowser = browser.get();
        mManager.SetPresetBrowserController(std::move(browser));
        mController.mPresetManager = &mManager;
    }

    // A preset file below the browser's folder, with its database row.
    std::string AddPreset(const std::string& inName, const std::string& inBank, uint32_t inKey, bool inFactory = false)
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, inBank, 0);
        preset.mId.mInstrumentKey = static_cast<int32_t>(inKey);
        preset.mId.mFactory = inFactory;
        // The browser's lists show presets with a type, a subtype and a sound designer.
        preset.mId.mType = "Pad";
        preset.mId.mSubtype = "Warm";
        preset.mId.mSoundDesigner = "Jo";
        const std::string path = mBrowser->GetPresetFilePath(preset.mId);
        EXPECT_TRUE(JuceVelmoraLib::WritePresetFile(path, preset)) << path;
        mBrowser->GetModel()->UpsertInstrument(inKey);
        EXPECT_GT(mBrowser->GetModel()->AddOrUpdatePreset(preset.mId, path, 0), 0);
        return path;
    }

    // The user's data folder, where the file commands read and write.
    std::filesystem::path Data(const std::string& inName = {}) const
    {
        const std::filesystem::path data = mPrograms.Path() / "Velmora";
        return inName.empty() ? data : data / inName;
    }

    Velmora::Testing::TempFolder mFolder{"console-presets"};
    Velmora::Testing::TempFolder mPrograms{"console-programdata"};
    const Velmora::Testing::ScopedEnv mProgramData{"XDG_DATA_HOME", mPrograms.Path().string()};
    PresetManagerWithOutcomes mManager;
    RecordingBrowser* mBrowser = nullptr;
};

TEST_F(RemoteConsolePresets, LoadFindsOnePresetOrListsTheCandidates)
{
    const std::string single = AddPreset("Bells", "A", kProduct);
    const std::string first = AddPreset("Glass", "A", kProduct);
    const std::string second = AddPreset("Glass", "B", kProduct);
    const std::string player = AddPreset("Keys", "P", kPlayer);

    EXPECT_EQ(Run("load Bells"), "");
    EXPECT_EQ(Run("load2 Bells A"), "");
    const auto ambiguous = Run("load Glass");
    EXPECT_TRUE(ambiguous == "Error: ambiguous preset. Could be:\n" + first + "\n" + second ||
                ambiguous == "Error: ambiguous preset. Could be:\n" + second + "\n" + first)
        << ambiguous;
    EXPECT_EQ(Run("load Glass B"), "");
    EXPECT_EQ(Run("load Glass Nope"), "Error: unknown bank Nope");
    EXPECT_EQ(Run("load Glass \"\" Nope"), "Error: unknown instrument Nope");
    EXPECT_EQ(Run("load Nope"), "Error: preset not found.");
    EXPECT_EQ(Run("load1 Keys"), "Error: can't load an Quill Bay preset in a part.");
    EXPECT_EQ(Run("load Keys"), "");
    EXPECT_EQ(Run("load1 \"\""), "") << "empties part 1";
    EXPECT_EQ(Run("load"),
              "Error: incorrect number of arguments in command 'load'.\nusage: load preset [bank] [instrument]");
    EXPECT_EQ(Run("load2 a b c d"),
              "Error: incorrect number of arguments in command 'load2'.\nusage: load2 preset [bank] [instrument]");
    const std::vector<std::pair<int32_t, std::string>> loads = {
        {0, single}, {2, single}, {0, second}, {0, player}, {1, ""}};
    EXPECT_EQ(mBrowser->mLoads, loads);
    mBrowser->mLoadAnswer = false;
    EXPECT_EQ(Run("load Bells"), "Error: failed to load preset");
}

TEST_F(RemoteConsolePresets, LoadCompletesPresetBankAndInstrumentNames)
{
    AddPreset("Glass", "A", kProduct);
    AddPreset("Glow", "B", kProduct);
    AddPreset("Bells", "A", kProduct);
    EXPECT_EQ(Run("load gl --complete 1"), "Glass\nGlow");
    EXPECT_EQ(Run("load gl A --complete 1"), "Glass");
    EXPECT_EQ(Run("load Glow \"\" --complete 2"), "B");
    EXPECT_EQ(Run("load Glass A \"\" --complete 3"), JuceVelmoraLib::GetInstrumentTableName(kProduct));
}

TEST_F(RemoteConsolePresets, NextAndPrevWrapAroundTheResults)
{
    JuceVelmoraLib::PresetBrowserModel& model = *mBrowser->GetModel();
    for (const std::string name : {"One", "Two", "Three"})
    {
        JuceVelmoraLib::ResultRow row;
        row.mId = PresetDataId(name, "A", 0);
        row.mId.mInstrumentKey = kProduct;
        row.mFilePath = "/presets/" + name;
        model.mResultRows.push_back(row);
    }
    model.mCurrentRow = 2;
    EXPECT_EQ(Run("next"), "Loaded preset: One");
    EXPECT_EQ(Run("prev"), "Loaded preset: Three");
    EXPECT_EQ(Run("prev"), "Loaded preset: Two");
    ASSERT_EQ(mBrowser->mLoads.size(), 3u);
    EXPECT_EQ(mBrowser->mLoads[0].second, "/presets/One");
    model.mResultRows.clear();
    EXPECT_EQ(Run("next"), "Error: no preset in the result list");
}

TEST_F(RemoteConsolePresets, ListingsByOriginBankAndInstrument)
{
    AddPreset("Glass", "A", kProduct);
    AddPreset("Organ", "Factory", kProduct, true);
    AddPreset("Keys", "P", kPlayer);
    const std::string product = JuceVelmoraLib::GetInstrumentNameFromKey(kProduct, true);
    const std::string player = JuceVelmoraLib::GetInstrumentNameFromKey(kPlayer, true);
    const std::string all = Run("list");
    EXPECT_NE(all.find("\"Glass\" \"A\" \"" + product + "\"\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\"Organ\" \"Factory\" \"" + product + "\"\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\"Keys\" \"P\" \"" + player + "\"\n"), std::string::npos) << all;
    EXPECT_EQ(Run("list factory_only"), "\"Organ\" \"Factory\" \"" + product + "\"\n");
    EXPECT_EQ(Run("list_presets user A"), "\"Glass\" \"A\" \"" + product + "\"\n");
    // The first key of that table name; "Quill Bay" names two versions, "Tessary" one.
    const std::string productOnly = Run("list_presets all \"\" Tessary");
    EXPECT_NE(productOnly.find("\"Glass\" \"A\" \"" + product + "\"\n"), std::string::npos) << productOnly;
    EXPECT_EQ(productOnly.find("Keys"), std::string::npos) << productOnly;
    EXPECT_EQ(Run("list_presets all B Nope"), "Could not find instrument Nope");
}

TEST_F(RemoteConsolePresets, ExportReadsTheBanksPresets)
{
    AddPreset("Glass", "A", kProduct);
    AddPreset("Glow", "A", kProduct);
    AddPreset("Other", "B", kProduct);
    mController.mProductKey = kProduct;
    EXPECT_EQ(Run("export A out/a.qbvx"), "Export ok !");
    EXPECT_EQ(mManager.mExported, (std::pair<std::string, size_t>{Data("out/a.qbvx").string(), 2}));
    mManager.mExportAnswer = false;
    EXPECT_EQ(Run("export Empty " + Data("e.qbvx").string()),
              "Error : Something went wrong during the export of bank Empty : disk full");
    EXPECT_EQ(mManager.mExported.second, 0u);
    EXPECT_EQ(Run("export A"),
              "Error: incorrect number of arguments in command 'export'.\nusage:\nexport bank_name path_to_file :");
}

TEST_F(RemoteConsolePresets, CurrentPresetAndLoadingState)
{
    mManager.mCurrentPresetId = PresetDataId("Classic Road", "Factory", 0);
    mManager.mCurrentParts = {PresetDataId("Part One", "Mine", 0)};
    EXPECT_EQ(Run("get_preset"), "Classic Road\nFactory");
    EXPECT_EQ(Run("get_preset1"), "Part One\nMine");
    EXPECT_EQ(Run("get_preset2"), "");
    EXPECT_EQ(Run("get_preset x"), "Error: You don't need to provide arguments to this command.\n");
    EXPECT_EQ(Run("is_loading_preset"), "false");
    EXPECT_EQ(Run("smooth_preset_transition on"), "Successfully enabled smooth preset transition");
    EXPECT_EQ(Run("smooth_preset_transition off"), "Successfully disabled smooth preset transition");
    EXPECT_EQ(Run("smooth_preset_transition On"), "Error: invalid parameter, please use 'on' or 'off'");
    EXPECT_EQ(mController.mSmoothTransitions, (std::vector<bool>{true, false}));
}

TEST_F(RemoteConsolePresets, WithoutPresetManagerEveryPresetCommandSaysSo)
{
    mController.mPresetManager = nullptr;
    for (const std::string line : {"next", "load X", "list", "get_preset", "save", "saveas B N", "saveto /tmp/x",
                                   "deletebank B", "import x.syx", "export B /tmp/x"})
        EXPECT_EQ(Run(line), "Error: no preset manager") << line;
    EXPECT_EQ(Run("is_loading_preset"), "Error: no access to preset manager.");
}

TEST_F(RemoteConsolePresets, ImportGoesByExtension)
{
    const std::string syx = Data("bank.SYX").string();
    JuceVelmoraLib::WritePresetFile(syx, PresetData());
    EXPECT_EQ(Run("import " + syx), "");
    EXPECT_EQ(mManager.mSysexBank, "User");
    EXPECT_EQ(Run("import nonexistent/bank.syx"), "Error: The Sysex file could not be converted.");
    mManager.mSysexPrograms = 0;
    EXPECT_EQ(Run("import " + syx), "Error: The Sysex file could not be converted.");

    const std::string bank = Data("some/bank.qbvx").string();
    EXPECT_EQ(Run("import " + bank), "");
    EXPECT_EQ(Run("import some/noextension"), "");
    EXPECT_EQ(Run("import some/list.ZPLST"), "") << "no playlist side here: a preset file";
    EXPECT_EQ(mManager.mImported,
              (std::vector<std::string>{bank, Data("some/noextension").string(), Data("some/list.ZPLST").string()}));
    EXPECT_EQ(mManager.mAddedToDatabase, 6u);
    // A preset whose file could not be written is no imported preset.
    mManager.mUnsaved = {PresetDataId("Pad", "Mine", 0)};
    EXPECT_EQ(Run("import " + bank), "Error: An error occured while importing " + bank);
    mManager.mUnsaved.clear();
    mManager.mImportAnswer = false;
    EXPECT_EQ(Run("import some/bank.qbvx"), "Error: An error occured while importing some/bank.qbvx");
    mManager.mImportThrows = true;
    EXPECT_EQ(Run("import " + bank), "Error: An error occured while importing " + bank);
    EXPECT_EQ(Run("import"),
              "Error: incorrect number of arguments in command 'import'.\nusage:\nimport path_to_file :");
    EXPECT_EQ(Run("import a b"),
              "Error: incorrect number of arguments in command 'import'.\nusage:\nimport path_to_file :");
}

TEST_F(RemoteConsolePresets, SavingChecksNamesAndReportsTheOutcome)
{
    mManager.mCurrentPresetId = PresetDataId("Current", "Mine", 0);
    mManager.mCurrentPresetId.mInstrumentKey = kProduct;
    EXPECT_EQ(Run("saveas \"My Bank\" \"My Preset\" extra"), "saved");
    PresetDataId saved("My Preset", "My Bank", 0);
    saved.mInstrumentKey = kProduct;
    const std::string path = mBrowser->GetPresetFilePath(saved);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(mBrowser->PresetNameExists("My Preset"));
    for (const std::string line : {"saveas ../x y", "saveas x ../y", "saveas . y", "saveas \"a/b\" y"})
        EXPECT_TRUE(Run(line).starts_with("Error: invalid name")) << line;
    EXPECT_EQ(Run("saveas B"),
              "Error: incorrect number of arguments in command 'saveas'.\nusage: saveas bank instrument");

    EXPECT_EQ(Run("save"), "Error: no preset toolbar to save with");
    RecordingToolbar toolbar;
    mBrowser->SetToolbar(&toolbar);
    EXPECT_EQ(Run("save"), "");
    EXPECT_EQ(toolbar.mSaves, (std::vector<std::pair<bool, int>>{{false, 0}})) << "a plain save of the whole preset";
    mBrowser->ForgetToolbar(&toolbar);
    const std::string target = Data("out/extracted.preset").string();
    EXPECT_EQ(Run("saveto " + target), "");
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(Run("saveto \"Extracted Preset\""), "") << "a name relative to the data folder";
    EXPECT_TRUE(std::filesystem::exists(Data("Extracted Preset")));
    const std::string blocked = Data("out/extracted.preset/x").string();
    EXPECT_EQ(Run("saveto " + blocked), "Error: could not write the current preset to " + blocked);
    EXPECT_EQ(Run("saveto \"\""), "Error: missing argument for command 'saveto'.\nusage: saveto filepath");
}

// A console client reads and writes files only in the user's data folder, as "perf dump" writes
// only in its logs folder, and "export" replaces no file there: it has no word to ask for that.
TEST_F(RemoteConsolePresets, FileCommandsStayInTheDataFolderAndExportReplacesNoFile)
{
    AddPreset("Glass", "A", kProduct);
    mController.mProductKey = kProduct;
    mManager.mExportForReal = true;
    mManager.mCurrentPresetId = PresetDataId("Current", "Mine", 0);
    const std::string data = Data().string();
    std::filesystem::create_directories(data);
    const std::string outside = (mFolder / "outside.preset").string();
    JuceVelmoraLib::WritePresetFile(outside, PresetData());
    const std::string next = (std::filesystem::path(data).parent_path() / "Velmora-other" / "x").string();
    // Links inside the data folder that lead out of it: a folder, and a file name whose target is
    // not there yet (a write would make it outside).
    std::filesystem::create_directory_symlink(mFolder.Path(), Data("link"));
    std::filesystem::create_symlink(mFolder / "made-through-link.preset", Data("dangling.preset"));

    const struct
    {
        std::string mCommand;
        std::string mFile;
    } refused[] = {
        {"saveto", (mFolder / "new.preset").string()},
        {"saveto", "../escaped.preset"},
        {"saveto", data + "/../escaped.preset"},
        {"saveto", data},
        {"saveto", next},
        {"export", (mFolder / "new.qbvx").string()},
        {"export", "../escaped.qbvx"},
        {"import", outside},
        {"import", "/etc/passwd"},
        {"import", "sub/../../escaped.qbvx"},
        {"saveto", "link/new.preset"},
        {"saveto", Data("link/new.preset").string()},
        {"saveto", "dangling.preset"},
        {"export", "link/new.qbvx"},
        {"import", "link/outside.preset"},
    };
    for (const auto& c : refused)
    {
        const std::string line = c.mCommand + (c.mCommand == "export" ? " A " : " ") + c.mFile;
        EXPECT_EQ(Run(line), "Error: '" + c.mCommand + "' takes only a file in the data folder " + data +
                                 " (a name relative to it, or a full path inside it), not " + c.mFile)
            << line;
    }
    EXPECT_FALSE(std::filesystem::exists(mFolder / "new.preset"));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "new.qbvx"));
    EXPECT_FALSE(std::filesystem::exists(mPrograms / "escaped.preset"));
    EXPECT_FALSE(std::filesystem::exists(mPrograms / "escaped.qbvx"));
    EXPECT_FALSE(std::filesystem::exists(next));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "made-through-link.preset"));
    EXPECT_TRUE(mManager.mImported.empty());
    EXPECT_EQ(mManager.mExported.first, "");

    // Inside the folder an export writes a new archive, and never replaces a file already there.
    EXPECT_EQ(Run("export A banks/A.qbvx"), "Export ok !");
    ASSERT_TRUE(std::filesystem::is_regular_file(Data("banks/A.qbvx")));
    const std::string written = ReadFileToString(Data("banks/A.qbvx"));
    EXPECT_FALSE(written.empty());
    mManager.mExported = {};
    const std::string existing = Data("banks/A.qbvx").string();
    for (const std::string& line : {std::string("export A banks/A.qbvx"), "export A " + existing})
        EXPECT_EQ(Run(line),
                  "Error: " + existing + " is there already: 'export' replaces no file. Remove it, or name another.")
            << line;
    EXPECT_EQ(ReadFileToString(existing), written);
    WriteFileThroughTemporary(Data("notes.txt").string(), "the user's notes");
    EXPECT_TRUE(Run("export A notes.txt").ends_with("replaces no file. Remove it, or name another."));
    EXPECT_EQ(ReadFileToString(Data("notes.txt")), "the user's notes");
    EXPECT_EQ(mManager.mExported.first, "") << "the export was never asked for";

    // Reading inside the folder goes on as before.
    EXPECT_EQ(Run("import banks/A.qbvx"), "");
    EXPECT_EQ(mManager.mImported, std::vector<std::string>{existing});
}

TEST_F(RemoteConsolePresets, DeleteBankRefusesPathsAndReportsTheOutcome)
{
    EXPECT_EQ(Run("deletebank Mine"), "Deleted bank Mine");
    EXPECT_EQ(Run("deletebank Factory"), "Error: could not delete bank Factory");
    mBrowser->mDeleteAnswer = false;
    EXPECT_EQ(Run("deletebank Other"), "Error: could not delete bank Other");
    EXPECT_TRUE(Run("deletebank ../x").starts_with("Error: invalid bank name"));
    EXPECT_EQ(mBrowser->mDeletedBanks, (std::vector<std::string>{"Mine", "Other"}));
    EXPECT_EQ(Run("deletebank"), "Error: incorrect number of arguments in command 'deletebank'.\n");
}

// A performance manager that records what the console asks.
class RecordingPerf : public Velmora::Testing::NullPerformanceManager
{
public:
    bool GetNamedDataPoint(const char* inName, std::array<char, 3>&, float* outValue) const override
    {
        if (std::string(inName) != "cpu")
            return false;
        *outValue = 0.25f;
        return true;
    }
    void ClearNamedDataPoints() override { mCalls.push_back("clean"); }
    void StartRecording(const char* inName) override { mCalls.push_back(std::string("start ") + inName); }
    void StopRecording() override { mCalls.push_back("stop"); }
    bool DumpStatisticsToFile(const std::string& inPath, uint64_t inOptions) override
    {
        mDumpPath = inPath;
        mOptions = inOptions;
        return true;
    }
    bool Has(uint64_t inBits) const { return (mOptions & inBits) == inBits; }
    bool HasAny(uint64_t inBits) const { return (mOptions & inBits) != 0; }
    std::vector<std::string> mCalls;
    std::string mDumpPath;
    uint64_t mOptions = 0;
};

TEST(RemoteConsolePerf, SubCommandsAndDumpOptions)
{
    ConsoleFixture fixture;
    EXPECT_EQ(fixture.Run("perf start"), "Error: no access to perf manager.");
    RecordingPerf perf;
    fixture.mController.mPerformanceManager = &perf;
    EXPECT_EQ(fixture.Run("perf start"), "Started recording performance statistics.");
    EXPECT_EQ(fixture.Run("perf start \"Mucho Bello\""), "Started recording performance statistics.");
    EXPECT_EQ(fixture.Run("perf stop"), "Stopped recording performance statistics.");
    EXPECT_EQ(fixture.Run("perf clean_named_dps"), "");
    EXPECT_EQ(perf.mCalls, (std::vector<std::string>{"start FromRmc", "start Mucho Bello", "stop", "clean"}));
    EXPECT_EQ(fixture.Run("perf get_named_dp_value cpu"), "0.250000");
    EXPECT_EQ(fixture.Run("perf get_named_dp_value x"), "null");
    EXPECT_EQ(fixture.Run("perf"), "Error: incorrect number of arguements in command 'perf'");
    EXPECT_EQ(fixture.Run("perf pause"), "Error: unknown perf command 'pause'");

    const std::string logs = (std::filesystem::path(GetProgramDataFolder()) / "Velmora" / "Logs").string();
    EXPECT_EQ(fixture.Run("perf dump"), "Dumped performance statistics to file 'perflog.json'.");
    EXPECT_EQ(perf.mDumpPath, logs + "/perflog.json");
    using P = IPerformanceManager;
    EXPECT_TRUE(perf.Has(P::kDumpNamed | P::kDumpAudio | P::kDumpRender | P::kDumpClear));
    EXPECT_EQ(fixture.Run("perf dump out.json only_named_dps no_named_dps"),
              "Dumped performance statistics to file 'out.json'.");
    EXPECT_FALSE(perf.HasAny(P::kDumpNamed | P::kDumpAudio | P::kDumpRender));
    EXPECT_TRUE(perf.Has(P::kDumpClear));
    EXPECT_EQ(fixture.Run("perf dump no_named_dps"), "Dumped performance statistics to file 'no_named_dps'.");
    EXPECT_FALSE(perf.HasAny(P::kDumpNamed));
    // A full path is taken only inside the logs folder: a console client must not write files elsewhere.
    EXPECT_EQ(fixture.Run("perf dump " + logs + "/abs.json"),
              "Dumped performance statistics to file '" + logs + "/abs.json'.");
    EXPECT_EQ(perf.mDumpPath, logs + "/abs.json");
    perf.mDumpPath.clear();
    for (const std::string& refused :
         {std::string("/tmp/abs.json"), logs, logs + "-other/x.json", logs + "/../x.json", std::string("../../x.json")})
    {
        EXPECT_EQ(fixture.Run("perf dump " + refused), "Error: bad file name for the performance dump: " + refused);
        EXPECT_EQ(perf.mDumpPath, "") << refused;
    }
}

// Writes its dump where it is told, as the real performance manager does.
class WritingPerf : public RecordingPerf
{
public:
    bool DumpStatisticsToFile(const std::string& inPath, uint64_t inOptions) override
    {
        RecordingPerf::DumpStatisticsToFile(inPath, inOptions);
        std::ofstream file(inPath, std::ios::binary | std::ios::trunc);
        file << "{}";
        return static_cast<bool>(file);
    }
};

TEST(RemoteConsolePerf, FirstDumpMakesTheLogsFolder)
{
    Velmora::Testing::TempFolder data("console-perf");
    const Velmora::Testing::ScopedEnv xdg("XDG_DATA_HOME", data.Path().string());
    ConsoleFixture fixture;
    WritingPerf perf;
    fixture.mController.mPerformanceManager = &perf;
    const std::filesystem::path logs = data / "Velmora" / "Logs";
    ASSERT_FALSE(std::filesystem::exists(logs));

    EXPECT_EQ(fixture.Run("perf dump"), "Dumped performance statistics to file 'perflog.json'.");
    EXPECT_TRUE(std::filesystem::is_regular_file(logs / "perflog.json"));
    EXPECT_EQ(fixture.Run("perf dump runs/first.json"), "Dumped performance statistics to file 'runs/first.json'.");
    EXPECT_TRUE(std::filesystem::is_regular_file(logs / "runs" / "first.json"));
}

} // namespace
} // namespace Velmora::WrapperLib::Testing
