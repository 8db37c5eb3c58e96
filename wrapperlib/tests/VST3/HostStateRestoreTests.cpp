// The message thread's side of a restore on its own, over a controller as initialisation leaves it:
// the record loads under its flag, then the saved controller and the record's MIDI configuration
// follow, each by the host the instance runs in. A program change kept while the library opens
// gives way to a state restored after it, and the state's playlist position waits for the library.

#include "StateFixture.h"

#include "VST3/HostStateRestore.h"
#include "VST3/StateStream.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistComponent.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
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
class SongPlaylist : public JuceVelmoraLib::Testing::NeutralPlaylistSide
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
    void OpenPlaylistByName(const std::string& inName) override { mOpened = inName; }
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

namespace {

// The product's browser; the last step of the library's opening, on the message thread, is seen.
class OpeningLibrary : public JuceVelmoraLib::PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void BuildFavoritesBranch() override
    {
        ++mCompletions;
        PresetBrowserController::BuildFavoritesBranch();
    }
    int mCompletions = 0;
};

} // namespace

// A project is reopened as the host starts: its state comes while the library is still opening, and
// the playlists are not known yet. The playlist position waits for them, a state saved meanwhile
// still holds it, and once the library has opened the entry is current, and marked so in the
// playlist's editor, with the restored sound kept. A library that cannot open applies nothing and
// keeps the position for every state saved later.
TEST(APlaylistPositionRestoredWhileTheLibraryOpens, IsAppliedOnceItHasAndNeverWrittenAway)
{
    namespace Lib = JuceVelmoraLib;
    for (const bool opens : {true, false})
    {
        SCOPED_TRACE(opens ? "the library opens" : "the library cannot open");
        StateGround ground;
        StateInstance instance(ground.mFolder);
        const std::string database =
            (opens ? ground.mFolder / "Library" / "db.db3" : ground.mFolder / "missing" / "deeper" / "db.db3").string();
        // A playlist of one song with two presets, made in an earlier session.
        std::vector<std::string> uuids;
        if (opens)
        {
            std::filesystem::create_directories(ground.mFolder / "Library");
            Lib::PresetBrowserController earlier(database, instance.mPresets.get(), {"Tessary V2"});
            earlier.Initialize(false, false, false);
            Lib::PlaylistController playlists(instance.mPresets.get(), &earlier, true);
            std::vector<Lib::DraggedPreset> presets;
            for (const char* name : {"Alpha", "Bravo"})
            {
                Lib::PresetData preset;
                preset.mId = Lib::PresetDataId(name, "Mine", 0);
                preset.mId.mInstrumentKey = 13;
                const std::string path = earlier.GetPresetFilePath(preset.mId);
                ASSERT_TRUE(Lib::WritePresetFile(path, preset)) << path;
                earlier.GetModel()->UpsertInstrument(13);
                ASSERT_GT(earlier.GetModel()->AddOrUpdatePreset(preset.mId, path, 0), 0);
                presets.push_back({path, {}});
            }
            std::string name = "Gig";
            std::string error;
            ASSERT_TRUE(playlists.CreatePlaylist(name, error, false, {})) << error;
            ASSERT_TRUE(playlists.AddSong("Gig", "Opening", error, false)) << error;
            uuids = playlists.AppendPresets(presets, "Gig", -1);
            ASSERT_EQ(uuids.size(), 2u);
        }
        else
            uuids = {"a1", "b2"};

        // Another instance fills the library: this one's opening waits for it.
        Lib::DatabaseFileLock other;
        const std::atomic<bool> never{false};
        if (opens)
            ASSERT_EQ(other.Acquire(database, never), Lib::DatabaseFileLock::Result::kLocked);
        auto owned =
            std::make_unique<OpeningLibrary>(database, instance.mPresets.get(), std::vector<std::string>{"Tessary V2"});
        OpeningLibrary& library = *owned;
        library.SetPlaylistControllerMaker(
            [&](Lib::PresetBrowserController& ioOwner)
            { return std::make_unique<Lib::PlaylistController>(instance.mPresets.get(), &ioOwner, true); });
        instance.mPresets->SetPresetBrowserController(std::move(owned));
        instance.mBrowser = &library;
        library.Initialize(true, true, false);
        auto* playlists = dynamic_cast<Lib::PlaylistController*>(library.GetPlaylistController());
        ASSERT_NE(playlists, nullptr);
        Lib::PlaylistComponent editor("PL", playlists);
        const auto marked = [&]
        {
            std::vector<int> rows;
            for (size_t i = 0; i < editor.GetItems().size(); ++i)
                if (dynamic_cast<Lib::Button&>(*editor.GetItems()[i]).IsToggled())
                    rows.push_back(static_cast<int>(i));
            return rows;
        };
        const auto saved = [&]
        {
            Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
            EXPECT_EQ(instance.mController->componentFace()->getState(stream), Steinberg::kResultOk);
            stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
            Lib::PresetData record;
            EXPECT_EQ(readState(stream, record, std::nullopt), Steinberg::kResultOk);
            std::map<std::string, std::string> keys;
            for (const char* key : {"__STATE__RESERVED__PL", "__STATE__RESERVED__PL__UUID"})
                if (const auto found = record.mStringValues.find(key); found != record.mStringValues.end())
                    keys.insert(*found);
            return keys;
        };
        const std::map<std::string, std::string> position{{"__STATE__RESERVED__PL", "Gig"},
                                                          {"__STATE__RESERVED__PL__UUID", uuids[1]}};

        Lib::PresetData state = Record("Dusk");
        state.mStringValues.insert(position.begin(), position.end());
        const std::string bytes = Lib::WritePresetArchive(state);
        Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
        stream->write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), nullptr);
        stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(instance.mController->componentFace()->setState(stream), Steinberg::kResultOk);
        EXPECT_EQ(saved(), position) << "a project saved before the library has opened keeps its position";
        EXPECT_TRUE(playlists->GetCurrentPlaylist().empty());

        other.Release();
        ASSERT_TRUE(PumpMessagesUntil([&] { return library.mCompletions > 0; }, std::chrono::seconds(30)));
        if (opens)
        {
            EXPECT_EQ(playlists->GetCurrentPlaylist(), "Gig");
            EXPECT_EQ(playlists->GetCurrentPresetUuid(), uuids[1]);
            EXPECT_EQ(playlists->GetCurrentRow(), 2) << "the song's header, then its two presets";
            EXPECT_EQ(marked(), std::vector<int>{2});
        }
        else
        {
            EXPECT_EQ(library.GetLibraryState(), Lib::PresetBrowserController::LibraryState::kUnavailable);
            EXPECT_TRUE(playlists->GetCurrentPlaylist().empty());
            EXPECT_TRUE(playlists->GetCurrentPresetUuid().empty());
        }
        EXPECT_EQ(instance.mPresets->mCurrentPresetId.mName, "Dusk") << "the position loads nothing";
        EXPECT_EQ(saved(), position);
    }
}
