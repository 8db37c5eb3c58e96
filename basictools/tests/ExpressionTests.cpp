#include "basictools/CException.h"
#include "basictools/expression/ArithmeticExpression.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Velmora;

namespace {

const DoubleConstantTable kConstants{
    {"w", 1.5}, {"a", 5.0}, {"b", 2.0}, {"a-b", 100.0}, {"a.b", 7.0}, {"PW", 640.0}, {"and", 9.0},
};

std::string ThrownText(std::string_view inText)
{
    try
    {
        ArithmeticExpression::Evaluate(inText, kConstants);
    }
    catch (const CException& e)
    {
        return e.GetText();
    }
    return "<nothing thrown>";
}

// The message, the text and the caret line under inPos, as the evaluator reports them.
std::string Expected(std::string_view inReason, std::string_view inText, size_t inPos)
{
    return std::string(inReason) + " in expression:\n" + std::string(inText) + "\n" + std::string(inPos, ' ') + "^\n";
}

} // namespace

TEST(ArithmeticExpression, Values)
{
    struct Case
    {
        std::string_view text;
        double value;
    };
    const Case cases[] = {
        // Numbers and blanks.
        {"42", 42.0},
        {"  1 +\t2 ", 3.0},
        {"1e3", 1000.0},
        {".5", 0.5},
        {"2.", 2.0},
        {"-2.5", -2.5},
        {"-.5", -0.5},
        {"-1e3", -1000.0},
        {"0.1", 0.1},
        // Precedence and associativity.
        {"1+2*3", 7.0},
        {"(1+2)*3", 9.0},
        {"10-4-3", 3.0},
        {"16/4/2", 2.0},
        {"2*(3+(4-1))", 12.0},
        {"1 + 2 < 4", 1.0},
        {"3 == 2 < 1", 0.0},  // comparison before equality
        {"1 || 0 && 0", 1.0}, // and before or
        {"(1 or 0) and 0", 0.0},
        {"3 ge 2 and 0", 0.0},
        // Unary operators bind tightest.
        {"-2*3", -6.0},
        {"2*-3", -6.0},
        {"--2", 2.0},
        {"+-+2", -2.0},
        {"!0", 1.0},
        {"!3", 0.0},
        {"!!3", 1.0},
        {"!0+1", 2.0},
        {"-(2+3)", -5.0},
        // % is fmod.
        {"7%3", 1.0},
        {"-7%3", -1.0},
        {"7.5%2", 1.5},
        // Both spellings of comparisons and logic give 1 or 0.
        {"2 == 2", 1.0},
        {"2 eq 3", 0.0},
        {"2 != 3", 1.0},
        {"2 ne 2", 0.0},
        {"1 < 2", 1.0},
        {"2 lt 2", 0.0},
        {"2 <= 2", 1.0},
        {"3 le 2", 0.0},
        {"3 > 2", 1.0},
        {"2 gt 3", 0.0},
        {"2 >= 3", 0.0},
        {"3 ge 3", 1.0},
        {"2 && 5", 1.0},
        {"2 and 0", 0.0},
        {"0 || 0", 0.0},
        {"0 or 7", 1.0},
        {"2 eq-1", 0.0},
        // Constants, bare or as references.
        {"w * 2", 3.0},
        {"${w}+1", 2.5},
        {"PW/2 - ${b}", 318.0},
        {"a-b", 3.0},      // a subtraction: "-" ends a name
        {"a.b", 7.0},      // "." does not
        {"${a-b}", 100.0}, // inside braces the whole name counts
        {"and + 1", 10.0}, // in operand position a word is a name
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ArithmeticExpression::Evaluate(c.text, kConstants), c.value) << c.text;
}

// A text that is one number is read on a short path; it must give the bits the evaluator's own
// number reading (std::from_chars) gives, also for a text cut out of a longer one.
TEST(ArithmeticExpression, OneNumberReadsAsTheEvaluatorReadsIt)
{
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "1",
                                      "0.5",
                                      "-2.25",
                                      "5.",
                                      ".5",
                                      "-.5",
                                      "007",
                                      "16777217",
                                      "9007199254740993",
                                      "0.1",
                                      "0.30000000000000004",
                                      "123456789.123456789",
                                      "1e3",
                                      "2.5E-2",
                                      "1" + std::string(30, '0'),
                                      "0." + std::string(30, '0') + "1"};
    std::mt19937_64 random(34);
    for (int i = 0; i < 3000; ++i)
    {
        std::string digits;
        for (int d = 1 + static_cast<int>(random() % 20); d > 0; --d)
            digits.push_back(static_cast<char>('0' + random() % 10));
        const size_t point = random() % (digits.size() + 1);
        texts.push_back((random() % 2 == 0 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point));
    }
    for (const std::string& text : texts)
    {
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // Followed by more digits that are not part of the view.
        const std::string longer = text + "97";
        const double value = ArithmeticExpression::Evaluate(std::string_view(longer).substr(0, text.size()), {});
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof(double)), 0) << text;
    }
}

TEST(ArithmeticExpression, WorksWithAnEmptyTable)
{
    EXPECT_TRUE(std::signbit(ArithmeticExpression::Evaluate("-0", {}))) << "the negation of 0";
    EXPECT_DOUBLE_EQ(ArithmeticExpression::Evaluate("(3 + 1) / 8", {}), 0.5);
}

TEST(ArithmeticExpression, Errors)
{
    struct Case
    {
        std::string_view text;
        std::string_view reason;
        size_t pos;
    };
    const Case cases[] = {
        {"2 3", "Unknown character or missing operator", 2},
        {"1 # 2", "Unknown character or missing operator", 2},
        {"#", "Unknown character or missing operator", 0},
        {"1 xor 2", "Unknown character or missing operator", 2},
        {"1.5.3", "Unknown character or missing operator", 3},
        {"2a", "Unknown character or missing operator", 1},
        {"(1) (2)", "Unknown character or missing operator", 4},
        {"$w", "Unknown character or missing operator", 0},
        {"1 + ${w", "Unknown character or missing operator", 4},
        {"1 + * 2", "Missing operand", 4},
        {"()", "Missing operand", 1},
        {"* 2", "Missing operand", 0},
        {"", "Unexpected end", 0},
        {"   ", "Unexpected end", 3},
        {"1 +", "Unexpected end", 3},
        {"-", "Unexpected end", 1},
        {"(1 + 2", "Mismatched parentheses", 0},
        {"((1) + 2", "Mismatched parentheses", 0},
        {"1 + 2)", "Mismatched parentheses", 5},
        {"x + 1", "Unknown constant: x", 0},
        {"1 + ${nope}", "Unknown constant: nope", 4},
        {"a.c", "Unknown constant: a.c", 0},
        {"1 = 1", "Unknown operator '=', did you mean == ?", 2},
        {"1 & 1", "Unknown operator '&', did you mean && ?", 2},
        {"1 | 0", "Unknown operator '|', did you mean || ?", 2},
        {"1 =< 2", "Unknown operator '=<', did you mean <= ?", 2},
        {"1 => 2", "Unknown operator '=>', did you mean >= ?", 2},
        {"1 <> 2", "Unknown operator '<>', did you mean != ?", 2},
        {"1 =! 2", "Unknown operator '=!', did you mean != ?", 2},
        // A zero divisor would give inf or NaN to callers that truncate to int.
        {"1 / 0", "Division by zero", 2},
        {"5 % (b - 2)", "Division by zero", 2},
        {"0 and 1/0", "Division by zero", 7}, // both sides are evaluated
        {"1e999", "Number out of range", 0},
        {"-1e999", "Number out of range", 1},
        {"inf", "Unknown constant: inf", 0},
        {"-nan", "Unknown constant: nan", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownText(c.text), Expected(c.reason, c.text, c.pos)) << c.text;

    // One case byte for byte, as a caller sees it.
    EXPECT_EQ(ThrownText("2 3"), "Unknown character or missing operator in expression:\n2 3\n  ^\n");
}

TEST(ArithmeticExpression, DeepNestingNeedsNoRecursion)
{
    const std::string text = std::string(100000, '(') + "1" + std::string(100000, ')') + std::string(50000, '-');
    EXPECT_EQ(ThrownText(text), Expected("Unexpected end", text, text.size()));
    const std::string negations = std::string(100000, '-') + "2";
    EXPECT_DOUBLE_EQ(ArithmeticExpression::Evaluate(negations, {}), 2.0);
}
