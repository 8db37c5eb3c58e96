// The node walk's control flow (conditions, scoped constants, loops, arrays, templates, messages)
// over a plain, GUI-free context.

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLLoops.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;

namespace {

// Walks the root of a description in the dollar-brace syntax and records each delivered node as
// "name:id" with the id's constants substituted at delivery time.
class ControlFlowWalk : public ::testing::Test
{
protected:
    ControlFlowWalk() { shared.SetSyntaxVersion(2); }

    std::vector<std::string> Walk(const std::string& inXml, std::string_view inTag = {}, uint32_t inFlags = 0)
    {
        document = xml_tools::ParseString(inXml);
        std::vector<std::string> seen;
        UIBuilderUtils::ForEachNode(
            *document.GetFirstElement(), shared, inTag,
            [&](const rapidxml::xml_node<>& inChild)
            {
                seen.push_back(std::string(xml_tools::NameOf(inChild)) + ":" +
                               XMLUtils::GetStringAttribute(shared, "id", &inChild, nullptr, ""));
            },
            inFlags);
        return seen;
    }

    std::string Failure(const std::string& inXml, uint32_t inFlags = 0)
    {
        try
        {
            Walk(inXml, {}, inFlags);
        }
        catch (const CException& error)
        {
            return error.GetText();
        }
        return "no error";
    }

    DeclarativeUI::BasicShared shared;
    xml_tools::XmlDocumentHolder document;
};

using Seen = std::vector<std::string>;

} // namespace

TEST_F(ControlFlowWalk, IfTakesExactlyOneOrAnyPositiveValue)
{
    struct Case
    {
        const char* constant;
        bool taken;
        bool takenWhenPositive;
    };
    const Case cases[] = {{"1.9", true, true},  {"2", false, true},  {"0.5", false, false},
                          {"-3", false, false}, {"N-1", true, true}, {"0", false, false}};
    shared.GetDoubleConstants()["N"] = 2;
    for (const auto& c : cases)
    {
        const std::string plain =
            std::string("<r><if constant=\"") + c.constant + "\"><a id=\"in\"/></if><a id=\"after\"/></r>";
        const std::string positive = std::string("<r><if constant=\"") + c.constant +
                                     "\" positive_or_negative=\"0\"><a id=\"in\"/></if><a id=\"after\"/></r>";
        EXPECT_EQ(Walk(plain), (c.taken ? Seen{"a:in", "a:after"} : Seen{"a:after"})) << c.constant;
        EXPECT_EQ(Walk(positive), (c.takenWhenPositive ? Seen{"a:in", "a:after"} : Seen{"a:after"})) << c.constant;
    }
    EXPECT_EQ(Failure("<r><if><a/></if></r>"), "if: Attribute (constant) required not defined");
}

TEST_F(ControlFlowWalk, FilterAppliesToLeavesOnly)
{
    const std::string xml = R"(<r><if constant="1"><param id="p"/><knob id="k"/><attribute name="x"/></if>)"
                            R"(<attribute name="y"/><template: id="bare"/></r>)";
    EXPECT_EQ(Walk(xml, "param"), (Seen{"param:p"}));
    EXPECT_EQ(Walk(xml), (Seen{"param:p", "knob:k", "template::bare"}));
}

TEST_F(ControlFlowWalk, WithDefinesConstantsForItsChildrenOnly)
{
    std::vector<double> numbers;
    // Every value is read before any constant of the node is defined.
    EXPECT_EQ(Failure(R"(<r><with src="A" double="2.7" src2="T" string2="x${A}"/></r>)"),
              "In string \"x${A}\", constant not found: A");

    document = xml_tools::ParseString(R"(<r><with src="A" double="2.7"><a id="${A}"/></with><b id="after"/></r>)");
    Seen seen;
    UIBuilderUtils::ForEachNode(*document.GetFirstElement(), shared, {},
                                [&](const rapidxml::xml_node<>& inChild)
                                {
                                    seen.push_back(XMLUtils::GetStringAttribute(shared, "id", &inChild, nullptr, ""));
                                    const auto found = shared.GetDoubleConstants().find("A");
                                    numbers.push_back(found == shared.GetDoubleConstants().end() ? -1 : found->second);
                                });
    EXPECT_EQ(seen, (Seen{"2", "after"}));
    EXPECT_EQ(numbers, (std::vector<double>{2.7, -1}));
    EXPECT_TRUE(shared.GetStringConstants().empty());
    EXPECT_TRUE(shared.GetDoubleConstants().empty());

    EXPECT_EQ(Failure(R"(<r><with src="A" double="1"><with src="A" double="2"><a/></with></with></r>)"),
              "Double constant Aalready exists !");
    EXPECT_EQ(Failure(R"(<r><with src="A" string="s" double="1"/></r>)"),
              "<with>: src can't have both string and double.");
    EXPECT_EQ(Failure(R"(<r><with src="A" string="s" color="#FF0000"/></r>)"),
              "<with>: src can't have both string and color.");
    EXPECT_EQ(Failure(R"(<r><with src="A" string="s" src2="B"/></r>)"),
              "<with>: src2 needs string2 or double2 or color2.");
    EXPECT_EQ(Failure(R"(<r><with src="C" color="#FF0000"/></r>)"),
              "Colours can't be read in this description: #FF0000");
}

TEST_F(ControlFlowWalk, ArrayFormsAreRefusedWhereTheyCannotApply)
{
    const std::string mixed = "Can't mix <for> and <replace> inside the same node";
    const std::string refused = "<array> and <replace> nodes are not supported in this context. Use <for> instead.";
    EXPECT_EQ(Failure(R"(<r><replace src="N" from="1" to="2"/><for src="I" from="1" to="2"/></r>)"), mixed);
    EXPECT_EQ(Failure(R"(<r><for src="I" from="1" to="2"/><group/></r>)"), mixed);
    EXPECT_EQ(Failure(R"(<r><array><a/></array></r>)", UIBuilderUtils::RejectArrays), refused);
    EXPECT_EQ(Failure(R"(<r><replace/><a/></r>)", UIBuilderUtils::RejectArrays), refused);
    EXPECT_EQ(Failure(R"(<r><group/></r>)", UIBuilderUtils::RejectArrays), refused);
}

TEST_F(ControlFlowWalk, TemplatesWalkTheirDefinitionInsideTheTemplateFlag)
{
    EXPECT_EQ(Failure(R"(<r><template:x/></r>)"), "template: invalid id: 'x' not found in the component template map");

    const auto definitions =
        xml_tools::ParseString(R"(<template id="knob"><attribute name="v"/><a id="t1"/><template:inner/></template>)");
    const auto inner = xml_tools::ParseString(R"(<template id="inner"><b id="t2"/></template>)");
    shared.GetComponentTemplates()["knob"] = {definitions.GetFirstElement(), {}, nullptr};
    shared.GetComponentTemplates()["inner"] = {inner.GetFirstElement(), {}, nullptr};
    document = xml_tools::ParseString(
        R"(<r><a id="before"/><template:knob><c id="ignored"/></template:knob><a id="after"/></r>)");
    Seen seen;
    UIBuilderUtils::ForEachNode(*document.GetFirstElement(), shared, {},
                                [&](const rapidxml::xml_node<>& inChild) {
                                    seen.push_back(XMLUtils::GetAttributeString("id", &inChild, nullptr, "") +
                                                   (shared.IsInTemplate() ? "+" : "-"));
                                });
    EXPECT_EQ(seen, (Seen{"before-", "t1+", "t2+", "after-"}));
}

TEST_F(ControlFlowWalk, MessagesAreConsumedAndLoggedOnlyWhenEnabled)
{
    Testing::LogCapture log;
    shared.GetStringConstants()["T"] = "2*3";
    const std::string xml = R"(<r><message title="m" text="${T}" eval="1"/><a id="1"/></r>)";
    const std::string bad = R"(<r><message title="bad" text="x+" eval="1"/><a id="1"/></r>)";
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kError);
    EXPECT_EQ(Walk(xml), (Seen{"a:1"}));
    EXPECT_EQ(Walk(bad), (Seen{"a:1"}));
    EXPECT_TRUE(log.Lines().empty());

    CLog::GetInstance().SetCategoryLevel("gui", CLog::kNotice);
    EXPECT_EQ(Walk(xml), (Seen{"a:1"}));
    EXPECT_EQ(log.Messages(), (Seen{"[XML][DEBUG] Message node m: 2*3. Evaluated to: 6"}));
    // An expression that does not evaluate is the description's error, not a line of the log.
    const std::string failure = Failure(bad);
    EXPECT_NE(failure.find(" in expression:\nx+\n"), std::string::npos) << failure;
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST_F(ControlFlowWalk, ForLoopsVisitTheirValues)
{
    struct Case
    {
        const char* attributes;
        Seen values;
    };
    const Case cases[] = {
        {R"(from="0" to="3")", {"0", "1", "2", "3"}},
        {R"(from="0" to="3" inclusive="false")", {"0", "1", "2"}},
        {R"(from="3" to="0")", {"3", "2", "1", "0"}},
        {R"(from="0" to="10" inc="5")", {"0", "5", "10"}},
        {R"(from="2" to="2" inclusive="0")", {}},
        {R"(from="a" to="E")", {"a", "b", "c", "d", "e"}},
        {R"(from="B" to="d")", {"B", "C", "D"}},
        {R"(in="x,,y,")", {"x", "y"}},
        {R"(in="a, b")", {"a", " b"}},
        {R"(in=",,")", {}},
        // A step that does not divide the range stops before passing its end.
        {R"(from="0" to="10" inc="3")", {"0", "3", "6", "9"}},
        {R"(from="10" to="0" inc="4" inclusive="0")", {"10", "6", "2"}},
    };
    for (const auto& c : cases)
    {
        const std::string xml = std::string("<r><for src=\"I\" ") + c.attributes + "><a id=\"${I}\"/></for></r>";
        Seen expected;
        for (const auto& value : c.values)
            expected.push_back("a:" + value);
        EXPECT_EQ(Walk(xml), expected) << c.attributes;
        EXPECT_TRUE(shared.GetStringConstants().empty()) << c.attributes;
    }
}

TEST_F(ControlFlowWalk, ForLoopsRunSourcesTogetherWithAnIndex)
{
    EXPECT_EQ(
        Walk(
            R"(<r><for src="I" from="0" to="20" inc="10" src2="L" in2="x,y,z" index="J"><a id="${J}${I}${L}"/></for></r>)"),
        (Seen{"a:10x", "a:210y", "a:320z"}));

    // Numeric values become numeric constants when asked; they are gone after the loop.
    std::vector<double> numbers;
    document = xml_tools::ParseString(R"(<r><for src="V" in="0.5,1.5"><a/></for></r>)");
    UIBuilderUtils::ForEachNode(
        *document.GetFirstElement(), shared, {},
        [&](const rapidxml::xml_node<>&) { numbers.push_back(shared.GetDoubleConstants().at("V")); },
        UIBuilderUtils::SetNumericConstants);
    EXPECT_EQ(numbers, (std::vector<double>{0.5, 1.5}));
    EXPECT_TRUE(shared.GetDoubleConstants().empty());

    // Only digits, '-' and '.' make a number: an exponent or "inf" leaves the values as texts.
    for (const char* list : {"1e3,2", "2,inf", "1-2,3"})
    {
        document = xml_tools::ParseString(std::string(R"(<r><for src="V" in=")") + list + R"("><a/></for></r>)");
        int passes = 0;
        UIBuilderUtils::ForEachNode(
            *document.GetFirstElement(), shared, {},
            [&](const rapidxml::xml_node<>&)
            {
                ++passes;
                EXPECT_FALSE(shared.GetDoubleConstants().contains("V")) << list;
            },
            UIBuilderUtils::SetNumericConstants);
        EXPECT_EQ(passes, 2) << list;
    }
}

TEST_F(ControlFlowWalk, ForLoopErrors)
{
    EXPECT_EQ(Failure(R"(<r><for src="A" from="1" to="3" src2="B" in2="a,b,c,d"><x/></for></r>)"),
              "<for>: All src must have the same number of values (4 values for B conflicts with 3 for previous srcs.");
    EXPECT_EQ(Failure(R"(<r><for src="A" in="1" from="1"/></r>)"),
              "<for>: src can't have both 'in' and 'from'/'to' for the same src.");
    EXPECT_EQ(Failure(R"(<r><for src="A" src2="B" from2="1"/></r>)"), "<for>: src needs 'from' and 'to', or 'in'.");
    EXPECT_EQ(Failure(R"(<r><for><x/></for></r>)"), "<for>: requires at least one src.");
    EXPECT_EQ(Failure(R"(<r><for src="A" from="0" to="3" inc="0"><x/></for></r>)"), "<for>: inc must be at least 1: 0");
    shared.GetStringConstants()["I"] = "taken";
    EXPECT_EQ(Failure(R"(<r><for src="I" from="0" to="1"><x/></for></r>)"), "String constant I already exists !");
}

TEST_F(ControlFlowWalk, ArraysDuplicateTheirChildrenPerAliasSet)
{
    struct Case
    {
        const char* replace;
        Seen values;
    };
    const Case cases[] = {
        {R"(<replace src="A" from="1" to="3"/>)", {"1.", "2.", "3."}},
        {R"(<replace src="A" from="3" to="1"/>)", {"3.", "2.", "1."}},
        {R"(<replace src="A" from="a" to="c"/>)", {"a.", "b.", "c."}},
        {R"(<replace src="A" from="A" to="c"/>)", {"A.", "B.", "C."}},
        {R"(<replace src="A" from="1" to="3" src2="B" from2="10"/>)", {"1.10", "2.11", "3.12"}},
        {R"(<replace src="A" from="3" to="1" src2="B" from2="10"/>)", {"3.8", "2.9", "1.10"}},
        {R"(<replace src="A" from="0" to="2" src2="B" from2="x"/>)", {"0.x", "1.y", "2.z"}},
        {R"(<replace><item src="A" dest="p"/><item src="B" dest="q" src2="A" dest2="r"/></replace>)", {"p.", "r.q"}},
    };
    for (const auto& c : cases)
    {
        shared.GetStringConstants()["A"] = "";
        shared.GetStringConstants()["B"] = "";
        const std::string xml = std::string("<r><array>") + c.replace + "<a id=\"${A}.${B}\"/></array></r>";
        Seen expected;
        for (const auto& value : c.values)
            expected.push_back("a:" + value);
        EXPECT_EQ(Walk(xml), expected) << c.replace;
    }

    // The node's own duplicates pass its groups along; then each group is one block.
    shared.GetStringConstants()["A"] = "";
    EXPECT_EQ(
        Walk(
            R"(<r><n><replace src="A" from="1" to="2"/><group id="g${A}"><replace src="A" from="5" to="5"/><b id="${A}"/></group><group><c/></group></n></r>)"),
        (Seen{"n:"}));
    document = xml_tools::ParseString(
        R"(<n><replace src="A" from="1" to="2"/><group id="g${A}"><replace src="A" from="5" to="5"/><b id="${A}"/></group><group><c id="c"/></group></n>)");
    Seen seen;
    UIBuilderUtils::ForEachNode(*document.GetFirstElement(), shared, {},
                                [&](const rapidxml::xml_node<>& inChild)
                                {
                                    seen.push_back(std::string(xml_tools::NameOf(inChild)) + ":" +
                                                   XMLUtils::GetStringAttribute(shared, "id", &inChild, nullptr, ""));
                                });
    EXPECT_EQ(seen, (Seen{"group:g1", "group:", "group:g2", "group:", "b:5", "c:c"}));
}

TEST_F(ControlFlowWalk, ArrayErrorsComeBeforeAnyDuplicate)
{
    shared.GetStringConstants()["A"] = "";
    shared.GetStringConstants()["B"] = "";
    EXPECT_EQ(Failure(R"(<r><array><replace src="A" from="0" to="2" src2="B" from2="y"/><a/></array></r>)"),
              "Can't use letters in array node because it would go after Z.");
    EXPECT_EQ(Failure(R"(<r><array><replace src="U" from="0" to="1"/><a/></array></r>)"),
              "Constant U has not been defined in string constants");
    EXPECT_EQ(Failure(R"(<r><array><replace><item src="A"/></replace><a/></array></r>)"),
              "Attribute (dest) required not defined");
    try
    {
        Walk(R"(<r><array><group/><a/></array></r>)");
        ADD_FAILURE() << "a child after a group was accepted";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(error.GetText(), "Group failed in array: as soon as there is a group, we cant have different "
                                   "children - move it to a group wihtout replace");
        EXPECT_EQ(error.GetLocation(), "ReplaceNodeGetListOfAliasMap");
    }
}

TEST_F(ControlFlowWalk, OverriddenConstantsTakeTheValuesReplacedBeforeThem)
{
    auto& strings = shared.GetStringConstants();
    strings["A"] = "old";
    strings["B"] = "";
    strings["C"] = "";
    // In name order: B sees the new A; C is refused before anything changes.
    XMLUtils::OverrideStringConstants(shared, {{"A", "new"}, {"B", "${A}!"}});
    EXPECT_EQ(strings["A"], "new");
    EXPECT_EQ(strings["B"], "new!");
    EXPECT_THROW(XMLUtils::OverrideStringConstants(shared, {{"A", "x"}, {"U", "y"}}), CException);
    EXPECT_EQ(strings["A"], "new");
}

TEST_F(ControlFlowWalk, ArrayAliasesThatAreNumbersSetNumericConstants)
{
    shared.GetStringConstants()["A"] = "";
    std::vector<double> numbers;
    // As std::stod reads the whole text: a leading blank is skipped, anything after the number
    // (a unit, a trailing blank) leaves the constant as it was.
    document = xml_tools::ParseString(
        R"(<r><array><replace><item src="A" dest="12"/><item src="A" dest="12px"/><item src="A" dest=" 7"/>)"
        R"(<item src="A" dest="8 "/><item src="A" dest="-2.5e1"/><item src="A" dest="abc"/></replace><a/></array></r>)");
    UIBuilderUtils::ForEachNode(
        *document.GetFirstElement(), shared, {},
        [&](const rapidxml::xml_node<>&) { numbers.push_back(shared.GetDoubleConstants().at("A")); },
        UIBuilderUtils::SetNumericConstants);
    EXPECT_EQ(numbers, (std::vector<double>{12, 12, 7, 7, -25, -25}));
    // Aliases keep the last duplicate's value.
    EXPECT_EQ(shared.GetStringConstants().at("A"), "abc");
}
