// The controller's process call as the host's audio thread runs it: notes, automation and an
// engine swap of the whole instrument with its transition, all under the real-time guard.

#include "GuardedRun.h"

#include "VST3/EngineControllerFixture.h"

#include <gtest/gtest.h>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::GuardCounts;
using Velmora::Testing::RunGuarded;

TEST(ControllerRealtime, ProcessWithNotesAutomationAndASwapNeitherAllocatesLocksNorWrites)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host(ThreeSlotControllerOptions());
    ASSERT_TRUE(host.InitResult());
    host.ApplyFirstState();
    constexpr int32_t kBlock = 256;
    ASSERT_EQ(host.SetUp(48000.0, kBlock), Steinberg::kResultOk);
    EngineController& controller = host.Controller();
    PlugInsManager& manager = host.Manager();
    manager.SetCacheSettings({}, 0, EngineTransitionRecord::kPlayBoth, false);
    ASSERT_EQ(controller.setActive(true), Steinberg::kResultOk);

    // The engine a preset load prepares for slot 0, bound to the slot's parameters.
    auto& next = manager.GetPendingSlots()[0];
    ASSERT_TRUE(manager.PutProcessorInstanceInSlot(next, 0, EngineControllerHost::kKey));
    ASSERT_TRUE(manager.BindSlotParameters(next, controller.GetSlotContext(0)));

    const ParamId cutoff = EngineControllerHost::Id("Cutoff");
    const ParamId volume = EngineControllerHost::Id("Volume");
    GuardCounts counts;
    bool swapped = false;
    bool finished = false;
    int sounding = 0;
    for (int block = 0; block < 800; ++block)
    {
        HostBlock& hostBlock = host.Host();
        hostBlock.Start(kBlock);
        const auto pitch = static_cast<int16_t>(48 + (block / 4) % 24);
        if (block % 4 == 0)
            hostBlock.Input().AddNoteOn(0, pitch, 0.8f, block % kBlock);
        if (block % 4 == 2)
            hostBlock.Input().AddNoteOff(0, pitch, 0.0f, 17);
        hostBlock.Changes().Add(cutoff, block % kBlock, static_cast<double>(block % 100) / 100.0);
        hostBlock.Changes().Add(volume, 0, 0.5 + static_cast<double>(block % 10) / 40.0);
        hostBlock.InputChannel(0, 0).assign(static_cast<size_t>(kBlock), 0.25f);
        // The preset step's request, from the message thread between two blocks.
        if (block == 300)
            controller.mSlots[0].swapState = 1;

        Steinberg::tresult result = Steinberg::kResultFalse;
        if (block < 50)
            result = host.Process();
        else
            RunGuarded(counts, [&] { result = host.Process(); });
        ASSERT_EQ(result, Steinberg::kResultOk) << block;

        // Now and then a block of automation alone, as hosts send while stopped.
        if (block % 50 == 25)
        {
            hostBlock.Start(0);
            hostBlock.Changes().Add(cutoff, 0, 0.5);
            RunGuarded(counts, [&] { result = host.Process(); });
            ASSERT_EQ(result, Steinberg::kResultOk) << block;
        }

        sounding += hostBlock.OutputChannel(0)[kBlock - 1] != 0.0f ? 1 : 0;
        if (controller.GetTransitionRecord().mSwapped[0])
        {
            swapped = true;
            // The preset step lets the new engine run.
            manager.GetProcessLock(0).SetRequest(false);
        }
        if (swapped && controller.mSlots[0].swapState.load() == 3)
            finished = true;
    }
    EXPECT_GT(sounding, 700) << "the engines ran";
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(finished) << "the old engine faded out";
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);
    ASSERT_EQ(controller.setActive(false), Steinberg::kResultOk);
}
