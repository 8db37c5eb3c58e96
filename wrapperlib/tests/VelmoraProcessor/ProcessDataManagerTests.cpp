// The process-data bridge: its payload ring, its life, clearing, the interface push and the
// feedback rings.

#include "VelmoraProcessor/PayloadRing.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include "BridgeTestSupport.h"
#include "ProcessingTestSupport.h"
#include "basictools/testing/ThrownText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <numeric>
#include <thread>

using namespace Velmora::TestEngine;
using Velmora::Processor::MessagePacket;
using Velmora::Testing::BridgeContents;
using Velmora::Testing::BridgeHost;
using Velmora::Testing::BridgeOptions;
using Velmora::Testing::EditedText;
using Velmora::Testing::RealtimeLogCapture;
using PluginParamId = Velmora::WrapperLib::ParamId;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Velmora::WrapperLib::PayloadRing;
using Velmora::WrapperLib::ProcessDataManager;
using Velmora::WrapperLib::SlotLockWord;

namespace {

MessagePacket RingPacket(std::byte* inData, size_t inSize)
{
    MessagePacket packet;
    packet.mData = inData;
    packet.mSize = inSize;
    packet.mInArena = true;
    return packet;
}

std::string ThrownBy(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const std::logic_error& inError)
    {
        return inError.what();
    }
    return {};
}

} // namespace

// Where the ring places a payload, from the read and write positions; -1 when it has no room.
TEST(PayloadRing, PlacementFollowsBothPositions)
{
    struct Case
    {
        size_t mRead;
        size_t mWrite;
        size_t mSize;
        int64_t mPlacedAt;
        size_t mWriteAfter;
    };
    const Case cases[] = {
        {30000, 32000, 8000, 32000, 40000}, // the last start before the wrap limit may run past it
        {30000, 40000, 100, 0, 100},        // past the limit: back to 0, the consumer is past 100
        {50, 40000, 100, -1, 40000},        // ... but not while the consumer is not past 100
        {0, 0, 8192, 0, 8192},
        {0, 0, 8193, -1, 0},       // larger than a ring payload may be
        {500, 100, 399, 100, 499}, // behind the consumer: must end before it
        {500, 100, 400, -1, 100},
        {40000, 32769, 10, -1, 32769}, // both past the wrap limit: the consumer must wrap first
        {40000, 100, 10, 100, 110},    // behind a consumer that has not wrapped yet
    };
    for (const Case& test : cases)
    {
        PayloadRing ring;
        ring.SetPositions(test.mRead, test.mWrite);
        std::byte* placed = ring.Allocate(test.mSize);
        const int64_t at = placed == nullptr ? -1 : placed - ring.GetStart();
        EXPECT_EQ(at, test.mPlacedAt) << test.mRead << " " << test.mWrite << " " << test.mSize;
        EXPECT_EQ(ring.GetWritePosition(), test.mWriteAfter) << test.mRead << " " << test.mWrite << " " << test.mSize;
    }
}

// Payloads go back in their packets' order; any other order is a programming error.
TEST(PayloadRing, ReleaseOrderIsChecked)
{
    PayloadRing ring;
    std::byte* first = ring.Allocate(100);
    std::byte* second = ring.Allocate(50);
    MessagePacket one = RingPacket(first, 100);
    MessagePacket two = RingPacket(second, 50);

    EXPECT_EQ(ThrownBy([&] { ring.CheckNext(two); }), "forgot to free");
    EXPECT_EQ(ThrownBy([&] { ring.Release(two); }), "double free");
    MessagePacket empty;
    EXPECT_EQ(ThrownBy([&] { ring.Release(empty); }), "invalid free");

    ring.CheckNext(one);
    ring.Release(one);
    EXPECT_EQ(one.mData, nullptr) << "a released packet is zeroed";
    EXPECT_EQ(ring.GetReadPosition(), 100u);
    ring.Release(two);
    EXPECT_EQ(ring.GetReadPosition(), 150u);

    // After a wrap the next release expects the ring's start.
    ring.SetPositions(33000, 33000);
    std::byte* wrapped = ring.Allocate(10);
    MessagePacket three = RingPacket(wrapped, 10);
    ring.CheckNext(three);
    ring.Release(three);
    EXPECT_EQ(ring.GetReadPosition(), 10u);
}

// A new bridge has nothing queued and knows no reserved parameter; set up, it finds them, and a
// second set-up is reported and replaces the neighbours.
TEST(ProcessDataManager, FreshSetUpAndSecondSetUp)
{
    RealtimeLogCapture capture({"internal"});
    BridgeHost host;
    ProcessDataManager fresh;
    EXPECT_FALSE(fresh.IsSetUp());
    EXPECT_FALSE(fresh.GetAllNotesOffId() || fresh.GetAllSoundsOffId() || fresh.GetMidiChannelId() ||
                 fresh.GetNoteBaseId(0));
    for (uint32_t slot = 0; slot < ProcessDataManager::kSlotCount; ++slot)
    {
        const ProcessDataManager::QueueSizes sizes = fresh.GetQueueSizes(slot);
        EXPECT_EQ(sizes.mMessageInputQueue + sizes.mMessageFreeQueue + sizes.mParamInputQueue + sizes.mSlotParamQueue +
                      sizes.mMidiInputQueue + sizes.mDeferredMidiQueue + sizes.mMessageOutputQueue +
                      sizes.mParamOutputQueue,
                  0u);
    }

    ProcessDataManager& bridge = host.Bridge();
    EXPECT_TRUE(bridge.IsSetUp());
    EXPECT_EQ(bridge.GetAllNotesOffId(), host.Id(0, "VST3_CtrlAllNotesOff"));
    EXPECT_EQ(bridge.GetAllSoundsOffId(), host.Id(0, "VST3_CtrlAllSoundsOff"));
    EXPECT_EQ(bridge.GetMidiChannelId(), host.Id(0, "MIDI Channel"));
    EXPECT_EQ(bridge.GetNoteBaseId(0), host.Id(0, "KeyboardNote1"));

    capture.Clear();
    host.mController.mMidiChannels[0].reset();
    bridge.SetUp(&host.mController, &host.Manager());
    EXPECT_THAT(capture.MessagesIn("internal"),
                ElementsAre(HasSubstr("second call to this function processDataManager::SetUp should not happen"),
                            "Couldn't find \"MIDI Channel\" reserved param."));
    EXPECT_FALSE(bridge.GetMidiChannelId());
}

// With the hardware controller set to clear its notes on a preset, the synchronisation of slot 0
// queues all-notes-off on both channels and wakes its sender; the shadow tables take the values.
TEST(ProcessDataManager, SyncSendsAllNotesOffAndFillsTheShadowTables)
{
    BridgeHost host;
    host.mMidiOut.mState = Velmora::WrapperLib::IOutputMidiManager::kSendsAllNotesOffOnPreset;
    const PluginParamId volume = host.Id(0, "Volume");
    host.mController.SetParam(volume, 0.3f);
    const int wakeUps = host.mMidiOut.mWakeUps;

    host.Bridge().SyncSlotWithController(0);
    EXPECT_THAT(host.mMidiOut.TakeNotes(), ElementsAre(0x007BB0u, 0x007BB1u));
    EXPECT_EQ(host.mMidiOut.mWakeUps, wakeUps + 1);
    EXPECT_EQ(host.Bridge().GetShadowTables().Get(volume), 0.3f);
    EXPECT_EQ(host.Bridge().GetShadowTables().GetHostCount(0), BridgeHost::Descriptors().GetHostParamCount());
    EXPECT_EQ(host.Bridge().GetShadowTables().GetInternalCount(0), BridgeHost::Descriptors().GetInternalParamCount());
}

// Data pushed while processing waits in the slot's queues; clearing frees every payload (the leak
// checker sees the rest) and empties every queue, MIDI only when asked.
TEST(ProcessDataManager, ClearSlotQueuesLeavesNothing)
{
    BridgeHost host;
    ProcessDataManager& bridge = host.Bridge();
    const PluginParamId routing = host.Id(0, "Routing");
    const std::vector<uint8_t> data(32, 7);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(routing, data.data(), data.size()));
    const float volume = 0.5f;
    ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(host.Id(0, "Volume"), &volume, sizeof(volume)));
    const float note = 0.5f;
    ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(host.Id(0, "KeyboardNote61"), &note, sizeof(note)));
    // One block takes five of them into the engine and back to the free queue; the engine's routing
    // echo waits in the output queue, in the payload ring.
    host.Run(0);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(routing, data.data(), data.size()));
    ProcessDataManager::QueueSizes sizes = bridge.GetQueueSizes(0);
    EXPECT_EQ(sizes.mMessageInputQueue, 5u);
    EXPECT_GE(sizes.mMessageOutputQueue, 1u);
    EXPECT_GE(sizes.mParamOutputQueue, 1u);

    const float again = 0.5f;
    ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(host.Id(0, "KeyboardNote62"), &again, sizeof(again)));
    bridge.ClearSlotQueues(0, false);
    sizes = bridge.GetQueueSizes(0);
    EXPECT_EQ(sizes.mMessageInputQueue + sizes.mMessageFreeQueue + sizes.mParamInputQueue + sizes.mSlotParamQueue +
                  sizes.mMessageOutputQueue + sizes.mParamOutputQueue,
              0u);
    EXPECT_EQ(sizes.mMidiInputQueue, 1u) << "kept without MIDI";
    EXPECT_EQ(bridge.GetPayloadRing(0).GetReadPosition(), bridge.GetPayloadRing(0).GetWritePosition());
    bridge.ClearSlotQueues(0, true);
    EXPECT_EQ(bridge.GetQueueSizes(0).mMidiInputQueue, 0u);
}

// Output payloads the ring cannot take (over 8 KB) go into pool blocks, which the timer gives back;
// with the pool empty they are dropped, counted and reported once, by the drain that finds the run over.
TEST(ProcessDataManager, LargeOutputPayloadsUseThePool)
{
    RealtimeLogCapture capture({"message"});
    BridgeHost host;
    ProcessDataManager& bridge = host.Bridge();
    std::vector<uint8_t> payload(10000);
    std::iota(payload.begin(), payload.end(), uint8_t{0});
    auto& record = host.Record(0).mData;
    const auto fill = [&](uint32_t inCount)
    {
        std::array<MessagePacket, 8> packets{};
        for (uint32_t i = 0; i < inCount; ++i)
        {
            packets[i].mParamId = kRouting;
            packets[i].mSize = payload.size();
            packets[i].mData = payload.data();
        }
        record.mMessagesOut.mPackets = packets.data();
        record.mMessagesOut.mCount = inCount;
        ASSERT_TRUE(host.TearDown(0));
    };
    fill(ProcessDataManager::kLargePayloadBlocks + 1);
    EXPECT_EQ(bridge.GetDroppedOutputMessages(0), 1u);
    EXPECT_EQ(bridge.GetQueueSizes(0).mMessageOutputQueue, ProcessDataManager::kLargePayloadBlocks);

    bridge.timerCallback();
    EXPECT_THAT(capture.MessagesIn("message"), Not(Contains(HasSubstr("found no room"))))
        << "told before a drain found the run over";
    bridge.timerCallback();
    const PluginParamId routing = host.Id(0, "Routing");
    const std::vector<Velmora::WrapperLib::ParamValue> values = host.mController.ValuesSetFor(routing);
    ASSERT_EQ(values.size(), ProcessDataManager::kLargePayloadBlocks);
    EXPECT_EQ(std::memcmp(values[3].GetBytes(), payload.data(), payload.size()), 0);
    EXPECT_THAT(capture.MessagesIn("message"),
                Contains("output messages of slot 0 lost: 1 found no room for their payload"));

    // The blocks came back: the next block's payloads fit again.
    fill(2);
    EXPECT_EQ(bridge.GetDroppedOutputMessages(0), 1u);

    // A parameter that may lose messages never takes a block.
    BridgeHost::Descriptor(routing).mCanLoseMessages = true;
    bridge.timerCallback();
    fill(1);
    EXPECT_EQ(bridge.GetQueueSizes(0).mMessageOutputQueue, 0u);
    BridgeHost::Descriptor(routing).mCanLoseMessages = false;
}

// The interface push: queued while the host processes, straight to the engine otherwise; sizes,
// slots and note states.
TEST(ProcessDataManager, InterfacePushQueuesOrCallsTheEngine)
{
    RealtimeLogCapture capture({"internal", "message"});
    // Routing allows at most 16 bytes here.
    BridgeHost host(
        BridgeOptions{true, EditedText(BridgeContents(true), R"(datasize="ROUTING_SIZE")", R"(datasize="16")"), {}});
    ProcessDataManager& bridge = host.Bridge();
    Hooks& hooks = host.Hooks();
    const PluginParamId cutoff = host.Id(1, "Cutoff");

    // Processing: a float goes into the slot's queue and reaches the engine at its next block.
    const float value = 0.25f;
    ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(cutoff, &value, sizeof(value)));
    EXPECT_EQ(bridge.GetQueueSizes(1).mParamInputQueue, 1u);
    ASSERT_TRUE(host.SetUp(1));
    const auto& params = host.Record(1).mData.mParamsIn;
    ASSERT_EQ(params.mCount, 1u);
    EXPECT_EQ(params.mPackets[0].mParamId, kCutoff);
    EXPECT_EQ(params.mPackets[0].mValue, 0.25f);

    // Not processing: the engine gets the value at once, under the slot's process lock.
    host.mController.mProcessing = false;
    const float direct = 0.75f;
    const uint64_t calls = hooks.Calls(Op::SetParameterValue);
    ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(cutoff, &direct, sizeof(direct)));
    EXPECT_EQ(hooks.Calls(Op::SetParameterValue), calls + 1);
    EXPECT_EQ(hooks.mLastParamId, kCutoff);
    EXPECT_EQ(hooks.mLastParamValue, 0.75f);
    EXPECT_EQ(host.Manager().GetProcessLock(1).GetValue(), 0);

    // A float's descriptor says data size 0: its 4 bytes are what it takes, and nothing else.
    capture.Clear();
    const double wide = 0.5;
    EXPECT_FALSE(bridge.PushParamDataToProcessorFromUIThread(cutoff, &wide, sizeof(wide)));
    const std::vector<uint8_t> data(40, 1);
    EXPECT_FALSE(bridge.PushParamDataToProcessorFromUIThread(host.Id(1, "Routing"), data.data(), data.size()));
    EXPECT_THAT(capture.MessagesIn("internal"),
                ElementsAre("message and data size are not coherent for param Cutoff",
                            "message and data size are not coherent for param Routing"));
    EXPECT_TRUE(bridge.PushParamDataToProcessorFromUIThread(host.Id(1, "Routing"), data.data(), 16));

    capture.Clear();
    EXPECT_FALSE(bridge.PushParamDataToProcessorFromUIThread(5'000'123, &value, sizeof(value)));
    EXPECT_THAT(capture.MessagesIn("internal"),
                ElementsAre("out of range slot id \n[LOG] ## outSlotId = 5\n[LOG] ## mSlotNb = 3",
                            "out of range param id 5000123\n[LOG] ## slot_id = 5"));
}

// A value the interface gives the engine while the host does not process outlasts the one it queued
// before the host stopped: the engine block being gathered (host blocks ending inside one, or on its
// end) or the last value kept for it would otherwise bring the older value back when the host plays
// again, and the sound would keep it while the control shows the newer.
TEST(ProcessDataManager, AValueGivenWhileStoppedOutlastsTheOneQueuedBefore)
{
    BridgeHost host(true);
    ProcessDataManager& bridge = host.Bridge();
    const PluginParamId cutoff = host.Id(1, "Cutoff");
    const auto engineValue = [&]()
    {
        float value = -1.0f;
        EXPECT_TRUE(host.Handler(1).GetParameterValue(kCutoff, value));
        return value;
    };
    struct Case
    {
        int32_t mSize;
        float mQueued;
        float mDirect;
    };
    for (const Case& test : {Case{32, 0.25f, 0.75f}, Case{64, 0.3f, 0.8f}})
    {
        host.Host().Start(test.mSize);
        ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(cutoff, &test.mQueued, sizeof(test.mQueued)));
        host.Run(1);

        host.mController.mProcessing = false;
        ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(cutoff, &test.mDirect, sizeof(test.mDirect)));
        EXPECT_EQ(engineValue(), test.mDirect) << test.mSize;

        host.mController.mProcessing = true;
        for (int block = 0; block < 4; ++block)
        {
            host.Host().Start(test.mSize);
            host.Run(1);
        }
        EXPECT_EQ(engineValue(), test.mDirect) << test.mSize << ": four blocks after the host plays again";
    }
}

// Note-state parameters play notes: slot 2's reach slot 2's engine, slot 0's every slot.
TEST(ProcessDataManager, NoteStatePushesBecomeNotes)
{
    BridgeHost host(true);
    ProcessDataManager& bridge = host.Bridge();
    const auto push = [&](uint32_t inSlot, float inValue) {
        return bridge.PushParamDataToProcessorFromUIThread(host.Id(inSlot, "KeyboardNote61"), &inValue,
                                                           sizeof(inValue));
    };
    const PluginParamId base = *bridge.GetNoteBaseId(2);
    ASSERT_EQ(host.Id(2, "KeyboardNote61"), base + 60);

    ASSERT_TRUE(push(2, 0.5f));
    ASSERT_TRUE(push(2, 0.0f));
    ASSERT_TRUE(host.SetUp(2));
    const auto& midi = host.Record(2).mData.mMidiIn;
    ASSERT_EQ(midi.mCount, 2u);
    EXPECT_EQ(midi.mPackets[0].mStatus, 0x90);
    EXPECT_EQ(midi.mPackets[0].mData1, 60);
    EXPECT_EQ(midi.mPackets[0].mData2, 63);
    EXPECT_EQ(midi.mPackets[1].mStatus, 0x80);
    EXPECT_EQ(midi.mPackets[1].mData2, 0);

    ASSERT_TRUE(push(0, 1.0f));
    for (uint32_t slot = 0; slot < ProcessDataManager::kSlotCount; ++slot)
        EXPECT_EQ(bridge.GetQueueSizes(slot).mMidiInputQueue, 1u) << slot;
}

// 32 bytes while processing: one message with its own copy reaches the engine at the next block;
// the timer frees it once the engine has seen it.
TEST(ProcessDataManager, PushedDataReachesTheEngineAndIsFreed)
{
    BridgeHost host;
    ProcessDataManager& bridge = host.Bridge();
    std::vector<uint8_t> data(32);
    std::iota(data.begin(), data.end(), uint8_t{1});
    ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(host.Id(0, "Routing"), data.data(), data.size()));
    data.assign(32, 0);

    const uint64_t sets = host.Hooks().Calls(Op::SetParameterData);
    host.Run(0);
    EXPECT_EQ(host.Hooks().Calls(Op::SetParameterData), sets + 1);
    EXPECT_EQ(host.Hooks().mLastDataSize, 32u);
    EXPECT_EQ(bridge.GetQueueSizes(0).mMessageFreeQueue, 1u);
    bridge.timerCallback();
    EXPECT_EQ(bridge.GetQueueSizes(0).mMessageFreeQueue, 0u);
    // The engine echoes the routing it got: the pushed bytes, not the caller's buffer afterwards.
    const auto echoes = host.mController.ValuesSetFor(host.Id(0, "Routing"));
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_EQ(std::to_integer<int>(echoes[0].GetBytes()[31]), 32);
}

// The feedback rings: 0.2 s of signal, written by the tear-down; an engine with more streams than
// the slot has rings is refused.
TEST(ProcessDataManager, FeedbackStreamsReachTheirRings)
{
    RealtimeLogCapture capture({"param"});
    BridgeHost host;
    ProcessDataManager& bridge = host.Bridge();
    ProcessDataManager::FeedbackStream& stream = bridge.GetFeedbackStream(0, 0);
    EXPECT_EQ(stream.GetCapacity(), 9600u);
    host.mController.SetParam(host.Id(0, "Probe"), 1.0f);
    bridge.SyncSlotWithController(0);
    const float probe = 1.0f;
    ASSERT_TRUE(bridge.PushParamDataToProcessorFromUIThread(host.Id(0, "Probe"), &probe, sizeof(probe)));
    host.Run(0);
    host.Run(0);
    std::vector<float> samples(256);
    const size_t taken = stream.Pop(samples.data(), samples.size());
    ASSERT_EQ(taken, 128u);
    // The probe's running sample index, one engine block late.
    EXPECT_EQ(samples[127], 63.0f);

    bridge.SetFeedbackStreamCount(0, 0);
    host.Run(0);
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("param"), Contains("Too many feedback streams in the engine"));
    bridge.SetFeedbackStreamCount(0, 1);
    bridge.SetFeedbackSampleRate(0, 96000.0f);
    EXPECT_EQ(stream.GetCapacity(), 19200u);
}

// A ring made again takes the slot's process lock; a load that holds the audio thread off the slot's
// new engine with the lock's request until its values are in keeps that hold.
TEST(ProcessDataManager, ARingMadeAgainKeepsTheHoldOnTheSlot)
{
    BridgeHost host;
    ProcessDataManager& bridge = host.Bridge();
    SlotLockWord lock = host.Manager().GetProcessLock(0);
    for (const bool heldBack : {true, false})
    {
        lock.SetRequest(heldBack);
        bridge.SetFeedbackSampleRate(0, heldBack ? 96000.0f : 44100.0f);
        EXPECT_EQ(bridge.GetFeedbackStream(0, 0).GetCapacity(), heldBack ? 19200u : 8820u);
        EXPECT_EQ(lock.IsRequested(), heldBack);
        EXPECT_EQ(lock.GetValue(), SlotLockWord::kFree);
    }
}

// A rate change replaces the ring while the audio thread keeps running the slot as the mixer does,
// under the slot's process lock: the push takes no flag of its own, so it must never meet a ring
// being replaced or a freed one (ThreadSanitizer and AddressSanitizer watch).
TEST(ProcessDataManagerThread, FeedbackRingReplacedWhileTheAudioThreadRunsTheSlot)
{
    BridgeHost host;
    ProcessDataManager& bridge = host.Bridge();
    ProcessDataManager::FeedbackStream& stream = bridge.GetFeedbackStream(0, 0);
    SlotLockWord lock = host.Manager().GetProcessLock(0);
    std::atomic<bool> stop{false};
    std::atomic<size_t> blocks{0};
    std::thread audio(
        [&]
        {
            while (!stop.load(std::memory_order_acquire))
                if (lock.TryTakeOnAudioThread())
                {
                    host.Run(0);
                    lock.ReleaseFromAudioThread();
                    blocks.fetch_add(1, std::memory_order_release);
                }
        });
    std::vector<float> taken(1024);
    size_t popped = 0;
    for (int change = 0; change < 200; ++change)
    {
        bridge.SetFeedbackSampleRate(0, change % 2 == 0 ? 96000.0f : 24000.0f);
        EXPECT_EQ(stream.GetCapacity(), change % 2 == 0 ? 19200u : 4800u);
        stream.TryPop(taken.data(), taken.size(), popped);
    }
    // Blocks land in the newest ring once the changes stop.
    const size_t before = blocks.load(std::memory_order_acquire);
    while (blocks.load(std::memory_order_acquire) < before + 2)
        std::this_thread::yield();
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_GT(stream.Pop(taken.data(), taken.size()), 0u);
}
