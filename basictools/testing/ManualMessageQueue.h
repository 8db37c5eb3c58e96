#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace Velmora::Testing {

// A message thread driven by hand: the thread that made the queue. Tasks posted from any thread wait
// until the test runs them.
class ManualMessageQueue
{
public:
    using Task = std::function<void()>;

    std::function<void(Task)> Poster()
    {
        return [this](Task inTask)
        {
            std::lock_guard lock(mMutex);
            mTasks.push_back(std::move(inTask));
        };
    }
    std::function<bool()> ThreadCheck() const
    {
        return [thread = mThread] { return std::this_thread::get_id() == thread; };
    }
    std::thread::id MessageThread() const { return mThread; }

    size_t Pending() const
    {
        std::lock_guard lock(mMutex);
        return mTasks.size();
    }
    // Runs the tasks in order, those posted meanwhile included; returns how many ran.
    size_t RunAll()
    {
        size_t count = 0;
        for (;;)
        {
            Task task;
            {
                std::lock_guard lock(mMutex);
                if (mTasks.empty())
                    return count;
                task = std::move(mTasks.front());
                mTasks.pop_front();
            }
            task();
            ++count;
        }
    }

private:
    std::thread::id mThread = std::this_thread::get_id();
    mutable std::mutex mMutex;
    std::deque<Task> mTasks;
};

} // namespace Velmora::Testing
