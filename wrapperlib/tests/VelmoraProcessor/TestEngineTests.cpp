// The test synth proven on its own, driven straight through the engine interface, before any host
// code relies on it.

#include "VelmoraProcessor/EngineInfo.h"
#include "VelmoraProcessor/ProcessorInterface.h"

#include "EngineTestSupport.h"
#include "ProcessingTestSupport.h"
#include "basictools/testing/AllocationCounter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::Processor;
using namespace Velmora::TestEngine;
using Velmora::Testing::AllocationCounter;
using Velmora::Testing::TestSynthLibrary;

namespace {

constexpr float kSampleRate = 48000.0f;
constexpr uint32_t kBlock = 64;

// A process record with its own channel buffers.
class BlockRig : public Velmora::Testing::HostRecord
{
public:
    explicit BlockRig(uint32_t inInputs = 2) : HostRecord(inInputs, kOutputChannels, kFeedbackStreams)
    {
        Data().mTransport.mSampleRate = kSampleRate;
        Data().mTransportV3.mSampleRate = kSampleRate;
    }

    // Empties the packet lists for the next block of inSamples.
    void StartBlock(uint32_t inSamples = kBlock) { HostRecord::StartBlock(inSamples); }

    float Output(size_t inChannel, size_t inSample) const { return HostRecord::Output(inChannel)[inSample]; }
    float Feedback(size_t inSample) const { return HostRecord::Feedback(0)[inSample]; }
};

MIDIPacket Note(bool inOn, uint8_t inNote, int32_t inOffset, uint8_t inVelocity = 100)
{
    MIDIPacket packet;
    packet.mStatus = inOn ? 0x90 : 0x80;
    packet.mData1 = inNote;
    packet.mData2 = inOn ? inVelocity : 0;
    packet.mSampleOffset = inOffset;
    packet.mSize = 3;
    return packet;
}

using BlockOperation = int32_t (IProcessor_V4::*)(ProcessDataWithBuffers*);

// The block operation of an information version.
BlockOperation BlockOperationOf(uint32_t inVersion)
{
    switch (inVersion)
    {
    case 2:
        return &IProcessor_V4::ProcessBlockV2;
    case 3:
        return &IProcessor_V4::ProcessBlockV3;
    case 4:
    case 5:
        return &IProcessor_V4::ProcessBlockV4;
    case 6:
    case 7:
        return &IProcessor_V4::ProcessBlockV6;
    default:
        return &IProcessor_V4::ProcessBlockV8;
    }
}

// Drives one block the way a host does for the engine's version: for version 0 everything goes
// through the record and Process; from version 2 on through the per-block operations.
struct Driver
{
    IProcessor_V4& mProcessor;
    uint32_t mVersion;

    void Block(BlockRig& ioRig, const std::vector<ParameterPacket>& inParams, const std::vector<MIDIPacket>& inMidi,
               uint32_t inSamples = kBlock)
    {
        ioRig.StartBlock(inSamples);
        ProcessDataWithBuffers& data = ioRig.Data();
        if (mVersion < 2)
        {
            for (const ParameterPacket& packet : inParams)
                data.mParamsIn.mPackets[data.mParamsIn.mCount++] = packet;
            for (const MIDIPacket& packet : inMidi)
                data.mMidiIn.mPackets[data.mMidiIn.mCount++] = packet;
            EXPECT_EQ(mProcessor.Process(&data), 1);
            return;
        }
        mProcessor.BeginBlock();
        for (const ParameterPacket& packet : inParams)
            EXPECT_TRUE(mProcessor.SetParameterValue(packet.mParamId, packet.mValue));
        mProcessor.ParametersDone();
        for (const MIDIPacket& packet : inMidi)
            mProcessor.ProcessMidiEvent(packet);
        EXPECT_EQ((mProcessor.*BlockOperationOf(mVersion))(&data), 1);
        ParameterPacket* packets = nullptr;
        uint32_t count = 0;
        ASSERT_TRUE(mProcessor.GetOutputParameters(&packets, &count));
        for (uint32_t i = 0; i < count; ++i)
            data.mParamsOut.mPackets[data.mParamsOut.mCount++] = packets[i];
    }

    // The engine's last reported voice count.
    float VoiceCount(const BlockRig& inRig) const
    {
        const ProcessDataWithBuffers& data = inRig.Data();
        for (uint32_t i = 0; i < data.mParamsOut.mCount; ++i)
            if (data.mParamsOut.mPackets[i].mParamId == kVoiceCount)
                return data.mParamsOut.mPackets[i].mValue;
        ADD_FAILURE() << "no voice count reported";
        return -1.0f;
    }
};

// A processor of one library, set up at 48 kHz.
struct Engine
{
    explicit Engine(const char* inLibrary, uint32_t inVersion) : mLibrary(inLibrary), mVersion(inVersion) {}

    bool Start()
    {
        if (!mLibrary.IsLoaded())
            return false;
        mProcessor = mLibrary.MakeProcessor();
        if (mProcessor == nullptr || !mProcessor->Init(nullptr))
            return false;
        ProcessSetup setup;
        setup.mSampleRate = kSampleRate;
        if (mVersion >= 2)
            V4().SetSampleRate(kSampleRate);
        return mProcessor->SetUpProcessing(&setup) == 1;
    }

    IProcessor_V4& V4() { return static_cast<IProcessor_V4&>(*mProcessor); }
    Driver Drive() { return Driver{V4(), mVersion}; }

    TestSynthLibrary mLibrary;
    uint32_t mVersion;
    ProcessorPtr mProcessor;
};

struct EngineCase
{
    const char* mLibrary;
    uint32_t mVersion;
};

constexpr EngineCase kDriveCases[] = {{"testsynth_v0", 0}, {"testsynth_v2", 2}, {"testsynth_v9", 9}};

} // namespace

// The probe shows where each note-on landed and which engine sample each output sample is, over
// several blocks, whichever way the engine is driven.
TEST(TestEngine, ProbeMarksNoteOnsAndCountsSamples)
{
    for (const EngineCase& entry : kDriveCases)
    {
        SCOPED_TRACE(entry.mLibrary);
        Engine engine(entry.mLibrary, entry.mVersion);
        ASSERT_TRUE(engine.Start());
        BlockRig rig;
        Driver driver = engine.Drive();

        struct ProbeBlock
        {
            std::vector<MIDIPacket> mMidi;
            std::vector<uint32_t> mImpulses; // expected value 1 each; repeated offsets add up
            float mVoices;
        };
        const ProbeBlock blocks[] = {
            {{Note(true, 60, 0), Note(true, 64, 17)}, {0, 17}, 2.0f},
            {{}, {}, 2.0f},
            {{Note(true, 67, 63)}, {63}, 3.0f},
            // Arrival order is not offset order; a note-off keeps its voice releasing.
            {{Note(true, 70, 40), Note(true, 72, 5), Note(true, 74, 5), Note(false, 60, 10)}, {5, 5, 40}, 6.0f},
        };
        for (size_t b = 0; b < std::size(blocks); ++b)
        {
            SCOPED_TRACE(b);
            driver.Block(rig, b == 0 ? std::vector<ParameterPacket>{{kProbe, 0, 1.0f}} : std::vector<ParameterPacket>{},
                         blocks[b].mMidi);
            std::vector<float> impulses(kBlock, 0.0f);
            for (uint32_t offset : blocks[b].mImpulses)
                impulses[offset] += 1.0f;
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                ASSERT_EQ(rig.Output(0, i), impulses[i]) << "sample " << i;
                ASSERT_EQ(rig.Output(1, i), static_cast<float>(b * kBlock + i)) << "sample " << i;
                ASSERT_EQ(rig.Feedback(i), static_cast<float>(b * kBlock + i)) << "sample " << i;
            }
            EXPECT_EQ(driver.VoiceCount(rig), blocks[b].mVoices);
        }
    }
}

// The ordinary sound: silent until the note's sample, deterministic, enveloped, gone after the
// release, and its audio inputs added on top.
TEST(TestEngine, VoicesSoundFromTheirOffsetAndFadeOut)
{
    Engine first("testsynth_v9", 9);
    Engine second("testsynth_v9", 9);
    ASSERT_TRUE(first.Start() && second.Start());
    BlockRig rigA;
    BlockRig rigB;
    Driver a = first.Drive();
    Driver b = second.Drive();

    const std::vector<ParameterPacket> saw = {{kWave, 0, 1.0f}};
    a.Block(rigA, saw, {Note(true, 69, 10)});
    b.Block(rigB, saw, {Note(true, 69, 10)});
    for (uint32_t i = 0; i < 10; ++i)
        ASSERT_EQ(rigA.Output(0, i), 0.0f) << i;
    float peak = 0.0f;
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        ASSERT_EQ(rigA.Output(0, i), rigB.Output(0, i)) << "not deterministic at " << i;
        ASSERT_EQ(rigA.Output(0, i), rigA.Output(1, i));
        peak = std::max(peak, std::abs(rigA.Output(0, i)));
    }
    EXPECT_GT(peak, 0.0f);
    EXPECT_GT(rigA.Feedback(kBlock - 1), rigA.Feedback(20)); // the attack rises
    EXPECT_LE(rigA.Feedback(kBlock - 1), 1.0f);
    EXPECT_EQ(a.VoiceCount(rigA), 1.0f);

    // Release of 0.02 s is 960 samples at 48 kHz: sixteen blocks later the voice is gone.
    a.Block(rigA, {}, {Note(false, 69, 0)});
    for (int block = 0; block < 17; ++block)
        a.Block(rigA, {}, {});
    EXPECT_EQ(a.VoiceCount(rigA), 0.0f);
    for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(rigA.Output(0, i), 0.0f) << i;

    // With nothing playing the output is the inputs, pair by pair.
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        rigA.Input(0)[i] = static_cast<float>(i) * 0.25f;
        rigA.Input(1)[i] = -static_cast<float>(i);
    }
    a.Block(rigA, {}, {});
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        ASSERT_EQ(rigA.Output(0, i), static_cast<float>(i) * 0.25f) << i;
        ASSERT_EQ(rigA.Output(1, i), -static_cast<float>(i)) << i;
    }
}

TEST(TestEngine, AllSoundsOffSilencesAtOnceAndAllNotesOffReleases)
{
    Engine engine("testsynth_v9", 9);
    ASSERT_TRUE(engine.Start());
    BlockRig rig;
    Driver driver = engine.Drive();

    driver.Block(rig, {}, {Note(true, 60, 0), Note(true, 64, 0)});
    EXPECT_EQ(driver.VoiceCount(rig), 2.0f);
    driver.Block(rig, {{kAllNotesOff, 0, 1.0f}}, {});
    EXPECT_EQ(driver.VoiceCount(rig), 2.0f); // releasing
    EXPECT_LT(rig.Feedback(kBlock - 1), rig.Feedback(0));
    driver.Block(rig, {{kAllSoundsOff, 0, 1.0f}}, {});
    EXPECT_EQ(driver.VoiceCount(rig), 0.0f);
    EXPECT_EQ(rig.Feedback(0), 0.0f);
}

struct ValueCase
{
    uint32_t mId;
    float mValue;
    bool mAccepted;
    float mReadBack;
};

TEST(TestEngine, ParameterValuesAreCheckedAndClamped)
{
    Engine engine("testsynth_v9", 9);
    ASSERT_TRUE(engine.Start());
    IProcessor& processor = *engine.mProcessor;
    const ValueCase cases[] = {
        {kVolume, 0.25f, true, 0.25f}, {kCutoff, 50000.0f, true, 1.0f}, {kWave, -3.0f, true, 0.0f},
        {kAttack, NAN, false, 0.002f}, {kRouting, 1.0f, false, 0.0f},   {kParameterCount, 1.0f, false, 0.0f},
    };
    for (const ValueCase& entry : cases)
    {
        SCOPED_TRACE(entry.mId);
        EXPECT_EQ(processor.SetParameterValue(entry.mId, entry.mValue), entry.mAccepted);
        float value = -1.0f;
        const bool readable = entry.mId != kRouting && entry.mId < kParameterCount;
        EXPECT_EQ(processor.GetParameterValue(entry.mId, &value), readable);
        if (readable)
        {
            EXPECT_EQ(value, entry.mReadBack);
        }
    }
}

// The data parameter keeps its bytes, refuses what does not fit, and comes back once as an
// output message.
TEST(TestEngine, RoutingDataRoundTripsAndIsEchoedOnce)
{
    Engine engine("testsynth_v9", 9);
    ASSERT_TRUE(engine.Start());
    IProcessor_V4& processor = engine.V4();
    uint8_t routing[kRoutingSize];
    for (uint32_t i = 0; i < kRoutingSize; ++i)
        routing[i] = static_cast<uint8_t>(i * 3);

    uint32_t size = kRoutingSize + 1;
    EXPECT_FALSE(processor.SetParameterData(kRouting, routing, &size));
    size = kRoutingSize;
    EXPECT_FALSE(processor.SetParameterData(kVolume, routing, &size));
    ASSERT_TRUE(processor.SetParameterData(kRouting, routing, &size));

    uint8_t back[kRoutingSize + 8] = {};
    uint32_t capacity = 8;
    EXPECT_FALSE(processor.GetParameterData(kRouting, back, &capacity));
    EXPECT_EQ(capacity, kRoutingSize);
    capacity = sizeof(back);
    ASSERT_TRUE(processor.GetParameterData(kRouting, back, &capacity));
    EXPECT_EQ(capacity, kRoutingSize);
    EXPECT_EQ(std::memcmp(back, routing, kRoutingSize), 0);

    BlockRig rig;
    Driver driver = engine.Drive();
    for (uint32_t expected : {1u, 0u})
    {
        driver.Block(rig, {}, {});
        MessagePacket* messages = nullptr;
        uint32_t count = 99;
        ASSERT_TRUE(processor.GetOutputMessages(&messages, &count));
        ASSERT_EQ(count, expected);
        if (count == 1)
        {
            EXPECT_EQ(messages[0].mParamId, kRouting);
            ASSERT_EQ(messages[0].mSize, kRoutingSize);
            EXPECT_EQ(std::memcmp(messages[0].mData, routing, kRoutingSize), 0);
        }
    }
}

// MIDI echo goes to the engine's own list, or, for an engine that declares MIDI output, into the
// record itself.
TEST(TestEngine, MidiEchoFollowsTheDeclaredMidiOutput)
{
    for (bool ownsMidiOutput : {false, true})
    {
        SCOPED_TRACE(ownsMidiOutput);
        Engine engine("testsynth_v9", 9);
        engine.mLibrary.Hooks().mConfig.mHasMidiOutput = ownsMidiOutput;
        ASSERT_TRUE(engine.Start());
        BlockRig rig;
        Driver driver = engine.Drive();

        driver.Block(rig, {{kMidiEcho, 0, 1.0f}}, {Note(true, 60, 3), Note(false, 60, 9)});

        MIDIPacket* packets = nullptr;
        uint32_t count = 0;
        ASSERT_TRUE(engine.V4().GetMidiOutput(&packets, &count));
        const MIDIPacket* echoed = ownsMidiOutput ? rig.Data().mMidiOut.mPackets : packets;
        const uint32_t echoedCount = ownsMidiOutput ? rig.Data().mMidiOut.mCount : count;
        EXPECT_EQ(ownsMidiOutput ? count : rig.Data().mMidiOut.mCount, 0u);
        ASSERT_EQ(echoedCount, 2u);
        EXPECT_EQ(echoed[0].mStatus, 0x90);
        EXPECT_EQ(echoed[0].mSampleOffset, 3);
        EXPECT_EQ(echoed[1].mStatus, 0x80);
        EXPECT_EQ(echoed[1].mSampleOffset, 9);
    }
}

// Each information version has its own block operation; the engine notices any other.
TEST(TestEngine, BlockOperationsBelongToTheirVersions)
{
    const BlockOperation operations[] = {&IProcessor_V4::ProcessBlockV2, &IProcessor_V4::ProcessBlockV3,
                                         &IProcessor_V4::ProcessBlockV4, &IProcessor_V4::ProcessBlockV6,
                                         &IProcessor_V4::ProcessBlockV8};
    for (uint32_t version : {2u, 3u, 4u, 5u, 6u, 7u, 9u})
    {
        SCOPED_TRACE(version);
        Engine engine(("testsynth_v" + std::to_string(version)).c_str(), version);
        ASSERT_TRUE(engine.Start());
        BlockRig rig;
        rig.StartBlock();
        uint64_t wrong = 0;
        for (BlockOperation operation : operations)
        {
            EXPECT_EQ((engine.V4().*operation)(&rig.Data()), 1);
            if (operation != BlockOperationOf(version))
                ++wrong;
            EXPECT_EQ(engine.mLibrary.Hooks().mWrongBlockOperation.load(), wrong);
        }
        EXPECT_EQ(engine.mLibrary.Hooks().mConcurrentEntries.load(), 0u);
    }
}

// Host write-back at fixed places in the processor object is only sound where the layout agrees
// with the records the engine hands out; for the test engine it does, and writing through those
// records reaches the engine.
TEST(TestEngine, InformationRecordsSitWhereTheWriteBackExpectsThem)
{
    struct LayoutCase
    {
        const char* mLibrary;
        uint32_t mVersion;
        size_t mRecordOffset; // of GetInfo's record; 0 when read through the pointer at 104
    };
    for (const LayoutCase& entry : {LayoutCase{"testsynth_v4", 4, 40}, LayoutCase{"testsynth_v5", 5, 68},
                                    LayoutCase{"testsynth_v6", 6, 0}, LayoutCase{"testsynth_v9", 9, 0}})
    {
        SCOPED_TRACE(entry.mLibrary);
        Engine engine(entry.mLibrary, entry.mVersion);
        ASSERT_TRUE(engine.Start());
        IProcessor_V4& processor = engine.V4();
        const auto* object = reinterpret_cast<const std::byte*>(engine.mProcessor.get());
        if (entry.mRecordOffset != 0)
        {
            EXPECT_EQ(reinterpret_cast<const std::byte*>(processor.GetInfo()), object + entry.mRecordOffset);
        }
        else
        {
            Info_V5* atFixedPlace = nullptr;
            std::memcpy(&atFixedPlace, object + 104, sizeof(atFixedPlace));
            EXPECT_EQ(atFixedPlace, processor.GetInfo_V5());
        }

        Info_V6 copy = Velmora::WrapperLib::ReadEngineInfo(processor, false);
        EXPECT_EQ(copy.mVersion, entry.mVersion);
        copy.mBlockSize = 333;
        ASSERT_TRUE(Velmora::WrapperLib::WriteEngineInfoBack(processor, copy));
        const Info_V2* record =
            entry.mVersion >= 6 ? processor.GetInfo_V5() : static_cast<Info_V2*>(processor.GetInfo());
        EXPECT_EQ(record->mBlockSize, 333u);
        EXPECT_EQ(record->mParameterNumber, kParameterCount);
    }
}

TEST(TestEngine, AsyncLoadingTakesItsStepsFromVersion7)
{
    for (uint32_t version : {6u, 7u})
    {
        SCOPED_TRACE(version);
        Engine engine(("testsynth_v" + std::to_string(version)).c_str(), version);
        engine.mLibrary.Hooks().mConfig.mAsyncLoadSteps = 3;
        ASSERT_TRUE(engine.Start());
        int steps = 0;
        while (engine.V4().IsAsyncLoading() && steps < 10)
        {
            engine.V4().AsyncLoadStep();
            ++steps;
        }
        EXPECT_EQ(steps, version >= 7 ? 3 : 0);
    }
}

// Four threads create, initialise and release processors at once; each processor is entered by
// one thread at a time, and every one is released.
TEST(TestEngine, ProcessorsComeAndGoOnFourThreads)
{
    TestSynthLibrary library("testsynth_v9");
    ASSERT_TRUE(library.IsLoaded());
    FactoryPtr factory = library.MakeFactory();
    ASSERT_NE(factory, nullptr);

    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                try
                {
                    for (int i = 0; i < 25; ++i)
                    {
                        ProcessorPtr processor(factory->CreateProcessor());
                        if (processor == nullptr || !processor->Init(nullptr) || !processor->Terminate())
                            throw std::runtime_error("a processor failed");
                    }
                }
                catch (const std::exception& error)
                {
                    failures[t] = error.what();
                }
            });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_THAT(failures, ::testing::Each(::testing::IsEmpty()));
    Hooks& hooks = library.Hooks();
    EXPECT_EQ(hooks.Calls(Op::CreateProcessor), 100u);
    EXPECT_EQ(hooks.Calls(Op::Release), 100u);
    EXPECT_EQ(hooks.mLiveProcessors.load(), 0);
    EXPECT_EQ(hooks.mNextSerial.load(), 100u);
    EXPECT_EQ(hooks.mConcurrentEntries.load(), 0u);
}

// The hooks notice a second call entering a processor that is still busy, and where Terminate and
// Release ran.
TEST(TestEngine, HooksSeeOverlappingCallsAndTheirThreads)
{
    TestSynthLibrary library("testsynth_v9");
    ASSERT_TRUE(library.IsLoaded());
    Hooks& hooks = library.Hooks();
    hooks.mConfig.mInitDelayMs = 200;
    ProcessorPtr processor = library.MakeProcessor();
    ASSERT_NE(processor, nullptr);

    std::thread initialiser(
        [&]
        {
            try
            {
                processor->Init(nullptr);
                processor->Terminate();
            }
            catch (...)
            {
            }
        });
    const uint64_t initialiserKey = Velmora::TestEngine::ThreadKey(initialiser.get_id());
    while (hooks.Calls(Op::Init) == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    processor->GetInfo();
    initialiser.join();
    processor.reset();

    EXPECT_EQ(hooks.mConcurrentEntries.load(), 1u);
    EXPECT_EQ(hooks.mTerminateThread.load(), initialiserKey);
    EXPECT_EQ(hooks.mReleaseThread.load(), Velmora::TestEngine::ThreadKey());
}

// Nothing the host calls per block allocates, for either way of driving the engine.
TEST(TestEngine, PerBlockCallsAllocateNothing)
{
    for (const EngineCase& entry : kDriveCases)
    {
        SCOPED_TRACE(entry.mLibrary);
        Engine engine(entry.mLibrary, entry.mVersion);
        {
            // The counter does see what the engine library allocates.
            AllocationCounter creation;
            ASSERT_TRUE(engine.Start());
            EXPECT_GT(creation.GetAllocations(), 0u);
        }
        engine.mLibrary.Hooks().mTraceEnabled = true;
        BlockRig rig;
        Driver driver = engine.Drive();
        const std::vector<ParameterPacket> params = {{kMidiEcho, 0, 1.0f}, {kVolume, 3, 0.5f}, {kWave, 7, 4.0f}};
        std::vector<MIDIPacket> notes;
        for (uint8_t n = 0; n < 12; ++n)
            notes.push_back(Note(n % 3 != 2, static_cast<uint8_t>(48 + n), n * 5));
        uint8_t routing[kRoutingSize] = {1, 2, 3};
        driver.Block(rig, params, notes); // warm-up

        AllocationCounter counter;
        for (int block = 0; block < 200; ++block)
        {
            if (entry.mVersion >= 2)
            {
                uint32_t size = kRoutingSize;
                engine.V4().SetParameterData(kRouting, routing, &size);
            }
            driver.Block(rig, params, notes);
            if (entry.mVersion >= 2)
            {
                MessagePacket* messages = nullptr;
                MIDIPacket* midi = nullptr;
                uint32_t count = 0;
                engine.V4().GetOutputMessages(&messages, &count);
                engine.V4().GetMidiOutput(&midi, &count);
                engine.V4().IsAsyncLoading();
            }
        }
        EXPECT_EQ(counter.GetAllocations(), 0u);
        EXPECT_EQ(counter.GetDeallocations(), 0u);
    }
}
