// The shared build context: look-ups of sources and destinations, mandatory components, the
// item-list substitution, styles and attribute lists; and the image and constant attributes.

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using JuceVelmoraLib::AttributeCast;
using JuceVelmoraLib::AttributeValue;

namespace {

uint32_t Resolve(std::string_view inContext, std::string_view inParam, bool&)
{
    EXPECT_EQ(inContext, "with");
    return inParam == "P" ? 7u : 9u;
}

class SignalingAction : public ISmartComponentListener, public Signals
{
public:
    SignalingAction() : ISmartComponentListener("signaling") {}
};

std::string ErrorText(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const CException& inError)
    {
        return inError.GetText() + " @" + inError.GetLocation();
    }
    return "no exception";
}

} // namespace

TEST(SShared, ConstructionEntersTheViewAndTheLayoutConstants)
{
    SmartComponent root("root");
    SShared shared(&root, 0);
    EXPECT_EQ(shared.GetComponents().at("View Component"), &root);
    for (const char* name : {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"})
        EXPECT_EQ(shared.GetDoubleConstants().at(name), 0.0) << name;
    EXPECT_EQ(shared.mCurrentResolutionIndex, -1);
}

TEST(SShared, SourcesAndDestinations)
{
    SmartComponent root("root");
    SmartComponent knob("knob");
    SignalingAction signaling;
    ISmartComponentListener silent("silent");
    SShared shared(&root, 0);
    shared.GetComponents()["knob"] = &knob;
    shared.GetActions()["knob"] = &signaling;
    shared.GetActions()["signaling"] = &signaling;
    shared.GetActions()["silent"] = &silent;
    shared.GetSharedComponents().push_back(std::make_unique<SharedComponent>("shared"));

    EXPECT_EQ(shared.GetSignals("knob"), static_cast<Signals*>(&knob));
    EXPECT_EQ(shared.GetSlots("knob"), static_cast<Slots*>(&knob));
    EXPECT_EQ(shared.GetSignals("signaling"), static_cast<Signals*>(&signaling));
    EXPECT_EQ(shared.GetSignals("shared"), shared.GetSharedComponents().front().get());

    EXPECT_EQ(ErrorText([&] { shared.GetSignals("x"); }), "'x' not found in components and actions. @UIBuilderUtils");
    EXPECT_EQ(ErrorText([&] { shared.GetSlots("shared"); }),
              "'shared' not found in components and actions. @UIBuilderUtils");
    EXPECT_EQ(ErrorText([&] { shared.GetSignals("silent"); }), "Action 'silent' can't send signals. @UIBuilderUtils");
    EXPECT_EQ(ErrorText([&] { shared.GetSlots("signaling"); }),
              "Action 'signaling' can't receive signals. @UIBuilderUtils");
}

TEST(SShared, MandatoryComponents)
{
    SmartComponent root("root");
    SShared shared(&root, 0);
    EXPECT_EQ(&GetRequiredComponent(shared, "View Component", "", ""), &root);
    EXPECT_EQ(ErrorText([&] { GetRequiredComponent(shared, "x", "", ""); }),
              "Mandatory component x not found. @GetRequiredComponent");
    EXPECT_EQ(ErrorText([&] { GetRequiredComponent(shared, "x", "preset-viewer", "Must be a GuiHandler."); }),
              "[preset-viewer] Mandatory component x not found. Must be a GuiHandler. @GetRequiredComponent");

    // Of a wanted class: the caller's and the extra texts frame the message only when given.
    struct Other : SmartComponent
    {
        using SmartComponent::SmartComponent;
    };
    EXPECT_EQ(ErrorText([&] { GetRequiredComponentAs<Other>(shared, "View Component"); }),
              "Mandatory component View Component has wrong type. @GetRequiredComponentAs");
    EXPECT_EQ(ErrorText([&] { GetRequiredComponentAs<Other>(shared, "View Component", "panel", "Must be Other."); }),
              "[panel] Mandatory component View Component has wrong type. Must be Other. @GetRequiredComponentAs");
    EXPECT_EQ(ErrorText([&] { GetRequiredComponentAs<Other>(shared, "x", "panel", "Must be Other."); }),
              "[panel] Mandatory component x not found. Must be Other. @GetRequiredComponent");
}

TEST(SShared, ItemListsOfParameters)
{
    SmartComponent root("root");
    // Parameter 7 ("P") has three items, every other none.
    Testing::FakeParameterGenerator generator;
    generator.mParams[7] = {"P", {"a", "b", "c"}};
    SShared shared(&root, 0, &generator, &Resolve);
    shared.GetStringConstants()["LIST"] = "item_list(P)";
    EXPECT_EQ(shared.SubstituteConstants("item_list(P)"), "a,b,c");
    EXPECT_EQ(shared.SubstituteConstants("LIST"), "a,b,c");
    EXPECT_EQ(ErrorText([&] { shared.SubstituteConstants("item_list(Q)"); }),
              "item_list(param) needs a discrete parameter. Q is not discrete. @UIBuilderUtils");
    EXPECT_EQ(shared.SubstituteConstants("item_list(P"), "item_list(P");
    EXPECT_EQ(shared.SubstituteConstants(" item_list(P)"), " item_list(P)");
    EXPECT_EQ(generator.mCreated, 3);

    SShared withoutGenerator(&root, 0);
    EXPECT_EQ(withoutGenerator.SubstituteConstants("item_list(P)"), "item_list(P)");
}

// The item list is part of the value expansion only: a "with" text and a "for" list take it, the
// attribute readers substitute the constants and leave the form as written.
TEST(SShared, OnlyTheValueExpansionListsTheItems)
{
    SmartComponent root("root");
    Testing::FakeParameterGenerator generator;
    generator.mParams[7] = {"P", {"a", "b", "c"}};
    SShared shared(&root, 0, &generator,
                   [](std::string_view, std::string_view inParam, bool&) { return inParam == "P" ? 7u : 9u; });
    shared.SetSyntaxVersion(2);
    shared.GetStringConstants()["FORM"] = "item_list(P)";
    const xml_tools::XmlDocumentHolder document =
        xml_tools::ParseString(R"(<r><with src="L" string="${FORM}"><a id="${L}" form="${FORM}"/></with>)"
                               R"(<for src="I" in="${FORM}"><b id="${I}"/></for></r>)");
    std::vector<std::string> ids;
    std::vector<std::string> forms;
    UIBuilderUtils::ForEachNode(
        *document.GetFirstElement(), shared, {},
        [&](const rapidxml::xml_node<>& inNode)
        {
            ids.push_back(XMLUtils::GetStringAttribute(shared, "id", &inNode, nullptr, ""));
            if (inNode.first_attribute("form") == nullptr)
                return;
            const JuceVelmoraLib::AttributeReader reader(inNode, shared);
            forms = {reader.Text("form"), XMLUtils::GetStringAttribute(shared, "form", &inNode, nullptr, ""),
                     XMLUtils::GetRequiredStringAttribute(shared, "form", inNode),
                     XMLUtils::GetPrefixedAttributeString(shared, "form", "", &inNode, nullptr, "")};
        });
    EXPECT_EQ(ids, (std::vector<std::string>{"a,b,c", "a", "b", "c"}));
    EXPECT_EQ(forms, std::vector<std::string>(4, "item_list(P)"));
    EXPECT_EQ(shared.ExpandItemList("item_list(P)"), "a,b,c");
}

TEST(SShared, StylesListsAndNames)
{
    SmartComponent root("root");
    SShared shared(&root, 0);
    rapidxml::xml_document<> document;
    std::string text = "<n style='button' list='a,,b,' colours='#ff0000 | #00ff00' missing-style='nope'/>"
                       "<s list='x'/>";
    document.parse<0>(text.data());
    const auto* node = document.first_node("n");
    const auto* style = document.first_node("s");
    shared.GetStyles()["button"] = style;

    EXPECT_EQ(UIBuilderUtils::GetStyleNode(shared, node->first_attribute("style")), style);
    EXPECT_EQ(UIBuilderUtils::GetStyleNode(shared, nullptr), nullptr);
    EXPECT_EQ(ErrorText([&] { UIBuilderUtils::GetStyleNode(shared, node->first_attribute("missing-style")); }),
              "Style nope not existing @UIBuilderUtils");
    EXPECT_EQ(UIBuilderUtils::GetAttributeList(shared, "list", node, style, ","), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(UIBuilderUtils::GetAttributeList(shared, "none", node, style, ",").empty());
    EXPECT_EQ(UIBuilderUtils::GetAttributeColourList(shared, "colours", node, nullptr, " |"),
              (std::vector<juce::Colour>{juce::Colour(0xFFFF0000u), juce::Colour(0xFF00FF00u)}));

    EXPECT_TRUE(UIBuilderUtils::IsFirstSlotOnlyComponent("Tutorial"));
    EXPECT_FALSE(UIBuilderUtils::IsFirstSlotOnlyComponent("tutorial"));
    EXPECT_EQ(UIBuilderUtils::GetLowerCaseExtension("skin/Knob.PNG"), ".png");
    EXPECT_EQ(UIBuilderUtils::GetLowerCaseExtension(".."), "");
    EXPECT_EQ(UIBuilderUtils::GetLowerCaseExtension("folder.d/file"), "");
}

TEST(ImageAndConstantAttributes, ReadBackRefuseNumbersAndAreNotCopied)
{
    JuceVelmoraLib::AttributesMap map("test", SmartComponent("x").GetAttributesMap());
    map.DefImage("fader-image").DefConstant("type", AttributeValue(std::string("constrainedfader")));
    SmartComponent component("c");
    const auto& image = map.GetAttribute("fader-image");
    EXPECT_EQ(AttributeCast<std::string>(image.mGetter(component)), "");
    image.mSetter(component, AttributeValue(std::string("NO_IMAGE")));
    EXPECT_EQ(AttributeCast<std::string>(image.mGetter(component)), "NO_IMAGE");
    EXPECT_ANY_THROW(image.mSetter(component, AttributeValue(int64_t{3})));
    image.mSetter(component, AttributeValue(std::string()));
    EXPECT_EQ(AttributeCast<std::string>(image.mGetter(component)), "NO_IMAGE");

    const auto& type = map.GetAttribute("type");
    type.mSetter(component, AttributeValue(std::string("other")));
    EXPECT_EQ(AttributeCast<std::string>(type.mGetter(component)), "constrainedfader");
    EXPECT_TRUE(JuceVelmoraLib::HasFlag(type.mFlags, JuceVelmoraLib::AttributeFlags::ReadOnly));
    EXPECT_TRUE(JuceVelmoraLib::HasFlag(type.mFlags, JuceVelmoraLib::AttributeFlags::NotCopied));
}
