#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Velmora::IPC {

// One worker thread running tasks one at a time, in the order they were queued. A task that
// throws is logged and the queue goes on. Destruction runs what is queued, then ends the thread.
class SerialQueue
{
public:
    using Task = std::function<void()>;

    explicit SerialQueue(std::string inLabel);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void Async(Task inTask);
    // Runs the task on the queue and waits for it; run directly when called from the queue itself.
    void Sync(const Task& inTask);
    bool IsCurrentThread() const { return std::this_thread::get_id() == mThread.get_id(); }

private:
    void Run();

    const std::string mLabel;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Task> mTasks;
    bool mEnding = false;
    std::thread mThread;
};

} // namespace Velmora::IPC
