// The audio path's face of the MIDI core's look-up and takeover.

#include "VST3/MidiAssignmentsView.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::WrapperLib;
using AudioAssignment = Velmora::WrapperLib::CCAssignment;
using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::FakeMidiAssignmentManager;
using Velmora::Testing::MakeConfig;

namespace {

// "Live" is current with CC 7 -> 100 and CC 8 -> 101 (range, hook, relative); the layout "Pads"
// answers CC 9 -> 1001 and reserves CC 1.
class MidiAssignmentsViewTest : public testing::Test
{
protected:
    MidiAssignmentsViewTest()
    {
        MidiConfig live = MakeConfig("Live", false, {{7, 0, 100}, {8, 3, 101}, {1, 0, 102}});
        live.SetCCRange(8, 3, 0.25, 0.75);
        live.FindCC(8, 3)->mTakeover = kTakeoverHook;
        live.FindCC(8, 3)->mRelative = 1;
        mManager.StoreMidiConfig({"Live", false}, live, false);
        mManager.SetCurrentMidiConfigName({"Live", false});
        MidiConfig pads = MakeConfig("Pads", true, {{9, 0, 1001}});
        pads.AssignCC(1, 0, kNoMidiParamId, true, false);
        mManager.StoreMidiConfig({"Pads", true}, pads, true);
        mManager.SetCurrentFallbackMidiConfigName("Pads");
    }

    FakeMidiAssignmentManager mManager;
    MidiAssignmentsView mView{mManager};
};

} // namespace

TEST_F(MidiAssignmentsViewTest, AnswersWhatTheCoreFindsWithTheControllersLayout)
{
    struct Case
    {
        const char* mName;
        bool mUserConfigsLoaded;
        int32_t mController;
        int32_t mChannel;
        ParamId mTarget;
        float mMin;
        float mMax;
        int32_t mTakeover;
        bool mRelative;
    };
    const std::vector<Case> cases = {
        {"current configuration", true, 7, 0, 100, 0.0f, 1.0f, kTakeoverNone, false},
        {"range, takeover and relative", true, 8, 3, 101, 0.25f, 0.75f, kTakeoverHook, true},
        {"the layout answers its own controls", true, 9, 0, 1001, 0.0f, 1.0f, kTakeoverNone, false},
        {"the layout answers first before the user's configurations", false, 9, 0, 1001, 0.0f, 1.0f, kTakeoverNone,
         false},
        {"a reserved control drives nothing", false, 1, 0, kNoParamId, 0.0f, 1.0f, kTakeoverNone, false},
        {"an unassigned control", true, 20, 0, kNoParamId, 0.0f, 1.0f, kTakeoverNone, false},
        {"another channel", true, 7, 1, kNoParamId, 0.0f, 1.0f, kTakeoverNone, false},
        {"off the grid", true, 130, 0, kNoParamId, 0.0f, 1.0f, kTakeoverNone, false},
        {"a negative channel", true, 7, -1, kNoParamId, 0.0f, 1.0f, kTakeoverNone, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mManager.SetUserConfigsLoaded(test.mUserConfigsLoaded);
        const AudioAssignment assignment = mView.FindAssignmentByCC(test.mController, test.mChannel);
        EXPECT_EQ(assignment.mTarget, test.mTarget);
        EXPECT_EQ(assignment.mEnabled, test.mTarget != kNoParamId);
        if (test.mTarget == kNoParamId)
            continue;
        EXPECT_NEAR(assignment.mMin, test.mMin, 1.0f / 127.0f);
        EXPECT_NEAR(assignment.mMax, test.mMax, 1.0f / 127.0f);
        EXPECT_EQ(assignment.mTakeoverMode, test.mTakeover);
        EXPECT_EQ(assignment.mRelative, test.mRelative);
    }
}

TEST_F(MidiAssignmentsViewTest, TakeoverRunsInTheAudioContextAndRefusesControlsOffTheGrid)
{
    struct Case
    {
        const char* mName;
        int32_t mController;
        int32_t mChannel;
        bool mWritten;
        float mExpected;
    };
    const std::vector<Case> cases = {
        {"on the grid", 7, 0, true, 0.8f},           {"the last control", 129, 15, true, 0.8f},
        {"controller 130", 130, 0, false, 0.3f},     {"channel 16", 7, 16, false, 0.3f},
        {"negative controller", -1, 0, false, 0.3f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        float value = 0.3f;
        EXPECT_EQ(mView.ComputeValueFromCC(IMidiAssignments::kAudioThreadContext, test.mController, test.mChannel,
                                           kTakeoverNone, value, 0.8f),
                  test.mWritten);
        EXPECT_FLOAT_EQ(value, test.mExpected);
    }

    // The hook waits in the audio context only: the message thread's context stays untouched.
    mManager.ResetTakeoverState(7, 0);
    float value = 0.2f;
    EXPECT_FALSE(mView.ComputeValueFromCC(IMidiAssignments::kAudioThreadContext, 7, 0, kTakeoverHook, value, 0.9f));
    EXPECT_EQ(mManager.GetTakeoverState(0, 7), TakeoverState{});
    EXPECT_NE(mManager.GetTakeoverState(IMidiAssignments::kAudioThreadContext, 7), TakeoverState{});
}

// The audio path looks controls up through the face while the message thread learns and edits.
TEST_F(MidiAssignmentsViewTest, ThreadLookupsWhileTheMessageThreadReassigns)
{
    mManager.SetUserConfigsLoaded(true);
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::atomic<int> lookups{0};
    std::thread audio(
        [&]
        {
            float value = 0.5f;
            while (!stop.load() || lookups.load() < 1000)
            {
                const AudioAssignment seven = mView.FindAssignmentByCC(7, 0);
                if (!seven.mEnabled || (seven.mTarget != 100 && seven.mTarget != 104) || seven.mMin > seven.mMax)
                    unexpected.fetch_add(1);
                mView.ComputeValueFromCC(IMidiAssignments::kAudioThreadContext, 7, 0, kTakeoverScale, value,
                                         static_cast<float>(lookups.load() % 128) / 127.0f);
                lookups.fetch_add(1);
            }
        });
    for (int round = 0; round < 200; ++round)
    {
        mManager.SetMIDICCAssigned(round % 2 == 0 ? 104 : 100, 7, 0, false, false);
        mManager.SetCCRange(7, 0, false, 0.1f, 0.9f);
        mManager.CollectRetiredLookups();
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(unexpected.load(), 0);
}
