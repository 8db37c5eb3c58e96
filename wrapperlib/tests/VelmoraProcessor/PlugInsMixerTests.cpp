// The slot mixer: three-slot renders with and without "Slot B", output channels the host changes
// between blocks, slots emptied and filled between blocks, engines declaring more channels than a
// slot has, block limits, engine failures, transitions, set-up, the read-back tick, the published
// load and the worker's life.

#include "VelmoraProcessor/PlugInsMixer.h"

#include "MixerTestSupport.h"
#include "ProcessingTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using namespace Velmora::TestEngine;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using Velmora::Testing::BridgeContents;
using Velmora::Testing::BridgeOptions;
using Velmora::Testing::MixerHost;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::Testing::TestSynthLibrary;
using Velmora::Testing::ThreeSlotOptions;
using Velmora::WrapperLib::EngineTransitionRecord;
using Velmora::WrapperLib::PlugInHandler;
using Velmora::WrapperLib::PlugInsMixer;
using Velmora::WrapperLib::SlotLockWord;

namespace {

// 40 blocks of 100 samples with notes from the host (every slot plays them) and a Volume ramp.
std::vector<float> Render(MixerHost& ioHost, bool inMultiThread)
{
    ioHost.Transition().mMultiThread = inMultiThread;
    std::vector<float> output;
    for (int block = 0; block < 40; ++block)
    {
        ioHost.Host().Start(100);
        if (block % 5 == 0)
            ioHost.Host().Input().AddNoteOn(0, static_cast<int16_t>(48 + block), 0.8f, block % 100);
        if (block % 5 == 3)
            ioHost.Host().Input().AddNoteOff(0, static_cast<int16_t>(48 + block - 3), 0.0f, 50);
        ioHost.Host().Changes().Add(ioHost.Id(0, "Volume"), 30, 0.5 + 0.01 * block);
        EXPECT_TRUE(ioHost.Block(100));
        for (int channel = 0; channel < 2; ++channel)
            output.insert(output.end(), ioHost.Host().OutputChannel(static_cast<size_t>(channel)).begin(),
                          ioHost.Host().OutputChannel(static_cast<size_t>(channel)).begin() + 100);
    }
    return output;
}

} // namespace

// Slots 1 and 2 sound through slot 0's engine; the output is the same to the bit whether job 2 runs
// on "Slot B", on the audio thread, or on the audio thread because the worker is missing.
TEST(PlugInsMixer, ThreeSlotsRenderTheSameWithAndWithoutSlotB)
{
    MixerHost host(ThreeSlotOptions());
    PlugInsMixer& mixer = host.Mixer();

    // Each render starts as processing starts: fresh engines, empty queues, no job from before.
    mixer.SetActive(true);
    const std::vector<float> inline_ = Render(host, false);
    float peak = 0.0f;
    for (float sample : inline_)
        peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.1f);
    mixer.SetActive(false);

    host.ReplaceEngines();
    mixer.SetActive(true);
    ASSERT_TRUE(mixer.IsWorkerAlive());
    const std::vector<float> worker = Render(host, true);
    EXPECT_EQ(worker, inline_);
    mixer.SetActive(false);
    EXPECT_FALSE(mixer.IsWorkerAlive());

    host.ReplaceEngines();
    const std::vector<float> missing = Render(host, true);
    EXPECT_EQ(missing, inline_);
}

namespace {

// How the host hands its output channels from block to block.
enum class Channels
{
    kKept,          // the same buffers every block
    kNewInTheArray, // other buffers every other block, in the same pointer array
    kAnotherArray,  // another pointer array, with other buffers, every other block
};

// Render's blocks, each played into the output channels the host gives for it as inChannels says;
// the buffers it did not give must keep what they held (a sentinel).
std::vector<float> RenderInto(MixerHost& ioHost, Channels inChannels)
{
    constexpr float kSentinel = 7.0f;
    Steinberg::Vst::AudioBusBuffers& bus = ioHost.Host().Data().outputs[0];
    float** const hostArray = bus.channelBuffers32;
    const std::array<float*, 2> hostChannels{hostArray[0], hostArray[1]};
    std::array<std::vector<float>, 2> spare{std::vector<float>(4096), std::vector<float>(4096)};
    std::array<float*, 2> spareArray{spare[0].data(), spare[1].data()};
    std::vector<float> output;
    for (int block = 0; block < 40; ++block)
    {
        const bool other = inChannels != Channels::kKept && block % 2 == 1;
        bus.channelBuffers32 = other && inChannels == Channels::kAnotherArray ? spareArray.data() : hostArray;
        for (size_t channel = 0; channel < 2; ++channel)
            hostArray[channel] =
                other && inChannels == Channels::kNewInTheArray ? spare[channel].data() : hostChannels[channel];
        const std::array<float*, 2> unused = other ? hostChannels : spareArray;
        for (float* channel : unused)
            std::fill_n(channel, 100, kSentinel);
        ioHost.Host().Start(100);
        if (block % 5 == 0)
            ioHost.Host().Input().AddNoteOn(0, static_cast<int16_t>(48 + block), 0.8f, block % 100);
        if (block % 5 == 3)
            ioHost.Host().Input().AddNoteOff(0, static_cast<int16_t>(48 + block - 3), 0.0f, 50);
        EXPECT_TRUE(ioHost.Block(100));
        for (size_t channel = 0; channel < 2; ++channel)
        {
            const float* given = bus.channelBuffers32[channel];
            output.insert(output.end(), given, given + 100);
            EXPECT_TRUE(std::all_of(unused[channel], unused[channel] + 100,
                                    [](float inSample) { return inSample == kSentinel; }))
                << "block " << block << ", channel " << channel << ": the engine wrote into channels not given";
        }
    }
    bus.channelBuffers32 = hostArray;
    for (size_t channel = 0; channel < 2; ++channel)
        hostArray[channel] = hostChannels[channel];
    return output;
}

} // namespace

// A host may give other output buffers from one block to the next, in the same pointer array or in
// another one: each block plays into the buffers of its own block, the same to the bit as into
// buffers that stay.
TEST(PlugInsMixer, EachBlockPlaysIntoTheChannelsItsHostGives)
{
    MixerHost host(ThreeSlotOptions());
    const std::vector<float> kept = RenderInto(host, Channels::kKept);
    EXPECT_GT(*std::max_element(kept.begin(), kept.end()), 0.1f);
    for (const Channels channels : {Channels::kNewInTheArray, Channels::kAnotherArray})
    {
        host.ReplaceEngines();
        EXPECT_EQ(RenderInto(host, channels), kept) << static_cast<int>(channels);
    }
}

// Slot 0's engine hears slots 1 and 2 through the routing: a probe impulse of slot 1 reaches the host.
TEST(PlugInsMixer, OtherSlotsReachSlotZerosInputs)
{
    MixerHost host(ThreeSlotOptions());
    // Only slot 1 probes; slot 0 passes what it hears.
    const float probe = 1.0f;
    ASSERT_TRUE(host.Bridge().PushParamDataToProcessorFromUIThread(host.Id(1, "Probe"), &probe, sizeof(probe)));
    const float note = 0.5f;
    for (int block = 0; block < 6; ++block)
    {
        host.Host().Start(64);
        if (block == 2)
        {
            ASSERT_TRUE(
                host.Bridge().PushParamDataToProcessorFromUIThread(host.Id(1, "KeyboardNote61"), &note, sizeof(note)));
        }
        ASSERT_TRUE(host.Block(64));
        // Slot 1's engine lags a block, slot 0's another: the note of block 2 sounds at sample 0 of block 4.
        if (block == 4)
        {
            EXPECT_EQ(host.Host().OutputChannel(0)[0], 1.0f);
        }
    }
    EXPECT_EQ(host.Mixer().GetJob(1).mSlot, 1u);
    EXPECT_EQ(host.Mixer().GetJob(2).mSlot, 2u);
    for (uint32_t job = 0; job < PlugInsMixer::kJobCount; ++job)
        EXPECT_NE(host.Mixer().GetJob(job).mRecord, nullptr) << job;
}

namespace {

// Slot 0's engine takes inInputs channels: the set-up's notice, and the probe impulses at sample 0 of
// blocks 2 (slot 0's own note), 4 (slot 1's) and 5 (slot 2's) as the host hears them.
std::vector<float> ImpulsesWithSlotZeroInputs(uint32_t inInputs, const char* inNotice)
{
    Velmora::Testing::LogCapture log;
    MixerHost host(BridgeOptions{true, {}, [&](Config& ioConfig) { ioConfig.mInputChannels = inInputs; }});
    EXPECT_TRUE(log.Contains(inNotice));
    const float on = 1.0f;
    for (uint32_t slot : {0u, 1u, 2u})
        EXPECT_TRUE(host.Bridge().PushParamDataToProcessorFromUIThread(host.Id(slot, "Probe"), &on, sizeof(on)));
    const float note = 0.5f;
    std::vector<float> heard;
    for (int block = 0; block < 6; ++block)
    {
        host.Host().Start(64);
        // Slot 0's note sounds a block later, those of slots 1 and 2 two blocks later.
        if (block >= 1 && block <= 3)
            EXPECT_TRUE(host.Bridge().PushParamDataToProcessorFromUIThread(
                host.Id(static_cast<uint32_t>(block - 1), "KeyboardNote61"), &note, sizeof(note)));
        EXPECT_TRUE(host.Block(64));
        if (block == 2 || block >= 4)
            heard.push_back(host.Host().OutputChannel(0)[0]);
    }
    return heard;
}

// Slot inProbing plays its ramp and the other of slots 1 and 2 stays quiet, for inBlocks blocks with
// job 2 on "Slot B" or on the audio thread; answers the case's name for the messages.
std::string PlayWithProbingSlot(MixerHost& ioHost, bool inMultiThread, uint32_t inProbing, int inBlocks)
{
    const std::string where =
        std::string(inMultiThread ? "Slot B" : "audio thread") + ", slot " + std::to_string(inProbing);
    ioHost.Transition().mMultiThread = inMultiThread;
    for (const uint32_t slot : {1u, 2u})
    {
        const float probe = slot == inProbing ? 1.0f : 0.0f;
        EXPECT_TRUE(
            ioHost.Bridge().PushParamDataToProcessorFromUIThread(ioHost.Id(slot, "Probe"), &probe, sizeof(probe)))
            << where;
    }
    for (int block = 0; block < inBlocks; ++block)
    {
        ioHost.Host().Start(64);
        EXPECT_TRUE(ioHost.Block(64)) << where;
    }
    return where;
}

// A transition of the given kind and slot states, without fades, at full gain, one note held.
void SetSteadyTransition(EngineTransitionRecord& outTransition, int32_t inKind, const std::array<int32_t, 3>& inStates)
{
    outTransition.mKind = inKind;
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        outTransition.mState[slot] = inStates[slot];
        outTransition.mFadeKind[slot] = EngineTransitionRecord::kNoFade;
        outTransition.mGain[slot] = 1.0f;
    }
    outTransition.mHeldNoteCount = 1;
}

} // namespace

// A slot-0 engine with fewer inputs than the other slots' pairs hears them mixed down, and the set-up
// says so; one without any input still sounds itself. (One test per engine: the contents are read
// once per process.)
TEST(PlugInsMixer, ASlotZeroEngineWithTwoInputsHearsTheOtherSlotsMixed)
{
    EXPECT_EQ(ImpulsesWithSlotZeroInputs(
                  2, "slot 0's engine takes 2 input channels: the 4 of the other slots are mixed into them"),
              (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

TEST(PlugInsMixer, ASlotZeroEngineWithoutInputsStillSoundsItself)
{
    EXPECT_EQ(ImpulsesWithSlotZeroInputs(0, "slot 0's engine takes no audio input: the other slots are not heard"),
              (std::vector<float>{1.0f, 0.0f, 0.0f}));
}

// The routing table: which scratch buffer (job 1's output is buffer 0, job 2's buffer 1) or silence
// feeds each input pair of slot 0's current engine (job 0) and of its second engine (job 3).
TEST(PlugInsMixer, RoutingIntoSlotZerosInputPairs)
{
    enum Feed
    {
        kBuffer0,
        kBuffer1,
        kSilence
    };
    struct Row
    {
        int32_t mKind;
        std::array<int32_t, 3> mStates; // slot 0's state decides which of the two engines runs
        uint32_t mJob;
        std::array<Feed, 2> mPairs;
    };
    constexpr int32_t kBoth = EngineTransitionRecord::kBothRun;
    constexpr int32_t kSecond = EngineTransitionRecord::kSecondRuns;
    const Row rows[] = {
        {EngineTransitionRecord::kNoTransition, {kBoth, kBoth, 0}, 0, {kBuffer0, kBuffer1}},
        {EngineTransitionRecord::kNoTransition, {kBoth, kBoth, 0}, 3, {kBuffer0, kBuffer1}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, kBoth, 0}, 0, {kBuffer1, kSilence}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, kBoth, 0}, 3, {kBuffer0, kSilence}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, 0, kBoth}, 0, {kSilence, kBuffer0}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, 0, kBoth}, 3, {kSilence, kBuffer1}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, kSecond, 0}, 0, {kSilence, kBuffer1}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, kSecond, 0}, 3, {kBuffer0, kSilence}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, 0, 0}, 0, {kBuffer0, kSilence}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, 0, 0}, 3, {kSilence, kBuffer1}},
        {EngineTransitionRecord::kPlayBoth, {0, kBoth, 0}, 0, {kBuffer0, kSilence}},
        {EngineTransitionRecord::kPlayBoth, {kSecond, kBoth, 0}, 3, {kBuffer0, kSilence}},
        {EngineTransitionRecord::kPlayBoth, {0, 0, kBoth}, 0, {kSilence, kBuffer1}},
        {EngineTransitionRecord::kPlayBoth, {kSecond, 0, kBoth}, 3, {kSilence, kBuffer1}},
        {EngineTransitionRecord::kPlayBoth, {0, kSecond, 0}, 0, {kBuffer0, kBuffer1}},
        {EngineTransitionRecord::kPlayBoth, {kSecond, 0, 0}, 3, {kBuffer0, kBuffer1}},
    };

    MixerHost host(ThreeSlotOptions());
    host.PrepareSecondEngine(0);
    PlugInsMixer& mixer = host.Mixer();
    host.Host().Start(64);
    ASSERT_TRUE(mixer.Process(host.Host().Data(), host.Transition()));
    using Pair = std::array<float*, 2>;
    const Pair buffers[] = {mixer.GetJob(1).mOutputs, mixer.GetJob(2).mOutputs};
    ASSERT_NE(buffers[0][0], buffers[1][0]);
    for (const Row& row : rows)
    {
        auto& transition = host.Transition();
        SetSteadyTransition(transition, row.mKind, row.mStates);
        host.Host().Start(64);
        mixer.Process(host.Host().Data(), transition);
        const auto& job = mixer.GetJob(row.mJob);
        const std::string where = "kind " + std::to_string(row.mKind) + ", states " + std::to_string(row.mStates[0]) +
                                  std::to_string(row.mStates[1]) + std::to_string(row.mStates[2]) + ", job " +
                                  std::to_string(row.mJob);
        ASSERT_TRUE(job.mActive) << where;
        for (size_t pair = 0; pair < 2; ++pair)
        {
            const Pair fed{job.mInputs[2 * pair], job.mInputs[2 * pair + 1]};
            if (row.mPairs[pair] == kSilence)
            {
                EXPECT_TRUE(fed != buffers[0] && fed != buffers[1]) << where << ", pair " << pair;
            }
            else
            {
                EXPECT_EQ(fed, buffers[row.mPairs[pair]]) << where << ", pair " << pair;
            }
        }
    }
}

// An engine that writes into its inputs changes nothing that another job or a later block hears:
// neither the shared silence of a play-both routing nor the pairs that slot 0's second engine reads
// after the current one. With no note anywhere and slot 0's two engines writing 1.0 into their
// inputs, the host hears silence.
TEST(PlugInsMixer, AnEngineThatWritesIntoItsInputsChangesNothingElseHeard)
{
    constexpr int32_t kBoth = EngineTransitionRecord::kBothRun;
    constexpr int32_t kSecond = EngineTransitionRecord::kSecondRuns;
    struct Row
    {
        int32_t mKind;
        std::array<int32_t, 3> mStates;
    };
    const Row rows[] = {
        {EngineTransitionRecord::kNoTransition, {0, 0, 0}},
        {EngineTransitionRecord::kNoTransition, {kBoth, kBoth, 0}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, kBoth, 0}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, 0, kBoth}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, kSecond, 0}},
        {EngineTransitionRecord::kPlayBoth, {kBoth, 0, 0}},
        {EngineTransitionRecord::kPlayBoth, {kSecond, 0, 0}},
        {EngineTransitionRecord::kNoTransition, {0, 0, 0}},
    };
    MixerHost host(ThreeSlotOptions());
    host.PrepareSecondEngine(0);
    host.Hooks().mInputWriters[0] = host.Manager().GetSlots()[0].mHandler->GetProcessor();
    host.Hooks().mInputWriters[1] = host.Manager().GetPendingSlots()[0].mHandler->GetProcessor();
    for (const Row& row : rows)
        for (int block = 0; block < 3; ++block)
        {
            auto& transition = host.Transition();
            SetSteadyTransition(transition, row.mKind, row.mStates);
            host.Host().Start(64);
            host.Mixer().Process(host.Host().Data(), transition);
            const std::string where = "kind " + std::to_string(row.mKind) + ", states " +
                                      std::to_string(row.mStates[0]) + std::to_string(row.mStates[1]) +
                                      std::to_string(row.mStates[2]) + ", block " + std::to_string(block);
            for (size_t channel = 0; channel < 2; ++channel)
            {
                const std::vector<float>& output = host.Host().OutputChannel(channel);
                EXPECT_EQ(std::count(output.begin(), output.begin() + 64, 0.0f), 64)
                    << where << ", channel " << channel;
            }
        }
    EXPECT_GT(host.Hooks().Calls(Op::ProcessBlockV8), 0u);
}

// The pairs of slots without an engine stay silent without being zeroed block after block, unless
// something writes them: slot 0's engine hears them as its inputs, and one that takes the record
// itself (no rebufferizer) and writes into them hears silence again in the next block, not what it
// wrote; the test synth mixes its inputs into its output.
TEST(PlugInsMixer, SilentPairsAnEngineWroteIntoAreSilencedAgain)
{
    // Slot 0's engine comes from this library, whose hooks are its own.
    TestSynthLibrary library("testsynth_v0");
    ASSERT_TRUE(library.IsLoaded());
    library.Hooks().mConfig.mInputChannels = 4;
    BridgeOptions options = ThreeSlotOptions();
    options.mContents = EditedText(BridgeContents(true), R"(libname="testsynth_v9")", R"(libname="testsynth_v0")");
    MixerHost host(options);
    PlugInHandler& handler = *host.Manager().GetSlots()[0].mHandler;
    ASSERT_EQ(handler.GetInfo().mVersion, 0u);
    ASSERT_EQ(handler.GetInfo().mInputChannelNumber, 4u);
    host.Manager().GetSlots()[1].Clear();
    host.Manager().GetSlots()[2].Clear();
    library.Hooks().mInputWriters[0] = handler.GetProcessor();
    for (int block = 0; block < 4; ++block)
    {
        host.Host().Start(64);
        host.Mixer().Process(host.Host().Data(), host.Transition());
        ASSERT_TRUE(host.Mixer().GetJob(0).mActive);
        for (size_t channel = 0; channel < 2; ++channel)
        {
            const std::vector<float>& output = host.Host().OutputChannel(channel);
            EXPECT_EQ(std::count(output.begin(), output.begin() + 64, 0.0f), 64)
                << "block " << block << ", channel " << channel;
        }
    }
    EXPECT_EQ(library.Hooks().Calls(Op::Process), 4u);
}

// Slots 1 and 2 whose engines take the record themselves (no rebufferizer, no lag) are heard by slot
// 0 as they played, on the audio thread and on "Slot B": what they wrote into their pair is not
// cleared before slot 0 hears it. Each probes in turn; its ramp comes out on the right channel.
TEST(PlugInsMixer, SlotsWhoseEnginesTakeTheRecordThemselvesReachSlotZero)
{
    TestSynthLibrary library("testsynth_v0");
    ASSERT_TRUE(library.IsLoaded());
    library.Hooks().mConfig.mInputChannels = 4;
    BridgeOptions options = ThreeSlotOptions();
    options.mContents = EditedText(BridgeContents(true), R"(libname="testsynth_v9")", R"(libname="testsynth_v0")");
    MixerHost host(options);
    for (uint32_t slot : {0u, 1u, 2u})
        ASSERT_EQ(host.Manager().GetSlots()[slot].mHandler->GetInfo().mVersion, 0u) << slot;
    host.Mixer().SetActive(true);
    for (const bool multiThread : {false, true})
        for (const uint32_t probing : {1u, 2u})
        {
            const std::string where = PlayWithProbingSlot(host, multiThread, probing, 3);
            // The probing engine's sample index, one a sample.
            const std::vector<float>& right = host.Host().OutputChannel(1);
            EXPECT_GT(right[0], 0.0f) << where;
            for (size_t i = 1; i < 64; ++i)
                ASSERT_EQ(right[i], right[0] + static_cast<float>(i)) << where << ", sample " << i;
        }
    host.Mixer().SetActive(false);
}

// A slot whose job does not run in a block is heard by slot 0 as silence, not as what it played the
// block before, whether that job last ran on the audio thread or on "Slot B". The probing slot's
// right channel is a ramp that slot 0 passes on; while the message thread holds the slot's lock the
// host hears nothing of it once slot 0's block of lag has gone by.
TEST(PlugInsMixer, ASlotWhoseJobDoesNotRunIsHeardAsSilence)
{
    MixerHost host(ThreeSlotOptions());
    host.Mixer().SetActive(true);
    ASSERT_TRUE(host.Mixer().IsWorkerAlive());
    const auto silentSamples = [&]
    {
        const std::vector<float>& right = host.Host().OutputChannel(1);
        return std::count(right.begin(), right.begin() + 64, 0.0f);
    };
    for (const bool multiThread : {false, true})
        for (const uint32_t quiet : {1u, 2u})
        {
            const std::string where = PlayWithProbingSlot(host, multiThread, quiet, 4);
            EXPECT_LT(silentSamples(), 64) << where;

            SlotLockWord lock = host.Manager().GetProcessLock(quiet);
            lock.TakeOnOtherThread();
            for (int block = 0; block < 3; ++block)
            {
                host.Host().Start(64);
                EXPECT_TRUE(host.Block(64)) << where;
                EXPECT_FALSE(host.Mixer().GetJob(quiet).mActive) << where;
                if (block > 0)
                {
                    EXPECT_EQ(silentSamples(), 64) << where << ", block " << block;
                }
            }
            lock.ReleaseFromOtherThread();
        }
    host.Mixer().SetActive(false);
}

// The host's notes in blocks whose slot engine another thread holds reach that engine in the next
// block it runs, releases included: none is lost and no note hangs.
TEST(PlugInsMixer, NotesOfBlocksWhoseEngineIsHeldElsewhereComeNext)
{
    MixerHost host(ThreeSlotOptions());
    for (const uint32_t slot : {0u, 1u, 2u})
    {
        SCOPED_TRACE(slot);
        host.Host().Start(64);
        host.Host().Input().AddNoteOn(0, 60, 0.5f, 10);
        ASSERT_TRUE(host.Block(64));
        ASSERT_EQ(host.Bridge().GetHeldNoteCount(slot), 1);

        SlotLockWord lock = host.Manager().GetProcessLock(slot);
        lock.TakeOnOtherThread();
        host.Host().Start(64);
        host.Host().Input().AddNoteOff(0, 60, 0.0f, 20);
        host.Host().Input().AddNoteOn(0, 62, 0.5f, 30);
        host.Block(64);
        host.Host().Start(64);
        host.Host().Input().AddNoteOff(0, 62, 0.0f, 5);
        host.Block(64);
        EXPECT_FALSE(host.Mixer().GetJob(slot).mActive);
        EXPECT_EQ(host.Bridge().GetHeldNoteCount(slot), 1) << "the engine has not had them yet";
        lock.ReleaseFromOtherThread();

        const uint64_t before = host.Hooks().Calls(Op::ProcessMidiEvent);
        host.Host().Start(64);
        ASSERT_TRUE(host.Block(64));
        EXPECT_EQ(host.Hooks().Calls(Op::ProcessMidiEvent) - before, 3u) << "the three events, once";
        EXPECT_EQ(host.Bridge().GetHeldNoteCount(slot), 0);
        EXPECT_EQ(host.Bridge().GetQueueSizes(slot).mDeferredMidiQueue, 0u);
    }
}

// A slot emptied or given an engine between blocks is followed in the very next block, however the
// record changed: cleared and filled in place without the slot's lock word (as while the host does
// not process), under the word held by another thread, or exchanged with the slot's second record
// (as the controller's swap does on the audio thread). An empty slot whose word another thread
// holds still keeps the host's notes for the engine that comes.
TEST(PlugInsMixer, ASlotEmptiedOrFilledBetweenBlocksIsFollowedAtOnce)
{
    MixerHost host(ThreeSlotOptions());
    auto& manager = host.Manager();
    const auto place = [&](Velmora::WrapperLib::ProcessorInstance& ioRecord)
    {
        ASSERT_TRUE(manager.PutProcessorInstanceInSlot(ioRecord, 0, Velmora::Testing::kMainKey));
        ASSERT_TRUE(manager.BindSlotParameters(ioRecord, host.mController.GetSlotContext(1)));
    };
    // The engine blocks of one host block, and whether slot 1's job ran in it.
    const auto block = [&]
    {
        const uint64_t before = host.Hooks().Calls(Op::ProcessBlockV8);
        host.Host().Start(64);
        EXPECT_TRUE(host.Block(64));
        return std::pair{host.Hooks().Calls(Op::ProcessBlockV8) - before, host.Mixer().GetJob(1).mActive};
    };
    // How the record changes: emptied (inFill false) or given an engine.
    const std::vector<std::pair<std::string, std::function<void(bool)>>> changes{
        {"in place",
         [&](bool inFill)
         {
             auto& record = manager.GetSlots()[1];
             if (inFill)
                 place(record);
             else
                 record.Clear();
         }},
        {"under the word",
         [&](bool inFill)
         {
             const Velmora::WrapperLib::OtherThreadSlotLock lock(manager.GetProcessLock(1));
             auto& record = manager.GetSlots()[1];
             if (inFill)
                 place(record);
             else
                 record.Clear();
         }},
        {"exchanged",
         [&](bool inFill)
         {
             auto& second = manager.GetPendingSlots()[1];
             second.Clear();
             if (inFill)
                 place(second);
             std::swap(manager.GetSlots()[1], second);
         }},
    };
    for (const auto& [how, change] : changes)
    {
        SCOPED_TRACE(how);
        EXPECT_EQ(block(), std::pair(uint64_t{3}, true));
        change(false);
        EXPECT_EQ(block(), std::pair(uint64_t{2}, false));
        EXPECT_EQ(block(), std::pair(uint64_t{2}, false));
        change(true);
        EXPECT_EQ(block(), std::pair(uint64_t{3}, true));
    }

    manager.GetSlots()[1].Clear();
    EXPECT_EQ(block().second, false);
    // The word held, or only asked for by another thread: the audio thread may not take it.
    SlotLockWord lock = manager.GetProcessLock(1);
    const std::vector<std::pair<std::string, std::pair<std::function<void()>, std::function<void()>>>> barred{
        {"held", {[&] { lock.TakeOnOtherThread(); }, [&] { lock.ReleaseFromOtherThread(); }}},
        {"asked for", {[&] { lock.SetRequest(true); }, [&] { lock.SetRequest(false); }}},
    };
    uint32_t kept = 0;
    for (const auto& [how, bar] : barred)
    {
        SCOPED_TRACE(how);
        bar.first();
        host.Host().Start(64);
        host.Host().Input().AddNoteOn(0, static_cast<int16_t>(60 + kept), 0.5f, 10);
        ASSERT_TRUE(host.Block(64));
        EXPECT_FALSE(host.Transition().mReady[1]);
        EXPECT_EQ(host.Bridge().GetQueueSizes(1).mDeferredMidiQueue, ++kept) << "kept for the slot's next engine";
        bar.second();
        EXPECT_EQ(lock.GetValue(), SlotLockWord::kFree);
    }
}

namespace {

// An engine that declares more channels than a slot has: six inputs, the side-chains asked for and
// nine further MIDI outputs, hosted with a stereo side-chain bus.
BridgeOptions OverDeclaringOptions(uint32_t inSideChains)
{
    BridgeOptions options;
    options.mConfigure = [inSideChains](Velmora::TestEngine::Config& ioConfig)
    {
        ioConfig.mInputChannels = 6;
        ioConfig.mSideChainChannels = inSideChains;
        ioConfig.mSlotMidiOutputs = 9;
    };
    options.mSideChainChannels = 2;
    return options;
}

// 20 blocks of 128 samples with a note, the host's side-chain bus held at inSideChain.
std::vector<float> RenderWithSideChain(MixerHost& ioHost, float inSideChain)
{
    for (size_t channel = 0; channel < 2; ++channel)
        std::fill(ioHost.Host().InputChannel(1, channel).begin(), ioHost.Host().InputChannel(1, channel).end(),
                  inSideChain);
    std::vector<float> output;
    for (int block = 0; block < 20; ++block)
    {
        ioHost.Host().Start(128);
        if (block == 0)
            ioHost.Host().Input().AddNoteOn(0, 60, 0.8f, 0);
        EXPECT_TRUE(ioHost.Block(128));
        for (size_t channel = 0; channel < 2; ++channel)
            output.insert(output.end(), ioHost.Host().OutputChannel(channel).begin(),
                          ioHost.Host().OutputChannel(channel).begin() + 128);
    }
    return output;
}

} // namespace

// Such an engine plays as one that declares what the slot gives: the side-chain it takes is not
// heard as its fifth and sixth inputs.
TEST(PlugInsMixer, AnEngineDeclaringMoreInputsThanASlotHasDoesNotHearTheSideChain)
{
    MixerHost host(OverDeclaringOptions(2));
    const std::vector<float> quiet = RenderWithSideChain(host, 0.0f);
    EXPECT_GT(*std::max_element(quiet.begin(), quiet.end()), 0.1f) << "the note sounds";
    host.ReplaceEngines();
    EXPECT_EQ(RenderWithSideChain(host, 0.5f), quiet);
}

// What the slot does not give is said once, when the engine is set up, not block by block.
TEST(PlugInsMixer, AnEngineDeclaringMoreThanASlotHasIsToldOnce)
{
    RealtimeLogCapture capture({"process", "midi"});
    MixerHost host(OverDeclaringOptions(3));
    RenderWithSideChain(host, 0.5f);
    capture.Drain();
    const auto count = [&](std::string_view inCategory, const std::string& inMessage)
    {
        const std::vector<std::string> messages = capture.MessagesIn(inCategory);
        return std::count(messages.begin(), messages.end(), inMessage);
    };
    EXPECT_EQ(count("process", "The engine declares 6 input channels, but a slot gives at most 4"), 1);
    EXPECT_EQ(count("process", "The engine declares 3 side-chain channels, but a slot gives at most 2"), 1);
    EXPECT_EQ(count("midi", "The engine requires 9 slot midi outputs, but ProcessDataWithBuffers supports a "
                            "maximum of 4"),
              1);
}

// With one slot jobs 1 and 2 never run, and have no records; 4,097 samples are refused, 4,096 played.
TEST(PlugInsMixer, OneSlotAndBlockLimits)
{
    RealtimeLogCapture capture({"process"});
    MixerHost host(BridgeOptions{});
    EXPECT_NE(host.Mixer().GetJob(0).mRecord, nullptr);
    EXPECT_EQ(host.Mixer().GetJob(1).mRecord, nullptr);
    EXPECT_EQ(host.Mixer().GetJob(2).mRecord, nullptr);
    EXPECT_NE(host.Mixer().GetJob(3).mRecord, nullptr) << "slot 0's second engine";
    host.Host().Start(4096);
    EXPECT_TRUE(host.Block(4096));
    EXPECT_FALSE(host.Mixer().GetJob(1).mActive || host.Mixer().GetJob(2).mActive);
    EXPECT_TRUE(host.Mixer().GetJob(0).mActive);
    host.Host().Data().numSamples = 4097;
    EXPECT_FALSE(host.Mixer().Process(host.Host().Data(), host.Transition()));
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("process"),
                Contains("PlugInsMixer : the requested buffer period is too high : 4097"));
}

// An engine that throws: the block is silent, every lock word free, on the audio thread as on
// "Slot B"; the exception is kept for the controller, which reports it, and the mixer logs nothing
// of it block by block.
TEST(PlugInsMixer, AnEngineExceptionSilencesTheBlockAndFreesTheLocks)
{
    RealtimeLogCapture capture({"process"});
    MixerHost host(ThreeSlotOptions());
    host.Transition().mMultiThread = true;
    host.Mixer().SetActive(true);
    const auto locksFree = [&]
    {
        for (uint32_t slot = 0; slot < 3; ++slot)
            if (host.Manager().GetProcessLock(slot).GetValue() != 0 || host.Manager().GetSwapLock(slot).GetValue() != 0)
                return false;
        return true;
    };
    for (int block = 0; block < 3; ++block)
    {
        host.Host().Start(64);
        ASSERT_TRUE(host.Block(64));
    }
    // Slot 1's engine throws on the audio thread, then slot 2's on "Slot B" (the engines of slots
    // 0, 1 and 2 were made in that order).
    for (const uint32_t throwing : {2u, 3u})
    {
        host.Host().Start(64);
        host.Host().OutputChannel(0).assign(4096, 0.5f);
        host.Hooks().mThrowingSerial = throwing;
        host.Hooks().mThrowingBlocks = 1;
        EXPECT_FALSE(host.Block(64)) << throwing;
        EXPECT_TRUE(locksFree()) << throwing;
        EXPECT_EQ(host.Host().OutputChannel(0)[0], 0.0f) << throwing;
        EXPECT_EQ(host.Host().OutputChannel(0)[63], 0.0f) << throwing;
        EXPECT_EQ(host.Hooks().mThrowingBlocks, 0u) << throwing;
        EXPECT_TRUE(host.Mixer().GetBlockFailure().mFailed) << throwing;
        EXPECT_STREQ(host.Mixer().GetBlockFailure().Text(), "TestSynth: block failed") << throwing;
    }
    host.Host().Start(64);
    EXPECT_TRUE(host.Block(64));
    EXPECT_FALSE(host.Mixer().GetBlockFailure().mFailed) << "a block that plays has no failure";
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("process"), Not(Contains(HasSubstr("exception"))));
}

#if defined(__SSE__)
// Every engine block runs flushed to zero in the default rounding, on the audio thread and on
// "Slot B"; after the block the audio thread runs with the host's word again, also when the
// engines leave another word behind, and also when the host's word is the flushed one already.
// Host blocks of 128 samples run two engine blocks of each engine: the second finds the flushed
// word again, whatever the first left.
TEST(PlugInsMixer, EngineBlocksRunFlushedAndTheHostKeepsItsFloatControl)
{
    const uint32_t towardZero = 0x1F80u | 0x6000u; // exceptions masked, rounding toward zero, no flushing
    const uint32_t flushed = 0x1F80u | 0x8040u;    // the engines' own word
    const uint32_t leftBehind = 0x1F80u | 0x2000u; // rounding down
    MixerHost host(ThreeSlotOptions());
    const uint32_t saved = _mm_getcsr();
    for (const int32_t samples : {64, 128})
        for (const uint32_t hostWord : {towardZero, flushed})
            for (const bool multiThread : {false, true})
                for (const uint32_t left : {0u, leftBehind})
                {
                    const std::string label = std::to_string(samples) + " samples, " +
                                              std::string(hostWord == flushed ? "flushed host, " : "") +
                                              (multiThread ? "Slot B" : "audio thread") +
                                              (left != 0 ? ", engines leave another word" : "");
                    host.Transition().mMultiThread = multiThread;
                    host.Mixer().SetActive(true);
                    host.Hooks().mBlockLeavesFpControl = left;
                    const uint64_t blocksBefore = host.Hooks().Calls(Op::ProcessBlockV8);
                    const uint32_t unflushedBefore = host.Hooks().mUnflushedBlocks.load();
                    uint32_t after = 0;
                    bool played = true;
                    for (int block = 0; block < 3; ++block)
                    {
                        host.Host().Start(samples);
                        _mm_setcsr(hostWord);
                        played = host.Block(samples) && played;
                        after |= _mm_getcsr() & ~0x3Fu; // the exception flags are sticky status
                        _mm_setcsr(saved);
                    }
                    host.Hooks().mBlockLeavesFpControl = 0;
                    host.Mixer().SetActive(false);
                    EXPECT_TRUE(played) << label;
                    EXPECT_EQ(after, hostWord) << label << std::hex << ": " << after;
                    EXPECT_EQ(host.Hooks().Calls(Op::ProcessBlockV8) - blocksBefore, 9u * (samples / 64)) << label;
                    EXPECT_EQ(host.Hooks().mUnflushedBlocks.load() - unflushedBefore, 0u) << label;
                }
}
#endif

// Kind 1: the outgoing engine plays until the first note-on, then fades fast (5 ms): at 44.1 kHz
// sample 220 keeps 0.00227 of it and every later sample nothing; the new engine then plays the note.
TEST(PlugInsMixer, SwitchAtTheFirstNoteFadesFast)
{
    MixerHost host(BridgeOptions{});
    host.Host().Start(256);
    host.Host().InputChannel(0, 0).assign(4096, 1.0f);
    host.Host().InputChannel(0, 1).assign(4096, 1.0f);
    for (int block = 0; block < 2; ++block)
        ASSERT_TRUE(host.Block(256));
    ASSERT_EQ(host.Host().OutputChannel(0)[0], 1.0f) << "the engine passes its input";

    host.PrepareSecondEngine(0);
    Velmora::WrapperLib::PlugInHandler* incoming = host.Manager().GetPendingSlots()[0].mHandler.get();
    host.StartTransition(0, EngineTransitionRecord::kSwitchAtFirstNote);
    ASSERT_TRUE(host.Block(256));
    EXPECT_EQ(host.Host().OutputChannel(0)[255], 1.0f) << "no note yet: the outgoing engine plays on";
    EXPECT_EQ(host.Transition().mFadeKind[0], EngineTransitionRecord::kNoFade);

    host.Host().Input().AddNoteOn(0, 60, 0.5f, 10);
    ASSERT_TRUE(host.Block(256));
    const auto& left = host.Host().OutputChannel(0);
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_NEAR(left[220], 0.00227f, 1e-5f);
    for (size_t i = 221; i < 256; ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
    EXPECT_EQ(host.Transition().mState[0], EngineTransitionRecord::kCurrentRuns) << "the transition ended";
    EXPECT_EQ(host.Manager().GetPendingSlots()[0].mHandler, nullptr) << "the outgoing engine was unloaded";
    EXPECT_EQ(host.Bridge().GetQueueSizes(0).mDeferredMidiQueue, 1u);

    host.Host().Start(256);
    ASSERT_TRUE(host.Block(256));
    EXPECT_EQ(host.Mixer().GetJob(0).mHandler, incoming);
    EXPECT_EQ(host.Bridge().GetQueueSizes(0).mDeferredMidiQueue, 0u) << "the held-back note went to the new engine";
}

// Kind 2: at the first note both engines play; the outgoing one fades slowly once its notes ended.
// Until then it takes the notes: a release before that note is not waited for, and the note held
// back for the new engine is the new engine's.
TEST(PlugInsMixer, PlayBothFadesSlowlyAfterTheHeldNotes)
{
    MixerHost host(BridgeOptions{});
    host.Hooks().mTraceEnabled = true;
    host.Host().Start(128);
    host.Host().Input().AddNoteOn(0, 60, 0.5f, 0);
    host.Host().Input().AddNoteOn(0, 67, 0.5f, 0);
    ASSERT_TRUE(host.Block(128));
    host.PrepareSecondEngine(0);
    host.StartTransition(0, EngineTransitionRecord::kPlayBoth);

    host.Host().Start(128);
    host.Host().Input().AddNoteOff(0, 67, 0.0f, 5);
    ASSERT_TRUE(host.Block(128));
    EXPECT_EQ(host.Transition().mState[0], EngineTransitionRecord::kSecondRuns);

    host.Host().Start(128);
    host.Host().Input().AddNoteOn(0, 64, 0.5f, 5);
    ASSERT_TRUE(host.Block(128));
    EXPECT_EQ(host.Transition().mState[0], EngineTransitionRecord::kBothRun);

    host.Host().Start(128);
    ASSERT_TRUE(host.Block(128));
    EXPECT_TRUE(host.Mixer().GetJob(0).mActive && host.Mixer().GetJob(3).mActive) << "both engines play";
    EXPECT_EQ(host.Transition().mHeldNoteCount, 1);
    EXPECT_EQ(host.Transition().mFadeKind[0], EngineTransitionRecord::kNoFade);

    host.Host().Start(128);
    host.Host().Input().AddNoteOff(0, 64, 0.0f, 3);
    ASSERT_TRUE(host.Block(128));
    EXPECT_EQ(host.Transition().mHeldNoteCount, 1);
    EXPECT_EQ(host.Transition().mFadeKind[0], EngineTransitionRecord::kNoFade);

    host.Host().Start(128);
    host.Host().Input().AddNoteOff(0, 60, 0.0f, 3);
    ASSERT_TRUE(host.Block(128));
    EXPECT_EQ(host.Transition().mHeldNoteCount, 0);
    EXPECT_EQ(host.Transition().mFadeKind[0], EngineTransitionRecord::kSlowFade);
    EXPECT_NEAR(host.Transition().mGain[0], 1.0f - 128.0f * 0.5f / 44100.0f, 1e-6f);
}

// A slot's second engine that cannot take its lock is silenced at once: with a transition kind
// when every slot is ready, without one in any case.
TEST(PlugInsMixer, ASecondEngineWithoutItsLockIsSilenced)
{
    // One host per process: the contents file's processors are process-wide.
    MixerHost host(ThreeSlotOptions());
    host.PrepareSecondEngine(1);
    host.StartTransition(1, EngineTransitionRecord::kPlayBoth);
    host.Transition().mState[1] = EngineTransitionRecord::kBothRun;
    SlotLockWord lock = host.Manager().GetSwapLock(1);
    lock.TakeOnOtherThread();
    for (const int32_t kind : {EngineTransitionRecord::kPlayBoth, EngineTransitionRecord::kNoTransition})
    {
        SCOPED_TRACE(kind);
        host.Transition().mKind = kind;
        host.Transition().mFadeKind[1] = EngineTransitionRecord::kNoFade;
        host.Transition().mGain[1] = 1.0f;
        host.Host().Start(64);
        ASSERT_TRUE(host.Mixer().Process(host.Host().Data(), host.Transition()));
        EXPECT_EQ(host.Transition().mFadeKind[1], EngineTransitionRecord::kFastFade);
        EXPECT_EQ(host.Transition().mGain[1], 0.0f);
    }
    lock.ReleaseFromOtherThread();
}

// While both engines of slot 0 play and another thread holds the current one for a block, the host
// hears the outgoing engine alone: not added to what its output buffers held before the block (here
// 5.0, a host that hands the last block's buffers again).
TEST(PlugInsMixer, AnOutgoingEngineAloneIsHeardWhileTheCurrentOneIsHeld)
{
    MixerHost host(BridgeOptions{});
    host.Host().Start(256);
    for (size_t channel = 0; channel < 2; ++channel)
        std::fill(host.Host().InputChannel(0, channel).begin(), host.Host().InputChannel(0, channel).end(), 1.0f);
    for (int block = 0; block < 2; ++block)
        ASSERT_TRUE(host.Block(256));
    host.PrepareSecondEngine(0);
    host.StartTransition(0, EngineTransitionRecord::kPlayBoth);
    SetSteadyTransition(host.Transition(), EngineTransitionRecord::kPlayBoth, {EngineTransitionRecord::kBothRun, 0, 0});

    SlotLockWord lock = host.Manager().GetProcessLock(0);
    lock.TakeOnOtherThread();
    for (size_t channel = 0; channel < 2; ++channel)
        std::fill(host.Host().OutputChannel(channel).begin(), host.Host().OutputChannel(channel).end(), 5.0f);
    host.Host().Start(256);
    ASSERT_TRUE(host.Mixer().Process(host.Host().Data(), host.Transition()));
    lock.ReleaseFromOtherThread();
    ASSERT_FALSE(host.Mixer().GetJob(0).mActive);
    ASSERT_TRUE(host.Mixer().GetJob(3).mActive);
    for (size_t channel = 0; channel < 2; ++channel)
    {
        const std::vector<float>& output = host.Host().OutputChannel(channel);
        EXPECT_EQ(std::count(output.begin(), output.begin() + 256, 1.0f), 256)
            << "channel " << channel << ": " << output[0];
    }
}

// Set-up: the log line and the counters' name; the read-back tick from the sample rate.
TEST(PlugInsMixer, SetUpAndTheReadBackTick)
{
    RealtimeLogCapture capture({"init"});
    MixerHost host(BridgeOptions{});
    PlugInsMixer& mixer = host.Mixer();
    mixer.SetUpProcessing(std::nullopt, 96000.0f);
    EXPECT_TRUE(capture.Contains("PlugInsMixer : set sample rate to 96000.000000"));
    EXPECT_EQ(mixer.GetPerfLogger().GetName(), "process@96000");
    EXPECT_EQ(mixer.GetTickPeriod(), 2880);

    mixer.SetUpProcessing(std::nullopt, 44100.0f);
    EXPECT_EQ(mixer.GetTickPeriod(), 1323);
    for (int block = 0; block < 2; ++block)
    {
        host.Host().Start(512);
        ASSERT_TRUE(host.Block(512));
        EXPECT_FALSE(mixer.IsTickDue(0));
    }
    host.Host().Start(512);
    host.Host().Data().processMode = Steinberg::Vst::kOffline;
    ASSERT_TRUE(host.Block(512));
    EXPECT_EQ(mixer.GetTickCounter(), 1024) << "offline blocks do not count";
    host.Transition().mHostKind = 4;
    ASSERT_TRUE(host.Block(512));
    EXPECT_EQ(mixer.GetTickCounter(), 213) << "... unless the host is of kind 4";
    host.Host().Data().processMode = Steinberg::Vst::kRealtime;
    host.Transition().mHostKind = 0;

    mixer.SetUpProcessing(std::nullopt, 44100.0f);
    host.Host().Start(4096);
    ASSERT_TRUE(host.Block(4096));
    EXPECT_EQ(mixer.GetTickCounter(), 127);
    host.Host().Data().numSamples = 4097;
    EXPECT_FALSE(mixer.Process(host.Host().Data(), host.Transition()));
    EXPECT_EQ(mixer.GetTickCounter(), 127) << "a refused block does not count";
}

// A due read-back reaches every slot whose current engine ran in the block, slot 0's and the
// others' alike; a slot without an engine stays due.
TEST(PlugInsMixer, TheReadBackReachesEverySlotThatRan)
{
    MixerHost host(ThreeSlotOptions());
    PlugInsMixer& mixer = host.Mixer();
    mixer.SetUpProcessing(std::nullopt, 44100.0f);
    host.Manager().GetSlots()[2].Clear();
    for (int block = 0; block < 2; ++block)
    {
        host.Host().Start(512);
        ASSERT_TRUE(host.Block(512));
    }
    ASSERT_FALSE(mixer.IsTickDue(1)) << "1,024 samples of a period of 1,323";
    host.Host().Start(512);
    ASSERT_TRUE(host.Block(512));
    EXPECT_FALSE(mixer.IsTickDue(0));
    EXPECT_FALSE(mixer.IsTickDue(1));
    EXPECT_TRUE(mixer.IsTickDue(2)) << "no engine: nothing read back";
}

// A state lock the message thread holds postpones a slot's read-back by a block, not a period.
TEST(PlugInsMixer, AHeldStateLockPostponesTheReadBack)
{
    MixerHost host(BridgeOptions{});
    PlugInsMixer& mixer = host.Mixer();
    mixer.SetUpProcessing(std::nullopt, 44100.0f);
    host.Manager().GetStateLock(0) = 2; // a publication in progress
    for (int block = 0; block < 3; ++block)
    {
        host.Host().Start(512);
        ASSERT_TRUE(host.Block(512));
    }
    ASSERT_TRUE(mixer.IsTickDue(0)) << "the tick fell in the third block";
    EXPECT_FALSE(host.Manager().IsStateSwapPending());
    host.Manager().GetStateLock(0) = 0;
    host.Host().Start(512);
    ASSERT_TRUE(host.Block(512));
    EXPECT_FALSE(mixer.IsTickDue(0));
    EXPECT_TRUE(host.Manager().IsStateSwapPending());
}

// The load reaches "CPU" every half second of audio; the budgets follow the block length.
TEST(PlugInsMixer, LoadAndBudgets)
{
    MixerHost host(BridgeOptions{});
    PlugInsMixer& mixer = host.Mixer();
    const auto cpu = host.Id(0, "CPU");
    mixer.SetCpuParamId(cpu);
    Velmora::Testing::RecordingPerformanceManager performance;
    performance.mRecording = true;
    mixer.SetPerformanceManager(&performance);
    for (int block = 0; block < 49; ++block)
    {
        host.Host().Start(441);
        ASSERT_TRUE(host.Block(441));
    }
    host.Bridge().timerCallback();
    EXPECT_TRUE(host.mController.ValuesSetFor(cpu).empty());
    ASSERT_TRUE(host.Block(441));
    host.Bridge().timerCallback();
    EXPECT_EQ(host.mController.ValuesSetFor(cpu).size(), 1u) << "22,050 samples at 44.1 kHz";
    EXPECT_EQ(performance.TakeStatistics().size(), 50u);

    host.Host().Start(256);
    ASSERT_TRUE(host.Block(256));
    host.Host().Start(512);
    ASSERT_TRUE(host.Block(512));
    EXPECT_EQ(mixer.GetPerfLogger().GetStatistics(0).mBudget, 11'609'000);
    mixer.SetPerformanceManager(nullptr);
}

// A block in which neither of slot 0's engines can run runs no other slot either: its statistics
// show no cost for any job, not what slots 1 and 2 cost the block before.
TEST(PlugInsMixer, ABlockThatRunsNoEngineReportsNoJobCost)
{
    MixerHost host(ThreeSlotOptions());
    Velmora::Testing::RecordingPerformanceManager performance;
    performance.mRecording = true;
    host.Mixer().SetPerformanceManager(&performance);
    host.Host().Start(64);
    ASSERT_TRUE(host.Block(64));
    std::vector<Velmora::AudioStatistics> records = performance.TakeStatistics();
    ASSERT_EQ(records.size(), 1u);
    for (size_t job = 0; job < 3; ++job)
        ASSERT_GT(records[0].mJobCosts[job], 0.0f) << "job " << job << " ran";

    // Slot 0's new engine waits; its outgoing one's guard is held elsewhere.
    host.PrepareSecondEngine(0);
    host.StartTransition(0, EngineTransitionRecord::kPlayBoth);
    SlotLockWord lock = host.Manager().GetSwapLock(0);
    lock.TakeOnOtherThread();
    host.Host().Start(64);
    EXPECT_FALSE(host.Mixer().Process(host.Host().Data(), host.Transition()));
    lock.ReleaseFromOtherThread();
    records = performance.TakeStatistics();
    ASSERT_EQ(records.size(), 1u);
    for (size_t job = 0; job < 4; ++job)
        EXPECT_EQ(records[0].mJobCosts[job], 0.0f) << "job " << job;
    host.Mixer().SetPerformanceManager(nullptr);
}

// "Slot B": its priority's place in the bounds, started and stopped with processing.
TEST(PlugInsMixer, SlotBPriorityAndLife)
{
    EXPECT_EQ(PlugInsMixer::WorkerPriority(1, 99), 89);
    EXPECT_EQ(PlugInsMixer::WorkerPriority(15, 47), 43);
    MixerHost host(ThreeSlotOptions());
    PlugInsMixer& mixer = host.Mixer();
    mixer.SetActive(true);
    EXPECT_TRUE(mixer.IsActive());
    EXPECT_TRUE(mixer.IsWorkerAlive()) << "SetActive returns once the worker runs";
    mixer.SetActive(true);
    mixer.SetActive(false);
    EXPECT_FALSE(mixer.IsWorkerAlive());
    EXPECT_FALSE(mixer.IsActive());
    mixer.SetActive(true);
    EXPECT_TRUE(mixer.IsWorkerAlive());
}
