#include "Params/EngineIdIndex.h"

#include "basictools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Velmora::WrapperLib;

TEST(EngineIdIndex, EntriesSurviveGrowthAndLaterBindingsReplace)
{
    EngineIdIndex index;
    EXPECT_FALSE(index.Find(0).has_value());
    // Spread and clustered ids, negative and extreme ones, well past several growths.
    for (int32_t i = 0; i < 1000; ++i)
        index.Set(i * 7919, static_cast<ParamId>(i));
    index.Set(-5, kInternalParamBit | 3);
    index.Set(std::numeric_limits<int32_t>::max(), 11);
    index.Set(std::numeric_limits<int32_t>::min(), 12);

    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(index.Find(i * 7919), static_cast<ParamId>(i)) << i;
    EXPECT_EQ(index.Find(-5), kInternalParamBit | 3);
    EXPECT_EQ(index.Find(std::numeric_limits<int32_t>::max()), 11u);
    EXPECT_EQ(index.Find(std::numeric_limits<int32_t>::min()), 12u);
    EXPECT_FALSE(index.Find(1).has_value());

    index.Set(7919, 500);
    EXPECT_EQ(index.Find(7919), 500u);
}

TEST(EngineIdIndex, LookUpsAllocateNothing)
{
    EngineIdIndex index;
    for (int32_t i = 0; i < 200; ++i)
        index.Set(i, static_cast<ParamId>(i));
    Velmora::Testing::AllocationCounter counter;
    size_t hits = 0;
    for (int32_t i = 0; i < 400; ++i)
        hits += index.Find(i).has_value() ? 1 : 0;
    EXPECT_EQ(hits, 200u);
    EXPECT_EQ(counter.GetAllocations(), 0u);
}
