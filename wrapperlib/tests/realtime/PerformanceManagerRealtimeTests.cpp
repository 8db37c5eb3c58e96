// The controller's performance manager is fed from the audio and render paths (block statistics,
// frame statistics, asynchronous engine loads): under the real-time guard it allocates, locks and
// writes nothing, even with its queues full.

#include "basictools/testing/RealtimeGuard.h"

#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Velmora::JuceVelmoraLib::Performance::PerformanceManagerImpl;
using Velmora::Testing::RealtimeGuard;

TEST(PerformanceManagerRealtime, PushesAndMeasuresAllocateLockAndWriteNothing)
{
    ASSERT_TRUE(RealtimeGuard::IsActive()) << "the counting replacements are not linked in";
    auto manager = std::make_unique<PerformanceManagerImpl>();
    Velmora::IPerformanceManager& performance = *manager;
    Velmora::RenderStatistics frame; // no GPU time: the one-off first-paint point stays out
    const std::string label(100, 'l');

    RealtimeGuard guard;
    bool capturing = false;
    for (size_t index = 0; index < 2 * PerformanceManagerImpl::kRingSlots; ++index) // past full too
    {
        capturing |= performance.IsAudioCaptureEnabled();
        performance.PushAudioStatistics(Velmora::AudioStatistics{});
        performance.PushRenderStatistics(frame);
        performance.AddMeasure(label, "ms", static_cast<int64_t>(index));
    }
    guard.Disarm();

    EXPECT_EQ(guard.GetAllocations(), 0u);
    EXPECT_EQ(guard.GetLocks(), 0u);
    EXPECT_EQ(guard.GetWrites(), 0u);
    EXPECT_TRUE(capturing);
    EXPECT_TRUE(manager->FindMeasure(label.substr(0, PerformanceManagerImpl::kLabelCapacity)).has_value());
}
