#include "basictools/CException.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using Velmora::LoadContentFileOnce;
using Velmora::MultiThreadLoader;
using Velmora::Testing::LogCapture;
using namespace std::chrono_literals;

namespace {

// The registry is process-wide and keeps every path for good: each call, in any run of a test,
// names a path never read before.
std::string UniquePath(const std::string& inName)
{
    static std::atomic<int> sCalls{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("/virtual/") + info->test_suite_name() + "/" + info->name() + "/" + std::to_string(++sCalls) +
           "/" + inName;
}

class FakeLoader : public MultiThreadLoader
{
public:
    using Reader = std::function<int(const FakeLoader&, const std::string& argument)>;

    explicit FakeLoader(Reader inReader, std::atomic<int>* inReads = nullptr)
        : mReader(std::move(inReader)), mReads(inReads)
    {
    }

protected:
    int ReadContent(const std::string& inArgument) override
    {
        if (mReads != nullptr)
            ++*mReads;
        return mReader(*this, inArgument);
    }

private:
    Reader mReader;
    std::atomic<int>* mReads;
};

int Succeed(const FakeLoader&, const std::string&)
{
    return MultiThreadLoader::kSucceeded;
}

} // namespace

TEST(MultiThreadLoader, EightThreadsOnOnePathReadItOnceAndShareTheResult)
{
    for (const int readerResult : {MultiThreadLoader::kSucceeded, MultiThreadLoader::kFailed})
    {
        const std::string path = UniquePath("shared" + std::to_string(readerResult) + ".xml");
        constexpr int kThreads = 8;
        std::atomic<int> reads{0};
        std::vector<std::string> seenPaths(kThreads);
        std::vector<int> results(kThreads, -1);
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back(
                [&, i]
                {
                    FakeLoader loader(
                        [&](const FakeLoader& self, const std::string& argument)
                        {
                            EXPECT_EQ(argument, "TestHost");
                            EXPECT_EQ(self.GetPath(), path);
                            // Hold the path long enough for the others to queue behind it.
                            std::this_thread::sleep_for(20ms);
                            return readerResult;
                        },
                        &reads);
                    start.arrive_and_wait();
                    results[static_cast<size_t>(i)] = LoadContentFileOnce(loader, path, "TestHost");
                });
        for (auto& thread : threads)
            thread.join();

        EXPECT_EQ(reads.load(), 1) << readerResult;
        for (const int result : results)
            EXPECT_EQ(result, readerResult);

        // Later requests, from any loader, get the stored result without reading.
        FakeLoader late(Succeed, &reads);
        EXPECT_EQ(late.Load(path, "OtherHost"), readerResult);
        EXPECT_EQ(reads.load(), 1);
        EXPECT_EQ(late.GetPath(), "") << "a loader that did not read keeps no path";
    }
}

TEST(MultiThreadLoader, DifferentPathsLoadInParallelWhileOnePathHasWaiters)
{
    const std::string slowPath = UniquePath("slow.xml");
    const std::string otherPath = UniquePath("other.xml");

    std::mutex mutex;
    std::condition_variable changed;
    bool slowInside = false;
    bool otherInside = false;

    // The slow reader finishes only once the other path's reader has started: if paths were
    // serialised behind the slow one (or behind its waiters), it would time out and fail.
    FakeLoader slow(
        [&](const FakeLoader&, const std::string&)
        {
            std::unique_lock lock(mutex);
            slowInside = true;
            changed.notify_all();
            const bool sawOther = changed.wait_for(lock, 10s, [&] { return otherInside; });
            return sawOther ? MultiThreadLoader::kSucceeded : MultiThreadLoader::kFailed;
        });
    FakeLoader other(
        [&](const FakeLoader&, const std::string&)
        {
            std::lock_guard lock(mutex);
            otherInside = true;
            changed.notify_all();
            return MultiThreadLoader::kSucceeded;
        });

    int slowResult = 0;
    std::thread slowThread([&] { slowResult = slow.Load(slowPath, "host"); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return slowInside; }));
    }

    std::atomic<int> waiterReads{0};
    std::vector<int> waiterResults(3, -1);
    std::vector<std::thread> waiters;
    for (size_t i = 0; i < waiterResults.size(); ++i)
        waiters.emplace_back(
            [&, i]
            {
                FakeLoader waiter(Succeed, &waiterReads);
                waiterResults[i] = waiter.Load(slowPath, "host");
            });
    std::this_thread::sleep_for(50ms); // let the waiters block on the slow path

    EXPECT_EQ(other.Load(otherPath, "host"), MultiThreadLoader::kSucceeded);
    slowThread.join();
    for (auto& waiter : waiters)
        waiter.join();

    EXPECT_EQ(slowResult, MultiThreadLoader::kSucceeded) << "the two paths did not load in parallel";
    EXPECT_EQ(waiterReads.load(), 0);
    for (const int result : waiterResults)
        EXPECT_EQ(result, MultiThreadLoader::kSucceeded);
}

TEST(MultiThreadLoader, AnEscapingExceptionFailsThePathForGood)
{
    struct Case
    {
        const char* name;
        std::function<void()> thrower;
        std::string expectedMessage; // after the path
    };
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("unexpected end of data"); }, " : unexpected end of data"},
        {"CException", [] { throw Velmora::CException("Node (rootnode) required not defined ", "Create", 7); },
         " : Node (rootnode) required not defined (Create:7)"},
        {"anything else", [] { throw 42; }, ""},
    };
    for (const auto& c : cases)
    {
        const std::string path = UniquePath(std::string(c.name) + ".xml");
        LogCapture capture;
        FakeLoader throwing(
            [&](const FakeLoader&, const std::string&) -> int
            {
                c.thrower();
                return MultiThreadLoader::kSucceeded;
            });
        EXPECT_EQ(throwing.Load(path, "host"), MultiThreadLoader::kFailed) << c.name;

        const auto lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(LogCapture::MessageOf(lines[0]), "[XML] Error on parse file " + path + c.expectedMessage);
        EXPECT_NE(lines[0].find("| description | error   |"), std::string::npos) << lines[0];

        std::atomic<int> reads{0};
        FakeLoader retry(Succeed, &reads);
        EXPECT_EQ(retry.Load(path, "host"), MultiThreadLoader::kFailed) << c.name;
        EXPECT_EQ(reads.load(), 0) << c.name << ": a failed path is never read again";
    }
}
