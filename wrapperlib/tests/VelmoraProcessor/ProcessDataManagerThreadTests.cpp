// The bridge between two threads: the message thread pushing interface values, synchronising a
// slot and draining the engine's output, against an audio thread that runs the slot's engine.

#include "Params/SpscQueue.h"
#include "VST3/MessageThread.h"
#include "VelmoraProcessor/AudioWakeUps.h"
#include "VelmoraProcessor/PayloadRing.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include "BridgeTestSupport.h"
#include "ProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace Velmora::TestEngine;
using Velmora::Testing::BridgeHost;
using Velmora::Testing::BridgeOptions;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::WrapperLib::SlotLockWord;

// 100,000 blocks; the audio thread takes the slot's process lock as the mixer does and skips the
// block (tries again) when the message thread holds it.
TEST(ProcessDataManagerThread, MessageThreadAgainstAudioThread)
{
    RealtimeLogCapture capture;
    BridgeHost host(BridgeOptions{false,
                                  {},
                                  [](Config& ioConfig)
                                  {
                                      ioConfig.mOutputMessageBurst = 3;
                                      ioConfig.mOutputMessageSize = 100;
                                      ioConfig.mOutputParamBurst = 2;
                                  }});
    auto& bridge = host.Bridge();
    const auto cutoff = host.Id(0, "Cutoff");
    const auto volume = host.Id(0, "Volume");
    const auto routing = host.Id(0, "Routing");
    const auto note = host.Id(0, "KeyboardNote61");
    SlotLockWord lock = host.Manager().GetProcessLock(0);

    constexpr int kBlocks = 100'000;
    std::atomic<bool> done{false};
    std::atomic<int> skipped{0};
    std::thread audio(
        [&]
        {
            Velmora::WrapperLib::RealtimeThreadScope realtime;
            for (int block = 0; block < kBlocks;)
            {
                host.Host().Start(64);
                host.Host().Changes().Add(cutoff, block % 64, static_cast<double>(block % 100) / 100.0);
                if (block % 7 == 0)
                    host.Host().Input().AddNoteOn(0, static_cast<int16_t>(block % 128), 0.5f, 3);
                if (!lock.TryTakeOnAudioThread())
                {
                    ++skipped;
                    std::this_thread::yield();
                    continue;
                }
                host.Run(0);
                lock.ReleaseFromAudioThread();
                ++block;
            }
            done = true;
        });

    int iteration = 0;
    uint8_t data[32] = {};
    while (!done)
    {
        const float value = static_cast<float>(iteration % 10) / 10.0f;
        bridge.PushParamDataToProcessorFromUIThread(volume, &value, sizeof(value));
        data[0] = static_cast<uint8_t>(iteration);
        bridge.PushParamDataToProcessorFromUIThread(routing, data, sizeof(data));
        const float velocity = iteration % 2 == 0 ? 0.5f : 0.0f;
        bridge.PushParamDataToProcessorFromUIThread(note, &velocity, sizeof(velocity));
        if (iteration % 100 == 0)
            bridge.SyncSlotWithController(0);
        bridge.timerCallback();
        host.mMidiOut.TakeParameters();
        ++iteration;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    audio.join();
    bridge.timerCallback();
    bridge.timerCallback();

    EXPECT_EQ(host.Hooks().mConcurrentEntries, 0u);
    EXPECT_GT(host.Hooks().Calls(Op::SetParameterData), 0u);
    EXPECT_GT(host.mController.ValuesSetFor(host.Id(0, "VoiceCount")).size(), 0u);
    EXPECT_GT(host.mController.ValuesSetFor(routing).size(), 0u);
    EXPECT_EQ(bridge.GetQueueSizes(0).mMessageOutputQueue, 0u);
    EXPECT_EQ(bridge.GetPayloadRing(0).GetReadPosition(), bridge.GetPayloadRing(0).GetWritePosition());
    EXPECT_FALSE(capture.Contains("message free queue full"));
    EXPECT_GE(host.Hooks().Calls(Op::ProcessBlockV8), static_cast<uint64_t>(kBlocks - 1));
    std::cout << "blocks skipped: " << skipped << ", interface rounds: " << iteration << std::endl;
    bridge.ClearSlotQueues(0, true);
}

namespace {

// Both sides spin while they make progress; one that keeps finding the ring full or empty sleeps a
// moment, so that the two still meet when they share a core with each other or with other work.
void WaitIfStalled(size_t inMoved, int& ioMisses)
{
    if (inMoved != 0)
        ioMisses = 0;
    else if (++ioMisses >= 64)
    {
        ioMisses = 0;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

} // namespace

// A queue whose cells stay untouched until pushed (made with new and not value-initialised, as the
// bridge makes its slots' queues) carries every element once and in order across many laps between
// two threads, and peeks the oldest, as the queue whose cells are written at once does.
TEST(ProcessDataManagerThread, AnUntouchedCellQueueCarriesEveryElementInOrder)
{
    struct Entry
    {
        uint32_t mKey = 0;
        float mValue = 0.0f;
    };
    using Queue = Velmora::WrapperLib::SpscQueue<Entry, 63, true>;
    const std::unique_ptr<Queue> queue = std::make_unique_for_overwrite<Queue>();
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Peek(), nullptr);
    constexpr uint32_t kTotal = 200'000;
    std::atomic<bool> stop{false};
    std::thread producer(
        [&]
        {
            int misses = 0;
            for (uint32_t next = 0; next < kTotal && !stop;)
            {
                const bool pushed = queue->Push(Entry{next, static_cast<float>(next) * 0.5f});
                next += pushed ? 1 : 0;
                WaitIfStalled(pushed ? 1 : 0, misses);
            }
        });
    uint32_t expected = 0;
    bool inOrder = true;
    int misses = 0;
    while (expected < kTotal && inOrder)
    {
        // What the oldest cell holds before it is taken (none yet when the queue was empty).
        const Entry* oldest = queue->Peek();
        const uint32_t peeked = oldest != nullptr ? oldest->mKey : expected;
        Entry entry;
        const bool popped = queue->Pop(entry);
        if (popped)
        {
            inOrder =
                peeked == expected && entry.mKey == expected && entry.mValue == static_cast<float>(expected) * 0.5f;
            ++expected;
        }
        WaitIfStalled(popped ? 1 : 0, misses);
    }
    stop = true;
    producer.join();
    EXPECT_TRUE(inOrder) << "element " << expected - 1 << " out of order";
    EXPECT_TRUE(queue->IsEmpty());
}

// The feedback ring between the audio thread and the message thread: every sample arrives once and in
// order, and a push reads no further than its own block even while the reader frees room mid-push.
TEST(ProcessDataManagerThread, FloatRingProducerAgainstConsumer)
{
    Velmora::WrapperLib::SpscFloatRing ring(100);
    constexpr size_t kBlock = 64;
    constexpr float kTotal = 2'000'000.0f;
    std::thread producer(
        [&]
        {
            std::vector<float> block(kBlock); // exactly one block: reading past it is caught
            float next = 0.0f;
            int misses = 0;
            while (next < kTotal)
            {
                for (size_t i = 0; i < kBlock; ++i)
                    block[i] = next + static_cast<float>(i);
                const size_t pushed = ring.Push(block.data(), block.size());
                next += static_cast<float>(pushed);
                WaitIfStalled(pushed, misses);
            }
        });
    std::vector<float> taken(37);
    float expected = 0.0f;
    bool inOrder = true;
    int misses = 0;
    while (expected < kTotal && inOrder)
    {
        const size_t count = ring.Pop(taken.data(), taken.size());
        for (size_t i = 0; i < count && inOrder; ++i)
            inOrder = taken[i] == expected++;
        WaitIfStalled(count, misses);
    }
    producer.join();
    EXPECT_TRUE(inOrder) << "sample " << expected - 1.0f << " out of order";
}

namespace {

// Delivers the message thread's messages and timers until the condition holds.
bool PumpUntil(const std::function<bool()>& inCondition, std::chrono::milliseconds inTimeout = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + inTimeout;
    for (;;)
    {
        Velmora::WrapperLib::DispatchPendingMessages();
        if (inCondition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

// The drain sleeps while no block comes, and a block wakes it with no help from the message thread:
// an audio thread that runs in bursts, with pauses longer than two ticks, gets each of its reported
// values to the controller through the timer alone, and the drain is asleep between the bursts.
// Deactivated, the last instance leaves no wake-up thread behind.
TEST(ProcessDataManagerThread, ASleepingDrainWakesForEveryBlockThatComes)
{
    BridgeHost host;
    auto& bridge = host.Bridge();
    const auto cutoff = host.Id(0, "Cutoff");
    bridge.SetActive(true);
    EXPECT_TRUE(bridge.IsDrainAwake());
    ASSERT_TRUE(PumpUntil([&] { return !bridge.IsDrainAwake(); })) << "a tick without a block ends the drain";

    constexpr int kBlocks = 300;
    std::atomic<int> sent{0};
    std::thread audio(
        [&]
        {
            Velmora::WrapperLib::RealtimeThreadScope realtime;
            std::mt19937 random(7);
            for (int block = 0; block < kBlocks; ++block)
            {
                EXPECT_TRUE(
                    bridge.AddParameterPacketOnOutputQueue(0, {cutoff, 0, static_cast<float>(block) / kBlocks}));
                bridge.NoteAudioBlock();
                ++sent;
                const auto pause = random() % 10 == 0 ? 45 + random() % 20 : random() % 3;
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            }
        });
    int sleeps = 0;
    bool wasAwake = false;
    const bool delivered = PumpUntil(
        [&]
        {
            const bool awake = bridge.IsDrainAwake();
            sleeps += wasAwake && !awake ? 1 : 0;
            wasAwake = awake;
            return sent == kBlocks && host.mController.ValuesSetFor(cutoff).size() == static_cast<size_t>(kBlocks);
        },
        std::chrono::seconds(30));
    audio.join();
    EXPECT_TRUE(delivered) << host.mController.ValuesSetFor(cutoff).size() << " of " << kBlocks << " values";
    EXPECT_GE(sleeps, 5) << "the drain slept between the bursts";
    EXPECT_TRUE(PumpUntil([&] { return !bridge.IsDrainAwake(); }));

    bridge.SetActive(false);
    EXPECT_FALSE(bridge.IsDrainAwake());
    EXPECT_FALSE(Velmora::WrapperLib::AudioWakeUps::Get().IsThreadRunning());
}
