#include "VelmoraProcessor/WorkerThread.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <exception>

namespace Velmora::WrapperLib {

WorkerThread::~WorkerThread()
{
    Stop();
}

void WorkerThread::Start(std::string_view inName)
{
    Stop();
    mStop = false;
    mThread = std::thread(&WorkerThread::Run, this, std::string(inName));
}

void WorkerThread::Stop()
{
    if (!mThread.joinable())
        return;
    mStop = true;
    Wake();
    mThread.join();
}

// The flag is set under the lock: a wake-up between the thread's test and its wait is not lost.
void WorkerThread::Wake()
{
    {
        std::lock_guard lock(mWorkerMutex);
        mWakeFlag = true;
    }
    mWorkerCondition.notify_one();
}

void WorkerThread::Run(std::string inName)
{
    SetCurrentThreadName(inName);
    std::unique_lock lock(mWorkerMutex);
    while (!mStop)
    {
        mWorkerCondition.wait(lock, [this] { return mWakeFlag.load(); });
        mWakeFlag = false;
        lock.unlock();
        try
        {
            Execute();
        }
        catch (const std::exception& inError)
        {
            CLog::GetInstance().LogConcat("internal", CLog::kError, inName, ": ", inError.what());
        }
        catch (...)
        {
            CLog::GetInstance().LogConcat("internal", CLog::kError, inName, ": unknown exception");
        }
        lock.lock();
    }
}

} // namespace Velmora::WrapperLib
