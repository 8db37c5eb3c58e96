#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Velmora::WrapperLib {

// A named thread that sleeps until it is given work and then runs Execute once per wake-up.
// Whatever Execute throws is caught and logged: the thread goes on. A derived class stops the
// thread in its own destructor, before its members go.
class WorkerThread
{
public:
    WorkerThread() = default;
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Stops a running thread first, then starts one named inName (cut to what the system takes).
    // Throws std::system_error when the thread cannot be made.
    void Start(std::string_view inName);
    // Asks the thread to end, wakes it and joins it; it runs Execute once more if work is waiting.
    void Stop();
    // Marks work as waiting and wakes the thread. Any thread.
    void Wake();

    bool IsRunning() const noexcept { return mThread.joinable(); }
    std::thread::id GetThreadId() const noexcept { return mThread.get_id(); }

protected:
    virtual void Execute() = 0;

private:
    void Run(std::string inName);

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mWakeFlag{false};
    std::mutex mWorkerMutex;
    std::condition_variable mWorkerCondition;
};

} // namespace Velmora::WrapperLib
