#pragma once

#include "basictools/CSingleton.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velmora {

// The process-wide registry of performance counters, shared by its clients through
// CRefCountedSingleton: it lives while at least one client does.
//
// A client owns a fixed set of named counters measured in nanoseconds. Start, Record and
// SetBudget are meant for the audio thread and the engine worker threads: once the client is
// built they never allocate, lock, log or throw. A counter must have one writer at a time;
// statistics may be read from any thread.
class PerfLogger
{
public:
    // Minimum, maximum and total of the recorded durations in nanoseconds or, while a budget is
    // set, of the durations divided by the budget, with the number of durations over budget.
    struct Statistics
    {
        double mMinimum = 0.0;
        double mMaximum = 0.0;
        double mTotal = 0.0;
        std::uint64_t mCount = 0;
        std::uint64_t mOverruns = 0;
        std::int64_t mBudget = 0;
    };

    // Nanoseconds of the monotonic clock (CLOCK_MONOTONIC), read from the processor's time-stamp
    // counter where the kernel's clock is that counter; tests may give a client a clock of their own.
    using Clock = std::int64_t (*)() noexcept;
    static std::int64_t SteadyNow() noexcept;

    class Client
    {
    public:
        // Registers with the process-wide logger (creating it when needed). The client is named
        // after its first counter until renamed. A disabled client still measures (Record returns
        // the duration) but keeps no statistics.
        Client(std::vector<std::string> inCounterNames, bool inEnabled, Clock inClock = &SteadyNow);
        ~Client();
        Client(const Client&) = delete;
        Client& operator=(const Client&) = delete;

        void Start(std::size_t inCounter) noexcept;
        // The same at a time already read from the client's clock (several marks of one instant
        // read it once).
        void Start(std::size_t inCounter, std::int64_t inNow) noexcept;
        std::int64_t Now() const noexcept;
        // Nanoseconds since the counter's start (0 when it was not started), added to its
        // statistics unless 0. The counter then waits for its next start.
        std::int64_t Record(std::size_t inCounter) noexcept;
        std::int64_t Record(std::size_t inCounter, std::int64_t inNow) noexcept;
        // A budget in nanoseconds; 0 or less removes it. Going from no budget to one, or back,
        // resets the counter's statistics.
        void SetBudget(std::size_t inCounter, std::int64_t inBudget) noexcept;

        void Rename(std::string inName);
        std::string GetName() const;
        bool IsEnabled() const noexcept { return mEnabled; }

        std::size_t GetCounterCount() const noexcept { return mCounterNames.size(); }
        const std::string& GetCounterName(std::size_t inCounter) const { return mCounterNames.at(inCounter); }
        // A consistent copy of one counter's statistics; empty statistics for an unknown index.
        Statistics GetStatistics(std::size_t inCounter) const noexcept;

    private:
        struct Counter;

        std::shared_ptr<PerfLogger> mLogger;
        const std::vector<std::string> mCounterNames;
        const std::unique_ptr<Counter[]> mCounters;
        const bool mEnabled;
        const Clock mClock;
        mutable std::mutex mNameMutex;
        std::string mName;
    };

    PerfLogger() = default;
    PerfLogger(const PerfLogger&) = delete;
    PerfLogger& operator=(const PerfLogger&) = delete;

    // The names of the registered clients, in registration order.
    std::vector<std::string> GetClientNames() const;

private:
    void Register(Client* inClient);
    void Unregister(Client* inClient);

    mutable std::mutex mMutex;
    std::vector<Client*> mClients;
};

} // namespace Velmora
