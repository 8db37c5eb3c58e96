// The catalogue records as the row readers fill them, and the catalogue update over a real database.

#include "jucevelmoralib/tests/core/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <unordered_map>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

// A details row as the pack-details query gives it: 15 columns, NULL where the text is null.
PresetPackInfo ReadDetails(const char* inDate, const char* inParents, int inColumns = 15)
{
    std::array<const char*, 15> texts = {"Pack",    "Desc", "$5", "$9",   "1", "12",  "icons", "42",
                                         inParents, "Line", "0",  "-10%", "1", "Ann", inDate};
    PresetPackInfo pack;
    ReadPackDetailsRow(&pack, inColumns, const_cast<char**>(texts.data()), nullptr);
    return pack;
}

TEST_F(CatalogueFixture, IssueDatesReadAlikeInEveryWrittenFormAndBadOnesAreLogged)
{
    struct Case
    {
        const char* mText;
        bool mValid;
    };
    const Case cases[] = {
        {"2021-03-05", true},   {"2021/3/5", true},         {"2021 Mar 5", true}, {"2021.march.5, extra", true},
        {"2021-02-30", false},  {"not-a-date-time", false}, {"2021-03", false},   {"", false},
        {"67557-03-05", false}, {"2021-65539-05", false}};
    for (const Case& c : cases)
    {
        mLog.Clear();
        const PresetPackInfo pack = ReadDetails(c.mText, "");
        if (c.mValid)
            EXPECT_EQ(FormatPackDate(pack.issued_on), "2021-03-05") << c.mText;
        else
        {
            EXPECT_TRUE(pack.issued_on.is_not_a_date()) << c.mText;
            EXPECT_TRUE(mLog.Contains(std::string("Invalid value for the field 'issued_on' of the pack 42: ") +
                                      c.mText + " is not a date."))
                << c.mText;
        }
        // The rest of the record is read either way.
        EXPECT_EQ(pack.name, "Pack");
        EXPECT_TRUE(pack.is_free);
        EXPECT_EQ(pack.product_id, 42);
        EXPECT_EQ(pack.sound_designer, "Ann");
    }
}

TEST_F(CatalogueFixture, ParentsAreSplitAndSortedByName)
{
    using Parents = std::vector<PresetPackInfo::Parent>;
    struct Case
    {
        const char* mText;
        Parents mParents;
    };
    const Case cases[] = {
        {"12,Bundle B;7,Bundle A", {{7, "Bundle A"}, {12, "Bundle B"}}},
        {"12", {{12, ""}}},
        {"", {{0, ""}}},
        {"3,Solo,ignored", {{3, "Solo"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDetails("2021-03-05", c.mText).parents, c.mParents) << c.mText;
    EXPECT_EQ(FormatPackParents({{7, "Bundle A"}, {12, "Bundle B"}}), "7,Bundle A;12,Bundle B");
}

TEST_F(CatalogueFixture, ReadersSkipShortRowsAndResolveRepeatsAsDocumented)
{
    EXPECT_TRUE(ReadDetails("2021-03-05", "", 14).name.empty());

    std::unordered_map<std::string, PresetPackShortInfo> table;
    std::array<const char*, 11> first = {"A", "$1", "$2", "0", "1", "4", "f", "5", "b", "", "1"};
    std::array<const char*, 11> second = {"A", "$9", "$9", "1", "0", "8", "g", "6", "c", "", "0"};
    ReadPackSummaryRow(&table, 11, const_cast<char**>(first.data()), nullptr);
    ReadPackSummaryRow(&table, 11, const_cast<char**>(second.data()), nullptr);
    ReadPackSummaryRow(&table, 10, const_cast<char**>(second.data()), nullptr);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table["A"].price, "$1");
    EXPECT_EQ(table["A"].product_id, 5);
    EXPECT_TRUE(table["A"].is_new);
    std::array<const char*, 2> count = {"17", "A"};
    std::array<const char*, 2> unknown = {"3", "Z"};
    ReadInstalledPresetCountRow(&table, 2, const_cast<char**>(count.data()), nullptr);
    ReadInstalledPresetCountRow(&table, 2, const_cast<char**>(unknown.data()), nullptr);
    EXPECT_EQ(table["A"].local_preset_count, 17);
    EXPECT_EQ(table.size(), 1u);

    std::unordered_map<int32_t, int64_t> hashes;
    std::array<const char*, 2> h1 = {"5", "-9000000000"};
    std::array<const char*, 2> h2 = {"5", "  +12abc"};
    ReadPackHashRow(&hashes, 2, const_cast<char**>(h1.data()), nullptr);
    EXPECT_EQ(hashes[5], -9000000000);
    ReadPackHashRow(&hashes, 2, const_cast<char**>(h2.data()), nullptr);
    EXPECT_EQ(hashes[5], 12);
}

TEST_F(CatalogueFixture, GetOrAddKeyIdAddsAQuotedNameOnceAndFindsIt)
{
    const std::string first = GetOrAddKeyId(Db(), "Genres", "name", "Rock'n Roll", {{"name", "Rock'n Roll"}});
    const std::string again = GetOrAddKeyId(Db(), "Genres", "name", "Rock'n Roll", {{"name", "Rock'n Roll"}});
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, again);
    EXPECT_EQ(Column(Db(), "SELECT name FROM Genres"), std::vector<std::string>{"Rock'n Roll"});
    // Without column values nothing is added.
    EXPECT_EQ(GetOrAddKeyId(Db(), "Genres", "name", "Jazz", {}), "");
}

TEST_F(CatalogueFixture, NewPacksAreStoredWithTheirLinksAndQuotesIntact)
{
    PresetPackInfo quoted = MakePack(-4, "O'Neil Keys");
    quoted.description = "It's 'quoted'";
    quoted.issued_on = boost::gregorian::date();
    Rehash(quoted);
    Update({MakePack(1, "Alpha"), quoted});

    EXPECT_EQ(Query(Db(), "SELECT product_id, name, description, issued_on, is_new, parents, price FROM "
                          "Purchasable_Packs ORDER BY product_id"),
              (Rows{{"-4", "O'Neil Keys", "It's 'quoted'", "not-a-date-time", "1", "7,Bundle A", "$10"},
                    {"1", "Alpha", "Alpha description", "2021-03-05", "1", "7,Bundle A", "$10"}}));
    EXPECT_EQ(Links(-4), (std::vector<std::string>{"preview:O'Neil Keys Preview", "preset:O'Neil Keys One",
                                                   "preset:O'Neil Keys Two", "subgenre:Ambient", "subgenre:Techno",
                                                   "song:https://example.invalid/-4"}));
    EXPECT_EQ(Column(Db(), "SELECT name FROM Genres"), std::vector<std::string>{"Electronic"});
    EXPECT_TRUE(mLog.Contains("Add packs 1 -4"));
}

TEST_F(CatalogueFixture, EqualHashesWriteNothing)
{
    Update({MakePack(1, "Alpha"), MakePack(2, "Beta")});
    // A change behind the update's back shows whether anything is written again.
    ASSERT_EQ(Db().execute("UPDATE Purchasable_Packs SET description='kept', is_new=0;"
                           "DELETE FROM Purchasable_Packs_Presets WHERE product_id=1;"),
              0);
    mLog.Clear();
    Update({MakePack(2, "Beta"), MakePack(1, "Alpha")});
    EXPECT_EQ(Column(Db(), "SELECT description FROM Purchasable_Packs"), (std::vector<std::string>{"kept", "kept"}));
    EXPECT_EQ(Links(1), (std::vector<std::string>{"preview:Alpha Preview", "subgenre:Ambient", "subgenre:Techno",
                                                  "song:https://example.invalid/1"}));
    for (const char* line : {"Update packs", "Add packs", "Delete packs", "Hash not computed"})
        EXPECT_EQ(CountMessages(mLog, line), 0u) << line;
}

TEST_F(CatalogueFixture, ChangedPacksAreRewrittenKeepingTheirNewMarkAndLosingStaleLinks)
{
    PresetPackInfo alpha = MakePack(1, "Alpha");
    Update({alpha, MakePack(2, "Beta")});
    ASSERT_EQ(Db().execute("UPDATE Purchasable_Packs SET is_new=0 WHERE product_id=1"), 0);

    alpha.preview_preset_names.clear();
    alpha.genres = {{"Electronic", {}}, {"Rock", {"Indie"}}};
    alpha.demo_songs.push_back({"Second", "", "", "https://example.invalid/second"});
    alpha.demo_songs.erase(alpha.demo_songs.begin());
    alpha.description = "new text";
    Rehash(alpha);
    mLog.Clear();
    Update({alpha, MakePack(2, "Beta")});

    EXPECT_EQ(Query(Db(), "SELECT description, is_new FROM Purchasable_Packs WHERE product_id=1"),
              (Rows{{"new text", "0"}}));
    EXPECT_EQ(Links(1), (std::vector<std::string>{"preset:Alpha One", "preset:Alpha Two", "subgenre:Indie",
                                                  "song:https://example.invalid/second"}));
    EXPECT_EQ(CountMessages(mLog, "Update packs 1"), 1u);
    EXPECT_EQ(CountMessages(mLog, "No subgenre found for the genre Electronic from the preset pack Alpha (product "
                                  "ID : 1)"),
              1u);
    // The other pack is untouched.
    EXPECT_EQ(Links(2).size(), 6u);
}

TEST_F(CatalogueFixture, APackWithoutHashIsRewrittenEveryTimeAndLogged)
{
    PresetPackInfo pack = MakePack(1, "Alpha");
    pack.hash.reset();
    Update({pack});
    mLog.Clear();
    Update({pack});
    EXPECT_EQ(CountMessages(mLog, "Hash not computed for Preset Pack Alpha"), 1u);
    EXPECT_EQ(CountMessages(mLog, "Update packs 1"), 1u);
    EXPECT_EQ(Column(Db(), "SELECT hash FROM Purchasable_Packs"), std::vector<std::string>{"0"});
}

TEST_F(CatalogueFixture, AnEmptyListDeletesEveryPackAndItsLinksOfThisInstrumentOnly)
{
    Update({MakePack(1, "Alpha"), MakePack(2, "Beta")});
    ASSERT_EQ(Db().execute("INSERT INTO Purchasable_Packs (product_id, instrument_id, name, baseline, description) "
                           "VALUES (9, 14, 'Other', '', '')"),
              0);
    mLog.Clear();
    Update({});
    EXPECT_EQ(CountMessages(mLog, "Delete packs "), 1u);
    EXPECT_EQ(Column(Db(), "SELECT name FROM Purchasable_Packs"), std::vector<std::string>{"Other"});
    EXPECT_TRUE(Links(1).empty());
    EXPECT_TRUE(Links(2).empty());

    // A product id that comes back starts without the links it had before.
    PresetPackInfo back = MakePack(1, "Alpha");
    back.preview_preset_names.clear();
    back.demo_songs.clear();
    Rehash(back);
    Update({back});
    EXPECT_EQ(Links(1), (std::vector<std::string>{"preset:Alpha One", "preset:Alpha Two", "subgenre:Ambient",
                                                  "subgenre:Techno"}));
}

TEST_F(CatalogueFixture, ANameRepeatedInOneRecordCostsNoOtherLink)
{
    PresetPackInfo repeated = MakePack(1, "Alpha");
    repeated.preview_preset_names = {"Same", "Same"};
    repeated.preset_names = {"Twice", "Twice"};
    Rehash(repeated);
    Update({repeated, MakePack(2, "Beta")});
    EXPECT_EQ(Links(1), (std::vector<std::string>{"preview:Same", "preset:Twice", "subgenre:Ambient", "subgenre:Techno",
                                                  "song:https://example.invalid/1"}));
    EXPECT_EQ(Links(2).size(), 6u);
}

TEST_F(CatalogueFixture, ManyPacksAreStoredAcrossTheStatementLimit)
{
    std::vector<PresetPackInfo> packs;
    for (int32_t id = 1; id <= 1200; ++id)
        packs.push_back(MakePack(id, "Pack " + std::to_string(id)));
    Update(packs);
    EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM Purchasable_Packs"), std::vector<std::string>{"1200"});
    EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM Purchasable_Packs_Presets"), std::vector<std::string>{"2400"});
}

} // namespace
