// The browser controller's edits of stored presets and banks: the information panel's checks and
// edits, deletion, save identities, the import pattern, and renaming and deleting banks.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/Json/TagFile.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetInfoRecord.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace Velmora::JuceVelmoraLib::Testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExisting = "You are trying to update to an existing preset.\nOperation not permitted.";

class EditsController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    std::vector<int32_t> GetSelectedResultRows() const override { return mSelected; }
    void SelectResultRow(int32_t inRow, bool) override { mSelectedRows.push_back(inRow); }
    bool LoadResult(int32_t inRow) override
    {
        mLoadedRows.push_back(inRow);
        return true;
    }
    std::vector<int32_t> mSelected;
    std::vector<int32_t> mSelectedRows;
    std::vector<int32_t> mLoadedRows;
};

class EditsManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() const override { return mDesigner; }
    bool SavePresetAsCurrent(const PresetData& inPreset, int, int) override
    {
        return SavePresetFileAndUpdatePresetList(inPreset).has_value();
    }
    void RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json&, int) override
    {
        mEvents.push_back(std::string(inCategory) + " " + std::string(inEvent));
    }
    bool WritePresetFile(const std::string& inPath, const PresetData& inPreset) override
    {
        return !mFailWrites && IPresetManager::WritePresetFile(inPath, inPreset);
    }
    bool mDesigner = false;
    bool mFailWrites = false;
    std::vector<std::string> mEvents;
};

class RecordingTags : public NeutralTagsSide
{
public:
    const std::string& GetCurrentTag() const noexcept override { return mCurrent; }
    void MovePresetInTag(const std::string& inOld, const std::string& inNew, const std::string& inTag) override
    {
        mMoves.push_back(inTag + ": " + inOld + " -> " + inNew);
    }
    void RefreshViews() override {}
    std::string mCurrent;
    std::vector<std::string> mMoves;
};

class PresetEditsTest : public DatabaseFixture
{
protected:
    PresetEditsTest()
    {
        CLog::GetInstance().SetCategoryLevel("preset", CLog::kDebug);
        auto controller =
            std::make_unique<EditsController>(DatabasePath(), &mManager, std::vector<std::string>{"Tessary V2"});
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        mController->Initialize(false, false, false);
        auto tags = std::make_unique<RecordingTags>();
        mTags = tags.get();
        mController->SetTagsSide(std::move(tags));
        Model().UpsertInstrument(13);
        Model().UpsertInstrument(6);
    }

    PresetBrowserModel& Model() { return *mController->GetModel(); }
    fs::path Library() { return Model().mPresetsFolder; }
    fs::path UserFolder(const std::string& inBank, int32_t inKey = 13)
    {
        return Library() / GetInstrumentNameFromKey(static_cast<uint32_t>(inKey), true) / "User" / inBank;
    }

    struct Stored
    {
        std::string mPath;
        std::string mKey;
        PresetDataId mId;
    };
    Stored Store(const std::string& inName, const std::string& inBank, int32_t inKey = 13,
                 const std::string& inComment = "kept", bool inFactory = false)
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, inBank, 0);
        preset.mId.mFactory = inFactory;
        preset.mId.mInstrumentKey = inKey;
        preset.mId.mType = "Pad";
        preset.mId.mSubtype = "Warm";
        preset.mId.mSoundDesigner = "Jo";
        preset.mId.mComment = inComment;
        const std::string path = mController->GetPresetFilePath(preset.mId);
        EXPECT_TRUE(WritePresetFile(path, preset)) << path;
        const int32_t key = Model().AddOrUpdatePreset(preset.mId, path, 0);
        EXPECT_GT(key, 0);
        return {GetCanonicalPath(path, true), std::to_string(key), preset.mId};
    }
    PresetInfoRecord Selection(const std::vector<std::string>& inKeys)
    {
        std::vector<int32_t> keys;
        for (const std::string& key : inKeys)
            keys.push_back(std::stoi(key));
        PresetInfoRecord record;
        record.Load(keys, Model());
        return record;
    }
    std::string Cell(const std::string& inSql) { return Column(Model().GetDatabase(), inSql).at(0); }
    static PresetDataId ReadId(const std::string& inPath)
    {
        PresetDataId id;
        EXPECT_TRUE(ReadPresetId(inPath, id, 0)) << inPath;
        return id;
    }
    static std::string FileText(const fs::path& inPath)
    {
        std::ifstream file(inPath, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void AttachView()
    {
        mBrowser.Add("List Packs Filter");
        mBrowser.Add("List Types Filter");
        mController->setBrowserComponent(&mBrowser);
    }

    // Outlives the controller, which points to it.
    FakeBrowserView mBrowser;
    EditsManager mManager;
    EditsController* mController = nullptr;
    RecordingTags* mTags = nullptr;
};

TEST_F(PresetEditsTest, TheCheckRefusesWhatMayNotBeApplied)
{
    const Stored pad = Store("Pad", "Mine");
    Store("Lead", "Mine");
    // A file without a row in another bank.
    PresetData ghost;
    ghost.mId = PresetDataId("Ghost", "Spare", 0);
    ghost.mId.mInstrumentKey = 13;
    ASSERT_TRUE(WritePresetFile(mController->GetPresetFilePath(ghost.mId), ghost));
    mManager.mCurrentPresetId = pad.mId;
    const PresetInfoRecord selection = Selection({pad.mKey});
    ASSERT_EQ(selection.mPackName, "Mine");

    const struct
    {
        const char* mName;
        const char* mBank;
        bool mSelectionInFactory;
        bool mAllowed;
        const char* mError;
    } cases[] = {
        {"Pad", "Mine", false, true, ""},
        {"Pad", " x", false, false, "This bank name cannot start or end with a space."},
        {"Pad", "Factory", false, false, "This bank name is not allowed."},
        {"Pad", "Factory", true, true, ""}, // the bank is not being changed
        {"", "Mine", false, false, "This preset name cannot be empty."},
        {"Lead", "Mine", false, false, kExisting},
        {"Ghost", "Spare", false, false, kExisting},
        {"Fresh", "Spare", false, true, ""},
    };
    for (const auto& test : cases)
    {
        PresetInfoRecord before = selection;
        if (test.mSelectionInFactory)
            before.mPackName = "Factory";
        PresetInfoRecord edit = before;
        edit.mName = test.mName;
        edit.mPackName = test.mBank;
        std::string error;
        EXPECT_EQ(mController->CheckPresetInfoChange(edit, before, error), test.mAllowed)
            << test.mName << "/" << test.mBank;
        EXPECT_EQ(error, test.mError) << test.mName << "/" << test.mBank;
    }

    // In sound-designer mode a user preset may not take a factory preset's place.
    mManager.mDesigner = true;
    PresetData factory;
    factory.mId = PresetDataId("Pad", "Mine", 0);
    factory.mId.mInstrumentKey = 13;
    factory.mId.mFactory = true;
    Model().AddOrUpdatePreset(factory.mId, mController->GetPresetFilePath(factory.mId), 0);
    std::string error;
    EXPECT_FALSE(mController->CheckPresetInfoChange(selection, selection, error));
    EXPECT_EQ(error, "You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET and "
                     "BANK name.\nOperation not permitted.");
}

TEST_F(PresetEditsTest, AMultipleSelectionChecksEveryPresetAgainstTheNewBank)
{
    const Stored a = Store("A", "Mine");
    const Stored b = Store("B", "Mine");
    Store("B", "Taken");
    AttachView();
    mController->mSelected = {0, 1};
    ASSERT_FALSE(mController->IsSingleSelection());
    const PresetInfoRecord selection = Selection({a.mKey, b.mKey});
    const struct
    {
        const char* mBank;
        bool mAllowed;
    } cases[] = {{"Multiple Selection", true}, {"Mine", true}, {"Free", true}, {"Taken", false}};
    for (const auto& test : cases)
    {
        PresetInfoRecord edit = selection;
        edit.mPackName = test.mBank;
        std::string error;
        EXPECT_EQ(mController->CheckPresetInfoChange(edit, selection, error), test.mAllowed) << test.mBank;
        EXPECT_EQ(error.empty(), test.mAllowed) << error;
    }
    std::string error;
    PresetInfoRecord edit = selection;
    edit.mPackName = "Taken";
    mController->CheckPresetInfoChange(edit, selection, error);
    EXPECT_EQ(error, "You are trying to move a multiple selection, but one of the preset is already existing.\n"
                     "Operation not permitted.");
}

TEST_F(PresetEditsTest, RefusedEditsChangeNothing)
{
    const Stored pad = Store("Pad", "Mine");
    const Stored lead = Store("Lead", "Mine");
    const std::string padText = FileText(pad.mPath);
    const std::string leadText = FileText(lead.mPath);

    PresetInfoRecord edit = Selection({pad.mKey});
    edit.mPackName = "..";
    EXPECT_FALSE(mController->ApplyPresetInfo(edit, pad.mKey, true));
    EXPECT_FALSE(mController->ApplyPresetInfo(edit, lead.mKey, true));
    edit = Selection({pad.mKey});
    edit.mName = "a/b";
    EXPECT_FALSE(mController->ApplyPresetInfo(edit, pad.mKey, true));

    // A rename onto another preset's file keeps both files.
    edit = Selection({pad.mKey});
    edit.mName = "Lead";
    EXPECT_FALSE(mController->ApplyPresetInfo(edit, pad.mKey, true));
    EXPECT_EQ(FileText(pad.mPath), padText);
    EXPECT_EQ(FileText(lead.mPath), leadText);
    EXPECT_EQ(Cell("SELECT name FROM Preset_Id WHERE key_id = " + pad.mKey), "Pad");

    mLog.Clear();
    EXPECT_FALSE(mController->ApplyPresetInfo(edit, "x1", true));
    EXPECT_EQ(CountMessages(mLog, "Failed to convert 'x1' to an int. "), 1u);

    // A file gone under the row: false, and nothing escapes.
    fs::remove(pad.mPath);
    edit = Selection({pad.mKey});
    bool applied = true;
    EXPECT_NO_THROW(applied = mController->ApplyPresetInfo(edit, pad.mKey, true));
    EXPECT_FALSE(applied);
    EXPECT_EQ(Column(Model().GetDatabase(), "SELECT name FROM Preset_Id ORDER BY name"),
              (std::vector<std::string>{"Lead", "Pad"}));
}

TEST_F(PresetEditsTest, ARenameThatCannotBeWrittenIsPutBack)
{
    const Stored pad = Store("Pad", "Mine");
    const std::string padText = FileText(pad.mPath);
    mManager.mFailWrites = true;

    // Renamed in place, and renamed into another bank.
    for (const char* bank : {"Mine", "Other"})
    {
        PresetInfoRecord edit = Selection({pad.mKey});
        edit.mName = "Pad 2";
        edit.mPackName = bank;
        EXPECT_FALSE(mController->ApplyPresetInfo(edit, pad.mKey, true)) << bank;
        EXPECT_EQ(FileText(pad.mPath), padText) << bank;
        EXPECT_FALSE(fs::exists(UserFolder("Mine") / "Pad 2")) << bank;
        EXPECT_FALSE(fs::exists(UserFolder("Other") / "Pad 2")) << bank;
        EXPECT_EQ(Cell("SELECT file_path FROM Preset_Id WHERE key_id = " + pad.mKey),
                  Model().StoredPresetPath(pad.mPath))
            << bank;
    }
}

// An edit whose file cannot be written says so, and the preset keeps its file, its name and its
// row: the panel shows what it had again, and the user knows why.
TEST_F(PresetEditsTest, AnEditThatCannotWriteItsFileTellsTheUserAndKeepsThePreset)
{
    const Stored pad = Store("Pad", "Mine");
    const std::string padText = FileText(pad.mPath);
    std::vector<PresetBrowserController::Notice> told;
    mController->SetNoticeSink([&](const PresetBrowserController::Notice& inNotice) { told.push_back(inNotice); });
    // The new bank's folder is taken by a file.
    std::ofstream(UserFolder("Blocked")) << "not a folder";

    PresetInfoRecord edit = Selection({pad.mKey});
    edit.mName = "Pad Renamed";
    edit.mPackName = "Blocked";
    EXPECT_FALSE(mController->ApplyPresetInfo(edit, pad.mKey, true));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].mTitle, "Preset Not Changed");
    EXPECT_THAT(told[0].mText, testing::StartsWith("The changes to the preset \"Pad\" could not be written ("));
    EXPECT_THAT(told[0].mText, testing::EndsWith("): it keeps what it had."));
    EXPECT_EQ(FileText(pad.mPath), padText);
    EXPECT_FALSE(fs::exists(UserFolder("Mine") / "Pad Renamed"));
    EXPECT_EQ(Cell("SELECT name FROM Preset_Id WHERE key_id = " + pad.mKey), "Pad");
    EXPECT_EQ(Cell("SELECT file_path FROM Preset_Id WHERE key_id = " + pad.mKey), Model().StoredPresetPath(pad.mPath));
}

// An edit that cannot even start, its preset's entry in the library or its file unreadable since the
// panel showed it, is refused in words too: the preset keeps what it had and the user knows.
TEST_F(PresetEditsTest, AnEditWhoseEntryOrFileCannotBeReadTellsTheUser)
{
    const struct
    {
        const char* mCase;
        std::function<void(const Stored&)> mBreak;
        const char* mWhy;
    } cases[] = {
        {"entry gone",
         [&](const Stored& inPreset)
         { Model().GetDatabase().execute("UPDATE Preset_Id SET pack = 9999 WHERE key_id = " + inPreset.mKey); },
         "its entry in the library cannot be read"},
        {"file unreadable", [&](const Stored& inPreset) { std::ofstream(inPreset.mPath) << "not a preset"; },
         "its file cannot be read"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        const Stored pad = Store(std::string("Pad ") + c.mCase, "Mine");
        PresetInfoRecord edit = Selection({pad.mKey});
        ASSERT_EQ(edit.mName, pad.mId.mName);
        edit.mComment = "typed";
        c.mBreak(pad);
        const std::string before = FileText(pad.mPath);
        std::vector<PresetBrowserController::Notice> told;
        mController->SetNoticeSink([&](const PresetBrowserController::Notice& inNotice) { told.push_back(inNotice); });

        EXPECT_FALSE(mController->ApplyPresetInfo(edit, pad.mKey, true));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].mTitle, "Preset Not Changed");
        EXPECT_EQ(told[0].mText, "The changes to the preset \"" + pad.mId.mName + "\" could not be written (" + c.mWhy +
                                     "): it keeps what it had.");
        EXPECT_EQ(FileText(pad.mPath), before);
        EXPECT_EQ(Cell("SELECT comment FROM Preset_Id WHERE key_id = " + pad.mKey), "kept");
    }

    // Over several presets the name in the panel is none of theirs: the preset whose entry is gone is
    // named by none.
    const Stored a = Store("A", "Mine");
    const Stored b = Store("B", "Mine");
    AttachView();
    mController->mSelected = {0, 1};
    PresetInfoRecord edit = Selection({a.mKey, b.mKey});
    edit.mName = "Typed";
    Model().GetDatabase().execute("UPDATE Preset_Id SET pack = 9999 WHERE key_id = " + a.mKey);
    std::vector<PresetBrowserController::Notice> told;
    mController->SetNoticeSink([&](const PresetBrowserController::Notice& inNotice) { told.push_back(inNotice); });
    EXPECT_FALSE(mController->ApplyPresetInfo(edit, a.mKey, true));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].mText, "The changes to a preset could not be written (its entry in the library cannot be "
                             "read): it keeps what it had.");
}

TEST_F(PresetEditsTest, CommentsOfASingleAndOfAMultipleSelection)
{
    const Stored a = Store("A", "Mine");
    const Stored b = Store("B", "Mine");

    AttachView();
    mController->mSelected = {0, 1};
    PresetInfoRecord edit = Selection({a.mKey, b.mKey});
    edit.mComment.clear();
    for (const std::string& key : {a.mKey, b.mKey})
        EXPECT_TRUE(mController->ApplyPresetInfo(edit, key, true));
    EXPECT_EQ(ReadId(a.mPath).mComment, "kept");
    EXPECT_EQ(ReadId(b.mPath).mComment, "kept");
    EXPECT_EQ(Cell("SELECT comment FROM Preset_Id WHERE key_id = " + a.mKey), "kept");

    // A typed name is not given to every preset of a multiple selection, and the placeholder of
    // differing banks moves nothing.
    edit.mName = "Same";
    edit.mPackName = "Multiple Selection";
    for (const std::string& key : {a.mKey, b.mKey})
        EXPECT_TRUE(mController->ApplyPresetInfo(edit, key, true));
    EXPECT_TRUE(fs::exists(a.mPath));
    EXPECT_TRUE(fs::exists(b.mPath));
    EXPECT_EQ(ReadId(a.mPath).mBank, "Mine");
    EXPECT_FALSE(fs::exists(UserFolder("Multiple Selection")));

    mController->mSelected = {0};
    edit = Selection({a.mKey});
    edit.mComment.clear();
    EXPECT_TRUE(mController->ApplyPresetInfo(edit, a.mKey, true));
    EXPECT_EQ(ReadId(a.mPath).mComment, "");
    EXPECT_EQ(Cell("SELECT comment FROM Preset_Id WHERE key_id = " + a.mKey), "");
}

TEST_F(PresetEditsTest, AMoveRewritesTheFileTheRowAndTheTagFiles)
{
    const Stored pad = Store("Pad", "Mine");
    Model().InsertTag("Warm", "Warm", 0, true, "#ff0000");
    ASSERT_EQ(Model().GetDatabase().execute("INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) SELECT " +
                                            pad.mKey + ", key_id, '0' FROM Tags_V2 WHERE name = 'Warm'"),
              0);
    PresetInfoRecord edit = Selection({pad.mKey});
    edit.mPackName = "Other";
    edit.mName = "Pad2";
    edit.mComment = "moved";
    Model().SetCurrentPreset(pad.mId, pad.mPath, 0);
    ASSERT_TRUE(mController->ApplyPresetInfo(edit, pad.mKey, true));

    const fs::path target = UserFolder("Other") / "Pad2";
    EXPECT_FALSE(fs::exists(pad.mPath));
    ASSERT_TRUE(fs::exists(target));
    const PresetDataId id = ReadId(target.string());
    EXPECT_EQ(id.mName, "Pad2");
    EXPECT_EQ(id.mBank, "Other");
    EXPECT_EQ(id.mComment, "moved");
    const std::string canonical = GetCanonicalPath(target.string(), true);
    EXPECT_EQ(Query(Model().GetDatabase(), "SELECT pi.name, pi.file_path, p.name, pi.comment FROM Preset_Id pi INNER "
                                           "JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id = " +
                                               pad.mKey),
              (Rows{{"Pad2", Model().StoredPresetPath(canonical), "Other", "moved"}}));
    // The browser's current preset follows its file.
    EXPECT_EQ(GetCanonicalPath(Model().mCurrentPresetPath, true), canonical);
    EXPECT_EQ(Model().mCurrentPreset.mName, "Pad2");
    // The tag side hears of the path the preset had before the edit, not of the renamed one in between.
    EXPECT_EQ(mTags->mMoves, (std::vector<std::string>{"Warm: " + pad.mPath + " -> " + canonical}));
}

TEST_F(PresetEditsTest, TheTagFilesFollowARenameAMoveOrBoth)
{
    mController->SetTagsSide(std::make_unique<TagsController>(mController));
    mTags = nullptr;
    auto& tags = static_cast<TagsController&>(*mController->GetTagsSide());
    const auto relative = [&](const std::string& inBank, const std::string& inName)
    { return "/" + GetInstrumentNameFromKey(13, true) + "/User/" + inBank + "/" + inName; };
    const auto listed = [&](const std::string& inRelative)
    {
        const TagFile red("Red", mController);
        return std::count_if(red.mData.presets.begin(), red.mData.presets.end(),
                             [&](const JsonData::TagPreset& inEntry) { return inEntry.path == inRelative; });
    };

    const struct
    {
        const char* mName;
        const char* mNewName;
        const char* mNewBank;
    } cases[] = {
        {"Solo", "Solo2", "Mine"},  // rename only
        {"Away", "Away", "Other"},  // move only
        {"Both", "Both2", "Other"}, // rename and move
        {"Still", "Still", "Mine"}, // neither: the tag keeps its entry
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mName);
        const Stored preset = Store(test.mName, "Mine");
        tags.AddPresetsToTag({preset.mPath}, "Red");
        ASSERT_EQ(listed(relative("Mine", test.mName)), 1);

        PresetInfoRecord edit = Selection({preset.mKey});
        edit.mName = test.mNewName;
        edit.mPackName = test.mNewBank;
        ASSERT_TRUE(mController->ApplyPresetInfo(edit, preset.mKey, true));
        const fs::path target = UserFolder(test.mNewBank) / test.mNewName;
        ASSERT_TRUE(fs::exists(target));

        // The next save of the tag drops entries whose file is gone and rebuilds the tag's rows.
        ASSERT_TRUE(TagFile("Red", mController).Save(true));
        EXPECT_EQ(listed(relative(test.mNewBank, test.mNewName)), 1);
        if (std::string(test.mNewName) != test.mName || std::string(test.mNewBank) != "Mine")
            EXPECT_EQ(listed(relative("Mine", test.mName)), 0);
        EXPECT_EQ(Column(Model().GetDatabase(), "SELECT pt.preset_key FROM Preset_Tags_V2 pt INNER JOIN Tags_V2 t ON "
                                                "t.key_id = pt.tag_key WHERE t.name = 'Red' AND pt.preset_key = " +
                                                    preset.mKey),
                  std::vector<std::string>{preset.mKey});
        EXPECT_EQ(Model().GetTagsOfPreset(GetCanonicalPath(target.string(), true)), std::vector<std::string>{"Red"});
    }
}

TEST_F(PresetEditsTest, APlaylistPresetChangesItsBankWhereItIs)
{
    const Stored song = Store("Song", "Mine");
    PresetData preset;
    ASSERT_TRUE(ReadPresetFile(song.mPath, preset, 0));
    preset.mId.SetPlaylistPreset(1);
    ASSERT_TRUE(WritePresetFile(song.mPath, preset));

    PresetInfoRecord edit = Selection({song.mKey});
    edit.mPackName = "Other";
    ASSERT_TRUE(mController->ApplyPresetInfo(edit, song.mKey, true));
    EXPECT_EQ(ReadId(song.mPath).mBank, "Other");
    EXPECT_FALSE(fs::exists(UserFolder("Other")));
    EXPECT_EQ(Cell("SELECT hide_in_browser FROM Preset_Id WHERE key_id = " + song.mKey), "1");
    EXPECT_TRUE(mTags->mMoves.empty());
}

TEST_F(PresetEditsTest, DeletingTheLastRowSelectsTheOneBefore)
{
    Store("A", "Mine");
    Store("B", "Mine");
    Store("C", "Mine");
    ASSERT_TRUE(BrowseStoredPresetsAsInstrument13(Model()));
    mController->mHasVariationKey = false;
    mController->filterPresetList(true, false);
    ASSERT_EQ(mController->GetResultCount(), 3);
    const int32_t last = 2;
    const ResultRow row = Model().mResultRows[last];
    Model().SetCurrentPreset(row.mId, row.mFilePath, last);
    mController->mSelected = {last};

    mController->DeleteSelectedPresets();
    EXPECT_FALSE(fs::exists(row.mFilePath));
    EXPECT_EQ(mController->GetResultCount(), 2);
    EXPECT_EQ(mController->mSelectedRows, std::vector<int32_t>{1});
    EXPECT_EQ(mController->mLoadedRows, std::vector<int32_t>{1});

    // A file already gone is no error.
    const std::string key = Model().GetPresetKeyFromPath(Model().mResultRows[0].mFilePath);
    fs::remove(Model().mResultRows[0].mFilePath);
    EXPECT_TRUE(mController->DeletePreset(key, Model().mResultRows[0].mFilePath));
    EXPECT_EQ(Cell("SELECT COUNT(*) FROM Preset_Id"), "1");
}

TEST_F(PresetEditsTest, APresetWhoseRowCannotBeRemovedKeepsItsFile)
{
    const Stored pad = Store("Pad", "Mine");
    const Stored lead = Store("Lead", "Mine");
    ASSERT_EQ(Model().GetDatabase().execute("CREATE TRIGGER keep_rows BEFORE DELETE ON Preset_Id "
                                            "BEGIN SELECT RAISE(ABORT, 'kept'); END"),
              0);

    EXPECT_FALSE(mController->DeletePreset(pad.mKey, pad.mPath));
    EXPECT_TRUE(fs::exists(pad.mPath));
    EXPECT_EQ(Cell("SELECT COUNT(*) FROM Preset_Id WHERE key_id = " + pad.mKey), "1");
    // The whole removal is undone: the row keeps its links as well.
    ASSERT_EQ(Model().GetDatabase().execute("INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (" +
                                            lead.mKey + ", 1, '0')"),
              0);
    EXPECT_EQ(mController->DeletePresetPaths({lead.mPath}), std::vector<std::string>{lead.mPath});
    EXPECT_TRUE(fs::exists(lead.mPath));
    EXPECT_EQ(Cell("SELECT COUNT(*) FROM Preset_Tags_V2 WHERE preset_key = " + lead.mKey), "1");

    ASSERT_EQ(Model().GetDatabase().execute("DROP TRIGGER keep_rows"), 0);
    EXPECT_TRUE(mController->DeletePreset(pad.mKey, pad.mPath));
    EXPECT_FALSE(fs::exists(pad.mPath));
    EXPECT_EQ(Cell("SELECT COUNT(*) FROM Preset_Id WHERE key_id = " + pad.mKey), "0");
}

TEST(UndeletedPresets, TheMessageNamesThePresetsByTheirFilesAndStopsAtFive)
{
    const auto paths = [](std::initializer_list<const char*> inNames)
    {
        std::vector<std::string> result;
        for (const char* name : inNames)
            result.push_back(std::string("/p/Tessary V2/User/Mine/") + name);
        return result;
    };
    const struct
    {
        std::vector<std::string> mPaths;
        const char* mMessage;
    } cases[] = {
        {{}, ""},
        {paths({"Pad 1.5"}), "The preset Pad 1.5 could not be deleted."},
        {paths({"A", "B"}), "The presets A and B could not be deleted."},
        {paths({"A", "B", "C", "D", "E"}), "The presets A, B, C, D and E could not be deleted."},
        {paths({"A", "B", "C", "D", "E", "F", "G"}), "The presets A, B, C, D, E and 2 more could not be deleted."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetBrowserController::DescribeUndeletedPresets(c.mPaths), c.mMessage);
}

TEST_F(PresetEditsTest, SaveIdentityAndImportPattern)
{
    mManager.mCurrentPresetId = PresetDataId("Pad", "", 0);
    PresetBrowserController::SaveRequest request;
    const PresetDataId id = mController->GetSaveIdentity(request);
    EXPECT_EQ(id.mName, "Pad");
    EXPECT_TRUE(request.mNeedsSaveAs);
    EXPECT_EQ(mManager.mEvents, std::vector<std::string>{"Preset Save As"});
    EXPECT_EQ(CountMessages(mLog, "can t save preset with no name or bank or type, use save as instead p b t " +
                                      PresetDataIdToString(id)),
              1u);

    mManager.mCurrentPresetId = PresetDataId("Pad", "Mine", 0);
    mManager.mCurrentPresetId.mFactory = true;
    request = {};
    mController->GetSaveIdentity(request);
    EXPECT_TRUE(request.mNeedsSaveAs);
    mManager.mCurrentPresetId.mFactory = false;
    request = {};
    mController->GetSaveIdentity(request);
    EXPECT_FALSE(request.mNeedsSaveAs);
    EXPECT_FALSE(mController->SaveCurrentPresetAs(PresetDataId("", "Mine", 0), 0));

    // The multi-part player saves a single preset as its first part.
    mManager.mCurrentPresetId = PresetDataId("Set", "Mine", 0);
    mManager.mCurrentPresetId.mInstrumentKey = 60;
    mManager.mCurrentParts = {PresetDataId("Part One", "Mine", 0), PresetDataId("Part Two", "Mine", 0)};
    request = {};
    request.mPart = 2;
    EXPECT_EQ(mController->GetSaveIdentity(request).mName, "Part One");
    EXPECT_EQ(request.mPart, 1);
    mManager.mCurrentPresetId.mMode = 1;
    request = {};
    request.mPart = 2;
    EXPECT_EQ(mController->GetSaveIdentity(request).mName, "Part Two");
    EXPECT_EQ(mManager.mEvents.back(), "Preset Save As Part");

    const struct
    {
        const char* mFirst;
        const char* mSecond;
        const char* mPattern;
    } cases[] = {{"abc", "def", "*.abc;*.def"}, {"abc", "", "*.abc"}, {"", "def", "*.def"}, {"", "", ""}};
    for (const auto& test : cases)
    {
        mController->mImportExtension1 = test.mFirst;
        mController->mImportExtension2 = test.mSecond;
        mController->UpdateImportFilePattern();
        EXPECT_EQ(mController->mImportFilePattern, test.mPattern);
    }
}

TEST_F(PresetEditsTest, SaveAsMakesTheSavedPresetTheCurrentOne)
{
    const Stored pad = Store("Pad", "Mine");
    mManager.mCurrentPresetId = pad.mId;
    mManager.mCurrentPresetFilePath = pad.mPath;
    mManager.SetPresetModified(true);

    PresetDataId saved = pad.mId;
    saved.mName = "Pad Two";
    ASSERT_TRUE(mController->SaveCurrentPresetAs(saved, 0));
    const fs::path file = UserFolder("Mine") / "Pad Two";
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(mManager.mCurrentPresetId.mName, "Pad Two");
    EXPECT_EQ(mManager.mCurrentPresetId.mBank, "Mine");
    EXPECT_FALSE(mManager.mCurrentPresetId.mFactory);
    EXPECT_EQ(GetCanonicalPath(mManager.mCurrentPresetFilePath, true), GetCanonicalPath(file.string(), true));
    EXPECT_FALSE(mManager.IsPresetModified());
    EXPECT_EQ(Cell("SELECT COUNT(*) FROM Preset_Id"), "2");

    // A part's save leaves the current preset as it was.
    mManager.mCurrentParts = {PresetDataId("Part One", "Mine", 0)};
    ASSERT_TRUE(mController->SaveCurrentPresetAs(PresetDataId("Part Saved", "Mine", 0), 1));
    EXPECT_EQ(mManager.mCurrentPresetId.mName, "Pad Two");
}

// A preset saved into a bank of its own makes that bank's tile at once, and a renamed bank takes the
// loaded preset along: what the editor names and where its next save goes follow the new name.
TEST_F(PresetEditsTest, SaveAsIntoANewBankGivesItsTileAndARenameTakesTheLoadedPreset)
{
    const Stored pad = Store("Pad", "Mine");
    mManager.mCurrentPresetId = pad.mId;
    mManager.mCurrentPresetFilePath = pad.mPath;
    AttachView();
    mController->CheckInitializationDone();
    ASSERT_EQ(mController->mBanksFilter.GetItems(), std::vector<std::string>{"Mine"});

    PresetDataId saved = pad.mId;
    saved.mName = "Road Pad";
    saved.mBank = "Fresh";
    ASSERT_TRUE(mController->SaveCurrentPresetAs(saved, 0));
    EXPECT_EQ(mController->mBanksFilter.GetItems(), (std::vector<std::string>{"Fresh", "Mine"}));

    ASSERT_TRUE(mController->RenameBank("Fresh", "Renamed"));
    EXPECT_EQ(mManager.mCurrentPresetId.mName, "Road Pad");
    EXPECT_EQ(mManager.mCurrentPresetId.mBank, "Renamed");
    const fs::path file = UserFolder("Renamed") / "Road Pad";
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(GetCanonicalPath(mManager.mCurrentPresetFilePath, true), GetCanonicalPath(file.string(), true));
    EXPECT_EQ(mController->mBanksFilter.GetItems(), (std::vector<std::string>{"Mine", "Renamed"}));
}

// A save that cannot write its file says so: the popup has closed, and the sound is still the
// preset it was, unsaved.
TEST_F(PresetEditsTest, ASaveThatCannotWriteItsFileTellsTheUser)
{
    const Stored pad = Store("Pad", "Mine");
    mManager.mCurrentPresetId = pad.mId;
    mManager.mCurrentPresetFilePath = pad.mPath;
    mManager.SetPresetModified(true);
    std::vector<PresetBrowserController::Notice> told;
    mController->SetNoticeSink([&](const PresetBrowserController::Notice& inNotice) { told.push_back(inNotice); });
    // The bank's folder is taken by a file.
    const fs::path blocked = UserFolder("Blocked");
    fs::create_directories(blocked.parent_path());
    std::ofstream(blocked) << "not a folder";

    PresetDataId saved = pad.mId;
    saved.mName = "Pad Two";
    saved.mBank = "Blocked";
    EXPECT_FALSE(mController->SaveCurrentPresetAs(saved, 0));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].mTitle, "Preset Not Saved");
    EXPECT_EQ(told[0].mText, "The preset \"Pad Two\" could not be written in " + blocked.string() +
                                 ": it is not saved, and the current sound is kept as it is.");
    EXPECT_EQ(mManager.mCurrentPresetId.mName, "Pad");
    EXPECT_TRUE(mManager.IsPresetModified());
    EXPECT_EQ(Cell("SELECT COUNT(*) FROM Preset_Id"), "1");

    // An identity the browser refuses before any file is written is no failed write.
    told.clear();
    EXPECT_FALSE(mController->SaveCurrentPresetAs(PresetDataId("", "Mine", 0), 0));
    EXPECT_TRUE(told.empty());
}

TEST_F(PresetEditsTest, RenamingABankMovesItsFoldersRowsAndFiles)
{
    const Stored a = Store("A", "Jo's");
    Store("B", "Mine");
    // A factory bank of the same name keeps its name.
    ASSERT_EQ(Model().GetOrAddPack("Jo's", true) > 0, true);

    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"Jo's", "Mine"}, {"Factory", "New"}, {"..", "New"}, {"Jo's", ".."}, {"Nope", "New"}})
        EXPECT_FALSE(mController->RenameBank(from, to)) << from << " -> " << to;
    EXPECT_TRUE(fs::exists(a.mPath));

    ASSERT_TRUE(mController->RenameBank("Jo's", "Jo's 2"));
    const fs::path moved = UserFolder("Jo's 2") / "A";
    EXPECT_FALSE(fs::exists(UserFolder("Jo's")));
    ASSERT_TRUE(fs::exists(moved));
    EXPECT_EQ(ReadId(moved.string()).mBank, "Jo's 2");
    EXPECT_EQ(Cell("SELECT file_path FROM Preset_Id WHERE key_id = " + a.mKey),
              Model().StoredPresetPath(moved.string()));
    EXPECT_EQ(Column(Model().GetDatabase(),
                     "SELECT name || ':' || factory FROM Packs WHERE name LIKE 'Jo%' ORDER BY factory"),
              (std::vector<std::string>{"Jo's 2:0", "Jo's:1"}));

    EXPECT_TRUE(mController->DeleteBank("Jo's 2"));
    EXPECT_FALSE(fs::exists(moved));
    EXPECT_FALSE(fs::exists(UserFolder("Jo's 2")));
    EXPECT_EQ(Cell("SELECT COUNT(*) FROM Packs WHERE name = 'Jo''s 2'"), "0");
}

// The bank being browsed is still browsed under its new name; deleted, it no longer narrows the
// result list to nothing. A user bank's factory twin keeps the name selected.
TEST_F(PresetEditsTest, TheBankBeingBrowsedFollowsItsRenameAndLeavesTheFilterWhenDeleted)
{
    Store("A", "Mine");
    Store("B", "Twin");
    Store("C", "Other");
    Store("D", "Twin", 13, "kept", true);
    ASSERT_TRUE(BrowseStoredPresetsAsInstrument13(Model()));
    mController->mHasVariationKey = false;
    AttachView();
    const auto results = [this]
    {
        std::vector<std::string> names;
        for (const ResultRow& row : Model().mResultRows)
            names.push_back(row.mId.mName);
        return names;
    };
    const auto selection = [this]
    {
        return std::vector<std::string>(mController->mBanksFilter.GetSelection().begin(),
                                        mController->mBanksFilter.GetSelection().end());
    };
    mController->CheckInitializationDone();
    ASSERT_EQ(mController->mBanksFilter.GetItems(), (std::vector<std::string>{"Mine", "Other", "Twin"}));
    mController->mBanksFilter.SetSelectedItems({"Mine"}, true);
    ASSERT_EQ(results(), std::vector<std::string>{"A"});

    ASSERT_TRUE(mController->RenameBank("Mine", "Ours"));
    EXPECT_EQ(selection(), std::vector<std::string>{"Ours"});
    EXPECT_EQ(results(), std::vector<std::string>{"A"});

    ASSERT_TRUE(mController->DeleteBank("Ours"));
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(results(), (std::vector<std::string>{"B", "C", "D"}));

    // The user bank goes; the factory bank of its name is still there to browse.
    mController->mBanksFilter.SetSelectedItems({"Twin"}, true);
    ASSERT_EQ(results(), (std::vector<std::string>{"B", "D"}));
    ASSERT_TRUE(mController->DeleteBank("Twin"));
    EXPECT_EQ(selection(), std::vector<std::string>{"Twin"});
    EXPECT_EQ(results(), std::vector<std::string>{"D"});
}

// A folder of the new name left with files that are no presets (a deleted bank's) stops the rename:
// the bank keeps its name, and its picture with it.
TEST_F(PresetEditsTest, ARenameThatCannotMoveTheFolderKeepsTheBanksPicture)
{
    const auto picture = [](const std::string& inBank) { return PresetBrowserController::GetBankImagePath(inBank); };
    fs::path made = fs::path(picture("x")).parent_path();
    while (!fs::exists(made.parent_path()))
        made = made.parent_path();
    const bool makesFolders = !fs::exists(made);
    fs::create_directories(fs::path(picture("x")).parent_path());

    const Stored a = Store("A", "Stuck Test Mine");
    std::ofstream(picture("Stuck Test Mine")) << "mine";
    fs::create_directories(UserFolder("Stuck Test Taken"));
    std::ofstream(UserFolder("Stuck Test Taken") / "notes.txt") << "not a preset";

    EXPECT_FALSE(mController->RenameBank("Stuck Test Mine", "Stuck Test Taken"));
    EXPECT_TRUE(fs::exists(a.mPath));
    EXPECT_EQ(Cell("SELECT COUNT(*) FROM Packs WHERE name = 'Stuck Test Mine'"), "1");
    EXPECT_TRUE(fs::exists(picture("Stuck Test Mine")));
    EXPECT_FALSE(fs::exists(picture("Stuck Test Taken")));

    std::error_code ignored;
    for (const char* bank : {"Stuck Test Mine", "Stuck Test Taken"})
        fs::remove(picture(bank), ignored);
    if (makesFolders)
        fs::remove_all(made, ignored);
}

// A tag file names its presets by path: a renamed bank's presets stay in their tags, in the file and
// in the rows the next save of the tag rebuilds.
TEST_F(PresetEditsTest, RenamingABankKeepsItsPresetsInTheirTags)
{
    mController->SetTagsSide(std::make_unique<TagsController>(mController));
    mTags = nullptr;
    auto& tags = static_cast<TagsController&>(*mController->GetTagsSide());
    const Stored a = Store("A", "Old");
    const Stored b = Store("B", "Old");
    tags.AddPresetsToTag({a.mPath, b.mPath}, "Red");

    ASSERT_TRUE(mController->RenameBank("Old", "New"));
    ASSERT_TRUE(TagFile("Red", mController).Save(true));
    const TagFile red("Red", mController);
    std::vector<std::string> listed;
    for (const JsonData::TagPreset& entry : red.mData.presets)
        listed.push_back(entry.path);
    const std::string folder = "/" + GetInstrumentNameFromKey(13, true) + "/User/New/";
    EXPECT_EQ(listed, (std::vector<std::string>{folder + "A", folder + "B"}));
    EXPECT_EQ(Column(Model().GetDatabase(), "SELECT pt.preset_key FROM Preset_Tags_V2 pt INNER JOIN Tags_V2 t ON "
                                            "t.key_id = pt.tag_key WHERE t.name = 'Red' ORDER BY pt.preset_key"),
              (std::vector<std::string>{a.mKey, b.mKey}));
}

TEST_F(PresetEditsTest, DeletingABankKeepsWhatItDidNotMake)
{
    const Stored own = Store("A", "Mixed");
    const Stored other = Store("B", "Mixed", 6);
    ASSERT_FALSE(GetInstrumentNameFromKey(6, true).empty());
    const fs::path shared = Library().parent_path() / "Shared" / "Mixed";
    fs::create_directories(shared);
    std::ofstream(shared / "keep.wav") << "x";
    std::ofstream(Library() / "Mixed.json") << "{}";

    for (const std::string name : {"Factory", "..", "Unknown"})
        EXPECT_FALSE(mController->DeleteBank(name)) << name;
    ASSERT_TRUE(mController->DeleteBank("Mixed"));
    EXPECT_FALSE(fs::exists(own.mPath));
    EXPECT_FALSE(fs::exists(UserFolder("Mixed")));
    EXPECT_FALSE(fs::exists(Library() / "Mixed.json"));
    EXPECT_TRUE(fs::exists(other.mPath));
    EXPECT_TRUE(fs::exists(shared / "keep.wav"));
    EXPECT_EQ(Column(Model().GetDatabase(), "SELECT name FROM Preset_Id"), std::vector<std::string>{"B"});
    EXPECT_EQ(Cell("SELECT COUNT(*) FROM Packs WHERE name = 'Mixed'"), "1");
}

// The browser shows a user bank and a factory bank of the same name as one bank. Deleting it as the
// user's bank leaves the shipped presets on disk and listed; the sound designer deletes both, and a
// factory bank alone goes as before.
TEST_F(PresetEditsTest, DeletingAUserBankKeepsTheFactoryBankOfItsName)
{
    struct Case
    {
        const char* mWhat;
        bool mDesigner;
        bool mUserBank;
        std::vector<std::string> mLeftPresets;
        std::vector<std::string> mLeftPacks;
    };
    const std::vector<Case> cases{
        {"a user bank", false, true, {"Shipped"}, {"Mine:1"}},
        {"in the sound-design mode", true, true, {}, {}},
        {"a factory bank alone", false, false, {}, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        mManager.mDesigner = test.mDesigner;
        const Stored shipped = Store("Shipped", "Mine", 13, "kept", true);
        const Stored own = test.mUserBank ? Store("Own", "Mine") : Stored{};
        ASSERT_EQ(fs::path(shipped.mPath).parent_path(), Library() / "Tessary V2" / "Factory" / "Mine");
        ASSERT_EQ(mController->IsExistingBank("Mine"), test.mUserBank);

        ASSERT_TRUE(mController->DeleteBank("Mine"));
        if (test.mUserBank)
        {
            EXPECT_FALSE(fs::exists(own.mPath));
            EXPECT_FALSE(fs::exists(UserFolder("Mine")));
        }
        const bool kept = !test.mLeftPresets.empty();
        EXPECT_EQ(fs::exists(shipped.mPath), kept);
        EXPECT_EQ(fs::exists(fs::path(shipped.mPath).parent_path()), kept);
        EXPECT_EQ(Column(Model().GetDatabase(), "SELECT name FROM Preset_Id WHERE pack IN (SELECT key_id FROM "
                                                "Packs WHERE name = 'Mine')"),
                  test.mLeftPresets);
        EXPECT_EQ(Column(Model().GetDatabase(), "SELECT name || ':' || factory FROM Packs WHERE name = 'Mine'"),
                  test.mLeftPacks);
        std::vector<std::string> listed;
        for (const PresetDataId& id : mController->GetPresetsByTypesAndPacks(
                 2, "Mine", 2, "", PresetBrowserController::kAllInstruments, "", {}, true))
            listed.push_back(id.mName);
        EXPECT_EQ(listed, test.mLeftPresets);
        const std::vector<std::string> banks = mController->GetBankNames(2);
        EXPECT_EQ(std::count(banks.begin(), banks.end(), "Mine"), kept ? 1 : 0);
        EXPECT_FALSE(mController->IsExistingBank("Mine"));

        // The next case starts from no bank "Mine".
        std::error_code ignored;
        fs::remove_all(fs::path(shipped.mPath).parent_path(), ignored);
        Model().GetDatabase().execute("DELETE FROM Preset_Id; DELETE FROM Packs WHERE name = 'Mine'");
    }
}

// A bank's picture and description file are found by its name alone: deleting the user's bank leaves
// them to the factory bank of that name, which stays listed; the last bank of a name takes them along.
TEST_F(PresetEditsTest, DeletingAUserBankLeavesThePictureOfItsFactoryTwin)
{
    for (const bool twin : {true, false})
    {
        SCOPED_TRACE(twin ? "with a factory bank of the name" : "alone");
        const std::string bank = "Twin Test Bank";
        if (twin)
            Store("Shipped", bank, 13, "kept", true);
        Store("Own", bank);
        const fs::path image = PresetBrowserController::GetBankImagePath(bank);
        // The pictures' folder lies in the shared folder: what the test makes there goes again.
        fs::path made = image.parent_path();
        while (!fs::exists(made.parent_path()))
            made = made.parent_path();
        const bool makesFolders = !fs::exists(made);
        fs::create_directories(image.parent_path());
        std::ofstream(image) << "png";
        const fs::path description = Library() / (bank + ".json");
        std::ofstream(description) << "{}";

        ASSERT_TRUE(mController->DeleteBank(bank));
        EXPECT_EQ(fs::exists(image), twin) << image;
        EXPECT_EQ(fs::exists(description), twin);
        EXPECT_EQ(Cell("SELECT COUNT(*) FROM Packs WHERE name = 'Twin Test Bank'"), twin ? "1" : "0");

        std::error_code ignored;
        fs::remove(image, ignored);
        if (makesFolders)
            fs::remove_all(made, ignored);
        fs::remove(description, ignored);
        fs::remove_all(Library() / "Tessary V2" / "Factory" / bank, ignored);
        Model().GetDatabase().execute("DELETE FROM Preset_Id; DELETE FROM Packs WHERE name = 'Twin Test Bank'");
    }
}

// A user bank may take the name of a factory bank; the factory bank's picture is not replaced by the
// user bank's, and a bank's picture goes with it to a name that has none.
TEST_F(PresetEditsTest, RenamingABankReplacesNoOtherBanksPicture)
{
    const auto picture = [](const std::string& inBank) { return PresetBrowserController::GetBankImagePath(inBank); };
    fs::path made = fs::path(picture("x")).parent_path();
    while (!fs::exists(made.parent_path()))
        made = made.parent_path();
    const bool makesFolders = !fs::exists(made);
    fs::create_directories(fs::path(picture("x")).parent_path());
    const auto write = [](const fs::path& inPath, const std::string& inText) { std::ofstream(inPath) << inText; };

    Store("Shipped", "Rename Test Factory", 13, "kept", true);
    Store("A", "Rename Test Mine");
    Store("B", "Rename Test Other");
    write(picture("Rename Test Factory"), "factory");
    write(picture("Rename Test Mine"), "mine");
    write(picture("Rename Test Other"), "other");

    ASSERT_TRUE(mController->RenameBank("Rename Test Mine", "Rename Test Factory"));
    EXPECT_EQ(FileText(picture("Rename Test Factory")), "factory");
    ASSERT_TRUE(mController->RenameBank("Rename Test Other", "Rename Test New"));
    EXPECT_EQ(FileText(picture("Rename Test New")), "other");
    EXPECT_FALSE(fs::exists(picture("Rename Test Other")));

    std::error_code ignored;
    for (const char* bank : {"Rename Test Factory", "Rename Test Mine", "Rename Test Other", "Rename Test New"})
        fs::remove(picture(bank), ignored);
    if (makesFolders)
        fs::remove_all(made, ignored);
}

// The sound designer works on the built-in vocabulary alone: neither what the library uses nor what
// the map held before is in the answer. Otherwise the library's characteristics join the map.
TEST_F(PresetEditsTest, TheSoundDesignerGetsTheBuiltInCharacteristicsAlone)
{
    const Stored pad = Store("Glass", "Mine");
    ASSERT_EQ(Model().GetDatabase().execute(
                  "INSERT OR IGNORE INTO Characteristics_Types (name) VALUES ('Characteristics'); INSERT INTO "
                  "Characteristics (key_id, name, type_key) SELECT 900, 'Zesty', key_id FROM Characteristics_Types "
                  "WHERE name = 'Characteristics'; INSERT INTO Preset_Characteristics (key_id, preset_key, "
                  "characteristic_key) VALUES (1, " +
                  pad.mKey + ", 900)"),
              0);
    std::map<std::string, std::vector<std::string>> vocabulary;
    for (const auto& [type, names] : CharacteristicsByType)
        vocabulary[std::string(type)].assign(names.begin(), names.end());

    for (const bool designer : {true, false})
    {
        mManager.mDesigner = designer;
        std::map<std::string, std::vector<std::string>> byType{{"Characteristics", {"Stale"}}};
        mController->GetCharacteristicsByType(byType);
        if (designer)
        {
            EXPECT_EQ(byType, vocabulary);
            continue;
        }
        const std::vector<std::string>& list = byType["Characteristics"];
        ASSERT_GE(list.size(), 2u);
        EXPECT_EQ(list[0], "Stale");
        EXPECT_EQ(list[1], "Zesty");
    }
}

} // namespace
} // namespace Velmora::JuceVelmoraLib::Testing
