// The one reading of numbers: the C conversions exactly as the C library reads them in the "C"
// locale, and the whole-token reading with its named errors.

#include "basictools/stlutils/Numbers.h"

#include "basictools/CException.h"
#include "basictools/testing/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using Velmora::CNumber;
using Velmora::CReading;
using Velmora::NumberTextError;
using Velmora::WholeNumber;

namespace {

// A value as one text; reals with every digit their bits need.
template <class T> std::string Text(T inValue)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.17g", static_cast<double>(inValue));
        return buffer;
    }
    else
        return std::to_string(inValue);
}

// The value, or the exception's type and text, of one conversion.
template <class Convert> std::string Outcome(Convert&& inConvert)
{
    try
    {
        return Text(inConvert());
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

// A C reading as one text: value, characters taken, and "ERANGE" when C would set it.
template <class T> std::string Reading(const CReading<T>& inRead)
{
    return Text(inRead.mValue) + " " + std::to_string(inRead.mLength) + (inRead.mOutOfRange ? " ERANGE" : "");
}

// What the C library itself answers, in the same form (strtol and kin on a terminated copy).
template <class T> std::string CLibrary(const std::string& inText, int inBase = 10)
{
    errno = 0;
    char* end = nullptr;
    T value{};
    if constexpr (std::is_same_v<T, long>)
        value = std::strtol(inText.c_str(), &end, inBase);
    else if constexpr (std::is_same_v<T, long long>)
        value = std::strtoll(inText.c_str(), &end, inBase);
    else if constexpr (std::is_same_v<T, unsigned long>)
        value = std::strtoul(inText.c_str(), &end, inBase);
    else if constexpr (std::is_same_v<T, unsigned long long>)
        value = std::strtoull(inText.c_str(), &end, inBase);
    else if constexpr (std::is_same_v<T, float>)
        value = std::strtof(inText.c_str(), &end);
    else
        value = std::strtod(inText.c_str(), &end);
    const bool range = errno == ERANGE;
    errno = 0;
    return Text(value) + " " + std::to_string(end - inText.c_str()) + (range ? " ERANGE" : "");
}

} // namespace

// The C cases, one row per text: what each named mode answers.
TEST(Numbers, TheCConversionsAnswerAsC)
{
    struct Row
    {
        std::string_view mText;
        std::string mAtoi;   // CNumber<int>::Ato
        std::string mStrtol; // CNumber<long>::Strto in base 0: value and characters taken
        std::string mAtof;   // CNumber<double>::Ato
        std::string mStoi;   // CNumber<int>::Sto
        std::string mStof;   // CNumber<float>::Sto
    };
    const std::string noDigits = "invalid_argument ";
    const std::string range = "out_of_range ";
    const Row rows[] = {
        {"12abc", "12", "12 2", "12", "12", "12"},
        {"3.7", "3", "3 1", "3.7000000000000002", "3", "3.7000000476837158"},
        {"0x10", "0", "16 4", "16", "0", "16"},
        {"0x8", "0", "8 3", "8", "0", "8"},
        {"010", "10", "8 3", "10", "10", "10"},
        {"08", "8", "0 1", "8", "8", "8"},
        {"0x", "0", "0 1", "0", "0", "0"},
        {"inf", "0", "0 0", "inf", noDigits + "stoi", "inf"},
        {"-Infinity", "0", "0 0", "-inf", noDigits + "stoi", "-inf"},
        {"nan", "0", "0 0", "nan", noDigits + "stoi", "nan"},
        {"1e999", "1", "1 1", "inf", "1", range + "stof"},
        {"1e-40", "1", "1 1", "9.9999999999999993e-41", "1", range + "stof"},
        {"", "0", "0 0", "0", noDigits + "stoi", noDigits + "stof"},
        {" 8px", "8", "8 2", "8", "8", "8"},
        {"\t\n-", "0", "0 0", "0", noDigits + "stoi", noDigits + "stof"},
        {"+5", "5", "5 2", "5", "5", "5"},
        {"+-5", "0", "0 0", "0", noDigits + "stoi", noDigits + "stof"},
        {"  -0x1p3", "0", "-1 6", "-8", "0", "-8"},
        {"2147483647", "2147483647", "2147483647 10", "2147483647", "2147483647", "2147483648"},
        {"2147483648", "2147483647", "2147483648 10", "2147483648", range + "stoi", "2147483648"},
        {"-2147483649", "-2147483648", "-2147483649 11", "-2147483649", range + "stoi", "-2147483648"},
        {"99999999999999999999", "2147483647", "9223372036854775807 20 ERANGE", "1e+20", range + "stoi",
         "1.0000000200408773e+20"},
        {"1,5", "1", "1 1", "1", "1", "1"},
        {"$2", "0", "0 0", "0", noDigits + "stoi", noDigits + "stof"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE('"' + std::string(row.mText) + '"');
        EXPECT_EQ(Text(CNumber<int>::Ato(row.mText)), row.mAtoi);
        EXPECT_EQ(Reading(CNumber<long>::Strto(row.mText, 0)), row.mStrtol);
        EXPECT_EQ(Text(CNumber<double>::Ato(row.mText)), row.mAtof);
        EXPECT_EQ(Outcome([&] { return CNumber<int>::Sto(row.mText); }), row.mStoi);
        EXPECT_EQ(Outcome([&] { return CNumber<float>::Sto(row.mText); }), row.mStof);
    }

    // The standard conversions' other names and their index argument.
    size_t taken = 0;
    EXPECT_EQ(CNumber<double>::Sto(" 1e3x", &taken), 1000.0);
    EXPECT_EQ(taken, 4u);
    EXPECT_EQ(Outcome([] { return CNumber<double>::Sto("x"); }), "invalid_argument stod");
    EXPECT_EQ(Outcome([] { return CNumber<double>::Sto("1e400"); }), "out_of_range stod");
    EXPECT_EQ(Outcome([] { return CNumber<long>::Sto("z"); }), "invalid_argument stol");
    EXPECT_EQ(Outcome([] { return CNumber<unsigned long>::Sto("ff", nullptr, 16); }), "255");
    EXPECT_EQ(Outcome([] { return CNumber<unsigned long>::Sto("-1"); }), "18446744073709551615");
    EXPECT_EQ(Outcome([] { return CNumber<long long>::Sto("9223372036854775808"); }), "out_of_range stoll");
    EXPECT_EQ(Outcome([] { return CNumber<unsigned long long>::Sto(""); }), "invalid_argument stoull");
    // A base C does not have converts nothing.
    EXPECT_FALSE(CNumber<long>::Strto("12", 1));
    EXPECT_FALSE(CNumber<long>::Strto("12", 37));
    // An attribute value is a view into the file's text: the characters after it are not read.
    const std::string_view file = "0.59 1234 1e3x  7;abc -0.5 0x1p4 12345";
    const std::pair<std::string_view, double> views[] = {
        {file.substr(0, 3), 0.5},   {file.substr(5, 2), 12.0}, {file.substr(10, 3), 1000.0},
        {file.substr(10, 2), 1.0},  {file.substr(14, 3), 7.0}, {file.substr(18, 3), 0.0},
        {file.substr(22, 4), -0.5}, {file.substr(27, 4), 1.0}, {std::string_view(), 0.0},
    };
    for (const auto& [text, value] : views)
        EXPECT_EQ(CNumber<double>::Ato(text), value) << '"' << text << '"';
    EXPECT_EQ(CNumber<int>::Ato(file.substr(33, 2)), 12);
    EXPECT_EQ(Reading(CNumber<long>::Strto(file.substr(27, 2), 0)), "0 1");
    // A float given as atof is the double narrowed, infinities beyond the float range.
    EXPECT_EQ(Velmora::NarrowToFloat(CNumber<double>::Ato("1e300")), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Velmora::NarrowToFloat(CNumber<double>::Ato("-1e300")), -std::numeric_limits<float>::infinity());
}

// On every text, in every base, the same value, characters taken and ERANGE as the C library; the
// standard conversions' answers as the standard library's.
TEST(Numbers, TheCConversionsAgreeWithTheLibrariesOnEveryText)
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
        "\v\f\r\n3",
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
        "1e+5x",
        "0x1A",
        "0X1p3",
        "0x1P-2",
        "0x.8",
        "0x1p",
        "-0x",
        "0x",
        "0xg",
        "1x",
        "inf",
        "INF",
        "infin",
        "-infinity",
        "nan",
        "NaN(1)",
        "nan(ab_9)x",
        "nan(",
        "nan(a b)",
        "9007199254740993",
        "123456789012345678901234567890",
        "340282366920938463463374607431768211456",
        "18446744073709551615",
        "18446744073709551616",
        "-18446744073709551615",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "0.000001",
        "16777217",
        "zz",
        "Zz9",
        "0777",
        "0b101",
        std::string("0.") + std::string(330, '0') + "1",
        std::string("0.") + std::string(310, '0') + "5",
        std::string("0.") + std::string(40, '0') + "1",
        "1" + std::string(400, '0'),
        "1" + std::string(40, '0'),
        "2.2250738585072011e-308",
        "0.00000000000000000000000000000000000001175494",
        "1e-45",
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
        std::snprintf(buffer, sizeof(buffer), "%a", value);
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
    // Short texts of the characters numbers are made of, in any order.
    const std::string alphabet = " +-0123456789xXeEpP.aAfFzinINf(";
    for (int i = 0; i < 3000; ++i)
    {
        std::string text;
        const size_t length = random() % 7;
        for (size_t c = 0; c < length; ++c)
            text.push_back(alphabet[random() % alphabet.size()]);
        texts.push_back(text);
    }

    for (const std::string& text : texts)
    {
        SCOPED_TRACE('"' + text + '"');
        EXPECT_EQ(Reading(CNumber<double>::Strto(text)), CLibrary<double>(text));
        EXPECT_EQ(Reading(CNumber<float>::Strto(text)), CLibrary<float>(text));
        for (const int base : {0, 10, 16, 8, 2, 36})
        {
            EXPECT_EQ(Reading(CNumber<long>::Strto(text, base)), CLibrary<long>(text, base)) << "base " << base;
            EXPECT_EQ(Reading(CNumber<unsigned long>::Strto(text, base)), CLibrary<unsigned long>(text, base))
                << "base " << base;
        }
        EXPECT_EQ(Reading(CNumber<long long>::Strto(text, 0)), CLibrary<long long>(text, 0));
        EXPECT_EQ(Reading(CNumber<unsigned long long>::Strto(text, 0)), CLibrary<unsigned long long>(text, 0));

        EXPECT_EQ(Outcome([&] { return CNumber<int>::Sto(text); }), Outcome([&] { return std::stoi(text); }));
        EXPECT_EQ(Outcome([&] { return CNumber<long>::Sto(text, nullptr, 16); }),
                  Outcome([&] { return std::stol(text, nullptr, 16); }));
        EXPECT_EQ(Outcome([&] { return CNumber<unsigned long>::Sto(text, nullptr, 16); }),
                  Outcome([&] { return std::stoul(text, nullptr, 16); }));
        EXPECT_EQ(Outcome([&] { return CNumber<float>::Sto(text); }), Outcome([&] { return std::stof(text); }));
        EXPECT_EQ(Outcome([&] { return CNumber<double>::Sto(text); }), Outcome([&] { return std::stod(text); }));
        EXPECT_EQ(Text(CNumber<double>::Ato(text)), Text(std::atof(text.c_str())));
        // atoi's overflow aside, which C leaves undefined.
        const long wide = std::strtol(text.c_str(), nullptr, 10);
        if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
            EXPECT_EQ(CNumber<int>::Ato(text), std::atoi(text.c_str()));
    }
}

TEST(Numbers, AHostLocaleWithADecimalCommaChangesNothing)
{
    Velmora::Testing::DecimalCommaLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma can be made here (localedef)";
    // The locale is in force: the C library now reads the comma, the standard conversion stops at
    // the point.
    EXPECT_EQ(std::strtod("0,25", nullptr), 0.25);
    EXPECT_EQ(std::stod("0.25"), 0.0);

    EXPECT_EQ(CNumber<double>::Sto("0.25"), 0.25);
    EXPECT_EQ(CNumber<float>::Sto("0.25"), 0.25f);
    EXPECT_EQ(CNumber<double>::Ato("1.5e2"), 150.0);
    EXPECT_EQ(CNumber<double>::Ato("  -0x1.8p1"), -3.0);
    EXPECT_EQ(Reading(CNumber<double>::Strto("0,25")), "0 1");
    EXPECT_EQ(WholeNumber<float>::Value("0.25"), 0.25f);
    EXPECT_EQ(WholeNumber<double>::Value("-1.5e2"), -150.0);
    EXPECT_EQ(WholeNumber<float>::Value("0,25"), std::nullopt);
}

TEST(Numbers, ConversionsLeaveErrnoAsTheCallerHadIt)
{
    errno = EDOM;
    EXPECT_EQ(Outcome([] { return CNumber<double>::Sto("1e999"); }), "out_of_range stod");
    EXPECT_TRUE(CNumber<long>::Strto("99999999999999999999").mOutOfRange);
    EXPECT_EQ(CNumber<double>::Ato("1e-400"), 0.0);
    EXPECT_EQ(errno, EDOM);
    errno = 0;
}

namespace {

// A whole reading as one text: the value, or which error.
template <class T> std::string Whole(std::string_view inText, int inBase = 10)
{
    const auto read = WholeNumber<T>::Read(inText, inBase);
    switch (read.mError)
    {
    case NumberTextError::kNone:
        if constexpr (std::is_floating_point_v<T>)
            return std::to_string(static_cast<double>(read.mValue));
        else
            return std::to_string(read.mValue);
    case NumberTextError::kNotANumber:
        return "not a number";
    case NumberTextError::kOutOfRange:
        return "out of range";
    }
    return "?";
}

} // namespace

TEST(Numbers, TheWholeReadingTakesTheWholeTextOrNothing)
{
    struct Case
    {
        std::string_view mText;
        std::string mInt;
        std::string mUnsigned;
        std::string mFloat;
    };
    const std::string bad = "not a number";
    const std::string range = "out of range";
    const Case cases[] = {
        {"12", "12", "12", "12.000000"},
        {" 12\t", "12", "12", "12.000000"},
        {"+7", "7", "7", "7.000000"},
        {"-7", "-7", range, "-7.000000"},
        {"-0", "0", "0", "-0.000000"},
        {"0", "0", "0", "0.000000"},
        {"007", "7", "7", "7.000000"},
        {"", bad, bad, bad},
        {"  ", bad, bad, bad},
        {"abc", bad, bad, bad},
        {"12abc", bad, bad, bad},
        {"1 2", bad, bad, bad},
        {"+-1", bad, bad, bad},
        {"--1", bad, bad, bad},
        {"-", bad, bad, bad},
        {"0x10", bad, bad, bad},
        {"2147483647", "2147483647", "2147483647", "2147483648.000000"},
        {"2147483648", range, "2147483648", "2147483648.000000"},
        {"-2147483648", "-2147483648", range, "-2147483648.000000"},
        {"-2147483649", range, range, "-2147483648.000000"},
        {"4294967296", range, range, "4294967296.000000"},
        {"99999999999999999999999", range, range, "99999997781963083612160.000000"},
        {"2.5", bad, bad, "2.500000"},
        {"-.5", bad, bad, "-0.500000"},
        {"5.", bad, bad, "5.000000"},
        {"1e3", bad, bad, "1000.000000"},
        {"2,5", bad, bad, bad},
        {"1e39", bad, bad, range},
        {"inf", bad, bad, bad},
        {"nan", bad, bad, bad},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE('"' + std::string(c.mText) + '"');
        EXPECT_EQ(Whole<int32_t>(c.mText), c.mInt);
        EXPECT_EQ(Whole<uint32_t>(c.mText), c.mUnsigned);
        EXPECT_EQ(Whole<float>(c.mText), c.mFloat);
    }
    // The ends of the widest types and of the narrow ones.
    EXPECT_EQ(Whole<int64_t>("-9223372036854775808"), "-9223372036854775808");
    EXPECT_EQ(Whole<int64_t>("9223372036854775808"), range);
    EXPECT_EQ(Whole<uint64_t>("18446744073709551615"), "18446744073709551615");
    EXPECT_EQ(Whole<uint8_t>("255"), "255");
    EXPECT_EQ(Whole<uint8_t>("256"), range);
    EXPECT_EQ(Whole<int8_t>("-128"), "-128");
    EXPECT_EQ(Whole<double>("1e39"), "999999999999999939709166371603178586112.000000");

    // Bases as C chooses them, the whole text still the number.
    const std::pair<std::pair<std::string_view, int>, std::string> bases[] = {
        {{"ff", 16}, "255"}, {{"0xff", 16}, "255"}, {{"0XFF", 16}, "255"}, {{"-0x10", 16}, "-16"},
        {{"0x1F", 0}, "31"}, {{"017", 0}, "15"},    {{"0", 0}, "0"},       {{"19", 0}, "19"},
        {{"08", 0}, bad},    {{"0x", 0}, bad},      {{"0xg", 16}, bad},    {{"12", 8}, "10"},
    };
    for (const auto& [text, value] : bases)
        EXPECT_EQ(Whole<int32_t>(text.first, text.second), value) << '"' << text.first << "\" base " << text.second;
}

TEST(Numbers, TheLeadingWholeReadingTakesTheNumberATextStartsWith)
{
    const auto leading = [](std::string_view inText)
    {
        size_t length = 99;
        const auto read = WholeNumber<double>::Leading(inText, length);
        return (read                                          ? Text(read.mValue)
                : read.mError == NumberTextError::kOutOfRange ? "range"
                                                              : "none") +
               " " + std::to_string(length);
    };
    const std::pair<std::string_view, std::string> cases[] = {
        {"12,3", "12 2"}, {"-1.5e3)", "-1500 6"}, {"+2", "2 2"},     {".5x", "0.5 2"},
        {"1e+", "1 1"},   {"1e400,", "range 5"},  {"inf", "none 0"}, {"0x10", "0 1"},
        {" 1", "none 0"}, {"-", "none 0"},        {"+-1", "none 0"}, {"", "none 0"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(leading(text), expected) << '"' << text << '"';
    size_t length = 0;
    EXPECT_EQ(WholeNumber<int>::Leading("-2147483649)", length).mError, NumberTextError::kOutOfRange);
    EXPECT_EQ(WholeNumber<int>::Leading("77.5", length).mValue, 77);
    EXPECT_EQ(length, 2u);
}

TEST(Numbers, TheWholeReadingNamesWhatWasReadAndTheText)
{
    EXPECT_EQ(WholeNumber<int32_t>::Parse(" 42 ", "attribute nb-keys"), 42);
    EXPECT_FLOAT_EQ(WholeNumber<float>::Parse("0.5", "attribute shift"), 0.5f);

    const std::pair<std::string, std::string> failures[] = {
        {"abc", "attribute nb-keys of <keyboard>: \"abc\" is not a whole number"},
        {"", "attribute nb-keys of <keyboard>: \"\" is not a whole number"},
        {"12abc", "attribute nb-keys of <keyboard>: \"12abc\" is not a whole number"},
        {"3000000000", "attribute nb-keys of <keyboard>: \"3000000000\" is out of range (-2147483648 to 2147483647)"},
    };
    for (const auto& [text, expected] : failures)
    {
        int line = 0;
        try
        {
            line = __LINE__ + 1;
            WholeNumber<int32_t>::Parse(text, "attribute nb-keys of <keyboard>");
            ADD_FAILURE() << "nothing thrown for \"" << text << '"';
        }
        catch (const Velmora::CException& error)
        {
            EXPECT_EQ(error.GetText(), expected);
            // Located where the number was asked for, not inside the parser.
            EXPECT_EQ(error.GetLocation(), "basictools/tests/NumbersTests");
            EXPECT_EQ(error.GetLine(), line);
        }
    }
    try
    {
        WholeNumber<float>::Parse("1,5", "the gain field");
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const Velmora::CException& error)
    {
        EXPECT_EQ(error.GetText(), "the gain field: \"1,5\" is not a number");
    }
}

TEST(Numbers, DecimalDigitsAreReadOnlyWhenTheWholeTextIsDigits)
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
        EXPECT_EQ(Velmora::ReadDecimalDigits(c.mText, c.mMaxDigits), c.mValue) << c.mText;

    double value = 0.0;
    EXPECT_TRUE(Velmora::ParseShortDecimal("-12.25", value));
    EXPECT_EQ(value, -12.25);
    for (const std::string_view text : {"1e3", " 1", "+1", "1.5x", "", "0x1"})
        EXPECT_FALSE(Velmora::ParseShortDecimal(text, value)) << text;
}
