#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/xml_tools.h"

namespace Velmora::JuceVelmoraLib {

WidgetAttributeReader::WidgetAttributeReader(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
    : mNode(inNode),
      mStyle(UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"))),
      mShared(ioShared)
{
}

WidgetAttributeReader::WidgetAttributeReader(const XmlNode& inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared)
    : mNode(inNode), mStyle(inStyle), mShared(ioShared)
{
}

WidgetAttributeReader WidgetAttributeReader::StyleNamedByStyle(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const XmlAttribute* style = inNode.first_attribute("style");
    return {inNode, UIBuilderUtils::GetStyleNode(ioShared, style != nullptr ? style : inNode.first_attribute("predefined-style")),
            ioShared};
}

const WidgetAttributeReader::XmlAttribute* WidgetAttributeReader::Find(std::string_view inName) const
{
    return XMLUtils::GetAttribute(inName, &mNode, mStyle);
}

std::string WidgetAttributeReader::Tag() const
{
    return std::string(xml_tools::NameOf(mNode));
}

float WidgetAttributeReader::Number(std::string_view inName, float inDefault) const
{
    return XMLUtils::GetFloatAttribute(inName, &mNode, mStyle, inDefault, mShared.GetDoubleConstants(),
                                       XMLUtils::kNoFloatMaximum);
}

int32_t WidgetAttributeReader::Integer(std::string_view inName, int32_t inDefault) const
{
    return XMLUtils::GetIntAttribute(inName, &mNode, mStyle, inDefault, mShared.GetDoubleConstants(),
                                     XMLUtils::kNoIntMaximum);
}

bool WidgetAttributeReader::Flag(std::string_view inName, bool inDefault) const
{
    return XMLUtils::GetAttribute<bool>(inName, &mNode, mStyle, inDefault, mShared.GetDoubleConstants());
}

bool WidgetAttributeReader::StrictFlag(std::string_view inName, bool inDefault) const
{
    const XmlAttribute* attribute = Find(inName);
    return attribute == nullptr ? inDefault
                                : xml_tools::AttributeValueToBool(xml_tools::ValueOf(*attribute), Tag(), inName);
}

std::optional<juce::Colour> WidgetAttributeReader::Colour(std::string_view inName) const
{
    return AColour::GetOptionalColourAttribute(inName, &mNode, mStyle, mShared);
}

std::string WidgetAttributeReader::Text(std::string_view inName, std::string_view inDefault) const
{
    const XmlAttribute* attribute = Find(inName);
    return attribute == nullptr ? std::string(inDefault) : mShared.SubstituteConstants(xml_tools::ValueOf(*attribute));
}

std::string WidgetAttributeReader::Raw(std::string_view inName) const
{
    const XmlAttribute* attribute = Find(inName);
    return attribute == nullptr ? std::string() : std::string(xml_tools::ValueOf(*attribute));
}

bool IsAlphaHitTested(const DeclarativeUI::SmartComponent& inComponent)
{
    return AttributeCast<bool>(inComponent.GetAttributesMap().GetAttribute("alpha-hit-test").mGetter(inComponent));
}

void SetAlphaHitTested(DeclarativeUI::SmartComponent& ioComponent, bool inOn)
{
    ioComponent.GetAttributesMap().GetAttribute("alpha-hit-test").mSetter(ioComponent, AttributeValue(inOn));
}

float AlphaHitTestThreshold(const DeclarativeUI::SmartComponent& inComponent)
{
    return AttributeCast<float>(
        inComponent.GetAttributesMap().GetAttribute("alpha-hit-test-threshold").mGetter(inComponent));
}

bool AChildTakesTheClick(juce::Component& inComponent, int inX, int inY)
{
    bool self = true;
    bool children = true;
    inComponent.getInterceptsMouseClicks(self, children);
    if (!children)
        return false;
    for (int i = inComponent.getNumChildComponents(); --i >= 0;)
    {
        juce::Component* child = inComponent.getChildComponent(i);
        const juce::Point<int> local(inX - child->getX(), inY - child->getY());
        if (child->isVisible() && child->getLocalBounds().contains(local) && child->hitTest(local.x, local.y))
            return true;
    }
    return false;
}

} // namespace Velmora::JuceVelmoraLib
