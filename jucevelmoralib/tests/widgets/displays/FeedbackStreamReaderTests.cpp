// Reading engine streams: binding from a stream parameter's block, one attempt at the ring's flag
// per tick, and a producer, readers and a ring replacement running at once.

#include "jucevelmoralib/src/widgets/displays/FeedbackStreamReader.h"

#include "jucevelmoralib/tests/widgets/displays/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

TEST(FeedbackStreamReader, BindsFromTheBlockAndUnbindsOnANullAddress)
{
    WrapperLib::FeedbackStream stream;
    FeedbackStreamReader reader;
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&stream));
    EXPECT_TRUE(reader.BindFromData(&address, 8));
    EXPECT_EQ(reader.GetStream(), &stream);
    // Rate 0: no rate to take.
    EXPECT_FALSE(reader.GetSampleRate().has_value());
    stream.SetRate(1000.0f);
    EXPECT_EQ(reader.GetSampleRate(), 1000.0f);
    const uint64_t null = 0;
    EXPECT_FALSE(reader.BindFromData(&null, 8));
    EXPECT_FALSE(reader.IsBound());
    EXPECT_TRUE(reader.BindFromData(&address, 8));
    EXPECT_FALSE(reader.BindFromData(&address, 7));
    EXPECT_FALSE(reader.IsBound());
    std::vector<float> samples;
    size_t count = 0;
    EXPECT_EQ(reader.Read(samples, 10, count), FeedbackStreamReader::ReadResult::kUnbound);
}

TEST(FeedbackStreamReader, ABusyRingSkipsTheTick)
{
    WrapperLib::FeedbackStream stream;
    stream.SetRate(1000.0f);
    const std::vector<float> pushed = Testing::Sine(10.0, 1000.0, 50);
    ASSERT_EQ(stream.Push(pushed.data(), pushed.size()), 50u);
    FeedbackStreamReader reader;
    reader.Bind(&stream);
    std::vector<float> samples;
    size_t count = 0;
    ASSERT_TRUE(stream.TryAcquire()); // a ring replacement under way
    EXPECT_EQ(reader.Read(samples, 100, count), FeedbackStreamReader::ReadResult::kBusy);
    EXPECT_TRUE(samples.empty());
    stream.Release();
    EXPECT_EQ(reader.Read(samples, 30, count), FeedbackStreamReader::ReadResult::kRead);
    EXPECT_EQ(count, 30u);
    EXPECT_EQ(reader.Read(samples, 100, count), FeedbackStreamReader::ReadResult::kRead);
    EXPECT_EQ(samples, pushed);
    // Never more than the ring holds, however long the pause.
    EXPECT_EQ(reader.Read(samples, 1u << 30, count), FeedbackStreamReader::ReadResult::kRead);
    EXPECT_EQ(count, 0u);
}

TEST(FeedbackStreamReaderThreads, ProducerReadersAndARingReplacementRunTogether)
{
    WrapperLib::FeedbackStream stream;
    stream.SetRate(4800.0f);
    Testing::StreamSlotLock slot;
    std::atomic<bool> stop{false};
    std::thread producer(
        [&]
        {
            const std::vector<float> block = Testing::Sine(441.0, 48000.0, 64);
            while (!stop.load())
                slot.Push(stream, block);
        });
    std::atomic<bool> replaced{false};
    std::thread replacer(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                slot.SetSampleRate(stream, i % 2 == 0 ? 2400.0f : 4800.0f);
            replaced.store(true);
        });
    FeedbackStreamReader first;
    FeedbackStreamReader second;
    first.Bind(&stream);
    second.Bind(&stream);
    std::vector<float> a;
    std::vector<float> b;
    size_t reads = 0;
    // At least 2000 ticks, and on until the replacements are over and a read got samples: on a busy
    // single core the producer may not have run yet (bounded, so a stuck stream fails rather than hangs).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int tick = 0; tick < 2000 || ((reads == 0 || !replaced.load()) && std::chrono::steady_clock::now() < deadline);
         ++tick)
    {
        size_t count = 0;
        if (first.Read(a, 500, count) == FeedbackStreamReader::ReadResult::kRead)
            ++reads;
        second.Read(b, 500, count);
        (void)first.GetSampleRate();
        if (a.size() > 10000)
            a.clear();
        if (b.size() > 10000)
            b.clear();
    }
    replacer.join();
    stop.store(true);
    producer.join();
    EXPECT_GT(reads, 0u);
    for (const float sample : a)
        EXPECT_LE(std::abs(sample), 0.5f);
}

} // namespace
