// Predefined styles: declaration and inheritance, loops, arrays and conditions of the styles reader,
// style files, and the removal of an included file's styles.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

class NoPresets : public JuceVelmoraLib::IPresetManager
{
};

// Reads shared components; as a product builder it knows one of its own and refuses the rest.
class SharedReader : public Testing::WithFakeParameters<UIBuilder>
{
public:
    using UIBuilder::BuildSharedComponentsNode;
    using WithFakeParameters::WithFakeParameters;
    bool asProduct = false;
    std::vector<std::string> handled;

protected:
    bool BuildProductSharedComponent(const XmlNode& inNode) override
    {
        if (!asProduct)
            return UIBuilder::BuildProductSharedComponent(inNode);
        handled.push_back(std::string(xml_tools::NameOf(inNode)));
        return xml_tools::NameOf(inNode) == "MultiModulations";
    }
};

class Styles : public ::testing::Test
{
protected:
    Styles()
    {
        folder = std::filesystem::canonical(temp.Path());
        Resources::GetInstance().AddNewResourcesPath(folder.string());
        builder.GetShared().SetSyntaxVersion(2);
    }

    void Read(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        builder.BuildPredefinedStylesNode(documents.back()->GetFirstElement());
    }

    // The style's attributes in order, "name=value".
    std::vector<std::string> Attributes(const std::string& inStyle)
    {
        std::vector<std::string> result;
        const auto found = builder.GetShared().GetStyles().find(inStyle);
        if (found == builder.GetShared().GetStyles().end())
            return {"missing"};
        for (const auto* a = found->second->first_attribute(); a != nullptr; a = a->next_attribute())
            result.push_back(std::string(a->name()) + "=" + a->value());
        return result;
    }

    Testing::TempFolder temp{"styles"};
    std::filesystem::path folder;
    NoPresets presets;
    Testing::FakeMidiAssignmentManager midi;
    SmartComponent root{"root"};
    SharedReader builder{presets, midi, &root, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
};

TEST_F(Styles, AnInheritingStyleIsACopyOfItsParentUnderItsOwnAttributes)
{
    Read(R"(<predefined-styles>
        <predefined-style title="A" x="1" y="2"/>
        <predefined-style title="B:A" y="5" z="3"><extra/></predefined-style>
        <predefined-style title="C:B" x="9"/>
        <predefined-style title=":A" w="4"/>
    </predefined-styles>)");
    EXPECT_EQ(Attributes("A"), (std::vector<std::string>{"title=A", "x=1", "y=2"}));
    EXPECT_EQ(Attributes("B"), (std::vector<std::string>{"z=3", "y=5", "x=1"}));
    EXPECT_NE(builder.GetShared().GetStyles().at("B")->first_node("extra"), nullptr);
    EXPECT_EQ(Attributes("C"), (std::vector<std::string>{"x=9", "z=3", "y=5"}));
    EXPECT_EQ(Attributes(""), (std::vector<std::string>{"w=4", "x=1", "y=2"}));
    // The declaring element gave its attributes away.
    EXPECT_EQ(documents.back()
                  ->GetFirstElement()
                  ->first_node("predefined-style")
                  ->next_sibling("predefined-style")
                  ->first_attribute(),
              nullptr);
}

TEST_F(Styles, InheritedStylesOutliveTheDocumentTheyCameFrom)
{
    Read(R"(<predefined-styles><predefined-style title="A" colour="red"/>
                <predefined-style title="B:A" size="3"><child k="v"/></predefined-style></predefined-styles>)");
    builder.GetShared().GetStyles().erase("A");
    documents.clear();
    // Read under the address sanitizer: nothing of B points into the released text.
    EXPECT_EQ(Attributes("B"), (std::vector<std::string>{"size=3", "colour=red"}));
    EXPECT_STREQ(builder.GetShared().GetStyles().at("B")->first_node("child")->first_attribute("k")->value(), "v");
}

TEST_F(Styles, LoopsArraysAndConditionsDeclareFamilies)
{
    builder.GetShared().GetStringConstants()["N"] = "";
    builder.GetShared().GetDoubleConstants()["FIVE"] = 5;
    Read(R"(<predefined-styles>
        <for src="I" in="a,b"><predefined-style title="F${I}" v="${I}!"/></for>
        <array><replace src="N" from="1" to="2"/>
            <predefined-styles><predefined-style title="R${N}" n="${N}"/></predefined-styles></array>
        <if constant="1"><predefined-style title="Yes"/></if>
        <if constant="0"><predefined-style title="No"/></if>
        <if constant="FIVE" positive_or_negative=""><predefined-style title="Positive"/></if>
    </predefined-styles>)");
    EXPECT_EQ(Attributes("Fa"), (std::vector<std::string>{"title=Fa", "v=a!"}));
    EXPECT_EQ(Attributes("Fb"), (std::vector<std::string>{"title=Fb", "v=b!"}));
    EXPECT_EQ(Attributes("R1"), (std::vector<std::string>{"title=R1", "n=1"}));
    EXPECT_EQ(Attributes("R2"), (std::vector<std::string>{"title=R2", "n=2"}));
    EXPECT_EQ(builder.GetShared().GetStringConstants().at("N"), "2");
    EXPECT_FALSE(builder.GetShared().GetStringConstants().contains("I"));
    for (const char* name : {"Yes", "Positive"})
        EXPECT_TRUE(builder.GetShared().GetStyles().contains(name)) << name;
    EXPECT_FALSE(builder.GetShared().GetStyles().contains("No"));
}

TEST_F(Styles, ErrorsOfTheReader)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<predefined-style title="B:A" y="5"/><predefined-style title="A" x="1"/>)",
         "Style    A not found in predefined styles so B can't inherits from"},
        {R"(<predefined-style title="A"/><predefined-style title="A"/>)",
         "Style    A already found    in predefined styles"},
        {R"(<style title="A"/>)", "predefined-styles    - Node not existing    style"},
        {R"(<if constant="2"><predefined-style title="A"/></if>)", "<if>: constant must evaluate to 0 or 1."},
        {R"(<if constant="-1" positive_or_negative=""/>)", "<if>: constant must evaluate to 0 or 1."},
        {R"(<array><replace src="N" from="1" to="2"/><other/></array>)", "Node (predefined-styles) required"},
        {R"(<predef-xml-file filename="gui/none.xml"/>)", "template-xml-file: File gui/none.xml not found"},
        {R"(<predef-xml-file filename="self.xml"/>)", "Description files include each other too deeply: self.xml"},
    };
    std::ofstream(folder / "self.xml")
        << R"(<gui syntax_version="2"><predefined-styles><predef-xml-file filename="self.xml"/></predefined-styles></gui>)";
    for (const auto& [xml, error] : cases)
    {
        builder.GetShared().GetStyles().clear();
        builder.GetShared().GetStringConstants()["N"] = "";
        const std::string text =
            ThrownText([&, &xml = xml] { Read(std::string("<predefined-styles>") + xml + "</predefined-styles>"); });
        EXPECT_NE(text.find(error), std::string::npos) << xml << " -> " << text;
    }
}

TEST_F(Styles, StyleFilesBringTheirConstantsAndStyles)
{
    std::ofstream(folder / "inner.xml")
        << R"(<gui syntax_version="2"><predefined-styles><predefined-style title="Inner"/></predefined-styles></gui>)";
    std::ofstream(folder / "styles.xml")
        << R"(<gui syntax_version="2"><constants><double name="K" value="3"/></constants>
        <predefined-styles><predefined-style title="FromFile" k="K"/><predef-xml-file filename="inner.xml"/></predefined-styles></gui>)";
    Read(
        R"(<predefined-styles><predef-xml-file filename="styles.xml"/><predefined-style title="After:FromFile"/></predefined-styles>)");
    EXPECT_EQ(builder.GetShared().GetDoubleConstants().at("K"), 3);
    EXPECT_EQ(Attributes("After"), (std::vector<std::string>{"k=K"}));
    EXPECT_TRUE(builder.GetShared().GetStyles().contains("Inner"));
}

TEST_F(Styles, CleaningRemovesTheFilesOwnStylesButNotInheritedOnes)
{
    Read(R"(<predefined-styles><predefined-style title="Base"/></predefined-styles>)");
    Read(R"(<predefined-styles><predefined-style title="A"/><predefined-style title="B:Base"/>
        <if constant="1"><predefined-style title="C"/></if></predefined-styles>)");
    builder.CleanPredefinedStylesFromNode(*documents.back()->GetFirstElement());
    EXPECT_FALSE(builder.GetShared().GetStyles().contains("A"));
    EXPECT_FALSE(builder.GetShared().GetStyles().contains("C"));
    EXPECT_TRUE(builder.GetShared().GetStyles().contains("B"));
    EXPECT_TRUE(builder.GetShared().GetStyles().contains("Base"));
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString(R"(<predefined-styles><style title="X"/></predefined-styles>)")));
    EXPECT_EQ(ThrownText([&] { builder.CleanPredefinedStylesFromNode(*documents.back()->GetFirstElement()); }),
              "predefined-styles    - Node not existing    style");
}

TEST_F(Styles, SharedComponentsDeclareStylesAndFilesAndAskTheProductForTheRest)
{
    std::ofstream(folder / "shared.xml")
        << R"(<gui syntax_version="2"><constants><double name="S" value="2"/></constants>
        <predefined-styles><predefined-style title="FromShared"/></predefined-styles></gui>)";
    builder.GetShared().mRecordUsedTags = true;
    const auto shared = xml_tools::ParseString(R"(<sharedcomponents>
        <predef-xml-file filename="shared.xml"/><predefined-style title="Single" w="3"/>
        <dialog_midi_assign/><messagemanagerx/></sharedcomponents>)");
    for (const auto* child = shared.GetFirstElement()->first_node(); child != nullptr; child = child->next_sibling())
        builder.BuildSharedComponentsNode(*child);
    EXPECT_EQ(builder.GetShared().GetDoubleConstants().at("S"), 2);
    EXPECT_EQ(Attributes("Single"), (std::vector<std::string>{"title=Single", "w=3"}));
    EXPECT_TRUE(builder.GetShared().GetStyles().contains("FromShared"));
    EXPECT_TRUE(builder.GetShared().mUsedTags.contains("dialog_midi_assign"));

    // A product builder's hook decides about the tags it knows.
    SharedReader product(presets, midi, &root, 0);
    product.asProduct = true;
    const auto tags = xml_tools::ParseString(R"(<s><MultiModulations/><dialog_midi_assign/><messagemanagerx/></s>)");
    const UIBuilder::XmlNode* first = tags.GetFirstElement()->first_node();
    product.BuildSharedComponentsNode(*first);
    product.BuildSharedComponentsNode(*first->next_sibling());
    EXPECT_EQ(ThrownText([&] { product.BuildSharedComponentsNode(*first->next_sibling()->next_sibling()); }),
              "sharedcomponent - Node not existing messagemanagerx");
    EXPECT_EQ(product.handled, (std::vector<std::string>{"MultiModulations", "messagemanagerx"}));
}

} // namespace
