// A handler that does not drive the shared pre-processor keeps what it meets on the audio thread:
// that must neither allocate, lock nor write, even when what it meets has to be dropped.

#include "GuardedRun.h"

#include "Params/ParamDescriptor.h"
#include "VelmoraProcessor/MultiPlugInHandler.h"
#include "VelmoraProcessor/ProcessingTestSupport.h"
#include "VelmoraProcessor/RealtimeLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora::Processor;
using namespace Velmora::TestEngine;
using ::testing::Contains;
using ::testing::HasSubstr;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::Testing::TestSynthLibrary;
using Velmora::WrapperLib::CreatePlugInHandler;
using Velmora::WrapperLib::MultiPlugInHandler;
using Velmora::WrapperLib::ParamDescriptor;
using Velmora::WrapperLib::PlugInHandler;
using Velmora::WrapperLib::SharedPreProcessor;

TEST(PendingPreProcessorValues, KeptOnTheAudioThreadWithoutAllocating)
{
    TestSynthLibrary library("testsynth_pre");
    ASSERT_TRUE(library.IsLoaded());
    library.Hooks().mConfig.mExtraPreParameters = 40;
    PlugInHandler::FactoryPair factories{library.MakeFactory(kPreProcessorFactoryExport), library.MakeFactory()};
    SharedPreProcessor shared;
    std::unique_ptr<PlugInHandler> driver = CreatePlugInHandler("TestSynth", 13, factories, shared, nullptr);
    std::unique_ptr<PlugInHandler> follower = CreatePlugInHandler("TestSynth", 13, factories, shared, nullptr);
    ASSERT_TRUE(driver->Initialize(false));
    ASSERT_TRUE(follower->Initialize(false));
    const uint32_t offset = kParameterCount;
    ParamDescriptor shared1;
    shared1.mTransmissionMode = Velmora::WrapperLib::TransmissionMode::kBoth;
    shared1.mProcessorParamId = kVolume;
    shared1.SetPreProcessorParamId(static_cast<int32_t>(offset + kPreVolume));
    const uint8_t bytes[4000] = {1, 2, 3};
    RealtimeLogCapture log({"process"});

    Velmora::Testing::GuardCounts counts;
    for (int round = 0; round < 3; ++round)
    {
        Velmora::Testing::RunGuarded(
            counts,
            [&]
            {
                for (uint32_t i = 0; i < 200; ++i)
                {
                    const uint32_t id = offset + i % (kPreParameterCount + 40);
                    follower->SendParameterPacket(ParameterPacket{id, 0, static_cast<float>(i) / 200.0f});
                    follower->SetParameterValue(shared1, 0.5f);
                    uint32_t size = 1 + (i * 997) % sizeof(bytes);
                    follower->SetParameterData(id, bytes, size);
                }
                // Dropped and logged: an id the pre-processor does not declare.
                follower->SendParameterPacket(ParameterPacket{offset + 500, 0, 1.0f});
            });
        log.Drain();
        // Taking over sends all of it, and the room comes back for the next round.
        driver->SetDrivesPreProcessor(false);
        follower->SetDrivesPreProcessor(true);
        EXPECT_EQ(static_cast<MultiPlugInHandler&>(*follower).GetPending().GetValueCount(), 0u);
        follower->SetDrivesPreProcessor(false);
    }
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);
    EXPECT_THAT(log.MessagesIn("process"), Contains(HasSubstr("Pending pre-processor data dropped: no room for")));
    EXPECT_THAT(log.MessagesIn("process"),
                Contains(HasSubstr("Pending pre-processor value dropped: unknown param id")));

    follower.reset();
    driver.reset();
    shared.mHandler.reset();
}
