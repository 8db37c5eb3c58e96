// The message thread's side of a restore on its own, over a controller as initialisation leaves it:
// the record loads under its flag, then the saved controller and the record's MIDI configuration
// follow, each by the host the instance runs in. A program change kept while the library opens
// gives way to a state restored after it.

#include "StateFixture.h"

#include "VST3/HostStateRestore.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

JuceVelmoraLib::PresetData Record(const std::string& inName)
{
    JuceVelmoraLib::PresetData record;
    record.mId = JuceVelmoraLib::PresetDataId(inName, "Bank", 0);
    record.mId.mInstrumentKey = static_cast<int32_t>(StateInstance::kInstrument);
    record.mFloatValues = {{"Cutoff", 0.875f}};
    return record;
}

class HostStateRestoreAlone : public StateFixture
{
protected:
    HostStateRestore mRestore{*mController};
};

TEST_F(HostStateRestoreAlone, TheRecordLoadsUnderTheFlagAndOnlyThen)
{
    std::vector<bool> flagAtReload;
    mController->mBeforeMidiReload = [&](uint32_t) { flagAtReload.push_back(mRestore.IsApplyingRecord()); };
    JuceVelmoraLib::PresetData record = Record("Dusk");
    mRestore.Apply(record);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.875f);
    ASSERT_FALSE(flagAtReload.empty());
    EXPECT_EQ(flagAtReload, std::vector<bool>(flagAtReload.size(), true));
    EXPECT_FALSE(mRestore.IsApplyingRecord());
    EXPECT_FALSE(mController->IsRestoringState());

    // A load outside the restore runs without it.
    flagAtReload.clear();
    JuceVelmoraLib::PresetData plain = Record("Dawn");
    EXPECT_EQ(mController->setStateFromPresetData(plain, false), 1);
    EXPECT_EQ(flagAtReload, std::vector<bool>(flagAtReload.size(), false));
    mController->mBeforeMidiReload = nullptr;
}

TEST_F(HostStateRestoreAlone, TheSavedControllerAndTheConfigurationFollowTheHost)
{
    std::string config = mController->GetCurrentMidiConfigAsXml();
    const size_t name = config.find("name=\"");
    ASSERT_NE(name, std::string::npos) << config;
    config.replace(name + 6, config.find('"', name + 6) - (name + 6), "Kept With The State");
    const struct
    {
        const char* mHost;
        const char* mSaved;
        size_t mItem;
        const char* mBrowserName;
    } cases[] = {
        {"Some Host", "Pembrin 3", 4, "PemBrin 3"},
        {"Some Host", "SorVik 3", 2, "SorVik mk3"},
        {"Some Host", "", 0, ""},
        // The application keeps the controller the record holds.
        {"Standalone Velmora", "Pembrin 3", 1, "Before"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mHost << " / " << c.mSaved);
        mController->mHostName = c.mHost;
        mBrowser->SetHardwareControllerName("Before");
        mController->SetCurrentMidiConfigName({"Empty", true});
        JuceVelmoraLib::PresetData record = Record("Dusk");
        record.mFloatValues["MIDI Controller"] = ControllerItemValue(1);
        record.mStringValues["MidiControllerName"] = c.mSaved;
        record.mStringValues["__STATE__RESERVED__MIDICONFIG"] = config;
        mRestore.Apply(record);
        EXPECT_FLOAT_EQ(Value(kMidiController), ControllerItemValue(c.mItem));
        EXPECT_EQ(mBrowser->GetHardwareControllerName(), c.mBrowserName);
        EXPECT_EQ(mController->GetCurrentMidiConfigName(), "Kept With The State");
    }
}

TEST(HostStateRestoreNames, OlderStatesControllerNamesAreTheItemsNamesNow)
{
    const struct
    {
        const char* mSaved;
        const char* mUsed;
    } cases[] = {
        {"SorVik 3", "SorVik mk3"},       {"SorVik 61", "SorVik"},        {"SorVik mkII 88", "SorVik mkII"},
        {"Pembrin MKII", "PemBrin mkII"}, {"Pembrin", "PemBrin"},         {"Pembrin 3", "PemBrin 3"},
        {"pembrin", "pembrin"},           {"Keys 49 Pro", "Keys 49 Pro"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostStateRestore::NormaliseSavedControllerName(c.mSaved), c.mUsed) << c.mSaved;
}

// A library whose task waits, after its start, until the test lets it end.
class HeldLibrary : public JuceVelmoraLib::PresetBrowserController
{
public:
    HeldLibrary(const std::string& inPath, JuceVelmoraLib::IPresetManager* inManager)
        : PresetBrowserController(inPath, inManager, {})
    {
    }
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mRelease{false};

protected:
    void populateDatabase() override
    {
        mStarted = true;
        while (!mRelease.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// One playlist of one song over preset files, known once the opened library's playlists are read;
// an entry loads its file through the browser, as a playlist's own entries do.
class SongPlaylist : public JuceVelmoraLib::PresetBrowserController::PlaylistController
{
public:
    SongPlaylist(JuceVelmoraLib::PresetBrowserController& ioBrowser, std::vector<std::string> inPaths)
        : mBrowser(ioBrowser), mPaths(std::move(inPaths))
    {
    }
    void ReloadPlaylists() override { mRead = true; }
    std::vector<std::string> GetPlaylistNames() const override
    {
        return mRead ? std::vector<std::string>{"Gig"} : std::vector<std::string>{};
    }
    void SelectPlaylist(const std::string& inName) override { mOpened = inName; }
    int GetEntryCount() const override { return mRead ? static_cast<int>(mPaths.size()) + 1 : 0; }
    bool IsSongHeader(int inIndex) const override { return inIndex == 0; }
    int GetCurrentSongIndex() const override { return mSong; }
    void SetCurrentSongIndex(int inIndex) override { mSong = inIndex; }
    void SelectEntryAt(int inIndex, bool inSelectOnly) override
    {
        if (inSelectOnly || inIndex < 1)
            return;
        const std::string& path = mPaths[static_cast<size_t>(inIndex - 1)];
        mLoads.push_back(path);
        mBrowser.LoadPresetFromPath(true, 0, path, 2, 0);
    }

    JuceVelmoraLib::PresetBrowserController& mBrowser;
    const std::vector<std::string> mPaths;
    bool mRead = false;
    std::string mOpened;
    int mSong = -1;
    std::vector<std::string> mLoads;
};

} // namespace

// A project sends a program change and then restores its state while the library is still opening:
// the program change is kept until the library has opened, by which time the restored state is the
// sound the project plays. Only a program change that came after the restore loads its preset then;
// the playlist and song choices kept before it stay.
TEST(HeldMidiSelectionsAndAStateRestore, TheRestoredSoundStaysUnlessAProgramChangeCameAfterIt)
{
    const struct
    {
        const char* mCase;
        bool mProgramChangeAfter;
        bool mRefused;
        const char* mSound;
        float mCutoff;
    } cases[] = {
        {"a program change before the restore only", false, false, "Dusk", 0.875f},
        {"another one after the restore", true, false, "Alpha", 0.125f},
        // A state this instance may not load leaves the sound to the program change.
        {"a refused restore", false, true, "Bravo", 0.375f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        StateGround ground;
        StateInstance instance(ground.mFolder);
        std::vector<std::string> paths;
        for (const auto& [name, cutoff] : {std::pair{"Alpha", 0.125f}, std::pair{"Bravo", 0.375f}})
        {
            JuceVelmoraLib::PresetData preset;
            preset.mId = JuceVelmoraLib::PresetDataId(name, "Mine", 0);
            preset.mId.mInstrumentKey = static_cast<int32_t>(StateInstance::kInstrument);
            preset.mFloatValues = {{"Cutoff", cutoff}};
            paths.push_back((ground.mFolder / name).string());
            ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(paths.back(), preset));
        }
        auto owned = std::make_unique<HeldLibrary>((ground.mFolder / "db.db3").string(), instance.mPresets.get());
        HeldLibrary& library = *owned;
        // The task ends before the library goes, however the case ends.
        struct ReleaseOnExit
        {
            HeldLibrary& mLibrary;
            ~ReleaseOnExit() { mLibrary.mRelease = true; }
        } releaseOnExit{library};
        SongPlaylist* playlist = nullptr;
        library.SetPlaylistControllerMaker(
            [&](JuceVelmoraLib::PresetBrowserController& ioOwner)
            {
                auto made = std::make_unique<SongPlaylist>(ioOwner, paths);
                playlist = made.get();
                return made;
            });
        instance.mPresets->SetPresetBrowserController(std::move(owned));
        instance.mBrowser = &library;
        library.Initialize(true, true, false);
        ASSERT_TRUE(PumpMessagesUntil([&] { return library.mStarted.load(); }));
        ASSERT_NE(playlist, nullptr);

        // Bank selects MSB and LSB, then the program change of the second preset of the song.
        library.SelectPlaylistAt(0);
        library.SelectSongAt(0);
        library.SelectPresetAt(1);
        JuceVelmoraLib::PresetData state = Record("Dusk");
        const std::string bytes = JuceVelmoraLib::WritePresetArchive(state);
        Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
        stream->write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), nullptr);
        stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        if (c.mRefused)
            instance.mPresets->GetPresetLoader()->mForbiddenInstruments.insert(
                static_cast<int32_t>(StateInstance::kInstrument));
        ASSERT_EQ(instance.mController->componentFace()->setState(stream), Steinberg::kResultOk);
        ASSERT_EQ(instance.mPresets->mCurrentPresetId.mName == "Dusk", !c.mRefused);
        // Only the restore was refused: the program change's preset is of an instrument it may load.
        instance.mPresets->GetPresetLoader()->mForbiddenInstruments.clear();
        if (c.mProgramChangeAfter)
            library.SelectPresetAt(0);
        EXPECT_TRUE(playlist->mLoads.empty()) << "the library has not opened yet";

        library.mRelease = true;
        ASSERT_TRUE(PumpMessagesUntil([&] { return playlist->mRead; }));
        EXPECT_EQ(playlist->mOpened, "Gig");
        EXPECT_EQ(playlist->mSong, 0);
        const std::vector<std::string> loads = c.mProgramChangeAfter ? std::vector<std::string>{paths[0]}
                                               : c.mRefused          ? std::vector<std::string>{paths[1]}
                                                                     : std::vector<std::string>{};
        EXPECT_EQ(playlist->mLoads, loads);
        PumpMessagesUntil([&] { return instance.mPresets->mCurrentPresetId.mName == c.mSound; });
        EXPECT_EQ(instance.mPresets->mCurrentPresetId.mName, c.mSound);
        EXPECT_FLOAT_EQ(instance.Value(StateInstance::kCutoff), c.mCutoff);
    }
}
