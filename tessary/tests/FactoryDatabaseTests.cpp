// The factory content as a first instance installs it and fills the preset database from it: a
// read-only copy of the bundle stands for a system installation and a fresh program-data folder for
// a new user. The bundle is only read; the presets folder under the user's data folder receives the
// factory files, the database and the user's own presets.

#include "BundleTestSupport.h"
#include "controller/gui/TessaryController.h"

#include "../../wrapperlib/tests/VST3/ControllerTestSupport.h"

#include "VST3/BaseController.h"

#include "basictools/Resources.h"
#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstanceInTheMaking.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/stat.h>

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

std::string ReadAll(const fs::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The bundle's factory folder, laid out as the presets folder.
fs::path FactoryContent(const fs::path& inResources)
{
    return inResources / "factory" / "preset";
}

// The identities of the factory files, read straight from the bundle.
std::vector<PresetDataId> FactoryIds()
{
    std::vector<PresetDataId> ids;
    const fs::path root = FactoryContent(Tessary::Testing::BundleResources()) / "Tessary V2" / "Factory";
    for (const fs::directory_entry& bank : fs::directory_iterator(root))
        for (const fs::directory_entry& file : fs::directory_iterator(bank.path()))
        {
            PresetDataId id;
            EXPECT_TRUE(JuceVelmoraLib::ReadPresetId(file.path().string(), id, JuceVelmoraLib::kReadPresetMatchPlace));
            ids.push_back(id);
        }
    return ids;
}

// Every entry below a folder: its relative path -> (size, modification time, inode; 0s for a folder).
using TreeEntry = std::tuple<uintmax_t, int64_t, ino_t>;
std::map<std::string, TreeEntry> Snapshot(const fs::path& inFolder)
{
    std::map<std::string, TreeEntry> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(inFolder))
    {
        struct stat status
        {
        };
        if (entry.is_symlink() || ::stat(entry.path().c_str(), &status) != 0 || S_ISDIR(status.st_mode))
        {
            tree[fs::relative(entry.path(), inFolder).string()] = {};
            continue;
        }
        tree[fs::relative(entry.path(), inFolder).string()] = {
            static_cast<uintmax_t>(status.st_size),
            static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec, status.st_ino};
    }
    return tree;
}

// The regular files of a snapshot, without their inodes: what a copy must reproduce.
std::map<std::string, std::pair<uintmax_t, int64_t>> Files(const std::map<std::string, TreeEntry>& inTree)
{
    std::map<std::string, std::pair<uintmax_t, int64_t>> files;
    for (const auto& [path, entry] : inTree)
        if (std::get<2>(entry) != 0)
            files[path] = {std::get<0>(entry), std::get<1>(entry)};
    return files;
}

// The result list queried again and complete. The worker's rows come within the browser's short
// wait on an idle machine; on a loaded one they come over later ticks of its timer, and until then
// the list holds only some rows, or none.
bool RefreshResults(PresetBrowserController& ioBrowser)
{
    ioBrowser.RefreshResultsNow();
    return PumpMessagesUntil([&] { return !ioBrowser.HasPendingQueries(); }, std::chrono::seconds(60));
}

// The rows of the browser's whole result list: each preset's name with its database key.
std::set<std::pair<std::string, int32_t>> ResultKeys(PresetBrowserController& ioBrowser)
{
    ioBrowser.SetSearchText("");
    EXPECT_TRUE(RefreshResults(ioBrowser)) << "the result list did not complete within a minute";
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
        // Installed as a system package is: nobody's to write.
        constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mResources))
            fs::permissions(entry.path(), kWrite, fs::perm_options::remove);
        fs::permissions(mResources, kWrite, fs::perm_options::remove);
        Resources::GetInstance().AddNewResourcesPath(mResources.string());
    }

    ~FactoryDatabase() override
    {
        Close();
        std::error_code ignored;
        fs::permissions(mResources, fs::perms::owner_write, fs::perm_options::add, ignored);
        for (fs::recursive_directory_iterator entry(mResources, ignored), end; !ignored && entry != end;
             entry.increment(ignored))
            fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }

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

// The first instance installs the factory content into the user's presets folder and fills the
// database from it in the background, beside a preset the user already had there; the browser then
// lists every factory preset and the user's, its type filter and its search give the rows the files
// describe. A second start copies nothing and keeps the rows under the same keys; the user's file
// is never touched, and nothing is ever written into the (read-only) bundle.
TEST_F(FactoryDatabase, AFirstStartInstallsTheFactoryContentAndFillsTheBrowserALaterOneCopiesNothing)
{
    const std::vector<PresetDataId> factory = FactoryIds();
    ASSERT_GE(factory.size(), 64u);
    const std::map<std::string, TreeEntry> bundle = Snapshot(mResources);
    ASSERT_FALSE(fs::exists(mResources / "preset")) << "the bundle would be the presets folder";
    const fs::path presets = JuceVelmoraLib::GetPresetsFolder();
    ASSERT_EQ(presets, mFolder / "data" / "Velmora" / "Presets");
    ASSERT_FALSE(fs::exists(presets / "Tessary V2"));
    // A preset of the user's own, already in the presets folder (saved with an older version).
    JuceVelmoraLib::PresetData mine;
    ASSERT_TRUE(JuceVelmoraLib::ReadPresetFile(
        (FactoryContent(mResources) / "Tessary V2" / "Factory" / "Factory" / "Init").string(), mine, 0));
    mine.mId.mName = "My Lead";
    mine.mId.mBank = "Mine";
    mine.mId.mFactory = false;
    const fs::path minePath = presets / "Tessary V2" / "User" / "Mine" / "My Lead";
    fs::create_directories(minePath.parent_path());
    ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(minePath.string(), mine));
    const std::string mineBefore = ReadAll(minePath);

    PresetBrowserController& browser = Open();
    EXPECT_TRUE(browser.HasPopulationTask()) << "a plug-in populates on a task of its own";
    ASSERT_TRUE(WaitForPopulation(browser));
    const std::map<std::string, TreeEntry> installed = Snapshot(presets);
    {
        std::map<std::string, std::pair<uintmax_t, int64_t>> copies = Files(installed);
        std::map<std::string, std::pair<uintmax_t, int64_t>> shipped = Files(Snapshot(FactoryContent(mResources)));
        for (auto* files : {&copies, &shipped})
            std::erase_if(*files,
                          [](const auto& inFile)
                          {
                              // The tag and playlist files are rewritten when the product files them; the
                              // database is the plug-in's.
                              return inFile.first.ends_with(".json") || inFile.first.starts_with("db.db3");
                          });
        copies.erase("Tessary V2/User/Mine/My Lead");
        std::vector<std::string> differing;
        for (const auto& [path, file] : shipped)
            if (const auto copy = copies.find(path); copy == copies.end() || copy->second != file)
                differing.push_back(path);
        for (const auto& [path, file] : copies)
            if (!shipped.contains(path))
                differing.push_back(path);
        EXPECT_THAT(differing, testing::IsEmpty()) << "every factory preset and playlist copy, with its time";
        for (const PresetDataId& id : factory)
            EXPECT_TRUE(fs::is_regular_file(presets / "Tessary V2" / "Factory" / id.mBank / id.mName)) << id.mName;
        for (const char* tag : {"Red", "Gray", "Yellow"})
            EXPECT_TRUE(fs::is_regular_file(presets / "Shared" / "Tags" / (std::string(tag) + ".json"))) << tag;
        EXPECT_TRUE(fs::is_regular_file(presets / "Tessary V2" / "Playlists" / "Live Set" / "Live Set.json"));
    }
    EXPECT_EQ(ReadAll(minePath), mineBefore) << "the user's preset is left as it was";

    std::vector<PresetDataId> all = browser.GetPresets(2, PresetBrowserController::kAllInstruments);
    const auto user =
        std::find_if(all.begin(), all.end(), [](const PresetDataId& inId) { return inId.mName == "My Lead"; });
    ASSERT_NE(user, all.end()) << "the user's preset is listed beside the factory ones";
    EXPECT_FALSE(user->mFactory);
    all.erase(user);
    EXPECT_EQ(Names(all), Names(factory));

    std::set<std::string> basses;
    for (const PresetDataId& id : factory)
        if (id.mType == "Bass")
            basses.insert(id.mName);
    ASSERT_GE(basses.size(), 8u);
    EXPECT_EQ(Names(browser.GetPresetsByTypesAndPacks(2, "", 2, "Bass", PresetBrowserController::kAllInstruments, "",
                                                      {}, false)),
              basses);

    const std::set<std::pair<std::string, int32_t>> rows = ResultKeys(browser);
    EXPECT_EQ(rows.size(), factory.size() + 1);

    browser.SetSearchText("pad");
    ASSERT_TRUE(RefreshResults(browser));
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

    // The colour tags the factory files carry, and the playlist of eight copies in two songs, made as
    // the playlist editor makes its copies: hidden from the lists, in the user's bank, under
    // identifiers of four groups of four lower-case hexadecimal digits.
    const fs::path factoryFolder = fs::canonical(presets / "Tessary V2" / "Factory");
    JuceVelmoraLib::PresetBrowserModel& model = *browser.GetModel();
    EXPECT_THAT(model.GetTagsOfPreset((factoryFolder / "Low End" / "Acid Line").string()),
                testing::UnorderedElementsAre("Red", "Yellow"));
    EXPECT_THAT(model.GetTagsOfPreset((factoryFolder / "Factory" / "Init").string()), testing::ElementsAre("Gray"));
    EXPECT_THAT(model.GetTagsOfPreset((factoryFolder / "Low End" / "Deep Sub").string()), testing::IsEmpty());
    EXPECT_THAT(model.GetPlaylistNames(std::to_string(Tessary::Testing::kProductKey)),
                testing::ElementsAre("Live Set"));
    {
        JuceVelmoraLib::Database database((presets / "db.db3").string(), 1000);
        const std::string hex4 = "[0-9a-f][0-9a-f][0-9a-f][0-9a-f]";
        EXPECT_EQ(
            JuceVelmoraLib::Testing::Query(
                database, "SELECT s.name, COUNT(*), SUM(pi.hide_in_browser), GROUP_CONCAT(DISTINCT k.name), "
                          "SUM(pp.uuid GLOB '" +
                              hex4 + "-" + hex4 + "-" + hex4 + "-" + hex4 +
                              "') FROM Playlist_Presets pp INNER JOIN Playlist_Songs s ON "
                              "s.key_id = pp.song_key INNER JOIN Playlists_V2 p ON p.key_id = pp.playlist_key "
                              "INNER JOIN Preset_Id pi ON pi.key_id = pp.preset_key INNER JOIN Packs k ON "
                              "k.key_id = pi.pack WHERE p.name = 'Live Set' GROUP BY s.name ORDER BY s.name"),
            (JuceVelmoraLib::Testing::Rows{{"Closer", "4", "4", "User", "4"}, {"Opener", "4", "4", "User", "4"}}));
    }
    Close();
    EXPECT_EQ(Snapshot(mResources), bundle) << "nothing is written into the bundle";

    PresetBrowserController& again = Open();
    ASSERT_TRUE(WaitForPopulation(again));
    EXPECT_EQ(ResultKeys(again), rows) << "the same rows under the same keys";
    Close();

    const std::map<std::string, TreeEntry> after = Snapshot(presets);
    for (const auto& [path, entry] : installed)
        if (path.rfind("db.db3", 0) != 0)
        {
            const auto kept = after.find(path);
            ASSERT_NE(kept, after.end()) << path;
            EXPECT_EQ(kept->second, entry) << path << " was written again";
        }
    EXPECT_EQ(ReadAll(minePath), mineBefore) << "the user's preset is left as it was";
    EXPECT_EQ(Snapshot(mResources), bundle) << "nothing is written into the bundle";
}

// The automatable parameters' values: what the instance plays.
std::map<Vst::ParamID, Vst::ParamValue> AutomatableValues(WrapperLib::BaseController& inController)
{
    std::map<Vst::ParamID, Vst::ParamValue> values;
    for (int32 index = 0; index < inController.getParameterCount(); ++index)
    {
        Vst::ParameterInfo info{};
        if (inController.getParameterInfo(index, info) == kResultOk &&
            (info.flags & Vst::ParameterInfo::kCanAutomate) != 0)
            values[info.id] = inController.getParamNormalized(info.id);
    }
    return values;
}

// The host's thread installs nothing: while another instance holds the library's lock, a first
// start's initialize returns with no factory file copied yet, its first state read from the bundle,
// the same as a start on an installed folder plays. Once the lock is free the library's task
// installs every factory file and lists every factory preset.
TEST_F(FactoryDatabase, AFirstStartPlaysTheBundlesDefaultWhileTheLibraryWaitsAndInstallsItAfter)
{
    const std::vector<PresetDataId> factory = FactoryIds();
    const fs::path presets = JuceVelmoraLib::GetPresetsFolder();
    fs::create_directories(presets);
    JuceVelmoraLib::DatabaseFileLock other;
    const std::atomic<bool> never{false};
    ASSERT_EQ(other.Acquire((presets / "db.db3").string(), never), JuceVelmoraLib::DatabaseFileLock::Result::kLocked);

    PresetBrowserController& browser = Open();
    const std::map<Vst::ParamID, Vst::ParamValue> first = AutomatableValues(*mController);
    EXPECT_FALSE(fs::exists(presets / "Tessary V2")) << "no factory file is copied before the lock is had";
    EXPECT_EQ(browser.GetLibraryState(), PresetBrowserController::LibraryState::kPreparing);

    other.Release();
    ASSERT_TRUE(WaitForPopulation(browser));
    for (const PresetDataId& id : factory)
        EXPECT_TRUE(fs::is_regular_file(presets / "Tessary V2" / "Factory" / id.mBank / id.mName)) << id.mName;
    EXPECT_EQ(Names(browser.GetPresets(2, PresetBrowserController::kAllInstruments)), Names(factory));
    Close();

    Open();
    EXPECT_EQ(AutomatableValues(*mController), first) << "the installed default plays the same";
    EXPECT_FALSE(first.empty());
}

// While the host makes a later instance (made, not played yet), the first instance's library task
// copies nothing: on one core, its steps would take the host's thread's time. Once the later one
// has gone past its limit without playing, the task installs and lists everything all the same.
TEST_F(FactoryDatabase, AFirstStartsLibraryWaitsWhileTheHostMakesALaterInstanceAndCompletesAfter)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<PresetDataId> factory = FactoryIds();
    const fs::path presets = JuceVelmoraLib::GetPresetsFolder();
    fs::create_directories(presets);
    // The lock keeps the first task from starting before the later instance exists.
    JuceVelmoraLib::DatabaseFileLock other;
    const std::atomic<bool> never{false};
    ASSERT_EQ(other.Acquire((presets / "db.db3").string(), never), JuceVelmoraLib::DatabaseFileLock::Result::kLocked);
    PresetBrowserController& browser = Open();

    const Clock::time_point made = Clock::now();
    IPtr<FUnknown> later(Tessary::TessaryController::CreateInstance(nullptr), false);
    ASSERT_TRUE(later);
    other.Release();
    // Time for the task to take the lock (asked every 10 ms) and, were it not waiting, copy a file.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // A loaded machine may have let the later instance's limit pass already.
    const bool underWay = Clock::now() < made + JuceVelmoraLib::InstanceInTheMaking::kLimit;
    const bool copied = fs::exists(presets / "Tessary V2");
    if (underWay)
        EXPECT_FALSE(copied) << "a factory file was copied while the host was making an instance";

    ASSERT_TRUE(WaitForPopulation(browser));
    for (const PresetDataId& id : factory)
        EXPECT_TRUE(fs::is_regular_file(presets / "Tessary V2" / "Factory" / id.mBank / id.mName)) << id.mName;
    EXPECT_EQ(Names(browser.GetPresets(2, PresetBrowserController::kAllInstruments)), Names(factory));
}

// An instance that ends at once, while its task may still be installing or filling: the task stops
// cleanly, no half-written file is left, and the next start installs and lists every factory preset.
TEST_F(FactoryDatabase, AnInstanceThatEndsAtOnceLeavesTheNextStartACompleteLibrary)
{
    const std::vector<PresetDataId> factory = FactoryIds();
    const fs::path presets = JuceVelmoraLib::GetPresetsFolder();
    Open();
    Close();
    if (fs::exists(presets))
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(presets))
            EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path() << " left half written";

    PresetBrowserController& again = Open();
    ASSERT_TRUE(WaitForPopulation(again));
    for (const PresetDataId& id : factory)
        EXPECT_TRUE(fs::is_regular_file(presets / "Tessary V2" / "Factory" / id.mBank / id.mName)) << id.mName;
    EXPECT_EQ(Names(again.GetPresets(2, PresetBrowserController::kAllInstruments)), Names(factory));
}

} // namespace
