// Conversions of the contents-file reader at their edges (its texts are read by the C conversions,
// tested with them).

#include "VelmoraProcessor/ContentNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

namespace Numbers = Velmora::WrapperLib::ContentNumbers;

TEST(ContentNumbers, TruncationIsCheckedAtTheEdgesOf32Bits)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct
    {
        double mValue;
        std::optional<int32_t> mExpected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {2147483647.9, 2147483647},
        {2147483648.0, std::nullopt},
        {-2147483648.9, -2147483648},
        {-2147483649.0, std::nullopt},
        {1e300, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Numbers::TruncateToInt32(c.mValue), c.mExpected) << c.mValue;
}

TEST(ContentNumbers, DefaultFormatIsWhatAStreamWrites)
{
    for (const float value : {0.0f, 0.25f, 0.1f, -3.75f, 1e6f, 16777216.0f, 123456.7f, 1.5e-7f, 2.5e12f})
    {
        std::ostringstream stream;
        stream.imbue(std::locale::classic());
        stream << value;
        EXPECT_EQ(Numbers::FormatDefault(value), stream.str());
    }
    EXPECT_EQ(Numbers::FormatFixed(0.25, 6), "0.250000");
    EXPECT_EQ(Numbers::FormatFixed(-12.0, 0), "-12");
}
