// The editor's deferred tasks: what asked for an editor before one existed.

#include "VST3/EditorTaskQueue.h"

#include "basictools/CLog.h"

#include <exception>
#include <iterator>
#include <utility>

namespace Velmora::WrapperLib {

void EditorTaskQueue::Push(Task inTask)
{
    mTasks.push_back(std::move(inTask));
}

void EditorTaskQueue::Run(BaseController& ioController)
{
    // Only what was queued before this call runs now. A task that fails is logged and waits, ahead of
    // the others, for the next editor (what it needs may exist by then); it keeps no other task from
    // running.
    std::deque<Task> failed;
    for (size_t count = mTasks.size(); count > 0 && !mTasks.empty(); --count)
    {
        Task task = std::move(mTasks.front());
        mTasks.pop_front();
        if (!task)
            continue;
        try
        {
            task(ioController);
        }
        catch (const std::exception& inError)
        {
            VLOG("gui", CLog::kError, "Editor task failed, kept for the next editor: ", inError.what());
            failed.push_back(std::move(task));
        }
        catch (...)
        {
            VLOG("gui", CLog::kError, "Editor task failed, kept for the next editor");
            failed.push_back(std::move(task));
        }
    }
    mTasks.insert(mTasks.begin(), std::make_move_iterator(failed.begin()), std::make_move_iterator(failed.end()));
}

} // namespace Velmora::WrapperLib
