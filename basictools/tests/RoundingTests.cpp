#include "basictools/stlutils/Rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

using namespace Velmora;

namespace {

struct RoundingCase
{
    double value;
    double halfAway;
    double halfEven;
};

// Halves of both signs, their neighbours, and the values the widgets meet (255 × 0.3, alpha steps).
constexpr RoundingCase kCases[] = {
    {0.5, 1.0, 0.0},
    {1.5, 2.0, 2.0},
    {2.5, 3.0, 2.0},
    {3.5, 4.0, 4.0},
    {-0.5, -1.0, -0.0},
    {-1.5, -2.0, -2.0},
    {-2.5, -3.0, -2.0},
    {76.5, 77.0, 76.0},
    {25.5, 26.0, 26.0},
    {127.5, 128.0, 128.0},
    {0.49999999999999994, 0.0, 0.0},
    {2.5000000000000004, 3.0, 3.0},
    {-7.3, -7.0, -7.0},
    {6.5, 7.0, 6.0},
    {0.0, 0.0, 0.0},
    {-0.0, -0.0, -0.0},
    {4503599627370495.5, 4503599627370496.0, 4503599627370496.0},
};

} // namespace

TEST(Rounding, HalvesGoAwayFromZeroOrToTheEvenNeighbour)
{
    for (const RoundingCase& c : kCases)
    {
        EXPECT_EQ(RoundHalfAway(c.value), c.halfAway) << c.value;
        EXPECT_EQ(RoundHalfEven(c.value), c.halfEven) << c.value;
        EXPECT_EQ(std::signbit(RoundHalfEven(c.value)), std::signbit(c.halfEven)) << c.value;
        // The same rule in single precision where the value is a float.
        const auto f = static_cast<float>(c.value);
        if (static_cast<double>(f) == c.value)
        {
            EXPECT_EQ(RoundHalfAway(f), static_cast<float>(c.halfAway)) << c.value;
            EXPECT_EQ(RoundHalfEven(f), static_cast<float>(c.halfEven)) << c.value;
        }
    }
    // 0.3 as a float times 255 is the half 76.5: the opacity byte of a 0.3 fill.
    EXPECT_EQ(255.0f * 0.3f, 76.5f);
    EXPECT_EQ(RoundHalfAway(255.0f * 0.3f), 77.0f);
    EXPECT_EQ(RoundHalfEven(255.0f * 0.3f), 76.0f);
}

TEST(Rounding, InfinitiesAndNaNPassThrough)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RoundHalfEven(inf), inf);
    EXPECT_EQ(RoundHalfEven(-inf), -inf);
    EXPECT_EQ(RoundHalfAway(inf), inf);
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(RoundHalfAway(std::numeric_limits<float>::quiet_NaN())));
}

// Halves go to even whatever rounding mode the host left the thread in.
TEST(Rounding, HalfEvenDoesNotFollowTheCurrentMode)
{
    const int before = std::fegetround();
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO})
    {
        ASSERT_EQ(std::fesetround(mode), 0);
        EXPECT_EQ(RoundHalfEven(2.5), 2.0) << mode;
        EXPECT_EQ(RoundHalfEven(-3.5), -4.0) << mode;
        EXPECT_EQ(RoundHalfEven(1.25), 1.0) << mode;
        EXPECT_EQ(RoundHalfAway(-2.5), -3.0) << mode;
    }
    std::fesetround(before);
}
