// The catalogue source: what a catalogue text may hold, the ZIP form and the icon paths.

#include "jucevelmoralib/tests/core/StoreTestSupport.h"
#include "ziptool/tests/ZipArchiveWriter.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

const char* const kPackJson = R"({"product_id": 12, "name": "Alpha", "price": "$5", "base_price": "$9",
  "is_free": false, "is_currently_free": true, "discount": "-40%", "preset_count": 64, "icons_folder": "alpha",
  "baseline": "Warm keys", "sound_designer": "Ann", "description": "It's long", "owned": true,
  "preview_presets": ["A1"], "presets": ["A1", "A2"], "parents": [{"id": 7, "name": "Bundle"}],
  "genres": {"Electronic": ["Ambient"]}, "issued_on": "2021 Mar 5",
  "demo_songs": [{"title": "Song", "file": "s.mp3", "description": "d", "url": "https://example.invalid/s"}]})";

std::string Catalogue(const std::string& inPacks)
{
    return R"({"packs": [)" + inPacks + "]}";
}

std::string WithField(const std::string& inField)
{
    std::string pack = kPackJson;
    pack.insert(pack.size() - 1, ", " + inField);
    return pack;
}

void WriteFile(const std::filesystem::path& inPath, const std::string& inBytes)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inBytes;
}

class CatalogueSource : public DatabaseFixture
{
protected:
    CatalogueSource() { CLog::GetInstance().SetCategoryLevel("lumaket", CLog::kDebug); }
    std::filesystem::path Store() const { return mFolder / "store"; }
};

TEST_F(CatalogueSource, AWellFormedRecordGivesEveryField)
{
    const auto packs = ParseCatalogue(Catalogue(kPackJson));
    ASSERT_TRUE(packs);
    ASSERT_EQ(packs->size(), 1u);
    const PresetPackInfo& pack = packs->front();
    EXPECT_EQ(pack.product_id, 12);
    EXPECT_EQ(pack.name, "Alpha");
    EXPECT_TRUE(pack.is_currently_free);
    EXPECT_TRUE(pack.owned);
    EXPECT_EQ(pack.preset_names, (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(pack.parents, (std::vector<PresetPackInfo::Parent>{{7, "Bundle"}}));
    EXPECT_EQ(pack.genres.at("Electronic"), std::set<std::string>{"Ambient"});
    EXPECT_EQ(FormatPackDate(pack.issued_on), "2021-03-05");
    ASSERT_EQ(pack.demo_songs.size(), 1u);
    EXPECT_EQ(pack.demo_songs[0].url, "https://example.invalid/s");
    // No hash given: one of the fields, which follows every field.
    EXPECT_EQ(pack.hash, ComputePackHash(pack));
    PresetPackInfo changed = pack;
    changed.demo_songs[0].title = "Other";
    EXPECT_NE(ComputePackHash(changed), ComputePackHash(pack));
    EXPECT_EQ(ParseCatalogue(Catalogue(WithField(R"("hash": -5)")))->front().hash, -5);
}

TEST_F(CatalogueSource, ALargeCatalogueIsReadWhole)
{
    // A long text and a long list in one pack, behind 20,000 packs: sizes are no reason to refuse.
    std::string presets;
    for (int i = 0; i < 20'000; ++i)
        presets += (i == 0 ? "\"P" : ", \"P") + std::to_string(i) + "\"";
    std::string packs = kPackJson;
    packs.replace(packs.find(R"("Warm keys")"), 11, "\"" + std::string(size_t{5} << 20, 'x') + "\"");
    packs.replace(packs.find(R"(["A1", "A2"])"), 12, "[" + presets + "]");
    for (int id = 100; id < 20'100; ++id)
        packs += R"(, {"product_id": )" + std::to_string(id) + R"(, "name": "Pack )" + std::to_string(id) + "\"}";
    const auto read = ParseCatalogue(Catalogue(packs));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 20'001u);
    EXPECT_EQ(read->front().baseline.size(), size_t{5} << 20);
    EXPECT_EQ(read->front().preset_names.size(), 20'000u);
    EXPECT_EQ(read->back().name, "Pack 20099");
}

TEST_F(CatalogueSource, AnythingBeyondTheRulesRefusesTheWholeCatalogue)
{
    struct Case
    {
        const char* mName;
        std::string mText;
        CatalogueLimits mLimits;
    };
    const Case cases[] = {
        {"an icons folder that climbs", Catalogue(WithField(R"("icons_folder": "../x")")), {}},
        {"an icons folder with a separator", Catalogue(WithField(R"("icons_folder": "a/b")")), {}},
        {"a hidden icons folder", Catalogue(WithField(R"("icons_folder": ".x")")), {}},
        {"a NUL in a text", Catalogue(WithField(R"("baseline": "a\u0000b")")), {}},
        {"a product id twice", Catalogue(std::string(kPackJson) + "," + kPackJson), {}},
        {"a date that does not exist", Catalogue(WithField(R"("issued_on": "2021-02-30")")), {}},
        {"a product id out of range", Catalogue(WithField(R"("product_id": 3000000000)")), {}},
        {"a name that is a number", Catalogue(WithField(R"("name": 5)")), {}},
        {"a parent name with the entry separator",
         Catalogue(WithField(R"("parents": [{"id": 1, "name": "a;b"}])")),
         {}},
        {"deep nesting", "{\"packs\": [" + std::string(100, '[') + std::string(100, ']') + "]}", {}},
        {"not JSON", "{\"packs\": [", {}},
        {"no pack list", R"({"pack": []})", {}},
    };
    for (const Case& c : cases)
    {
        mLog.Clear();
        EXPECT_FALSE(ParseCatalogue(c.mText, c.mLimits)) << c.mName;
        EXPECT_EQ(CountMessages(mLog, "Catalogue refused: "), 1u) << c.mName;
    }
}

TEST_F(CatalogueSource, TheLocalFileIsReadAndItsIconsLieBesideIt)
{
    LocalCatalogueSource source(Store());
    EXPECT_FALSE(source.ReadCatalogue());
    WriteFile(Store() / "catalogue.json", Catalogue(kPackJson));
    const auto packs = source.ReadCatalogue();
    ASSERT_TRUE(packs);
    EXPECT_EQ(packs->front().name, "Alpha");
    EXPECT_EQ(source.GetIconsRoot(), Store() / "icons");

    // A file that is not a catalogue is refused, with one line saying so.
    mLog.Clear();
    WriteFile(Store() / "catalogue.json", std::string(5u << 20, ' ') + "[" + Catalogue(kPackJson) + "]");
    EXPECT_FALSE(source.ReadCatalogue());
    EXPECT_EQ(CountMessages(mLog, "Catalogue refused: "), 1u);
}

TEST_F(CatalogueSource, AnArchiveIsUnpackedIntoPlaceAndABadOneChangesNothing)
{
    using Velmora::ZipTool::Testing::MakeRawZip;
    using Velmora::ZipTool::Testing::RawEntry;
    LocalCatalogueSource source(Store());
    WriteFile(Store() / "catalogue.zip",
              MakeRawZip({RawEntry("catalogue.json", Catalogue(kPackJson)), RawEntry("icons/alpha/12.png", "png")}));
    ASSERT_TRUE(source.ReadCatalogue());
    EXPECT_EQ(source.GetIconsRoot(), Store() / "unpacked" / "icons");
    EXPECT_TRUE(std::filesystem::exists(Store() / "unpacked" / "icons" / "alpha" / "12.png"));

    mLog.Clear();
    WriteFile(Store() / "catalogue.zip",
              MakeRawZip({RawEntry("catalogue.json", Catalogue(kPackJson)), RawEntry("../evil", "x")}));
    EXPECT_FALSE(source.ReadCatalogue());
    EXPECT_EQ(CountMessages(mLog, "Catalogue archive refused: "), 1u);
    EXPECT_FALSE(std::filesystem::exists(mFolder / "evil"));
    // The folder unpacked before stays, and no half-unpacked folder is left.
    EXPECT_TRUE(std::filesystem::exists(Store() / "unpacked" / "icons" / "alpha" / "12.png"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Store()))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST_F(CatalogueSource, IconPathsFallBackToTheDefaultAndStayUnderTheRoot)
{
    const std::filesystem::path root = mFolder / "icons";
    WriteFile(root / "alpha" / "12.png", "png");
    WriteFile(root / "beta" / "default.png", "png");
    WriteFile(mFolder / "12.png", "png");
    PresetPackShortInfo pack;
    pack.product_id = 12;
    struct Case
    {
        const char* mFolder;
        std::string mPath;
    };
    const Case cases[] = {{"alpha", (root / "alpha" / "12.png").string()},
                          {"beta", (root / "beta" / "default.png").string()},
                          {"gamma", ""},
                          {"", ""},
                          {"..", ""},
                          {"../icons/alpha", ""}};
    for (const Case& c : cases)
    {
        pack.icons_folder = c.mFolder;
        EXPECT_EQ(GetPackIconPath(pack, root), c.mPath) << c.mFolder;
    }
    pack.icons_folder = "alpha";
    EXPECT_EQ(GetPackIconPath(pack, {}), "");
}

} // namespace
