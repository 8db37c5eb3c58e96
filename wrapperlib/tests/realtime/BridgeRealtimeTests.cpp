// The process-data bridge's audio side under the real-time guard: set-up, MIDI, the engine and the
// tear-down allocate, lock and write nothing, on the overflow paths too.

#include "GuardedRun.h"

#include "VST3/MessageThread.h"
#include "VelmoraProcessor/BridgeTestSupport.h"
#include "VelmoraProcessor/ProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

using namespace Velmora::TestEngine;
using Velmora::Processor::MessagePacket;
using Velmora::Processor::ParameterPacket;
using Velmora::Processor::ProcessDataWithBuffers;
using Velmora::Testing::BridgeHost;
using Velmora::Testing::BridgeOptions;
using Velmora::Testing::GuardCounts;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::Testing::RunGuarded;
using Velmora::WrapperLib::CCAssignment;
using Velmora::WrapperLib::ProcessDataManager;

namespace MacroMappingFlag = Velmora::WrapperLib::MacroMappingFlag;

TEST(BridgeRealtime, SetUpAndTearDownNeitherAllocateLockNorWrite)
{
    // The parameter output queue's refusals are told at notice level.
    RealtimeLogCapture capture({"parameters"});
    // Every block the engine reports two 8 KB messages (the payload ring's largest) and more
    // output parameters than the queue takes.
    BridgeHost host(BridgeOptions{false,
                                  {},
                                  [](Config& ioConfig)
                                  {
                                      ioConfig.mOutputMessageBurst = 2;
                                      ioConfig.mOutputMessageSize = 8192;
                                      ioConfig.mOutputParamBurst = 600;
                                      ioConfig.mMidiOutputBurst = 40;
                                  }});
    ProcessDataManager& bridge = host.Bridge();
    const auto volume = host.Id(0, "Volume");
    const auto cutoff = host.Id(0, "Cutoff");
    const auto routing = host.Id(0, "Routing");
    const auto note = host.Id(0, "KeyboardNote61");
    // A MIDI control assigned to Cutoff, and Volume a macro over three parameters.
    host.mAssignments.mAssignments[{74, 0}] = CCAssignment{cutoff, true, 0.0f, 1.0f, 0, true};
    const uint32_t helper = *BridgeHost::Descriptors().GetFirstMidiCcHelperIndex() + 74;
    BridgeHost::Descriptor(volume).mMacroMappingFlags = MacroMappingFlag::kMappable | MacroMappingFlag::kMapAssignable;
    host.mMacros.mTargets[volume] = {{cutoff, 1.0f}, {host.Id(0, "Attack"), 0.5f}, {host.Id(0, "Release"), 0.25f}};
    host.mMidiOut.mState = Velmora::WrapperLib::IOutputMidiManager::kShowsNotes;

    // Output the ring cannot take: 600 messages, some over 8 KB.
    std::vector<uint8_t> large(20000, 3);
    std::vector<MessagePacket> burst(600);
    for (size_t i = 0; i < burst.size(); ++i)
    {
        burst[i].mParamId = kRouting;
        burst[i].mSize = i % 50 == 0 ? large.size() : 64;
        burst[i].mData = large.data();
    }

    GuardCounts counts;
    std::vector<uint8_t> data(32, 1);
    for (int block = 0; block < 1000; ++block)
    {
        // The message thread's part, unguarded.
        const float value = static_cast<float>(block % 10) / 10.0f;
        bridge.PushParamDataToProcessorFromUIThread(cutoff, &value, sizeof(value));
        data[0] = static_cast<uint8_t>(block);
        bridge.PushParamDataToProcessorFromUIThread(routing, data.data(), data.size());
        const float velocity = block % 2 == 0 ? 0.5f : 0.0f;
        bridge.PushParamDataToProcessorFromUIThread(note, &velocity, sizeof(velocity));
        host.Host().Start(64);
        for (int32_t point = 0; point < 4; ++point)
            host.Host().Changes().Add(volume, point * 16, 0.25 * point);
        host.Host().Changes().Add(helper, 5, 65.0 / 127.0);
        host.Host().Changes().Add(host.Id(0, "VST3_CtrlAllNotesOff"), 9, 1.0);
        const int notes = block % 10 == 0 ? 1100 : 8;
        for (int i = 0; i < notes; ++i)
            host.Host().Input().AddNoteOn(0, static_cast<int16_t>(i % 128), 0.5f, i % 64);
        host.mMacros.mTablesChanged = block % 50 == 0;
        int32_t code = block % 100 == 1 ? 1 : 0;

        // The audio thread's part: one block (after a few to warm up), with 600 messages of the
        // bridge's own every tenth block.
        const auto run = [&]
        {
            host.SetUp(0, code);
            host.Handler(0).Process(host.Record(0).mData);
            if (block % 10 == 5)
            {
                host.Record(0).mData.mMessagesOut.mPackets = burst.data();
                host.Record(0).mData.mMessagesOut.mCount = static_cast<uint32_t>(burst.size());
            }
            host.TearDown(0);
        };
        if (block < 5)
        {
            Velmora::WrapperLib::RealtimeThreadScope realtime;
            run();
        }
        else
            RunGuarded(counts, run);
        if (block % 3 == 0)
            bridge.timerCallback();
        host.mMidiOut.TakeParameters();
    }
    // The second drain finds no new refusal: the run of them is told.
    bridge.timerCallback();
    bridge.timerCallback();

    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);
    // The paths ran: overflows reported, large payloads dropped or pooled, values delivered.
    EXPECT_TRUE(capture.Contains("overflow too many output messages"));
    EXPECT_TRUE(capture.Contains("too many midi messages in input"));
    EXPECT_TRUE(capture.Contains("No more space available in the parameter output queue"));
    EXPECT_GT(bridge.GetDroppedOutputMessages(0), 0u);
    EXPECT_GT(host.mController.ValuesSetFor(routing).size(), 1000u);
    EXPECT_GT(host.Hooks().Calls(Op::SetParameterData), 900u);
    BridgeHost::Descriptor(volume).mMacroMappingFlags = 0;
}

// A block that finds the drain asleep wakes it, with no allocation, lock or write of its own: the
// message thread's timer runs again and takes in what the block reported.
TEST(BridgeRealtime, ABlockWakesTheSleepingDrainWithoutAllocatingLockingOrWriting)
{
    BridgeHost host(BridgeOptions{false, {}, [](Config& ioConfig) { ioConfig.mOutputParamBurst = 4; }});
    ProcessDataManager& bridge = host.Bridge();
    bridge.SetActive(true);
    const auto pumpUntil = [](const auto& inCondition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!inCondition() && std::chrono::steady_clock::now() < end)
        {
            Velmora::WrapperLib::DispatchPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return inCondition();
    };
    ASSERT_TRUE(pumpUntil([&] { return !bridge.IsDrainAwake(); }));

    const int updates = host.mController.mStreamUpdates;
    GuardCounts counts;
    host.Host().Start(64);
    RunGuarded(counts,
               [&]
               {
                   host.Run(0);
                   bridge.NoteAudioBlock();
               });
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);

    EXPECT_TRUE(pumpUntil(
        [&] { return host.mController.mStreamUpdates > updates && bridge.GetQueueSizes(0).mParamOutputQueue == 0; }));
    bridge.SetActive(false);
}
