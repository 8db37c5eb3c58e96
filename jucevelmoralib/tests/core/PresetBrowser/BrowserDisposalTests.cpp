// The browser's disposal thread: what it is handed is let go there, in order, and nothing is left
// when it goes.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueryWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

struct Freed
{
    std::mutex mMutex;
    std::vector<int> mOrder;
    std::vector<std::thread::id> mThreads;
};

// Notes where and when it is let go; a moved-from one notes nothing.
struct Held
{
    Held(Freed& ioFreed, int inIndex) : mFreed(&ioFreed), mIndex(inIndex) {}
    Held(Held&& ioOther) noexcept : mFreed(std::exchange(ioOther.mFreed, nullptr)), mIndex(ioOther.mIndex) {}
    ~Held()
    {
        if (mFreed == nullptr)
            return;
        std::lock_guard lock(mFreed->mMutex);
        mFreed->mOrder.push_back(mIndex);
        mFreed->mThreads.push_back(std::this_thread::get_id());
    }
    Freed* mFreed;
    int mIndex;
};

} // namespace

TEST(BrowserDisposalThread, LetsGoOfWhatItIsHandedOnItsOwnThreadInOrder)
{
    Freed freed;
    {
        BrowserDisposal disposal;
        EXPECT_TRUE(disposal.IsIdle());
        for (int i = 0; i < 3; ++i)
            disposal.Dispose(Held(freed, i));
        for (int wait = 0; wait < 2000 && !disposal.IsIdle(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(disposal.IsIdle());
        std::lock_guard lock(freed.mMutex);
        EXPECT_EQ(freed.mOrder, (std::vector<int>{0, 1, 2}));
        for (const std::thread::id thread : freed.mThreads)
            EXPECT_NE(thread, std::this_thread::get_id());
    }

    // Handed over and gone at once: everything is still let go.
    Freed late;
    {
        BrowserDisposal disposal;
        for (int i = 0; i < 50; ++i)
            disposal.Dispose(Held(late, i));
    }
    EXPECT_EQ(late.mOrder.size(), 50u);
}
