#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Velmora;

namespace {

enum class Op
{
    Expand,
    Substitute,
};

std::string RunOp(Op inOp, std::string_view inText, const ConstantTable& inTable)
{
    return inOp == Op::Expand ? ExpandVariables(inText, inTable) : SubstituteVariables(inText, inTable);
}

std::string ThrownText(Op inOp, std::string_view inText, const ConstantTable& inTable)
{
    try
    {
        RunOp(inOp, inText, inTable);
    }
    catch (const CException& e)
    {
        return e.GetText();
    }
    return "<nothing thrown>";
}

} // namespace

TEST(ExpandVariables, References)
{
    const ConstantTable a{{"A", "1"}};
    const ConstantTable nested{{"N", "2"}, {"PRE2", "v"}};
    const ConstantTable onlyN{{"N", "2"}};
    const ConstantTable indirect{{"A", "${B}"}, {"B", "x"}};
    const ConstantTable emptyName{{"", "E"}};
    // A value ending in "$" and a "{" after it make no reference: inserted text is not scanned.
    const ConstantTable dollarValue{{"B", "$"}, {"C", "c"}, {"Xc", "joined"}};
    struct Case
    {
        std::string_view text;
        const ConstantTable& table;
        std::string expand;     // expected result, or the thrown text
        std::string substitute; // same for SubstituteVariables
    };
    const std::string mismatch = "Brackets mismatch in string: ";
    const Case cases[] = {
        {"", a, "", ""},
        {"A", a, "A", "A"}, // a whole name without "${" is not a reference
        {"${A}", a, "1", "1"},
        {"x${A}y${A}z", a, "x1y1z", "x1y1z"},
        {"$A", a, "$A", "$A"},
        {"{A}", a, "{A}", "{A}"},
        {"a}b", a, "a}b", "a}b"},
        {"${A}}", a, "1}", "1}"},
        {"${PRE${N}}", nested, "v", "v"},
        {"${PRE${N}}", onlyN, "In string \"${PRE${N}}\", constant not found: PRE2", "${PRE2}"},
        {"${A}", indirect, "${B}", "${B}"},
        {"${A", a, mismatch + "${A", mismatch + "${A"},
        {"x${A${B", a, mismatch + "x${A${B", mismatch + "x${A${B"},
        {"${}", emptyName, "E", "E"},
        {"${Z}-${A}", a, "In string \"${Z}-${A}\", constant not found: Z", "${Z}-1"},
        {"${X${B}{C}}", dollarValue, "In string \"${X${B}{C}}\", constant not found: X${C", "${X${C}}"},
        {"${B}{C}", dollarValue, "${C}", "${C}"},
    };
    for (const auto& c : cases)
    {
        for (Op op : {Op::Expand, Op::Substitute})
        {
            const std::string& expected = op == Op::Expand ? c.expand : c.substitute;
            const bool throws = expected.starts_with("In string") || expected.starts_with(mismatch);
            if (throws)
                EXPECT_EQ(ThrownText(op, c.text, c.table), expected) << c.text;
            else
                EXPECT_EQ(RunOp(op, c.text, c.table), expected) << c.text;
        }
    }
}

TEST(ExpandVariables, ExceptionIsLocatedInTheUtilities)
{
    try
    {
        ExpandVariables("${A", {});
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_EQ(e.GetLocation(), "basictools/stlutils/utils");
    }
}

TEST(ResolveConstant, WholeNameThenReplacementsInNameOrder)
{
    const ConstantTable sizes{{"HALF", "W/2"}, {"W", "100"}};
    const ConstantTable colours{{"COL_RED", "ff0000"}, {"PREFIX", "COL"}};
    const ConstantTable prefixes{{"A", "x"}, {"AB", "y"}};
    const ConstantTable withEmpty{{"", "E"}, {"A", "1"}};
    struct Case
    {
        std::string_view text;
        const ConstantTable& table;
        std::string expected;
    };
    const Case cases[] = {
        {"HALF", sizes, "W/2"},       // a whole name is not resolved again
        {"HALF+1", sizes, "100/2+1"}, // a value may be changed by names sorting after it
        {"W", sizes, "100"},
        {"Q", sizes, "Q"},
        {"PREFIX_RED", colours, "ff0000"}, // replaced into a name: that name's value
        {"AB", prefixes, "y"},
        {"ABA", prefixes, "xBx"},  // the shorter name is applied first
        {"A+Z", withEmpty, "1+Z"}, // an empty name is skipped
        {"", sizes, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveConstant(c.text, c.table), c.expected) << c.text;
}

TEST(ReplaceConstants, SkipsExcludedNames)
{
    const ConstantTable table{{"PW", "300"}, {"W", "100"}, {"X", "7"}};
    const std::string_view excluded[] = {"PW", "PH"};
    EXPECT_EQ(ReplaceConstants("PW-X", table, excluded), "P100-7");
    EXPECT_EQ(ReplaceConstants("PW-X", table, {}), "300-7");
}

TEST(CheckRequiredAttribute, MessageWithAndWithoutContext)
{
    rapidxml::xml_attribute<> present;
    EXPECT_NO_THROW(xml_tools::CheckRequiredAttribute(&present, "basictools/xml_tools", 10, "filename", ""));
    struct Case
    {
        std::string_view context;
        std::string expected;
    };
    const Case cases[] = {
        {"", "Attribute (filename) required not defined(jucevelmoralib/src/UIBuilder:77)"},
        {"knob1", "knob1: Attribute (filename) required not defined(jucevelmoralib/src/UIBuilder:77)"},
    };
    for (const auto& c : cases)
    {
        try
        {
            xml_tools::CheckRequiredAttribute(nullptr, "jucevelmoralib/src/UIBuilder", 77, "filename", c.context);
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const CException& e)
        {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
}
