// The host's input to an engine record: the audio buses, the MIDI conversion and channel filter,
// the overflow of the record's MIDI list, and MIDI held back during an engine transition.

#include "VelmoraProcessor/ProcessDataManager.h"

#include "BridgeTestSupport.h"
#include "ProcessingTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Velmora::TestEngine;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Velmora::Processor::MIDIPacket;
using Velmora::Processor::ProcessDataWithBuffers;
using Velmora::Testing::BridgeHost;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::WrapperLib::ProcessDataManager;

namespace {

struct Midi
{
    uint8_t mStatus;
    uint8_t mData1;
    uint8_t mData2;
    int32_t mOffset;
    bool operator==(const Midi&) const = default;
};

void PrintTo(const Midi& inMidi, std::ostream* outStream)
{
    *outStream << std::hex << "{" << int(inMidi.mStatus) << ", " << int(inMidi.mData1) << ", " << int(inMidi.mData2)
               << std::dec << ", " << inMidi.mOffset << "}";
}

std::vector<Midi> MidiIn(const ProcessDataWithBuffers& inRecord)
{
    std::vector<Midi> packets;
    for (uint32_t i = 0; i < inRecord.mMidiIn.mCount; ++i)
    {
        const MIDIPacket& packet = inRecord.mMidiIn.mPackets[i];
        packets.push_back({packet.mStatus, packet.mData1, packet.mData2, packet.mSampleOffset});
    }
    return packets;
}

} // namespace

// Notes and polyphonic pressure become engine packets; every other kind of event is logged and
// left to the parameter path. A note-on never has velocity 0 (that would read as a note-off).
TEST(ProcessDataManagerMidi, HostEventConversion)
{
    RealtimeLogCapture capture({"midi"});
    BridgeHost host;
    auto& events = host.Host().Input();
    events.AddNoteOn(3, 60, 0.5f, 5);
    events.AddNoteOff(3, 60, 0.5f, 9);
    Steinberg::Vst::Event pressure{};
    pressure.type = Steinberg::Vst::Event::kPolyPressureEvent;
    pressure.sampleOffset = 12;
    pressure.polyPressure.channel = 1;
    pressure.polyPressure.pitch = 64;
    pressure.polyPressure.pressure = 1.0f;
    events.addEvent(pressure);
    events.AddNoteOn(0, 61, 0.001f, 13);
    for (uint8_t status : {0xA2, 0xB0, 0xC5, 0xD0, 0xE1, 0xF8})
        events.AddData({status, 1, 2}, 1, 0);
    events.AddData({0xF0, 0x7D, 0xF7}, Steinberg::Vst::DataEvent::kMidiSysEx, 0);
    events.AddData({0x90, 1, 2}, 1, 0);
    Steinberg::Vst::Event expression{};
    expression.type = Steinberg::Vst::Event::kNoteExpressionValueEvent;
    events.addEvent(expression);
    events.AddNoteOn(0, 62, 0.5f, 20);
    events.MakeUnreadable(events.getEventCount() - 1);

    ASSERT_TRUE(host.SetUp(0));
    EXPECT_THAT(MidiIn(host.Record(0).mData), ElementsAre(Midi{0x93, 60, 63, 5}, Midi{0x83, 60, 63, 9},
                                                          Midi{0xA1, 64, 127, 12}, Midi{0x90, 61, 1, 13}));
    capture.Drain();
    const std::vector<std::string> lines = capture.MessagesIn("midi");
    EXPECT_THAT(lines,
                Contains(AllOf(HasSubstr("[SteinbergToVelmoraMIDIPacket]"), EndsWith(" send note ON 60 vel 63"))));
    EXPECT_THAT(lines, Contains(EndsWith(" send note OFF 60 vel 63")));
    EXPECT_THAT(lines, Contains(EndsWith(" send PolyPressure 64 vel 127")));
    for (const char* text :
         {"Receive Polyphonic aftertouch event : ignored", "Receive CC event : ignored",
          "Receive Program change event : already processed in processor", "Receive Channel Aftertouch event : ignored",
          "Receive Pitchbend event : ignored", "Receive Sysex Data : ignored", "send data event not implemented",
          "This case is not handled here, steinberg event type is 4", "Note on channel 3 - selected channel = 0"})
        EXPECT_THAT(lines, Contains(text));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Receive Sysex Data : ignored"), 2) << "0xF8 and the sysex block";
    EXPECT_THAT(capture.MessagesIn("process"), Contains("error when reading event"));
}

// "MIDI Channel" at 0.25 selects channel 4: only notes on channel index 3 pass.
TEST(ProcessDataManagerMidi, ChannelFilter)
{
    BridgeHost host;
    host.mController.SetParam(host.Id(0, "MIDI Channel"), 0.25f);
    host.Host().Input().AddNoteOn(3, 60, 0.5f, 0);
    host.Host().Input().AddNoteOn(0, 61, 0.5f, 0);
    ASSERT_TRUE(host.SetUp(0));
    EXPECT_THAT(MidiIn(host.Record(0).mData), ElementsAre(Midi{0x93, 60, 63, 0}));
    EXPECT_EQ(host.Bridge().GetHeldNoteCount(0), 1);
}

// A channel chosen while notes sound does not keep their releases from the engine: a note-off of a
// held note passes on any channel; new notes and releases of notes not held keep to the channel.
TEST(ProcessDataManagerMidi, NotesHeldBeforeTheChannelChangedAreReleased)
{
    BridgeHost host;
    auto& events = host.Host().Input();
    events.AddNoteOn(0, 60, 0.5f, 0);
    events.AddNoteOn(0, 62, 0.5f, 1);
    ASSERT_TRUE(host.SetUp(0));
    ASSERT_EQ(host.Bridge().GetHeldNoteCount(0), 2);

    host.mController.SetParam(host.Id(0, "MIDI Channel"), 0.25f);
    host.Host().Start(64);
    events.AddNoteOff(0, 60, 0.0f, 3);
    events.AddNoteOn(0, 64, 0.5f, 4);
    events.AddNoteOff(0, 65, 0.0f, 5);
    events.AddNoteOff(3, 62, 0.0f, 6);
    ASSERT_TRUE(host.SetUp(0));
    EXPECT_THAT(MidiIn(host.Record(0).mData), ElementsAre(Midi{0x80, 60, 0, 3}, Midi{0x83, 62, 0, 6}));
    EXPECT_EQ(host.Bridge().GetHeldNoteCount(0), 0);
}

// 1,100 notes in a block: the overflow is reported and the first 1,024 go in.
TEST(ProcessDataManagerMidi, TooManyEventsForTheRecord)
{
    RealtimeLogCapture capture({"process"});
    BridgeHost host;
    for (int i = 0; i < 1100; ++i)
        host.Host().Input().AddNoteOn(0, static_cast<int16_t>(i % 128), 0.5f, i % 64);
    ASSERT_TRUE(host.SetUp(0));
    const std::vector<Midi> midi = MidiIn(host.Record(0).mData);
    ASSERT_EQ(midi.size(), ProcessDataWithBuffers::kMidiInCapacity);
    EXPECT_EQ(midi.back(), (Midi{0x90, 1023 % 128, 63, 1023 % 64}));
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("process"),
                Contains("too many midi messages in input, overflow, some message are ignored"));
}

// While a replacement engine waits for its first note (code 1), that note-on and everything after
// it in the block is held back (code 2); the next block whose code is not 2 replays it first, at
// offset 0. Code 1 with a note-off only, and code 3, let MIDI through.
TEST(ProcessDataManagerMidi, MidiIsHeldBackForANewEngine)
{
    BridgeHost host;
    auto& events = host.Host().Input();
    events.AddNoteOff(0, 50, 0.0f, 2);
    events.AddNoteOn(0, 60, 0.5f, 10);
    events.AddNoteOff(0, 40, 0.0f, 20);
    int32_t code = 1;
    host.SetUp(0, code);
    EXPECT_EQ(code, 2);
    EXPECT_THAT(MidiIn(host.Record(0).mData), ElementsAre(Midi{0x80, 50, 0, 2}));
    EXPECT_EQ(host.Bridge().GetQueueSizes(0).mDeferredMidiQueue, 2u);

    // Still 2: the block's own MIDI joins the queue.
    host.Host().Start(64);
    events.AddNoteOn(0, 70, 0.5f, 30);
    host.SetUp(0, code);
    EXPECT_THAT(MidiIn(host.Record(0).mData), IsEmpty());
    EXPECT_EQ(host.Bridge().GetQueueSizes(0).mDeferredMidiQueue, 3u);

    host.Host().Start(64);
    events.AddNoteOn(0, 72, 0.5f, 33);
    code = 0;
    host.SetUp(0, code);
    EXPECT_THAT(MidiIn(host.Record(0).mData), ElementsAre(Midi{0x90, 60, 63, 0}, Midi{0x80, 40, 0, 0},
                                                          Midi{0x90, 70, 63, 0}, Midi{0x90, 72, 63, 33}));

    for (const int32_t start : {1, 3})
    {
        host.Host().Start(64);
        events.AddNoteOff(0, 72, 0.0f, 4);
        if (start == 3)
            events.AddNoteOn(0, 73, 0.5f, 5);
        code = start;
        host.SetUp(0, code);
        EXPECT_EQ(code, start);
        EXPECT_EQ(MidiIn(host.Record(0).mData).size(), start == 3 ? 2u : 1u) << start;
    }
}

// Which host bus feeds the engine's inputs and its side-chain.
TEST(ProcessDataManagerMidi, AudioBusMapping)
{
    BridgeHost host;
    ProcessDataManager& bridge = host.Bridge();
    auto& record = host.Record(0);
    struct Case
    {
        const char* mWhat;
        int32_t mHostInputBuses;
        uint32_t mEngineInputs;
        uint32_t mEngineSideChains;
        uint32_t mInputs;     // after the set-up
        uint32_t mSideChains; // after the set-up
        int32_t mInputBus;    // where the inputs come from (-1 none)
        int32_t mSideChainBus;
    };
    const Case cases[] = {
        {"inputs and a side-chain, one bus", 1, 2, 2, 2, 0, 0, -1},
        {"inputs and a side-chain, two buses", 2, 2, 2, 2, 2, 0, 1},
        {"a side-chain only", 2, 0, 2, 0, 2, -1, 0},
        {"no host input", 0, 2, 2, 0, 0, -1, -1},
    };
    for (const Case& test : cases)
    {
        Velmora::WrapperLib::Testing::HostBlock block(2, test.mHostInputBuses > 0 ? 2 : 0,
                                                      test.mHostInputBuses > 1 ? 2 : 0);
        record.Prepare(host.Handler(0), 64);
        record.mData.mNumInputs = test.mEngineInputs;
        record.mData.mNumAuxChannels = test.mEngineSideChains;
        bridge.SetUpAudio(block.Data(), record.mData, host.Handler(0));
        EXPECT_EQ(record.mData.mNumInputs, test.mInputs) << test.mWhat;
        EXPECT_EQ(record.mData.mNumAuxChannels, test.mSideChains) << test.mWhat;
        EXPECT_EQ(record.mData.mNumOutputs, 2u);
        EXPECT_EQ(record.mData.mOutputs[1], block.OutputChannel(1).data());
        if (test.mInputBus >= 0)
            EXPECT_EQ(record.mData.mInputs[1], block.InputChannel(static_cast<size_t>(test.mInputBus), 1).data())
                << test.mWhat;
        else
            EXPECT_EQ(record.mData.mInputs, nullptr) << test.mWhat;
        if (test.mSideChainBus >= 0)
            EXPECT_EQ(record.mData.mAuxInputs[0], block.InputChannel(static_cast<size_t>(test.mSideChainBus), 0).data())
                << test.mWhat;
        else
            EXPECT_EQ(record.mData.mAuxInputs, nullptr) << test.mWhat;
        EXPECT_EQ(record.mData.mNumFeedbackStreams, 1u);
        EXPECT_EQ(record.mData.mFeedbackStreams[0], host.Handler(0).GetFeedbackBuffers()[0]);
    }

    // A bus without its channel pointers switches its side off, an input bus without its first
    // pointer too: an output left with the last block's pointers would have the engine write where
    // the host gave nothing this block.
    struct Missing
    {
        const char* mWhat;
        bool mOutput;
        bool mFirstOnly;
    };
    for (const Missing& test : {Missing{"input, no pointers", false, false}, Missing{"input, no first", false, true},
                                Missing{"output, no pointers", true, false}})
    {
        Velmora::WrapperLib::Testing::HostBlock block(2, 2);
        Steinberg::Vst::AudioBusBuffers& bus = test.mOutput ? block.Data().outputs[0] : block.Data().inputs[0];
        std::array<float*, 2> channels{nullptr, bus.channelBuffers32[1]};
        bus.channelBuffers32 = test.mFirstOnly ? channels.data() : nullptr;
        record.Prepare(host.Handler(0), 64);
        bridge.SetUpAudio(block.Data(), record.mData, host.Handler(0));
        EXPECT_EQ(record.mData.mNumInputs, test.mOutput ? 2u : 0u) << test.mWhat;
        EXPECT_EQ(record.mData.mInputs == nullptr, !test.mOutput) << test.mWhat;
        EXPECT_EQ(record.mData.mNumOutputs, test.mOutput ? 0u : 2u) << test.mWhat;
        EXPECT_EQ(record.mData.mOutputs == nullptr, test.mOutput) << test.mWhat;
    }
}

// A bus layout the engine cannot take is logged once, when the blocks first meet it, not on every
// block; a layout that changes and comes back is logged again.
TEST(ProcessDataManagerMidi, AnUnsupportedLayoutIsLoggedOncePerLayout)
{
    RealtimeLogCapture capture({"process"});
    BridgeHost host;
    ProcessDataManager& bridge = host.Bridge();
    auto& record = host.Record(0);
    capture.Drain();
    capture.Clear(); // the engine's loading
    Velmora::WrapperLib::Testing::HostBlock stereo(2, 2, 2);
    Velmora::WrapperLib::Testing::HostBlock threeOutputs(3, 2);
    Velmora::WrapperLib::Testing::HostBlock noOutput(2, 2);
    noOutput.Data().numOutputs = 0;
    struct Step
    {
        Velmora::WrapperLib::Testing::HostBlock& mHost;
        uint32_t mEngineInputs;
        uint32_t mEngineSideChains;
        int mBlocks;
    };
    const Step steps[] = {
        {stereo, 4, 0, 3},       // four inputs: once
        {stereo, 2, 0, 1},       // supported
        {stereo, 4, 0, 2},       // four inputs again: once more
        {threeOutputs, 2, 0, 3}, // three outputs
        {stereo, 2, 3, 3},       // a three-channel side-chain
        {noOutput, 2, 0, 3},     // no output bus
        {stereo, 2, 0, 2},       // supported: nothing
    };
    for (const Step& step : steps)
        for (int block = 0; block < step.mBlocks; ++block)
        {
            record.Prepare(host.Handler(0), 64);
            record.mData.mNumInputs = step.mEngineInputs;
            record.mData.mNumAuxChannels = step.mEngineSideChains;
            bridge.SetUpAudio(step.mHost.Data(), record.mData, host.Handler(0));
        }
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("process"),
                ElementsAre("nb of channels not supported: 4", "nb of channels not supported: 4",
                            "nb of channels not supported: 3", "nb of aux channels not supported: 3",
                            "no output bus ..."));
}

// Through the bridge a note sounds at its own sample: the probe engine's impulse comes at sample 40
// of the block after the one that held the note (the engine's one block of lag).
TEST(ProcessDataManagerMidi, NotesSoundAtTheirSample)
{
    BridgeHost host;
    const float probe = 1.0f;
    ASSERT_TRUE(host.Bridge().PushParamDataToProcessorFromUIThread(host.Id(0, "Probe"), &probe, sizeof(probe)));
    host.Run(0);
    host.Host().Start(64);
    host.Run(0);
    host.Host().Start(64);
    host.Host().Input().AddNoteOn(0, 60, 0.5f, 40);
    host.Run(0);
    host.Host().Start(64);
    host.Run(0);
    std::vector<int> impulses;
    for (int i = 0; i < 64; ++i)
        if (host.Host().OutputChannel(0)[static_cast<size_t>(i)] != 0.0f)
            impulses.push_back(i);
    EXPECT_THAT(impulses, ElementsAre(40));
    EXPECT_EQ(host.Host().OutputChannel(1)[0], 128.0f) << "the running sample index, one block late";
}
