// The parameter set-up of an engine record: host automation, forwarding between slots, MIDI
// control assignments, the off pulses, partners and macros.

#include "VelmoraProcessor/ProcessDataManager.h"

#include "BridgeTestSupport.h"
#include "ProcessingTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sys/resource.h>
#include <vector>

using namespace Velmora::TestEngine;
using Velmora::Processor::ParameterPacket;
using Velmora::Testing::BridgeHost;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::WrapperLib::CCAssignment;
namespace MacroMappingFlag = Velmora::WrapperLib::MacroMappingFlag;
using PluginParamId = Velmora::WrapperLib::ParamId;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::HasSubstr;
using Velmora::WrapperLib::ProcessDataManager;

namespace {

struct Packet
{
    uint32_t mId;
    int32_t mOffset;
    float mValue;
    bool operator==(const Packet&) const = default;
};

void PrintTo(const Packet& inPacket, std::ostream* outStream)
{
    *outStream << "{" << inPacket.mId << ", " << inPacket.mOffset << ", " << inPacket.mValue << "}";
}

std::vector<Packet> ParamsIn(const Velmora::Processor::ProcessDataWithBuffers& inRecord)
{
    std::vector<Packet> packets;
    for (uint32_t i = 0; i < inRecord.mParamsIn.mCount; ++i)
    {
        const ParameterPacket& packet = inRecord.mParamsIn.mPackets[i];
        packets.push_back({packet.mParamId, packet.mSampleOffset, packet.mValue});
    }
    return packets;
}

// The host's id of a MIDI control helper: channel ch (0 to 15), controller cc (0 to 129).
PluginParamId HelperId(uint32_t inChannel, uint32_t inController)
{
    return *BridgeHost::Descriptors().GetFirstMidiCcHelperIndex() + inChannel * 130 + inController;
}

} // namespace

// Automation reaches the engine at its samples, discrete values in the engine's own steps; the
// shadow tables follow what was sent.
TEST(ProcessDataManagerParams, HostAutomationBecomesScaledPackets)
{
    BridgeHost host;
    auto& changes = host.Host().Changes();
    changes.Add(host.Id(0, "Wave"), 17, 0.9); // the third item, "Noise": engine value 4 of 0..4
    changes.Add(host.Id(0, "Cutoff"), 5, 0.25);
    changes.Add(host.Id(0, "Cutoff"), 40, 0.5);
    changes.Add(host.Id(0, "Wave"), 60, 0.4); // "Square": 2 of 0..4

    ASSERT_TRUE(host.Run(0));
    EXPECT_THAT(ParamsIn(host.Record(0).mData), ElementsAre(Packet{kWave, 17, 1.0f}, Packet{kWave, 60, 0.5f},
                                                            Packet{kCutoff, 5, 0.25f}, Packet{kCutoff, 40, 0.5f}));
    EXPECT_EQ(host.Bridge().GetShadowTables().Get(host.Id(0, "Wave")), 0.4f);
    EXPECT_EQ(host.Bridge().GetShadowTables().Get(host.Id(0, "Cutoff")), 0.5f);
    // The engine block gathered the values at their samples; the next block hands them over.
    host.Host().Start(64);
    host.Run(0);
    float wave = 0.0f;
    ASSERT_TRUE(host.Handler(0).GetParameterValue(kWave, wave));
    EXPECT_EQ(wave, 0.5f) << "the engine took the block's last value";
}

// A host change for a parameter of slot 1 met in slot 0's set-up waits in slot 1's queue and
// reaches slot 1's engine when slot 1 is set up later in the same block.
TEST(ProcessDataManagerParams, AnotherSlotsChangeIsForwardedWithinTheBlock)
{
    BridgeHost host(true);
    host.Host().Changes().Add(host.Id(1, "Volume"), 9, 0.25);
    ASSERT_TRUE(host.SetUp(0));
    EXPECT_TRUE(ParamsIn(host.Record(0).mData).empty());
    EXPECT_EQ(host.Bridge().GetQueueSizes(1).mSlotParamQueue, 1u);

    ASSERT_TRUE(host.SetUp(1));
    const std::vector<Packet> packets = ParamsIn(host.Record(1).mData);
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.front(), (Packet{kVolume, 9, 0.25f}));
    host.Handler(1).Process(host.Record(1).mData);
    host.Record(1).mData.mParamsIn.mCount = 0;
    host.Handler(1).Process(host.Record(1).mData);
    float volume = 0.0f;
    ASSERT_TRUE(host.Handler(1).GetParameterValue(kVolume, volume));
    EXPECT_EQ(volume, 0.25f);
}

// The controller keeps three slots with the instrument while the engine host plays one: a change a
// stale or faulty host addresses to slot 1 or 2 names no parameter it was shown. It is dropped as an
// unknown one before the queue of that slot, whose pages were never written ahead, so the block
// takes no page's first fault; the present slot's changes arrive on their samples.
TEST(ProcessDataManagerParams, AChangeToASlotTheEngineHostDoesNotPlayTouchesNoQueue)
{
    BridgeHost host;
    ASSERT_EQ(host.Manager().GetSlotCount(), 1u);
    for (uint32_t slot = 1; slot < 3; ++slot)
    {
        host.mController.AddSlot(slot, Velmora::Testing::kMainKey);
        host.Bridge().SyncSlotWithController(slot);
    }
    host.mController.mSlotCount = 3;
    const auto block = [&](bool inAbsentSlots)
    {
        host.Host().Start(64);
        auto& changes = host.Host().Changes();
        changes.Add(host.Id(0, "Cutoff"), 5, 0.25);
        for (int32_t point = 0; inAbsentSlots && point < 64; ++point)
        {
            changes.Add(host.Id(1, "Volume"), point, 0.25);
            changes.Add(host.Id(2, "Cutoff"), point, 0.75);
        }
        changes.Add(host.Id(0, "Cutoff"), 40, 0.5);
    };
    block(false);
    ASSERT_TRUE(host.SetUp(0)); // what any block touches is present after the first

    // Blocks enough to fill the queues of the absent slots, which nothing empties, past their first
    // page, which their positions share.
    long faults = 0;
    int accepted = 0;
    std::vector<Packet> present;
    for (int count = 0; count < 32; ++count)
    {
        block(true);
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        const bool result = host.SetUp(0);
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        faults += after.ru_minflt - before.ru_minflt;
        accepted += result ? 1 : 0;
        present = ParamsIn(host.Record(0).mData);
    }
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(accepted, 0) << "unknown ids make the set-up's answer false";
    EXPECT_THAT(present, ElementsAre(Packet{kCutoff, 5, 0.25f}, Packet{kCutoff, 40, 0.5f}));
    EXPECT_EQ(host.Bridge().GetQueueSizes(1).mSlotParamQueue, 0u);
    EXPECT_EQ(host.Bridge().GetQueueSizes(2).mSlotParamQueue, 0u);
}

// A forwarded value is all there is for the slot when its set-up brings no host change of its own.
TEST(ProcessDataManagerParams, AForwardedChangeAloneReachesItsSlot)
{
    BridgeHost host(true);
    host.Host().Changes().Add(host.Id(1, "Volume"), 9, 0.25);
    ASSERT_TRUE(host.SetUp(0));
    host.Host().Start(64);
    ASSERT_TRUE(host.SetUp(1));
    EXPECT_THAT(ParamsIn(host.Record(1).mData), ElementsAre(Packet{kVolume, 9, 0.25f}));
    EXPECT_EQ(host.Bridge().GetQueueSizes(1).mSlotParamQueue, 0u);
}

// All notes off (and all sounds off) in slot 0: the engine sees 1 and then 0 at the same sample.
TEST(ProcessDataManagerParams, OffParametersPulse)
{
    BridgeHost host;
    host.Host().Changes().Add(host.Id(0, "VST3_CtrlAllNotesOff"), 32, 1.0);
    host.Host().Changes().Add(host.Id(0, "VST3_CtrlAllSoundsOff"), 3, 0.0);
    ASSERT_TRUE(host.SetUp(0));
    EXPECT_THAT(ParamsIn(host.Record(0).mData),
                ElementsAre(Packet{kAllNotesOff, 32, 1.0f}, Packet{kAllNotesOff, 32, 0.0f},
                            Packet{kAllSoundsOff, 3, 1.0f}, Packet{kAllSoundsOff, 3, 0.0f}));
}

// A MIDI control assigned to a parameter drives it through the assignment's range; a relative one
// moves it from where it is, 64 / 127 standing still.
TEST(ProcessDataManagerParams, ControlChangesFollowTheirAssignment)
{
    struct Case
    {
        const char* mWhat;
        CCAssignment mAssignment;
        float mStart;
        double mHostValue;
        float mExpected; // NaN: nothing sent
    };
    const float nothing = std::nanf("");
    const Case cases[] = {
        {"absolute over a range", {0, true, 0.2f, 0.6f, 0, false}, 0.5f, 0.5, 0.4f},
        {"relative, at rest", {0, true, 0.0f, 1.0f, 0, true}, 0.5f, 64.0 / 127.0, 0.5f},
        {"relative, one step up", {0, true, 0.0f, 1.0f, 0, true}, 0.5f, 65.0 / 127.0, 0.5f + 1.0f / 127.0f},
        {"relative, clamped", {0, true, 0.0f, 1.0f, 0, true}, 0.99f, 1.0, 1.0f},
        {"legacy relative, one step down", {0, true, 0.0f, 1.0f, 3, true}, 0.5f, 65.0 / 128.0, 0.5f - 1.0f / 127.0f},
        {"takeover refuses", {0, true, 0.0f, 1.0f, 1, false}, 0.5f, 0.9, nothing},
        {"disabled", {0, false, 0.0f, 1.0f, 0, false}, 0.5f, 0.9, nothing},
        {"no assignment", {Velmora::WrapperLib::kNoParamId, true, 0.0f, 1.0f, 0, false}, 0.5f, 0.9, nothing},
    };
    BridgeHost host;
    const PluginParamId cutoff = host.Id(0, "Cutoff");
    for (const Case& test : cases)
    {
        CCAssignment assignment = test.mAssignment;
        if (assignment.mTarget == 0)
            assignment.mTarget = cutoff;
        host.mAssignments.mAssignments.clear();
        host.mAssignments.mAssignments[{74, 2}] = assignment;
        host.mController.SetParam(cutoff, test.mStart);
        host.Bridge().SyncSlotWithController(0);
        host.Host().Start(64);
        host.Host().Changes().Add(HelperId(2, 74), 11, test.mHostValue);

        ASSERT_TRUE(host.SetUp(0)) << test.mWhat;
        const std::vector<Packet> packets = ParamsIn(host.Record(0).mData);
        if (std::isnan(test.mExpected))
        {
            EXPECT_TRUE(packets.empty()) << test.mWhat;
            continue;
        }
        ASSERT_EQ(packets.size(), 1u) << test.mWhat;
        EXPECT_EQ(packets[0].mId, kCutoff) << test.mWhat;
        EXPECT_EQ(packets[0].mOffset, 11) << test.mWhat;
        EXPECT_THAT(packets[0].mValue, FloatNear(test.mExpected, 1e-5f)) << test.mWhat;
    }

    // While the controller suspends assignments, nothing goes through.
    host.mAssignments.mAssignments[{1, 0}] = CCAssignment{cutoff, true, 0.0f, 1.0f, 0, false};
    host.mController.mSuspended = true;
    host.Host().Start(64);
    host.Host().Changes().Add(HelperId(0, 1), 0, 0.5);
    ASSERT_TRUE(host.SetUp(0));
    EXPECT_TRUE(ParamsIn(host.Record(0).mData).empty());
}

// A macro with three targets and four host points reserves twelve packets: each target's points
// follow one another, after the source's own first packet.
TEST(ProcessDataManagerParams, MacroTargetsKeepTheirPointsTogether)
{
    BridgeHost host;
    const PluginParamId volume = host.Id(0, "Volume");
    BridgeHost::Descriptor(volume).mMacroMappingFlags = MacroMappingFlag::kMappable | MacroMappingFlag::kMapAssignable;
    BridgeHost::Descriptor(volume).mNbMappings = 3;
    host.mMacros.mTargets[volume] = {
        {host.Id(0, "Cutoff"), 1.0f}, {host.Id(0, "Attack"), 0.5f}, {host.Id(0, "Release"), 0.25f}};
    for (int32_t point = 0; point < 4; ++point)
        host.Host().Changes().Add(volume, point * 10, 0.25 * (point + 1));

    ASSERT_TRUE(host.SetUp(0));
    const std::vector<Packet> packets = ParamsIn(host.Record(0).mData);
    ASSERT_EQ(packets.size(), 1u + 12u + 3u);
    EXPECT_EQ(packets[0], (Packet{kVolume, 0, 0.25f}));
    const size_t base = 1;
    for (int32_t point = 0; point < 4; ++point)
    {
        const float value = 0.25f * static_cast<float>(point + 1);
        EXPECT_EQ(packets[base + point], (Packet{kCutoff, point * 10, value})) << point;
        EXPECT_EQ(packets[base + 4 + point], (Packet{kAttack, point * 10, value * 0.5f})) << point;
        EXPECT_EQ(packets[base + 8 + point], (Packet{kRelease, point * 10, value * 0.25f})) << point;
    }
    EXPECT_EQ(packets[13], (Packet{kVolume, 10, 0.5f}));
    EXPECT_EQ(host.Bridge().GetShadowTables().Get(host.Id(0, "Attack")), 0.5f);
    BridgeHost::Descriptor(volume).mMacroMappingFlags = 0;
    BridgeHost::Descriptor(volume).mNbMappings = 1;
}

// Without room for every target's points no macro packet is sent for that queue.
TEST(ProcessDataManagerParams, MacroOverflowSendsNoTargets)
{
    RealtimeLogCapture capture({"process"});
    BridgeHost host;
    const PluginParamId volume = host.Id(0, "Volume");
    BridgeHost::Descriptor(volume).mMacroMappingFlags = MacroMappingFlag::kMappable | MacroMappingFlag::kMapAssignable;
    host.mMacros.mTargets[volume] = {{host.Id(0, "Cutoff"), 1.0f}, {host.Id(0, "Attack"), 1.0f}};
    // The interface fills the record to 3 packets short of full.
    host.mController.mProcessing = true;
    constexpr uint32_t kCapacity = Velmora::Processor::ProcessDataWithBuffers::kParamsInCapacity;
    const PluginParamId cutoff = host.Id(0, "Cutoff");
    for (uint32_t i = 0; i < kCapacity - 3; ++i)
    {
        const float value = 0.5f;
        ASSERT_TRUE(host.Bridge().PushParamDataToProcessorFromUIThread(cutoff, &value, sizeof(value)));
    }
    host.Host().Changes().Add(volume, 0, 0.5);
    host.Host().Changes().Add(volume, 1, 0.6);
    ASSERT_TRUE(host.SetUp(0));
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("process"),
                Contains("too many param messages in input, overflow, mappable param Volume ignored"));
    const std::vector<Packet> packets = ParamsIn(host.Record(0).mData);
    ASSERT_EQ(packets.size(), kCapacity - 1) << "the interface leaves 2, the two points take them";
    EXPECT_EQ(packets.back(), (Packet{kVolume, 1, 0.6f}));
    BridgeHost::Descriptor(volume).mMacroMappingFlags = 0;
}

// The interface's values are taken only while the record has room for more than one packet.
TEST(ProcessDataManagerParams, InterfaceValuesNeedRoomForTwo)
{
    BridgeHost host;
    constexpr uint32_t kCapacity = Velmora::Processor::ProcessDataWithBuffers::kParamsInCapacity;
    const PluginParamId cutoff = host.Id(0, "Cutoff");
    for (uint32_t i = 0; i < ProcessDataManager::kParamInputCapacity; ++i)
    {
        const float value = static_cast<float>(i % 100) / 100.0f;
        ASSERT_TRUE(host.Bridge().PushParamDataToProcessorFromUIThread(cutoff, &value, sizeof(value)));
    }
    ASSERT_TRUE(host.SetUp(0));
    EXPECT_EQ(host.Record(0).mData.mParamsIn.mCount, kCapacity - 1);
    EXPECT_EQ(host.Bridge().GetQueueSizes(0).mParamInputQueue, 1u);
}

// With one place left in the record, automation of a parameter that both engines share still
// reaches the processor at its sample; only the pre-processor's copy is dropped, and said so.
TEST(ProcessDataManagerParams, TheLastPlaceTakesTheProcessorsValue)
{
    RealtimeLogCapture capture({"process"});
    BridgeHost host;
    constexpr uint32_t kCapacity = Velmora::Processor::ProcessDataWithBuffers::kParamsInCapacity;
    const PluginParamId volume = host.Id(0, "Volume");
    const PluginParamId release = host.Id(0, "Release");
    for (uint32_t i = 0; i < kCapacity - 1; ++i)
    {
        const float value = 0.5f;
        ASSERT_TRUE(host.Bridge().PushParamDataToProcessorFromUIThread(volume, &value, sizeof(value)));
    }
    BridgeHost::Descriptor(release).SetPreProcessorParamId(500);
    host.Host().Changes().Add(release, 3, 0.25);

    const bool result = host.SetUp(0);
    BridgeHost::Descriptor(release).SetPreProcessorParamId(std::nullopt);
    ASSERT_TRUE(result);
    const std::vector<Packet> packets = ParamsIn(host.Record(0).mData);
    ASSERT_EQ(packets.size(), kCapacity);
    EXPECT_EQ(packets.back(), (Packet{kRelease, 3, 0.25f}));
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("process"),
                Contains("too many param messages in input, overflow, param Release ignored"));
    // The engine gathers the block's values; the next block hands them over.
    host.Handler(0).Process(host.Record(0).mData);
    host.Record(0).mData.mParamsIn.mCount = 0;
    host.Handler(0).Process(host.Record(0).mData);
    float engineValue = 0.0f;
    ASSERT_TRUE(host.Handler(0).GetParameterValue(kRelease, engineValue));
    EXPECT_EQ(engineValue, 0.25f);
}

// Unknown and unbound parameters are reported and make the set-up's result false; values of a
// parameter the host set for a now different instrument are dropped.
TEST(ProcessDataManagerParams, UnknownUnboundAndStaleValues)
{
    RealtimeLogCapture capture({"process", "message"});
    BridgeHost host;
    host.Host().Changes().Add(900'000, 0, 0.5);
    EXPECT_FALSE(host.SetUp(0));
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("process"), Contains("error paramid unknown"));

    const PluginParamId release = host.Id(0, "Release");
    BridgeHost::Descriptor(release).mProcessorParamId = -1;
    host.Host().Start(64);
    host.Host().Changes().Add(release, 0, 0.5);
    capture.Clear();
    EXPECT_FALSE(host.SetUp(0));
    capture.Drain();
    EXPECT_THAT(capture.MessagesIn("process"),
                Contains("can't forward parameter Release as it was not connected to a processor param"));
    BridgeHost::Descriptor(release).mProcessorParamId = static_cast<int32_t>(kRelease);

    const float value = 0.5f;
    ASSERT_TRUE(host.Bridge().PushParamDataToProcessorFromUIThread(host.Id(0, "Cutoff"), &value, sizeof(value)));
    host.mController.mInstrumentKeys[0] = 4;
    host.Host().Start(64);
    capture.Clear();
    ASSERT_TRUE(host.SetUp(0));
    capture.Drain();
    EXPECT_TRUE(ParamsIn(host.Record(0).mData).empty());
    EXPECT_THAT(capture.MessagesIn("message"), Contains(" GUI pushed an internal parameter for the wrong instrument"));
    host.mController.mInstrumentKeys[0] = Velmora::Testing::kMainKey;
}

// A parameter that is not transmitted reaches the engine through its partner with 1 - v; a
// program change without partner goes back to the controller instead.
TEST(ProcessDataManagerParams, PartnersAndProgramChanges)
{
    BridgeHost host;
    const PluginParamId envelope = host.Id(0, "Envelope");
    ProcessDataManager& bridge = host.Bridge();
    Velmora::WrapperLib::ParamDescriptor& descriptor = BridgeHost::Descriptor(envelope);
    descriptor.mPartnerParamId = static_cast<int32_t>(Velmora::WrapperLib::LocalIdOf(host.Id(0, "Attack")));
    bridge.AddParameterPacket(0.25f, host.Record(0).mData, envelope, 7, 0, host.Handler(0));
    EXPECT_THAT(ParamsIn(host.Record(0).mData), ElementsAre(Packet{kAttack, 7, 0.75f}));

    descriptor.mPartnerParamId = -1;
    descriptor.mHostFlags |= Velmora::WrapperLib::HostFlag::kIsProgramChange;
    bridge.AddParameterPacket(0.125f, host.Record(0).mData, envelope, 7, 0, host.Handler(0));
    EXPECT_EQ(host.Record(0).mData.mParamsIn.mCount, 1u);
    bridge.timerCallback();
    const auto values = host.mController.ValuesSetFor(envelope);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].TryGetFloat(), 0.125f);
    descriptor.mHostFlags &= ~Velmora::WrapperLib::HostFlag::kIsProgramChange;
}

// Shadow values follow single mappings: a mapping without a slot passes the value on, one with a
// slot adds the other mappings' contribution, within 0 to 1.
TEST(ProcessDataManagerParams, LinkedValuesFollowSingleMappings)
{
    BridgeHost host;
    ProcessDataManager& bridge = host.Bridge();
    const PluginParamId volume = host.Id(0, "Volume");
    const PluginParamId cutoff = host.Id(0, "Cutoff");
    const PluginParamId attack = host.Id(0, "Attack");
    BridgeHost::Descriptor(volume).mMacroMappingFlags = MacroMappingFlag::kMappable;
    BridgeHost::Descriptor(cutoff).mMacroMappingFlags = MacroMappingFlag::kMappable;
    BridgeHost::Descriptor(cutoff).mMappedSlot = 0;
    host.mMacros.mSingleTargets[volume] = cutoff;
    host.mMacros.mSingleTargets[cutoff] = attack;
    host.mMacros.mContribution = 0.5f;

    bridge.UpdateLinkedValues(0.7f, volume);
    EXPECT_EQ(bridge.GetShadowTables().Get(volume), 0.7f);
    EXPECT_EQ(bridge.GetShadowTables().Get(cutoff), 0.7f);
    EXPECT_EQ(bridge.GetShadowTables().Get(attack), 1.0f) << "0.5 + 0.7, clamped";

    // A loop of single mappings ends.
    host.mMacros.mSingleTargets[cutoff] = volume;
    BridgeHost::Descriptor(cutoff).mMappedSlot = -1;
    bridge.UpdateLinkedValues(0.1f, volume);
    EXPECT_EQ(bridge.GetShadowTables().Get(cutoff), 0.1f);
    BridgeHost::Descriptor(volume).mMacroMappingFlags = 0;
    BridgeHost::Descriptor(cutoff).mMacroMappingFlags = 0;
    BridgeHost::Descriptor(cutoff).mMappedSlot = -1;
}
