#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace Velmora::IPC {

// The worker thread of a transport: started by one controlling thread, which waits until the body
// reports that it started; stopped by a request the body polls.
class ServerThread
{
public:
    // Runs the body on a new thread; returns once it has called MarkStarted (or ended).
    void Start(std::function<void()> inBody)
    {
        mStarted = false;
        mStopRequested = false;
        mWorker = std::async(std::launch::async,
                             [this, body = std::move(inBody)]
                             {
                                 try
                                 {
                                     body();
                                 }
                                 catch (...)
                                 {
                                 }
                                 mStarted = true; // a body that ended early must not hold Start
                             });
        mHasThread = true;
        while (!mStarted.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Requests the stop, waits for the thread and says whether it had started.
    bool Stop()
    {
        mStopRequested = true;
        if (mWorker.valid())
            mWorker.wait();
        mWorker = {};
        mHasThread = false;
        return mStarted.exchange(false);
    }

    void MarkStarted() { mStarted = true; }
    void RequestStop() { mStopRequested = true; }
    bool StopRequested() const { return mStopRequested.load(); }
    bool HasThread() const { return mHasThread.load(); }
    bool IsRunning() const { return HasThread() && !StopRequested(); }

private:
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mHasThread{false};
    std::future<void> mWorker;
};

} // namespace Velmora::IPC
