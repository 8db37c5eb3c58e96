#include "VelmoraProcessor/MultiPlugInHandler.h"

#include "Params/ParamDescriptor.h"
#include "basictools/testing/LogCapture.h"

#include "EngineTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Velmora::Processor;
using namespace Velmora::TestEngine;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TestSynthLibrary;
using Velmora::WrapperLib::CreatePlugInHandler;
using Velmora::WrapperLib::MultiPlugInHandler;
using Velmora::WrapperLib::ParamDescriptor;
using Velmora::WrapperLib::PendingPreProcessorValues;
using Velmora::WrapperLib::PlugInHandler;
using Velmora::WrapperLib::PrePlugInHandler;
using Velmora::WrapperLib::SharedPreProcessor;
namespace TransmissionMode = Velmora::WrapperLib::TransmissionMode;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Serial numbers of the processors the fixture makes, in creation order.
constexpr uint32_t kDriverSerial = 1;
constexpr uint32_t kPreSerial = 2;
constexpr uint32_t kFollowerSerial = 3;

// The pre-processor's "PresetLoading", with the offset of 300 processor parameters.
constexpr uint32_t kOffset = 300;
constexpr uint32_t kPrePresetLoadingId = kOffset + kPrePresetLoading;

struct Call
{
    uint32_t mProcessor;
    Op mOp;
    uint32_t mId;
    float mValue;

    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& ioStream, const Call& inCall)
{
    return ioStream << "{" << inCall.mProcessor << ", op " << static_cast<int>(inCall.mOp) << ", " << inCall.mId << ", "
                    << inCall.mValue << "}";
}

// A library with a pre-processor whose processors have 300 parameters and whose pre-processors have
// 20; two handlers made from it: the first drives the shared pre-processor, the second does not.
class MultiHandlers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mLibrary.IsLoaded());
        Hooks& hooks = mLibrary.Hooks();
        hooks.mConfig.mExtraParameters = kOffset - kParameterCount;
        hooks.mConfig.mExtraPreParameters = 20 - kPreParameterCount;
        mFactories.first = mLibrary.MakeFactory(kPreProcessorFactoryExport);
        mFactories.second = mLibrary.MakeFactory();
        mDriver = CreatePlugInHandler("TestSynth", 13, mFactories, mShared, nullptr);
        mFollower = CreatePlugInHandler("TestSynth", 13, mFactories, mShared, nullptr);
        ASSERT_TRUE(mDriver->Initialize(false));
        ASSERT_TRUE(mFollower->Initialize(false));
        hooks.mTraceEnabled = true;
    }

    void TearDown() override
    {
        mFollower.reset();
        mDriver.reset();
        mShared.mHandler.reset();
    }

    // The parameter calls the engines saw since the trace started.
    std::vector<Call> ParameterCalls()
    {
        std::vector<Call> calls;
        const Hooks& hooks = mLibrary.Hooks();
        for (size_t i = 0; i < std::min(hooks.mTraceSize.load(), kTraceCapacity); ++i)
        {
            const TraceEntry& entry = hooks.mTrace[i];
            if (entry.mOp == Op::SetParameterValue || entry.mOp == Op::SetParameterData)
                calls.push_back({entry.mProcessor, entry.mOp, entry.mId, entry.mValue});
        }
        return calls;
    }

    static ParamDescriptor Descriptor(int32_t inMode, int32_t inProcessorId, std::optional<int32_t> inPreId = {})
    {
        ParamDescriptor descriptor;
        descriptor.mTransmissionMode = inMode;
        descriptor.mProcessorParamId = inProcessorId;
        descriptor.SetPreProcessorParamId(inPreId);
        return descriptor;
    }

    MultiPlugInHandler& Follower() { return static_cast<MultiPlugInHandler&>(*mFollower); }

    TestSynthLibrary mLibrary{"testsynth_pre"};
    PlugInHandler::FactoryPair mFactories;
    SharedPreProcessor mShared;
    std::unique_ptr<PlugInHandler> mDriver;
    std::unique_ptr<PlugInHandler> mFollower;
};

} // namespace

// The first handler made shares its new pre-processor and drives it; the second shares it only.
// The pre-processor's ids start at the processor's parameter count.
TEST_F(MultiHandlers, IdsRouteToTheProcessorOrTheSharedPreProcessor)
{
    ASSERT_NE(mShared.mHandler, nullptr);
    EXPECT_TRUE(mDriver->DrivesPreProcessor());
    EXPECT_FALSE(mFollower->DrivesPreProcessor());
    EXPECT_EQ(Follower().GetPreProcessorHandler(), mShared.mHandler.get());
    EXPECT_EQ(mShared.mHandler->GetIdOffset(), kOffset);
    EXPECT_EQ(mShared.mHandler->GetPresetLoadingId(), kPrePresetLoadingId);
    EXPECT_EQ(mLibrary.Hooks().Calls(Op::CreateProcessor), 3u) << "one pre-processor for both";

    EXPECT_TRUE(mDriver->IsPreProcessorParameter(300));
    EXPECT_FALSE(mDriver->IsPreProcessorParameter(299));
    EXPECT_TRUE(mDriver->FindPreProcessorParameter("Drive").has_value());
    EXPECT_FALSE(mFollower->FindPreProcessorParameter("Drive").has_value()) << "asked of the driver only";

    EXPECT_FALSE(mDriver->SendParameterPacket(ParameterPacket{305, 0, 0.5f}));
    EXPECT_FALSE(mDriver->SendParameterPacket(ParameterPacket{299, 0, 0.25f}));
    EXPECT_TRUE(mDriver->SetParameterValue(Descriptor(TransmissionMode::kPreProcessor, 306), 0.75f));
    EXPECT_THAT(ParameterCalls(), ElementsAre(Call{kPreSerial, Op::SetParameterValue, 5, 0.5f},
                                              Call{kDriverSerial, Op::SetParameterValue, 299, 0.25f},
                                              Call{kPreSerial, Op::SetParameterValue, 6, 0.75f}));

    float value = 0.0f;
    EXPECT_TRUE(mFollower->GetParameterValue(305, value)) << "any handler reads the pre-processor";
    EXPECT_FLOAT_EQ(value, 0.5f);
}

// Both kinds of descriptor that reach the pre-processor: a shared one goes to both engines, a
// pre-processor one whose id lies below the offset needs a pre-processor id.
TEST_F(MultiHandlers, SharedAndPreProcessorDescriptorsFromTheDriver)
{
    EXPECT_TRUE(mDriver->SetParameterValue(Descriptor(TransmissionMode::kBoth, 0, 302), 0.5f));
    EXPECT_FALSE(mDriver->SetParameterValue(Descriptor(TransmissionMode::kPreProcessor, 7), 0.5f));
    EXPECT_TRUE(mDriver->SetParameterValue(Descriptor(TransmissionMode::kPreProcessor, 7, 304), 0.25f));
    EXPECT_THAT(ParameterCalls(), ElementsAre(Call{kDriverSerial, Op::SetParameterValue, 0, 0.5f},
                                              Call{kPreSerial, Op::SetParameterValue, 2, 0.5f},
                                              Call{kPreSerial, Op::SetParameterValue, 4, 0.25f}));
}

// A handler that does not drive keeps the latest value per id, and data, and sends them when it
// takes over, between "PresetLoading" 1 and 0.
TEST_F(MultiHandlers, KeptValuesAreReplayedOnTakeOver)
{
    EXPECT_FALSE(mFollower->SendParameterPacket(ParameterPacket{305, 0, 0.2f}));
    EXPECT_FALSE(mFollower->SendParameterPacket(ParameterPacket{305, 0, 0.7f}));
    EXPECT_TRUE(mFollower->SetParameterValue(Descriptor(TransmissionMode::kBoth, 1, 308), 0.4f));
    const uint8_t bytes[3] = {1, 2, 3};
    uint32_t size = sizeof(bytes);
    EXPECT_TRUE(mFollower->SetParameterData(310, bytes, size));
    EXPECT_EQ(Follower().GetPending().GetValueCount(), 2u);
    EXPECT_EQ(Follower().GetPending().GetDataCount(), 1u);
    EXPECT_THAT(ParameterCalls(), ElementsAre(Call{kFollowerSerial, Op::SetParameterValue, 1, 0.4f}))
        << "only the follower's own engine heard of it";

    mLibrary.Hooks().mTraceSize = 0;
    mDriver->SetDrivesPreProcessor(false);
    mFollower->SetDrivesPreProcessor(true);

    EXPECT_TRUE(mFollower->DrivesPreProcessor());
    EXPECT_THAT(ParameterCalls(), ElementsAre(Call{kPreSerial, Op::SetParameterValue, kPrePresetLoading, 1.0f},
                                              Call{kPreSerial, Op::SetParameterValue, 5, 0.7f},
                                              Call{kPreSerial, Op::SetParameterValue, 8, 0.4f},
                                              Call{kPreSerial, Op::SetParameterData, 10, 3.0f},
                                              Call{kPreSerial, Op::SetParameterValue, kPrePresetLoading, 0.0f}));
    EXPECT_EQ(Follower().GetPending().GetValueCount(), 0u);
    EXPECT_EQ(Follower().GetPending().GetDataCount(), 0u);
}

// A completed engine swap hands the pre-processor over: the slot's new engine takes it with what it
// kept, and the one that drove it lets it go (one driver at a time, whatever the order of the
// notices).
TEST_F(MultiHandlers, ACompletedSwapHandsThePreProcessorOver)
{
    EXPECT_FALSE(mFollower->SendParameterPacket(ParameterPacket{305, 0, 0.7f}));
    mLibrary.Hooks().mTraceSize = 0;

    mFollower->SetDrivesPreProcessor(true);
    EXPECT_FALSE(mDriver->DrivesPreProcessor());
    mDriver->SetDrivesPreProcessor(false);

    EXPECT_TRUE(mFollower->DrivesPreProcessor());
    EXPECT_FALSE(mDriver->DrivesPreProcessor());
    EXPECT_THAT(ParameterCalls(), ElementsAre(Call{kPreSerial, Op::SetParameterValue, kPrePresetLoading, 1.0f},
                                              Call{kPreSerial, Op::SetParameterValue, 5, 0.7f},
                                              Call{kPreSerial, Op::SetParameterValue, kPrePresetLoading, 0.0f}));
    EXPECT_EQ(Follower().GetPending().GetValueCount(), 0u);
    mLibrary.Hooks().mTraceSize = 0;
    EXPECT_FALSE(mDriver->SendParameterPacket(ParameterPacket{305, 0, 0.2f}));
    EXPECT_THAT(ParameterCalls(), ElementsAre()) << "the replaced engine keeps its values";
}

// An id sent during transitions reaches the pre-processor at once from a handler that does not
// drive it, and drops what was kept for it.
TEST_F(MultiHandlers, IdsSentDuringTransitionPassAtOnce)
{
    mFollower->SendParameterPacket(ParameterPacket{305, 0, 0.2f});
    ParamDescriptor atOnce = Descriptor(TransmissionMode::kPreProcessor, 305);
    atOnce.mSendToPreProcessorDuringTransition = true;
    EXPECT_TRUE(mFollower->SetParameterValue(atOnce, 0.9f));
    EXPECT_EQ(Follower().GetPending().GetValueCount(), 0u);

    mFollower->AddSentDuringTransition(306);
    mFollower->SendParameterPacket(ParameterPacket{306, 0, 0.3f});
    EXPECT_THAT(ParameterCalls(), ElementsAre(Call{kPreSerial, Op::SetParameterValue, 5, 0.9f},
                                              Call{kPreSerial, Op::SetParameterValue, 6, 0.3f}));
}

// A value the pre-processor cannot take is refused alike by the handler that drives it and by one
// that would keep it: a pre-processor descriptor below the offset without a pre-processor id, and
// data larger than what a handler keeps (this pre-processor takes no data at all). The follower's own
// engine still gets a shared value.
TEST_F(MultiHandlers, WhatCannotReachThePreProcessorIsRefusedByEveryHandler)
{
    LogCapture log;
    const std::vector<uint8_t> large(PendingPreProcessorValues::kArenaSize + 1, 7);
    for (PlugInHandler* handler : {mDriver.get(), mFollower.get()})
    {
        SCOPED_TRACE(handler->DrivesPreProcessor() ? "driver" : "follower");
        EXPECT_FALSE(handler->SetParameterValue(Descriptor(TransmissionMode::kPreProcessor, 7), 0.5f));
        EXPECT_FALSE(handler->SetParameterValue(Descriptor(TransmissionMode::kBoth, 2), 0.5f));
        uint32_t size = static_cast<uint32_t>(large.size());
        EXPECT_FALSE(handler->SetParameterData(310, large.data(), size));
    }
    const auto largeSize = static_cast<float>(large.size());
    EXPECT_THAT(ParameterCalls(), ElementsAre(Call{kDriverSerial, Op::SetParameterValue, 2, 0.5f},
                                              Call{kPreSerial, Op::SetParameterData, 10, largeSize},
                                              Call{kFollowerSerial, Op::SetParameterValue, 2, 0.5f}));
    EXPECT_EQ(Follower().GetPending().GetValueCount(), 0u);
    EXPECT_EQ(Follower().GetPending().GetDataCount(), 0u);
    EXPECT_TRUE(log.Contains("no room for 65537 bytes of param id 310"));

    mLibrary.Hooks().mTraceSize = 0;
    mFollower->SetDrivesPreProcessor(true);
    EXPECT_THAT(ParameterCalls(), ElementsAre(Call{kPreSerial, Op::SetParameterValue, kPrePresetLoading, 1.0f},
                                              Call{kPreSerial, Op::SetParameterValue, kPrePresetLoading, 0.0f}))
        << "nothing wrapped or cut reaches the pre-processor";
}

// A follower that keeps a growing data value sends the newest one on take-over, although the room
// each older one took adds up beyond what it keeps.
TEST_F(MultiHandlers, AGrowingKeptDataValueIsReplayedAtItsNewestSize)
{
    LogCapture log;
    const std::vector<uint8_t> bytes(PendingPreProcessorValues::kArenaSize, 7);
    for (const uint32_t sent : {20000u, 30000u, 40000u, 50000u})
    {
        uint32_t size = sent;
        EXPECT_TRUE(mFollower->SetParameterData(310, bytes.data(), size)) << sent;
        size = 1000;
        EXPECT_TRUE(mFollower->SetParameterData(311, bytes.data(), size)) << sent;
    }
    EXPECT_FALSE(log.Contains("no room"));

    mLibrary.Hooks().mTraceSize = 0;
    mFollower->SetDrivesPreProcessor(true);
    EXPECT_THAT(ParameterCalls(), ElementsAre(Call{kPreSerial, Op::SetParameterValue, kPrePresetLoading, 1.0f},
                                              Call{kPreSerial, Op::SetParameterData, 10, 50000.0f},
                                              Call{kPreSerial, Op::SetParameterData, 11, 1000.0f},
                                              Call{kPreSerial, Op::SetParameterValue, kPrePresetLoading, 0.0f}));
}

// What cannot be kept is dropped and logged: an id the pre-processor does not declare (a processor
// id below the offset would reach it as a wrapped id), and data beyond the arena.
TEST(PendingPreProcessorValues, DropsWhatItCannotKeep)
{
    LogCapture log;
    PendingPreProcessorValues pending;
    pending.Reserve({300, 301, 302}, 8);

    EXPECT_FALSE(pending.SetValue(12, 0.5f));
    EXPECT_TRUE(log.Contains("Pending pre-processor value dropped: unknown param id 12"));

    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(pending.SetData(300, bytes, 6));
    EXPECT_TRUE(pending.SetData(300, bytes, 4)) << "a smaller value reuses its room";
    EXPECT_TRUE(pending.SetData(301, bytes, 2));
    EXPECT_FALSE(pending.SetData(302, bytes, 3)) << "4 and 2 bytes kept";
    EXPECT_TRUE(log.Contains("no room for 3 bytes of param id 302"));
    EXPECT_TRUE(pending.SetData(302, bytes + 6, 2)) << "the room 300 no longer needs serves";

    std::vector<std::vector<uint8_t>> seen;
    pending.ForEachData(
        [&](uint32_t, const std::byte* inData, uint32_t inSize) {
            seen.emplace_back(reinterpret_cast<const uint8_t*>(inData),
                              reinterpret_cast<const uint8_t*>(inData) + inSize);
        });
    EXPECT_THAT(seen,
                ElementsAre(std::vector<uint8_t>{1, 2, 3, 4}, std::vector<uint8_t>{1, 2}, std::vector<uint8_t>{7, 8}));

    pending.Clear();
    EXPECT_TRUE(pending.SetData(302, bytes, 8)) << "sending gives the room back";
}

// A library without a pre-processor gives plain handlers.
TEST(CreatePlugInHandler, WithoutPreProcessorFactoryAPlainHandler)
{
    TestSynthLibrary library("testsynth_v9");
    PlugInHandler::FactoryPair factories{nullptr, library.MakeFactory()};
    SharedPreProcessor shared;
    std::unique_ptr<PlugInHandler> handler = CreatePlugInHandler("TestSynth", 13, factories, shared, nullptr);

    ASSERT_TRUE(handler->Initialize(false));
    EXPECT_EQ(dynamic_cast<MultiPlugInHandler*>(handler.get()), nullptr);
    EXPECT_EQ(shared.mHandler, nullptr);
    EXPECT_FALSE(handler->IsPreProcessorParameter(kParameterCount + 1));
    EXPECT_EQ(handler->GetPreProcessorValueCount(kWave), 0);
    EXPECT_FALSE(handler->DrivesPreProcessor());
}

// Terminating a handler that does not drive succeeds with its own engine; the driver terminates the
// shared pre-processor too. Destroying a handler ends its own engine only.
TEST_F(MultiHandlers, TerminateReachesThePreProcessorFromTheDriverOnly)
{
    EXPECT_TRUE(mFollower->Terminate());
    EXPECT_TRUE(mShared.mHandler->IsInitialised());
    EXPECT_TRUE(mDriver->Terminate());
    EXPECT_FALSE(mShared.mHandler->IsInitialised());

    ASSERT_TRUE(mDriver->Initialize(false));
    mDriver.reset();
    EXPECT_TRUE(mShared.mHandler->IsInitialised());
}
