// The browser's query fragments and clause builders: exact texts, and one real query over them.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

TEST(PresetQueryFragments, TextsAreExact)
{
    struct Case
    {
        std::string_view mName;
        std::string_view mActual;
        std::string_view mExpected;
    };
    const Case cases[] = {
        {"kPresetResultColumns", kPresetResultColumns,
         " pi.name AS pName, t.name AS typeName, p.name AS pkName, pi.key_id AS pKey, pi.file_path AS pPath, sd.name "
         "AS sdName, p.name AS packName, st.name AS subtypeName, i.name AS iName, pi.key_id AS pID, pi.instrument_key, "
         "pi.favorite, p.factory, pi.mode, f.featured_idx, is_allowed.value, v.variation_idx, pi.instrument_key_part1, "
         "pi.instrument_key_part2, v1.variation_idx, v2.variation_idx, pi.instrument_version, "
         "pi.instrument_version_part1, pi.instrument_version_part2, pi.quillbay_factory, a.name AS artistName"},
        {"kSelectDistinctPresetResults", kSelectDistinctPresetResults,
         "SELECT DISTINCT(pi.key_id), pi.name AS pName, t.name AS typeName, p.name AS pkName, pi.key_id AS pKey, "
         "pi.file_path AS pPath, sd.name AS sdName, p.name AS packName, st.name AS subtypeName, i.name AS iName, "
         "pi.key_id AS pID, pi.instrument_key, pi.favorite, p.factory, pi.mode, f.featured_idx, is_allowed.value, "
         "v.variation_idx, pi.instrument_key_part1, pi.instrument_key_part2, v1.variation_idx, v2.variation_idx, "
         "pi.instrument_version, pi.instrument_version_part1, pi.instrument_version_part2, pi.quillbay_factory, a.name "
         "AS artistName"},
        {"kSelectPresetResults", kSelectPresetResults,
         "SELECT pi.key_id, pi.name AS pName, t.name AS typeName, p.name AS pkName, pi.key_id AS pKey, pi.file_path AS "
         "pPath, sd.name AS sdName, p.name AS packName, st.name AS subtypeName, i.name AS iName, pi.key_id AS pID, "
         "pi.instrument_key, pi.favorite, p.factory, pi.mode, f.featured_idx, is_allowed.value, v.variation_idx, "
         "pi.instrument_key_part1, pi.instrument_key_part2, v1.variation_idx, v2.variation_idx, pi.instrument_version, "
         "pi.instrument_version_part1, pi.instrument_version_part2, pi.quillbay_factory, a.name AS artistName"},
        {"kSelectPresetInstruments", kSelectPresetInstruments,
         "SELECT v.instrument_id, pi.instrument_key_part1, pi.instrument_key_part2"},
        {"kFromPresets", kFromPresets, " FROM Preset_Id pi "},
        {"kJoinTypes", kJoinTypes, "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 "},
        {"kJoinSubtypes", kJoinSubtypes, "LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "},
        {"kJoinInstruments", kJoinInstruments, "INNER JOIN Instruments i ON i.key_id = pi.instrument_key "},
        {"kJoinPacks", kJoinPacks, "INNER JOIN Packs p ON p.key_id = pi.pack "},
        {"kJoinVariations", kJoinVariations,
         "INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER JOIN Variations v1 ON "
         "v1.key_id = pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON v2.key_id = "
         "pi.instrument_variation_part2_key_id "},
        {"kJoinSoundDesigners", kJoinSoundDesigners, "INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "},
        {"kJoinArtists", kJoinArtists, "LEFT JOIN Artists a ON a.key_id = pi.artist "},
        {"kJoinFeatured", kJoinFeatured,
         "LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND f.instrument_key = "},
        {"kPresetResultJoins", kPresetResultJoins,
         "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "
         "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN "
         "Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER JOIN Variations v1 ON v1.key_id = "
         "pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON v2.key_id = "
         "pi.instrument_variation_part2_key_id LEFT JOIN Artists a ON a.key_id = pi.artist INNER JOIN Sound_Designers "
         "sd ON sd.key_id = pi.sound_designer LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND "
         "f.instrument_key = "},
        {"kJoinTags", kJoinTags,
         " LEFT JOIN Preset_Tags_V2 pt ON pt.preset_key = pi.key_id LEFT JOIN Tags_V2 tags ON tags.key_id = "
         "pt.tag_key "},
        {"kJoinAllowedFlag", kJoinAllowedFlag, " LEFT OUTER JOIN Booleans is_allowed ON is_allowed.value = 1 "},
        {"kJoinMetadata", kJoinMetadata,
         " LEFT OUTER JOIN Preset_Metadata metadata ON metadata.preset_key = pi.key_id "},
        {"kJoinCharacteristics", kJoinCharacteristics,
         " JOIN Preset_Characteristics pc ON pi.key_id = pc.preset_key JOIN Characteristics c ON pc.characteristic_key "
         "= c.key_id "},
        {"kSelectCharacteristicNames", kSelectCharacteristicNames,
         "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
         "c.type_key "},
        {"kJoinCharacteristicsOfPresets", kJoinCharacteristicsOfPresets,
         "INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id INNER JOIN Preset_Id pi ON "
         "pi.key_id = pc.preset_key INNER JOIN Instruments i ON i.key_id = pi.instrument_key "},
        {"kSelectCharacteristicsOfPreset", kSelectCharacteristicsOfPreset,
         "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
         "c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id INNER JOIN Preset_Id pi "
         "ON pi.key_id = pc.preset_key INNER JOIN Instruments i ON i.key_id = pi.instrument_key  WHERE pc.preset_key "
         "= "},
        {"kSelectPackName", kSelectPackName, "SELECT name FROM Packs WHERE key_id = "},
        {"kPresetInfoColumns", kPresetInfoColumns,
         "SELECT pi.key_id, pi.name AS presetName, i.key_id AS instruID, i.version AS instruVers, sd.name AS sdName, "
         "t.name AS typeName, p.name AS pkName, pi.favorite AS pFav, p.factory as pkFactory, pi.comment, pi.mode, "
         "pi.time_last_save, pi.instrument_variation_key_id,pi.hide_in_browser, st.name AS subtypeName, "
         "COALESCE(a.name, '') AS artistName,pi.instrument_key_part1, pi.instrument_key_part2"},
        {"kInfoFromPresets", kInfoFromPresets, " FROM Preset_Id pi "},
        {"kPresetInfoJoins", kPresetInfoJoins,
         "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 "
         "INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 INNER JOIN Sound_Designers sd ON sd.key_id = "
         "pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Artists a ON a.key_id = pi.artist "},
        {"kSelectPresetInfo", kSelectPresetInfo,
         "SELECT pi.key_id, pi.name AS presetName, i.key_id AS instruID, i.version AS instruVers, sd.name AS sdName, "
         "t.name AS typeName, p.name AS pkName, pi.favorite AS pFav, p.factory as pkFactory, pi.comment, pi.mode, "
         "pi.time_last_save, pi.instrument_variation_key_id,pi.hide_in_browser, st.name AS subtypeName, "
         "COALESCE(a.name, '') AS artistName,pi.instrument_key_part1, pi.instrument_key_part2 FROM Preset_Id pi INNER "
         "JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN "
         "Subtypes_V2 st ON st.key_id = pi.subtype_v2 INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "
         "INNER JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Artists a ON a.key_id = pi.artist "},
        {"kCountPresetResults", kCountPresetResults,
         "SELECT count(DISTINCT pi.key_id) FROM Preset_Id pi INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT OUTER "
         "JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 INNER JOIN Instruments i ON i.key_id = pi.instrument_key "
         "INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN Variations v ON v.key_id = "
         "pi.instrument_variation_key_id LEFT OUTER JOIN Variations v1 ON v1.key_id = "
         "pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON v2.key_id = "
         "pi.instrument_variation_part2_key_id LEFT JOIN Artists a ON a.key_id = pi.artist INNER JOIN Sound_Designers "
         "sd ON sd.key_id = pi.sound_designer LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND "
         "f.instrument_key = "},
        {"kVisiblePresetCondition", kVisiblePresetCondition, "(pi.hide_in_browser = 0)"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.mActual, test.mExpected) << test.mName;
    EXPECT_EQ(std::count(kPresetResultColumns.begin(), kPresetResultColumns.end(), ',') + 1, 26);
}

TEST(PresetQueryClauses, OrderByClauses)
{
    struct Case
    {
        bool mFavorites;
        bool mFeatured;
        int32_t mPrimary;
        bool mSortDescending;
        int32_t mSecondary;
        bool mSecondarySortDescending;
        bool mSearch;
        std::string_view mExpected;
    };
    const Case cases[] = {
        {true, true, 0, true, 3, false, true, ""},
        {false, false, 7, false, 3, false, false, ""},
        {false, false, 2, true, 0, false, true, " ORDER BY LOWER(t.name) DESC , LOWER(st.name) DESC "},
        {true, true, 1, false, 3, false, true,
         " ORDER BY is_allowed.value DESC,  cast(search_found as text) ASC,  favorite DESC, f.featured_idx DESC, "
         "LOWER(pi.name) ASC , LOWER(sd.name) ASC "},
        {false, false, 1, false, 3, false, false,
         " ORDER BY is_allowed.value DESC, LOWER(pi.name) ASC , LOWER(sd.name) ASC "},
        {false, true, 3, true, 1, false, false,
         " ORDER BY is_allowed.value DESC, LOWER(sd.name) DESC , f.featured_idx DESC, LOWER(pi.name) ASC "},
        {false, false, 4, false, 5, true, false,
         " ORDER BY is_allowed.value DESC, (CASE WHEN pi.instrument_key_part1 != 0 THEN LOWER(v1.name) ELSE (CASE WHEN "
         "pi.instrument_key_part2 != 0 THEN LOWER(v2.name) ELSE LOWER(i.name) END) END) ASC , (CASE WHEN "
         "pi.quillbay_factory > 0 THEN LOWER('Quill Bay Factory') ELSE LOWER(p.name) END) DESC "},
        {false, false, 6, false, 0, false, false, " ORDER BY f.featured_idx DESC, LOWER(pi.name) ASC "},
    };
    for (const Case& test : cases)
        EXPECT_EQ(PresetBrowserModel::BuildOrderByClause(test.mFavorites, test.mFeatured, test.mPrimary,
                                                         test.mSortDescending, test.mSecondary,
                                                         test.mSecondarySortDescending, test.mSearch),
                  test.mExpected)
            << test.mPrimary << "/" << test.mSecondary;
}

TEST(PresetQueryClauses, SearchConditionBindsTheLoweredPattern)
{
    EXPECT_TRUE(PresetBrowserModel::BuildSearchCondition("").empty());
    const SqlClause rock = PresetBrowserModel::BuildSearchCondition("Rock'N");
    EXPECT_EQ(rock.mText,
              ", CASE WHEN LOWER(pi.name) LIKE ? THEN 1 WHEN LOWER(pi.comment) LIKE ? THEN 2 END search_found ");
    EXPECT_EQ(rock.mValues, (std::vector<SqlValue>{SqlValue("%rock'n%"), SqlValue("%rock'n%")}));
    EXPECT_EQ(rock.Render(), ", CASE WHEN LOWER(pi.name) LIKE '%rock''n%' THEN 1 WHEN LOWER(pi.comment) LIKE "
                             "'%rock''n%' THEN 2 END search_found ");
    // Only ASCII letters are lowered; bytes from 0x80 pass unchanged, "%" and "_" stay wildcards.
    EXPECT_EQ(PresetBrowserModel::BuildSearchCondition("\xC3\x84Z_%").mValues.at(0), SqlValue("%\xC3\x84z_%%"));

    const SqlClause head = BuildSearchSelectHead("Pad");
    EXPECT_EQ(head.mText, std::string(kSelectDistinctPresetResults) +
                              PresetBrowserModel::BuildSearchCondition("Pad").mText + " FROM Preset_Id pi ");
    EXPECT_EQ(head.mValues.size(), 2u);
    EXPECT_EQ(BuildSearchSelectHead("").mText, std::string(kSelectDistinctPresetResults) + " FROM Preset_Id pi ");
}

TEST(PresetQueryClauses, WhereAndJoin)
{
    std::ostringstream where;
    AppendWhereOrAnd(where, "A");
    AppendWhereOrAnd(where, "");
    AppendWhereOrAnd(where, "B");
    EXPECT_EQ(where.str(), " WHERE A AND B");
    std::ostringstream started;
    started << "SELECT 1";
    AppendWhereOrAnd(started, "A");
    EXPECT_EQ(started.str(), "SELECT 1 AND A");

    const std::vector<std::string> texts{"x", "y's"};
    auto escape = [](const std::string& inText) { return EscapeSqlString(inText); };
    EXPECT_EQ(JoinStrings("','", texts, escape), "x','y''s");
    EXPECT_EQ(JoinStrings("','", std::vector<std::string>{}, escape), "");
    EXPECT_EQ(JoinStrings(", ", std::set<std::string>{"b", "a"}, escape), "a, b");
}

namespace {

class PresetQueryRunTest : public DatabaseFixture
{
protected:
    PresetQueryRunTest() : mModel(DatabasePath(), mFolder.Path().string(), {"Tessary V2"})
    {
        Database& database = mModel.GetDatabase();
        EXPECT_EQ(database.execute("INSERT INTO Types_V2 VALUES (1, 'Lead'); INSERT INTO Subtypes_V2 VALUES (1, "
                                   "'Mono', 1); INSERT INTO Packs VALUES (1, 'Factory', 1); INSERT INTO "
                                   "Sound_Designers VALUES (1, 'Designer'); INSERT INTO Variations (key_id, "
                                   "instrument_id) VALUES (1, 13)"),
                  0);
        const std::pair<std::string_view, std::string_view> presets[] = {
            {"O'Brien Lead", ""},         {"100% Pad", ""},    {"100 Pads", ""}, {"a_b", ""}, {"axb", ""},
            {"Other", "made by o'brien"}, {"Plain", "nothing"}};
        for (const auto& [name, comment] : presets)
            EXPECT_EQ(database.execute("INSERT INTO Preset_Id (name, type_v2, subtype_v2, instrument_key, "
                                       "sound_designer, pack, comment, file_path, time_last_save) VALUES (?, 1, 1, 13, "
                                       "1, 1, ?, ?, '0')",
                                       {SqlValue(name), SqlValue(comment), SqlValue("Factory/" + std::string(name))}),
                      0);
        EXPECT_EQ(database.execute("INSERT INTO Featured (featured_idx, instrument_key, preset_key) SELECT 3, 12, "
                                   "key_id FROM Preset_Id WHERE name = 'axb'"),
                  0);
        mLayout = Query(database, "SELECT * FROM sqlite_master");
    }

    // The result query for a search, as the browser builds it: (name, rank) in result order.
    Rows Search(std::string_view inText)
    {
        SqlClause query = BuildSearchSelectHead(inText);
        query.mText += std::string(kPresetResultJoins) + "?" + std::string(kJoinAllowedFlag);
        query.mValues.emplace_back(13);
        std::ostringstream where;
        AppendWhereOrAnd(where, kVisiblePresetCondition);
        AppendWhereOrAnd(where, "search_found IS NOT NULL");
        query.mText += where.str() + PresetBrowserModel::BuildOrderByClause(false, false, 1, false, 3, false, true);
        Rows rows;
        EXPECT_EQ(mModel.GetDatabase().execute(query, CollectRows, &rows), 0) << query.Render();
        Rows names;
        for (const auto& row : rows)
        {
            EXPECT_EQ(row.size(), 28u);
            names.push_back({row.at(1), row.back()});
        }
        return names;
    }

    PresetBrowserModel mModel;
    Rows mLayout;
};

} // namespace

TEST_F(PresetQueryRunTest, SearchTextsRunBound)
{
    EXPECT_EQ(Search("O'Brien"), (Rows{{"O'Brien Lead", "1"}, {"Other", "2"}})) << "the quote matches itself";
    EXPECT_EQ(Search("100%"), (Rows{{"100 Pads", "1"}, {"100% Pad", "1"}})) << "\"%\" is a wildcard";
    EXPECT_EQ(Search("a_b"), (Rows{{"a_b", "1"}, {"axb", "1"}})) << "\"_\" is a wildcard";
    EXPECT_EQ(Search("'); DROP TABLE Preset_Id; --"), Rows{});
    EXPECT_EQ(Query(mModel.GetDatabase(), "SELECT * FROM sqlite_master"), mLayout);
    EXPECT_TRUE(mLog.Contains("LIKE '%o''brien%' THEN 1"));
}

TEST_F(PresetQueryRunTest, FeaturedJoinTakesOnlyTheGivenInstrument)
{
    for (const auto& [instrument, expected] : {std::pair{12, "3"}, std::pair{13, "NULL"}})
    {
        const std::string sql = "SELECT f.featured_idx" + std::string(kFromPresets) + std::string(kPresetResultJoins) +
                                std::to_string(instrument) + " WHERE pi.name = 'axb'";
        EXPECT_TRUE(sql.find("f.instrument_key = " + std::to_string(instrument)) != std::string::npos);
        EXPECT_EQ(Column(mModel.GetDatabase(), sql), (std::vector<std::string>{expected})) << instrument;
    }
}
