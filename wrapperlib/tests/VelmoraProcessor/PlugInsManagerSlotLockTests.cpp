// The slots' lock words and the unloading of a slot's second engine.

#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/SlotLockWord.h"

#include "EngineHostTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Velmora::TestEngine;
using Velmora::Testing::EngineHost;
using Velmora::Testing::LoadMainContents;
using Velmora::Testing::LogCapture;
using Velmora::Testing::PeekHooks;
using Velmora::Testing::TestEnginePath;
using Velmora::WrapperLib::PlugInsManager;
using Velmora::WrapperLib::SlotLockWord;

namespace {

void SpinUntil(const std::atomic<bool>& inFlag)
{
    while (!inFlag.load())
        std::this_thread::yield();
}

} // namespace

// The audio thread takes a word only when it is free and nobody asks for it; its release never
// frees another thread's hold.
TEST(SlotLockWord, AudioThreadRule)
{
    std::atomic<int32_t> value{SlotLockWord::kFree};
    std::atomic<bool> request{false};
    SlotLockWord word(value, request);
    EXPECT_TRUE(word.TryTakeOnAudioThread());
    EXPECT_EQ(word.GetValue(), SlotLockWord::kAudioThread);
    EXPECT_FALSE(word.TryTakeOnAudioThread());
    word.ReleaseFromAudioThread();
    EXPECT_EQ(word.GetValue(), SlotLockWord::kFree);

    word.SetRequest(true);
    EXPECT_FALSE(word.TryTakeOnAudioThread()) << "someone waits for it";
    word.SetRequest(false);

    word.TakeOnOtherThread();
    EXPECT_EQ(word.GetValue(), SlotLockWord::kOtherThread);
    EXPECT_FALSE(word.IsRequested());
    word.ReleaseFromAudioThread();
    EXPECT_EQ(word.GetValue(), SlotLockWord::kOtherThread) << "not the audio thread's to free";
    word.ReleaseFromOtherThread();
    EXPECT_EQ(word.GetValue(), SlotLockWord::kFree);
}

// While the audio thread holds slot 0's swap lock for a block, UnloadSlot raises the request and
// waits; once the block ends it takes the lock (2), a block started meanwhile cannot take it and
// skips the second engine, and the word is free again when the unload returns, with the second
// record empty and its binding pending.
TEST(UnloadSlot, WaitsOutTheAudioThreadsHoldThread)
{
    LoadMainContents(std::string(VELMORA_TEST_ENGINE_DIR) + "/TestSynth.xml");
    EngineHost host;
    PlugInsManager& manager = host.Manager();
    ASSERT_TRUE(host.InitAndLoad());
    ASSERT_TRUE(manager.PutProcessorInstanceInSlot(manager.GetPendingSlots()[0], 0, 13));
    manager.GetPendingSlots()[0].mBindingPending = false;
    SlotLockWord swapLock = manager.GetSwapLock(0);

    // The second engine goes into the cache under the unload's hold: the engine's notice is where
    // the audio thread is asked to try a block.
    struct Probe
    {
        SlotLockWord* mLock;
        std::atomic<bool> mTryBlock{false};
        std::atomic<bool> mTried{false};
        std::atomic<int32_t> mValueSeen{-1};
    } probe{&swapLock};
    Hooks* hooks = PeekHooks(TestEnginePath("testsynth_v9"));
    ASSERT_NE(hooks, nullptr);
    hooks->mObserverContext = &probe;
    hooks->mObserver = [](void* inContext, const TraceEntry& inEntry)
    {
        if (inEntry.mOp != Op::EnterCache)
            return;
        auto& probeOf = *static_cast<Probe*>(inContext);
        probeOf.mValueSeen = probeOf.mLock->GetValue();
        probeOf.mTryBlock = true;
        SpinUntil(probeOf.mTried);
    };

    std::atomic<bool> held{false};
    std::atomic<bool> requestSeen{false};
    std::atomic<bool> skipped{false};
    std::thread audio(
        [&]
        {
            const bool took = swapLock.TryTakeOnAudioThread();
            EXPECT_TRUE(took);
            held = true;
            while (!swapLock.IsRequested())
                std::this_thread::yield();
            requestSeen = true;
            swapLock.ReleaseFromAudioThread(); // the block ends
            SpinUntil(probe.mTryBlock);
            skipped = !swapLock.TryTakeOnAudioThread();
            if (!skipped)
                swapLock.ReleaseFromAudioThread();
            probe.mTried = true;
        });
    SpinUntil(held);

    manager.UnloadSlot(0);
    audio.join();
    hooks->mObserver = nullptr;

    EXPECT_TRUE(requestSeen);
    EXPECT_EQ(probe.mValueSeen.load(), SlotLockWord::kOtherThread);
    EXPECT_TRUE(skipped) << "a block started during the unload skips the second engine";
    EXPECT_EQ(swapLock.GetValue(), SlotLockWord::kFree);
    EXPECT_FALSE(swapLock.IsRequested());
    EXPECT_FALSE(manager.GetPendingSlots()[0].HasEngine());
    EXPECT_EQ(manager.GetPendingSlots()[0].mProcessorId, -1);
    EXPECT_TRUE(manager.GetPendingSlots()[0].mBindingPending);
    EXPECT_EQ(manager.GetCachedCount(0), 1u) << "the main processor's engine is kept";
}

// An empty second record: the lock is taken and given back, nothing else changes. A slot out of
// range has no handler.
TEST(UnloadSlot, AnEmptySecondRecordChangesNothing)
{
    LoadMainContents(std::string(VELMORA_TEST_ENGINE_DIR) + "/TestSynth.xml");
    EngineHost host;
    ASSERT_TRUE(host.InitAndLoad());
    LogCapture log;

    host.Manager().UnloadSlot(0);
    EXPECT_EQ(host.Manager().GetSwapLock(0).GetValue(), SlotLockWord::kFree);
    EXPECT_EQ(host.Manager().GetCacheSize(), 0u);
    EXPECT_EQ(host.Manager().GetSlotHandler(0), host.Manager().GetSlots()[0].mHandler.get());
    EXPECT_EQ(host.Manager().GetSlotHandler(1), nullptr);
    EXPECT_TRUE(log.Contains("invalid processor slot id"));
}
