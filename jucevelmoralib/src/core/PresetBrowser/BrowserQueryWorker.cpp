#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueryWorker.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

namespace Velmora::JuceVelmoraLib {

namespace {

std::pair<std::string, std::string> KeyOf(const SqlClause& inQuery)
{
    // The values in their rendered form tell a text from a number and NULL apart.
    std::string values;
    for (const SqlValue& value : inQuery.mValues)
    {
        values += value.Render();
        values += '\x1f';
    }
    return {inQuery.mText, std::move(values)};
}

int KeepRow(void* ioRows, int inColumns, char** inTexts, char** /*inNames*/)
{
    auto& rows = *static_cast<std::vector<PrefetchedRows::Row>*>(ioRows);
    PrefetchedRows::Row& row = rows.emplace_back();
    row.mTexts.reserve(static_cast<size_t>(inColumns));
    row.mNull.reserve(static_cast<size_t>(inColumns));
    for (int column = 0; column < inColumns; ++column)
    {
        row.mNull.push_back(inTexts[column] == nullptr);
        row.mTexts.emplace_back(inTexts[column] != nullptr ? inTexts[column] : "");
    }
    return 0;
}

} // namespace

void PrefetchedRows::Fetch(Database& ioDatabase, const SqlClause& inQuery)
{
    Result result;
    result.mCode = ioDatabase.execute(inQuery, KeepRow, &result.mRows);
    mResults[KeyOf(inQuery)] = std::move(result);
}

bool PrefetchedRows::FetchWithin(Database& ioDatabase, const SqlClause& inQuery, int64_t inMostSteps)
{
    Result result;
    result.mCode = ioDatabase.executeBounded(inQuery, inMostSteps, KeepRow, &result.mRows);
    if (result.mCode == Database::kStopped)
        return false;
    mResults[KeyOf(inQuery)] = std::move(result);
    return true;
}

bool PrefetchedRows::Contains(const SqlClause& inQuery) const
{
    return mResults.contains(KeyOf(inQuery));
}

std::optional<int32_t> PrefetchedRows::Replay(const SqlClause& inQuery, RowCallback inCallback, void* ioContext) const
{
    const auto found = mResults.find(KeyOf(inQuery));
    if (found == mResults.end())
        return std::nullopt;
    std::vector<char*> texts;
    std::vector<char*> names;
    for (const Row& row : found->second.mRows)
    {
        if (inCallback == nullptr)
            break;
        texts.assign(row.mTexts.size(), nullptr);
        names.assign(row.mTexts.size(), nullptr);
        for (size_t column = 0; column < row.mTexts.size(); ++column)
            if (!row.mNull[column])
                texts[column] = const_cast<char*>(row.mTexts[column].c_str());
        if (inCallback(ioContext, static_cast<int>(texts.size()), texts.data(), names.data()) != 0)
            return 4; // aborted by the reader, as the database answers
    }
    return found->second.mCode;
}

bool BrowserQueryWorker::Job::WaitFor(std::chrono::microseconds inWait)
{
    std::unique_lock lock(mMutex);
    return mEnded.wait_for(lock, inWait, [this] { return IsDone(); });
}

BrowserQueryWorker::BrowserQueryWorker(Database& ioDatabase) : mDatabase(ioDatabase) {}

BrowserQueryWorker::~BrowserQueryWorker()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
        for (const std::shared_ptr<Job>& job : mQueue)
            job->mCancelled.store(true, std::memory_order_release);
        if (mRunning != nullptr)
        {
            mRunning->mCancelled.store(true, std::memory_order_release);
            if (mThread.joinable())
                mDatabase.InterruptThread(mThread.native_handle());
        }
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

std::shared_ptr<BrowserQueryWorker::Job> BrowserQueryWorker::Submit(std::function<void(Database&, const Job&)> inWork)
{
    auto job = std::make_shared<Job>();
    job->mWork = std::move(inWork);
    {
        std::lock_guard lock(mMutex);
        mQueue.push_back(job);
        if (!mThread.joinable())
            mThread = std::thread([this] { Run(); });
    }
    mWake.notify_one();
    return job;
}

void BrowserQueryWorker::Cancel(Job& ioJob)
{
    std::lock_guard lock(mMutex);
    ioJob.mCancelled.store(true, std::memory_order_release);
    // Only the job under way holds the connection: another one's statement is never stopped.
    if (mRunning.get() == &ioJob && mThread.joinable())
        mDatabase.InterruptThread(mThread.native_handle());
}

void BrowserQueryWorker::Run()
{
    SetCurrentThreadName("BrowserQueries");
    const ThreadConnectionScope connection(mDatabase);
    for (;;)
    {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mStop || !mQueue.empty(); });
            if (mQueue.empty())
                return;
            job = std::move(mQueue.front());
            mQueue.pop_front();
            mRunning = job;
        }
        if (!job->IsCancelled())
        {
            try
            {
                job->mWork(mDatabase, *job);
            }
            catch (const std::exception& inError)
            {
                VLOG("database", CLog::kError, "A browser query failed: ", inError.what());
            }
            catch (...)
            {
                VLOG("database", CLog::kError, "A browser query failed");
            }
        }
        // What the work captured goes now, on this thread, not with the last holder of the job.
        job->mWork = nullptr;
        {
            std::lock_guard lock(mMutex);
            mRunning.reset();
        }
        {
            std::lock_guard lock(job->mMutex);
            job->mDone.store(true, std::memory_order_release);
        }
        job->mEnded.notify_all();
    }
}

BrowserDisposal::~BrowserDisposal()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void BrowserDisposal::Push(std::shared_ptr<void> inHeld)
{
    {
        std::lock_guard lock(mMutex);
        mQueue.push_back(std::move(inHeld));
        if (!mThread.joinable())
            mThread = std::thread([this] { Run(); });
    }
    mWake.notify_one();
}

bool BrowserDisposal::IsIdle()
{
    std::lock_guard lock(mMutex);
    return mQueue.empty() && !mBusy;
}

void BrowserDisposal::Run()
{
    SetCurrentThreadName("BrowserDisposal");
    std::unique_lock lock(mMutex);
    for (;;)
    {
        mWake.wait(lock, [this] { return mStop || !mQueue.empty(); });
        if (mQueue.empty())
            return;
        std::shared_ptr<void> held = std::move(mQueue.front());
        mQueue.pop_front();
        mBusy = true;
        lock.unlock();
        held.reset();
        lock.lock();
        mBusy = false;
    }
}

} // namespace Velmora::JuceVelmoraLib
