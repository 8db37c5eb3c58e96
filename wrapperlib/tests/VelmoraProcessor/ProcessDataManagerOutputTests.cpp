// The engine's output: messages, parameters and note states through the 20 ms drain to the
// controller, MIDI to the host, and what is refused.

#include "VelmoraProcessor/PayloadRing.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include "Params/InstrumentTable.h"

#include "BridgeTestSupport.h"
#include "ProcessingTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Velmora::TestEngine;
using Velmora::Processor::MessagePacket;
using Velmora::Processor::MIDIPacket;
using Velmora::Processor::ParameterPacket;
using Velmora::Processor::ProcessDataWithBuffers;
using Velmora::Testing::BridgeHost;
using Velmora::Testing::BridgeOptions;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::Testing::SynthHandler;
using PluginParamId = Velmora::WrapperLib::ParamId;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Velmora::WrapperLib::ProcessDataManager;

namespace {

void SetMidi(Velmora::Processor::MIDIPacketList& ioList, std::initializer_list<std::array<uint8_t, 3>> inPackets)
{
    ioList.mCount = 0;
    for (const auto& bytes : inPackets)
    {
        MIDIPacket& packet = ioList.mPackets[ioList.mCount++];
        packet = MIDIPacket();
        packet.mStatus = bytes[0];
        packet.mData1 = bytes[1];
        packet.mData2 = bytes[2];
        packet.mSampleOffset = static_cast<int32_t>(ioList.mCount);
        packet.mSize = 3;
    }
}

std::string Describe(const Steinberg::Vst::Event& inEvent)
{
    using Steinberg::Vst::Event;
    std::ostringstream text;
    switch (inEvent.type)
    {
    case Event::kNoteOnEvent:
        text << "on " << inEvent.noteOn.channel << " " << inEvent.noteOn.pitch << " " << inEvent.noteOn.velocity;
        break;
    case Event::kNoteOffEvent:
        text << "off " << inEvent.noteOff.channel << " " << inEvent.noteOff.pitch << " " << inEvent.noteOff.velocity;
        break;
    case Event::kLegacyMIDICCOutEvent:
        text << "cc " << int(inEvent.midiCCOut.controlNumber) << " " << int(inEvent.midiCCOut.channel) << " "
             << int(inEvent.midiCCOut.value) << " " << int(inEvent.midiCCOut.value2);
        break;
    default:
        text << "type " << inEvent.type;
    }
    text << " @" << inEvent.sampleOffset;
    return text.str();
}

std::vector<std::string> HostEvents(BridgeHost& ioHost)
{
    std::vector<std::string> events;
    for (const auto& event : ioHost.Host().Output().Events())
        events.push_back(Describe(event));
    return events;
}

} // namespace

// An engine reporting 600 messages in a block: the overflow is reported and 512 reach the
// controller through the timer, in order and with their bytes.
TEST(ProcessDataManagerOutput, SixHundredMessagesGiveFiveHundredTwelve)
{
    RealtimeLogCapture capture({"process", "message"});
    BridgeHost host;
    std::vector<std::array<uint8_t, 40>> payloads(600);
    std::vector<MessagePacket> packets(600);
    for (size_t i = 0; i < packets.size(); ++i)
    {
        payloads[i].fill(static_cast<uint8_t>(i));
        packets[i].mParamId = kRouting;
        packets[i].mSize = payloads[i].size();
        packets[i].mData = payloads[i].data();
    }
    auto& record = host.Record(0).mData;
    record.mMessagesOut.mPackets = packets.data();
    record.mMessagesOut.mCount = 600;
    ASSERT_TRUE(host.TearDown(0));
    EXPECT_EQ(record.mMessagesOut.mCount, 0u);
    EXPECT_EQ(host.Bridge().GetQueueSizes(0).mMessageOutputQueue, 512u);

    host.Bridge().timerCallback();
    const auto values = host.mController.ValuesSetFor(host.Id(0, "Routing"));
    ASSERT_EQ(values.size(), 512u);
    for (size_t i = 0; i < values.size(); i += 37)
    {
        ASSERT_EQ(values[i].GetSize(), 40u);
        EXPECT_EQ(std::to_integer<size_t>(values[i].GetBytes()[39]), i % 256) << i;
    }
    EXPECT_EQ(host.mController.mSetCalls.front().mSource, Velmora::WrapperLib::ChangeSource::kEngine);
    EXPECT_THAT(capture.MessagesIn("process"), Contains("overflow too many output messages"));
    EXPECT_THAT(capture.Messages(), Not(Contains(HasSubstr("too many messages pushed"))));
    EXPECT_EQ(host.mController.mStreamUpdates, 1);
    record.mMessagesOut.mPackets = nullptr;
}

// The drain runs while the host keeps the instance active: an instance that never was, or no
// longer is, wakes no thread; its deactivation takes in what the last blocks left.
TEST(ProcessDataManagerOutput, TheDrainRunsWhileTheInstanceIsActiveAndEndsWithALastOne)
{
    BridgeHost host;
    EXPECT_FALSE(host.Bridge().IsDrainRunning());
    host.Bridge().SetActive(true);
    EXPECT_TRUE(host.Bridge().IsDrainRunning());

    std::array<uint8_t, 40> payload{};
    payload.fill(7);
    MessagePacket packet;
    packet.mParamId = kRouting;
    packet.mSize = payload.size();
    packet.mData = payload.data();
    auto& record = host.Record(0).mData;
    record.mMessagesOut.mPackets = &packet;
    record.mMessagesOut.mCount = 1;
    ASSERT_TRUE(host.TearDown(0));
    record.mMessagesOut.mPackets = nullptr;
    EXPECT_TRUE(host.mController.ValuesSetFor(host.Id(0, "Routing")).empty());

    host.Bridge().SetActive(false);
    EXPECT_FALSE(host.Bridge().IsDrainRunning());
    EXPECT_EQ(host.mController.ValuesSetFor(host.Id(0, "Routing")).size(), 1u);
    host.Bridge().SetActive(false);
    EXPECT_EQ(host.mController.mStreamUpdates, 1);
}

// A full parameter output queue: the slot's output parameters are then not read until the timer
// has drained the queue, and the one value refused is told of once the run of refusals is over.
TEST(ProcessDataManagerOutput, ParameterOutputOverflow)
{
    RealtimeLogCapture capture({"parameters"});
    BridgeHost host;
    auto& record = host.Record(0).mData;
    const auto report = [&](uint32_t inCount)
    {
        for (uint32_t i = 0; i < inCount; ++i)
            record.mParamsOut.mPackets[i] = ParameterPacket{kVoiceCount, 0, static_cast<float>(i % 9)};
        record.mParamsOut.mCount = inCount;
        ASSERT_TRUE(host.TearDown(0));
    };
    report(ProcessDataWithBuffers::kParamsOutCapacity);
    EXPECT_FALSE(host.Bridge().IsParamOutputOverflowed(0));
    report(3);
    EXPECT_TRUE(host.Bridge().IsParamOutputOverflowed(0));
    report(3);

    host.Bridge().timerCallback();
    EXPECT_FALSE(host.Bridge().IsParamOutputOverflowed(0));
    EXPECT_EQ(host.mController.ValuesSetFor(host.Id(0, "VoiceCount")).size(), ProcessDataManager::kMaxDrainedPerTick);
    EXPECT_EQ(host.Bridge().GetQueueSizes(0).mParamOutputQueue,
              ProcessDataWithBuffers::kParamsOutCapacity - ProcessDataManager::kMaxDrainedPerTick);
    report(3);
    EXPECT_EQ(host.Bridge().GetQueueSizes(0).mParamOutputQueue,
              ProcessDataWithBuffers::kParamsOutCapacity - ProcessDataManager::kMaxDrainedPerTick + 3);
    host.Bridge().timerCallback();
    capture.Drain();
    const auto lines = capture.MessagesIn("parameters");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& inLine)
                            {
                                return inLine.find("[AddParameterPacketOnOutputQueue] No more space available in the "
                                                   "parameter output queue: 1 value(s) of slot 0 dropped") !=
                                       std::string::npos;
                            }),
              1);
}

// Values refused by the full queue block after block while the drain lags (a host that renders
// faster, or gives no list for its output parameters: note states, the load) make one run, told
// once, at notice level and with its count, by the first drain that finds no new refusal; the audio
// thread tells nothing itself. A run still going on when the bridge goes is told then.
TEST(ProcessDataManagerOutput, ARunOfRefusedValuesIsToldOnceWhenADrainFindsNoMore)
{
    RealtimeLogCapture capture({"parameters"});
    const auto told = [&]
    {
        capture.Drain();
        std::vector<std::string> lines;
        for (const std::string& line : capture.Lines())
            if (line.find("No more space available in the parameter output queue") != std::string::npos)
                lines.push_back(line);
        return lines;
    };
    {
        BridgeHost host(true);
        auto& record = host.Record(0).mData;
        // Each block a note on slot 0: one note state queued.
        const auto blocks = [&](uint32_t inCount)
        {
            for (uint32_t i = 0; i < inCount; ++i)
            {
                SetMidi(record.mMidiIn, {{0x90, 60, 100}});
                ASSERT_TRUE(host.TearDown(0));
            }
            record.mMidiIn.mCount = 0;
        };
        const uint32_t room = ProcessDataWithBuffers::kParamsOutCapacity;
        const uint32_t drained = ProcessDataManager::kMaxDrainedPerTick;
        blocks(room + 5);
        EXPECT_TRUE(told().empty()) << "the audio thread logged";
        host.Bridge().timerCallback();
        blocks(drained + 86);
        host.Bridge().timerCallback();
        EXPECT_TRUE(told().empty()) << "told before the run ended";
        host.Bridge().timerCallback();
        const std::vector<std::string> run = told();
        ASSERT_EQ(run.size(), 1u);
        EXPECT_THAT(run[0], HasSubstr("| notice  |"));
        EXPECT_THAT(run[0], HasSubstr("parameter output queue: 91 value(s) of slot 0 dropped"));
        host.Bridge().timerCallback();
        EXPECT_EQ(told().size(), 1u) << "told twice";

        // A second run, which the bridge's end closes.
        blocks(room - static_cast<uint32_t>(host.Bridge().GetQueueSizes(0).mParamOutputQueue) + 3);
        capture.Clear();
    }
    const std::vector<std::string> last = told();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_THAT(last[0], HasSubstr(": 3 value(s) of slot 0 dropped"));
}

// The hardware controller's full queue refuses the note states it is shown: the audio thread only
// counts, and the run is told once, at notice level, by the drain that finds it over.
TEST(ProcessDataManagerOutput, TheHardwareControllersRefusedValuesAreToldOnceARunIsOver)
{
    RealtimeLogCapture capture({"parameters"});
    BridgeHost host(true);
    host.mMidiOut.mState = Velmora::WrapperLib::IOutputMidiManager::kShowsNotes;
    while (host.mMidiOut.mParameters.Push({}))
    {
    }
    const auto told = [&]
    {
        capture.Drain();
        std::vector<std::string> lines;
        for (const std::string& line : capture.Lines())
            if (line.find("parameter outputqueue") != std::string::npos)
                lines.push_back(line);
        return lines;
    };
    auto& record = host.Record(0).mData;
    for (int block = 0; block < 3; ++block)
    {
        SetMidi(record.mMidiIn, {{0x90, 60, 100}});
        ASSERT_TRUE(host.TearDown(0));
    }
    record.mMidiIn.mCount = 0;
    EXPECT_TRUE(told().empty()) << "the audio thread logged";
    host.Bridge().timerCallback();
    EXPECT_TRUE(told().empty()) << "told before the run ended";
    host.Bridge().timerCallback();
    const std::vector<std::string> run = told();
    ASSERT_EQ(run.size(), 1u);
    EXPECT_THAT(run[0], HasSubstr("| notice  |"));
    EXPECT_THAT(run[0], HasSubstr("parameter outputqueue: 3 value(s) for the hardware controller dropped"));
    host.Bridge().timerCallback();
    EXPECT_EQ(told().size(), 1u) << "told twice";
}

// Notes in slot 1's engine input become slot 1's note states and, mirrored, slot 0's; the hardware
// controller hears them too.
TEST(ProcessDataManagerOutput, NoteStatesOfEverySlotShowInSlotZero)
{
    BridgeHost host(true);
    host.mMidiOut.mState = Velmora::WrapperLib::IOutputMidiManager::kShowsNotes;
    auto& record = host.Record(1).mData;
    SetMidi(record.mMidiIn, {{0x90, 60, 100}});
    SetMidi(record.mMidiOut, {{0x81, 61, 0}});
    ASSERT_TRUE(host.TearDown(1));
    host.Bridge().timerCallback();

    const float velocity = 100.0f / 127.0f;
    for (uint32_t slot : {0u, 1u})
    {
        const auto on = host.mController.ValuesSetFor(host.Id(slot, "KeyboardNote61"));
        ASSERT_EQ(on.size(), 1u) << slot;
        EXPECT_EQ(on[0].TryGetFloat(), velocity) << slot;
        const auto off = host.mController.ValuesSetFor(host.Id(slot, "KeyboardNote62"));
        ASSERT_EQ(off.size(), 1u) << slot;
        EXPECT_EQ(off[0].TryGetFloat(), 0.0f) << slot;
    }
    ASSERT_EQ(host.mMidiOut.mShownCount, 2u);
    EXPECT_EQ(host.mMidiOut.mShown[0].mNote, 61);
    EXPECT_FALSE(host.mMidiOut.mShown[0].mOn);
    EXPECT_EQ(host.mMidiOut.mShown[0].mChannel, 1);
    EXPECT_EQ(host.mMidiOut.mShown[1].mNote, 60);
    EXPECT_EQ(host.mMidiOut.mShown[1].mVelocity, 100);
    EXPECT_EQ(host.mMidiOut.mShown[1].mSlot, 1u);
    EXPECT_EQ(host.mMidiOut.TakeParameters().size(), 2u);
    EXPECT_GE(host.mMidiOut.mWakeUps, 1);
}

// A note-on whose velocity byte has only its eighth bit set is velocity 0: a note-off, for the host,
// the hardware controller's keys and the note's state alike.
TEST(ProcessDataManagerOutput, AVelocityOfOnlyTheEighthBitIsANoteOff)
{
    BridgeHost host;
    host.mMidiOut.mState = Velmora::WrapperLib::IOutputMidiManager::kShowsNotes;
    auto& record = host.Record(0).mData;
    SetMidi(record.mMidiOut, {{0x92, 62, 0x80}});
    ASSERT_TRUE(host.TearDown(0));
    host.Bridge().timerCallback();

    EXPECT_THAT(HostEvents(host), ElementsAre("off 2 62 0 @1"));
    ASSERT_EQ(host.mMidiOut.mShownCount, 1u);
    EXPECT_EQ(host.mMidiOut.mShown[0].mNote, 62);
    EXPECT_FALSE(host.mMidiOut.mShown[0].mOn);
    const auto state = host.mController.ValuesSetFor(host.Id(0, "KeyboardNote63"));
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].TryGetFloat(), 0.0f);
}

// The engine's MIDI to the host: notes, controls as legacy controller events (pitch bend 129,
// channel pressure 128, polyphonic pressure 131), program changes and system messages not at all.
TEST(ProcessDataManagerOutput, EngineMidiToTheHost)
{
    BridgeHost host;
    auto& record = host.Record(0).mData;
    SetMidi(record.mMidiOut, {{0xC0, 5, 0},
                              {0xE3, 0x00, 0x40},
                              {0x95, 60, 127},
                              {0x95, 60, 0},
                              {0x82, 61, 0xC0},
                              {0xA1, 62, 100},
                              {0xB4, 7, 99},
                              {0xD2, 80, 0},
                              {0xF8, 0, 0}});
    ASSERT_TRUE(host.TearDown(0));
    EXPECT_THAT(HostEvents(host),
                ElementsAre("cc 129 3 0 64 @2", "on 5 60 1 @3", "off 5 60 0 @4", "off 2 61 0.503937 @5",
                            "cc 131 1 62 100 @6", "cc 7 4 99 0 @7", "cc 128 2 80 0 @8"));

    // The host's channel override.
    host.Bridge().SetHostMidiOutput({true, 2, 0x0109});
    host.Host().Start(64);
    SetMidi(record.mMidiOut, {{0x90, 60, 127}});
    ASSERT_TRUE(host.TearDown(0));
    EXPECT_THAT(HostEvents(host), ElementsAre("on 9 60 1 @1"));
}

// Host MIDI output mode 1 passes slot 0's MIDI input only.
TEST(ProcessDataManagerOutput, HostMidiModeOnePassesSlotZero)
{
    BridgeHost host(true);
    host.Bridge().SetHostMidiOutput({true, 1, 0});
    for (uint32_t slot : {0u, 1u, 2u})
    {
        SetMidi(host.Record(slot).mData.mMidiIn, {{0x90, static_cast<uint8_t>(60 + slot), 100}});
        SetMidi(host.Record(slot).mData.mMidiOut, {{0x80, 1, 0}});
        ASSERT_TRUE(host.TearDown(slot));
    }
    EXPECT_THAT(HostEvents(host), ElementsAre(HasSubstr("on 0 60")));
}

// An engine that is not yet the slot's current one: its messages, parameters and feedback are
// dropped; it keeps the host's MIDI and, in slot 0, the note states.
TEST(ProcessDataManagerOutput, SecondEngineOutputIsNotForwarded)
{
    BridgeHost host;
    auto& record = host.Record(0).mData;
    std::array<uint8_t, 32> payload{};
    MessagePacket message;
    message.mParamId = kRouting;
    message.mSize = payload.size();
    message.mData = payload.data();
    record.mMessagesOut.mPackets = &message;
    record.mMessagesOut.mCount = 1;
    record.mParamsOut.mPackets[0] = ParameterPacket{kVoiceCount, 0, 3.0f};
    record.mParamsOut.mCount = 1;
    SetMidi(record.mMidiIn, {{0x90, 64, 127}});
    ASSERT_TRUE(host.TearDown(0, false));
    EXPECT_EQ(record.mMessagesOut.mCount + record.mParamsOut.mCount, 0u);
    host.Bridge().timerCallback();
    EXPECT_TRUE(host.mController.ValuesSetFor(host.Id(0, "Routing")).empty());
    EXPECT_TRUE(host.mController.ValuesSetFor(host.Id(0, "VoiceCount")).empty());
    EXPECT_EQ(host.mController.ValuesSetFor(host.Id(0, "KeyboardNote65")).size(), 1u);
    record.mMessagesOut.mPackets = nullptr;
}

// What the tear-down refuses, and engine ids the instrument does not know.
TEST(ProcessDataManagerOutput, RefusedSlotsInstrumentsAndIds)
{
    RealtimeLogCapture capture({"process", "parameters"});
    BridgeHost host;
    // A handler the binding never saw has no descriptor set.
    SynthHandler unbound("testsynth_v9");
    Velmora::WrapperLib::PlugInHandler& unboundHandler = unbound.Make();
    capture.Clear();
    auto& record = host.Record(0).mData;
    EXPECT_FALSE(host.Bridge().TearDownVelmoraProcessData(record, host.Host().Data(), 4, host.Handler(0), true));
    EXPECT_FALSE(host.Bridge().TearDownVelmoraProcessData(record, host.Host().Data(), 0, unboundHandler, true));
    record.mParamsOut.mPackets[0] = ParameterPacket{999, 0, 1.0f};
    record.mParamsOut.mCount = 1;
    EXPECT_TRUE(host.TearDown(0));
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("process"),
                ElementsAre("Wrong slot id in TearDownVelmoraProcessData: 4",
                            "Wrong InstrumentId in TearDownVelmoraProcessData: " +
                                std::string(Velmora::WrapperLib::GetInstrumentInfo(Velmora::Testing::kMainKey).mName)));
    EXPECT_THAT(capture.MessagesIn("parameters"),
                Contains("Audio Engine parameter not found on processor (ProcessorParamId =999)"));
}

// A controller that throws while a slot is drained: reported, the payload released anyway, the
// other slots drained, and the next tick goes on where this one stopped.
TEST(ProcessDataManagerOutput, TimerSurvivesTheController)
{
    RealtimeLogCapture capture({"message"});
    BridgeHost host(true);
    std::array<uint8_t, 32> payload{};
    std::array<MessagePacket, 3> messages{};
    for (auto& message : messages)
    {
        message.mParamId = kRouting;
        message.mSize = payload.size();
        message.mData = payload.data();
    }
    for (uint32_t slot : {0u, 1u})
    {
        auto& record = host.Record(slot).mData;
        record.mMessagesOut.mPackets = messages.data();
        record.mMessagesOut.mCount = 3;
        ASSERT_TRUE(host.TearDown(slot));
        record.mMessagesOut.mPackets = nullptr;
    }
    host.mController.mThrowFor = host.Id(0, "Routing");
    host.Bridge().timerCallback();
    EXPECT_THAT(capture.MessagesIn("message"),
                Contains(HasSubstr("ProcessDataManager::timerCallback working quit unexpectedly")));
    EXPECT_EQ(host.mController.ValuesSetFor(host.Id(1, "Routing")).size(), 3u);
    EXPECT_EQ(host.Bridge().GetQueueSizes(0).mMessageOutputQueue, 2u);
    host.Bridge().timerCallback();
    EXPECT_EQ(host.mController.ValuesSetFor(host.Id(0, "Routing")).size(), 2u);
    EXPECT_EQ(host.Bridge().GetPayloadRing(0).GetReadPosition(), host.Bridge().GetPayloadRing(0).GetWritePosition());
}

// What the engines log during a block appears with the next tick.
TEST(ProcessDataManagerOutput, RealtimeLogDrainsWithTheTimer)
{
    RealtimeLogCapture capture;
    BridgeHost host(BridgeOptions{false, {}, [](Config& ioConfig) { ioConfig.mLogInBlock = true; }});
    host.Run(0);
    EXPECT_FALSE(capture.Contains("TestSynth: block"));
    host.Bridge().timerCallback();
    EXPECT_TRUE(capture.Contains("TestSynth: block"));
}
