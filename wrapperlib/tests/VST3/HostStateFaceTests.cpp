// The host state's calls on the controller they are a member of: which streams are handed over and
// announced, and the controller's half read through the component's setState a product may extend.

#include "StateFixture.h"

#include "VST3/StateStream.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

namespace {

// A stream holding the bytes; none for no bytes at all.
Steinberg::IPtr<Steinberg::MemoryStream> StreamOf(const std::optional<std::string>& inBytes)
{
    if (!inBytes)
        return nullptr;
    Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
    Steinberg::int32 written = 0;
    if (!inBytes->empty())
        stream->write(const_cast<char*>(inBytes->data()), static_cast<Steinberg::int32>(inBytes->size()), &written);
    stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return stream;
}

std::string StateNamed(const std::string& inName, float inCutoff)
{
    JuceVelmoraLib::PresetData record;
    record.mId = JuceVelmoraLib::PresetDataId(inName, "Bank", 0);
    record.mId.mInstrumentKey = static_cast<int32_t>(StateInstance::kInstrument);
    record.mFloatValues = {{"Cutoff", inCutoff}};
    return JuceVelmoraLib::WritePresetArchive(record);
}

class HostStateFaceTest : public StateFixture
{
};

// Gives the instance a library of its own, over a database in the folder.
JuceVelmoraLib::PresetBrowserController& InstallLibrary(StateInstance& ioInstance,
                                                        const std::filesystem::path& inFolder)
{
    std::filesystem::create_directories(inFolder);
    auto owned = std::make_unique<JuceVelmoraLib::PresetBrowserController>(
        (inFolder / "db.db3").string(), ioInstance.mPresets.get(), std::vector<std::string>{});
    JuceVelmoraLib::PresetBrowserController& library = *owned;
    ioInstance.mPresets->SetPresetBrowserController(std::move(owned));
    ioInstance.mBrowser = &library;
    library.Initialize(false, false, false);
    return library;
}

// The instance's MIDI configuration as XML, under another name.
std::string MidiConfigNamed(StateInstance& ioInstance, const std::string& inName)
{
    std::string text = ioInstance.mController->GetCurrentMidiConfigAsXml();
    const size_t name = text.find("name=\"");
    if (name != std::string::npos)
        text.replace(name + 6, text.find('"', name + 6) - (name + 6), inName);
    return text;
}

// Run in order on one instance: what a refused stream leaves is what the next case starts from.
TEST_F(HostStateFaceTest, OnlyAStateThatReadsWholeIsHandedOverAndAnnounced)
{
    const struct
    {
        const char* mCase;
        std::optional<std::string> mBytes;
        Steinberg::tresult mResult;
        int mRestored;
        const char* mRecord;
        float mCutoff;
    } cases[] = {
        {"no stream", std::nullopt, kInvalidArgument, 0, "", 0.5f},
        {"an empty stream", std::string(), kResultFalse, 0, "", 0.5f},
        {"bytes that are no state", std::string("not a state of ours"), kResultFalse, 0, "", 0.5f},
        {"a whole state", StateNamed("Dusk", 0.875f), kResultOk, 1, "Dusk", 0.875f},
        {"a state cut short", StateNamed("Dawn", 0.25f).substr(0, 30), kResultFalse, 1, "Dusk", 0.875f},
        {"the next whole state", StateNamed("Dawn", 0.25f), kResultOk, 2, "Dawn", 0.25f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        EXPECT_EQ(mController->componentFace()->setState(StreamOf(c.mBytes)), c.mResult);
        EXPECT_EQ(mController->mStatesRestored, c.mRestored);
        EXPECT_EQ(mController->GetStateData().mId.mName, c.mRecord);
        EXPECT_EQ(mController->mStateDataReceived, c.mRestored > 0);
        // The test's thread is the message thread: the record was applied at once.
        EXPECT_FLOAT_EQ(Value(kCutoff), c.mCutoff);
    }
}

TEST_F(HostStateFaceTest, TheControllersHalfIsReadThroughTheComponentsSetStateUntilAStateArrived)
{
    const struct
    {
        const char* mCase;
        bool mControllerFace;
        std::optional<std::string> mBytes;
        int mComponentLoads;
        const char* mRecord;
    } cases[] = {
        {"no controller half", true, std::nullopt, 0, ""},
        {"an empty controller half", true, std::string(), 0, ""},
        {"an older project's controller half", true, StateNamed("Old", 0.25f), 1, "Old"},
        {"the component's state", false, StateNamed("New", 0.875f), 2, "New"},
        {"a controller half after a state arrived", true, StateNamed("Older", 0.125f), 2, "New"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        Steinberg::IPtr<Steinberg::MemoryStream> stream = StreamOf(c.mBytes);
        EXPECT_EQ(c.mControllerFace ? mController->controllerFace()->setState(stream)
                                    : mController->componentFace()->setState(stream),
                  kResultOk);
        EXPECT_EQ(mController->mComponentLoads, c.mComponentLoads);
        EXPECT_EQ(mController->GetStateData().mId.mName, c.mRecord);
    }
}

} // namespace

// A host saves at once after a program change while another instance holds the library busy for
// longer than the save waits for a load: the state is the chosen preset's, name and values, and
// the library records the opening once it is free again.
TEST(AStateSavedRightAfterAProgramChange, IsTheChosenPresetsWhileAnotherInstanceHoldsTheLibrary)
{
    namespace Lib = JuceVelmoraLib;
    StateGround ground;
    StateInstance instance(ground.mFolder);
    std::filesystem::create_directories(ground.mFolder / "Library");
    const std::string database = (ground.mFolder / "Library" / "db.db3").string();
    auto owned =
        std::make_unique<Lib::PresetBrowserController>(database, instance.mPresets.get(), std::vector<std::string>{});
    Lib::PresetBrowserController& library = *owned;
    instance.mPresets->SetPresetBrowserController(std::move(owned));
    instance.mBrowser = &library;
    library.Initialize(false, false, false);
    Lib::PresetData preset;
    preset.mId = Lib::PresetDataId("Big Lead", "Mine", 0);
    preset.mId.mInstrumentKey = static_cast<int32_t>(StateInstance::kInstrument);
    preset.mFloatValues = {{"Cutoff", 0.125f}};
    const std::string path = library.GetPresetFilePath(preset.mId);
    ASSERT_TRUE(Lib::WritePresetFile(path, preset)) << path;
    library.GetModel()->UpsertInstrument(StateInstance::kInstrument);
    const int32_t key = library.GetModel()->AddOrUpdatePreset(preset.mId, path, 0);
    ASSERT_GT(key, 0);
    const std::string stampQuery = "SELECT time_last_open FROM Preset_Id WHERE key_id = " + std::to_string(key);

    // The other instance's write transaction, held past the save's wait and the library's own.
    Lib::Database other(database, 0);
    ASSERT_EQ(other.execute("BEGIN IMMEDIATE"), 0);
    // What a program change asks of the browser: the playlist entry's file, on the loader's thread.
    ASSERT_TRUE(library.LoadPresetFromPath(true, 0, path, 2, 0));
    Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(instance.mController->componentFace()->getState(stream), kResultOk);
    const auto waited = std::chrono::steady_clock::now() - start;
    std::string stamp;
    EXPECT_EQ(other.execute(stampQuery, Lib::ReadSingleText, &stamp), 0);
    EXPECT_EQ(stamp, "0") << "not stamped while the other instance holds the library";
    ASSERT_EQ(other.execute("COMMIT"), 0);

    stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    Lib::PresetData saved;
    ASSERT_EQ(readState(stream, saved, std::nullopt), kResultOk);
    EXPECT_EQ(saved.mId.mName, "Big Lead");
    ASSERT_TRUE(saved.mFloatValues.contains("Cutoff"));
    EXPECT_FLOAT_EQ(saved.mFloatValues.at("Cutoff"), 0.125f);
    EXPECT_LT(waited, std::chrono::milliseconds(HostStateFace::kLoadWaitLimitMs)) << "the save waited for the library";

    // The loader's thread ends once its stamp is in.
    instance.mPresets->GetAsyncLoader().Stop();
    EXPECT_EQ(other.execute(stampQuery, Lib::ReadSingleText, &stamp), 0);
    EXPECT_NE(stamp, "0") << "the opening is recorded once the library is free";
}

// A project's MIDI configuration comes back with its state and stays the project's: a preset the
// musician saves afterwards holds none of the state's context, and loading a preset, this one or
// one saved before that still carries a project's configuration, keeps the musician's own.
TEST(AProjectsMidiConfiguration, StaysOutOfTheUsersPresets)
{
    namespace Lib = JuceVelmoraLib;
    StateGround ground;
    StateInstance project(ground.mFolder);
    Lib::PresetBrowserController& library = InstallLibrary(project, ground.mFolder / "Project");
    project.mController->mHostName = "Some Host";
    Lib::PresetData state;
    state.mId = Lib::PresetDataId("Dusk", "Bank", 0);
    state.mId.mInstrumentKey = static_cast<int32_t>(StateInstance::kInstrument);
    state.mFloatValues = {{"Cutoff", 0.875f}};
    const std::string projectConfig = MidiConfigNamed(project, "The Project's");
    state.mStringValues["__STATE__RESERVED__MIDICONFIG"] = projectConfig;
    state.mStringValues["__STATE__RESERVED__MODIFIED"] = "0";
    ASSERT_EQ(project.mController->componentFace()->setState(StreamOf(Lib::WritePresetArchive(state))), kResultOk);
    ASSERT_EQ(project.mController->GetCurrentMidiConfigName(), "The Project's");
    ASSERT_FLOAT_EQ(project.Value(StateInstance::kCutoff), 0.875f);

    Lib::PresetDataId mine("Dusk Again", "Mine", 0);
    mine.mInstrumentKey = static_cast<int32_t>(StateInstance::kInstrument);
    ASSERT_TRUE(library.SaveCurrentPresetAs(mine, 0));
    const std::string savedPath = library.GetPresetFilePath(mine);
    Lib::PresetData saved;
    ASSERT_TRUE(Lib::ReadPresetFile(savedPath, saved, 0)) << savedPath;
    ASSERT_TRUE(saved.mFloatValues.contains("Cutoff"));
    EXPECT_FLOAT_EQ(saved.mFloatValues.at("Cutoff"), 0.875f);
    for (const auto& [key, value] : saved.mStringValues)
        EXPECT_EQ(key.find("__STATE__RESERVED__"), std::string::npos) << key;

    // A preset written before, with the project's configuration still in it.
    Lib::PresetData older = saved;
    older.mId.mName = "Dusk Before";
    older.mStringValues["__STATE__RESERVED__MIDICONFIG"] = projectConfig;
    const std::string olderPath = library.GetPresetFilePath(older.mId);
    ASSERT_TRUE(Lib::WritePresetFile(olderPath, older)) << olderPath;

    const struct
    {
        std::string mPath;
        std::string mName;
    } loads[] = {{savedPath, mine.mName}, {olderPath, older.mId.mName}};
    for (const auto& load : loads)
    {
        SCOPED_TRACE(load.mPath);
        StateInstance musician(ground.mFolder);
        Lib::PresetBrowserController& own = InstallLibrary(musician, ground.mFolder / "Musician");
        musician.mController->mHostName = "Some Host";
        musician.mController->SetCurrentMidiConfigFromXml(MidiConfigNamed(musician, "The Musician's"));
        ASSERT_EQ(musician.mController->GetCurrentMidiConfigName(), "The Musician's");
        ASSERT_TRUE(own.LoadPresetFromPath(true, 0, load.mPath, 2, 0));
        ASSERT_TRUE(PumpMessagesUntil(
            [&]
            {
                return musician.mPresets->mCurrentPresetId.mName == load.mName &&
                       !musician.mController->IsPresetLoadingFlagSet();
            }));
        EXPECT_FLOAT_EQ(musician.Value(StateInstance::kCutoff), 0.875f) << "the preset is loaded";
        EXPECT_EQ(musician.mController->GetCurrentMidiConfigName(), "The Musician's");
        musician.mPresets->GetAsyncLoader().Stop();
    }
    project.mPresets->GetAsyncLoader().Stop();
}
