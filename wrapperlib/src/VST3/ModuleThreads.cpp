#include "VST3/ModuleThreads.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <list>
#include <mutex>
#include <new>
#include <vector>

namespace Velmora::WrapperLib::ModuleThreads {

namespace {

struct Started
{
    StartRoutine mStart = nullptr;
    void* mArgument = nullptr;
    pthread_t mThread{};
    // Under the list's mutex.
    bool mDetached = false;
    bool mEnded = false;
};

struct ThreadList
{
    std::mutex mMutex;
    std::condition_variable mEnded;
    // Entries are freed only once their thread is joined: the thread writes its end into its own.
    std::list<Started*> mThreads;

    ~ThreadList()
    {
        for (Started* started : mThreads)
            delete started;
    }

    // The listed thread of the handle that its starter still owns (under the mutex).
    std::list<Started*>::iterator FindUndetached(pthread_t inThread)
    {
        return std::find_if(mThreads.begin(), mThreads.end(),
                            [inThread](const Started* inStarted)
                            { return !inStarted->mDetached && pthread_equal(inStarted->mThread, inThread); });
    }

    // The detached threads that have ended, taken off the list (under the mutex).
    std::vector<Started*> TakeEnded()
    {
        std::vector<Started*> ended;
        for (auto entry = mThreads.begin(); entry != mThreads.end();)
        {
            if ((*entry)->mDetached && (*entry)->mEnded)
            {
                ended.push_back(*entry);
                entry = mThreads.erase(entry);
            }
            else
                ++entry;
        }
        return ended;
    }
};

ThreadList& GetThreadList()
{
    static ThreadList list;
    return list;
}

// Without the mutex: an ended thread's last steps run in the C library, outside the module.
void JoinAll(const std::vector<Started*>& inEnded)
{
    for (Started* started : inEnded)
    {
        pthread_join(started->mThread, nullptr);
        delete started;
    }
}

// Also when the thread is cancelled: the cancellation unwinds through it.
struct MarkEnded
{
    Started& mStarted;
    ~MarkEnded()
    {
        ThreadList& list = GetThreadList();
        {
            const std::lock_guard lock(list.mMutex);
            mStarted.mEnded = true;
        }
        list.mEnded.notify_all();
    }
};

void* RunStarted(void* inStarted)
{
    Started& started = *static_cast<Started*>(inStarted);
    const MarkEnded mark{started};
    return started.mStart(started.mArgument);
}

} // namespace

int Create(CreateFunction inCreate, pthread_t* outThread, const pthread_attr_t* inAttributes, StartRoutine inStart,
           void* inArgument) noexcept
{
    int detachState = PTHREAD_CREATE_JOINABLE;
    if (inAttributes != nullptr && pthread_attr_getdetachstate(inAttributes, &detachState) == 0 &&
        detachState == PTHREAD_CREATE_DETACHED)
        return inCreate(outThread, inAttributes, inStart, inArgument);

    ThreadList& list = GetThreadList();
    std::vector<Started*> ended;
    {
        const std::lock_guard lock(list.mMutex);
        ended = list.TakeEnded();
    }
    JoinAll(ended);

    auto* started = new (std::nothrow) Started{inStart, inArgument};
    if (started == nullptr)
        return EAGAIN;
    // Listed before a detach of it can look for it; the new thread waits here to write its end.
    const std::lock_guard lock(list.mMutex);
    const int result = inCreate(&started->mThread, inAttributes, &RunStarted, started);
    if (result != 0)
    {
        delete started;
        return result;
    }
    *outThread = started->mThread;
    list.mThreads.push_back(started);
    return 0;
}

int Detach(DetachFunction inDetach, pthread_t inThread) noexcept
{
    {
        ThreadList& list = GetThreadList();
        const std::lock_guard lock(list.mMutex);
        const auto entry = list.FindUndetached(inThread);
        if (entry != list.mThreads.end())
        {
            (*entry)->mDetached = true;
            return 0;
        }
    }
    return inDetach(inThread);
}

int Join(JoinFunction inJoin, pthread_t inThread, void** outResult) noexcept
{
    // Taken off the list before the join, while the handle is still this thread's alone: once it is
    // joined the system gives the handle to the next thread it starts, and a look-up then could find
    // that thread's entry (and free it under the running thread) instead of this one's.
    ThreadList& list = GetThreadList();
    Started* joined = nullptr;
    {
        const std::lock_guard lock(list.mMutex);
        const auto entry = list.FindUndetached(inThread);
        if (entry != list.mThreads.end())
        {
            joined = *entry;
            list.mThreads.erase(entry);
        }
    }
    const int result = inJoin(inThread, outResult);
    if (result != 0)
    {
        // Not joined: the thread and its handle are still its own.
        if (joined != nullptr)
        {
            const std::lock_guard lock(list.mMutex);
            list.mThreads.push_back(joined);
        }
        return result;
    }
    delete joined;
    return 0;
}

bool JoinDetached(std::chrono::milliseconds inLimit)
{
    ThreadList& list = GetThreadList();
    std::vector<Started*> ended;
    bool allEnded = false;
    {
        std::unique_lock lock(list.mMutex);
        allEnded = list.mEnded.wait_for(lock, inLimit,
                                        [&list]
                                        {
                                            return std::none_of(list.mThreads.begin(), list.mThreads.end(),
                                                                [](const Started* inStarted)
                                                                { return inStarted->mDetached && !inStarted->mEnded; });
                                        });
        ended = list.TakeEnded();
    }
    JoinAll(ended);
    return allEnded;
}

size_t CountDetached()
{
    ThreadList& list = GetThreadList();
    const std::lock_guard lock(list.mMutex);
    return static_cast<size_t>(std::count_if(list.mThreads.begin(), list.mThreads.end(),
                                             [](const Started* inStarted) { return inStarted->mDetached; }));
}

size_t CountRunningDetached()
{
    ThreadList& list = GetThreadList();
    const std::lock_guard lock(list.mMutex);
    return static_cast<size_t>(std::count_if(list.mThreads.begin(), list.mThreads.end(),
                                             [](const Started* inStarted)
                                             { return inStarted->mDetached && !inStarted->mEnded; }));
}

bool PinModule()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PinModule), &info) == 0 || info.dli_fname == nullptr)
        return false;
    // The handle is never closed: that is the pin.
    return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

} // namespace Velmora::WrapperLib::ModuleThreads
