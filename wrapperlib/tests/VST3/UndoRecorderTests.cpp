// Which changes the controller's undo recording lets become steps, how it names and groups the
// other instruments' ones, and the preset change it holds open.

#include "VST3/UndoRecorder.h"

#include "Params/ParamDescriptor.h"
#include "Params/ParamValue.h"
#include "Params/Undo/UndoableChange.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using Velmora::JuceVelmoraLib::LambdaUndoableChange;
using Velmora::JuceVelmoraLib::PresetData;

namespace {

constexpr uint32_t kSequencer = 22;
constexpr uint32_t kTracks = 26;

class UndoRecorderTest : public testing::Test
{
protected:
    UndoRecorderTest()
        : mRecorder([this](Velmora::JuceVelmoraLib::UndoSystem::Task inTask) { mPosted.push_back(std::move(inTask)); })
    {
    }

    static ParamDescriptor Flags(uint64_t inFlags)
    {
        ParamDescriptor descriptor;
        descriptor.mBehaviourFlags = inFlags;
        return descriptor;
    }

    void AddStep(const std::string& inName)
    {
        mRecorder.History().AddChange(std::make_unique<LambdaUndoableChange>(nullptr, nullptr, inName));
    }

    std::vector<Velmora::JuceVelmoraLib::UndoSystem::Task> mPosted;
    UndoRecorder mRecorder;
};

} // namespace

// The source and the behaviour flags decide; undo off, a state being applied or a history that
// does not record close the way for every change.
TEST_F(UndoRecorderTest, TheSourceAndTheFlagsDecideWhichChangesMayBecomeSteps)
{
    namespace BF = BehaviourFlag;
    struct Case
    {
        const char* mWhat;
        uint32_t mSource;
        uint64_t mFlags;
        bool mOpen;
    };
    const std::vector<Case> cases = {
        {"macro manager", ChangeSource::kMacroManager, BF::kSavedInPreset, true},
        {"MIDI after takeover", ChangeSource::kMidiCcAfterTakeover, BF::kSavedInPreset, true},
        {"edit without gesture", ChangeSource::kEditWithoutGesture, BF::kSavedInPreset, true},
        {"gesture", ChangeSource::kMacroGesture, BF::kSavedInPreset, true},
        {"engine", ChangeSource::kEngine, BF::kSavedInPreset, true},
        {"host", ChangeSource::kHost, BF::kSavedInPreset, false},
        {"controller", ChangeSource::kController, BF::kSavedInPreset, false},
        {"raw MIDI", ChangeSource::kMidiCcRaw, BF::kSavedInPreset, false},
        {"not in presets", ChangeSource::kMacroManager, BF::kSavedInState, false},
        {"a sample path", ChangeSource::kMacroManager, BF::kAudioSamplePath, true},
        {"never undone", ChangeSource::kMacroManager, BF::kSavedInPreset | BF::kNeverUndone, false},
        {"engine ignored", ChangeSource::kEngine, BF::kSavedInPreset | BF::kHistoryIgnoreFromProcessor, false},
        {"gesture past engine ignore", ChangeSource::kMacroGesture,
         BF::kSavedInPreset | BF::kHistoryIgnoreFromProcessor, true},
        {"UI ignored", ChangeSource::kRpnNrpn, BF::kSavedInPreset | BF::kHistoryIgnoreFromUI, false},
        {"engine past UI ignore", ChangeSource::kEngine, BF::kSavedInPreset | BF::kHistoryIgnoreFromUI, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        EXPECT_EQ(mRecorder.IsRecordingOpen(c.mSource, Flags(c.mFlags), false), c.mOpen);
    }

    const ParamDescriptor undoable = Flags(BF::kSavedInPreset);
    EXPECT_FALSE(mRecorder.IsRecordingOpen(ChangeSource::kMacroManager, undoable, true)) << "state restore";
    mRecorder.History().SetRecording(false);
    EXPECT_FALSE(mRecorder.IsRecordingOpen(ChangeSource::kMacroManager, undoable, false)) << "not recording";
    mRecorder.History().SetRecording(true);
    mRecorder.SetEnabled(false, false);
    EXPECT_FALSE(mRecorder.IsRecordingOpen(ChangeSource::kMacroManager, undoable, false)) << "undo off";
    mRecorder.SetEnabled(true, false);
    EXPECT_TRUE(mRecorder.IsRecordingOpen(ChangeSource::kMacroManager, undoable, false));
}

TEST_F(UndoRecorderTest, TurningUndoOffClearsTheHistoryOnlyWhenAsked)
{
    AddStep("kept");
    mRecorder.SetEnabled(false, false);
    EXPECT_FALSE(mRecorder.IsEnabled());
    EXPECT_EQ(mRecorder.History().GetTransactionCount(), 1u);
    mRecorder.SetEnabled(true, true);
    EXPECT_EQ(mRecorder.History().GetTransactionCount(), 1u) << "turning it on clears nothing";
    mRecorder.SetEnabled(false, true);
    EXPECT_EQ(mRecorder.History().GetTransactionCount(), 0u);
}

TEST_F(UndoRecorderTest, ASkipEntryIsUsedUpByOneChange)
{
    mRecorder.SkipNext(7);
    EXPECT_FALSE(mRecorder.TakeSkip(8));
    EXPECT_TRUE(mRecorder.TakeSkip(7));
    EXPECT_FALSE(mRecorder.TakeSkip(7));
}

// A sequencer command names the step its changes make; one with a threshold only above 0.5.
TEST_F(UndoRecorderTest, SequencerCommandsNameTheNextStep)
{
    struct Case
    {
        const char* mParam;
        float mValue;
        const char* mStep;
    };
    const std::vector<Case> cases = {
        {"ArpSeq_GeneratePitch", 0.0f, "Pitch Random Generation"},
        {"ArpSeq_ClearPitch", 1.0f, "Sequencer Reset Pitch"},
        {"ArpSeq_Randomize", 0.9f, "Sequencer Regen"},
        {"ArpSeq_Randomize", 0.5f, "unnamed"},
        {"ArpSeq_Apply", 0.2f, "unnamed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mParam) + " " + std::to_string(c.mValue));
        UndoRecorder recorder([](Velmora::JuceVelmoraLib::UndoSystem::Task) {});
        EXPECT_TRUE(
            recorder.ApplyInstrumentRules(ChangeSource::kMacroManager, c.mParam, ParamValue(c.mValue), kSequencer));
        recorder.History().AddChange(std::make_unique<LambdaUndoableChange>(nullptr, nullptr, "unnamed"));
        ASSERT_EQ(recorder.History().GetTransactionCount(), 1u);
        EXPECT_EQ(recorder.History().GetTransactionName(1), c.mStep);
    }
    // Another instrument's parameter of the same name names nothing.
    EXPECT_TRUE(mRecorder.ApplyInstrumentRules(ChangeSource::kMacroManager, "ArpSeq_Randomize", ParamValue(1.0f), 9));
    EXPECT_FALSE(mRecorder.History().IsTransactionNamePending());
}

// The engine's own step changes would each start a step of their own: they are let in only inside
// the step a command named.
TEST_F(UndoRecorderTest, EngineSideSequencerStepsJoinOnlyANamedStep)
{
    const ParamValue on(1.0f);
    EXPECT_FALSE(mRecorder.ApplyInstrumentRules(ChangeSource::kEngine, "ArpSeq_Pitch3", on, kSequencer));
    EXPECT_TRUE(mRecorder.ApplyInstrumentRules(ChangeSource::kMacroManager, "ArpSeq_Pitch3", on, kSequencer))
        << "the user's own step edit";
    EXPECT_TRUE(mRecorder.ApplyInstrumentRules(ChangeSource::kEngine, "ArpSeq_Pitch", on, kSequencer))
        << "the prefix alone is no step";
    EXPECT_TRUE(mRecorder.ApplyInstrumentRules(ChangeSource::kEngine, "ArpSeq_Pitch3", on, kTracks))
        << "another instrument";

    mRecorder.ApplyInstrumentRules(ChangeSource::kMacroManager, "ArpSeq_GenerateSlide", on, kSequencer);
    EXPECT_TRUE(mRecorder.ApplyInstrumentRules(ChangeSource::kEngine, "ArpSeq_Slide12", on, kSequencer));
}

// A track's conversion to synthesis is one step from the analysis to the voice path it ends with.
TEST_F(UndoRecorderTest, ATrackConversionHoldsOneStepOpenUntilItsVoicePathChanges)
{
    auto apply = [this](const char* inName, float inValue)
    { return mRecorder.ApplyInstrumentRules(ChangeSource::kEngine, inName, ParamValue(inValue), kTracks); };

    EXPECT_TRUE(apply("Voice3_WavetableVoicePath", 1.0f));
    EXPECT_FALSE(mRecorder.History().IsInTransaction()) << "no conversion to end";
    apply("3_Dorvalith_Voice_Analyse", 0.5f);
    EXPECT_FALSE(mRecorder.History().IsInTransaction()) << "only the value 1 starts it";

    EXPECT_TRUE(apply("3_Dorvalith_Voice_Analyse", 1.0f));
    EXPECT_TRUE(mRecorder.History().IsInTransaction());
    AddStep("the analysis");
    AddStep("the new voice");
    apply("Voice3_WavetableVoicePath", 0.0f);
    EXPECT_FALSE(mRecorder.History().IsInTransaction());
    ASSERT_EQ(mRecorder.History().GetTransactionCount(), 1u);
    EXPECT_EQ(mRecorder.History().GetTransactionName(1), "Track 3 Convert To Synthesis");
}

TEST_F(UndoRecorderTest, TheLastValueMemoryKeepsFloatsAndBytesApart)
{
    mRecorder.RememberValue("Cutoff", ParamValue(0.25f));
    const std::string path = "/samples/a.wav";
    mRecorder.RememberValue("Path", ParamValue(path.data(), path.size()));
    mRecorder.RememberValue("Cutoff", ParamValue(0.75f));
    const PresetData& memory = mRecorder.GetLastValues();
    EXPECT_FLOAT_EQ(memory.mFloatValues.at("Cutoff"), 0.75f);
    EXPECT_EQ(memory.mStringValues.at("Path"), path);
    EXPECT_EQ(memory.mFloatValues.count("Path"), 0u);
}

// The preset's own changes are not recorded while the change is open; closing gives the history
// back its recording as it was before and then adds the change as one step.
TEST_F(UndoRecorderTest, APresetChangeIsOneStepAndRecordingComesBackAsItWas)
{
    Velmora::JuceVelmoraLib::IPresetManager presets;
    for (const bool recording : {true, false})
    {
        SCOPED_TRACE(recording ? "recording" : "not recording");
        UndoRecorder recorder([](Velmora::JuceVelmoraLib::UndoSystem::Task) {});
        recorder.History().SetRecording(recording);
        PresetData before;
        before.mFloatValues["Cutoff"] = 0.1f;
        recorder.OpenPresetChange(3, before, true, "Before");
        EXPECT_TRUE(recorder.IsPresetChangeOpen());
        EXPECT_FALSE(recorder.History().IsRecording());
        EXPECT_EQ(recorder.GetPresetNameBefore(), "Before");

        PresetData after;
        after.mFloatValues["Cutoff"] = 0.9f;
        recorder.ClosePresetChange(presets, after, false, "After", nullptr);
        EXPECT_FALSE(recorder.IsPresetChangeOpen());
        EXPECT_EQ(recorder.History().IsRecording(), recording);
        // A history that was not recording takes no step for the change either.
        ASSERT_EQ(recorder.History().GetTransactionCount(), recording ? 1u : 0u);
        if (recording)
        {
            EXPECT_EQ(recorder.History().GetTransactionName(1), "Preset change: After");
        }
        EXPECT_FLOAT_EQ(recorder.GetLastValues().mFloatValues.at("Cutoff"), 0.9f) << "the state after";
    }
}

TEST_F(UndoRecorderTest, ADroppedPresetChangeClearsTheHistoryAndRecordsAgain)
{
    AddStep("before the state");
    mRecorder.OpenPresetChange(0, PresetData(), false, "Before");
    mRecorder.DropPresetChange();
    EXPECT_FALSE(mRecorder.IsPresetChangeOpen());
    EXPECT_TRUE(mRecorder.History().IsRecording());
    EXPECT_EQ(mRecorder.History().GetTransactionCount(), 0u);

    // Nothing open: recording is left as it is, the history is cleared all the same.
    AddStep("kept only until the next state");
    mRecorder.History().SetRecording(false);
    mRecorder.DropPresetChange();
    EXPECT_FALSE(mRecorder.History().IsRecording());
}
