// The MIDI look-up and takeover as the audio thread calls them, under the real-time guard.

#include "basictools/testing/RealtimeGuard.h"

#include "VelmoraProcessor/ProcessingTestSupport.h"
#include "VelmoraProcessor/RealtimeLog.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::RealtimeGuard;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::WrapperLib::RealtimeThreadScope;
using ::testing::ElementsAre;
using ::testing::StartsWith;

TEST(MidiLookupRealtime, LookupAndTakeoverNeitherAllocateLockNorWrite)
{
    ASSERT_TRUE(RealtimeGuard::IsActive());
    RealtimeLogCapture capture({"internal"});
    MidiConfigManager manager;
    ASSERT_TRUE(manager.SetCurrentMidiConfigFromXml(R"(<rootnode><midiconfig name="Live" factory="0">
        <assignment controller="7" paramid="100" channel="0"/>
        <assignment controller="74" paramid="101" channel="0" min="0.25" max="0.75"/>
        <assignment controller="128" paramid="102" channel="15" isrelative="1"/>
        </midiconfig></rootnode>)"));
    MidiConfig layout;
    layout.mName = "SorVik mk3";
    layout.mFactory = true;
    layout.AssignCC(1, 0, kNoMidiParamId, true, false);
    layout.AssignCC(20, 0, 103, false, false);
    manager.StoreMidiConfig({layout.mName, true}, layout, true);
    manager.SetCurrentFallbackMidiConfigName(layout.mName);
    manager.SetUserConfigsLoaded(true);
    capture.Clear();

    uint64_t paramSum = 0;
    int found = 0;
    std::vector<std::pair<bool, float>> computed(8);
    bool outOfRange = true;
    uint64_t allocations = 0;
    uint64_t locks = 0;
    uint64_t writes = 0;
    {
        const RealtimeThreadScope realtime;
        RealtimeGuard guard;
        for (int channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
            for (int cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
            {
                const CCAssignmentInfo info = manager.FindAssignmentByCC(cc, channel, true);
                if (info.mFound)
                {
                    ++found;
                    paramSum += info.mParamId;
                }
            }
        for (int mode = kTakeoverNone; mode <= kTakeoverGlobal; ++mode)
        {
            float value = 0.5f;
            manager.ComputeValueFromCC(1, 7, 0, mode, value, 0.2f);
            computed[static_cast<size_t>(mode)].first = manager.ComputeValueFromCC(1, 7, 0, mode, value, 0.3f);
            computed[static_cast<size_t>(mode)].second = value;
        }
        // Out of range: the assertion lines go to the real-time ring, nothing throws.
        float value = 0.5f;
        outOfRange = manager.ComputeValueFromCC(1, 0, 16, kTakeoverNone, value, 0.9f) || value != 0.5f;
        guard.Disarm();
        allocations = guard.GetAllocations();
        locks = guard.GetLocks();
        writes = guard.GetWrites();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0u);
    EXPECT_EQ(writes, 0u);

    EXPECT_EQ(found, 4); // CC 7, 74, 128 on channel 15, and CC 20 from the layout; CC 1 is reserved
    EXPECT_EQ(paramSum, 100u + 101 + 102 + 103);
    EXPECT_EQ(computed[kTakeoverNone], std::pair(true, 0.3f));
    EXPECT_EQ(computed[kTakeoverHook], std::pair(false, 0.5f));
    EXPECT_EQ(computed[kTakeoverKnob], std::pair(true, 0.3f));
    EXPECT_EQ(computed[kTakeoverLegacyRelative], std::pair(true, (38.0f + 64.0f) / 127.0f));
    EXPECT_FALSE(outOfRange);

    capture.Drain();
    const std::vector<std::string> lines = capture.MessagesIn("internal");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], StartsWith("assert fail  => channel < MidiAssignmentConfig::kNbChannels\nat file : "));
    EXPECT_THAT(lines[1], StartsWith("assert fail  => result >= 0 && "
                                     "result<MidiAssignmentConfig::kNbAssignableControllers\nat file : "));
    EXPECT_THAT(lines[1], ::testing::EndsWith("\nout of range controller index"));
}
