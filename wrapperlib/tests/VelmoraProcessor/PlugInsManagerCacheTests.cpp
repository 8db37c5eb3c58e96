// The engine cache, its collector, and the slots' second engines given back.

#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/PluginCache.h"
#include "VelmoraProcessor/RealtimeLog.h"

#include "actions/EngineCache.h"

#include "EngineHostTestSupport.h"
#include "ProcessingTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

using namespace Velmora::TestEngine;
using ::testing::ElementsAre;
using Velmora::Testing::EngineEvents;
using Velmora::Testing::EngineHost;
using Velmora::Testing::LayerEnginePath;
using Velmora::Testing::LoadMainContents;
using Velmora::Testing::LogCapture;
using Velmora::Testing::PeekHooks;
using Velmora::Testing::TestEnginePath;
using Velmora::Testing::TestSynthLibrary;
using Velmora::WrapperLib::EngineCache;
using Velmora::WrapperLib::EngineCacheCounts;
using Velmora::WrapperLib::PlugInHandler;
using Velmora::WrapperLib::PlugInsManager;
using Velmora::WrapperLib::ProcessorInstance;

namespace {

constexpr int32_t kMain = 0;
constexpr int32_t kLayer = 1;

// The two-processor instrument, loaded; the cache set as an "engine_cache" declaration says.
class Cache : public ::testing::Test
{
protected:
    void SetUp() override { LoadMainContents(std::string(VELMORA_TEST_ENGINE_DIR) + "/TestSynthMulti.xml"); }

    // A new engine host, loaded, with the declaration copied in as the controller does.
    std::unique_ptr<EngineHost> MakeHost(const EngineCache& inDeclaration)
    {
        auto host = std::make_unique<EngineHost>();
        EXPECT_TRUE(host->InitAndLoad());
        host->Manager().SetCacheSettings(inDeclaration.GetCounts(), inDeclaration.GetMaxCount(),
                                         inDeclaration.GetTransitionKind(), inDeclaration.GetWaitForAsyncLoad());
        host->Manager().InitEngineCache();
        return host;
    }

    // A layered engine made outside the cache, as a slot would give it up.
    static ProcessorInstance LayerEngine(PlugInsManager& ioManager)
    {
        ProcessorInstance record;
        EXPECT_TRUE(ioManager.CreateProcessorInstance(record, kLayer, 4, false));
        return record;
    }
};

// Waits until the predicate holds (the collector runs on its own thread).
bool Eventually(const std::function<bool()>& inDone)
{
    for (int i = 0; i < 2000 && !inDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return inDone();
}

} // namespace

// The budget and per-processor counts: what is kept, made, trimmed and refused.
TEST_F(Cache, BudgetAndCounts)
{
    struct Case
    {
        const char* mWhat;
        EngineCacheCounts mCounts;
        uint32_t mMaxCount;
        std::function<void(PlugInsManager&)> mCheck;
    };
    const Case cases[] = {
        {"budget 0: nothing cached but the main processor's engines",
         {{kLayer, {2, 4}}},
         0,
         [](PlugInsManager& ioManager)
         {
             EXPECT_EQ(ioManager.GetCacheSize(), 0u);
             EXPECT_FALSE(ioManager.AddToCacheOrDestroy(LayerEngine(ioManager)));
             EXPECT_TRUE(ioManager.AddToCacheOrDestroy(std::move(ioManager.GetSlots()[0])));
             EXPECT_EQ(ioManager.GetCachedCount(kMain), 1u);
         }},
        {"minimum above maximum: lowered and kept so",
         {{kLayer, {3, 1}}},
         8,
         [](PlugInsManager& ioManager)
         {
             EXPECT_EQ(ioManager.GetCachedCount(kLayer), 1u);
             EXPECT_EQ(ioManager.GetCacheDeclarations().at(kLayer).mMinCount, 1u);
         }},
        {"trimming: two in slots and one cached, at most two",
         {{kLayer, {1, 3}}},
         8,
         [](PlugInsManager& ioManager)
         {
             ASSERT_EQ(ioManager.GetCachedCount(kLayer), 1u);
             ASSERT_TRUE(ioManager.CreateProcessorInstance(ioManager.GetSlots()[1], kLayer, 4, false));
             ASSERT_TRUE(ioManager.CreateProcessorInstance(ioManager.GetSlots()[2], kLayer, 4, false));
             ioManager.SetCacheSettings({{kLayer, {1, 2}}}, 8, 0, false);
             ioManager.InitEngineCache();
             EXPECT_EQ(ioManager.GetCachedCount(kLayer), 0u);
         }},
        {"full budget: the active engines use it all",
         {{kLayer, {2, 4}}},
         1,
         [](PlugInsManager& ioManager) { EXPECT_EQ(ioManager.GetCacheSize(), 0u); }},
        {"room for one of two",
         {{kLayer, {2, 4}}},
         2,
         [](PlugInsManager& ioManager) { EXPECT_EQ(ioManager.GetCachedCount(kLayer), 1u); }},
        {"an undeclared processor: declared {0, 4} when an engine comes back",
         {},
         8,
         [](PlugInsManager& ioManager)
         {
             EXPECT_TRUE(ioManager.AddToCacheOrDestroy(LayerEngine(ioManager)));
             EXPECT_EQ(ioManager.GetCacheDeclarations().at(kLayer).mMaxCount, 4u);
             EXPECT_TRUE(ioManager.AddToCacheOrDestroy(LayerEngine(ioManager)));
             EXPECT_TRUE(ioManager.AddToCacheOrDestroy(LayerEngine(ioManager)));
             EXPECT_TRUE(ioManager.AddToCacheOrDestroy(LayerEngine(ioManager)));
             EXPECT_FALSE(ioManager.AddToCacheOrDestroy(LayerEngine(ioManager))) << "a fifth instance";
             EXPECT_EQ(ioManager.GetCachedCount(kLayer), 4u);
         }},
        {"eviction refused: every cached engine is at its minimum",
         {{kLayer, {2, 4}}},
         3,
         [](PlugInsManager& ioManager)
         {
             ASSERT_EQ(ioManager.GetCachedCount(kLayer), 2u);
             EXPECT_FALSE(ioManager.EvictOneFromCache());
             EXPECT_FALSE(ioManager.AddToCacheOrDestroy(LayerEngine(ioManager)));
             EXPECT_EQ(ioManager.GetCachedCount(kLayer), 2u);
         }},
        {"eviction: the oldest engine above its minimum makes room",
         {{kLayer, {0, 4}}},
         2,
         [](PlugInsManager& ioManager)
         {
             EXPECT_TRUE(ioManager.AddToCacheOrDestroy(LayerEngine(ioManager)));
             EXPECT_TRUE(ioManager.AddToCacheOrDestroy(LayerEngine(ioManager)));
             EXPECT_EQ(ioManager.GetCachedCount(kLayer), 1u) << "the older one made room";
             EXPECT_TRUE(ioManager.AddToCacheOrDestroy(std::move(ioManager.GetSlots()[0])));
             EXPECT_EQ(ioManager.GetCachedCount(kMain), 1u) << "within the budget: no eviction";
             ProcessorInstance main;
             ASSERT_TRUE(ioManager.CreateProcessorInstance(main, kMain, 13, false));
             EXPECT_TRUE(ioManager.AddToCacheOrDestroy(std::move(main)));
             EXPECT_EQ(ioManager.GetCachedCount(kLayer), 0u);
             EXPECT_EQ(ioManager.GetCachedCount(kMain), 2u);
         }},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mWhat);
        EngineCache declaration(entry.mCounts, entry.mMaxCount);
        const auto host = MakeHost(declaration);
        entry.mCheck(host->Manager());
    }
}

// Cached engines of information version 6 and up are told so; older ones are not.
TEST(CacheNotice, OnlyFromVersionSix)
{
    for (const char* library : {"testsynth_v5", "testsynth_v6"})
    {
        SCOPED_TRACE(library);
        TestSynthLibrary synth(library);
        Velmora::Processor::FactoryPtr factory = synth.MakeFactory();
        PlugInHandler handler("TestSynth", 13, factory.get(), nullptr);
        ASSERT_TRUE(handler.Initialize(false));
        handler.EnterCache();
        handler.LeaveCache();
        const uint64_t expected = std::string_view(library) == "testsynth_v6" ? 1 : 0;
        EXPECT_EQ(synth.Hooks().Calls(Op::EnterCache), expected);
        EXPECT_EQ(synth.Hooks().Calls(Op::LeaveCache), expected);
    }
}

// k engines are made four at a time, on four threads: about ceil(k / 4) creation times.
TEST_F(Cache, FillMakesEnginesOnFourThreads)
{
    constexpr uint32_t kDelayMs = 150;
    constexpr uint32_t kEngines = 8;
    auto host = std::make_unique<EngineHost>();
    ASSERT_TRUE(host->InitAndLoad());
    Hooks* hooks = PeekHooks(LayerEnginePath());
    ASSERT_NE(hooks, nullptr);
    hooks->mConfig.mInitDelayMs = kDelayMs;
    hooks->mConfig.mInitWaitForRunning = 4; // kEngines is a multiple of it
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("timing", CLog::kDebug);
    host->Manager().SetCacheSettings({{kLayer, {kEngines, kEngines}}}, 16, 0, false);

    const auto start = std::chrono::steady_clock::now();
    host->Manager().InitEngineCache();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

    // Time shows the rounds (at least ceil(8 / 4) creation times); overlap shows the threads: each
    // creation waits until four run at once, so a thread started late cannot blur it.
    EXPECT_EQ(host->Manager().GetCachedCount(kLayer), kEngines);
    EXPECT_GE(elapsed, 2 * kDelayMs);
    RecordProperty("fill_ms", static_cast<int>(elapsed));
    EXPECT_EQ(hooks->mMostInitsRunning.load(), 4u);
    std::set<uint64_t> threads;
    for (size_t i = 0; i < std::min<size_t>(hooks->mInitThreadCount, kInitThreadCapacity); ++i)
        threads.insert(hooks->mInitThreads[i].load());
    EXPECT_EQ(threads.size(), 4u);
    EXPECT_TRUE(log.Contains("Create 8 engines in cache : "));
    EXPECT_EQ(hooks->Calls(Op::EnterCache), kEngines) << "version 9 engines are told";

    // Nothing missing: no engine is made, and the measure still says so.
    host->Manager().InitEngineCache();
    EXPECT_EQ(host->Manager().GetCachedCount(kLayer), kEngines);
    EXPECT_TRUE(log.Contains("Create 0 engines in cache : "));
}

// An engine that throws while it is made, as one with two parameters of one name does, is logged;
// nothing is cached and the host goes on.
TEST_F(Cache, AnEngineThatThrowsOnCreationThreadIsLogged)
{
    auto host = std::make_unique<EngineHost>();
    ASSERT_TRUE(host->InitAndLoad());
    Hooks* hooks = PeekHooks(LayerEnginePath());
    ASSERT_NE(hooks, nullptr);
    LogCapture log;
    for (const bool throws : {true, false})
    {
        hooks->mConfig.mInitThrows = throws;
        hooks->mConfig.mExtraParameters = throws ? 0 : 2;
        hooks->mConfig.mUnnamedExtraParameters = !throws;
        host->Manager().SetCacheSettings({{kLayer, {2, 4}}}, 8, 0, false);
        host->Manager().InitEngineCache();
        EXPECT_EQ(host->Manager().GetCacheSize(), 0u);
    }
    const auto messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Failed to create processor for TestSynthLayer"), 4);
    EXPECT_TRUE(log.Contains("TestSynth: init failed"));
    EXPECT_TRUE(log.Contains("Duplicate param name found"));

    hooks->mConfig = Config();
    host->Manager().InitEngineCache();
    EXPECT_EQ(host->Manager().GetCachedCount(kLayer), 2u);
}

// The collector destroys what it was given, last retired first, on its own thread.
TEST(PluginCollector, ThreadDestroysTheLastRetiredFirst)
{
    TestSynthLibrary synth("testsynth_v9");
    Velmora::Processor::FactoryPtr factory = synth.MakeFactory();
    EngineEvents events;
    events.Attach(synth.Hooks());
    {
        PlugInsManager::PluginCache::PluginGC collector;
        for (int i = 0; i < 3; ++i)
        {
            ProcessorInstance record;
            record.mHandler = std::make_unique<PlugInHandler>("TestSynth", 13, factory.get(), nullptr);
            record.mProcessorId = 0;
            collector.Add(std::move(record));
        }
        collector.Start("PluginGC");
        EXPECT_TRUE(Eventually([&] { return synth.Hooks().mLiveProcessors.load() == 0; }));
        EXPECT_EQ(synth.Hooks().mReleaseThread.load(), ThreadKey(collector.GetThreadId()));
    }
    synth.Hooks().mObserver = nullptr;
    std::vector<uint32_t> released;
    for (const TraceEntry& entry : events.mEntries)
        if (entry.mOp == Op::Release)
            released.push_back(entry.mProcessor);
    EXPECT_THAT(released, ElementsAre(3u, 2u, 1u));
}

// While a thread marked real-time runs slot 0's engine, a second engine given back is ended by
// the collector: never on the real-time thread.
TEST_F(Cache, EnginesEndOnTheCollectorThreadNotTheAudioThread)
{
    const auto host = MakeHost(EngineCache({}, 0));
    PlugInsManager& manager = host->Manager();
    Hooks* layer = PeekHooks(LayerEnginePath());
    ASSERT_NE(layer, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> audioThread{0};
    std::thread audio(
        [&]
        {
            Velmora::WrapperLib::RealtimeThreadScope realtime;
            audioThread = ThreadKey();
            Velmora::Testing::HostRecord record(2, 2, 1);
            while (!stop)
            {
                if (!manager.GetProcessLock(0).TryTakeOnAudioThread())
                    continue;
                record.StartBlock(64);
                manager.GetSlots()[0].mHandler->Process(record.Data());
                manager.GetProcessLock(0).ReleaseFromAudioThread();
            }
        });
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.GetPendingSlots()[1], kLayer, 4));
        manager.UnloadSlot(1);
    }
    EXPECT_TRUE(Eventually([&] { return layer->mLiveProcessors.load() == 1; })) << "the shared pre-processor stays";
    stop = true;
    audio.join();

    const uint64_t collector = ThreadKey(manager.GetCollectorThreadId());
    EXPECT_EQ(layer->mTerminateThread.load(), collector);
    EXPECT_EQ(layer->mReleaseThread.load(), collector);
    EXPECT_NE(layer->mReleaseThread.load(), audioThread.load());
}
