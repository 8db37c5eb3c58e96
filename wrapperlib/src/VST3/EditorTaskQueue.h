#pragma once

#include <cstddef>
#include <deque>
#include <functional>

namespace Velmora::WrapperLib {

class BaseController;

// Tasks for the editor, queued while none is open (message thread).
class EditorTaskQueue
{
public:
    using Task = std::function<void(BaseController&)>;

    // Queues a copy of the task (an empty one stays empty and is skipped when run).
    void Push(Task inTask);
    // Runs the queued tasks first in, first out, each removed before it runs; what a task queues
    // waits for the next call. A task that throws is logged and put back at the front for the next
    // call; the others still run.
    void Run(BaseController& ioController);
    size_t Size() const noexcept { return mTasks.size(); }

private:
    std::deque<Task> mTasks;
};

} // namespace Velmora::WrapperLib
