// The browser's lists and look-ups alone: they ask the browser's own operations, so a product's
// overrides of them apply, and without a database every one answers nothing rather than reach for it.

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLookups.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

using Names = std::vector<std::string>;

// A product's controller that answers the operations the look-ups build on in its own way.
class ProductBrowser : public PresetBrowserController
{
public:
    explicit ProductBrowser(const std::string& inPath) : PresetBrowserController(inPath, nullptr, {"Tessary V2"}) {}

    std::vector<std::string> GetBankNames(int inKind) override
    {
        mAsked.push_back("banks " + std::to_string(inKind));
        return {"Product Bank"};
    }
    std::string FindPresetFilePath(const PresetDataId& inId, bool /*inMatchFactory*/) override
    {
        return "/product/" + inId.mName;
    }
    bool PresetExists(const PresetDataId& inId, bool /*inCompareFactory*/) override
    {
        mAsked.push_back("exists " + inId.mName + " in " + inId.mBank);
        return true;
    }
    void GetCharacteristicsByType(std::map<std::string, std::vector<std::string>>& outByType) override
    {
        outByType = {{"Genre", {"Ambient", "Techno"}}, {"Mood", {"Dark"}}};
    }
    std::pair<std::string, std::string> BuildInstrumentScope(const std::vector<std::string>& /*inKeys*/,
                                                             bool inSkipSuperseded) override
    {
        mAsked.push_back(std::string("scope") + (inSkipSuperseded ? " skipping" : ""));
        return {std::string(), " pi.instrument_key = 5"};
    }
    void UpdateSmartFilledControllers(bool inRefilter) override
    {
        mAsked.push_back(std::string("filters") + (inRefilter ? " refiltered" : ""));
    }
    void RefreshActiveFilters() override { mAsked.push_back("active filters"); }

    std::vector<std::string> mAsked;
};

class Lookups : public DatabaseFixture
{
protected:
    ProductBrowser mBrowser{DatabasePath()};
    BrowserLookups mLookups{mBrowser};
};

} // namespace

TEST_F(Lookups, TheyAskTheBrowsersOwnOperationsSoAProductsOverridesApply)
{
    mBrowser.Initialize(false, false, false);
    Database& database = mBrowser.GetModel()->GetDatabase();
    mBrowser.GetModel()->UpsertInstrument(5);
    mBrowser.GetModel()->UpsertInstrument(13);
    ASSERT_EQ(database.execute(
                  "INSERT INTO Types_V2 VALUES (1, 'Lead'); INSERT INTO Subtypes_V2 VALUES (1, 'Mono', 1); "
                  "INSERT INTO Packs VALUES (1, 'Factory', 1); INSERT INTO Sound_Designers VALUES (1, 'Ann'); "
                  "INSERT INTO Variations (key_id, variation_idx, instrument_id) VALUES (101, 0, 5), (102, 0, 13); "
                  "INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, sound_designer, pack, "
                  "file_path, time_last_save, instrument_variation_key_id, mode, hide_in_browser) VALUES "
                  "(1, 'Five', 1, 1, 5, 1, 1, '/p/Five', '0', 101, 0, 0), "
                  "(2, 'Thirteen', 1, 1, 13, 1, 1, '/p/Thirteen', '0', 102, 0, 0)"),
              0);

    EXPECT_TRUE(mLookups.IsExistingBank("Product Bank"));
    EXPECT_FALSE(mLookups.IsExistingBank("Factory"));
    EXPECT_EQ(mBrowser.mAsked, (Names{"banks 1", "banks 1"})) << "the user banks, as the product lists them";

    PresetDataId id("Warm", "Factory", 0);
    EXPECT_EQ(mLookups.GetPresetFilePath(id, true), "/product/Warm");
    id.SetPlaylistPreset(3);
    EXPECT_EQ(mLookups.GetPresetFilePath(id, true), "") << "a playlist's own copy has no file of the library";

    Names names;
    mLookups.GetAllCharacteristicNames(names);
    EXPECT_EQ(names, (Names{"Ambient", "Techno", "Dark"}));

    // The browser's scope of instruments is the product's: here only instrument 5.
    mBrowser.mAsked.clear();
    const std::vector<PresetDataId> presets = mLookups.GetPresets(2, PresetBrowserController::kBrowserInstruments);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].mName, "Five");
    EXPECT_EQ(mBrowser.mAsked, Names{"scope skipping"});

    // A preset the product says is there already is not copied; the views follow all the same.
    mBrowser.mAsked.clear();
    PresetData preset;
    preset.mId = PresetDataId("Copied", "Elsewhere", 0);
    preset.mId.mInstrumentKey = 13;
    const std::string source = (mFolder.Path() / "Copied").string();
    ASSERT_TRUE(WritePresetFile(source, preset));
    const int before = mLookups.GetPresetCount();
    mLookups.CopyPresetsToBank("Product Bank", {source});
    EXPECT_EQ(mLookups.GetPresetCount(), before);
    mBrowser.mAsked.resize(std::min<size_t>(mBrowser.mAsked.size(), 4));
    EXPECT_EQ(mBrowser.mAsked,
              (Names{"banks 1", "exists Copied in Product Bank", "filters refiltered", "active filters"}));
}

TEST_F(Lookups, WithoutADatabaseEveryLookUpAnswersNothing)
{
    // No Initialize: the browser has no model.
    ASSERT_EQ(mBrowser.GetModel(), nullptr);
    const PresetDataId id("Warm", "Factory", 0);
    EXPECT_EQ(mLookups.GetVisibleBankNames(2, 2, PresetBrowserValues::kAllInstruments), Names{});
    EXPECT_EQ(mLookups.GetTypeNames(2, "", 2, PresetBrowserValues::kAllInstruments), Names{});
    EXPECT_TRUE(mLookups.GetPresets(2, PresetBrowserController::kBrowserInstruments).empty());
    EXPECT_TRUE(mLookups.GetPresetsByTypesAndPacks(2, "", 2, "", 13, "", {"Dark"}, true).empty());
    EXPECT_EQ(mLookups.GetPresetInfoByKey(1).mName, "");
    EXPECT_EQ(mLookups.FindPresetFilePath(id, true), "");
    EXPECT_FALSE(mLookups.PresetExists(id, true));
    EXPECT_FALSE(mLookups.PresetNameExists("Warm"));
    EXPECT_FALSE(mLookups.BankNameExists("Factory"));
    std::vector<std::pair<std::string, unsigned>> files{{"stale", 1}};
    mLookups.FindPresetFiles(files, "Warm", "", 0);
    EXPECT_TRUE(files.empty()) << "what the caller held is cleared";
    for (auto complete : {&BrowserLookups::CompletePresetNames, &BrowserLookups::CompleteBankNames})
    {
        Names completed{"stale"};
        (mLookups.*complete)(completed, "W", "", 0);
        EXPECT_EQ(completed, Names{});
    }
    Names instruments{"stale"};
    mLookups.CompleteInstrumentNames(instruments, "T", "", "");
    EXPECT_EQ(instruments, Names{});
    EXPECT_EQ(mLookups.StorePresetInDatabase(id, "/p/Warm", 0, true), 0u);
    EXPECT_EQ(mLookups.GetPresetPathByKey("1"), "");
    EXPECT_EQ(mLookups.GetPresetCount(), 0);
    EXPECT_EQ(mLookups.GetInstrumentPresetCount(), 0);
    EXPECT_EQ(mLookups.GetPresetsRoot(), GetPresetsFolder()) << "the product's presets folder";
    mLookups.CopyPresetsToBank("Product Bank", {"/p/Warm"});
    EXPECT_TRUE(mBrowser.mAsked.empty()) << "nothing to copy into, nothing to refresh";
    // The built-in vocabulary still answers.
    std::map<std::string, std::vector<std::string>> byType;
    mLookups.GetCharacteristicsByType(byType);
    EXPECT_FALSE(byType.empty());
}
