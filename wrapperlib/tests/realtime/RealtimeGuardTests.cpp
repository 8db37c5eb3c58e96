// The audio path under the real-time guard: while it is armed, not one call of the malloc family,
// pthread_mutex_lock or write may happen on the audio thread.

#include "basictools/testing/RealtimeGuard.h"

#include "Params/ParamDescriptor.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/ProcessingTestSupport.h"
#include "VelmoraProcessor/RealtimeLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unistd.h>

using namespace Velmora::Processor;
using namespace Velmora::TestEngine;
using ::testing::Contains;
using Velmora::Testing::HostRecord;
using Velmora::Testing::RealtimeGuard;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::Testing::SynthHandler;
using Velmora::WrapperLib::ItemList;
using Velmora::WrapperLib::ParamDescriptor;
using Velmora::WrapperLib::PlugInHandler;

namespace {

// Reached through volatile pointers, so that the compiler can neither pair nor drop the calls.
void* (*volatile gAllocate)(size_t) = &malloc;
void (*volatile gRelease)(void*) = &free;

} // namespace

// The guard counts its own thread's calls, only while armed.
TEST(RealtimeGuard, CountsAllocationsLocksAndWritesWhileArmed)
{
    ASSERT_TRUE(RealtimeGuard::IsActive()) << "the counting replacements are not linked in";
    const int devNull = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(devNull, 0);
    std::mutex mutex;

    RealtimeGuard guard;
    gRelease(gAllocate(32));
    delete new int(3);
    {
        std::lock_guard lock(mutex);
    }
    EXPECT_EQ(::write(devNull, "x", 1), 1);
    std::thread([] { gRelease(gAllocate(8)); }).join(); // another thread's calls are not counted...
    guard.Disarm();
    const uint64_t allocations = guard.GetAllocations();
    gRelease(gAllocate(32)); // ...nor calls made while disarmed
    EXPECT_EQ(::write(devNull, "x", 1), 1);
    ::close(devNull);

    // Starting the thread allocates on this thread too; the four calls above are the floor.
    EXPECT_GE(allocations, 4u);
    EXPECT_EQ(guard.GetAllocations(), allocations);
    EXPECT_GE(guard.GetLocks(), 1u);
    EXPECT_EQ(guard.GetWrites(), 1u);

    RealtimeGuard quiet;
    int value = 0;
    for (int i = 0; i < 100; ++i)
        value += i;
    EXPECT_EQ(value, 4950);
    EXPECT_EQ(quiet.GetAllocations() + quiet.GetLocks() + quiet.GetWrites(), 0u);
}

// JUCE is linked into this program as into the plug-in: its locks and allocations reach the
// counting replacements as well.
TEST(RealtimeGuard, CountsJuceLocksAndAllocations)
{
    juce::CriticalSection section;
    RealtimeGuard guard;
    {
        const juce::ScopedLock lock(section);
    }
    const juce::MemoryBlock block(64, true); // allocated inside the JUCE library
    guard.Disarm();
    EXPECT_GE(guard.GetLocks(), 1u);
    EXPECT_GE(guard.GetAllocations(), 1u);
}

namespace {

constexpr uint32_t kBlocks = 1000;

const ItemList kFiveItems = []
{
    ItemList list;
    list.mTexts = {"sine", "saw", "square", "triangle", "noise"};
    list.mProcessorValues = {0, 1, 2, 3, 4};
    return list;
}();
// Processor values beyond the engine's five: scaling fails and is logged.
const ItemList kBadItems = []
{
    ItemList list;
    list.mTexts = {"a", "b"};
    list.mProcessorValues = {7, 9};
    list.mAutomatic = false;
    return list;
}();

ParamDescriptor Descriptor(const char* inName, uint32_t inEngineId, const ItemList* inItems)
{
    ParamDescriptor descriptor;
    descriptor.mName = inName;
    descriptor.SetEngineParamName(inName);
    descriptor.mProcessorParamId = static_cast<int32_t>(inEngineId);
    descriptor.mHasItems = inItems != nullptr;
    descriptor.mItemList = inItems;
    return descriptor;
}

struct Counts
{
    uint64_t mAllocations = 0;
    uint64_t mLocks = 0;
    uint64_t mWrites = 0;
};

// Host blocks of random sizes from 1 to 4,096 with automation built through the handler's packets,
// notes, data messages, a full MIDI input now and then, and an engine that logs from its blocks and
// overflows its MIDI and parameter outputs. The thread is marked real-time and the guard armed
// around each block only; the real-time log is drained between blocks, as the bridge's timer will.
Counts RunGuardedBlocks(SynthHandler& ioSynth, uint32_t inSeed, RealtimeLogCapture& ioLog)
{
    PlugInHandler& handler = ioSynth.Handler();
    const ParamDescriptor volume = Descriptor("Volume", kVolume, nullptr);
    const ParamDescriptor wave = Descriptor("Wave", kWave, &kFiveItems);
    const ParamDescriptor broken = Descriptor("Wave", kWave, &kBadItems);
    const ParamDescriptor unknown = Descriptor("Ghost", 999, nullptr);
    const uint8_t routing[kRoutingSize] = {1, 2, 3, 4};
    HostRecord host(2, 2, 1);
    std::mt19937 random(inSeed);
    Counts counts;

    for (uint32_t block = 0; block < kBlocks + 20; ++block)
    {
        const uint32_t samples = random() % 3 == 0 ? 1 + random() % 4096 : 1 + random() % 300;
        std::optional<Velmora::WrapperLib::RealtimeThreadScope> audioThread(std::in_place); // as the mixer marks it
        RealtimeGuard guard;
        host.StartBlock(samples);
        ParameterPacket packet;
        for (uint32_t point = 0; point < 4; ++point)
        {
            const auto offset = static_cast<int32_t>(point * samples / 4);
            if (handler.CreateParameterPacket(volume, packet, static_cast<float>(random() % 1000) / 1000.0f))
                host.AddParam(packet.mParamId, offset, packet.mValue);
        }
        if (handler.CreateParameterPacket(wave, packet, static_cast<float>(random() % 5) / 4.0f))
            host.AddParam(packet.mParamId, 0, packet.mValue);
        if (block % 7 == 0)
        {
            handler.CreateParameterPacket(broken, packet, 1.0f);
            handler.CreateParameterPacket(unknown, packet, 0.5f);
        }
        const uint32_t notes = block % 50 == 0 ? ProcessDataWithBuffers::kMidiInCapacity : random() % 6;
        for (uint32_t note = 0; note < notes; ++note)
            host.AddMidi(note % 2 == 0 ? 0x90 : 0x80, static_cast<uint8_t>(40 + note % 40), 100,
                         static_cast<int32_t>(random() % samples));
        if (block % 10 == 0)
            host.AddMessage(kRouting, routing, kRoutingSize);

        handler.Process(host.Data());
        handler.PollAsyncLoad();
        guard.Disarm();
        audioThread.reset();

        if (block >= 20) // the first blocks warm up
        {
            counts.mAllocations += guard.GetAllocations();
            counts.mLocks += guard.GetLocks();
            counts.mWrites += guard.GetWrites();
        }
        ioLog.Drain();
    }
    return counts;
}

} // namespace

struct GuardCase
{
    const char* mLibrary;
    uint32_t mBlockSize;
    bool mHasMidiOutput;
};

TEST(GuardedHandler, AThousandBlocksAllocateLockAndWriteNothing)
{
    ASSERT_TRUE(RealtimeGuard::IsActive());
    const GuardCase cases[] = {
        {"testsynth_v9", 128, false}, {"testsynth_v9", 4095, true}, {"testsynth_v7", 64, false},
        {"testsynth_v2", 100, false}, {"testsynth_v0", 0, false},
    };
    uint32_t seed = 0;
    for (const GuardCase& entry : cases)
    {
        SCOPED_TRACE(std::string(entry.mLibrary) + " block " + std::to_string(entry.mBlockSize));
        SynthHandler synth(entry.mLibrary);
        ASSERT_TRUE(synth.IsLoaded());
        Config& config = synth.Hooks().mConfig;
        if (entry.mBlockSize != 0)
            config.mBlockSize = entry.mBlockSize;
        config.mLogInBlock = true;
        config.mMidiOutputBurst = 1030;
        config.mOutputParamBurst = 4100;
        config.mHasMidiOutput = entry.mHasMidiOutput;
        config.mAsyncLoadSteps = 3;
        synth.Make(48000.0f);
        RealtimeLogCapture log({"process", "parameters", "internal", "external", "midi", ""});

        const Counts counts = RunGuardedBlocks(synth, ++seed, log);

        EXPECT_EQ(counts.mAllocations, 0u);
        EXPECT_EQ(counts.mLocks, 0u);
        EXPECT_EQ(counts.mWrites, 0u);
        const std::vector<std::string> messages = log.Messages();
        if (entry.mBlockSize != 0)
        {
            EXPECT_THAT(messages, Contains("TestSynth: block"));
            EXPECT_THAT(messages, Contains("Failed to push parameters from engine, queue is full. 5 packets lost."));
            if (!entry.mHasMidiOutput)
            {
                EXPECT_THAT(messages,
                            Contains("Failed to push Midi Output from engine, queue is full. 6 packets lost."));
            }
            EXPECT_THAT(messages, Contains(::testing::HasSubstr("[CreateParameterPacket] couldnot map")));
            EXPECT_THAT(messages, Contains(::testing::HasSubstr("not found on audio engine (map size is 12)")));
        }
        EXPECT_EQ(Velmora::WrapperLib::GetRealtimeLogDrops(), 0u);
    }
}
