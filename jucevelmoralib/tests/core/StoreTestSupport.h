#pragma once

// A preset database with the catalogue tables, and pack records to fill it with.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/Store/CatalogueSource.h"
#include "jucevelmoralib/src/core/Store/CatalogueUpdate.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

// A pack with every field set; the hash is computed as a source would.
inline PresetPackInfo MakePack(int32_t inId, const std::string& inName)
{
    PresetPackInfo pack;
    pack.product_id = inId;
    pack.name = inName;
    pack.price = "$10";
    pack.base_price = "$10";
    pack.preset_count = 3;
    pack.icons_folder = "icons" + std::to_string(inId);
    pack.baseline = inName + " baseline";
    pack.description = inName + " description";
    pack.sound_designer = "Designer " + std::to_string(inId);
    pack.parents = {{7, "Bundle A"}};
    pack.preview_preset_names = {inName + " Preview"};
    pack.preset_names = {inName + " One", inName + " Two"};
    pack.genres = {{"Electronic", {"Ambient", "Techno"}}};
    pack.issued_on = boost::gregorian::date(2021, 3, 5);
    pack.demo_songs = {{"Song " + inName, "song.mp3", "demo", "https://example.invalid/" + std::to_string(inId)}};
    pack.hash = ComputePackHash(pack);
    return pack;
}

inline void Rehash(PresetPackInfo& ioPack)
{
    ioPack.hash = ComputePackHash(ioPack);
}

// The schema of a real browser controller's database, instrument 13.
class CatalogueFixture : public DatabaseFixture
{
protected:
    CatalogueFixture()
    {
        CLog::GetInstance().SetCategoryLevel("lumaket", CLog::kDebug);
        mBrowser.Initialize(false, false, false);
    }

    Database& Db() { return mBrowser.GetModel()->GetDatabase(); }
    void Update(const std::vector<PresetPackInfo>& inPacks) { UpdateCatalogue(Db(), 13, inPacks); }
    // Every link row of the product, "table:value" in a fixed order.
    std::vector<std::string> Links(int32_t inId)
    {
        const std::string id = std::to_string(inId);
        std::vector<std::string> links;
        for (const auto& name :
             Column(Db(), "SELECT name FROM Purchasable_Packs_Preview WHERE product_id=" + id + " ORDER BY name"))
            links.push_back("preview:" + name);
        for (const auto& name :
             Column(Db(), "SELECT name FROM Purchasable_Packs_Presets WHERE product_id=" + id + " ORDER BY name"))
            links.push_back("preset:" + name);
        for (const auto& name :
             Column(Db(), "SELECT sg.name FROM Purchasable_Packs_SubGenres l JOIN SubGenres sg ON sg.key_id = "
                          "l.subgenre_id WHERE l.product_id=" +
                              id + " ORDER BY sg.name"))
            links.push_back("subgenre:" + name);
        for (const auto& url : Column(Db(), "SELECT d.url FROM Purchasable_Packs_DemoSongs l JOIN Demo_Songs d ON "
                                            "d.key_id = l.song_id WHERE l.product_id=" +
                                                id + " ORDER BY d.url"))
            links.push_back("song:" + url);
        return links;
    }

    UsageRecorder mManager;
    PresetBrowserController mBrowser{DatabasePath(), &mManager, {"Tessary V2"}};
};

} // namespace Velmora::JuceVelmoraLib::Testing
