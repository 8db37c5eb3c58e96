#include "VelmoraProcessor/RealtimeLog.h"

#include "basictools/CLog.h"
#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using Velmora::RealtimeText;
using Velmora::Testing::LogCapture;
using Velmora::WrapperLib::DrainRealtimeLog;
using Velmora::WrapperLib::kRealtimeLogCapacity;
using Velmora::WrapperLib::RealtimeThreadScope;

namespace {

// A capture that starts from an empty ring (lines of earlier tests in the same process are gone).
class RealtimeLogCapture : public LogCapture
{
public:
    RealtimeLogCapture()
    {
        CLog::GetInstance().SetEnabled(false);
        DrainRealtimeLog();
        CLog::GetInstance().SetEnabled(true);
        Clear();
    }
};

template <class... Pieces> std::string Streamed(const Pieces&... inPieces)
{
    std::ostringstream text;
    (text << ... << inPieces);
    return text.str();
}

template <class... Pieces> std::string Fixed(const Pieces&... inPieces)
{
    RealtimeText text;
    (text.Append(inPieces), ...);
    return std::string(text.View());
}

enum Plain
{
    kPlainSeven = 7
};

} // namespace

// The fixed-buffer formatting prints what the stream operator prints, for every kind of piece the
// audio path logs.
TEST(RealtimeText, FormatsPiecesAsTheStreamDoes)
{
    const std::string name = "Cutoff";
    const std::string_view view = "view";
    const char letter = 'x';
    EXPECT_EQ(Fixed("id ", 42, " of ", 4096u, " is ", -7), Streamed("id ", 42, " of ", 4096u, " is ", -7));
    EXPECT_EQ(Fixed(name, view, letter, true, false), Streamed(name, view, letter, true, false));
    for (double value : {0.0, 0.5, 1.0 / 3.0, 44100.0, 1e-7, 123456789.0, -2.25, 1e300})
    {
        SCOPED_TRACE(value);
        EXPECT_EQ(Fixed(value), Streamed(value));
        EXPECT_EQ(Fixed(static_cast<float>(value)), Streamed(static_cast<float>(value)));
    }
    EXPECT_EQ(Fixed(std::numeric_limits<int64_t>::min()), Streamed(std::numeric_limits<int64_t>::min()));
    EXPECT_EQ(Fixed(std::numeric_limits<uint64_t>::max()), Streamed(std::numeric_limits<uint64_t>::max()));
    EXPECT_EQ(Fixed(kPlainSeven), Streamed(kPlainSeven));
    EXPECT_EQ(Fixed(Velmora::MakeLogNamedValue("desc_value_mapped", 3)),
              Streamed(Velmora::MakeLogNamedValue("desc_value_mapped", 3)));
    EXPECT_EQ(Fixed(static_cast<const char*>(nullptr), "after"), "after");
    EXPECT_EQ(Fixed(std::vector<int>{1}), "?");
}

TEST(RealtimeText, LongTextsAreCutWithAMark)
{
    RealtimeText text;
    text.AppendText(std::string(RealtimeText::kCapacity - 10, 'a'));
    text.Append(std::string(20, 'b'));
    text.Append("more");

    EXPECT_TRUE(text.IsTruncated());
    ASSERT_EQ(text.View().size(), RealtimeText::kCapacity);
    EXPECT_EQ(text.View().substr(RealtimeText::kCapacity - 10), "bbbbbbb...");
}

// On a marked thread nothing reaches the log until the drain; then every line arrives in order,
// in its category and level, and the category thresholds apply.
TEST(RealtimeLog, LinesWaitForTheDrainAndKeepTheirOrder)
{
    RealtimeLogCapture log;
    CLog::GetInstance().SetCategoryLevel("process", CLog::kNotice);
    {
        RealtimeThreadScope realtime;
        EXPECT_TRUE(CLog::IsRealtimeThread());
        CLog::GetInstance().LogConcat("process", CLog::kError, "first ", 1);
        VLOG("process", CLog::kDebug, "below the threshold");
        VLOG_AT("process", CLog::kNotice, "second ", 2.5f);
        CLog::GetInstance().Write("external", CLog::kWarning, "third");
    }
    EXPECT_FALSE(CLog::IsRealtimeThread());
    EXPECT_TRUE(log.Lines().empty());

    // The debug line is below every threshold: it never took a place in the ring.
    EXPECT_EQ(DrainRealtimeLog(), 3u);

    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr("| process     | error   | first 1\n"));
    EXPECT_THAT(LogCapture::MessageOf(lines[1]),
                ::testing::MatchesRegex("RealtimeLogTests.cpp:[0-9]+ \\[TestBody\\] second 2.5"));
    EXPECT_THAT(lines[2], ::testing::HasSubstr("| external    | warning | third\n"));
    EXPECT_EQ(DrainRealtimeLog(), 0u);
}

// A dense render posts many lines below the thresholds (a note's conversion, its channel): they are
// dropped where they are posted, so they take no room from the lines the log keeps. What some
// category keeps still takes room, and the drain filters it by category.
TEST(RealtimeLog, LinesBelowEveryThresholdTakeNoRoom)
{
    struct Case
    {
        const char* mName;
        std::vector<std::pair<const char*, int>> mLevels; // set in this order
        int mFloodLevel;
        uint64_t mDrops;
        size_t mTaken;
        size_t mWritten;
    };
    constexpr size_t kFlood = kRealtimeLogCapacity + 76;
    const std::vector<Case> cases = {
        {"the default thresholds", {}, CLog::kNotice, 0, 1, 1},
        {"a category that keeps them",
         {{"midi", CLog::kInfo}},
         CLog::kNotice,
         77,
         kRealtimeLogCapacity,
         kRealtimeLogCapacity},
        // The drain drops them, yet they took the room.
        {"another category at debug", {{"init", CLog::kDebug}}, CLog::kNotice, 77, kRealtimeLogCapacity, 0},
        {"a category lowered and raised again", {{"midi", CLog::kDebug}, {"midi", CLog::kError}}, CLog::kInfo, 0, 1, 1},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.mName);
        RealtimeLogCapture log;
        for (const auto& [category, level] : row.mLevels)
            CLog::GetInstance().SetCategoryLevel(category, level);
        {
            RealtimeThreadScope realtime;
            for (size_t i = 0; i < kFlood; ++i)
                CLog::GetInstance().LogConcat("midi", row.mFloodLevel, " send note ON ", i);
            CLog::GetInstance().LogConcat("process", CLog::kError, "kept");
        }
        EXPECT_EQ(Velmora::WrapperLib::GetRealtimeLogDrops(), row.mDrops);
        EXPECT_EQ(DrainRealtimeLog(), row.mTaken);
        const std::vector<std::string> messages = log.Messages();
        // The drops' report comes on top of the written lines.
        EXPECT_EQ(messages.size(), row.mWritten + (row.mDrops > 0 ? 1 : 0));
        EXPECT_EQ(log.Count("kept"), row.mDrops > 0 ? 0u : 1u);
    }
}

// Scopes nest, and a thread that was not marked is left unmarked.
TEST(RealtimeLog, ScopesNest)
{
    {
        RealtimeThreadScope outer;
        {
            RealtimeThreadScope inner;
        }
        EXPECT_TRUE(CLog::IsRealtimeThread());
    }
    EXPECT_FALSE(CLog::IsRealtimeThread());
}

// On a marked thread a failed assertion never throws, and a drain there does nothing.
TEST(RealtimeLog, MarkedThreadsNeitherThrowNorDrain)
{
    RealtimeLogCapture log;
    CLog::GetInstance().SetCategoryLevel("process", CLog::kError); // "except" is on too: asserts throw
    {
        RealtimeThreadScope realtime;
        EXPECT_NO_THROW(VLOG_ASSERT(1 + 1 == 3, "process", "arithmetic"));
        EXPECT_EQ(DrainRealtimeLog(), 0u);
    }
    EXPECT_THROW(VLOG_ASSERT(1 + 1 == 3, "process", "arithmetic"), std::logic_error);
    EXPECT_EQ(DrainRealtimeLog(), 1u);
    ASSERT_EQ(log.Messages().size(), 2u); // the queued line, then the direct one
    EXPECT_THAT(log.Messages()[0], ::testing::StartsWith("assert fail  => 1 + 1 == 3"));
}

// A full ring drops what does not fit and the drain says how many lines were lost.
TEST(RealtimeLog, AFullRingCountsItsLosses)
{
    RealtimeLogCapture log;
    const size_t pushed = kRealtimeLogCapacity + 76;
    {
        RealtimeThreadScope realtime;
        for (size_t i = 0; i < pushed; ++i)
            CLog::GetInstance().LogConcat("process", CLog::kError, "line ", i);
    }
    EXPECT_EQ(Velmora::WrapperLib::GetRealtimeLogDrops(), 76u);

    EXPECT_EQ(DrainRealtimeLog(), kRealtimeLogCapacity);

    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), kRealtimeLogCapacity + 1);
    EXPECT_EQ(messages.front(), "line 0");
    EXPECT_EQ(messages[kRealtimeLogCapacity - 1], "line " + std::to_string(kRealtimeLogCapacity - 1));
    EXPECT_EQ(messages.back(), "[RealtimeLog] 76 lines lost: the real-time log was full");
    EXPECT_EQ(Velmora::WrapperLib::GetRealtimeLogDrops(), 0u);
}

// Two real-time threads log while a third drains: no line is torn, each producer's lines keep
// their order, and every line is either written or counted as lost.
TEST(RealtimeLog, TwoProducerThreadsAndADrainingThread)
{
    RealtimeLogCapture log;
    constexpr int kLines = 3000;
    std::atomic<int> running{2};
    const auto produce = [&](char inName)
    {
        RealtimeThreadScope realtime;
        for (int i = 0; i < kLines; ++i)
        {
            CLog::GetInstance().LogConcat("process", CLog::kError, inName, ' ', i);
            if (i % 64 == 0)
                std::this_thread::yield();
        }
        running.fetch_sub(1);
    };
    std::thread first(produce, 'a');
    std::thread second(produce, 'b');
    size_t drained = 0;
    while (running.load() > 0)
        drained += DrainRealtimeLog();
    first.join();
    second.join();
    drained += DrainRealtimeLog();

    size_t written = 0;
    size_t lost = 0;
    int next[2] = {0, 0};
    for (const std::string& message : log.Messages())
    {
        if (message.starts_with("[RealtimeLog] "))
        {
            lost += std::stoul(message.substr(14));
            continue;
        }
        ++written;
        ASSERT_GE(message.size(), 3u);
        const int producer = message[0] - 'a';
        ASSERT_TRUE(producer == 0 || producer == 1) << message;
        const int index = std::stoi(message.substr(2));
        EXPECT_GE(index, next[producer]) << message;
        next[producer] = index + 1;
    }
    EXPECT_EQ(written, drained);
    EXPECT_EQ(written + lost, 2u * kLines);
}
