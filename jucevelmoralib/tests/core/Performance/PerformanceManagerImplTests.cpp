#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include "basictools/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThreadWakeUps.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Velmora::AudioStatistics;
using Velmora::IPerformanceManager;
using Velmora::RenderStatistics;
using Velmora::JuceVelmoraLib::Performance::PerformanceManagerImpl;
using Velmora::JuceVelmoraLib::Performance::PerformanceManagersThread;

constexpr uint64_t kAll =
    IPerformanceManager::kDumpAudio | IPerformanceManager::kDumpRender | IPerformanceManager::kDumpNamed;

long ThreadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

std::unique_ptr<PerformanceManagerImpl> MakeManager()
{
    auto manager = std::make_unique<PerformanceManagerImpl>();
    manager->SetDateSource([] { return std::string("20260102-030405"); });
    return manager;
}

AudioStatistics Block(float inTotal, uint16_t inSamples, float inRate = 48000.0f)
{
    AudioStatistics record;
    record.mProcessMs = inTotal;
    record.mJobCosts[0] = inTotal * 2.0f;
    record.mSamples = inSamples;
    record.mSampleRate = inRate;
    return record;
}

std::string DataPoint(const std::string& inName, const std::string& inUnit, const std::string& inValues)
{
    return "            {\n              \"name\": \"" + inName + "\",\n              \"unit\": \"" + inUnit +
           "\",\n              \"values\":[" + inValues + "]\n            }\n";
}

std::string Document(const std::string& inTest, const std::string& inPoints)
{
    return "{\n  \"testSuites\": [\n    {\n      \"name\": \"Tessary V2\",\n      \"date\": \"20260102-030405\",\n"
           "      \"tests\": [\n        {\n          \"name\": \"" +
           inTest + "\",\n          \"dataPoints\": [\n" + inPoints +
           "          ]\n        }\n      ]\n    }\n  ]\n}\n";
}

std::string EmptyRenderPoints()
{
    std::string points;
    for (const char* name : {"RenderFrame", "RenderFrame::MessageManagerLock", "RenderFrame::Repaint",
                             "RenderFrame::RenderOpenGL", "RenderFrame::SwapBuffers", "GPU"})
        points += (points.empty() ? "" : ",") + DataPoint(name, "ms", "");
    return points;
}

std::string ReadFile(const std::filesystem::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Has(const std::string& inText, const std::string& inPart)
{
    return inText.find(inPart) != std::string::npos;
}

// The drain thread ran no pass for 50 ms: it sleeps.
bool ThreadMakesNoPass()
{
    const uint64_t now = PerformanceManagersThread::GetPassCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return PerformanceManagersThread::GetPassCount() == now;
}

// True once the condition holds, false after five seconds. The condition is not asked again once it
// held: one that watches a while (no pass within 20 ms) may not hold in the next while.
template <class Condition> bool WaitFor(const Condition& inCondition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;)
    {
        if (inCondition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(PerformanceManagerDump, EmptyDumpIsTheFrameWithSixEmptyRenderPoints)
{
    auto manager = MakeManager();
    EXPECT_EQ(manager->BuildDocument(kAll), Document("Unnamed", EmptyRenderPoints()));
    EXPECT_EQ(manager->BuildDocument(IPerformanceManager::kDumpAudio), Document("Unnamed", ""));
}

TEST(PerformanceManagerDump, AudioPointsNamedPointsAndTheirLayout)
{
    auto manager = MakeManager();
    manager->StartRecording("Take");
    for (const uint16_t samples : {512, 512, 256})
        ASSERT_TRUE(manager->PushAudioStatistics(Block(1.5f, samples)));
    manager->Flush();
    manager->StopRecording();
    manager->AddNamedDataPoint("Load", "ms", 12.0f);
    const std::string expected = Document(
        "Take", DataPoint("Load", "ms", "12") + "," + DataPoint("AudioProcessing:total time", "ms", "1.5,1.5,1.5") +
                    "," + DataPoint("AudioProcessing:NumSamples", "count", "512,512,256") + "," +
                    DataPoint("AudioProcessing:MainSlot", "us/sample", "3,3,3") + "," +
                    DataPoint("AudioProcessing:SlotA", "us/sample", "0,0,0") + "," +
                    DataPoint("AudioProcessing:SlotB", "us/sample", "0,0,0"));
    EXPECT_EQ(manager->BuildDocument(IPerformanceManager::kDumpAudio | IPerformanceManager::kDumpNamed), expected);

    // One block length throughout is written once; six significant digits, exponent from 1e6.
    manager->StartRecording("Same");
    for (int index = 0; index < 3; ++index)
        manager->PushAudioStatistics(Block(1234567.0f, 512));
    manager->Flush();
    const std::string same = manager->BuildDocument(IPerformanceManager::kDumpAudio);
    EXPECT_TRUE(Has(same, DataPoint("AudioProcessing:NumSamples", "count", "512"))) << same;
    EXPECT_TRUE(Has(same, "\"values\":[1.23457e+06,1.23457e+06,1.23457e+06]")) << same;
    // Dumped while recording: the data so far, without a name yet.
    EXPECT_TRUE(Has(same, "\"name\": \"Unnamed\""));
}

TEST(PerformanceManagerDump, QuotesControlCharactersAndNonFiniteValuesStayValidJson)
{
    auto manager = MakeManager();
    manager->AddNamedDataPoint("say \"hi\"\\\n", "ms", std::nanf(""));
    manager->AddNamedDataPoint("inf", "ms", INFINITY);
    manager->StartRecording("a\"b");
    manager->StopRecording();
    const nlohmann::json document = nlohmann::json::parse(manager->BuildDocument(kAll));
    const nlohmann::json& test = document.at("testSuites").at(0).at("tests").at(0);
    EXPECT_EQ(test.at("name"), "a\"b");
    std::map<std::string, nlohmann::json> values;
    for (const auto& point : test.at("dataPoints"))
        values[point.at("name")] = point.at("values");
    EXPECT_TRUE(values.at("say \"hi\"\\\n").at(0).is_null());
    EXPECT_TRUE(values.at("inf").at(0).is_null());
}

TEST(PerformanceManagerDump, SourceChoiceFileOutputAndClearing)
{
    auto manager = MakeManager();
    manager->StartRecording("Take");
    manager->PushAudioStatistics(Block(1.0f, 0)); // block length 0: the history keeps its capacity
    manager->Flush();
    manager->StopRecording();
    manager->StartRecording("Other");
    manager->PushAudioStatistics(Block(2.0f, 0));
    manager->Flush();
    manager->StopRecording();
    // The recording holds only the second block, the history both.
    EXPECT_TRUE(Has(manager->BuildDocument(IPerformanceManager::kDumpAudio), "\"values\":[2]"));
    EXPECT_TRUE(Has(manager->BuildDocument(IPerformanceManager::kDumpAudio | IPerformanceManager::kDumpFromHistories),
                    "\"values\":[1,2]"));

    Velmora::Testing::TempFolder folder{"perf"};
    const std::filesystem::path path = folder.Path() / "dump.json";
    manager->DumpStatistics(path.string().c_str(), IPerformanceManager::kDumpAudio);
    EXPECT_EQ(ReadFile(path), manager->BuildDocument(IPerformanceManager::kDumpAudio));

    Velmora::Testing::LogCapture log;
    const std::string missing = (folder.Path() / "no such folder" / "dump.json").string();
    EXPECT_FALSE(
        manager->DumpStatisticsToFile(missing, IPerformanceManager::kDumpAudio | IPerformanceManager::kDumpClear));
    EXPECT_TRUE(log.Contains("Failed to open file for write:" + missing));
    // Emptied all the same: the history is what remains, and the name is gone.
    const std::string after = manager->BuildDocument(IPerformanceManager::kDumpAudio);
    EXPECT_TRUE(Has(after, "\"values\":[1,2]"));
    EXPECT_TRUE(Has(after, "\"name\": \"Unnamed\""));

    CLog::GetInstance().SetCategoryLevel("performance", CLog::kDebug);
    manager->DumpStatistics(nullptr, IPerformanceManager::kDumpRender);
    EXPECT_TRUE(log.Contains("Stats dump:"));
    EXPECT_TRUE(log.Contains("RenderFrame::SwapBuffers"));
}

TEST(PerformanceManagerHistory, CapacityFollowsOneSecondOfBlocksKeepingTheNewest)
{
    auto manager = MakeManager();
    EXPECT_EQ(manager->GetAudioHistoryCapacity(), 100u);
    for (int index = 0; index < 100; ++index)
        ASSERT_TRUE(manager->PushAudioStatistics(Block(static_cast<float>(index), 0)));
    manager->Flush();
    EXPECT_EQ(manager->GetAudioHistoryCapacity(), 100u);
    manager->PushAudioStatistics(Block(100.0f, 512));
    manager->Flush();
    EXPECT_EQ(manager->GetAudioHistoryCapacity(), 93u); // 48,000 / 512

    std::vector<AudioStatistics> copied(200);
    EXPECT_EQ(manager->CopyAudioHistory(copied.data(), copied.size()), 93u);
    EXPECT_EQ(copied[0].mProcessMs, 8.0f);
    EXPECT_EQ(copied[92].mProcessMs, 100.0f);
    // A smaller room takes the newest, oldest of them first; the result is the history's size.
    EXPECT_EQ(manager->CopyAudioHistory(copied.data(), 2), 93u);
    EXPECT_EQ(copied[0].mProcessMs, 99.0f);
    EXPECT_EQ(copied[1].mProcessMs, 100.0f);

    RenderStatistics frame;
    for (int index = 0; index < 150; ++index)
    {
        frame.mColumns[1] = static_cast<float>(index);
        manager->PushRenderStatistics(frame);
    }
    manager->Flush();
    std::vector<RenderStatistics> frames(100);
    EXPECT_EQ(manager->CopyRenderHistory(frames.data(), 100), 100u);
    EXPECT_EQ(frames[0].mColumns[1], 50.0f);
    EXPECT_EQ(manager->CopyRenderHistory(frames.data(), 3), 3u); // the room bounds the copy
    EXPECT_EQ(frames[2].mColumns[1], 149.0f);
}

// The audio path pushes into a fresh manager's ring from its first block: no push takes a first
// page fault, none is refused, and the records come out in order, the last block in the newest,
// whole or folded with the blocks before it (when the draining thread came late) once the ring
// has drained. A ring left
// unmapped faults on every fresh manager; the kernel may fault a page it moved while memory is
// short on any of them, so the fewest faults of a few fresh managers counts.
TEST(PerformanceManagerHistory, AudioPushesTakeNoFirstPageFaultAndRecordsComeOutWhole)
{
    std::unique_ptr<PerformanceManagerImpl> manager;
    long fewest = 0;
    size_t pushed = 0;
    for (int attempt = 0; attempt < 3 && (attempt == 0 || fewest > 0); ++attempt)
    {
        manager = MakeManager();
        pushed = 0;
        const long before = ThreadMinorFaults();
        for (size_t index = 0; index + 1 < PerformanceManagerImpl::kRingSlots; ++index)
            pushed += manager->PushAudioStatistics(Block(static_cast<float>(index), 512)) ? 1 : 0;
        const long faults = ThreadMinorFaults() - before;
        fewest = attempt == 0 ? faults : std::min(fewest, faults);
    }
    EXPECT_EQ(fewest, 0);
    EXPECT_EQ(pushed, PerformanceManagerImpl::kRingSlots - 1);
    // Blocks folded last go out with the first block that finds the ring drained.
    manager->Flush();
    const size_t n = PerformanceManagerImpl::kRingSlots - 1;
    ASSERT_TRUE(manager->PushAudioStatistics(Block(static_cast<float>(n), 512)));
    manager->Flush();
    AudioStatistics newest;
    ASSERT_GT(manager->CopyAudioHistory(&newest, 1), 0u);
    // The newest holds the last k blocks, numbered n - k + 1 to n: their times summed, their costs
    // per sample (twice their times here) averaged.
    ASSERT_GT(newest.mSamples, 0);
    ASSERT_EQ(newest.mSamples % 512, 0);
    const double k = newest.mSamples / 512;
    const double times = k * (2.0 * static_cast<double>(n) - k + 1.0) / 2.0;
    EXPECT_NEAR(newest.mProcessMs, times, times * 1e-6);
    EXPECT_NEAR(newest.mJobCosts[0], 2.0 * times / k, times * 1e-6);
    EXPECT_EQ(newest.mSampleRate, 48000.0f);
}

TEST(PerformanceManagerHistory, SummariesOnlyWhenSwitchedOn)
{
    auto manager = MakeManager();
    for (const float total : {1.0f, 3.0f, 2.0f})
        manager->PushAudioStatistics(Block(total, 0));
    manager->Flush();
    manager->UpdateStatistics();
    EXPECT_EQ(manager->GetAudioStatistics().mMaximum[0], 0.0f);
    manager->SetStatisticsEnabled(true);
    manager->UpdateStatistics();
    const Velmora::StatisticsSummary summary = manager->GetAudioStatistics();
    EXPECT_EQ(summary.mMinimum[0], 1.0f);
    EXPECT_EQ(summary.mMaximum[0], 3.0f);
    EXPECT_FLOAT_EQ(summary.mMean[0], 2.0f);
    EXPECT_FLOAT_EQ(summary.mMean[1], 4.0f);
    EXPECT_EQ(summary.mMaximum[5], 0.0f);                        // audio fills five columns
    EXPECT_EQ(manager->GetRenderStatistics().mMaximum[0], 0.0f); // empty history: unchanged
}

TEST(PerformanceManagerNamedPoints, UnitsCountsAndClearing)
{
    auto manager = MakeManager();
    struct Case
    {
        const char* mUnit;
        const char* mStored;
    };
    for (const Case& c : {Case{"us/sample", "us"}, Case{"s", "s"}, Case{"", ""}, Case{nullptr, ""}})
    {
        manager->AddNamedDataPoint("point", c.mUnit, 1.0f);
        std::array<char, 3> unit{'x', 'x', 'x'};
        float value = 0.0f;
        ASSERT_TRUE(manager->GetNamedDataPoint("point", unit, &value));
        EXPECT_STREQ(unit.data(), c.mStored);
    }
    for (int index = 0; index < 70000; ++index)
        manager->AddNamedDataPoint("many", "ms", static_cast<float>(index));
    EXPECT_EQ(manager->GetNamedDataPointValue("many"), 69999.0f);
    std::array<char, 3> unit{'k', 0, 0};
    float value = -1.0f;
    EXPECT_FALSE(manager->GetNamedDataPoint("missing", unit, &value));
    EXPECT_EQ(value, -1.0f);
    EXPECT_EQ(unit[0], 'k');
    manager->ClearNamedDataPoints();
    EXPECT_FALSE(manager->GetNamedDataPointValue("many").has_value());
    std::array<uint8_t, 16> reserved;
    reserved.fill(7);
    EXPECT_FALSE(manager->QueryReserved(reserved));
    EXPECT_EQ(reserved, (std::array<uint8_t, 16>{}));
}

TEST(PerformanceManagerNamedPoints, MeasuresAndTheFirstPaintBecomeNamedPoints)
{
    auto manager = MakeManager();
    manager->AddMeasure(std::string(200, 'x'), "ms", 42);
    manager->AddMeasure("Async load", "ms", 7);
    const auto measure = manager->FindMeasure("Async load");
    ASSERT_TRUE(measure.has_value());
    EXPECT_EQ(measure->mUnit, "ms");
    EXPECT_EQ(measure->mValue, 7.0);
    EXPECT_TRUE(manager->FindMeasure(std::string(PerformanceManagerImpl::kLabelCapacity, 'x')).has_value());
    // A full measure queue loses the newest, never blocks.
    for (size_t index = 0; index < 2 * PerformanceManagerImpl::kMeasureSlots; ++index)
        manager->AddMeasure("burst", "ms", static_cast<int64_t>(index));

    RenderStatistics frame;
    manager->PushRenderStatistics(frame); // no GPU time yet
    EXPECT_FALSE(manager->GetNamedDataPointValue("First onscreen paint").has_value());
    frame.mColumns[6] = 0.5f;
    manager->PushRenderStatistics(frame);
    const auto first = manager->GetNamedDataPointValue("First onscreen paint");
    ASSERT_TRUE(first.has_value());
    manager->PushRenderStatistics(frame);
    EXPECT_EQ(manager->GetNamedDataPointValue("First onscreen paint"), first); // once only
    ASSERT_TRUE(manager->FindMeasure("burst").has_value());
}

// Loader threads and the audio path report at once: every measure arrives, each thread's in order.
TEST(PerformanceManagerNamedPoints, ParallelMeasureProducersKeepTheirLastValues)
{
    auto manager = MakeManager();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200; // together under the queue's capacity
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back(
            [&manager, thread]
            {
                const std::string label = "load " + std::to_string(thread);
                for (int index = 0; index < kPerThread; ++index)
                    manager->AddMeasure(label, "ms", index);
            });
    for (auto& thread : threads)
        thread.join();
    for (int thread = 0; thread < kThreads; ++thread)
    {
        const auto measure = manager->FindMeasure("load " + std::to_string(thread));
        ASSERT_TRUE(measure.has_value()) << thread;
        EXPECT_EQ(measure->mValue, kPerThread - 1.0);
    }
}

TEST(PerformanceManagerRecording, StartStopWarnings)
{
    auto manager = MakeManager();
    Velmora::Testing::LogCapture log;
    manager->StopRecording();
    EXPECT_TRUE(log.Contains("Stopped recording, but no recording was started."));
    manager->StartRecording("Old");
    manager->PushAudioStatistics(Block(5.0f, 0));
    manager->Flush();
    manager->StartRecording("New");
    EXPECT_TRUE(log.Contains("Starting a new recording while another was active. Discarding previous with name:Old"));
    manager->PushAudioStatistics(Block(6.0f, 0));
    manager->Flush();
    manager->StopRecording();
    // The old recording's block is gone from the recording, not from the history.
    EXPECT_TRUE(Has(manager->BuildDocument(IPerformanceManager::kDumpAudio), "\"values\":[6]"));
    EXPECT_TRUE(Has(manager->BuildDocument(IPerformanceManager::kDumpAudio), "\"name\": \"New\""));
}

TEST(PerformanceManagersThreadTests, LastManagerStopsTheThreadAndTheNextStartsIt)
{
    auto first = MakeManager();
    auto second = MakeManager();
    ASSERT_TRUE(WaitFor([] { return PerformanceManagersThread::IsRunning(); }));
    EXPECT_TRUE(first->IsAudioCaptureEnabled());
    // The thread drains on its own, for every registered manager.
    first->PushAudioStatistics(Block(3.0f, 0));
    second->PushAudioStatistics(Block(4.0f, 0));
    AudioStatistics copied;
    EXPECT_TRUE(WaitFor([&] { return first->CopyAudioHistory(&copied, 1) == 1; }));
    EXPECT_TRUE(WaitFor([&] { return second->CopyAudioHistory(&copied, 1) == 1; }));
    EXPECT_EQ(copied.mProcessMs, 4.0f);
    first.reset();
    EXPECT_TRUE(PerformanceManagersThread::IsRunning());
    second.reset();
    EXPECT_FALSE(PerformanceManagersThread::IsRunning());
    auto third = MakeManager();
    EXPECT_TRUE(WaitFor([&] { return third->IsRunning(); }));
}

// With nothing to drain the thread sleeps, without a time-out: the idle instances of a session cost
// nothing. A push wakes it at once, from any producer, and it drains as before.
TEST(PerformanceManagersThreadTests, SleepsWhileNothingComesAndWakesForEveryProducer)
{
    auto manager = MakeManager();
    ASSERT_TRUE(WaitFor([] { return PerformanceManagersThread::IsRunning(); }));
    const auto switches = [] { return Velmora::Testing::VoluntarySwitchesOfThreads("PerformanceManagers"); };
    ASSERT_TRUE(WaitFor([&] { return switches().has_value(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    struct Producer
    {
        const char* mName;
        std::function<void()> mPush;
        std::function<bool()> mDrained;
    };
    AudioStatistics audio;
    RenderStatistics render;
    const Producer producers[] = {
        {"audio", [&] { manager->PushAudioStatistics(Block(3.0f, 480)); },
         [&] { return manager->CopyAudioHistory(&audio, 1) >= 1; }},
        {"render", [&] { manager->PushRenderStatistics(RenderStatistics{}); },
         [&] { return manager->CopyRenderHistory(&render, 1) >= 1; }},
        {"measure", [&] { manager->AddMeasure("Woken", "ms", 7); },
         [&]
         {
             std::array<char, 3> unit{};
             float value = 0.0f;
             return manager->GetNamedDataPoint("Woken", unit, &value) && value == 7.0f;
         }},
    };
    for (const Producer& producer : producers)
    {
        SCOPED_TRACE(producer.mName);
        const uint64_t passes = PerformanceManagersThread::GetPassCount();
        const uint64_t before = *switches();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Draining once per millisecond would have made some 200 passes.
        EXPECT_LE(PerformanceManagersThread::GetPassCount() - passes, 1u);
        EXPECT_LE(*switches() - before, 1u);
        producer.mPush();
        EXPECT_TRUE(WaitFor(producer.mDrained));
        // One empty pass after the drained one, then it sleeps again.
        EXPECT_TRUE(WaitFor(
            [&]
            {
                const uint64_t now = PerformanceManagersThread::GetPassCount();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return PerformanceManagersThread::GetPassCount() == now;
            }));
    }

    // Switching the statistics on fills the summary without a new record.
    manager->SetStatisticsEnabled(true);
    EXPECT_TRUE(WaitFor([&] { return manager->GetAudioStatistics().mMaximum[0] == 3.0f; }));
}

// A record from a real-time thread (the audio path) wakes nobody, so that thread makes no system
// call; the sleeping thread finds it at its time limit.
TEST(PerformanceManagersThreadTests, ARealtimePushWakesNobodyAndStillArrives)
{
    auto manager = MakeManager();
    ASSERT_TRUE(WaitFor([] { return PerformanceManagersThread::IsRunning(); }));
    ASSERT_TRUE(WaitFor(ThreadMakesNoPass));
    const uint64_t passes = PerformanceManagersThread::GetPassCount();
    std::thread audio(
        [&]
        {
            CLog::SetRealtimeThread(true);
            manager->PushAudioStatistics(Block(4.0f, 64));
            CLog::SetRealtimeThread(false);
        });
    audio.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(PerformanceManagersThread::GetPassCount(), passes) << "the push woke the thread";
    AudioStatistics audioRecord;
    EXPECT_TRUE(WaitFor([&] { return manager->CopyAudioHistory(&audioRecord, 1) >= 1; }));
    EXPECT_EQ(audioRecord.mProcessMs, 4.0f);
}

// A real-time producer faster than the thread's idle time limit (tiny blocks at a high rate, a host
// rendering as fast as it can) must lose nothing: the push that fills its ring to the wake count
// wakes the thread, long before that limit and with most of the ring still free.
TEST(PerformanceManagersThreadTests, ARealtimePushWakesTheThreadOnceItsRingFillsUp)
{
    auto manager = MakeManager();
    ASSERT_TRUE(WaitFor([] { return PerformanceManagersThread::IsRunning(); }));
    ASSERT_TRUE(WaitFor(ThreadMakesNoPass));
    const size_t wake = PerformanceManagerImpl::kRealtimeWakeRecords;
    ASSERT_LE(wake * 8, PerformanceManagerImpl::kRingSlots) << "room left for a thread kept from a processor";
    const auto pushFromAudio = [&](size_t inCount)
    {
        size_t refused = 0;
        std::thread audio(
            [&]
            {
                CLog::SetRealtimeThread(true);
                for (size_t index = 0; index < inCount; ++index)
                    refused += manager->PushAudioStatistics(Block(1.0f, 8, 192000.0f)) ? 0 : 1;
                CLog::SetRealtimeThread(false);
            });
        audio.join();
        return refused;
    };
    const uint64_t passes = PerformanceManagersThread::GetPassCount();
    EXPECT_EQ(pushFromAudio(wake - 1), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(PerformanceManagersThread::GetPassCount(), passes) << "a push below the wake count woke the thread";

    const auto lastPush = std::chrono::steady_clock::now();
    EXPECT_EQ(pushFromAudio(1), 0u);
    ASSERT_TRUE(WaitFor([&] { return !manager->HasPendingRecords(); }));
    // The idle limit is a second, and the thread went to sleep before the first push.
    EXPECT_LT(std::chrono::steady_clock::now() - lastPush, std::chrono::milliseconds(500))
        << "the ring waited for the thread's time limit";
}

// The draining thread on the audio thread's processor, as when a host's audio thread and it share
// one: an audio thread that pushes a block's record as fast as it can (a host rendering offline, a
// validator) keeps the processor, yet the ring refuses no record, and the recording holds every
// block's samples and time once the ring has drained.
TEST(PerformanceManagersThreadTests, OnTheAudioThreadsProcessorNoBlockIsRefusedOrLost)
{
    auto manager = MakeManager();
    ASSERT_TRUE(WaitFor([] { return PerformanceManagersThread::IsRunning(); }));
    const std::vector<int> drainers = Velmora::Testing::ThreadIdsNamed("PerformanceManagers");
    ASSERT_EQ(drainers.size(), 1u);
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    int processor = 0;
    while (!CPU_ISSET(processor, &all))
        ++processor;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    ASSERT_EQ(sched_setaffinity(drainers[0], sizeof(one), &one), 0);

    manager->StartRecording("one processor");
    constexpr size_t kBlocks = 200000;
    constexpr uint16_t kSamples = 64;
    constexpr float kTime = 0.25f;
    size_t refused = 0;
    std::thread audio(
        [&]
        {
            sched_setaffinity(0, sizeof(one), &one);
            CLog::SetRealtimeThread(true);
            for (size_t index = 0; index < kBlocks; ++index)
                refused += manager->PushAudioStatistics(Block(kTime, kSamples)) ? 0 : 1;
            CLog::SetRealtimeThread(false);
        });
    audio.join();
    sched_setaffinity(drainers[0], sizeof(all), &all);
    // The blocks folded last go out with the next block, once the ring has drained.
    ASSERT_TRUE(WaitFor([&] { return !manager->HasPendingRecords(); }));
    EXPECT_TRUE(manager->PushAudioStatistics(Block(kTime, kSamples)));
    manager->Flush();
    manager->StopRecording();
    EXPECT_EQ(refused, 0u);

    const nlohmann::json document = nlohmann::json::parse(manager->BuildDocument(IPerformanceManager::kDumpAudio));
    std::map<std::string, nlohmann::json> values;
    for (const auto& point : document.at("testSuites").at(0).at("tests").at(0).at("dataPoints"))
        values[point.at("name")] = point.at("values");
    const nlohmann::json& times = values.at("AudioProcessing:total time");
    const nlohmann::json& samples = values.at("AudioProcessing:NumSamples");
    double timeTotal = 0.0;
    for (const auto& time : times)
        timeTotal += time.get<double>();
    // One length throughout is written once.
    uint64_t sampleTotal = 0;
    for (const auto& length : samples)
        sampleTotal += length.get<uint64_t>();
    if (samples.size() == 1)
        sampleTotal *= times.size();
    EXPECT_EQ(sampleTotal, (kBlocks + 1) * kSamples);
    EXPECT_DOUBLE_EQ(timeTotal, static_cast<double>(kBlocks + 1) * kTime);
}

} // namespace
