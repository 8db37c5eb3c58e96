#include "jucevelmoralib/tests/core/SoundDesignTestSupport.h"

#include "jucevelmoralib/src/tools/SoundDesign/PresetComparisonReport.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include "basictools/xml_tools.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;
using Velmora::ReadFileToString;
using Velmora::JuceVelmoraLib::Testing::SoundDesignLibrary;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    std::istringstream stream(inText);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

using Status = std::pair<std::string, int>;

} // namespace

class SoundDesignTextFiles : public SoundDesignLibrary
{
protected:
    SoundDesignTextFiles() { mManager.SetStringPref("SoundDesign_export_folder_path", Out().string(), false, 0); }
    fs::path Out() const { return mFolder / "out"; }
};

TEST_F(SoundDesignTextFiles, PackCsvCleansSemicolonsInEveryField)
{
    PresetData first = Clean("Alpha Pad");
    first.mId.mComment = "Warm; slow";
    first.mId.mSoundDesigner = "Ann;Smith";
    first.mId.mArtist = "Tribute";
    Write(first);
    PresetData second = Clean("Beta Pad");
    second.mId.mInstrumentKey = 13;
    Write(second);
    SoundDesignerModeController& controller = Controller();
    controller.ExportPackToCsv();
    EXPECT_EQ(controller.GetStatus(), (Status{"Successfully exported to CSV", 1}));
    std::vector<std::string> lines = Lines(ReadFileToString(Out() / (mPack + ".csv")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Preset;Designer;Bank;Instrument;Type;Subtype;Artist;Comment");
    std::sort(lines.begin() + 1, lines.end());
    const std::string instrument(GetInstrumentInfo(13).mName);
    EXPECT_EQ(lines[1], "Alpha Pad;Ann.Smith;" + mPack + ";" + instrument + ";Template;;Tribute;Warm. slow");
    EXPECT_EQ(lines[2], "Beta Pad;Ann Smith;" + mPack + ";" + instrument + ";Template;;;" + second.mId.mComment);
}

TEST_F(SoundDesignTextFiles, ACancelledPackCsvKeepsWhatWasWritten)
{
    Write(Clean("Alpha Pad"));
    Write(Clean("Beta Pad"));
    SoundDesignerModeController& controller = Controller();
    controller.mTaskState.store(Stopped);
    controller.ExportPackToCsv();
    EXPECT_EQ(controller.GetStatus(), (Status{"Export cancelled", 2}));
    EXPECT_EQ(controller.mProgress.load(), 1.0);
    EXPECT_EQ(ReadFileToString(Out() / (mPack + ".csv")),
              "Preset;Designer;Bank;Instrument;Type;Subtype;Artist;Comment\n");
    controller.mTaskState.store(Idle);
}

TEST_F(SoundDesignTextFiles, AnUnwritableFileIsAnErrorForEveryExport)
{
    Write(Clean("Alpha Pad"));
    // The export folder is a file: nothing can be created in it.
    std::ofstream(mFolder / "blocker") << "x";
    mManager.SetStringPref("SoundDesign_export_folder_path", (mFolder / "blocker").string(), false, 0);
    const std::pair<const char*, void (SoundDesignerModeController::*)()> jobs[] = {
        {"pack csv", &SoundDesignerModeController::ExportPackToCsv},
        {"comments", &SoundDesignerModeController::ExportCommentsToText},
        {"artists", &SoundDesignerModeController::ExportArtistsToCsv},
        {"spell issues", &SoundDesignerModeController::ExportSpellIssuesToText},
    };
    for (const auto& [name, job] : jobs)
    {
        Controller().SetStatus("", 1);
        (Controller().*job)();
        EXPECT_EQ(Controller().GetStatus(), (Status{"Error when trying to open file", 0})) << name;
    }
}

TEST_F(SoundDesignTextFiles, CommentsGoOutAndComeBackIntoThePresetFiles)
{
    PresetData pad = Clean("Alpha Pad");
    pad.mId.mComment = "Warm; slow, deep";
    const std::string path = Write(pad);
    SoundDesignerModeController& controller = Controller();
    controller.ExportCommentsToText();
    EXPECT_EQ(controller.GetStatus(), (Status{"Successfully exported comments to text", 1}));
    const std::vector<std::string> lines = Lines(ReadFileToString(Out() / (mPack + "_COMMENTS.csv")));
    ASSERT_EQ(lines.size(), 1u);
    const std::string relative = GetPresetPath(pad.mId, GetInstrumentNameFromKey(13, true), true);
    EXPECT_EQ(lines[0], relative + ";Warm. slow, deep");
    EXPECT_EQ(fs::weakly_canonical(mBrowser->GetModel()->mPresetsFolder + "/" + relative), fs::weakly_canonical(path));

    // An edited file: the quoted comment loses its outer quotes, then the empty last line stops.
    const fs::path edited = mFolder / "edited.csv";
    std::ofstream(edited) << relative << ";\"New, \"\"quoted\"\"\"\n\n";
    controller.mImportFilePath = edited.string();
    controller.ImportCommentsIntoPresets();
    EXPECT_EQ(controller.GetStatus(), (Status{"Bad formatted: ", 0}));
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(path, read, kReadPresetUpgrade));
    EXPECT_EQ(read.mId.mComment, "New, \"\"quoted\"\"");

    std::ofstream(edited, std::ios::trunc) << relative << ";Plain\n";
    controller.ImportCommentsIntoPresets();
    EXPECT_EQ(controller.GetStatus(), (Status{"Successfully import comments into presets", 1}));
    ASSERT_TRUE(ReadPresetFile(path, read, kReadPresetUpgrade));
    EXPECT_EQ(read.mId.mComment, "Plain");
}

TEST_F(SoundDesignTextFiles, CommentsImportRefusesBadLinesPathsOutsideThePresetsAndMissingFiles)
{
    // A preset file outside the presets folder that a "../" path would reach.
    PresetData outside = Clean("Outside");
    const fs::path target = fs::path(mBrowser->GetModel()->mPresetsFolder).parent_path() / ("outside-" + mPack);
    ASSERT_TRUE(WritePresetFile(target.string(), outside));
    const fs::path file = mFolder / "comments.csv";
    SoundDesignerModeController& controller = Controller();
    controller.mImportFilePath = file.string();
    const std::string unsplit(300, 'x');
    const std::pair<std::string, std::string> lines[] = {
        {"../outside-" + mPack + ";Changed", "Cannot load preset "},
        {"Nowhere/Factory/x/y;Changed", "Cannot load preset "},
        {unsplit, "Bad formatted: "},
    };
    for (const auto& [line, error] : lines)
    {
        std::ofstream(file, std::ios::trunc) << line << "\n";
        controller.ImportCommentsIntoPresets();
        EXPECT_EQ(controller.GetStatus(), (Status{error + line, 0})) << "the whole line";
    }
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(target.string(), read, kReadPresetUpgrade));
    EXPECT_EQ(read.mId.mComment, outside.mId.mComment);
    std::error_code error;
    fs::remove(target, error);

    controller.mImportFilePath = (mFolder / "missing.csv").string();
    controller.ImportCommentsIntoPresets();
    EXPECT_EQ(controller.GetStatus(), (Status{"Error when trying to open file", 0}));
}

TEST_F(SoundDesignTextFiles, ArtistsAndSpellIssues)
{
    for (const char* name : {"A Pad", "B Pad", "C Pad"})
        Write(Clean(name));
    SoundDesignerModeController& controller = Controller();
    controller.ExportArtistsToCsv();
    EXPECT_EQ(controller.GetStatus().second, 1);
    const std::vector<std::string> artists = Lines(ReadFileToString(Out() / (mPack + "_ARTISTS.csv")));
    ASSERT_EQ(artists.size(), 3u);
    for (const std::string& line : artists)
        EXPECT_TRUE(line.ends_with(" Pad;")) << line;

    // No validation yet: an empty file, not a failure.
    controller.ExportSpellIssuesToText();
    EXPECT_EQ(controller.GetStatus(), (Status{"Successfully exported spell issues to text", 1}));
    EXPECT_EQ(ReadFileToString(Out() / "preset_spell_issues.txt"), "");

    const PresetData pad = Clean("A Pad");
    controller.GetWarnings().Add(44, "Comment of A Pad: 'wram'", pad);
    controller.GetWarnings().Add(45, "Name of A Pad: 'Pda'", pad);
    controller.GetWarnings().Add(44, "Comment of B Pad: 'sloww'", pad);
    controller.ExportSpellIssuesToText();
    EXPECT_EQ(ReadFileToString(Out() / "preset_spell_issues.txt"),
              "Comment of A Pad: 'wram'\nComment of B Pad: 'sloww'\n");
}

TEST_F(SoundDesignTextFiles, ExportFolderFallsBackToTheDesktopAndIsShown)
{
    SoundDesignerModeController& controller = Controller();
    controller.SetExportFolder((mFolder / "chosen").string());
    EXPECT_EQ(controller.GetStatus(), (Status{"New path : " + (mFolder / "chosen").string(), 1}));
    EXPECT_TRUE(fs::is_directory(mFolder / "chosen"));
    mManager.mStringPrefs.clear();
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(controller.RefreshExportFolder(), std::string(home) + "/Desktop/");
}

// Worker jobs read the browser and the export folder's preference only under the message-manager
// lock: the message thread changes both while a job runs.
TEST_F(SoundDesignTextFiles, ThreadJobsReadTheBrowserAndThePreferenceUnderTheMessageLock)
{
    Write(Clean("Alpha Pad"));
    SoundDesignerModeController& controller = Controller();
    std::vector<PresetDataId> all;
    controller.RunTask(
        [&]
        {
            controller.ExportArtistsToCsv();
            all = controller.GetAllPresets();
        });
    ASSERT_TRUE(Velmora::Testing::PumpUntil([&] { return controller.mTaskState.load() == Finished; },
                                            std::chrono::seconds(20)));
    EXPECT_TRUE(fs::is_regular_file(Out() / (mPack + "_ARTISTS.csv")));
    EXPECT_FALSE(all.empty());
    EXPECT_EQ(mManager.mUnlockedPreferenceReads.load(), 0);
    EXPECT_EQ(mBrowser->mUnlockedReads.load(), 0);
}

//--- The batch filter and the pack list.

using SoundDesignBatchTools = SoundDesignTextFiles;

TEST_F(SoundDesignBatchTools, FilterWritesTheMatchesAndShowsThemInTheResultList)
{
    const std::pair<const char*, float> values[] = {{"A Pad", 0.25f}, {"B Pad", 1.0f}, {"C Pad", 0.000001f}};
    for (const auto& [name, value] : values)
    {
        PresetData preset = Clean(name);
        preset.mFloatValues["Cutoff"] = value;
        Write(preset);
    }
    Write(Clean("D Pad")); // without the parameter: never matches
    SoundDesignerModeController& controller = Controller();
    controller.FilterPresetsByParameter("Cutoff", GreaterOrEqual, 0.0f);
    EXPECT_EQ(controller.GetStatus(), (Status{"3 presets match. See the result list", 1}));
    std::vector<std::string> lines = Lines(ReadFileToString(Out() / "Cutoff.csv"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Preset,Value");
    std::vector<std::string> ends;
    for (size_t i = 1; i < lines.size(); ++i)
        ends.push_back(lines[i].substr(lines[i].rfind(',')));
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::string>{",0.25", ",1", ",1e-06"}));
    ASSERT_EQ(mBrowser->GetModel()->mResultRows.size(), 3u);
    EXPECT_NE(mBrowser->GetModel()->mResultRows[0].mPresetKey, 0);
    EXPECT_TRUE(mBrowser->GetModel()->mResultRows[0].mAllowed);

    struct Case
    {
        ParameterComparison mComparison;
        float mValue;
        size_t mMatches;
    };
    const Case cases[] = {{Equal, 0.25f, 1}, {NotEqual, 0.25f, 2}, {Less, 1.0f, 2}, {Greater, 5.0f, 0}};
    for (const Case& c : cases)
    {
        fs::remove(Out() / "Cutoff.csv");
        controller.FilterPresetsByParameter("Cutoff", c.mComparison, c.mValue);
        if (c.mMatches == 0)
        {
            EXPECT_EQ(controller.GetStatus(), (Status{"No preset match", 2}));
            EXPECT_FALSE(fs::exists(Out() / "Cutoff.csv"));
        }
        else
            EXPECT_EQ(controller.GetStatus().first, std::to_string(c.mMatches) + " presets match. See the result list");
    }
}

TEST_F(SoundDesignBatchTools, FilterRefusesANameThatIsNoFileName)
{
    PresetData preset = Clean("A Pad");
    preset.mFloatValues["../Cutoff"] = 1.0f;
    Write(preset);
    Controller().FilterPresetsByParameter("../Cutoff", Equal, 1.0f);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Error when trying to open file", 0}));
    EXPECT_FALSE(fs::exists(mFolder / "Cutoff.csv"));
}

TEST_F(SoundDesignBatchTools, AllPresetsComePackByPackInByteOrder)
{
    const std::string suffix = mPack.substr(mPack.size() - 6);
    std::vector<std::string> packs{"beta" + suffix, "Alpha" + suffix, "alpha" + suffix};
    for (const std::string& pack : packs)
    {
        PresetData preset = Clean("Pad " + pack);
        preset.mId.mBank = pack;
        Write(preset);
    }
    const std::vector<PresetDataId> all = Controller().GetAllPresets();
    std::vector<std::string> banks;
    for (const PresetDataId& id : all)
        banks.push_back(id.mBank);
    EXPECT_EQ(banks, (std::vector<std::string>{"Alpha" + suffix, "alpha" + suffix, "beta" + suffix}));
    for (const std::string& pack : packs)
        fs::remove_all(InstrumentFolder() + "/Factory/" + pack);
}

//--- Imports, over a manager whose import is scripted.

namespace {

class MissingSampleController : public SoundDesignerModeController
{
public:
    using SoundDesignerModeController::SoundDesignerModeController;
    std::string CheckImportedPresetSamples(PresetData& ioPreset, bool&) override
    {
        return ioPreset.mId.mName == "Lacking" ? "Missing Factory Sample : a.wav" : "";
    }
};

} // namespace

class SoundDesignImports : public SoundDesignLibrary
{
protected:
    SoundDesignImports()
    {
        mBank = "Imported " + mPack.substr(mPack.size() - 6);
        mImporter.SetSpellChecker(nullptr);
        mImporter.mImportBankName = mBank;
        mManager.mImportSucceeds = true;
    }
    ~SoundDesignImports() override
    {
        std::error_code error;
        fs::remove_all(fs::path(FactoryPath(Preset("x", 13).mId)).parent_path(), error);
    }
    static PresetData Preset(const std::string& inName, int32_t inKey)
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, "Original", 0);
        preset.mId.mInstrumentKey = inKey;
        preset.mId.mType = "Lead";
        preset.mFloatValues["Cutoff"] = 0.5f;
        return preset;
    }
    std::string Root(int32_t inKey) const
    {
        return mBrowser->GetModel()->mPresetsFolder + "/" + GetInstrumentNameFromKey(inKey, true);
    }
    std::string FactoryPath(PresetDataId inId) const
    {
        inId.mBank = mBank;
        return GetPresetPath(inId, Root(inId.mInstrumentKey), true);
    }

    MissingSampleController mImporter{mManager, 13};
    std::string mBank;
};

TEST_F(SoundDesignImports, DefaultBankNeedsOneReadablePresetAndReplacesTheDefault)
{
    mManager.mImportSucceeds = false;
    mImporter.ImportAsDefaultBank();
    EXPECT_EQ(mImporter.GetStatus(), (Status{"Error when trying to open file", 0}));

    mManager.mImportSucceeds = true;
    mManager.mImported = {Preset("One", 13), Preset("Two", 13)};
    mImporter.ImportAsDefaultBank();
    EXPECT_EQ(mImporter.GetStatus(), (Status{"Should have only one preset", 0}));
    EXPECT_EQ(mManager.mAdded, 2u) << "both stay in the database";

    PresetDataId defaultId("Default", "Factory", 0);
    defaultId.mInstrumentKey = 13;
    const std::string defaultPath = GetPresetPath(defaultId, Root(13), true);
    PresetData old = Preset("Default", 13);
    old.mFloatValues["Cutoff"] = 0.1f;
    ASSERT_TRUE(WritePresetFile(defaultPath, old));
    PresetData single = Preset("Imported Lead", 13);
    single.mId.mCharacteristics = {{"Characteristics", {"Analog"}}};
    single.mId.mLiked = true;
    mManager.mImported = {single};
    mImporter.ImportAsDefaultBank();
    EXPECT_EQ(mImporter.GetStatus(), (Status{"Successfully imported as Default preset", 1}));
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(defaultPath, read, kReadPresetUpgrade));
    EXPECT_EQ(read.mFloatValues.at("Cutoff"), 0.5f);
    EXPECT_EQ(read.mId.mName, "Default");
    EXPECT_EQ(read.mId.mBank, "Factory");
    EXPECT_EQ(read.mId.mType, "Template");
    EXPECT_TRUE(read.mId.mCharacteristics.empty());
    EXPECT_TRUE(read.mId.mFactory);
    EXPECT_FALSE(read.mId.mLiked);
}

TEST_F(SoundDesignImports, FactoryBankStoresEachPresetAndTellsWhatFailed)
{
    PresetData lacking = Preset("Lacking", 13);
    lacking.mId.mLiked = true;
    mManager.mImported = {Preset("Fine", 13), lacking};
    mImporter.ImportAsFactoryBank();
    EXPECT_EQ(mImporter.GetStatus(), (Status{"Samples not found in imported presets, please check the logs", 2}));
    for (const PresetData& preset : mManager.mImported)
    {
        PresetData read;
        ASSERT_TRUE(ReadPresetFile(FactoryPath(preset.mId), read, kReadPresetUpgrade)) << preset.mId.mName;
        EXPECT_EQ(read.mId.mBank, mBank);
        EXPECT_TRUE(read.mId.mFactory);
        EXPECT_FALSE(read.mId.mLiked);
    }

    // A name that is no file name is not written anywhere, and counted.
    mManager.mImported = {Preset("Good", 13), Preset("../Escaped", 13)};
    mImporter.ImportAsFactoryBank();
    EXPECT_EQ(mImporter.GetStatus(), (Status{"Successfully imported as Factory for 1 of 2 presets", 2}));
    EXPECT_FALSE(fs::exists(fs::path(FactoryPath(Preset("x", 13).mId)).parent_path().parent_path() / "Escaped"));

    mManager.mImported = {Preset("Good", 13)};
    mImporter.ImportAsFactoryBank();
    EXPECT_EQ(mImporter.GetStatus(), (Status{"Successfully imported as Factory", 1}));
}

TEST_F(SoundDesignImports, FactoryBankStopsAtAPlayerPresetWithoutItsSecondPart)
{
    // Single mode with one part: part 1 comes out, part 2 cannot.
    PresetData player = Preset("Player Single", 60);
    player.mChildren = {Preset("Part", 13).mId};
    player.mChildLists = {{}};
    mManager.mImported = {Preset("Before", 13), player};
    mImporter.ImportAsFactoryBank();
    EXPECT_EQ(mImporter.GetStatus(), (Status{"Invalid Slot 2  for preset Player Single", 0}));
    EXPECT_TRUE(fs::exists(FactoryPath(Preset("Before", 13).mId)));

    mImporter.mImportBankName = "../Elsewhere";
    mImporter.ImportAsFactoryBank();
    EXPECT_EQ(mImporter.GetStatus(), (Status{"Invalid bank name ../Elsewhere", 0}));
}

//--- The comparison report's tables and text.

TEST_F(SoundDesignTextFiles, TwoPresetDifferenceKeepsOnlyWhatDiffers)
{
    PresetData first = Clean("First");
    first.mFloatValues = {{"Cutoff", 0.5f}, {"Drive", 0.25f}};
    first.mId.mComment = "Say \"hi\"";
    PresetData second = first;
    second.mId.mName = "Second";
    second.mFloatValues["Cutoff"] = 0.75f;
    second.mFloatValues["Only2"] = 1.0f;
    first.mFloatValues["Only1"] = 2.0f;
    second.mId.mMetadata["Characteristics"] = "name1,1;;name2";

    PresetComparisonTable table;
    ComparisonContext context{0, &first, false, &Controller()};
    FillComparisonTable(context, table, first.mId, 0);
    context = {1, &second, false, &Controller()};
    FillComparisonTable(context, table, second.mId, 0);
    const std::vector<std::string> names{"First", "Second"};
    ReduceComparisonTable(names, true, table);
    std::ostringstream text;
    WriteComparisonTable(text, true, table, "Preset");
    EXPECT_EQ(text.str(), "Preset,\"First\",\"Second\"\n"
                          "\nInfo\n"
                          "\nMetadata\n"
                          "name1,,\"1\"\n"
                          "name2,,\"\"\n"
                          "\nModified Parameters\n"
                          "Cutoff,\"0.500000\",\"0.750000\"\n"
                          "\nAdded Parameters\n"
                          "Only1,\"2.000000\"\n"
                          "Only2,,\"1.000000\"\n"
                          "\nModified Data Parameters\n"
                          "\nAdded Data Parameters\n");

    // Export-all with the comment: its quote doubled inside the outer quotes; three presets keep a
    // row on which two agree and use the plain titles.
    PresetComparisonTable all;
    context = {0, &first, false, &Controller()};
    FillComparisonTable(context, all, first.mId, 0);
    std::ostringstream allText;
    WriteComparisonTable(allText, false, all, "Preset");
    EXPECT_NE(allText.str().find("Comment,\"Say \"\"hi\"\"\"\n"), std::string::npos) << allText.str();
    EXPECT_NE(allText.str().find("\nParameters\nCutoff,\"0.500000\"\n"), std::string::npos) << allText.str();
    PresetData third = second;
    third.mId.mName = "Third";
    context = {1, &second, false, &Controller()};
    FillComparisonTable(context, all, second.mId, 0);
    context = {2, &third, false, &Controller()};
    FillComparisonTable(context, all, third.mId, 0);
    ReduceComparisonTable({"First", "Second", "Third"}, false, all);
    EXPECT_EQ(all.mParameters.count({"Cutoff", "Cutoff"}), 1u);
    EXPECT_EQ(all.mParameters.count({"Drive", "Drive"}), 0u);
    EXPECT_TRUE(all.mAddedParameters.empty());
}

// A part of a multi preset: its float rows are keyed by the name without the part's prefix, its data
// rows by the full name; an empty version is said to be empty.
TEST_F(SoundDesignTextFiles, APartsFloatRowsAreKeyedByTheShortenedName)
{
    CLog::GetInstance().SetCategoryLevel("common", CLog::kNotice);
    PresetData multi = Clean("Multi");
    multi.mId.mInstrumentKey = 60;
    multi.mFloatValues = {{"_Slot1_Cutoff", 0.5f}, {"_Slot2_Cutoff", 0.25f}, {"Volume", 1.0f}};
    multi.mStringValues = {{"_Slot1_Name", "x"}};
    PresetDataId part = multi.mId;
    part.mInstrumentVersion.clear();
    PresetComparisonTable table;
    const ComparisonContext context{0, &multi, true, &Controller()};
    FillComparisonTable(context, table, part, 1);
    std::vector<std::pair<std::string, std::string>> floatKeys;
    for (const auto& [key, row] : table.mParameters)
        floatKeys.push_back({key.first, key.second});
    EXPECT_EQ(floatKeys, (std::vector<std::pair<std::string, std::string>>{{"Cutoff", "Cutoff"}}));
    ASSERT_EQ(table.mDataParameters.size(), 1u);
    EXPECT_EQ(table.mDataParameters.begin()->first.second, "_Slot1_Name");
    EXPECT_TRUE(mLog.Contains("Empty version"));
}

TEST_F(SoundDesignTextFiles, ReportRefusesWithoutAResultListView)
{
    SoundDesignerModeController& controller = Controller();
    const fs::path report = mFolder / "presets.csv";
    controller.ExportPresetsToCsv(report.string(), true);
    EXPECT_EQ(controller.GetStatus(), (Status{"Unable to get presets from the result list selection", 0}));
    EXPECT_FALSE(fs::exists(report));

    Testing::SoundDesignPresetManager bare;
    SoundDesignerModeController lonely(bare, 13);
    EXPECT_THROW(lonely.ExportPresetsToCsv(report.string(), false), std::runtime_error);
}

namespace {

class ResultListView : public Testing::FakeBrowserView
{
public:
    bool HasResultList() const override { return true; }
};

} // namespace

class SoundDesignReport : public SoundDesignTextFiles
{
protected:
    SoundDesignReport()
    {
        mView.Add("List Packs Filter");
        mView.Add("List Types Filter");
        try
        {
            mBrowser->setBrowserComponent(&mView);
        }
        catch (const std::exception& inError)
        {
            ADD_FAILURE() << inError.what();
        }
    }
    ~SoundDesignReport() override { mBrowser->ClearPresetBrowserView(); }

    // The presets become the result list, all of them selected.
    void List(const std::vector<std::string>& inPaths)
    {
        auto& rows = mBrowser->GetModel()->mResultRows;
        rows.clear();
        mBrowser->mSelected.clear();
        for (const std::string& path : inPaths)
        {
            ResultRow row;
            row.mFilePath = path;
            rows.push_back(row);
            mBrowser->mSelected.push_back(static_cast<int32_t>(rows.size() - 1));
        }
    }
    std::string Report() const { return ReadFileToString(mFolder / "presets.csv"); }

    ResultListView mView;
};

TEST_F(SoundDesignReport, SelectionRulesAndUnreadableFiles)
{
    PresetData first = Clean("First");
    const std::string path = Write(first);
    struct Case
    {
        std::vector<std::string> mPaths;
        bool mDifferences;
        Status mStatus;
    };
    const Case cases[] = {
        {{path}, true, {"Need to select at least 2 presets in the result list.", 0}},
        {{}, false, {"Need to select at least 1 preset in the result list.", 0}},
        {{path, (mFolder / "gone.pst").string()}, false, {"Failed to read gone.pst", 0}},
    };
    SoundDesignerModeController& controller = Controller();
    for (const Case& c : cases)
    {
        List(c.mPaths);
        controller.ExportPresetsToCsv((mFolder / "presets.csv").string(), c.mDifferences);
        EXPECT_EQ(controller.GetStatus(), c.mStatus);
        EXPECT_FALSE(fs::exists(mFolder / "presets.csv")) << c.mStatus.first;
    }
    List({path});
    controller.ExportPresetsToCsv((mFolder / "presets.csv").string(), false);
    EXPECT_EQ(controller.GetStatus(), (Status{"Export done", 1}));
    EXPECT_TRUE(Report().starts_with("Preset,\"First\"\n\nInfo\nBank,\"" + mPack + "\"\n")) << Report();
}

TEST_F(SoundDesignReport, ThreadTheJobReadsTheSelectionUnderTheMessageLock)
{
    List({Write(Clean("First"))});
    SoundDesignerModeController& controller = Controller();
    controller.RunTask([&] { controller.ExportPresetsToCsv((mFolder / "presets.csv").string(), false); });
    ASSERT_TRUE(Velmora::Testing::PumpUntil([&] { return controller.mTaskState.load() == Finished; },
                                            std::chrono::seconds(20)));
    EXPECT_EQ(controller.GetStatus(), (Status{"Export done", 1}));
    EXPECT_EQ(mBrowser->mUnlockedReads.load(), 0);
}

TEST_F(SoundDesignReport, AMultiPresetGivesThreeTables)
{
    PresetData player = Clean("Player");
    player.mId.mInstrumentKey = 60;
    player.mId.mMode = 1;
    PresetDataId part = Clean("Inner").mId;
    player.mChildren = {part, PresetDataId()};
    player.mChildLists = {{}, {}};
    player.mFloatValues = {{"Volume", 1.0f}, {"_Slot1_Cutoff", 0.5f}};
    const std::string path = mFolder / "player.pst";
    ASSERT_TRUE(WritePresetFile(path, player));
    List({path});
    Controller().ExportPresetsToCsv((mFolder / "presets.csv").string(), false);
    EXPECT_EQ(Controller().GetStatus(), (Status{"Export done", 1}));
    const std::string report = Report();
    EXPECT_TRUE(report.starts_with("Preset,\"Player\"\n\n----------------\nQuill Bay Preset,\"Player\"\n")) << report;
    const size_t partTable = report.find("\n----------------\nPart 1 Preset,\"Inner\"\n");
    ASSERT_NE(partTable, std::string::npos) << report;
    EXPECT_EQ(report.find("Part 2 Preset"), std::string::npos) << "a blank second part gives no table";
    // The main table holds only unprefixed values; the part's table the prefixed ones, shortened.
    EXPECT_LT(report.find("\nVolume,\"1.000000\"\n"), partTable);
    EXPECT_GT(report.find("\nCutoff,\"0.500000\"\n"), partTable);
    EXPECT_EQ(mManager.mLoadedDescriptions, std::vector<int32_t>{13}) << "the description of each part present";
}
