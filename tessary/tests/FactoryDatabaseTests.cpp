// The factory presets in the preset database, as a first instance fills it: a copy of the bundle's
// resources stands for a fresh installation, whose preset folder holds no database yet.

#include "BundleTestSupport.h"
#include "controller/gui/TessaryController.h"

#include "../../wrapperlib/tests/VST3/ControllerTestSupport.h"

#include "VST3/BaseController.h"

#include "basictools/Resources.h"
#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/Preset/PresetFiles.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/PresetBrowser/PresetDatabaseTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Velmora;
using JuceVelmoraLib::PresetBrowserController;
using JuceVelmoraLib::PresetDataId;
using Velmora::Testing::ScopedEnv;
using Velmora::Testing::TempFolder;
using Velmora::WrapperLib::Testing::PumpMessagesUntil;
namespace fs = std::filesystem;

namespace {

std::string Lower(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
    return inText;
}

// The identities of the factory files, read straight from the bundle.
std::vector<PresetDataId> FactoryIds()
{
    std::vector<PresetDataId> ids;
    const fs::path root = Tessary::Testing::BundleResources() / "preset" / "Tessary V2" / "Factory";
    for (const fs::directory_entry& bank : fs::directory_iterator(root))
        for (const fs::directory_entry& file : fs::directory_iterator(bank.path()))
        {
            PresetDataId id;
            EXPECT_TRUE(JuceVelmoraLib::ReadPresetId(file.path().string(), id, JuceVelmoraLib::kReadPresetMatchPlace));
            ids.push_back(id);
        }
    return ids;
}

// The rows of the browser's whole result list: each preset's name with its database key.
std::set<std::pair<std::string, int32_t>> ResultKeys(PresetBrowserController& ioBrowser)
{
    ioBrowser.SetSearchText("");
    ioBrowser.RefreshResultsNow();
    std::set<std::pair<std::string, int32_t>> keys;
    for (const JuceVelmoraLib::ResultRow& row : ioBrowser.GetModel()->mResultRows)
        keys.emplace(row.mId.mName, row.mPresetKey);
    return keys;
}

std::set<std::string> Names(const std::vector<PresetDataId>& inIds)
{
    std::set<std::string> names;
    for (const PresetDataId& id : inIds)
        names.insert(id.mName);
    return names;
}

class FactoryDatabase : public testing::Test
{
protected:
    FactoryDatabase()
    {
        // The binaries' folder is shared: the contents file finds the engine beside the resources.
        const fs::path bundle(Tessary::Testing::kBundlePath);
        fs::create_directories(mResources.parent_path());
        fs::create_directory_symlink(bundle / "Contents" / "x86_64-linux", mResources.parent_path() / "x86_64-linux");
        fs::copy(Tessary::Testing::BundleResources(), mResources, fs::copy_options::recursive);
        // As installed: without the database that other tests' instances wrote beside the content.
        for (const char* file : {"db.db3", "db.db3-wal", "db.db3-shm"})
            fs::remove(mResources / "preset" / file);
        Resources::GetInstance().AddNewResourcesPath(mResources.string());
    }

    ~FactoryDatabase() override { Close(); }

    // One instance, as a host makes it; its browser starts populating at once.
    PresetBrowserController& Open()
    {
        FUnknown* made = Tessary::TessaryController::CreateInstance(nullptr);
        mController = IPtr<WrapperLib::BaseController>(
            dynamic_cast<WrapperLib::BaseController*>(static_cast<Vst::IEditController*>(made)), false);
        mController->LoadResources("Tessary");
        EXPECT_EQ(mController->initialize(nullptr), kResultOk);
        JuceVelmoraLib::IPresetManager* presets = mController->GetPresetManager();
        if (presets == nullptr || !presets->HasPresetBrowserController())
            throw std::runtime_error("the instance has no preset browser");
        return *presets->GetPresetBrowserController();
    }

    void Close()
    {
        if (mController)
        {
            mController->terminate();
            mController = nullptr;
        }
    }

    // Until the population task has ended and the database says so.
    static bool WaitForPopulation(PresetBrowserController& ioBrowser)
    {
        return PumpMessagesUntil(
            [&]
            {
                std::string value;
                uint64_t stamp = 0;
                if (ioBrowser.HasPopulationTask() || ioBrowser.GetModel() == nullptr)
                    return false;
                ioBrowser.GetModel()->GetStatus("DBUpdate", value, stamp);
                return value == "0";
            },
            std::chrono::seconds(120));
    }

    TempFolder mFolder{"factory-database"};
    ScopedEnv mData{"XDG_DATA_HOME", (mFolder / "data").string()};
    const fs::path mResources = mFolder / "Tessary.vst3" / "Contents" / "Resources";
    WrapperLib::Testing::ScopedTestMessageThread mMessageThread;
    IPtr<WrapperLib::BaseController> mController;
};

// The first instance fills the database in the background from the factory folder; the browser
// then lists every factory preset, its type filter and its search give the rows the files
// describe, and a second start keeps the rows as they are.
TEST_F(FactoryDatabase, AFirstStartFillsTheBrowserFromTheFactoryFolderAndALaterOneKeepsItsRows)
{
    const std::vector<PresetDataId> factory = FactoryIds();
    ASSERT_GE(factory.size(), 64u);
    ASSERT_FALSE(fs::exists(mResources / "preset" / "db.db3"));

    PresetBrowserController& browser = Open();
    EXPECT_TRUE(browser.HasPopulationTask()) << "a plug-in populates on a task of its own";
    ASSERT_TRUE(WaitForPopulation(browser));

    const std::vector<PresetDataId> all = browser.GetPresets(2, PresetBrowserController::kAllInstruments);
    EXPECT_EQ(Names(all), Names(factory));

    std::set<std::string> basses;
    for (const PresetDataId& id : factory)
        if (id.mType == "Bass")
            basses.insert(id.mName);
    ASSERT_GE(basses.size(), 8u);
    EXPECT_EQ(Names(browser.GetPresetsByTypesAndPacks(2, "", 2, "Bass", PresetBrowserController::kAllInstruments, "", {},
                                                      false)),
              basses);

    const std::set<std::pair<std::string, int32_t>> rows = ResultKeys(browser);
    EXPECT_EQ(rows.size(), factory.size());

    browser.SetSearchText("pad");
    browser.RefreshResultsNow();
    std::set<std::string> found;
    for (const JuceVelmoraLib::ResultRow& row : browser.GetModel()->mResultRows)
        found.insert(row.mId.mName);
    std::set<std::string> named;
    for (const PresetDataId& id : factory)
        if (Lower(id.mName).find("pad") != std::string::npos)
            named.insert(id.mName);
    ASSERT_GE(named.size(), 4u);
    for (const std::string& name : named)
        EXPECT_THAT(found, testing::Contains(name)) << "every preset named for a pad is found";
    for (const PresetDataId& id : factory)
    {
        if (found.contains(id.mName))
        {
            EXPECT_TRUE(Lower(id.mName + " " + id.mType + " " + id.mSubtype + " " + id.mComment).find("pad") !=
                        std::string::npos)
                << id.mName << " is found without mentioning a pad";
        }
    }

    // The colour tags the factory files carry, and the playlist of eight copies in two songs.
    const fs::path factoryFolder = fs::canonical(mResources / "preset" / "Tessary V2" / "Factory");
    JuceVelmoraLib::PresetBrowserModel& model = *browser.GetModel();
    EXPECT_THAT(model.GetTagsOfPreset((factoryFolder / "Low End" / "Acid Line").string()),
                testing::UnorderedElementsAre("Red", "Yellow"));
    EXPECT_THAT(model.GetTagsOfPreset((factoryFolder / "Factory" / "Init").string()), testing::ElementsAre("Gray"));
    EXPECT_THAT(model.GetTagsOfPreset((factoryFolder / "Low End" / "Deep Sub").string()), testing::IsEmpty());
    EXPECT_THAT(model.GetPlaylistNames(std::to_string(Tessary::Testing::kProductKey)), testing::ElementsAre("Live Set"));
    {
        JuceVelmoraLib::Database database((mResources / "preset" / "db.db3").string(), 1000);
        EXPECT_EQ(JuceVelmoraLib::Testing::Query(
                      database, "SELECT s.name, COUNT(*) FROM Playlist_Presets pp INNER JOIN Playlist_Songs s ON "
                                "s.key_id = pp.song_key INNER JOIN Playlists_V2 p ON p.key_id = pp.playlist_key "
                                "WHERE p.name = 'Live Set' GROUP BY s.name ORDER BY s.name"),
                  (JuceVelmoraLib::Testing::Rows{{"Closer", "4"}, {"Opener", "4"}}));
    }
    Close();

    PresetBrowserController& again = Open();
    ASSERT_TRUE(WaitForPopulation(again));
    EXPECT_EQ(ResultKeys(again), rows) << "the same rows under the same keys";
}

} // namespace
