#include "basictools/CException.h"
#include "basictools/expression/ActionConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>

using namespace Velmora;

namespace {

const DoubleConstantTable kConstants{
    {"on", 0.5},
    {"off", 0.4},
    {"two", 2.0},
    {"minusHalf", -0.5},
    {"minusSmall", -0.3},
    {"notANumber", std::numeric_limits<double>::quiet_NaN()},
    {"infinite", std::numeric_limits<double>::infinity()},
    {"huge", 1e19}, // beyond long: lround would be unspecified
};

std::string Invalid(std::string_view inShown)
{
    return "Invalid argument for attribute switch in node button: required one of 0, false, 1, true instead of : " +
           std::string(inShown);
}

// The result, or the text of the CException thrown.
std::variant<bool, std::string> Parse(std::string_view inValue)
{
    try
    {
        return ActionConstants::ParseBool(inValue, "switch", "button", kConstants);
    }
    catch (const CException& e)
    {
        return e.GetText();
    }
}

} // namespace

TEST(ActionConstants, ParseBool)
{
    using Result = std::variant<bool, std::string>;
    struct Case
    {
        std::string_view value;
        Result expected;
    };
    const Case cases[] = {
        {"1", true},
        {"true", true},
        {"0", false},
        {"false", false},
        {"${on}", true}, // 0.5 rounds away from zero
        {"${off}", false},
        {"on", true}, // a bare constant name
        {"off", false},
        {"${minusSmall}", false}, // rounds to 0, written without a sign
        {"${two}", Invalid("2")},
        {"two", Invalid("2")},
        {"${minusHalf}", Invalid("-1")},
        {"${notANumber}", Invalid("nan")},
        {"${infinite}", Invalid("inf")},
        {"${huge}", Invalid("10000000000000000000")},
        {"${nope}", Invalid("${nope}")},
        {"${}", Invalid("${}")},
        {"yes", Invalid("yes")},
        {"TRUE", Invalid("TRUE")},
        {" 1", Invalid(" 1")},
        {"", Invalid("")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.value), c.expected) << c.value;
}

TEST(ActionConstants, ParseBoolAttributeKeepsTheCurrentValueWhenAbsent)
{
    std::string xml = R"(<button switch="${on}" wrap="maybe"/>)";
    rapidxml::xml_document<> document;
    document.parse<0>(xml.data());
    const auto& node = *document.first_node();

    EXPECT_TRUE(ActionConstants::ParseBoolAttribute(node, "switch", "button", false, kConstants));
    EXPECT_TRUE(ActionConstants::ParseBoolAttribute(node, "missing", "button", true, kConstants));
    EXPECT_FALSE(ActionConstants::ParseBoolAttribute(node, "missing", "button", false, kConstants));
    EXPECT_FALSE(ActionConstants::ParseBoolAttribute(node, "", "button", false, kConstants));
    try
    {
        ActionConstants::ParseBoolAttribute(node, "wrap", "circle", false, kConstants);
        FAIL() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_EQ(e.GetText(),
                  "Invalid argument for attribute wrap in node circle: required one of 0, false, 1, true instead of : "
                  "maybe");
    }
}

TEST(ActionConstants, OneIsSubstringOfOther)
{
    struct Case
    {
        std::string_view a;
        std::string_view b;
        bool expected;
    };
    const Case cases[] = {
        {"Cutoff", "Cut", true}, {"Cut", "Cutoff", true}, {"Cutoff", "Cutter", false}, {"", "Gain", true},
        {"Gain", "", true},      {"", "", true},          {"Gain", "Gain", true},      {"gain", "Gain", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneIsSubstringOfOther(c.a, c.b), c.expected) << c.a << " / " << c.b;
}
