#pragma once

// What the tests of the direct-manipulation editors and screens share: a widget built from one GUI
// element with its children as the builder builds them (each child placed, attached, then built),
// over fake parameters whose writes are kept.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"
#include "jucevelmoralib/src/widgets/legacy/LegacySliders.h"
#include "jucevelmoralib/src/widgets/sliders/Sliders.h"

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::Testing {

class DirectEditorFixture : public ::testing::Test
{
protected:
    using XmlNode = rapidxml::xml_node<>;

    // Parameters 0 to 199 exist, so that every write is kept.
    DirectEditorFixture()
    {
        generator.mStoreWrites = true;
        for (uint32_t id = 0; id < 200; ++id)
            generator.mParams[id];
    }

    // The widget of the element, sized inWidth x inHeight at the origin, its children built inside it.
    template <class Widget> std::unique_ptr<Widget> Make(const std::string& inXml, int inWidth, int inHeight)
    {
        std::string xml = inXml;
        xml.insert(xml.find_first_of(" />", 1),
                   " x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) + "\" h=\"" + std::to_string(inHeight) + "\"");
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(xml)));
        const XmlNode& node = *documents.back()->GetFirstElement();
        std::unique_ptr<DeclarativeUI::SmartComponent> widget = Create(node);
        widget->setBounds(0, 0, inWidth, inHeight);
        DeclarativeUI::SmartComponent::SetAttributes(&node, *widget, shared);
        widget->setBounds(0, 0, inWidth, inHeight);
        BuildChildren(node, *widget);
        widget->InitAfterBuild();
        auto* typed = dynamic_cast<Widget*>(widget.get());
        EXPECT_NE(typed, nullptr) << inXml;
        widget.release();
        return std::unique_ptr<Widget>(typed);
    }

    // The error text the build fails with; empty when it succeeds.
    std::string BuildError(const std::string& inXml, int inWidth = 100, int inHeight = 100)
    {
        try
        {
            Make<DeclarativeUI::SmartComponent>(inXml, inWidth, inHeight);
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        catch (const std::exception& inError)
        {
            return inError.what();
        }
        return {};
    }

    void SetValue(uint32_t inId, float inValue) { generator.mParams[inId].mValue = inValue; }
    float Value(uint32_t inId) { return generator.mParams[inId].mValue; }
    std::vector<float> WritesTo(uint32_t inId) const { return ValuesWrittenTo(generator, inId); }

    // "<multiple_params param=.../>" for ids first..first+count-1.
    static std::string ParamList(uint32_t inFirst, size_t inCount)
    {
        std::string xml;
        for (size_t i = 0; i < inCount; ++i)
            xml += "<multiple_params param=\"" + std::to_string(inFirst + i) + "\"/>";
        return xml;
    }

    static void Press(juce::Component& ioComponent, juce::Point<float> inAt,
                      juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioComponent.mouseDown(MakeMouseEvent(ioComponent, inAt, inMods, inAt));
    }
    static void Drag(juce::Component& ioComponent, juce::Point<float> inFrom, juce::Point<float> inTo,
                     juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioComponent.mouseDrag(MakeMouseEvent(ioComponent, inTo, inMods, inFrom));
    }
    static void Release(juce::Component& ioComponent, juce::Point<float> inFrom, juce::Point<float> inTo,
                        juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioComponent.mouseUp(MakeMouseEvent(ioComponent, inTo, inMods, inFrom));
    }

    FakeParameterGenerator generator;
    DeclarativeUI::SShared shared{nullptr, 0, &generator, NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;

private:
    std::unique_ptr<DeclarativeUI::SmartComponent> Create(const XmlNode& inNode)
    {
        const std::string tag(xml_tools::NameOf(inNode));
        const auto* title = inNode.first_attribute("title");
        const std::string name = title != nullptr ? std::string(xml_tools::ValueOf(*title)) : tag;
        if (auto widget = DeclarativeUI::CreateDirectEditorWidget(inNode, tag, name, &TestMidiManager(), shared))
            return widget;
        if (tag == "slider")
            return DeclarativeUI::CreateSlider(inNode, name, nullptr, shared);
        if (auto legacy = JuceVelmoraLib::CreateLegacySliderWidget(inNode, tag, name, nullptr, shared))
            return legacy;
        return std::make_unique<DeclarativeUI::SmartComponent>(name);
    }

    void BuildChildren(const XmlNode& inNode, DeclarativeUI::SmartComponent& ioParent)
    {
        for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            const std::string tag(xml_tools::NameOf(*child));
            if (tag == "multiple_params" || tag == "params")
                continue;
            std::unique_ptr<DeclarativeUI::SmartComponent> widget = Create(*child);
            DeclarativeUI::SmartComponent& built = *widget;
            ioParent.addAndMakeVisible(built);
            DeclarativeUI::SmartComponent::SetAttributes(child, built, shared);
            ioParent.AddSmartChild(std::move(widget));
            BuildChildren(*child, built);
            built.InitAfterBuild();
        }
    }
};

} // namespace Velmora::Testing
