#include "basictools/PerfLogger.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

#include <cstdio>
#include <cstring>

#include <time.h>

#if defined(__x86_64__) && defined(__linux__)
#include <cpuid.h>
#include <x86intrin.h>
#define VELMORA_PERF_COUNTER_CLOCK 1
#endif

namespace Velmora {

namespace {

static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<double>::is_always_lock_free);

constexpr std::int64_t kNotStarted = std::numeric_limits<std::int64_t>::min();

std::int64_t MonotonicNow() noexcept
{
#if defined(CLOCK_MONOTONIC)
    // The clock steady_clock reads, without the library call around it.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

#if defined(VELMORA_PERF_COUNTER_CLOCK)

// The processor's time-stamp counter scaled to nanoseconds of the monotonic clock: one instruction
// where clock_gettime costs two to three times as much, and the audio thread reads the clock eight
// times a block. Used only where the counter is invariant (constant rate in every power state) and
// the kernel's own clock source is that counter, which the kernel keeps only after finding it
// synchronised between processors; the vDSO then reads the very same counter. Elsewhere the
// monotonic clock is read directly.
//
// The scale comes from two pairs of readings about 2 ms apart. Nothing waits for them: the first
// pair is read at construction, the second by the first reader that comes 2 ms later (a read that
// takes a microsecond, without a lock or an allocation, so also on the audio thread); until then
// readers get the monotonic clock, which the counter's times continue.
class CounterClock
{
public:
    constexpr CounterClock() noexcept = default;

    // Whether the counter can be used, and its first pair: once, before any calibration (the
    // clock's first use sees to it).
    void Prepare() noexcept
    {
        if (!IsInvariant() || !IsKernelClockSource())
            return;
        mFirst = ReadPair();
        mCandidate = true;
    }

    bool IsUsable() const noexcept { return mUsable.load(std::memory_order_acquire); }

    // Completes the calibration once its time has come; one reader does it, the others go on.
    void TryCalibrate() const noexcept
    {
        // About 2 ms between the two pairs: the error of each (a few tens of nanoseconds) is then
        // some 1e-5 of the scale.
        if (!mCandidate || IsUsable() || MonotonicNow() - mFirst.mNanoseconds < kCalibrationNanoseconds ||
            mCalibrating.exchange(true, std::memory_order_acquire))
            return;
        const Pair second = ReadPair();
        const auto ticks = static_cast<std::int64_t>(second.mTicks - mFirst.mTicks);
        const std::int64_t nanoseconds = second.mNanoseconds - mFirst.mNanoseconds;
        if (ticks <= 0 || nanoseconds <= 0)
            return;
        const auto scale = static_cast<std::uint64_t>((static_cast<unsigned __int128>(nanoseconds) << kScaleBits) /
                                                      static_cast<unsigned __int128>(ticks));
        // A rate outside 50 MHz to 20 GHz is not a time-stamp counter to trust.
        if (scale < (std::uint64_t{1} << kScaleBits) / 20 || scale > (std::uint64_t{20} << kScaleBits))
            return;
        mBaseTicks = second.mTicks;
        mBaseNanoseconds = second.mNanoseconds;
        mScale = scale;
        mUsable.store(true, std::memory_order_release);
    }

    std::int64_t Now() const noexcept
    {
        // Signed: another processor's counter may read a few ticks behind the base.
        const auto ticks = static_cast<std::int64_t>(__rdtsc() - mBaseTicks);
        return mBaseNanoseconds +
               static_cast<std::int64_t>((static_cast<__int128>(ticks) * static_cast<__int128>(mScale)) >> kScaleBits);
    }

private:
    static constexpr int kScaleBits = 32;
    static constexpr std::int64_t kCalibrationNanoseconds = 2'000'000;

    struct Pair
    {
        std::uint64_t mTicks = 0;
        std::int64_t mNanoseconds = 0;
    };

    // A counter read between two reads of the monotonic clock, the tightest of a few tries (a
    // preemption between the reads widens one try, not all of them).
    static Pair ReadPair() noexcept
    {
        Pair best;
        std::int64_t bestWidth = std::numeric_limits<std::int64_t>::max();
        for (int attempt = 0; attempt < 16; ++attempt)
        {
            const std::int64_t before = MonotonicNow();
            const std::uint64_t ticks = __rdtsc();
            const std::int64_t after = MonotonicNow();
            if (after - before < bestWidth)
            {
                bestWidth = after - before;
                best = {ticks, before + (after - before) / 2};
            }
        }
        return best;
    }

    static bool IsInvariant() noexcept
    {
        unsigned eax = 0;
        unsigned ebx = 0;
        unsigned ecx = 0;
        unsigned edx = 0;
        // One compiler's header gives the highest leaf as int, the other's as unsigned.
        if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000007u)
            return false;
        __cpuid(0x80000007u, eax, ebx, ecx, edx);
        return (edx & (1u << 8)) != 0;
    }

    static bool IsKernelClockSource() noexcept
    {
        std::FILE* file = std::fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "r");
        if (file == nullptr)
            return false;
        char name[32] = {};
        const bool read = std::fgets(name, sizeof(name), file) != nullptr;
        std::fclose(file);
        return read && std::strcmp(name, "tsc\n") == 0;
    }

    Pair mFirst;
    bool mCandidate = false;
    mutable std::atomic<bool> mCalibrating{false};
    mutable std::atomic<bool> mUsable{false};
    // Written once, before mUsable is raised.
    mutable std::uint64_t mBaseTicks = 0;
    mutable std::int64_t mBaseNanoseconds = 0;
    mutable std::uint64_t mScale = 0; // nanoseconds per tick, times 2^kScaleBits
};

// Constant-initialised, so that a read of the calibrated counter passes no guard of a first use.
constinit CounterClock gCounterClock;

// Prepared on first use (it reads a system file): a client's construction sees to it off the audio
// thread.
const CounterClock& TheCounterClock() noexcept
{
    static const bool prepared = (gCounterClock.Prepare(), true);
    (void)prepared;
    return gCounterClock;
}

// Until the counter is calibrated, or where it cannot be used: out of line, so that the reads of the
// calibrated counter save no registers for the calibration.
[[gnu::noinline]] std::int64_t UncalibratedNow() noexcept
{
    TheCounterClock().TryCalibrate();
    return MonotonicNow();
}

#endif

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
        // Kept in registers: std::min and std::max of the loaded values went through the stack.
        double minimum = value;
        double maximum = value;
        if (count != 0)
        {
            const double previousMinimum = mMinimum.load(kRelaxed);
            const double previousMaximum = mMaximum.load(kRelaxed);
            minimum = previousMinimum < value ? previousMinimum : value;
            maximum = value < previousMaximum ? previousMaximum : value;
        }

        BeginUpdate();
        mMinimum.store(minimum, kRelease);
        mMaximum.store(maximum, kRelease);
        mTotal.store(mTotal.load(kRelaxed) + value, kRelease);
        mCount.store(count + 1, kRelease);
        if (budget > 0 && inDuration > budget)
            mOverruns.store(mOverruns.load(kRelaxed) + 1, kRelease);
        EndUpdate();
    }

    std::int64_t Record(std::int64_t inNow, bool inEnabled) noexcept
    {
        // The start has one writer, the thread that records: a plain load and store do, without
        // the locked exchange.
        const std::int64_t start = mStart.load(kRelaxed);
        if (start == kNotStarted)
            return 0;
        mStart.store(kNotStarted, kRelaxed);
        const std::int64_t duration = std::max<std::int64_t>(inNow - start, 0);
        if (inEnabled && duration > 0)
            Add(duration);
        return duration;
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
#if defined(VELMORA_PERF_COUNTER_CLOCK)
    // Usable only once prepared and calibrated, after which the counter's fields no longer change.
    if (gCounterClock.IsUsable())
        return gCounterClock.Now();
    return UncalibratedNow();
#else
    return MonotonicNow();
#endif
}

PerfLogger::Client::Client(std::vector<std::string> inCounterNames, bool inEnabled, Clock inClock)
    : mLogger(CRefCountedSingleton<PerfLogger>::GetInstance()),
      mCounterNames(std::move(inCounterNames)),
      mCounters(std::make_unique<Counter[]>(mCounterNames.size())),
      mEnabled(inEnabled),
      mClock(inClock != nullptr ? inClock : &SteadyNow),
      mName(mCounterNames.empty() ? std::string() : mCounterNames.front())
{
#if defined(VELMORA_PERF_COUNTER_CLOCK)
    if (mClock == &SteadyNow)
        TheCounterClock();
#endif
    mLogger->Register(this);
}

PerfLogger::Client::~Client()
{
    mLogger->Unregister(this);
}

// The default clock called directly, where the compiler takes it in line; a test's through the pointer.
std::int64_t PerfLogger::Client::Now() const noexcept
{
    return mClock == &SteadyNow ? SteadyNow() : mClock();
}

// The counter's index is checked once, by the caller, for the clock's read and the mark alike.
void PerfLogger::Client::Start(std::size_t inCounter) noexcept
{
    if (inCounter < mCounterNames.size())
        mCounters[inCounter].mStart.store(Now(), std::memory_order_relaxed);
}

void PerfLogger::Client::Start(std::size_t inCounter, std::int64_t inNow) noexcept
{
    if (inCounter < mCounterNames.size())
        mCounters[inCounter].mStart.store(inNow, std::memory_order_relaxed);
}

std::int64_t PerfLogger::Client::Record(std::size_t inCounter) noexcept
{
    return inCounter < mCounterNames.size() ? mCounters[inCounter].Record(Now(), mEnabled) : 0;
}

std::int64_t PerfLogger::Client::Record(std::size_t inCounter, std::int64_t inNow) noexcept
{
    return inCounter < mCounterNames.size() ? mCounters[inCounter].Record(inNow, mEnabled) : 0;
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
