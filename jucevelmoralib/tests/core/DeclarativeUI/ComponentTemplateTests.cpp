// Template declarations (base, inheriting, file includes) and instances (given values, defaults,
// typed constants, shadowing inside templates) over a plain, GUI-free context.

#include "jucevelmoralib/src/core/DeclarativeUI/ComponentTemplate.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;

namespace {

using Seen = std::vector<std::string>;

// A description "<r><templates>...</templates><body>...</body></r>": the templates are declared,
// then the body is walked; each leaf is recorded as its "id" with constants substituted.
class Templates : public ::testing::Test
{
protected:
    Templates() { shared.SetSyntaxVersion(2); }

    Seen Build(const std::string& inTemplates, const std::string& inBody)
    {
        // A new description: the old templates point into the document about to go.
        shared.GetComponentTemplates().clear();
        document =
            xml_tools::ParseString("<r><templates>" + inTemplates + "</templates><body>" + inBody + "</body></r>");
        const auto* root = document.GetFirstElement();
        DeclarativeUI::ComponentTemplate::ReadTemplatesNode(*root->first_node("templates"), shared, fileReader);
        Seen seen;
        UIBuilderUtils::ForEachNode(
            *root->first_node("body"), shared, {},
            [&](const rapidxml::xml_node<>& inLeaf)
            { seen.push_back(XMLUtils::GetStringAttribute(shared, "id", &inLeaf, nullptr, "")); });
        return seen;
    }

    std::string Failure(const std::string& inTemplates, const std::string& inBody)
    {
        try
        {
            Build(inTemplates, inBody);
        }
        catch (const CException& error)
        {
            return error.GetText();
        }
        return "no error";
    }

    DeclarativeUI::BasicShared shared;
    DeclarativeUI::ComponentTemplate::FileReader fileReader;
    xml_tools::XmlDocumentHolder document;
    // Instances walked after Build, while the templates still point into document.
    xml_tools::XmlDocumentHolder use;
};

TEST_F(Templates, InstancesDefineTypedConstantsForTheirBodyOnly)
{
    const std::string knob = R"(<template id="knob">
        <attribute type="double" name="X" default="10"/>
        <attribute type="string" name="L" default="none"/>
        <attribute type="index" name="I" default="0"/>
        <attribute type="double" name="Y" default="X*2"/>
        <a id="${L}"/><a id="${I}"/></template>)";
    EXPECT_EQ(Build(knob, R"(<template:knob/><template:knob L="cut" I="2.7"/><template:knob I="-2.7" X="1"/>)"),
              (Seen{"none", "0", "cut", "2", "none", "-2"}));
    EXPECT_TRUE(shared.GetStringConstants().empty());
    EXPECT_TRUE(shared.GetDoubleConstants().empty());

    // Later declarations see the earlier ones; the index is a number and a text.
    std::vector<double> seen;
    use = xml_tools::ParseString(R"(<r><template:knob X="3" I="4.9"/></r>)");
    UIBuilderUtils::ForEachNode(*use.GetFirstElement(), shared, {},
                                [&](const rapidxml::xml_node<>&)
                                {
                                    seen.push_back(shared.GetDoubleConstants().at("Y"));
                                    seen.push_back(shared.GetDoubleConstants().at("I"));
                                });
    EXPECT_EQ(seen, (std::vector<double>{6, 4, 6, 4}));
}

TEST_F(Templates, InstanceErrors)
{
    const std::string t =
        R"(<template id="t"><attribute type="double" name="X"/><attribute type="string" name="S"/><a id="[${S}]"/></template>)";
    struct Case
    {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {R"(<template:t X="1" unused=""/>)", "template:: attribute has no value"},
        {R"(<template:t id=""/>)", "template:: attribute has no value"},
        {R"(<template:t/>)", "template:: attribute X must be defined or have a default value"},
        {R"(<template:x/>)", "template: invalid id: 'x' not found in the component template map"},
        {R"(<template:t X="1" predefined-style="S"/>)", "Styles can't be read in this description: S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Failure(t, c.body), c.error) << c.body;
    // A string without value nor default is empty, not an error.
    EXPECT_EQ(Build(t, R"(<template:t X="1"/>)"), (Seen{"[]"}));
}

TEST_F(Templates, OnlyInstancesInsideATemplateMayShadowConstants)
{
    const std::string t = R"(<template id="inner"><attribute type="double" name="W" default="5"/><a id="in"/></template>
                             <template id="outer"><template:inner/></template>)";
    shared.GetDoubleConstants()["W"] = 100;
    EXPECT_EQ(Failure(t, "<template:inner/>"),
              "template:: attribute W is already defined in the map, probably declared twice in the definition node");
    // The failed top-level instance must not take the existing constant with it.
    EXPECT_EQ(shared.GetDoubleConstants().at("W"), 100);

    double inside = 0;
    use = xml_tools::ParseString("<r><template:outer/></r>");
    UIBuilderUtils::ForEachNode(*use.GetFirstElement(), shared, {},
                                [&](const rapidxml::xml_node<>&) { inside = shared.GetDoubleConstants().at("W"); });
    EXPECT_EQ(inside, 5);
    EXPECT_EQ(shared.GetDoubleConstants().at("W"), 100);
    EXPECT_FALSE(shared.IsInTemplate());
}

TEST_F(Templates, BareNameStringsAreKeyedWithBraces)
{
    shared.SetSyntaxVersion(1);
    Build(R"(<template id="t"><attribute type="string" name="L" default="v"/><a/></template>)", {});
    std::vector<std::string> keys;
    use = xml_tools::ParseString(R"(<r><template:t/></r>)");
    UIBuilderUtils::ForEachNode(*use.GetFirstElement(), shared, {},
                                [&](const rapidxml::xml_node<>&)
                                {
                                    for (const auto& entry : shared.GetStringConstants())
                                        keys.push_back(entry.first + "=" + entry.second);
                                });
    EXPECT_EQ(keys, (Seen{"${L}=v"}));
    EXPECT_TRUE(shared.GetStringConstants().empty());
}

TEST_F(Templates, DeclarationsAndInheritance)
{
    const std::string base = R"(<template id="b"><attribute type="string" name="L" default="base"/>
                                <attribute type="string" name="title" default="T"/><a id="${L}/${title}"/></template>)";
    // The first declaration of an id wins.
    EXPECT_EQ(Build(base + R"(<template id="b"><a id="second"/></template>)", "<template:b/>"), (Seen{"base/T"}));
    shared.GetComponentTemplates().clear();
    // An inheriting template gives new defaults; its "title" names it and changes no default.
    {
        Testing::LogCapture log;
        EXPECT_EQ(Build(base + R"(<template id="c:b" L="child" title="x" other="1"/>)", "<template:c/><template:b/>"),
                  (Seen{"child/T", "base/T"}));
        const auto messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Inherited template defines an attribute \"other\" but this attribute is not "
                                   "defined in the base template."),
                  std::string::npos)
            << messages[0];
    }
    shared.GetComponentTemplates().clear();

    struct Case
    {
        std::string templates;
        const char* error;
    };
    const Case cases[] = {
        {R"(<template id="c:A"/><template id="A"><a/></template>)",
         "template: trying to inherit from undefined template \"A\""},
        {base + R"(<template id="c:b"><a/></template>)",
         "Template: defining extra XML nodes is not supported when inheriting from a base template."},
        {R"(<other/>)", "templates can only have template children"},
        {R"(<template id="t"><attribute type="int" name="X"/></template>)",
         "<attribute>: type int is not supported. Supported types: 'double', 'string', 'color'"},
        {R"(<template id="t"><attribute type="string" name="predefined-style"/></template>)",
         "Template: attribute name 'predefined-style' is not allowed."},
        {R"(<template><a/></template>)", "Attribute (id) required not defined"},
        {R"(<template-xml-file filename="x.xml"/>)", "template-xml-file: files can't be included in this description"},
    };
    for (const auto& c : cases)
    {
        shared.GetComponentTemplates().clear();
        EXPECT_EQ(Failure(c.templates, {}), c.error) << c.templates;
    }

    // The index type is accepted; a file include goes to the reader.
    shared.GetComponentTemplates().clear();
    Seen files;
    fileReader = [&](const rapidxml::xml_node<>& inNode)
    { files.push_back(XMLUtils::GetAttributeString("filename", &inNode, nullptr, "")); };
    Build(R"(<template id="t"><attribute type="index" name="I"/></template><template-xml-file filename="more.xml"/>)",
          {});
    EXPECT_EQ(files, (Seen{"more.xml"}));
    EXPECT_EQ(shared.GetComponentTemplates().at("t").mAttributes.at(0).mType,
              DeclarativeUI::TemplateAttributeType::kIndex);
}

} // namespace
