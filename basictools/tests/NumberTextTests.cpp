// The one number reading of files and fields: the whole text, classic notation, a named error.

#include "basictools/stlutils/NumberText.h"

#include "basictools/CException.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <utility>

using Velmora::NumberTextError;
using Velmora::ParseNumber;
using Velmora::ReadNumberText;

namespace {

// A reading as one text: the value, or which error.
template <class T> std::string Outcome(std::string_view inText, int inBase = 10)
{
    const auto read = ReadNumberText<T>(inText, inBase);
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

struct Case
{
    std::string_view mText;
    std::string mInt;
    std::string mUnsigned;
    std::string mFloat;
};

} // namespace

TEST(NumberText, ReadsTheWholeTextOrNothing)
{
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
        EXPECT_EQ(Outcome<int32_t>(c.mText), c.mInt) << '"' << c.mText << '"';
        EXPECT_EQ(Outcome<uint32_t>(c.mText), c.mUnsigned) << '"' << c.mText << '"';
        EXPECT_EQ(Outcome<float>(c.mText), c.mFloat) << '"' << c.mText << '"';
    }
    // The ends of the widest types and of the narrow ones.
    EXPECT_EQ(Outcome<int64_t>("-9223372036854775808"), "-9223372036854775808");
    EXPECT_EQ(Outcome<int64_t>("9223372036854775808"), range);
    EXPECT_EQ(Outcome<uint64_t>("18446744073709551615"), "18446744073709551615");
    EXPECT_EQ(Outcome<uint8_t>("255"), "255");
    EXPECT_EQ(Outcome<uint8_t>("256"), range);
    EXPECT_EQ(Outcome<int8_t>("-128"), "-128");
    EXPECT_EQ(Outcome<double>("1e39"), "999999999999999939709166371603178586112.000000");
}

TEST(NumberText, ReadsTheBaseAskedFor)
{
    struct BaseCase
    {
        std::string_view mText;
        int mBase;
        std::string mValue;
    };
    const BaseCase cases[] = {
        {"ff", 16, "255"},
        {"0xff", 16, "255"},
        {"0XFF", 16, "255"},
        {"-0x10", 16, "-16"},
        {"0x1F", 0, "31"},
        {"017", 0, "15"},
        {"0", 0, "0"},
        {"19", 0, "19"},
        {"08", 0, "not a number"},
        {"0x", 0, "not a number"},
        {"0xg", 16, "not a number"},
        {"12", 8, "10"},
    };
    for (const BaseCase& c : cases)
        EXPECT_EQ(Outcome<int32_t>(c.mText, c.mBase), c.mValue) << '"' << c.mText << "\" base " << c.mBase;
}

TEST(NumberText, DecimalsAreReadTheSameInAnyLocale)
{
    // A host may switch the C locale to one whose decimal separator is a comma: one built here.
    Velmora::Testing::TempFolder folder("locale");
    {
        std::ofstream definition(folder / "comma.def");
        definition << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    }
    const std::string command = "localedef -c -i '" + (folder / "comma.def").string() + "' '" +
                                (folder / "comma").string() + "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    if (::setenv("LOCPATH", folder.Path().c_str(), 1) != 0 || std::setlocale(LC_NUMERIC, "comma") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma can be made here (localedef)";
    // The locale is in force: the C library now reads the comma.
    const std::string decimalPoint = std::localeconv()->decimal_point;
    const double cRead = std::strtod("0,25", nullptr);
    const auto point = Velmora::ReadNumber<float>("0.25");
    const auto exponent = Velmora::ReadNumber<double>("-1.5e2");
    const auto comma = Velmora::ReadNumber<float>("0,25");
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(decimalPoint, ",");
    EXPECT_EQ(cRead, 0.25);
    EXPECT_EQ(point, 0.25f);
    EXPECT_EQ(exponent, -150.0);
    EXPECT_EQ(comma, std::nullopt);
}

TEST(NumberText, TheLeadingReadingTakesBlanksASignAndDigits)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"8 steps", "8"}, {" -12px", " -12"}, {"3b", "3"},  {"px", ""},
        {"", ""},         {"+", "+"},         {"1.5", "1"}, {"0x1A", "0"},
    };
    for (const auto& [text, leading] : cases)
        EXPECT_EQ(Velmora::LeadingWholeNumber(text), leading) << '"' << text << '"';
    EXPECT_EQ(Velmora::ReadNumber<int>(Velmora::LeadingWholeNumber("8 steps")), 8);
    EXPECT_EQ(Velmora::ReadNumber<int>(Velmora::LeadingWholeNumber("steps")), std::nullopt);
}

TEST(NumberText, ParseNamesWhatWasReadAndTheText)
{
    EXPECT_EQ(ParseNumber<int32_t>(" 42 ", "attribute nb-keys"), 42);
    EXPECT_FLOAT_EQ(ParseNumber<float>("0.5", "attribute shift"), 0.5f);

    const struct
    {
        std::string mText;
        std::string mExpected;
    } failures[] = {
        {"abc", "attribute nb-keys of <keyboard>: \"abc\" is not a whole number"},
        {"", "attribute nb-keys of <keyboard>: \"\" is not a whole number"},
        {"12abc", "attribute nb-keys of <keyboard>: \"12abc\" is not a whole number"},
        {"3000000000", "attribute nb-keys of <keyboard>: \"3000000000\" is out of range (-2147483648 to 2147483647)"},
    };
    for (const auto& failure : failures)
    {
        int line = 0;
        try
        {
            line = __LINE__ + 1;
            ParseNumber<int32_t>(failure.mText, "attribute nb-keys of <keyboard>");
            ADD_FAILURE() << "nothing thrown for \"" << failure.mText << '"';
        }
        catch (const Velmora::CException& error)
        {
            EXPECT_EQ(error.GetText(), failure.mExpected);
            // Located where the number was asked for, not inside the parser.
            EXPECT_EQ(error.GetLocation(), "basictools/tests/NumberTextTests");
            EXPECT_EQ(error.GetLine(), line);
        }
    }
    try
    {
        ParseNumber<float>("1,5", "the gain field");
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const Velmora::CException& error)
    {
        EXPECT_EQ(error.GetText(), "the gain field: \"1,5\" is not a number");
    }
}
