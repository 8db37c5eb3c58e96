#include "VST3/PerformanceManagerImpl.h"

#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

using Velmora::JuceVelmoraLib::Performance::PerformanceManagerImpl;

namespace {

TEST(PerformanceManagerImpl, RecordsWithoutAllocatingAndCutsLongTexts)
{
    auto manager = std::make_unique<PerformanceManagerImpl>();
    const std::string longLabel(200, 'x');
    {
        Velmora::Testing::AllocationCounter counter;
        manager->RecordMeasure("Boot first message", "s", 1.5f);
        manager->AddMeasure("Audio Engine Creation", "ms", 42);
        manager->AddMeasure(longLabel, "milliseconds-and-more", 1);
        EXPECT_EQ(counter.GetAllocations(), 0u);
    }
    const auto measures = manager->GetMeasures();
    ASSERT_EQ(measures.size(), 3u);
    EXPECT_EQ(measures[0].mLabel, "Boot first message");
    EXPECT_EQ(measures[0].mUnit, "s");
    EXPECT_DOUBLE_EQ(measures[0].mValue, 1.5);
    EXPECT_DOUBLE_EQ(manager->FindMeasure("Audio Engine Creation")->mValue, 42.0);
    EXPECT_EQ(measures[2].mLabel, longLabel.substr(0, PerformanceManagerImpl::kLabelCapacity));
    EXPECT_EQ(measures[2].mUnit.size(), PerformanceManagerImpl::kUnitCapacity);
    EXPECT_FALSE(manager->FindMeasure("missing").has_value());
}

TEST(PerformanceManagerImpl, ParallelProducersKeepEveryRecordUpToTheCapacity)
{
    auto manager = std::make_unique<PerformanceManagerImpl>();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 100;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&manager, thread] {
            for (int index = 0; index < kPerThread; ++index)
                manager->AddMeasure("load " + std::to_string(thread), "ms", index);
        });
    for (auto& thread : threads)
        thread.join();

    const auto measures = manager->GetMeasures();
    EXPECT_EQ(measures.size(), PerformanceManagerImpl::kCapacity);
    EXPECT_EQ(manager->GetDroppedCount(), kThreads * kPerThread - PerformanceManagerImpl::kCapacity);
    for (const auto& measure : measures)
        EXPECT_EQ(measure.mLabel.rfind("load ", 0), 0u);
}

// The ring holds 4,096 records: the next is refused until they are taken, oldest first.
TEST(PerformanceManagerImpl, AudioStatisticsFillTheRingThenWait)
{
    auto manager = std::make_unique<PerformanceManagerImpl>();
    EXPECT_FALSE(manager->IsAudioRecordingEnabled());
    manager->SetAudioRecordingEnabled(true);
    EXPECT_TRUE(manager->IsAudioRecordingEnabled());
    Velmora::AudioStatisticsRecord record;
    for (size_t index = 0; index < PerformanceManagerImpl::kStatisticsCapacity; ++index)
    {
        record.mSamples = static_cast<uint16_t>(index);
        ASSERT_TRUE(manager->PushAudioStatistics(record)) << index;
    }
    EXPECT_FALSE(manager->PushAudioStatistics(record));
    const auto records = manager->TakeAudioStatistics();
    ASSERT_EQ(records.size(), PerformanceManagerImpl::kStatisticsCapacity);
    EXPECT_EQ(records.front().mSamples, 0u);
    EXPECT_EQ(records.back().mSamples, PerformanceManagerImpl::kStatisticsCapacity - 1);
    EXPECT_TRUE(manager->PushAudioStatistics(record));
    EXPECT_EQ(manager->TakeAudioStatistics().size(), 1u);
}

TEST(PerformanceManagerImpl, RecordingsDumpWhatTheOptionsSelect)
{
    auto manager = std::make_unique<PerformanceManagerImpl>();
    Velmora::Testing::LogCapture log;
    manager->StopRecording();
    EXPECT_TRUE(log.Contains("Stopped recording, but no recording was started."));
    manager->StartRecording("Take");
    EXPECT_TRUE(manager->IsAudioRecordingEnabled());
    Velmora::AudioStatisticsRecord record;
    record.mProcessMs = 1.5f;
    EXPECT_TRUE(manager->PushAudioStatistics(record));
    manager->StopRecording();
    EXPECT_FALSE(manager->IsAudioRecordingEnabled());
    manager->AddMeasure("Load", "ms", 12);
    manager->SetNamedDataPoint("cpu", 0.25f);
    EXPECT_EQ(manager->GetNamedDataPointValue("cpu"), 0.25f);
    EXPECT_EQ(manager->GetNamedDataPointValue("other"), std::nullopt);

    Velmora::Testing::TempFolder folder{"perf"};
    const std::string path = (folder.Path() / "logs" / "dump.json").string();
    Velmora::IPerformanceManager::DumpOptions options;
    options.mNamedDataPoints = false;
    ASSERT_TRUE(manager->Dump(path, options));
    const nlohmann::json dump = nlohmann::json::parse(std::ifstream(path));
    EXPECT_EQ(dump.at("recording"), "Take");
    EXPECT_EQ(dump.at("audio").size(), 1u);
    EXPECT_EQ(dump.at("measures").at(0).at("label"), "Load");
    EXPECT_FALSE(dump.contains("named_data_points"));

    options = {};
    options.mAudioStatistics = false;
    options.mMeasures = false;
    ASSERT_TRUE(manager->Dump(path, options));
    const nlohmann::json named = nlohmann::json::parse(std::ifstream(path));
    EXPECT_EQ(named.at("named_data_points").at("cpu"), 0.25f);
    EXPECT_FALSE(named.contains("audio"));
    manager->CleanNamedDataPoints();
    EXPECT_EQ(manager->GetNamedDataPointValue("cpu"), std::nullopt);
    std::ofstream(folder.Path() / "blocker") << "x";
    EXPECT_FALSE(manager->Dump((folder.Path() / "blocker" / "dump.json").string(), options));
}

} // namespace
