// An assigned MIDI control reaches the plug-in twice: the host hands its value to the controller (the
// editor, what the host records) and, in the same block, to the audio path (the sound). Both decide
// from the same assignment, each with its own pick-up memory; whatever the mode, they must arrive at
// the same value of the parameter.

#include "EngineControllerFixture.h"

#include "VelmoraProcessor/PlugInHandler.h"
#include "jucevelmoralib/src/core/Midi/MidiConfig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Steinberg::kResultOk;

namespace {

constexpr int kCC = 20;
constexpr int kChannel = 1;

class ControllerMidiControl : public testing::Test
{
protected:
    // No block has run yet: the first step's block is the one that starts the engine.
    ControllerMidiControl()
    {
        EXPECT_TRUE(mHost.Start());
        EXPECT_TRUE(mController.SetMIDICCAssigned(mCutoff, kCC, kChannel, false, false));
    }

    // The parameter's value on both sides: the controller's, then the audio path's.
    void StartAt(float inValue)
    {
        mController.SetParamValue(ChangeSource::kController, mCutoff, ParamValue(inValue));
        mHost.Bridge().SyncSlotWithController(0);
        ASSERT_EQ(mHost.Bridge().GetShadowTables().Get(mCutoff), inValue);
    }

    // The control's value as the host delivers it, to the controller and to one audio block.
    // An unassigned control is refused by the controller; the audio block still gets it.
    void Move(double inValue, int inCC = kCC, int inChannel = kChannel, bool inAssigned = true)
    {
        const ParamId helper =
            *InstrumentParamDescArray::GetInstance().Get(EngineControllerHost::kKey).GetFirstMidiCcHelperIndex() +
            static_cast<ParamId>(inChannel * 130 + inCC);
        EXPECT_EQ(mController.setParamNormalized(helper, inValue) == kResultOk, inAssigned);
        mHost.Host().Start(64);
        mHost.Host().Changes().Add(helper, 0, inValue);
        EXPECT_EQ(mHost.Process(), kResultOk);
    }

    float Shown() { return mController.GetParamValue(mCutoff); }
    float Heard() { return mHost.Bridge().GetShadowTables().Get(mCutoff).value_or(-1.0f); }
    // The value the engine itself holds.
    float Played()
    {
        PlugInHandler& handler = *mHost.Manager().GetSlots()[0].mHandler;
        float value = -1.0f;
        EXPECT_TRUE(handler.GetParameterValue(*handler.FindParamId("Cutoff"), value));
        return value;
    }

    // Room for host blocks longer than the mixer takes.
    static EngineControllerOptions LongBlocks()
    {
        EngineControllerOptions options;
        options.mHostBlockSamples = 10000;
        return options;
    }

    ScopedTestMessageThread mMessageThread;
    EngineControllerHost mHost{LongBlocks()};
    EngineController& mController = mHost.Controller();
    const ParamId mCutoff = EngineControllerHost::Id("Cutoff");
};

// A control far below the parameter in a pick-up mode: the parameter does not jump to it. Hook
// waits until the control crosses the parameter's value; scale draws the parameter towards the
// control's movement. The editor shows what the sound does at every step.
TEST_F(ControllerMidiControl, APickUpModeKeepsTheParameterWhereTheSoundIs)
{
    // The controller's value after each step lies in [mLow, mHigh] and is the sound's.
    struct Step
    {
        double mKnob;
        float mLow;
        float mHigh;
    };
    struct Case
    {
        const char* mMode;
        int mTakeover;
        std::vector<Step> mSteps;
    };
    const std::vector<Case> cases = {
        {"hook",
         JuceVelmoraLib::kTakeoverHook,
         {{0.2, 0.8f, 0.8f},
          {0.21, 0.8f, 0.8f},
          {0.22, 0.8f, 0.8f},
          {0.5, 0.8f, 0.8f},
          {0.79, 0.8f, 0.8f},
          // Crossed: from here the control drives the parameter.
          {0.81, 0.81f, 0.81f},
          {0.85, 0.85f, 0.85f},
          {0.6, 0.6f, 0.6f}}},
        // Turned up, the parameter goes up a little, however far below it the control is; turned
        // down, it goes down towards the control without passing it.
        {"scale",
         JuceVelmoraLib::kTakeoverScale,
         {{0.2, 0.8f, 0.8f}, {0.21, 0.8f, 0.81f}, {0.22, 0.8f, 0.82f}, {0.4, 0.8f, 0.9f}, {0.3, 0.3f, 0.8f}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mMode);
        mController.ResetTakeoverState(kCC, kChannel);
        mController.SetGlobalTakeoverMode(test.mTakeover);
        StartAt(0.8f);
        for (const Step& step : test.mSteps)
        {
            SCOPED_TRACE(step.mKnob);
            Move(step.mKnob);
            EXPECT_FLOAT_EQ(Shown(), Heard());
            EXPECT_GE(Shown(), step.mLow);
            EXPECT_LE(Shown(), step.mHigh);
        }
    }
}

// Cutoff on two controls (the first kept when the second came): taking one control off leaves the
// other one moving the editor and the sound, and the removed one moves neither.
TEST_F(ControllerMidiControl, TakingOneOfTwoControlsOffKeepsTheOtherDrivingTheParameter)
{
    struct Case
    {
        const char* mName;
        int mCC;
        int mChannel;
    };
    for (const Case& test : {Case{"another CC", kCC + 1, kChannel}, Case{"the same CC on another channel", kCC, 0}})
    {
        SCOPED_TRACE(test.mName);
        ASSERT_TRUE(mController.SetCCNonExclusive(true, kCC, kChannel, false));
        ASSERT_TRUE(mController.SetMIDICCAssigned(mCutoff, test.mCC, test.mChannel, false, false));
        ASSERT_EQ(mController.GetCurrentMidiConfig(false).GetAssignmentsOfParam(mCutoff, false).size(), 2u);
        StartAt(0.5f);

        ASSERT_TRUE(mController.UnassignCC(kCC, kChannel, false, false));
        EXPECT_FALSE(mController.UnassignCC(kCC, kChannel, false, false)) << "nothing left on that control";
        EXPECT_EQ(mController.FindAssignmentByCC(test.mCC, test.mChannel, false).mParamId, mCutoff);
        EXPECT_NE(mController.FindAssignmentByCC(kCC, kChannel, false).mParamId, mCutoff);

        Move(0.9, kCC, kChannel, false);
        EXPECT_FLOAT_EQ(Shown(), 0.5f) << "the removed control";
        EXPECT_FLOAT_EQ(Heard(), 0.5f) << "the removed control";
        Move(0.7, test.mCC, test.mChannel);
        EXPECT_FLOAT_EQ(Shown(), 0.7f);
        EXPECT_FLOAT_EQ(Heard(), 0.7f);

        // Back to the fixture's one exclusive control.
        mController.SetCCNonExclusive(false, kCC, kChannel, false);
        mController.SetMIDICCAssigned(mCutoff, kCC, kChannel, false, false);
    }
}

// While MIDI learn is on, a moved control is taken for the learning and drives no parameter: not
// the one it is learned onto, nor the one it drove before. The sound stays where the editor is, and
// once learning ends the control drives its new parameter in both.
TEST_F(ControllerMidiControl, WhileLearningAMovedControlMovesNeitherTheEditorNorTheSound)
{
    const ParamId volume = EngineControllerHost::Id("Volume");
    const auto heardOf = [&](ParamId inId) { return mHost.Bridge().GetShadowTables().Get(inId).value_or(-1.0f); };
    struct Case
    {
        const char* mName;
        ParamId mLearned;
    };
    // The learn switch's changes reach the controller, as after its initialisation.
    ASSERT_NE(mController.GetMidiAssignParamId(), kNoParamId);
    mController.AddParamListener(mController.GetMidiAssignParamId(), &mController);
    for (const Case& test : {Case{"onto the knob that holds it", mCutoff}, Case{"onto another knob", volume}})
    {
        SCOPED_TRACE(test.mName);
        ASSERT_TRUE(mController.SetMIDICCAssigned(mCutoff, kCC, kChannel, false, false));
        StartAt(0.5f);
        mController.SetParamValue(ChangeSource::kController, volume, ParamValue(0.25f));
        mHost.Bridge().SyncSlotWithController(0);
        mController.SetMidiAssignMode(true);
        ASSERT_TRUE(mController.IsMidiAssignModeOn());
        mController.SetLastSelectedParameterId(test.mLearned, false, false);
        ASSERT_EQ(mController.GetParamIdSelectedForMidiCCAssignment(), test.mLearned);

        Move(0.9);
        EXPECT_EQ(mController.FindAssignmentByCC(kCC, kChannel, false).mParamId, test.mLearned);
        EXPECT_FLOAT_EQ(Shown(), 0.5f);
        EXPECT_FLOAT_EQ(Heard(), 0.5f) << "the sound moved while learning";
        EXPECT_FLOAT_EQ(mController.GetParamValue(volume), 0.25f);
        EXPECT_FLOAT_EQ(heardOf(volume), 0.25f) << "the sound moved while learning";

        mController.SetMidiAssignMode(false);
        ASSERT_FALSE(mController.IsMidiAssignModeOn());
        Move(0.7);
        EXPECT_FLOAT_EQ(mController.GetParamValue(test.mLearned), 0.7f);
        EXPECT_FLOAT_EQ(heardOf(test.mLearned), 0.7f);
        mController.SetMIDICCAssigned(test.mLearned, -1, -1, false, false);
    }
}

// The legacy relative encoding: 1 to 63 turn up by that many steps, 65 to 127 turn down by the
// value less 64, 64 stands still. The editor moves the way the sound moves, by as many steps. The
// mode says the control is such an encoder: it moves the parameter so whether or not the assignment
// is also marked relative (read as a position, its steps would pin the parameter to the bottom or
// the top of its range, or their decoding to its middle).
TEST_F(ControllerMidiControl, ALegacyRelativeEncoderMovesTheEditorAsItMovesTheSound)
{
    mController.SetTakeoverModeOnAllChannels(JuceVelmoraLib::kTakeoverLegacyRelative, kCC);
    struct Step
    {
        int mByte;
        float mExpected;
    };
    const float step = 1.0f / 127.0f;
    const std::vector<Step> steps = {
        {1, 0.5f + step},
        {3, 0.5f + 4 * step},
        {65, 0.5f + 3 * step},
        {67, 0.5f},
        {64, 0.5f},
        {127, 0.5f - 63 * step},
        {63, 0.5f},
        {127, 0.5f - 63 * step},
        {127, 0.0f}, // clamped at the bottom
        {63, 63 * step},
        {63, 126 * step},
        {2, 1.0f}, // and at the top
    };
    for (const bool relative : {true, false})
    {
        SCOPED_TRACE(relative ? "marked relative" : "not marked relative");
        mController.SetCCRelative(relative, kCC, kChannel, false);
        StartAt(0.5f);
        for (const Step& test : steps)
        {
            SCOPED_TRACE(test.mByte);
            Move(test.mByte / 127.0);
            EXPECT_NEAR(Heard(), test.mExpected, 1e-5f);
            EXPECT_NEAR(Played(), Heard(), 1e-6f);
            EXPECT_NEAR(Shown(), Heard(), 1e-6f);
        }
    }
}

// The block that starts the engine is the first the audio path runs: a relative control's step in
// it moves the parameter once, in the sound as in the editor, as in every later block.
TEST_F(ControllerMidiControl, TheBlockThatStartsTheEngineMovesARelativeControlOnce)
{
    mController.SetCCRelative(true, kCC, kChannel, false);
    const float step = 1.0f / 127.0f;
    StartAt(0.5f);
    for (const float expected : {0.5f + step, 0.5f + 2 * step})
    {
        SCOPED_TRACE(expected);
        Move(65 / 127.0);
        EXPECT_NEAR(Heard(), expected, 1e-5f);
        EXPECT_NEAR(Played(), Heard(), 1e-6f);
        EXPECT_NEAR(Shown(), Heard(), 1e-6f);
    }
}

// A host block longer than the mixer takes is played in pieces; the values of a control that cross
// the cuts are each one step of a relative encoder, and none is added at the cuts.
TEST_F(ControllerMidiControl, ARelativeControlAcrossTheCutsOfALongBlockMovesByItsStepsOnly)
{
    mController.SetTakeoverModeOnAllChannels(JuceVelmoraLib::kTakeoverLegacyRelative, kCC);
    ASSERT_EQ(mHost.SetUp(48000.0, 10000), kResultOk);
    StartAt(0.5f);
    mHost.Host().Start(64);
    ASSERT_EQ(mHost.Process(), kResultOk);
    const ParamId helper =
        *InstrumentParamDescArray::GetInstance().Get(EngineControllerHost::kKey).GetFirstMidiCcHelperIndex() +
        static_cast<ParamId>(kChannel * 130 + kCC);
    // One step up in each of the three pieces of 4,096.
    mHost.Host().Start(10000);
    for (const int32_t offset : {1000, 6000, 9000})
        mHost.Host().Changes().Add(helper, offset, 1.0 / 127.0);
    ASSERT_EQ(mHost.Process(), kResultOk);
    EXPECT_NEAR(Heard(), 0.5f + 3.0f / 127.0f, 1e-5f);
}

} // namespace
