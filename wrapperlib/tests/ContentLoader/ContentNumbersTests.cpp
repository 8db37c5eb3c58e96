// Conversions of the contents-file reader at their edges.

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

    EXPECT_EQ(Numbers::NarrowToFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Numbers::NarrowToFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(Numbers::NarrowToFloat(0.5), 0.5f);
}

TEST(ContentNumbers, TextConversionsFollowTheCLibraryRules)
{
    const char* end = nullptr;
    const char* text = "  12.5abc";
    EXPECT_EQ(Numbers::ParseDouble(text, &end), 12.5);
    EXPECT_EQ(end, text + 6);
    text = "x";
    EXPECT_EQ(Numbers::ParseDouble(text, &end), 0.0);
    EXPECT_EQ(end, text);
    text = "0.25f, 1";
    EXPECT_EQ(Numbers::ParseFloat(text, &end), 0.25f);
    EXPECT_EQ(*end, 'f');
    text = "0x10";
    EXPECT_EQ(Numbers::ParseDouble(text, &end), 16.0);

    // An attribute value is a view into the file's text: the characters after it are not read.
    const std::string file = "0.59 1234 1e3x  7;abc -0.5";
    const struct
    {
        std::string_view mText;
        double mExpected;
    } views[] = {
        {std::string_view(file).substr(0, 3), 0.5},
        {std::string_view(file).substr(5, 2), 12.0},
        {std::string_view(file).substr(10, 3), 1000.0},
        {std::string_view(file).substr(14, 3), 7.0},
        {std::string_view(file).substr(18, 3), 0.0},
        {std::string_view(file).substr(22), -0.5},
        {std::string_view(), 0.0},
    };
    for (const auto& v : views)
        EXPECT_EQ(Numbers::ParseLeadingDouble(v.mText), v.mExpected) << v.mText;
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
