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
            controller.mSlotTables.Live()[0].swapState = 1;

        Steinberg::tresult result = Steinberg::kResultFalse;
        if (block < 50)
            result = host.Process();
        else
            RunGuarded(counts, [&] { result = host.Process(); });
        ASSERT_EQ(result, Steinberg::kResultOk) << block;

        // Now and then a block of automation and a release alone, as hosts send while stopped.
        if (block % 50 == 25)
        {
            hostBlock.Start(0);
            hostBlock.Changes().Add(cutoff, 0, 0.5);
            hostBlock.Input().AddNoteOff(0, pitch, 0.0f, 0);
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
        if (swapped && controller.mSlotTables.Live()[0].swapState.load() == 3)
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

// A host block longer than the mixer takes runs in pieces, each with its events, its cut ramps and
// its transport: nothing of it allocates, locks or writes either.
TEST(ControllerRealtime, ALongBlockInPiecesNeitherAllocatesLocksNorWrites)
{
    ScopedTestMessageThread messageThread;
    constexpr int32_t kBlock = 10000;
    EngineControllerOptions options;
    options.mHostBlockSamples = kBlock;
    EngineControllerHost host(options);
    ASSERT_TRUE(host.InitResult());
    host.ApplyFirstState();
    ASSERT_EQ(host.SetUp(48000.0, kBlock), Steinberg::kResultOk);
    EngineController& controller = host.Controller();
    ASSERT_EQ(controller.setActive(true), Steinberg::kResultOk);

    Steinberg::Vst::ProcessContext context{};
    context.state = Steinberg::Vst::ProcessContext::kPlaying | Steinberg::Vst::ProcessContext::kTempoValid |
                    Steinberg::Vst::ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    const ParamId cutoff = EngineControllerHost::Id("Cutoff");
    const ParamId volume = EngineControllerHost::Id("Volume");
    GuardCounts counts;
    int sounding = 0;
    for (int block = 0; block < 60; ++block)
    {
        HostBlock& hostBlock = host.Host();
        hostBlock.Start(kBlock);
        hostBlock.Data().processContext = &context;
        context.projectTimeSamples = static_cast<Steinberg::int64>(block) * kBlock;
        context.projectTimeMusic = static_cast<double>(context.projectTimeSamples) * 2.0 / 48000.0;
        const auto pitch = static_cast<int16_t>(48 + block % 24);
        // Notes in each piece, released in the next.
        hostBlock.Input().AddNoteOn(0, pitch, 0.8f, 1000);
        hostBlock.Input().AddNoteOff(0, pitch, 0.0f, 5000);
        hostBlock.Input().AddNoteOn(0, static_cast<int16_t>(pitch + 1), 0.8f, 6000);
        hostBlock.Input().AddNoteOff(0, static_cast<int16_t>(pitch + 1), 0.0f, 9000);
        // Ramps across both cuts, and a change inside a piece.
        hostBlock.Changes().Add(volume, 0, 0.5);
        hostBlock.Changes().Add(volume, kBlock - 1, 0.9);
        hostBlock.Changes().Add(cutoff, 3000 + block * 100, static_cast<double>(block % 10) / 10.0);
        hostBlock.InputChannel(0, 0).assign(static_cast<size_t>(kBlock), 0.25f);

        Steinberg::tresult result = Steinberg::kResultFalse;
        if (block < 10)
            result = host.Process();
        else
            RunGuarded(counts, [&] { result = host.Process(); });
        ASSERT_EQ(result, Steinberg::kResultOk) << block;
        sounding += hostBlock.OutputChannel(0)[kBlock - 1] != 0.0f ? 1 : 0;
        hostBlock.Data().processContext = nullptr;
    }
    EXPECT_GT(sounding, 50) << "the engines ran";
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);
    ASSERT_EQ(controller.setActive(false), Steinberg::kResultOk);
}

// An engine step handed to the audio thread while notes play: the blocks that fade the slot out,
// run the step at the fade's end and let the slot sound again neither allocate, lock nor write.
TEST(ControllerRealtime, AnEngineStepAtAFadesEndNeitherAllocatesLocksNorWrites)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host;
    ASSERT_TRUE(host.InitResult());
    host.ApplyFirstState();
    constexpr int32_t kBlock = 128;
    ASSERT_EQ(host.SetUp(48000.0, kBlock), Steinberg::kResultOk);
    EngineController& controller = host.Controller();
    ASSERT_EQ(controller.setActive(true), Steinberg::kResultOk);
    const ParamId release = EngineControllerHost::Id("Release");
    PlugInHandler& handler = *host.Manager().GetSlots()[0].mHandler;
    uint32_t releaseId = 0;
    ASSERT_TRUE(handler.FindParamId("Release").has_value());
    releaseId = *handler.FindParamId("Release");

    GuardCounts counts;
    int steps = 0;
    for (int block = 0; block < 200; ++block)
    {
        HostBlock& hostBlock = host.Host();
        hostBlock.Start(kBlock);
        if (block % 8 == 0)
            hostBlock.Input().AddNoteOn(0, static_cast<int16_t>(50 + block % 12), 0.8f, 3);
        // A step from the message thread between two blocks, every 40 blocks.
        if (block % 40 == 20)
        {
            controller.SetParamValue(ChangeSource::kController, release, ParamValue(0.1f + 0.001f * block));
            controller.SetSlotProcessingLock(true, 0);
            ASSERT_TRUE(controller.ApplyPresetToEngines(0));
            controller.SetSlotProcessingLock(false, 0);
            ASSERT_NE(controller.GetHandedOffSlots(), 0u);
            ++steps;
        }
        Steinberg::tresult result = Steinberg::kResultFalse;
        if (block < 10)
            result = host.Process();
        else
            RunGuarded(counts, [&] { result = host.Process(); });
        ASSERT_EQ(result, Steinberg::kResultOk) << block;
        if (block % 40 == 22)
        {
            EXPECT_EQ(controller.GetHandedOffSlots(), 0u) << "the step ran within the fade's length: " << block;
            float value = -1.0f;
            ASSERT_TRUE(handler.GetParameterValue(releaseId, value));
            EXPECT_NEAR(value, 0.1f + 0.001f * static_cast<float>(block - 2), 1e-6f) << block;
        }
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);
    ASSERT_EQ(controller.setActive(false), Steinberg::kResultOk);
}
