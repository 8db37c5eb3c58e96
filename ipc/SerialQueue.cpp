#include "ipc/SerialQueue.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"
#include "ipc/IMessageServer.h"

#include <future>

namespace Velmora::IPC {

SerialQueue::SerialQueue(std::string inLabel) : mLabel(std::move(inLabel)), mThread([this] { Run(); }) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mMutex);
        mEnding = true;
    }
    mWake.notify_one();
    mThread.join();
}

void SerialQueue::Async(Task inTask)
{
    {
        std::lock_guard lock(mMutex);
        mTasks.push_back(std::move(inTask));
    }
    mWake.notify_one();
}

void SerialQueue::Sync(const Task& inTask)
{
    if (IsCurrentThread())
    {
        inTask();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    Async(
        [&inTask, &done]
        {
            struct Fulfil
            {
                std::promise<void>& mDone;
                ~Fulfil() { mDone.set_value(); }
            } fulfil{done};
            inTask();
        });
    finished.wait();
}

void SerialQueue::Run()
{
    SetCurrentThreadName(mLabel);
    for (;;)
    {
        Task task;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mEnding || !mTasks.empty(); });
            if (mTasks.empty())
                return;
            task = std::move(mTasks.front());
            mTasks.pop_front();
        }
        try
        {
            task();
        }
        catch (const std::exception& e)
        {
            VLOG(kLogCategory, CLog::kError, mLabel, ": a task failed: ", e.what());
        }
        catch (...)
        {
            VLOG(kLogCategory, CLog::kError, mLabel, ": a task failed");
        }
    }
}

} // namespace Velmora::IPC
