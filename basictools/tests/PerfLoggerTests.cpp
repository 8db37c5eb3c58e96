#include "basictools/PerfLogger.h"
#include "basictools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <time.h>

using Velmora::PerfLogger;
using Velmora::Testing::AllocationCounter;
using Client = PerfLogger::Client;

namespace {

std::atomic<std::int64_t> gNow{1'000'000};

std::int64_t FakeNow() noexcept
{
    return gNow.load(std::memory_order_relaxed);
}

void Advance(std::int64_t inNanoseconds)
{
    gNow.fetch_add(inNanoseconds, std::memory_order_relaxed);
}

// One measured run of the given length on a counter; returns what Record gave.
std::int64_t Measure(Client& ioClient, std::size_t inCounter, std::int64_t inDuration)
{
    ioClient.Start(inCounter);
    Advance(inDuration);
    return ioClient.Record(inCounter);
}

void ExpectStatistics(const PerfLogger::Statistics& inActual, double inMinimum, double inMaximum, double inTotal,
                      std::uint64_t inCount, std::uint64_t inOverruns, std::int64_t inBudget, const char* inStep)
{
    EXPECT_DOUBLE_EQ(inActual.mMinimum, inMinimum) << inStep;
    EXPECT_DOUBLE_EQ(inActual.mMaximum, inMaximum) << inStep;
    EXPECT_DOUBLE_EQ(inActual.mTotal, inTotal) << inStep;
    EXPECT_EQ(inActual.mCount, inCount) << inStep;
    EXPECT_EQ(inActual.mOverruns, inOverruns) << inStep;
    EXPECT_EQ(inActual.mBudget, inBudget) << inStep;
}

const std::vector<std::string> kMixerCounters = {"process",    "slot0",       "slot1",      "slot2",    "slot0'",
                                                 "slot1'",     "slot2'",      "audio wait", "callback", "slot1 wait",
                                                 "slot2 wait", "slot1 sleep", "slot2 sleep"};

} // namespace

TEST(PerfLogger, RecordKeepsMinimumMaximumTotalAndCountInNanoseconds)
{
    Client client({"process", "slot0"}, true, &FakeNow);
    ASSERT_EQ(client.GetCounterCount(), 2u);
    EXPECT_EQ(client.GetCounterName(1), "slot0");

    for (const std::int64_t duration : {300, 100, 200})
        EXPECT_EQ(Measure(client, 0, duration), duration);

    ExpectStatistics(client.GetStatistics(0), 100, 300, 600, 3, 0, 0, "process");
    ExpectStatistics(client.GetStatistics(1), 0, 0, 0, 0, 0, 0, "untouched counter");
}

TEST(PerfLogger, NothingIsAddedWithoutAStartOrForAZeroDuration)
{
    Client client({"callback"}, true, &FakeNow);
    struct Step
    {
        const char* name;
        std::int64_t (*run)(Client&);
        std::int64_t expectedResult;
    };
    const Step steps[] = {
        {"record before any start", [](Client& c) { return c.Record(0); }, 0},
        {"zero duration", [](Client& c) { return Measure(c, 0, 0); }, 0},
        {"a real run", [](Client& c) { return Measure(c, 0, 40); }, 40},
        {"second record of one start",
         [](Client& c)
         {
             Advance(10);
             return c.Record(0);
         },
         0},
        {"unknown counter",
         [](Client& c)
         {
             c.Start(7);
             c.SetBudget(7, 5);
             Advance(10);
             return c.Record(7);
         },
         0},
    };
    for (const auto& step : steps)
        EXPECT_EQ(step.run(client), step.expectedResult) << step.name;

    ExpectStatistics(client.GetStatistics(0), 40, 40, 40, 1, 0, 0, "only the real run counts");
    ExpectStatistics(client.GetStatistics(7), 0, 0, 0, 0, 0, 0, "unknown counter");
}

TEST(PerfLogger, ABudgetGivesRatiosAndOverrunsAndSwitchingItResetsTheStatistics)
{
    Client client({"process"}, true, &FakeNow);
    Measure(client, 0, 500);
    ExpectStatistics(client.GetStatistics(0), 500, 500, 500, 1, 0, 0, "no budget");

    client.SetBudget(0, 1000);
    ExpectStatistics(client.GetStatistics(0), 0, 0, 0, 0, 0, 1000, "budget set: reset");

    for (const std::int64_t duration : {500, 1500, 1000})
        EXPECT_EQ(Measure(client, 0, duration), duration) << "Record still gives nanoseconds";
    ExpectStatistics(client.GetStatistics(0), 0.5, 1.5, 3.0, 3, 1, 1000, "ratios; equal to the budget is no overrun");

    client.SetBudget(0, 2000);
    ExpectStatistics(client.GetStatistics(0), 0.5, 1.5, 3.0, 3, 1, 2000, "another budget keeps the statistics");
    Measure(client, 0, 3000);
    ExpectStatistics(client.GetStatistics(0), 0.5, 1.5, 4.5, 4, 2, 2000, "new budget applies");

    client.SetBudget(0, 0);
    ExpectStatistics(client.GetStatistics(0), 0, 0, 0, 0, 0, 0, "budget removed: reset");
    client.SetBudget(0, -5);
    Measure(client, 0, 700);
    ExpectStatistics(client.GetStatistics(0), 700, 700, 700, 1, 0, 0, "a negative budget is none");
}

TEST(PerfLogger, ADisabledClientMeasuresButKeepsNoStatistics)
{
    Client client({"process"}, false, &FakeNow);
    EXPECT_FALSE(client.IsEnabled());
    EXPECT_EQ(Measure(client, 0, 250), 250);
    client.SetBudget(0, 100);
    ExpectStatistics(client.GetStatistics(0), 0, 0, 0, 0, 0, 100, "disabled");
}

TEST(PerfLogger, ClientsRegisterRenameAndUnregisterAndTheLoggerDiesWithTheLast)
{
    ASSERT_EQ(CRefCountedSingleton<PerfLogger>::GetExisting(), nullptr);
    auto mixer = std::make_unique<Client>(kMixerCounters, true);
    auto other = std::make_unique<Client>(std::vector<std::string>{"ui"}, true);
    auto unnamed = std::make_unique<Client>(std::vector<std::string>{}, true);

    auto logger = CRefCountedSingleton<PerfLogger>::GetExisting();
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->GetClientNames(), (std::vector<std::string>{"process", "ui", ""}));

    mixer->Rename("process@44100");
    EXPECT_EQ(mixer->GetName(), "process@44100");
    other.reset();
    unnamed.reset();
    EXPECT_EQ(logger->GetClientNames(), (std::vector<std::string>{"process@44100"}));

    logger.reset();
    mixer.reset();
    EXPECT_EQ(CRefCountedSingleton<PerfLogger>::GetExisting(), nullptr);

    Client fresh({"again"}, true);
    EXPECT_EQ(CRefCountedSingleton<PerfLogger>::GetExisting()->GetClientNames(), (std::vector<std::string>{"again"}));
}

// The default clock, whichever source it reads, gives nanoseconds of CLOCK_MONOTONIC: its values
// stay beside that clock's, it keeps pace with it over a wait, and it never runs backwards.
TEST(PerfLogger, TheDefaultClockGivesNanosecondsOfTheMonotonicClock)
{
    const auto monotonic = []
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    };
    Client client({"process"}, true);
    const std::int64_t monotonicStart = monotonic();
    const std::int64_t start = client.Now();
    EXPECT_LT(std::llabs(start - monotonicStart), 1'000'000) << "not an epoch of its own";

    std::int64_t previous = start;
    for (int read = 0; read < 100'000; ++read)
    {
        const std::int64_t now = PerfLogger::SteadyNow();
        ASSERT_GE(now, previous) << "read " << read;
        previous = now;
    }

    client.Start(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::int64_t monotonicEnd = monotonic();
    const std::int64_t measured = client.Record(0);
    const std::int64_t end = client.Now();
    const std::int64_t monotonicElapsed = monotonicEnd - monotonicStart;
    // 0.1% of the wait and a scheduling step apart at most.
    EXPECT_LT(std::llabs((end - start) - monotonicElapsed), monotonicElapsed / 1000 + 200'000);
    EXPECT_GE(measured, 50'000'000);
    EXPECT_LE(measured, end - start);
    EXPECT_EQ(client.GetStatistics(0).mTotal, static_cast<double>(measured));
}

TEST(PerfLogger, StartRecordAndSetBudgetAllocateNothing)
{
    Client client(kMixerCounters, true);
    PerfLogger::Statistics statistics;

    AllocationCounter allocations;
    // What an audio callback does with its counters, block after block, with a budget change.
    for (int block = 0; block < 200; ++block)
    {
        if (block % 50 == 0)
            for (std::size_t counter = 0; counter <= 6; ++counter)
                client.SetBudget(counter, block == 100 ? 0 : 5'000'000 + block);
        client.Record(8);
        client.Start(8);
        client.Start(0);
        for (std::size_t slot = 1; slot <= 6; ++slot)
        {
            client.Start(slot);
            client.Record(slot);
        }
        client.Start(7);
        client.Record(7);
        client.Record(0);
        statistics = client.GetStatistics(0);
    }
    EXPECT_EQ(allocations.GetAllocations(), 0u);
    EXPECT_EQ(allocations.GetDeallocations(), 0u);
    EXPECT_GT(statistics.mCount, 0u);

    // The hook is live: renaming (message thread only) does allocate.
    allocations.Reset();
    client.Rename("process@44100 with a name too long for the small-string buffer");
    EXPECT_GT(allocations.GetAllocations(), 0u);
}

TEST(PerfLogger, StatisticsReadOnAnotherThreadAreNeverTorn)
{
    Client client({"slot2"}, true, &FakeNow);
    std::atomic<bool> done{false};
    std::thread writer(
        [&]
        {
            for (int i = 0; i < 100'000; ++i)
                Measure(client, 0, 100);
            done = true;
        });
    std::uint64_t reads = 0;
    std::uint64_t inconsistent = 0;
    while (!done)
    {
        const auto s = client.GetStatistics(0);
        ++reads;
        if (s.mCount > 0 && (s.mMinimum != 100 || s.mMaximum != 100 || s.mTotal != 100.0 * double(s.mCount)))
            ++inconsistent;
    }
    writer.join();
    EXPECT_EQ(inconsistent, 0u) << "of " << reads << " reads";
    EXPECT_EQ(client.GetStatistics(0).mCount, 100'000u);
}
