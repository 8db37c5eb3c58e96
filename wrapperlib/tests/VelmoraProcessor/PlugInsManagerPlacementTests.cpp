// Placing engines into slot records and passing the host's set-up to them.

#include "VelmoraProcessor/PlugInsManager.h"

#include "EngineHostTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora::TestEngine;
using Velmora::Testing::EngineHost;
using Velmora::Testing::LoadMainContents;
using Velmora::Testing::LogCapture;
using Velmora::Testing::PeekHooks;
using Velmora::Testing::TestEnginePath;
using Velmora::WrapperLib::MultiPlugInHandler;
using Velmora::WrapperLib::PlugInsManager;
using Velmora::WrapperLib::ProcessorInstance;

namespace {

// The product's single-processor instrument, loaded, with the engine library's hooks.
class Placement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadMainContents(std::string(VELMORA_TEST_ENGINE_DIR) + "/TestSynth.xml");
        mHost = std::make_unique<EngineHost>();
        ASSERT_TRUE(mHost->InitAndLoad());
        mHooks = PeekHooks(TestEnginePath("testsynth_v9"));
        ASSERT_NE(mHooks, nullptr);
    }

    PlugInsManager& Manager() { return mHost->Manager(); }
    ProcessorInstance& Slot() { return Manager().GetSlots()[0]; }
    ProcessorInstance& Preloaded() { return Manager().GetPreloadedSlots()[0]; }

    std::unique_ptr<EngineHost> mHost;
    Hooks* mHooks = nullptr;
};

} // namespace

// The same processor keeps its engine; only a changed set-up reaches it, and every engine is reset.
TEST_F(Placement, TheSameProcessorKeepsItsEngine)
{
    const auto* engine = Slot().mHandler.get();
    const uint64_t created = mHooks->Calls(Op::CreateProcessor);

    EXPECT_TRUE(Manager().PutProcessorInstanceInSlot(Slot(), 0, 13));
    EXPECT_EQ(Slot().mHandler.get(), engine);
    EXPECT_EQ(mHooks->Calls(Op::CreateProcessor), created);
    EXPECT_EQ(mHooks->Calls(Op::SetSampleRate), 1u) << "the set-up at creation only";

    EXPECT_TRUE(Manager().SetUpProcessing(48000.0f, 256));
    EXPECT_EQ(mHooks->Calls(Op::SetSampleRate), 2u);
    EXPECT_EQ(mHooks->mLastSampleRate.load(), 48000.0f);
    EXPECT_EQ(Slot().mSampleRate, 48000.0f);
    EXPECT_EQ(Slot().mHostBlockSize, 256);
    EXPECT_TRUE(Slot().mHandler->GetRebufferizer().IsHostBlockFixed());

    EXPECT_TRUE(Manager().SetUpProcessing(48000.0f, 256));
    EXPECT_TRUE(Manager().PutProcessorInstanceInSlot(Slot(), 0, 13));
    EXPECT_EQ(mHooks->Calls(Op::SetSampleRate), 2u) << "nothing changed: no engine call";
    EXPECT_EQ(mHooks->Calls(Op::SetUpProcessing), 2u);

    EXPECT_TRUE(Manager().SetUpProcessing(48000.0f, std::nullopt));
    EXPECT_FALSE(Slot().mHostBlockSize.has_value());
    EXPECT_FALSE(Slot().mHandler->GetRebufferizer().IsHostBlockFixed());
    EXPECT_EQ(mHooks->Calls(Op::SetSampleRate), 2u);
}

// Processor -1 empties the record; its engine is given up, and the main processor's engines are
// always cached. Placing the processor again takes the cached engine: no creation, no
// initialisation, and an engine of version 6 and up is told it leaves the cache. A record without
// engine holds no set-up.
TEST_F(Placement, ProcessorMinusOneEmptiesTheRecordAndTheCacheGivesTheEngineBack)
{
    const auto* engine = Slot().mHandler.get();
    EXPECT_TRUE(Manager().PutProcessorInstanceInSlot(Slot(), -1, 13));
    EXPECT_FALSE(Slot().HasEngine());
    EXPECT_EQ(Slot().mProcessorId, -1);
    EXPECT_TRUE(Manager().SetUpPluginSlot(Slot()));
    EXPECT_EQ(Slot().mSampleRate, 0.0f);
    EXPECT_FALSE(Slot().mHostBlockSize.has_value());
    EXPECT_EQ(Manager().GetCachedCount(0), 1u);
    EXPECT_EQ(mHooks->Calls(Op::EnterCache), 1u);
    EXPECT_EQ(mHooks->mLiveProcessors.load(), 1);

    EXPECT_TRUE(Manager().PutProcessorInstanceInSlot(Slot(), 0, 13));
    EXPECT_EQ(Slot().mHandler.get(), engine);
    EXPECT_EQ(Slot().mSampleRate, 44100.0f) << "its set-up travels with it";
    EXPECT_EQ(Manager().GetCachedCount(0), 0u);
    EXPECT_EQ(mHooks->Calls(Op::LeaveCache), 1u);
    EXPECT_EQ(mHooks->Calls(Op::CreateProcessor), 1u);
    EXPECT_EQ(mHooks->Calls(Op::Init), 1u);
}

// A new engine reads its full information, except for instrument key 16.
TEST_F(Placement, InstrumentKeySixteenGetsTheBaseInformationOnly)
{
    struct Case
    {
        uint32_t mKey;
        uint32_t mVersion;
    };
    for (const Case& entry : {Case{16, 0}, Case{4, 9}})
    {
        SCOPED_TRACE(entry.mKey);
        ProcessorInstance record;
        ASSERT_TRUE(Manager().PutProcessorInstanceInSlot(record, 0, entry.mKey));
        EXPECT_EQ(record.mHandler->GetInfo().mVersion, entry.mVersion);
        EXPECT_EQ(record.mHandler->GetInstrumentKey(), static_cast<int32_t>(entry.mKey));
        EXPECT_TRUE(record.mBindingPending);
        EXPECT_EQ(record.mSampleRate, 44100.0f);
    }
}

// Failures are logged and reported; nothing throws.
TEST_F(Placement, FailedPlacements)
{
    LogCapture log;
    EXPECT_FALSE(Manager().PutProcessorInstanceInSlot(Preloaded(), 5, 13));
    EXPECT_TRUE(log.Contains("invalid processorid 5 for mPlugInFactories"));
    EXPECT_FALSE(Preloaded().HasEngine());
    EXPECT_EQ(Preloaded().mProcessorId, 5);

    mHooks->mConfig.mInitResult = false;
    EXPECT_FALSE(Manager().PutProcessorInstanceInSlot(Preloaded(), 0, 13));
    EXPECT_TRUE(log.Contains("could not init the engine TestSynth"));
    EXPECT_TRUE(Preloaded().HasEngine()) << "the uninitialised engine stays";
    EXPECT_FALSE(Preloaded().mHandler->IsInitialised());

    // Two engine parameters without a name: the handler refuses the engine with an exception.
    log.Clear();
    mHooks->mConfig.mInitResult = true;
    mHooks->mConfig.mExtraParameters = 2;
    mHooks->mConfig.mUnnamedExtraParameters = true;
    EXPECT_FALSE(Manager().CreateProcessorInstance(Preloaded(), 0, 13, false));
    EXPECT_TRUE(log.Contains("Duplicate param name found"));
    EXPECT_TRUE(log.Contains("could not init the engine TestSynth"));
}

// An engine whose initialisation failed plays nothing: placing its processor again makes a new one,
// and given up it goes to the collector, never to the cache where a slot would take it.
TEST_F(Placement, AnEngineThatFailedToInitialiseIsNeitherKeptNorCached)
{
    mHooks->mConfig.mInitResult = false;
    ASSERT_FALSE(Manager().PutProcessorInstanceInSlot(Preloaded(), 0, 13));
    ASSERT_TRUE(Preloaded().HasEngine());
    const uint64_t created = mHooks->Calls(Op::CreateProcessor);

    mHooks->mConfig.mInitResult = true;
    EXPECT_TRUE(Manager().PutProcessorInstanceInSlot(Preloaded(), 0, 13));
    ASSERT_TRUE(Preloaded().HasEngine());
    EXPECT_TRUE(Preloaded().mHandler->IsInitialised());
    EXPECT_EQ(mHooks->Calls(Op::CreateProcessor), created + 1);
    EXPECT_EQ(Manager().GetCachedCount(0), 0u) << "the failed engine was not cached";

    // The main processor's engines are always cached, but not one that never initialised.
    mHooks->mConfig.mInitResult = false;
    ProcessorInstance failed;
    ASSERT_FALSE(Manager().CreateProcessorInstance(failed, 0, 13, false));
    ASSERT_TRUE(failed.HasEngine());
    EXPECT_FALSE(Manager().AddToCacheOrDestroy(std::move(failed)));
    EXPECT_EQ(Manager().GetCachedCount(0), 0u);
    mHooks->mConfig.mInitResult = true;
    ProcessorInstance record;
    EXPECT_TRUE(Manager().PutProcessorInstanceInSlot(record, 0, 13));
    EXPECT_TRUE(record.mHandler->IsInitialised());
}

// A fixed host block size the engine refuses is logged and forgotten, so the next set-up tries again.
TEST_F(Placement, ARefusedSetUpIsRetried)
{
    LogCapture log;
    EXPECT_TRUE(Manager().SetUpProcessing(44100.0f, 5000));
    EXPECT_TRUE(log.Contains("error when setting processor::setup on plug in handler TestSynth PlugInsManager:"));
    EXPECT_TRUE(log.Contains(" [SetUpPluginSlot] "));
    EXPECT_FALSE(Slot().mHostBlockSize.has_value());
    EXPECT_FALSE(Manager().SetUpPluginSlot(Slot()));
}

// Without Init there is no controller, and placement refuses.
TEST(PlacementWithoutInit, IsRefused)
{
    LoadMainContents(std::string(VELMORA_TEST_ENGINE_DIR) + "/TestSynth.xml");
    PlugInsManager manager;
    ProcessorInstance record;
    EXPECT_FALSE(manager.PutProcessorInstanceInSlot(record, 0, 13));
    EXPECT_FALSE(record.HasEngine());
}

// Engines of a library with a pre-processor: the first made drives the shared pre-processor.
TEST(PlacementWithPreProcessor, TheFirstEngineDrivesTheSharedPreProcessor)
{
    LoadMainContents(std::string(VELMORA_TEST_ENGINE_DIR) + "/TestSynthMulti.xml");
    EngineHost host;
    PlugInsManager& manager = host.Manager();
    ASSERT_TRUE(host.InitAndLoad());

    ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.GetPreloadedSlots()[1], 1, 4));
    ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.GetPreloadedSlots()[2], 1, 4));
    auto* first = dynamic_cast<MultiPlugInHandler*>(manager.GetPreloadedSlots()[1].mHandler.get());
    auto* second = dynamic_cast<MultiPlugInHandler*>(manager.GetPreloadedSlots()[2].mHandler.get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->DrivesPreProcessor());
    EXPECT_FALSE(second->DrivesPreProcessor());
    ASSERT_NE(manager.GetPreProcessorHandler(), nullptr);
    EXPECT_EQ(first->GetPreProcessorHandler(), manager.GetPreProcessorHandler());
    EXPECT_EQ(second->GetPreProcessorHandler(), manager.GetPreProcessorHandler());
    EXPECT_EQ(manager.GetPreProcessorHandler()->GetIdOffset(), kParameterCount);
    EXPECT_TRUE(manager.GetPreProcessorHandler()->IsInitialised());
}
