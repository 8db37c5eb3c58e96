#include "jucevelmoralib/src/declarative/Performance/RenderStatisticsSink.h"

#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Velmora::JuceVelmoraLib::Performance::PerformanceManagerImpl;
using Velmora::JuceVelmoraLib::Performance::RenderStatisticsSink;

TEST(RenderStatisticsSink, FramesBecomeRenderRecordsAndTheFirstPaint)
{
    auto manager = std::make_unique<PerformanceManagerImpl>();
    RenderStatisticsSink sink(*manager);
    EXPECT_TRUE(sink.PushOpenGLStatistics({4.5, 16.0}));
    manager->Flush();
    Velmora::RenderStatistics copied;
    ASSERT_EQ(manager->CopyRenderHistory(&copied, 1), 1u);
    EXPECT_EQ(copied.mColumns[0], 16.0f);
    EXPECT_EQ(copied.mColumns[1], 4.5f);
    EXPECT_EQ(copied.mColumns[6], 4.5f);
    EXPECT_TRUE(manager->GetNamedDataPointValue("First onscreen paint").has_value());
}

} // namespace
