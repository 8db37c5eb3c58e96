// The slot mixer between threads: the hand-off to "Slot B", the message thread unloading a slot's
// second engine and publishing the engine parameter states while blocks run, and placing and
// clearing a slot's engine while blocks run.

#include "VelmoraProcessor/PlugInsMixer.h"

#include "MixerTestSupport.h"
#include "ProcessingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Velmora::TestEngine;
using Velmora::Testing::MixerHost;
using Velmora::Testing::ThreeSlotOptions;
using Velmora::WrapperLib::EngineTransitionRecord;
using Velmora::WrapperLib::OtherThreadSlotLock;
using Velmora::WrapperLib::PlugInsMixer;

// 100,000 blocks of one sample, each handing job 2 to "Slot B": every hand-off comes back.
TEST(PlugInsMixerThread, HandOffsLoseNoWakeUp)
{
    MixerHost host(ThreeSlotOptions());
    PlugInsMixer& mixer = host.Mixer();
    std::atomic<int> runs{0};
    mixer.SetWorkerRunHook({[](void* inRuns) { ++*static_cast<std::atomic<int>*>(inRuns); }, nullptr, &runs});
    mixer.SetActive(true);
    host.Transition().mMultiThread = true;
    constexpr int kBlocks = 100'000;
    host.Host().Start(1);
    for (int block = 0; block < kBlocks; ++block)
        ASSERT_TRUE(host.Block(1));
    EXPECT_EQ(runs.load(), kBlocks);
    EXPECT_EQ(mixer.GetJob(2).mWorkerState.load(), 1);
    mixer.SetActive(false);
}

// While blocks run on an audio thread (slot 1 playing two engines), the message thread places and
// unloads slot 1's second engine and publishes the parameter states the read-back refreshes.
TEST(PlugInsMixerThread, UnloadAndPublicationAgainstTheMixer)
{
    MixerHost host(ThreeSlotOptions());
    auto& manager = host.Manager();
    ASSERT_TRUE(manager.ApplyParametersToSlot(manager.GetSlots()[0], true, host.mController.GetSlotContext(0)));
    host.Transition().mKind = EngineTransitionRecord::kPlayBoth;
    host.Transition().mState[1] = EngineTransitionRecord::kBothRun;
    host.Transition().mMultiThread = true;
    host.Mixer().SetActive(true);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            while (!done)
            {
                host.Host().Start(64);
                host.Host().Data().numSamples = 64;
                host.Mixer().Process(host.Host().Data(), host.Transition());
                ++blocks;
            }
        });
    for (int round = 0; round < 60; ++round)
    {
        {
            OtherThreadSlotLock lock(manager.GetSwapLock(1));
            ASSERT_TRUE(
                manager.PutProcessorInstanceInSlot(manager.GetPendingSlots()[1], 0, Velmora::Testing::kMainKey));
            manager.BindSlotParameters(manager.GetPendingSlots()[1], host.mController.GetSlotContext(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        manager.PublishSlotParameterStates();
        manager.UnloadSlot(1);
    }
    done = true;
    audio.join();
    host.Mixer().SetActive(false);
    EXPECT_GT(blocks.load(), 60);
    EXPECT_EQ(host.Hooks().mConcurrentEntries, 0u);
    EXPECT_EQ(manager.GetSwapLock(1).GetValue(), 0);
}

// While blocks run on an audio thread, the message thread clears slot 1's engine and places a new
// one, under the slot's lock word as an instrument load does: the blocks after a clearing run slot 0's
// engine alone, those after a placing both engines.
TEST(PlugInsMixerThread, EnginesPlacedAndClearedWhileBlocksRun)
{
    MixerHost host(ThreeSlotOptions());
    auto& manager = host.Manager();
    manager.GetSlots()[2].Clear();
    std::atomic<bool> done{false};
    std::atomic<uint64_t> blocks{0};
    std::thread audio(
        [&]
        {
            while (!done)
            {
                host.Host().Start(64);
                host.Host().Data().numSamples = 64;
                host.Mixer().Process(host.Host().Data(), host.Transition());
                ++blocks;
            }
        });
    // Engine blocks and host blocks over at least four host blocks (a block under way when the
    // counts are read may be counted on one side only).
    const auto measure = [&]
    {
        const uint64_t blocksBefore = blocks.load();
        const uint64_t callsBefore = host.Hooks().Calls(Op::ProcessBlockV8);
        while (blocks.load() < blocksBefore + 4)
            std::this_thread::yield();
        return std::pair{host.Hooks().Calls(Op::ProcessBlockV8) - callsBefore, blocks.load() - blocksBefore};
    };
    for (int round = 0; round < 20; ++round)
    {
        {
            const OtherThreadSlotLock lock(manager.GetProcessLock(1));
            manager.GetSlots()[1].Clear();
        }
        measure();
        const auto [alone, aloneBlocks] = measure();
        EXPECT_LE(alone, aloneBlocks + 1) << "round " << round;
        {
            const OtherThreadSlotLock lock(manager.GetProcessLock(1));
            ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.GetSlots()[1], 0, Velmora::Testing::kMainKey));
            manager.BindSlotParameters(manager.GetSlots()[1], host.mController.GetSlotContext(1));
        }
        measure();
        const auto [both, bothBlocks] = measure();
        EXPECT_GE(both + 2, 2 * bothBlocks) << "round " << round;
    }
    done = true;
    audio.join();
    EXPECT_EQ(host.Hooks().mConcurrentEntries, 0u);
    EXPECT_EQ(manager.GetProcessLock(1).GetValue(), 0);
}
