#include "VST3/MessageThread.h"

#include "GUI/HostDrivenPainting.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace juce {
// JUCE's Linux message loop step (juce_linux_Messaging.cpp); its plug-in clients declare it the same way.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Velmora::WrapperLib {

namespace {

struct ThreadState
{
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mRunning{false};
    // A host's thread is the message thread while the plug-in's thread is stopped.
    std::atomic<bool> mHostDriven{false};
    std::mutex mMutex;
    std::condition_variable mReadyCondition;
    bool mReady = false;
    // Counted with every other user of JUCE in the process (the process-data bridges hold one
    // each), so that the last bridge to go does not shut JUCE down under the thread.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
};

ThreadState& GetThreadState()
{
    static ThreadState state;
    return state;
}

void RunMessageLoop(ThreadState& ioState)
{
    SetCurrentThreadName("Velmora Messages");
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    {
        std::lock_guard lock(ioState.mMutex);
        ioState.mReady = true;
    }
    ioState.mReadyCondition.notify_all();
    // Sleeps until a message, a timer or a file descriptor wakes the loop; the stop request posts
    // an empty message to wake it.
    while (!ioState.mStop.load(std::memory_order_acquire))
        juce::dispatchNextMessageOnSystemQueue(false);
}

void StartThread(ThreadState& ioState)
{
    ioState.mStop.store(false, std::memory_order_release);
    {
        std::lock_guard lock(ioState.mMutex);
        ioState.mReady = false;
    }
    ioState.mThread = std::thread([&ioState] { RunMessageLoop(ioState); });
    std::unique_lock lock(ioState.mMutex);
    ioState.mReadyCondition.wait(lock, [&ioState] { return ioState.mReady; });
    ioState.mRunning.store(true, std::memory_order_release);
}

void JoinThread(ThreadState& ioState)
{
    ioState.mStop.store(true, std::memory_order_release);
    juce::MessageManager::callAsync([] {});
    ioState.mThread.join();
    ioState.mRunning.store(false, std::memory_order_release);
}

} // namespace

bool PluginMessageThread::StartIfNeeded()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        return false;
    // The message manager is created on the calling thread, then handed to the plug-in's thread.
    ThreadState& state = GetThreadState();
    state.mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    state.mHostDriven.store(false, std::memory_order_release);
    StartThread(state);
    return true;
}

void PluginMessageThread::StopIfStarted()
{
    ThreadState& state = GetThreadState();
    if (state.mHostDriven.load(std::memory_order_acquire))
    {
        // The host's thread drives JUCE: there is no thread of ours to join.
        state.mHostDriven.store(false, std::memory_order_release);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        state.mJuce.reset();
        return;
    }
    if (!state.mRunning.load(std::memory_order_acquire))
        return;
    // The caller holds the message-manager lock, so the thread waits for the caller: joining it
    // would never return. The thread and JUCE stay; a later call stops them.
    if (IsOnMessageThread())
    {
        VLOG("internal", CLog::kError, "Plug-in message thread left running: its lock is held by the caller");
        return;
    }
    JoinThread(state);
    // The shut-down runs as the message thread: objects deleted there may check it.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    state.mJuce.reset();
}

void PluginMessageThread::HandOverToCurrentThread()
{
    ThreadState& state = GetThreadState();
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (state.mJuce == nullptr || manager == nullptr || manager->isThisTheMessageThread())
        return;
    if (state.mRunning.load(std::memory_order_acquire))
    {
        if (manager->currentThreadHasLockedMessageManager())
        {
            VLOG("internal", CLog::kError, "Host run loop not taken over: the caller holds the message lock");
            return;
        }
        JoinThread(state);
    }
    manager->setCurrentThreadAsMessageThread();
    state.mHostDriven.store(true, std::memory_order_release);
}

void PluginMessageThread::TakeBack()
{
    ThreadState& state = GetThreadState();
    if (!state.mHostDriven.load(std::memory_order_acquire) || state.mRunning.load(std::memory_order_acquire))
        return;
    state.mHostDriven.store(false, std::memory_order_release);
    StartThread(state);
}

bool PluginMessageThread::IsHostDriven()
{
    return GetThreadState().mHostDriven.load(std::memory_order_acquire);
}

bool PluginMessageThread::IsRunning()
{
    return GetThreadState().mRunning.load(std::memory_order_acquire);
}

bool IsOnMessageThread() noexcept
{
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}

bool PostToMessageThread(MessageTask inTask)
{
    return juce::MessageManager::callAsync(
        [task = std::move(inTask)]
        {
            GuardBoundary("posted message task", 0,
                          [&task]
                          {
                              task();
                              return 0;
                          });
        });
}

int DispatchPendingMessages()
{
    // Without a message manager there is no run loop, and JUCE's step would spin.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return 0;
    int count = 0;
    while (juce::dispatchNextMessageOnSystemQueue(true))
        ++count;
    return count;
}

struct PooledMessageLock
{
    juce::MessageManager::Lock mLock;
};

namespace {

// Host calls nest (a call made while another one runs on the same thread); the outermost paints.
thread_local int tHostCallDepth = 0;

// Lock objects no longer in use, kept until the process ends (one for each host thread that held
// one at a time). Never destroyed while a message thread may still signal one: the plug-in's own
// message thread is joined first, and a host's is gone with the process.
class MessageLockPool
{
public:
    PooledMessageLock* Take()
    {
        {
            const std::lock_guard lock(mMutex);
            if (!mFree.empty())
            {
                PooledMessageLock* taken = mFree.back().release();
                mFree.pop_back();
                return taken;
            }
        }
        return new PooledMessageLock();
    }
    void Give(PooledMessageLock* inLock)
    {
        const std::lock_guard lock(mMutex);
        mFree.emplace_back(inLock);
    }

private:
    std::mutex mMutex;
    std::vector<std::unique_ptr<PooledMessageLock>> mFree;
};

MessageLockPool& GetMessageLockPool()
{
    static MessageLockPool pool;
    return pool;
}
} // namespace

bool HostCallScope::IsActive() noexcept
{
    return tHostCallDepth > 0;
}

HostCallScope::HostCallScope()
{
    ++tHostCallDepth;
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && !IsOnMessageThread())
    {
        mLock = GetMessageLockPool().Take();
        mLock->mLock.enter();
    }
}

HostCallScope::~HostCallScope()
{
    // What the call marked dirty shows within a frame, not at the windows' idle tick.
    if (--tHostCallDepth == 0)
        GuardBoundary("painting after a host call", 0,
                      []
                      {
                          HostDrivenPainting::PaintPendingAfterHostCall();
                          return 0;
                      });
    if (mLock != nullptr)
    {
        mLock->mLock.exit();
        GetMessageLockPool().Give(mLock);
    }
}

void ReportBoundaryException(std::string_view inOperation, std::string_view inWhat, const CallSite& inWhere) noexcept
{
    try
    {
        CLog& log = CLog::GetInstance();
        log.LogAssertFailure("internal", inWhat, inWhere.mFile, inWhere.mLine, "exception stopped at ", inOperation);
        log.HandleAssertFailure("internal", inWhat);
    }
    catch (...)
    {
        // HandleAssertFailure throws when "internal" asks for it; the boundary still holds.
    }
}

} // namespace Velmora::WrapperLib
