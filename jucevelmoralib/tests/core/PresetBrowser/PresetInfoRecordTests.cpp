// The information panel's records: merging what several presets share, loading rows, assigning a
// record and writing edited characteristics.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetInfoRecord.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

class PresetInfoRecordTest : public DatabaseFixture
{
protected:
    PresetInfoRecordTest() : mController(DatabasePath(), nullptr, {"Tessary V2"}), mModel(Open(mController)) {}

    static PresetBrowserModel& Open(PresetBrowserController& ioController)
    {
        ioController.Initialize(false, false, false);
        return *ioController.GetModel();
    }

    int32_t Add(const std::string& inName, const std::string& inPack, const std::string& inDesigner,
                bool inFactory = false, const CharacteristicLists& inCharacteristics = {},
                const std::string& inComment = {})
    {
        PresetDataId id(inName, inPack, 0);
        id.mInstrumentKey = 13;
        id.mComment = inComment;
        id.mSoundDesigner = inDesigner;
        id.mType = "Bass";
        id.mFactory = inFactory;
        id.mCharacteristics = inCharacteristics; // puts them into the vocabulary before they are linked
        const int32_t key = mModel.AddOrUpdatePreset(id, "/presets/" + inPack + "/" + inName, 1);
        auto keys = mModel.LoadCharacteristicKeys();
        mModel.LinkPresetToCharacteristics(inCharacteristics, std::to_string(key), keys);
        return key;
    }

    PresetBrowserController mController;
    PresetBrowserModel& mModel;
};

} // namespace

TEST(PresetInfoRecordMerge, CommonValueOrDifferingBit)
{
    // An empty text is a value not yet known, in whichever order it comes: empty on one preset and
    // "x" on another shows "x".
    const struct
    {
        std::vector<std::string> mTexts;
        std::string mShown;
        bool mMixed;
    } cases[] = {{{"", "x"}, "x", false},    {{"x", ""}, "x", false},      {{"x", "x"}, "x", false},
                 {{"", ""}, "", false},      {{"", "x", "x"}, "x", false}, {{"y"}, "y", false},
                 {{"x", "", "y"}, "", true}, {{"x", "y", "x"}, "", true}};
    for (const auto& c : cases)
    {
        PresetInfoRecord one;
        for (const std::string& text : c.mTexts)
            one.MergeValue(PresetInfoRecord::Comment, text);
        EXPECT_EQ(one.mComment, c.mShown) << ::testing::PrintToString(c.mTexts);
        EXPECT_EQ(one.mDifferingFields != 0, c.mMixed) << ::testing::PrintToString(c.mTexts);
    }
    PresetInfoRecord record;
    record.MergeValue(PresetInfoRecord::Comment, "x");
    record.MergeValue(PresetInfoRecord::Comment, "x");
    EXPECT_EQ(record.mComment, "x");
    EXPECT_EQ(record.mDifferingFields, 0u);
    for (const char* pack : {"A", "B", "A"})
        record.MergeValue(PresetInfoRecord::PackName, pack);
    EXPECT_EQ(record.mPackName, "");
    EXPECT_EQ(record.mDifferingFields, uint64_t{1} << 6);
    record.MergeValue(20, "e");
    EXPECT_EQ(record.mExtraText, "e");
    record.MergeValue(-1, "ignored");
    record.MergeValue(200, "f"); // shares the last bit, never beyond the mask
    EXPECT_EQ(record.mDifferingFields, (uint64_t{1} << 6) | (uint64_t{1} << 63));
}

TEST_F(PresetInfoRecordTest, SeveralPresetsShareOrDiffer)
{
    const int32_t a = Add("One", "A", "Ann");
    const int32_t b = Add("Two", "B", "Bob", true);
    const int32_t c = Add("Three", "A", "Ann");
    PresetInfoRecord record;
    record.mDifferingFields = uint64_t{1} << 20; // kept by a load
    record.mFurtherText = "kept";
    record.Load({a, b, c}, mModel);
    EXPECT_EQ(record.mPresetKeys.size(), 3u);
    EXPECT_EQ(record.mTypeName, "Bass");
    EXPECT_FALSE(record.mTypeKey.empty());
    EXPECT_EQ(record.mSoundDesigner, "");
    EXPECT_EQ(record.mPackName, "");
    EXPECT_EQ(record.mDifferingFields,
              (uint64_t{1} << 20) | (1u << 7) | (1u << 6) | (1u << 5) | (1u << 0) | (1u << 11));
    EXPECT_TRUE(record.mFactory);
    EXPECT_EQ(record.mFurtherText, "kept");

    PresetInfoRecord one(a, mModel);
    EXPECT_EQ(one.mName, "One");
    EXPECT_EQ(one.mArtist, "");
    EXPECT_EQ(one.mInstrumentKey, "13");
    EXPECT_FALSE(one.mFactory);

    // Rows of the result list: -1 and one past the end are skipped.
    PresetInfoSelection selection(mController);
    mModel.mResultRows.resize(2);
    mModel.mResultRows[0].mPresetKey = b;
    mModel.mResultRows[1].mPresetKey = c;
    selection.LoadRows({-1, 0, 2});
    EXPECT_EQ(selection.GetRecord().mPresetKeys, std::vector<std::string>{std::to_string(b)});
    EXPECT_EQ(selection.GetRecord().mName, "Two");
}

TEST_F(PresetInfoRecordTest, AssignFindsThePresetWhateverItsName)
{
    const int32_t key = Add("O'Brien's \"Lead\" 100%", "Core", "Ann");
    PresetInfoRecord record(key, mModel);
    record.mPresetKeys.clear();
    PresetInfoSelection selection(mController);
    EXPECT_TRUE(selection.Assign(record));
    EXPECT_EQ(selection.GetRecord().mPresetKeys, std::vector<std::string>{std::to_string(key)});

    record.mFilePath.clear(); // found by pack, instrument and name instead
    EXPECT_TRUE(selection.Assign(record));
    EXPECT_EQ(selection.GetRecord().mPresetKeys, std::vector<std::string>{std::to_string(key)});

    CharacteristicLists none;
    mLog.Clear();
    PresetInfoSelection empty(mController);
    empty.GetCharacteristics(none, -1);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(mLog.Contains("WHERE pc.preset_key IN () ORDER BY c.name ASC"));
}

TEST_F(PresetInfoRecordTest, EditedCharacteristicsOnSeveralPresets)
{
    const int32_t first = Add("One", "A", "Ann", false, {{"T", {"X", "Y"}}});
    const int32_t second = Add("Two", "A", "Ann", false, {{"T", {"Z"}}, {"U", {"Q"}}});
    PresetInfoSelection selection(mController);
    mModel.mResultRows.resize(2);
    mModel.mResultRows[0].mPresetKey = first;
    mModel.mResultRows[1].mPresetKey = second;
    selection.LoadRows({0, 1});
    EXPECT_TRUE(selection.ApplyCharacteristics({{"T", {"X"}}}, {{"T", {{"X", true}, {"Y", false}}}}));

    CharacteristicLists one, two;
    selection.GetCharacteristics(one, 0);
    selection.GetCharacteristics(two, 1);
    EXPECT_EQ(one, (CharacteristicLists{{"T", {"X"}}}));
    EXPECT_EQ(two, (CharacteristicLists{{"T", {"X", "Z"}}, {"U", {"Q"}}}));

    // One preset: the set to write replaces its characteristics.
    selection.LoadRows({0});
    selection.ApplyCharacteristics({{"V", {"New"}}}, {});
    CharacteristicLists replaced;
    selection.GetCharacteristics(replaced, -1);
    EXPECT_EQ(replaced, (CharacteristicLists{{"V", {"New"}}}));
}

TEST_F(PresetInfoRecordTest, AnEmptyCommentLeavesTheOtherPresetsComment)
{
    // The rows come in key order: the empty comment first, then last.
    const int32_t plain = Add("Plain", "A", "Ann");
    const int32_t noted = Add("Noted", "A", "Ann", false, {}, "x");
    const int32_t later = Add("Later", "A", "Ann");
    for (const std::vector<int32_t>& keys : {std::vector<int32_t>{plain, noted}, std::vector<int32_t>{noted, later}})
    {
        PresetInfoRecord record;
        record.Load(keys, mModel);
        EXPECT_EQ(record.mComment, "x");
        EXPECT_EQ(record.mDifferingFields & (uint64_t{1} << PresetInfoRecord::Comment), 0u);
    }
}

TEST_F(PresetInfoRecordTest, KeysWithoutARowAreLeftOutAndNoKeysClearTheRecord)
{
    const int32_t kept = Add("Kept", "A", "Ann", true, {}, "note");
    const int32_t gone = Add("Gone", "B", "Bob");
    mModel.GetDatabase().execute("DELETE FROM Preset_Id WHERE key_id = ?", {SqlValue(gone)});
    PresetInfoRecord record;
    record.Load({kept, gone}, mModel);
    // The deleted preset neither counts nor differs: the panel shows the one left as it is.
    EXPECT_EQ(record.mPresetKeys, std::vector<std::string>{std::to_string(kept)});
    EXPECT_EQ(record.mName, "Kept");
    EXPECT_EQ(record.mPackName, "A");
    EXPECT_EQ(record.mComment, "note");
    EXPECT_TRUE(record.mFactory);
    EXPECT_EQ(record.mDifferingFields, 0u);

    mLog.Clear();
    record.Load({kept, kept + 1000}, mModel); // a second load starts afresh
    ASSERT_TRUE(mLog.Contains("FROM Preset_Id pi"));
    EXPECT_EQ(record.mPresetKeys.size(), 1u);
    record.MergeValue(PresetInfoRecord::Name, "other");
    ASSERT_NE(record.mDifferingFields, 0u);
    mLog.Clear();
    record.Load({}, mModel);
    EXPECT_FALSE(mLog.Contains("FROM Preset_Id pi")) << "no keys, no query";
    EXPECT_TRUE(record.mPresetKeys.empty());
    EXPECT_EQ(record.mName, "");
    EXPECT_EQ(record.mComment, "");
    EXPECT_EQ(record.mPackName, "");
    EXPECT_FALSE(record.mFactory);
    EXPECT_EQ(record.mDifferingFields, 0u);
}

// Several presets show the union of their characteristics: a shared one once, each category's
// names in byte order whatever order they were linked in.
TEST_F(PresetInfoRecordTest, SeveralPresetsCharacteristicsAreTheirUnionInNameOrder)
{
    const int32_t first = Add("One", "A", "Ann", false, {{"Mood", {"warm", "Dark", "airy"}}});
    const int32_t second = Add("Two", "A", "Ann", false, {{"Mood", {"airy", "bright"}}, {"Genre", {"Techno"}}});
    mModel.mResultRows.resize(2);
    mModel.mResultRows[0].mPresetKey = first;
    mModel.mResultRows[1].mPresetKey = second;
    PresetInfoSelection selection(mController);
    selection.LoadRows({0, 1});
    CharacteristicLists both;
    selection.GetCharacteristics(both, -1);
    EXPECT_EQ(both, (CharacteristicLists{{"Genre", {"Techno"}}, {"Mood", {"Dark", "airy", "bright", "warm"}}}));
}

// Each preset's links are replaced between a BEGIN and its COMMIT on the panel's connection: the
// old links never go without the new ones.
TEST_F(PresetInfoRecordTest, EachPresetsCharacteristicsAreWrittenInATransactionOfTheirOwn)
{
    const int32_t first = Add("One", "A", "Ann", false, {{"T", {"X"}}});
    const int32_t second = Add("Two", "A", "Ann", false, {{"T", {"Z"}}});
    mModel.mResultRows.resize(2);
    mModel.mResultRows[0].mPresetKey = first;
    mModel.mResultRows[1].mPresetKey = second;
    PresetInfoSelection selection(mController);
    selection.LoadRows({0, 1});
    mLog.Clear();
    EXPECT_TRUE(selection.ApplyCharacteristics({{"T", {"Y"}}}, {{"T", {{"Y", true}}}}));
    std::vector<std::string> writes;
    for (const std::string& message : mLog.Messages())
        for (const char* statement : {"BEGIN IMMEDIATE", "DELETE FROM Preset_Characteristics",
                                      "INSERT OR IGNORE INTO Preset_Characteristics", "COMMIT"})
            if (message.find(statement) != std::string::npos)
                writes.push_back(statement);
    const std::vector<std::string> onePreset = {"BEGIN IMMEDIATE", "DELETE FROM Preset_Characteristics",
                                                "INSERT OR IGNORE INTO Preset_Characteristics", "COMMIT"};
    std::vector<std::string> expected = onePreset;
    expected.insert(expected.end(), onePreset.begin(), onePreset.end());
    EXPECT_EQ(writes, expected);

    CharacteristicLists one, two;
    selection.GetCharacteristics(one, 0);
    selection.GetCharacteristics(two, 1);
    EXPECT_EQ(one, (CharacteristicLists{{"T", {"X", "Y"}}}));
    EXPECT_EQ(two, (CharacteristicLists{{"T", {"Y", "Z"}}}));
}
