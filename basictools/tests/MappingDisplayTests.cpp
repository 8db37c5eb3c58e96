#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"
#include "basictools/mapping/TablePotardMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Velmora::MappingTools;

TEST(MappingDisplay, FormatValueWithPrecision)
{
    struct Case
    {
        float value;
        int precision;
        std::string_view text;
    };
    const Case cases[] = {
        // A negative precision chooses the decimals from the magnitude.
        {0.5f, -1, "0.500"},
        {-0.5f, -1, "-0.500"},
        {5.0f, -1, "5.00"},
        {50.0f, -1, "50.0"},
        {-50.0f, -1, "-50.0"},
        {100.0f, -1, "100"},
        {1234.5f, -1, "1235"}, // halves round away from zero
        {0.0001f, -1, "0.00"},
        {0.0f, -1, "0.00"},
        {0.9999f, -1, "1.000"}, // decimals chosen before rounding
        // A given precision.
        {2.125f, 2, "2.13"}, // rounded first: plain "%.2f" would give 2.12
        {-2.125f, 2, "-2.13"},
        {3.14159f, 4, "3.1416"},
        {7.0f, 0, "7"},
        {1e6f, 1, "1000000.0"},
        // No negative zero.
        {-0.001f, 2, "0.00"},
        {-0.0004f, -1, "0.00"},
        {-0.0f, 1, "0.0"},
        {-0.4f, 0, "0"},
        {std::numeric_limits<float>::infinity(), 2, "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatValueWithPrecision(c.value, c.precision), c.text) << c.value << " at " << c.precision;
    // A precision beyond what a float can show is capped.
    EXPECT_EQ(FormatValueWithPrecision(0.5f, 1000000).size(), 34u);
}

TEST(MappingDisplay, ToMappedAndBackOnAnExponentialRange)
{
    const PotardMappingVariant cutoff = CreatePotardMapping(4, -1, 20.0f, 20000.0f, 6.0f, 0.5f);
    const double c = 1.0 / (std::exp(6.0) - 1.0);
    const auto inverse = [c](double y) { return std::log(y / c + 1.0) / 6.0; };

    EXPECT_NEAR(MappedToNormalized(cutoff, 1000.0f), inverse((1000.0 - 20.0) / 19980.0), 1e-5);
    EXPECT_FLOAT_EQ(MappedToNormalized(cutoff, 20.0f), 0.0f);
    EXPECT_FLOAT_EQ(MappedToNormalized(cutoff, 5.0f), 0.0f); // clamped into the range
    EXPECT_FLOAT_EQ(MappedToNormalized(cutoff, 20000.0f), 1.0f);
    EXPECT_FLOAT_EQ(MappedToNormalized(cutoff, 1e9f), 1.0f);
    EXPECT_NEAR(ToMapped(cutoff, 0.5f), 20.0f + 19980.0f * 0.0474258f, 0.01f);
    for (int i = 0; i <= 50; ++i)
    {
        const float x = static_cast<float>(i) / 50.0f;
        EXPECT_NEAR(MappedToNormalized(cutoff, ToMapped(cutoff, x)), x, 1e-4f) << x;
    }

    PotardMappingVariant flipped = cutoff;
    flipped.SetFlipped(true);
    EXPECT_FLOAT_EQ(ToMapped(flipped, 0.0f), 20000.0f);
    EXPECT_FLOAT_EQ(ToMapped(flipped, 1.0f), 20.0f);
    EXPECT_NEAR(MappedToNormalized(flipped, ToMapped(flipped, 0.3f)), 0.3f, 1e-4f);
}

TEST(MappingDisplay, ToMappedCases)
{
    const PotardMappingVariant linear = CreatePotardMapping(1, -1, 0.0f, 10.0f, 1.0f, 0.5f);
    PotardMappingVariant flipped = linear;
    flipped.SetFlipped(true);
    const PotardMappingVariant reversedRange = CreatePotardMapping(1, -1, 10.0f, 0.0f, 1.0f, 0.5f);
    const PotardMappingVariant empty = CreatePotardMapping(1, -1, 3.0f, 3.0f, 1.0f, 0.5f);
    const PotardMappingVariant semitones = CreatePotardMappingFromTag("semitone2freq", -1, 0.0f, 1.0f);
    const TablePotardMapping table({1.0f, 2.0f, 4.0f});
    const PotardMappingVariant custom(&table);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const PotardMappingVariant& mapping;
        float normalized;
        float mapped;
    };
    const Case cases[] = {
        {linear, 0.25f, 2.5f},  {linear, -1.0f, 0.0f},
        {linear, 2.0f, 10.0f},  {linear, nan, 0.0f},
        {flipped, 0.25f, 7.5f}, {reversedRange, 0.25f, 7.5f},
        {empty, 0.7f, 3.0f},    {semitones, 69.0f / 127.0f, 440.0f}, // own range: not scaled
        {custom, 0.25f, 1.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ToMapped(c.mapping, c.normalized), c.mapped) << c.normalized;

    EXPECT_FLOAT_EQ(MappedToNormalized(flipped, 7.5f), 0.25f);
    EXPECT_FLOAT_EQ(MappedToNormalized(reversedRange, 7.5f), 0.25f);
    EXPECT_FLOAT_EQ(MappedToNormalized(reversedRange, 12.0f), 0.0f); // clamped to the larger end
    EXPECT_FLOAT_EQ(MappedToNormalized(empty, 3.0f), 0.0f);
    EXPECT_NEAR(MappedToNormalized(semitones, 440.0f), 69.0f / 127.0f, 1e-6f);
    EXPECT_FLOAT_EQ(MappedToNormalized(custom, 3.0f), 0.75f);
    EXPECT_FLOAT_EQ(MappedToNormalized(linear, nan), 0.0f);
}

TEST(MappingDisplay, FineRemainder)
{
    PotardMappingVariant mapping = CreatePotardMapping(1, 1, 0.0f, 10.0f, 1.0f, 0.5f);
    mapping.SetPrecision(1, 3);
    EXPECT_NEAR(FineRemainder(mapping, 1.23456f), 1.235f - 1.2f, 1e-6f);
    EXPECT_NEAR(FineRemainder(mapping, -1.23456f), -1.235f + 1.2f, 1e-6f);
    mapping.SetPrecision(-1, -1);
    EXPECT_EQ(FineRemainder(mapping, 1.23456f), 0.0f);
    mapping.SetPrecision(0, -1);
    EXPECT_NEAR(FineRemainder(mapping, 1.23456f), 1.23f - 1.0f, 1e-6f);
}
