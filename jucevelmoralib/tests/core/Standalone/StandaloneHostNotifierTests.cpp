#include "jucevelmoralib/src/core/Standalone/StandaloneHostNotifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {
namespace {

// What a receiver saw: the kind, the payload bytes it could read and the size it was given.
struct Received
{
    int32_t mKind;
    bool mHasPayload;
    std::vector<uint8_t> mBytes;
    size_t mSize;
};

class RecordingReceiver : public IStandaloneHostReceiver
{
public:
    void OnHostNotification(int32_t inKind, const void* inPayload, size_t inSize) override
    {
        Received event{inKind, inPayload != nullptr, {}, inSize};
        const auto* bytes = static_cast<const uint8_t*>(inPayload);
        if (inPayload != nullptr && (inKind == 1 || inKind == 2))
            event.mBytes.assign(bytes, bytes + std::strlen(static_cast<const char*>(inPayload)));
        else if (inPayload != nullptr && inKind == 13)
        {
            const auto* list = static_cast<const StandaloneHostList*>(inPayload);
            const auto* records = static_cast<const StandaloneHostRecord*>(list->mFirst);
            for (size_t index = 0; index < list->mCount; ++index)
                event.mBytes.push_back(records[index][0]);
        }
        else if (inPayload != nullptr && inKind == 16)
        {
            const auto* list = static_cast<const StandaloneHostList*>(inPayload);
            const auto* values = static_cast<const uint32_t*>(list->mFirst);
            for (size_t index = 0; index < list->mCount; ++index)
                event.mBytes.push_back(static_cast<uint8_t>(values[index]));
        }
        else if (inPayload != nullptr && inKind == 3)
        {
            const auto* block = static_cast<const StandaloneHostBytes*>(inPayload);
            const auto* data = static_cast<const uint8_t*>(block->mBytes);
            event.mBytes.assign(data, data + block->mSize);
        }
        else if (inPayload != nullptr && inKind != 11)
            event.mBytes.assign(bytes, bytes + inSize);
        mEvents.push_back(std::move(event));
    }

    std::vector<Received> mEvents;
};

std::vector<uint8_t> Bytes(std::initializer_list<int> inValues)
{
    std::vector<uint8_t> bytes;
    for (int value : inValues)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

std::vector<uint8_t> FloatBytes(float inValue)
{
    std::vector<uint8_t> bytes(sizeof(float));
    std::memcpy(bytes.data(), &inValue, sizeof(float));
    return bytes;
}

std::vector<uint8_t> IntBytes(int32_t inValue)
{
    std::vector<uint8_t> bytes(sizeof(int32_t));
    std::memcpy(bytes.data(), &inValue, sizeof(int32_t));
    return bytes;
}

// One event of each kind, sent once without a receiver and once with one.
struct KindCase
{
    const char* mName;
    void (*mSend)(StandaloneHostNotifier&);
    int32_t mKind;
    // Without a receiver: whether the event is kept, and then its kept payload (also what the
    // receiver gets at registration).
    bool mKept;
    std::vector<uint8_t> mKeptPayload;
    // With a receiver: the bytes it reads and the size it is given.
    std::vector<uint8_t> mSentBytes;
    size_t mSentSize;
};

class StandaloneHostNotifierKinds : public testing::TestWithParam<KindCase>
{
};

TEST_P(StandaloneHostNotifierKinds, KeptOrLostWithoutReceiverAndDeliveredWithOne)
{
    const KindCase& kind = GetParam();

    StandaloneHostNotifier waiting;
    kind.mSend(waiting);
    RecordingReceiver late;
    waiting.SetListener(&late);
    if (kind.mKept)
    {
        ASSERT_EQ(late.mEvents.size(), 1u);
        EXPECT_EQ(late.mEvents[0].mKind, kind.mKind);
        EXPECT_EQ(late.mEvents[0].mHasPayload, !kind.mKeptPayload.empty());
        EXPECT_EQ(late.mEvents[0].mBytes, kind.mKeptPayload);
        EXPECT_EQ(late.mEvents[0].mSize, kind.mKeptPayload.size());
    }
    else
        EXPECT_TRUE(late.mEvents.empty());
    EXPECT_TRUE(waiting.GetPendingEvents().empty());

    StandaloneHostNotifier connected;
    RecordingReceiver receiver;
    connected.SetListener(&receiver);
    kind.mSend(connected);
    ASSERT_EQ(receiver.mEvents.size(), 1u);
    EXPECT_EQ(receiver.mEvents[0].mKind, kind.mKind);
    EXPECT_EQ(receiver.mEvents[0].mBytes, kind.mSentBytes);
    EXPECT_EQ(receiver.mEvents[0].mSize, kind.mSentSize);
    EXPECT_TRUE(connected.GetPendingEvents().empty());
}

int sPointerTarget = 0;

INSTANTIATE_TEST_SUITE_P(
    EveryKind, StandaloneHostNotifierKinds,
    testing::Values(
        KindCase{"OpenAudioSettings", [](StandaloneHostNotifier& n) { n.SendOpenAudioSettings(); }, 0, true, {}, {}, 0},
        KindCase{"PortName",
                 [](StandaloneHostNotifier& n) { n.SendPortName("In A"); },
                 1,
                 false,
                 {},
                 Bytes({'I', 'n', ' ', 'A'}),
                 0},
        KindCase{"EmptyPortName", [](StandaloneHostNotifier& n) { n.SendPortName(""); }, 1, true, {}, {}, 0},
        KindCase{"OutputPortName",
                 [](StandaloneHostNotifier& n) { n.SendOutputPortName("Out"); },
                 2,
                 false,
                 {},
                 Bytes({'O', 'u', 't'}),
                 0},
        KindCase{"MidiOutputEnabled", [](StandaloneHostNotifier& n) { n.SendMidiOutputEnabled(1); }, 4, true,
                 Bytes({1}), Bytes({1}), 1},
        KindCase{"ExcludedInput", [](StandaloneHostNotifier& n) { n.SendExcludedInputPort("Ab"); }, 5, true,
                 Bytes({'A', 'b', 0}), Bytes({'A', 'b', 0}), 3},
        KindCase{
            "EmptyExcludedOutput", [](StandaloneHostNotifier& n) { n.SendExcludedOutputPort(""); }, 6, true, {}, {}, 0},
        KindCase{"Event7", [](StandaloneHostNotifier& n) { n.SendEvent7(); }, 7, true, {}, {}, 0},
        KindCase{"OpenAllPorts", [](StandaloneHostNotifier& n) { n.SendOpenAllPorts(1, 0); }, 8, true, Bytes({1, 0}),
                 Bytes({1, 0}), 2},
        KindCase{"MidiMessage",
                 [](StandaloneHostNotifier& n)
                 {
                     static const uint8_t kNoteOn[3] = {0x90, 60, 100};
                     n.SendMidiMessage(kNoteOn, sizeof(kNoteOn));
                 },
                 3,
                 false,
                 {},
                 Bytes({0x90, 60, 100}),
                 3},
        KindCase{"Float", [](StandaloneHostNotifier& n) { n.SendFloatEvent9(0.25f); }, 9, true, FloatBytes(0.25f),
                 FloatBytes(0.25f), 4},
        KindCase{"Int", [](StandaloneHostNotifier& n) { n.SendIntEvent10(-7); }, 10, true, IntBytes(-7), IntBytes(-7),
                 4},
        KindCase{"Byte12", [](StandaloneHostNotifier& n) { n.SendByteEvent12(300); }, 12, true, Bytes({300 & 0xFF}),
                 Bytes({300 & 0xFF}), 1},
        KindCase{
            "Pointer", [](StandaloneHostNotifier& n) { n.SendPointerEvent11(&sPointerTarget); }, 11, false, {}, {}, 0},
        KindCase{"GlobalInputChannel", [](StandaloneHostNotifier& n) { n.SendGlobalInputMidiChannel(5); }, 14, true,
                 Bytes({5}), Bytes({5}), 1},
        KindCase{"Records",
                 [](StandaloneHostNotifier& n)
                 {
                     std::vector<StandaloneHostRecord> records(2);
                     records[0][0] = 7;
                     records[1][0] = 9;
                     n.SendRecords(records);
                 },
                 13, true, Bytes({7, 9}), Bytes({7, 9}), 2}),
    [](const testing::TestParamInfo<KindCase>& inInfo) { return std::string(inInfo.param.mName); });

TEST(StandaloneHostNotifier, OnlyTheLastPayloadOfAKindIsKept)
{
    StandaloneHostNotifier notifier;
    notifier.SendMidiOutputEnabled(0);
    notifier.SendMidiOutputEnabled(1);

    RecordingReceiver receiver;
    notifier.SetListener(&receiver);
    ASSERT_EQ(receiver.mEvents.size(), 1u);
    EXPECT_EQ(receiver.mEvents[0].mKind, 4);
    EXPECT_EQ(receiver.mEvents[0].mBytes, Bytes({1}));
}

TEST(StandaloneHostNotifier, ReplaysInTheOrderKindsWereFirstKeptThenTheRecords)
{
    StandaloneHostNotifier notifier;
    notifier.SendRecords(std::vector<StandaloneHostRecord>(1));
    notifier.SendOpenAllPorts(0, 1);
    notifier.SendIntEvent10(3);
    notifier.SendEvent(17, IntBytes(44100));
    notifier.SendOpenAllPorts(1, 1); // replaces the kind-8 payload in its place
    notifier.SendOpenAudioSettings();

    RecordingReceiver receiver;
    notifier.SetListener(&receiver);
    std::vector<int32_t> kinds;
    for (const Received& event : receiver.mEvents)
        kinds.push_back(event.mKind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{8, 10, 17, 0, 13}));
    EXPECT_EQ(receiver.mEvents[0].mBytes, Bytes({1, 1}));
    EXPECT_EQ(receiver.mEvents[2].mBytes, IntBytes(44100));
    EXPECT_TRUE(notifier.GetPendingEvents().empty());
    EXPECT_TRUE(notifier.GetPendingRecords().empty());

    // Delivered once: a second receiver gets nothing.
    RecordingReceiver second;
    notifier.SetListener(&second);
    EXPECT_TRUE(second.mEvents.empty());
}

TEST(StandaloneHostNotifier, ANullReceiverDeliversNothingAndKeepsTheEvents)
{
    StandaloneHostNotifier notifier;
    notifier.SendEvent7();
    notifier.SetListener(nullptr);
    EXPECT_EQ(notifier.GetListener(), nullptr);
    EXPECT_EQ(notifier.GetPendingEvents().size(), 1u);
}

TEST(StandaloneHostNotifier, ClearingTheReceiverKeepsTheNextEvents)
{
    StandaloneHostNotifier notifier;
    RecordingReceiver first;
    notifier.SetListener(&first);
    notifier.ClearListener();
    notifier.SendFloatEvent9(2.0f);
    EXPECT_TRUE(first.mEvents.empty());

    RecordingReceiver second;
    notifier.SetListener(&second);
    ASSERT_EQ(second.mEvents.size(), 1u);
    EXPECT_EQ(second.mEvents[0].mBytes, FloatBytes(2.0f));
}

TEST(StandaloneHostNotifier, ValuesAreKeptForTheOwnerAndNotReplayed)
{
    StandaloneHostNotifier notifier;
    notifier.SendValues({3, 4});
    notifier.SendValues(notifier.GetPendingValues()); // its own list: kept as it is

    RecordingReceiver receiver;
    notifier.SetListener(&receiver);
    EXPECT_TRUE(receiver.mEvents.empty());
    EXPECT_EQ(notifier.TakePendingValues(), (std::vector<uint32_t>{3, 4}));
    EXPECT_TRUE(notifier.GetPendingValues().empty());

    notifier.SendValues({8});
    ASSERT_EQ(receiver.mEvents.size(), 1u);
    EXPECT_EQ(receiver.mEvents[0].mKind, 16);
    EXPECT_EQ(receiver.mEvents[0].mBytes, Bytes({8}));
    EXPECT_EQ(receiver.mEvents[0].mSize, 1u);
}

// A receiver that answers an event by sending another one gets it directly, and the replay still
// delivers every kept event once.
class EchoingReceiver : public RecordingReceiver
{
public:
    explicit EchoingReceiver(StandaloneHostNotifier& ioNotifier) : mNotifier(ioNotifier) {}

    void OnHostNotification(int32_t inKind, const void* inPayload, size_t inSize) override
    {
        RecordingReceiver::OnHostNotification(inKind, inPayload, inSize);
        if (inKind == 0)
            mNotifier.SendEvent7();
    }

private:
    StandaloneHostNotifier& mNotifier;
};

TEST(StandaloneHostNotifier, AReceiverSendingDuringTheReplayIsServedDirectly)
{
    StandaloneHostNotifier notifier;
    notifier.SendOpenAudioSettings();
    notifier.SendIntEvent10(1);

    EchoingReceiver receiver(notifier);
    notifier.SetListener(&receiver);
    std::vector<int32_t> kinds;
    for (const Received& event : receiver.mEvents)
        kinds.push_back(event.mKind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 7, 10}));
    EXPECT_TRUE(notifier.GetPendingEvents().empty());
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
