// The item a normalised value selects on a discrete parameter, as every action computes it.

#include "actions/ActionXmlHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using Velmora::WrapperLib::ActionXml::ItemIndexOf;

TEST(ActionItemIndex, TruncatesInSinglePrecisionWithinTheItems)
{
    const struct
    {
        float mValue;
        int64_t mCount;
        uint32_t mIndex;
    } cases[] = {
        {0.3f, 4, 1},
        {0.5f, 3, 1},
        {1.0f, 3, 2},
        {0.0f, 3, 0},
        // 0.7f × 10 is 6.99999988 in double precision but rounds to 7 in single precision.
        {0.7f, 10, 7},
        {0.49999997f, 2, 0},
        {1.5f, 4, 3},
        {-0.5f, 4, 0},
        {std::numeric_limits<float>::quiet_NaN(), 4, 0},
        {std::numeric_limits<float>::infinity(), 4, 3},
        {0.5f, 0, 0},
        {0.5f, -2, 0},
        {0.9f, 1, 0},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ItemIndexOf(testCase.mValue, testCase.mCount), testCase.mIndex)
            << testCase.mValue << " of " << testCase.mCount;
}
