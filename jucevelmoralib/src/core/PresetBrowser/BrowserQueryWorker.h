#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/Database.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The rows of queries run ahead of the code that asks for them, by statement and values, and the
// replay of a statement's rows through the reader that code gives: the reader sees the texts it
// would have seen from the database.
class PrefetchedRows
{
public:
    struct Row
    {
        std::vector<std::string> mTexts;
        std::vector<bool> mNull;
    };
    struct Result
    {
        int32_t mCode = 0;
        std::vector<Row> mRows;
    };

    // Runs the statement on the calling thread's connection and keeps its rows.
    void Fetch(Database& ioDatabase, const SqlClause& inQuery);
    // The same within about inMostSteps steps of SQLite's program (Database::executeBounded); false,
    // and nothing kept, when the statement needed more.
    bool FetchWithin(Database& ioDatabase, const SqlClause& inQuery, int64_t inMostSteps);
    // The kept rows of the statement through the reader; nothing when it was not fetched.
    std::optional<int32_t> Replay(const SqlClause& inQuery, RowCallback inCallback, void* ioContext) const;
    bool Contains(const SqlClause& inQuery) const;

private:
    std::map<std::pair<std::string, std::string>, Result> mResults;
};

// A thread of the browser's own that runs its long queries on a connection of its own, so that the
// message thread does not wait for them: jobs run one at a time, in order. The thread starts with
// the first job and sleeps, without a time-out, while there is none; it is joined when the worker
// goes, after the job under way is stopped.
class BrowserQueryWorker
{
public:
    class Job
    {
    public:
        bool IsDone() const noexcept { return mDone.load(std::memory_order_acquire); }
        bool IsCancelled() const noexcept { return mCancelled.load(std::memory_order_acquire); }
        // True once the job has ended, waiting at most inWait.
        bool WaitFor(std::chrono::microseconds inWait);

    private:
        friend class BrowserQueryWorker;
        std::function<void(Database&, const Job&)> mWork;
        std::atomic<bool> mDone{false};
        std::atomic<bool> mCancelled{false};
        std::mutex mMutex;
        std::condition_variable mEnded;
    };

    explicit BrowserQueryWorker(Database& ioDatabase);
    ~BrowserQueryWorker();
    BrowserQueryWorker(const BrowserQueryWorker&) = delete;
    BrowserQueryWorker& operator=(const BrowserQueryWorker&) = delete;

    // The work runs on the worker's thread with its connection; it should look at the job's
    // cancellation between its statements.
    std::shared_ptr<Job> Submit(std::function<void(Database&, const Job&)> inWork);
    // The job will not run, or stops its statement under way; its end is still marked.
    void Cancel(Job& ioJob);

private:
    void Run();

    Database& mDatabase;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::shared_ptr<Job>> mQueue;
    std::shared_ptr<Job> mRunning;
    bool mStop = false;
    std::thread mThread;
};

// A thread of the browser's own that lets go of what it is handed, in order: a list of a million
// rows takes a few hundred milliseconds to free, which neither the message thread nor the next
// query should wait for. It starts with the first hand-over, sleeps without a time-out while there
// is nothing, and lets go of what is left before it is joined when it goes.
class BrowserDisposal
{
public:
    BrowserDisposal() = default;
    ~BrowserDisposal();
    BrowserDisposal(const BrowserDisposal&) = delete;
    BrowserDisposal& operator=(const BrowserDisposal&) = delete;

    template <class T> void Dispose(T&& ioValue) { Push(std::make_shared<std::decay_t<T>>(std::forward<T>(ioValue))); }
    // Whether everything handed over has gone.
    bool IsIdle();

private:
    void Push(std::shared_ptr<void> inHeld);
    void Run();

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::shared_ptr<void>> mQueue;
    bool mBusy = false;
    bool mStop = false;
    std::thread mThread;
};

} // namespace Velmora::JuceVelmoraLib
