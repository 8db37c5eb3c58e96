// The controller's performance manager records from the audio path (asynchronous engine loads):
// under the real-time guard it allocates, locks and writes nothing.

#include "basictools/testing/RealtimeGuard.h"

#include "VST3/PerformanceManagerImpl.h"

#include <gtest/gtest.h>

#include <memory>

using Velmora::JuceVelmoraLib::Performance::PerformanceManagerImpl;
using Velmora::Testing::RealtimeGuard;

TEST(PerformanceManagerRealtime, RecordingAllocatesLocksAndWritesNothing)
{
    ASSERT_TRUE(RealtimeGuard::IsActive()) << "the counting replacements are not linked in";
    auto manager = std::make_unique<PerformanceManagerImpl>();
    Velmora::IPerformanceManager& performance = *manager;

    RealtimeGuard guard;
    for (int index = 0; index < 300; ++index) // beyond the capacity too
        performance.AddMeasure("Async engine load with a label longer than a record keeps", "ms", index);
    manager->RecordMeasure("Boot first message", "s", 0.5f);
    const bool recording = performance.IsAudioRecordingEnabled();
    for (int index = 0; index < 5000; ++index) // the statistics ring too, full at the end
        performance.PushAudioStatistics(Velmora::AudioStatisticsRecord{});
    guard.Disarm();

    EXPECT_EQ(guard.GetAllocations(), 0u);
    EXPECT_EQ(guard.GetLocks(), 0u);
    EXPECT_EQ(guard.GetWrites(), 0u);
    EXPECT_EQ(manager->GetMeasures().size(), PerformanceManagerImpl::kCapacity);
    EXPECT_EQ(manager->GetDroppedCount(), 301u - PerformanceManagerImpl::kCapacity);
    EXPECT_FALSE(recording);
    EXPECT_EQ(manager->TakeAudioStatistics().size(), PerformanceManagerImpl::kStatisticsCapacity);
}
