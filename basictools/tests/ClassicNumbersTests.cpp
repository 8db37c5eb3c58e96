// Real numbers read as the standard conversions read them in the "C" locale, whatever the host's locale.

#include "basictools/stlutils/ClassicNumbers.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace Numbers = Velmora::ClassicNumbers;

namespace {

// The value, or the exception's type and text, of one conversion.
template <class Convert> std::string Outcome(Convert&& inConvert, const std::string& inText)
{
    try
    {
        return std::to_string(inConvert(inText));
    }
    catch (const std::invalid_argument& error)
    {
        return std::string("invalid_argument ") + error.what();
    }
    catch (const std::out_of_range& error)
    {
        return std::string("out_of_range ") + error.what();
    }
}

} // namespace

TEST(ClassicNumbers, ReadsAsTheStandardConversionsDo)
{
    // In the "C" locale the two must agree on every text: prefix rules, bases, special values, range.
    for (const std::string text :
         {"12.5", " \t+12.5px", "-0.25",  "1e3", "0x10", "0x1p3", ".5", "5.", "inf", "-nan", "1e-400",
          "1e39", "1e309",      "-1e309", "",    " ",    "abc",   "+",  "e5", "$2",  "'1'"})
    {
        EXPECT_EQ(Outcome(Numbers::StringToDouble, text),
                  Outcome([](const std::string& inText) { return std::stod(inText); }, text))
            << '"' << text << '"';
        EXPECT_EQ(Outcome(Numbers::StringToFloat, text),
                  Outcome([](const std::string& inText) { return std::stof(inText); }, text))
            << '"' << text << '"';
    }
    EXPECT_EQ(Outcome(Numbers::StringToDouble, "x"), "invalid_argument stod");
    EXPECT_EQ(Outcome(Numbers::StringToFloat, "1e39"), "out_of_range stof");

    // The caller's errno survives a conversion.
    errno = EDOM;
    EXPECT_EQ(Outcome(Numbers::StringToDouble, "1e999"), "out_of_range stod");
    EXPECT_EQ(errno, EDOM);

    const char* text = "  2.5rest";
    const char* end = nullptr;
    EXPECT_EQ(Numbers::ParseDouble(text, &end), 2.5);
    EXPECT_STREQ(end, "rest");
    EXPECT_EQ(Numbers::ParseFloat("none", &end), 0.0f);
    EXPECT_STREQ(end, "none");
}

// ParseDouble and ParseFloat read plain decimals on a shorter path than the C conversion; on every
// text they must still give the C conversion's bits, end position and errno.
TEST(ClassicNumbers, ParseReadsEveryTextAsTheCConversion)
{
    std::vector<std::string> texts = {
        "0.5",
        "-0",
        "-0.0",
        "0",
        "007",
        "1",
        "5.",
        ".5",
        "-.5",
        "1.",
        "-",
        ".",
        "-.",
        "",
        " 1.5",
        "\t2",
        "+1.5",
        "1.5abc",
        "1.5.5",
        "2.5,3",
        "1f",
        "0.1",
        "3.14159265358979323846264338327950288",
        "1e5",
        "1.5E-3",
        "1e",
        "1e+",
        "0x1A",
        "0X1p3",
        "-0x",
        "0x",
        "1x",
        "inf",
        "-infinity",
        "nan",
        "nan(1)",
        "9007199254740993",
        "123456789012345678901234567890",
        "340282366920938463463374607431768211456",
        "0.000001",
        "16777217",
        std::string("0.") + std::string(330, '0') + "1",
        std::string("0.") + std::string(310, '0') + "5",
        std::string("0.") + std::string(40, '0') + "1",
        "1" + std::string(400, '0'),
        "1" + std::string(40, '0'),
        "2.2250738585072011e-308",
        "0.00000000000000000000000000000000000001175494",
    };
    std::mt19937_64 random(20261219);
    for (int i = 0; i < 500; ++i)
    {
        double value = 0.0;
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof(value));
        if (!std::isfinite(value))
            continue;
        char buffer[400];
        std::snprintf(buffer, sizeof(buffer), "%.17f", value);
        texts.emplace_back(buffer);
        std::snprintf(buffer, sizeof(buffer), "%.6f", std::fmod(value, 1e7));
        texts.emplace_back(buffer);
    }
    // Short decimals, the common case, around the digit counts and powers each type holds exactly.
    for (int i = 0; i < 2000; ++i)
    {
        const int digitCount = 1 + static_cast<int>(random() % 24);
        std::string text = random() % 2 == 0 ? "-" : "";
        std::string digits;
        for (int d = 0; d < digitCount; ++d)
            digits.push_back(static_cast<char>('0' + random() % 10));
        const size_t point = random() % (digits.size() + 1);
        texts.push_back(text + digits.substr(0, point) + "." + digits.substr(point));
        texts.push_back(text + digits);
    }
    for (const char* text : {"16777215", "16777216", "1677721.7", "9007199254740991", "9007199254740992",
                             "0.0000000001", "0.00000000001", "1.0000000000000000000001", "0.3", "-0.1"})
        texts.emplace_back(text);

    for (const std::string& text : texts)
    {
        errno = 0;
        char* cEnd = nullptr;
        const double cDouble = std::strtod(text.c_str(), &cEnd);
        const int cDoubleErrno = errno;
        errno = 0;
        const char* end = nullptr;
        const double ourDouble = Numbers::ParseDouble(text.c_str(), &end);
        EXPECT_EQ(errno, cDoubleErrno) << '"' << text << '"';
        EXPECT_EQ(end, cEnd) << '"' << text << '"';
        EXPECT_EQ(std::memcmp(&ourDouble, &cDouble, sizeof(double)), 0) << '"' << text << '"';

        errno = 0;
        const float cFloat = std::strtof(text.c_str(), &cEnd);
        const int cFloatErrno = errno;
        errno = 0;
        const float ourFloat = Numbers::ParseFloat(text.c_str(), &end);
        EXPECT_EQ(errno, cFloatErrno) << '"' << text << '"';
        EXPECT_EQ(end, cEnd) << '"' << text << '"';
        EXPECT_EQ(std::memcmp(&ourFloat, &cFloat, sizeof(float)), 0) << '"' << text << '"';
    }
}

TEST(ClassicNumbers, AHostLocaleWithADecimalCommaChangesNothing)
{
    // A locale whose decimal separator is a comma, built for this test only.
    Velmora::Testing::TempFolder folder("locale");
    {
        std::ofstream definition(folder / "comma.def");
        definition << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    }
    const std::string command = "localedef -c -i '" + (folder / "comma.def").string() + "' '" +
                                (folder / "comma").string() + "' >/dev/null 2>&1";
    // localedef fails on the categories the definition leaves out, yet writes the one it has.
    [[maybe_unused]] const int status = std::system(command.c_str());
    if (::setenv("LOCPATH", folder.Path().c_str(), 1) != 0 || std::setlocale(LC_NUMERIC, "comma") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma can be made here (localedef)";

    const double hostRead = std::stod("0.25");
    const double ourRead = Numbers::StringToDouble("0.25");
    const float ourFloat = Numbers::StringToFloat("0.25");
    const char* end = nullptr;
    const double parsed = Numbers::ParseDouble("1.5", &end);
    std::setlocale(LC_NUMERIC, "C");

    EXPECT_EQ(hostRead, 0.0); // what the host's locale does to the standard conversion
    EXPECT_EQ(ourRead, 0.25);
    EXPECT_EQ(ourFloat, 0.25f);
    EXPECT_EQ(parsed, 1.5);
}

TEST(ClassicNumbers, DecimalDigitsAreReadOnlyWhenTheWholeTextIsDigits)
{
    struct Case
    {
        std::string_view mText;
        size_t mMaxDigits;
        std::optional<int32_t> mValue;
    };
    const Case cases[] = {
        {"0", 3, 0},
        {"007", 3, 7},
        {"129", 3, 129},
        {"1234", 3, std::nullopt},
        {"999999999", 9, 999999999},
        {"1234567890", 10, std::nullopt}, // past nine digits a value may not fit
        {"", 3, std::nullopt},
        {"-1", 3, std::nullopt},
        {"+1", 3, std::nullopt},
        {" 1", 3, std::nullopt},
        {"1.5", 3, std::nullopt},
        {"1a", 3, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Numbers::ReadDecimalDigits(c.mText, c.mMaxDigits), c.mValue) << c.mText;
}
