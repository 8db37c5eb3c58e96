#include "basictools/PerfLogger.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

#include <time.h>

namespace Velmora {

namespace {

static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<double>::is_always_lock_free);

constexpr std::int64_t kNotStarted = std::numeric_limits<std::int64_t>::min();

} // namespace

// Statistics are published under a sequence count (odd while the writer updates them), so a
// reader on another thread gets a consistent copy without the writer ever waiting. Fields are
// stored with release and loaded with acquire: a reader that sees any new value also sees the
// sequence count moved on, and retries.
struct PerfLogger::Client::Counter
{
    std::atomic<std::int64_t> mStart{kNotStarted};
    std::atomic<std::int64_t> mBudget{0};
    // 1 / budget, kept by the writer with the budget: a record multiplies instead of dividing.
    std::atomic<double> mBudgetScale{0.0};
    std::atomic<std::uint32_t> mSequence{0};
    std::atomic<double> mMinimum{0.0};
    std::atomic<double> mMaximum{0.0};
    std::atomic<double> mTotal{0.0};
    std::atomic<std::uint64_t> mCount{0};
    std::atomic<std::uint64_t> mOverruns{0};

    static constexpr auto kRelaxed = std::memory_order_relaxed;
    static constexpr auto kRelease = std::memory_order_release;
    static constexpr auto kAcquire = std::memory_order_acquire;

    void BeginUpdate() noexcept { mSequence.store(mSequence.load(kRelaxed) + 1, kRelaxed); }
    void EndUpdate() noexcept { mSequence.store(mSequence.load(kRelaxed) + 1, kRelease); }

    void ResetStatisticsInUpdate() noexcept
    {
        mMinimum.store(0.0, kRelease);
        mMaximum.store(0.0, kRelease);
        mTotal.store(0.0, kRelease);
        mCount.store(0, kRelease);
        mOverruns.store(0, kRelease);
    }

    void Add(std::int64_t inDuration) noexcept
    {
        const std::int64_t budget = mBudget.load(kRelaxed);
        const double value = budget > 0 ? static_cast<double>(inDuration) * mBudgetScale.load(kRelaxed)
                                        : static_cast<double>(inDuration);
        const std::uint64_t count = mCount.load(kRelaxed);

        BeginUpdate();
        mMinimum.store(count == 0 ? value : std::min(value, mMinimum.load(kRelaxed)), kRelease);
        mMaximum.store(count == 0 ? value : std::max(value, mMaximum.load(kRelaxed)), kRelease);
        mTotal.store(mTotal.load(kRelaxed) + value, kRelease);
        mCount.store(count + 1, kRelease);
        if (budget > 0 && inDuration > budget)
            mOverruns.store(mOverruns.load(kRelaxed) + 1, kRelease);
        EndUpdate();
    }

    Statistics Read() const noexcept
    {
        for (;;)
        {
            const std::uint32_t before = mSequence.load(kAcquire);
            if ((before & 1u) != 0)
            {
                std::this_thread::yield();
                continue;
            }
            Statistics statistics;
            statistics.mMinimum = mMinimum.load(kAcquire);
            statistics.mMaximum = mMaximum.load(kAcquire);
            statistics.mTotal = mTotal.load(kAcquire);
            statistics.mCount = mCount.load(kAcquire);
            statistics.mOverruns = mOverruns.load(kAcquire);
            statistics.mBudget = mBudget.load(kAcquire);
            if (mSequence.load(kRelaxed) == before)
                return statistics;
        }
    }
};

std::int64_t PerfLogger::SteadyNow() noexcept
{
#if defined(CLOCK_MONOTONIC)
    // The clock steady_clock reads, without the library call around it: the audio thread reads it
    // several times a block.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

PerfLogger::Client::Client(std::vector<std::string> inCounterNames, bool inEnabled, Clock inClock)
    : mLogger(CRefCountedSingleton<PerfLogger>::GetInstance()), mCounterNames(std::move(inCounterNames)),
      mCounters(std::make_unique<Counter[]>(mCounterNames.size())), mEnabled(inEnabled),
      mClock(inClock != nullptr ? inClock : &SteadyNow),
      mName(mCounterNames.empty() ? std::string() : mCounterNames.front())
{
    mLogger->Register(this);
}

PerfLogger::Client::~Client()
{
    mLogger->Unregister(this);
}

void PerfLogger::Client::Start(std::size_t inCounter) noexcept
{
    if (inCounter < mCounterNames.size())
        Start(inCounter, mClock());
}

void PerfLogger::Client::Start(std::size_t inCounter, std::int64_t inNow) noexcept
{
    if (inCounter < mCounterNames.size())
        mCounters[inCounter].mStart.store(inNow, std::memory_order_relaxed);
}

std::int64_t PerfLogger::Client::Record(std::size_t inCounter) noexcept
{
    return inCounter < mCounterNames.size() ? Record(inCounter, mClock()) : 0;
}

std::int64_t PerfLogger::Client::Record(std::size_t inCounter, std::int64_t inNow) noexcept
{
    if (inCounter >= mCounterNames.size())
        return 0;
    Counter& counter = mCounters[inCounter];
    // The start has one writer, the thread that records: a plain load and store do, without the
    // locked exchange.
    const std::int64_t start = counter.mStart.load(std::memory_order_relaxed);
    if (start == kNotStarted)
        return 0;
    counter.mStart.store(kNotStarted, std::memory_order_relaxed);
    const std::int64_t duration = std::max<std::int64_t>(inNow - start, 0);
    if (mEnabled && duration > 0)
        counter.Add(duration);
    return duration;
}

void PerfLogger::Client::SetBudget(std::size_t inCounter, std::int64_t inBudget) noexcept
{
    if (inCounter >= mCounterNames.size())
        return;
    Counter& counter = mCounters[inCounter];
    const std::int64_t budget = std::max<std::int64_t>(inBudget, 0);
    const std::int64_t previous = counter.mBudget.load(std::memory_order_relaxed);
    if (budget == previous)
        return;
    counter.BeginUpdate();
    if ((previous > 0) != (budget > 0))
        counter.ResetStatisticsInUpdate();
    counter.mBudget.store(budget, std::memory_order_release);
    counter.mBudgetScale.store(budget > 0 ? 1.0 / static_cast<double>(budget) : 0.0, std::memory_order_relaxed);
    counter.EndUpdate();
}

void PerfLogger::Client::Rename(std::string inName)
{
    std::lock_guard lock(mNameMutex);
    mName = std::move(inName);
}

std::string PerfLogger::Client::GetName() const
{
    std::lock_guard lock(mNameMutex);
    return mName;
}

PerfLogger::Statistics PerfLogger::Client::GetStatistics(std::size_t inCounter) const noexcept
{
    if (inCounter >= mCounterNames.size())
        return {};
    return mCounters[inCounter].Read();
}

std::vector<std::string> PerfLogger::GetClientNames() const
{
    std::lock_guard lock(mMutex);
    std::vector<std::string> names;
    names.reserve(mClients.size());
    for (const Client* client : mClients)
        names.push_back(client->GetName());
    return names;
}

void PerfLogger::Register(Client* inClient)
{
    std::lock_guard lock(mMutex);
    mClients.push_back(inClient);
}

void PerfLogger::Unregister(Client* inClient)
{
    std::lock_guard lock(mMutex);
    std::erase(mClients, inClient);
}

} // namespace Velmora
