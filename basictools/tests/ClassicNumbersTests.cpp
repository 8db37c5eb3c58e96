// Real numbers read as the standard conversions read them in the "C" locale, whatever the host's locale.

#include "basictools/stlutils/ClassicNumbers.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace Numbers = Velmora::ClassicNumbers;

namespace {

// The value, or the exception's type and text, of one conversion.
template <class Convert>
std::string Outcome(Convert&& inConvert, const std::string& inText)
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
    for (const std::string text : {"12.5", " \t+12.5px", "-0.25", "1e3", "0x10", "0x1p3", ".5", "5.", "inf", "-nan",
                                   "1e-400", "1e39", "1e309", "-1e309", "", " ", "abc", "+", "e5", "$2", "'1'"})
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
