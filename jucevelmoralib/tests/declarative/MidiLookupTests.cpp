// Look-up of an incoming control change and the takeover of the parameter it drives.

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Velmora::JuceVelmoraLib;
using ::testing::HasSubstr;
using Velmora::Testing::FakeMidiAssignmentManager;
using Velmora::Testing::LogCapture;
using Velmora::Testing::MakeConfig;

namespace {

struct Step
{
    float mParam; // the parameter's value before the call
    float mX;     // the control's value
    bool mWritten;
    float mExpected; // the value after the call (the parameter's when nothing is written)
};

void RunSteps(MidiConfigManager& ioManager, int inMode, const std::vector<Step>& inSteps, const char* inName)
{
    for (size_t i = 0; i < inSteps.size(); ++i)
    {
        const Step& step = inSteps[i];
        float value = step.mParam;
        EXPECT_EQ(ioManager.ComputeValueFromCC(0, 7, 0, inMode, value, step.mX), step.mWritten)
            << inName << " step " << i;
        EXPECT_NEAR(value, step.mExpected, 1e-5) << inName << " step " << i;
    }
}

} // namespace

TEST(MidiTakeover, StepsOfEachMode)
{
    struct Scenario
    {
        const char* mName;
        int mMode;
        std::vector<Step> mSteps;
    };
    const std::vector<Scenario> scenarios = {
        // Hook: nothing until the control crosses the parameter, then it drives; a change behind its
        // back (a preset at 0.8) lets go.
        {"hook",
         kTakeoverHook,
         {{0.5f, 0.2f, false, 0.5f},
          {0.5f, 0.3f, false, 0.5f},
          {0.5f, 0.45f, false, 0.5f},
          {0.5f, 0.55f, true, 0.55f},
          {0.55f, 0.3f, true, 0.3f},
          {0.8f, 0.32f, false, 0.8f},
          {0.8f, 0.32f, false, 0.8f}}},
        // Scale: the parameter converges on the control, then follows it.
        {"scale",
         kTakeoverScale,
         {{0.2f, 0.5f, false, 0.2f},
          {0.2f, 0.6f, true, 0.4f},
          {0.4f, 0.7f, true, 0.6f},
          {0.6f, 0.75f, true, 0.68f},
          {0.68f, 0.8f, true, 0.76f},
          {0.76f, 0.85f, true, 0.84f},
          {0.84f, 0.9f, true, 0.9f},
          {0.9f, 0.5f, true, 0.5f}}},
        // Scale with the control at the end of its travel: true, with the old value.
        {"scale at the end", kTakeoverScale, {{0.2f, 0.9f, false, 0.2f}, {0.2f, 1.0f, true, 0.2f}}},
        // Within 1/128 the control picks the parameter up at once.
        {"hook near", kTakeoverHook, {{0.5f, 0.505f, true, 0.505f}, {0.505f, 0.1f, true, 0.1f}}},
        {"none", kTakeoverNone, {{0.5f, 0.1f, true, 0.1f}}},
        {"knob", kTakeoverKnob, {{0.5f, 0.9f, true, 0.9f}}},
        // "global" resolves to the global mode, "none" unless something sets it.
        {"global", kTakeoverGlobal, {{0.5f, 0.1f, true, 0.1f}}},
        {"legacy relative",
         kTakeoverLegacyRelative,
         {{0.5f, 0.0f, true, 64.0f / 127},
          {0.5f, 1.0f / 128, true, 65.0f / 127},
          {0.5f, 64.0f / 128, true, 64.0f / 127},
          {0.5f, 127.0f / 128, true, 1.0f / 127},
          {0.5f, 1.0f, true, 1.0f / 127}}},
        {"unknown mode", 9, {{0.5f, 0.1f, false, 0.5f}}},
    };
    for (const Scenario& scenario : scenarios)
    {
        FakeMidiAssignmentManager manager;
        RunSteps(manager, scenario.mMode, scenario.mSteps, scenario.mName);
    }
}

TEST(MidiTakeover, ContextsKeepApartAndResetsClearBoth)
{
    FakeMidiAssignmentManager manager;
    manager.StoreMidiConfig({"A", false}, MakeConfig("A", false, {{7, 0, 100}}), false);
    manager.StoreMidiConfig({"B", false}, MakeConfig("B", false, {{7, 0, 101}}), false);
    manager.SetCurrentMidiConfigName({"A", false});
    const int index = MidiConfigManager::GetAssignableControllerIndex(7, 0);
    ASSERT_EQ(index, 7);
    EXPECT_EQ(MidiConfigManager::GetAssignableControllerIndex(129, 15), 2079);

    const auto track = [&](int inContext)
    {
        float value = 0.5f;
        manager.ComputeValueFromCC(inContext, 7, 0, kTakeoverHook, value, 0.2f);
    };
    track(0);
    EXPECT_EQ(manager.GetTakeoverState(0, index), (TakeoverState{0.2f, 0.5f, 0}));
    EXPECT_EQ(manager.GetTakeoverState(1, index), TakeoverState{});
    track(1);
    manager.ResetTakeoverState(7, 0);
    EXPECT_EQ(manager.GetTakeoverState(0, index), TakeoverState{});
    EXPECT_EQ(manager.GetTakeoverState(1, index), TakeoverState{});

    // Selecting the same configuration again keeps the memory; another one clears it, as does learning.
    track(1);
    manager.SetCurrentMidiConfigName({"A", false});
    EXPECT_NE(manager.GetTakeoverState(1, index), TakeoverState{});
    manager.SetCurrentMidiConfigName({"B", false});
    EXPECT_EQ(manager.GetTakeoverState(1, index), TakeoverState{});
    track(1);
    manager.SetMIDICCAssigned(102, 7, 0, false, false);
    EXPECT_EQ(manager.GetTakeoverState(1, index), TakeoverState{});
    EXPECT_EQ(manager.FindAssignmentByCC(7, 0, true).mParamId, 102u);
}

TEST(MidiTakeover, OutOfRangeControlsWriteNothing)
{
    LogCapture log;
    FakeMidiAssignmentManager manager;
    // Off the audio thread the logger turns a failed assertion into an exception by default.
    float value = 0.5f;
    try
    {
        manager.ComputeValueFromCC(0, 130, 0, kTakeoverNone, value, 0.9f);
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::logic_error& error)
    {
        EXPECT_STREQ(error.what(), "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel");
    }
    EXPECT_EQ(value, 0.5f);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_THAT(log.Messages()[0],
                ::testing::MatchesRegex("assert fail  => inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel\n"
                                        "at file : IMidiAssignmentManager.cpp:[0-9]+\nout of range CC"));

    // With assertions only counted, the call answers false; nothing aliases another channel's CC.
    CLog::GetInstance().SetCategoryLevel("internal", CLog::kAssert);
    for (const auto& [cc, channel] : {std::pair{130, 0}, std::pair{0, 16}, std::pair{-1, 0}, std::pair{5, -1}})
    {
        EXPECT_EQ(MidiConfigManager::GetAssignableControllerIndex(cc, channel), -1) << cc << " " << channel;
        EXPECT_FALSE(manager.ComputeValueFromCC(0, cc, channel, kTakeoverNone, value, 0.9f)) << cc << " " << channel;
        EXPECT_EQ(value, 0.5f);
        EXPECT_FALSE(manager.FindAssignmentByCC(cc, channel, true).mFound);
    }
    EXPECT_EQ(manager.GetTakeoverState(0, 0), TakeoverState{});
    EXPECT_EQ(manager.GetTakeoverState(0, 130), TakeoverState{});
}

TEST(MidiLookup, ControllerLayoutsAndTheCurrentConfigurationShareTheControls)
{
    // Current configuration "Live": CC 40 -> 106, CC 1 -> 105, CC 50 -> 104 (hook); layouts define
    // CC 40 -> 1001 and a reserved CC 1.
    struct Case
    {
        const char* mLayout;
        bool mReadOnly;
        bool mUserConfigsLoaded;
        bool mUseFallback;
        int mCC;
        bool mFound;
        uint32_t mParamId;
    };
    const std::vector<Case> cases = {
        {"SorVik mk3", true, false, true, 40, true, 1001},           // the layout answers first...
        {"SorVik mk3", true, true, true, 40, true, 106},             // ...until the user configurations are loaded
        {"SorVik mk3", true, false, true, 1, false, kNoMidiParamId}, // a reserved control is unassigned
        {"SorVik mk3", true, true, true, 1, true, 105},
        {"SorVik mk3", true, false, true, 50, false, 0},                   // a read-only layout hides the rest
        {"SorVik mk3", false, false, true, 50, true, 104},                 // an editable one does not
        {"SorVik mk3", true, false, false, 40, true, 106},                 // without the fallback: the current one
        {"Generic 9 Knobs + 9 Faders", false, false, true, 40, true, 106}, // defers to a named configuration
        {"Generic 9 Knobs + 9 Faders", true, false, true, 40, true, 1001}, // unless read-only
        {"", false, false, true, 40, true, 106},                           // no layout
    };
    for (const Case& test : cases)
    {
        FakeMidiAssignmentManager manager;
        MidiConfig live = MakeConfig("Live", false, {{40, 0, 106}, {1, 0, 105}, {50, 0, 104}});
        live.FindCC(50, 0)->mTakeover = kTakeoverHook;
        manager.StoreMidiConfig({"Live", false}, live, false);
        manager.SetCurrentMidiConfigName({"Live", false});
        if (*test.mLayout != '\0')
        {
            MidiConfig layout = MakeConfig(test.mLayout, true, {{40, 0, 1001}});
            layout.AssignCC(1, 0, kNoMidiParamId, true, false);
            layout.mReadOnly = test.mReadOnly;
            manager.StoreMidiConfig({test.mLayout, true}, layout, true);
            manager.SetCurrentFallbackMidiConfigName(test.mLayout);
        }
        manager.SetUserConfigsLoaded(test.mUserConfigsLoaded);
        const CCAssignmentInfo info = manager.FindAssignmentByCC(test.mCC, 0, test.mUseFallback);
        const std::string label = std::string(test.mLayout) + " cc " + std::to_string(test.mCC);
        EXPECT_EQ(info.mFound, test.mFound) << label;
        EXPECT_EQ(info.mParamId, test.mParamId) << label;
        if (test.mCC == 50 && info.mFound)
        {
            EXPECT_EQ(info.mTakeover, kTakeoverHook);
        }
    }
}

// An audio-like thread looks controls up and computes takeovers while the message thread switches
// configurations and layouts and learns. Every answer must be one the configurations could give.
TEST(MidiLookup, LookupOnAnAudioThreadWhileTheMessageThreadChangesConfigurations)
{
    FakeMidiAssignmentManager manager;
    manager.StoreMidiConfig({"A", false}, MakeConfig("A", false, {{7, 0, 100}, {8, 1, 101}}), false);
    manager.StoreMidiConfig({"B", false}, MakeConfig("B", false, {{7, 0, 102}, {8, 1, 103}}), false);
    manager.StoreMidiConfig({"Pads", true}, MakeConfig("Pads", true, {{9, 0, 1001}}), true);
    manager.SetCurrentMidiConfigName({"A", false});
    manager.SetUserConfigsLoaded(true);

    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::atomic<int> lookups{0};
    std::thread audio(
        [&]
        {
            float value = 0.5f;
            int i = 0;
            while (!stop.load() || lookups.load() < 1000)
            {
                const CCAssignmentInfo seven = manager.FindAssignmentByCC(7, 0, true);
                if (!seven.mFound || (seven.mParamId != 100 && seven.mParamId != 102 && seven.mParamId != 104))
                    unexpected.fetch_add(1);
                const CCAssignmentInfo nine = manager.FindAssignmentByCC(9, 0, true);
                if (nine.mFound && nine.mParamId != 1001)
                    unexpected.fetch_add(1);
                manager.ComputeValueFromCC(1, 7, 0, i % 3 == 0 ? kTakeoverScale : kTakeoverHook, value,
                                           static_cast<float>(i % 128) / 127.0f);
                ++i;
                lookups.fetch_add(1);
            }
        });

    for (int round = 0; round < 300; ++round)
    {
        manager.SetCurrentMidiConfigName({round % 2 == 0 ? "B" : "A", false});
        manager.SetCurrentFallbackMidiConfigName(round % 3 == 0 ? "Pads" : "");
        if (round % 5 == 0)
        {
            manager.SetMIDICCAssigned(104, 7, 0, false, false);
            manager.SetCCRange(7, 0, false, 0.1f, 0.9f);
        }
        manager.ResetTakeoverState(7, 0);
        manager.CollectRetiredLookups();
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GE(lookups.load(), 1000);
}
