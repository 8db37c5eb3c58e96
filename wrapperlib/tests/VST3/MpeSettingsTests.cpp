// The MPE settings the host's MIDI mapping follows, from their parameters' normalised values.

#include "VST3/MpeSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace Velmora::WrapperLib;

// Each value lands on its setting's range; a value that leaves the setting as it was reports no
// change, so that the host is not asked to read the mapping again for nothing.
TEST(MpeSettings, FollowsTheParametersWithinTheirRanges)
{
    MpeSettings mpe;
    EXPECT_FALSE(mpe.FollowEnabled(0.4f));
    EXPECT_TRUE(mpe.FollowEnabled(0.5f));
    EXPECT_TRUE(mpe.mEnabled);
    EXPECT_FALSE(mpe.FollowEnabled(1.0f));

    EXPECT_FALSE(mpe.FollowGlobalChannel(0.5f));
    EXPECT_TRUE(mpe.FollowGlobalChannel(0.6f));
    EXPECT_EQ(mpe.mGlobalChannel, 15);

    const struct
    {
        float mValue;
        int32_t mSlide;
        int32_t mNoteChannels;
    } cases[] = {{0.0f, 0, 1}, {0.1f, 12, 2}, {0.5f, 60, 8}, {0.9f, 108, 14}, {1.0f, 119, 15}, {-1.0f, 0, 1}};
    for (const auto& c : cases)
    {
        mpe.FollowSlideController(c.mValue);
        mpe.FollowNoteChannels(c.mValue);
        EXPECT_EQ(mpe.mSlideController, c.mSlide) << c.mValue;
        EXPECT_EQ(mpe.mNoteChannels, c.mNoteChannels) << c.mValue;
    }
    EXPECT_FALSE(mpe.FollowNoteChannels(-0.5f));
    EXPECT_TRUE(mpe.FollowSlideController(0.62f));
    EXPECT_EQ(mpe.mSlideController, 74);
}

// A value far outside 0..1 (a damaged preset or preferences file) still lands on the end of the range
// it points to; one that is not a number counts as 0.
TEST(MpeSettings, ValuesBeyondAnyRangeLandOnItsEnds)
{
    const struct
    {
        float mValue;
        int32_t mSlide;
        int32_t mNoteChannels;
    } cases[] = {{1.0e9f, 119, 15},
                 {std::numeric_limits<float>::infinity(), 119, 15},
                 {-1.0e9f, 0, 1},
                 {-std::numeric_limits<float>::infinity(), 0, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 0, 1}};
    for (const auto& c : cases)
    {
        MpeSettings mpe;
        mpe.FollowSlideController(c.mValue);
        mpe.FollowNoteChannels(c.mValue);
        EXPECT_EQ(mpe.mSlideController, c.mSlide) << c.mValue;
        EXPECT_EQ(mpe.mNoteChannels, c.mNoteChannels) << c.mValue;
    }
}
