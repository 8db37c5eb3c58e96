// The controller records, our sequencer layer and its double, and the two port families over it.

#include "Midi/MidiControllerDesc.h"
#include "Midi/MidiOutputPort.h"
#include "Midi/MidiSequencer.h"
#include "Midi/SharedMidiOutput.h"

#include "basictools/testing/LogCapture.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>

using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Sysex(size_t inSize, uint8_t inFill = 0x11)
{
    Bytes bytes(inSize, inFill);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

juce::MidiMessage MessageOf(const Bytes& inBytes)
{
    return juce::MidiMessage(inBytes.data(), static_cast<int>(inBytes.size()));
}

std::vector<MidiDestination> ThreeDevices()
{
    return {{20, 0, "X"}, {24, 0, "Dev A"}, {24, 1, "Dev A2"}};
}

std::vector<Bytes> BytesSent(VirtualMidiSequencer& ioSequencer)
{
    std::vector<Bytes> sent;
    for (const VirtualMidiSequencer::Sent& entry : ioSequencer.TakeSent())
        sent.push_back(entry.mBytes);
    return sent;
}

} // namespace

TEST(MidiControllerRecords, DefaultsOfADescriptionAndAnAction)
{
    const MidiControllerDesc desc;
    EXPECT_TRUE(desc.mName.empty());
    EXPECT_TRUE(desc.mOutputNames.empty() && desc.mInputNames.empty());
    EXPECT_TRUE(desc.mParamActions.empty() && desc.mControlActions.empty());
    EXPECT_TRUE(desc.mInitActions.empty() && desc.mCloseActions.empty());
    EXPECT_TRUE(desc.mOpenOutput);
    EXPECT_TRUE(desc.mSleepBetweenMessages);
    EXPECT_FALSE(desc.mSubstr);
    EXPECT_EQ(desc.mMidiForward, 0);
    EXPECT_EQ(desc.mPatchIdSetValues, 0);
    EXPECT_EQ(desc.mPatchIdGlobal, 0);
    EXPECT_EQ(desc.mFlags, 0u);

    const HWAction action;
    EXPECT_EQ(action.mParamId, 0xFFFFFFFFu);
    EXPECT_EQ(action.mCC, 0xFFFFFFFFu);
    EXPECT_EQ(action.mSubCommandId, -1);
    EXPECT_EQ(action.mItemId, -1);
    EXPECT_EQ(action.mOnValue, -1);
    EXPECT_TRUE(action.mTransmitFromOther);
    EXPECT_FALSE(action.mTransmitFromCC || action.mTransmitFromRPN || action.mOnlyIfChanged || action.mAsync ||
                 action.mUseMultipleItems);
    EXPECT_EQ(action.mIndex, 0);
    EXPECT_EQ(action.mNbDiscreteValues, 0);
    EXPECT_EQ(action.mLastCCChangeTime, std::chrono::steady_clock::time_point{});
    EXPECT_EQ(static_cast<uint64_t>(HWActionType::SoftConnect), 11u);
}

TEST(MidiSequencerLayer, OnlyWholeMessagesTheWireCarriesAsOneFrameAreSent)
{
    Bytes inner = Sysex(20);
    inner[7] = 0x80;
    struct Case
    {
        const char* mName;
        Bytes mBytes;
        bool mSent;
    };
    const std::vector<Case> cases{
        {"control change", {0xB0, 0x07, 0x64}, true},
        {"program change", {0xC2, 0x05}, true},
        {"SysEx of 20 bytes", Sysex(20), true},
        {"SysEx of 8,192 bytes", Sysex(8192), true},
        {"SysEx of 8,193 bytes", Sysex(8193), false},
        {"SysEx with a byte of 0x80 inside", inner, false},
        {"SysEx without its end", {0xF0, 0x01, 0x02}, false},
        {"empty", {}, false},
        {"data byte first", {0x40, 0x00}, false},
    };
    VirtualMidiSequencer sequencer(ThreeDevices());
    const int32_t connection = sequencer.Connect(ThreeDevices()[1]);
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(sequencer.Send(connection, c.mBytes), c.mSent) << c.mName;
        EXPECT_EQ(sequencer.GetSentCount(), c.mSent ? 1u : 0u) << c.mName;
        EXPECT_EQ(log.Contains("refused"), !c.mSent) << c.mName;
        sequencer.TakeSent();
    }
}

TEST(MidiSequencerLayer, TheDoubleRecordsByConnectionAndRefusesOnRequest)
{
    VirtualMidiSequencer sequencer(ThreeDevices());
    sequencer.RefuseConnections("Dev A");
    EXPECT_EQ(sequencer.Connect(ThreeDevices()[1]), -1);
    EXPECT_EQ(sequencer.Connect({99, 0, "absent"}), -1);
    const int32_t connection = sequencer.Connect(ThreeDevices()[2]);
    ASSERT_GE(connection, 0);
    EXPECT_TRUE(sequencer.Send(connection, Bytes{0x90, 0x3C, 0x64}));
    EXPECT_FALSE(sequencer.Send(connection + 1, Bytes{0x90, 0x3C, 0x64}));
    sequencer.RefuseSends(true);
    EXPECT_FALSE(sequencer.Send(connection, Bytes{0x80, 0x3C, 0x00}));
    const std::vector<VirtualMidiSequencer::Sent> sent = sequencer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mDestination.mName, "Dev A2");
    EXPECT_EQ(sent[0].mBytes, (Bytes{0x90, 0x3C, 0x64}));
    sequencer.Disconnect(connection);
    EXPECT_EQ(sequencer.GetOpenConnectionCount(), 0u);
}

TEST(MidiOutputPorts, TheDirectFamilyOpensByIndexOrIdentifier)
{
    auto sequencer = std::make_shared<VirtualMidiSequencer>(ThreeDevices());
    JuceMidiOutputPortFactory factory(sequencer);
    {
        LogCapture log;
        EXPECT_EQ(factory.CreatePort(3), nullptr);
        EXPECT_EQ(factory.CreatePort(-1), nullptr);
        EXPECT_TRUE(log.Contains("Couldn't open port"));
    }
    std::unique_ptr<IMidiOutputPort> port = factory.CreatePort(2);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->LockPort() && port->UnlockPort() && port->SendSoftDisconnect() && port->CanSpeak());
    EXPECT_EQ(port->GetLockState(), 0);

    juce::MidiBuffer block;
    block.addEvent(juce::MidiMessage::controllerEvent(1, 101, 0), 0);
    block.addEvent(juce::MidiMessage::controllerEvent(1, 100, 7), 1);
    EXPECT_TRUE(port->SendBlockOfMessagesNow(block));
    EXPECT_TRUE(port->SendMessageNow(MessageOf(Sysex(20))));
    const std::vector<VirtualMidiSequencer::Sent> sent = sequencer->TakeSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].mDestination.mName, "Dev A2");
    EXPECT_EQ(sent[1].mBytes, (Bytes{0xB0, 100, 7}));
    EXPECT_EQ(sent[2].mBytes, Sysex(20));

    EXPECT_NE(factory.CreatePortByIdentifier("24:1"), nullptr);
    EXPECT_EQ(factory.CreatePortByIdentifier("24:9"), nullptr);
    port.reset();
    EXPECT_EQ(sequencer->GetOpenConnectionCount(), 0u);
    EXPECT_EQ(factory.GetOpenFailureMessage("Dev A"), "Couldn't open port Dev A.");
}

namespace {

// Two instances of the process sharing the devices of one sequencer.
struct SharedPorts : ::testing::Test
{
    std::shared_ptr<VirtualMidiSequencer> mSequencer = std::make_shared<VirtualMidiSequencer>(ThreeDevices());
    std::shared_ptr<SharedMidiOutputService> mService = std::make_shared<SharedMidiOutputService>(mSequencer);
    std::vector<int> mFirstStates;
    std::vector<int> mSecondStates;
    SingleMidiOutputPortFactory mFirst{[this](int inState) { mFirstStates.push_back(inState); }, mService};
    SingleMidiOutputPortFactory mSecond{[this](int inState) { mSecondStates.push_back(inState); }, mService};
};

} // namespace

TEST_F(SharedPorts, OneConnectionPerDeviceAndTheFirstOpenerHoldsTheLock)
{
    std::unique_ptr<IMidiOutputPort> first = mFirst.CreatePort(0);
    std::unique_ptr<IMidiOutputPort> second = mSecond.CreatePort(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mSequencer->GetConnectCount(), 1u);
    EXPECT_EQ(first->GetLockState(), SharedMidiOutputService::kHeldByThis);
    EXPECT_EQ(second->GetLockState(), SharedMidiOutputService::kHeldByAnother);
    EXPECT_TRUE(first->LockPort());
    EXPECT_FALSE(second->LockPort());
    EXPECT_TRUE(first->CanSpeak());
    EXPECT_FALSE(second->CanSpeak());
    EXPECT_FALSE(second->SendMessageNow(juce::MidiMessage::controllerEvent(1, 7, 1)));

    // Giving the lock up tells the other opener (1), taking it again tells it too (0).
    EXPECT_TRUE(first->UnlockPort());
    EXPECT_EQ(second->GetLockState(), SharedMidiOutputService::kFree);
    EXPECT_TRUE(second->LockPort());
    EXPECT_EQ(mSecondStates, (std::vector<int>{1}));
    EXPECT_EQ(mFirstStates, (std::vector<int>{0}));
    EXPECT_TRUE(second->SendMessageNow(juce::MidiMessage::controllerEvent(1, 7, 1)));

    // The holder leaving frees the device; the last one leaving disconnects it.
    second.reset();
    EXPECT_EQ(mFirstStates, (std::vector<int>{0, 1}));
    EXPECT_EQ(mSequencer->GetOpenConnectionCount(), 1u);
    first.reset();
    EXPECT_EQ(mSequencer->GetOpenConnectionCount(), 0u);
}

TEST_F(SharedPorts, ARefusedOpenGivesNoPortAndNoClose)
{
    LogCapture log;
    EXPECT_EQ(mFirst.CreatePort(3), nullptr);
    EXPECT_TRUE(log.Contains("Can't open output midi port 3"));
    mSequencer->RefuseConnections("Dev A");
    EXPECT_EQ(mFirst.CreatePort(1), nullptr);
    EXPECT_EQ(mSequencer->GetConnectCount(), 0u);
    EXPECT_EQ(mFirst.CreatePortByIdentifier("24:0"), nullptr);
}

TEST_F(SharedPorts, MessagesAndBlocksReachTheDeviceWhole)
{
    std::unique_ptr<IMidiOutputPort> port = mFirst.CreatePort(1);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->SendBlockOfMessagesNow(juce::MidiBuffer()));
    EXPECT_EQ(mSequencer->GetSentCount(), 0u);

    EXPECT_TRUE(port->SendMessageNow(juce::MidiMessage::controllerEvent(2, 74, 64)));
    EXPECT_TRUE(port->SendMessageNow(MessageOf(Sysex(20))));
    EXPECT_EQ(BytesSent(*mSequencer), (std::vector<Bytes>{{0xB1, 74, 64}, Sysex(20)}));

    // A block stops at the first message that does not go out.
    Bytes broken = Sysex(10);
    broken[4] = 0x90;
    juce::MidiBuffer block;
    block.addEvent(juce::MidiMessage::controllerEvent(1, 99, 1), 0);
    block.addEvent(MessageOf(broken), 1);
    block.addEvent(juce::MidiMessage::controllerEvent(1, 98, 2), 2);
    EXPECT_FALSE(port->SendBlockOfMessagesNow(block));
    EXPECT_EQ(BytesSent(*mSequencer), (std::vector<Bytes>{{0xB0, 99, 1}}));
    EXPECT_NE(mFirst.GetOpenFailureMessage("Dev A").find("disable the MIDI Port called Dev A in the DAW"),
              std::string::npos);
}

TEST(MidiSequencerLayer, TheSystemSequencerDeliversBytesExactly)
{
    if (!std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq missing)";
    snd_seq_t* receiver = nullptr;
    ASSERT_GE(snd_seq_open(&receiver, "default", SND_SEQ_OPEN_INPUT, 0), 0);
    snd_seq_set_client_name(receiver, "velmora-test-receiver");
    const int port = snd_seq_create_simple_port(receiver, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(port, 0);
    const int client = snd_seq_client_id(receiver);

    std::vector<Bytes> received;
    {
        std::shared_ptr<MidiSequencer> sequencer = MidiSequencer::OpenSystem("velmora-test-sender");
        MidiDestination destination;
        for (const MidiDestination& found : sequencer->ListDestinations())
            if (found.mClient == client && found.mPort == port)
                destination = found;
        ASSERT_EQ(destination.mName, "in");
        const int32_t connection = sequencer->Connect(destination);
        ASSERT_GE(connection, 0);
        EXPECT_TRUE(sequencer->Send(connection, Bytes{0xB3, 0x4A, 0x40}));
        Bytes sysex = Sysex(20);
        for (size_t i = 1; i + 1 < sysex.size(); ++i)
            sysex[i] = static_cast<uint8_t>(i);
        EXPECT_TRUE(sequencer->Send(connection, sysex));

        snd_midi_event_t* decoder = nullptr;
        ASSERT_GE(snd_midi_event_new(256, &decoder), 0);
        snd_midi_event_no_status(decoder, 1);
        std::vector<pollfd> fds(static_cast<size_t>(snd_seq_poll_descriptors_count(receiver, POLLIN)));
        snd_seq_poll_descriptors(receiver, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
        while (received.size() < 2 && poll(fds.data(), fds.size(), 2000) > 0)
        {
            snd_seq_event_t* event = nullptr;
            while (snd_seq_event_input(receiver, &event) >= 0 && event != nullptr)
            {
                if (event->type == SND_SEQ_EVENT_PORT_SUBSCRIBED)
                    continue;
                unsigned char buffer[256];
                const long size = snd_midi_event_decode(decoder, buffer, sizeof(buffer), event);
                if (size > 0)
                    received.emplace_back(buffer, buffer + size);
                if (snd_seq_event_input_pending(receiver, 0) == 0)
                    break;
            }
        }
        snd_midi_event_free(decoder);
        EXPECT_EQ(received, (std::vector<Bytes>{{0xB3, 0x4A, 0x40}, sysex}));
    }
    snd_seq_close(receiver);
}
