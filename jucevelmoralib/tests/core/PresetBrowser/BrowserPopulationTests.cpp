// The population alone, on the flags and sides it is given: the scan writes new files through the
// browser's own row writer and stops at its stop flag; the steps raise the refresh flag and hand
// the playlist copies they found to the playlist side of the sides given.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserPopulation.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kInstruments{"Tessary V2"};

class Reader : public IPresetManager
{
};

// Records the rows the scan asks the browser to write.
class RecordingBrowser : public PresetBrowserController
{
public:
    RecordingBrowser(const std::string& inPath, IPresetManager* inManager)
        : PresetBrowserController(inPath, inManager, kInstruments)
    {
    }
    int addPresetFromFile(const PresetDataId& inId, const std::string& inPath, NameTables& ioNames,
                          int64_t inModificationTime, bool inUseTransaction, bool inHidden) override
    {
        mWritten.push_back(fs::path(inPath).filename().string());
        return PresetBrowserController::addPresetFromFile(inId, inPath, ioNames, inModificationTime, inUseTransaction,
                                                          inHidden);
    }
    std::vector<std::string> mWritten;
};

struct RecordingPlaylists : NeutralPlaylistSide
{
    void RemovePlaylistsWithoutFile() override { ++mCleaned; }
    void AddFoundSongPresets(std::vector<FoundPlaylist> inPlaylists) override
    {
        std::move(inPlaylists.begin(), inPlaylists.end(), std::back_inserter(mFound));
    }
    int mCleaned = 0;
    std::vector<FoundPlaylist> mFound;
};

class BrowserPopulationAlone : public DatabaseFixture
{
protected:
    BrowserPopulationAlone() { mBrowser.Initialize(false, false, false); }

    fs::path Product(const std::string& inRelative) const { return mFolder / "Tessary V2" / inRelative; }
    void WritePreset(const std::string& inRelative, const std::string& inBank, bool inFactory)
    {
        PresetData preset;
        preset.mId = PresetDataId(fs::path(inRelative).filename().string(), inBank, 0);
        preset.mId.mFactory = inFactory;
        preset.mId.mInstrumentKey = static_cast<int32_t>(kProductInstrumentKey);
        preset.mId.mType = "Bass";
        preset.mId.mSubtype = "Sub";
        fs::create_directories(Product(inRelative).parent_path());
        ASSERT_TRUE(WritePresetFile(Product(inRelative).string(), preset));
    }
    size_t RowCount()
    {
        BrowserPopulation::KnownPresets known;
        mPopulation.LoadKnownPresets(known, BrowserPopulation::kAllInstruments);
        return known.size();
    }

    Reader mReader;
    RecordingBrowser mBrowser{DatabasePath(), &mReader};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mRefreshPending{false};
    BrowserSides mSides;
    BrowserPopulation mPopulation{mBrowser, mStop, mRefreshPending, mSides};
};

} // namespace

TEST_F(BrowserPopulationAlone, TheScanWritesNewFilesThroughTheBrowsersRowWriterAndStopsAtItsFlag)
{
    WritePreset("User/Mine/Solo", "Mine", false);
    WritePreset("Factory/Core/Pad", "Core", true);
    BrowserPopulation::KnownPresets known;
    mPopulation.LoadKnownPresets(known, BrowserPopulation::kAllInstruments);
    EXPECT_TRUE(mPopulation.ProcessPresetsFiles(mFolder / "Tessary V2", known, "", false, nullptr));
    std::sort(mBrowser.mWritten.begin(), mBrowser.mWritten.end());
    EXPECT_EQ(mBrowser.mWritten, (std::vector<std::string>{"Pad", "Solo"})) << "a product's row writer applies";
    EXPECT_EQ(RowCount(), 2u);

    // The flag it was given, not the browser's own, stops the next scan before it reads a file.
    WritePreset("User/Mine/Later", "Mine", false);
    mStop.store(true);
    known.clear();
    mPopulation.LoadKnownPresets(known, BrowserPopulation::kAllInstruments);
    EXPECT_FALSE(mPopulation.ProcessPresetsFiles(mFolder / "Tessary V2", known, "", false, nullptr));
    EXPECT_EQ(mBrowser.mWritten.size(), 2u);
    EXPECT_EQ(RowCount(), 2u);
}

TEST_F(BrowserPopulationAlone, TheStepsAskForARefreshAndHandThePlaylistCopiesToTheSidesGiven)
{
    auto playlists = std::make_unique<RecordingPlaylists>();
    RecordingPlaylists& recorded = *playlists;
    mSides.SetPlaylists(std::move(playlists), false);
    WritePreset("User/Mine/Solo", "Mine", false);
    WritePreset("Playlists/Gig/Opener/Mine/Copy", "Mine", false);

    mPopulation.RunSteps();
    EXPECT_TRUE(mRefreshPending.load()) << "the message thread shows what was added";
    EXPECT_EQ(recorded.mCleaned, 1);
    ASSERT_EQ(recorded.mFound.size(), 1u);
    EXPECT_EQ(recorded.mFound[0].mName, "Gig");
    ASSERT_EQ(recorded.mFound[0].mSongs.size(), 1u);
    EXPECT_EQ(recorded.mFound[0].mSongs[0].first, "Opener");
    ASSERT_EQ(recorded.mFound[0].mSongs[0].second.size(), 1u);
    EXPECT_EQ(recorded.mFound[0].mSongs[0].second[0].first, "Mine");
    EXPECT_EQ(RowCount(), 2u) << "the copy has its row before the playlist side hears of it";

    // A second run finds nothing new.
    mRefreshPending.store(false);
    mPopulation.RunSteps();
    EXPECT_FALSE(mRefreshPending.load());
}
