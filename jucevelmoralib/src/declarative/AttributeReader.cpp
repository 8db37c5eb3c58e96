#include "jucevelmoralib/src/declarative/AttributeReader.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/expression/ActionConstants.h"

namespace Velmora::JuceVelmoraLib {

AttributeReader::AttributeReader(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
    : AttributeReader(&inNode, ioShared, true)
{
}

AttributeReader::AttributeReader(const XmlNode* inNode, DeclarativeUI::SShared& ioShared, bool inWithStyle)
    : AttributeReader(*inNode,
                      inWithStyle ? UIBuilderUtils::GetStyleNode(ioShared, inNode->first_attribute("predefined-style"))
                                  : nullptr,
                      ioShared)
{
}

AttributeReader::AttributeReader(const XmlNode& inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared)
    : mNode(&inNode), mStyle(inStyle), mShared(&ioShared), mLabel(xml_tools::NameOf(inNode))
{
}

AttributeReader AttributeReader::StyleNamedByStyle(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const XmlAttribute* style = inNode.first_attribute("style");
    return {
        inNode,
        UIBuilderUtils::GetStyleNode(ioShared, style != nullptr ? style : inNode.first_attribute("predefined-style")),
        ioShared};
}

AttributeReader& AttributeReader::WithLabel(std::string inLabel)
{
    mLabel = std::move(inLabel);
    return *this;
}

const AttributeReader::XmlAttribute* AttributeReader::Find(std::string_view inName) const
{
    return XMLUtils::GetAttribute(inName, mNode, mStyle);
}

std::string AttributeReader::Tag() const
{
    return std::string(xml_tools::NameOf(*mNode));
}

float AttributeReader::Number(std::string_view inName, float inDefault) const
{
    return XMLUtils::GetFloatAttribute(inName, mNode, mStyle, inDefault, mShared->GetDoubleConstants(),
                                       XMLUtils::kNoFloatMaximum);
}

float AttributeReader::Number(std::string_view inName, float inDefault, float inMaximum) const
{
    return XMLUtils::GetFloatAttribute(inName, mNode, mStyle, inDefault, mShared->GetDoubleConstants(), inMaximum);
}

double AttributeReader::Double(std::string_view inName, double inDefault) const
{
    return XMLUtils::GetAttribute<double>(inName, mNode, mStyle, mShared->GetDoubleConstants(), inDefault,
                                          std::numeric_limits<double>::max());
}

int32_t AttributeReader::Integer(std::string_view inName, int32_t inDefault) const
{
    return XMLUtils::GetIntAttribute(inName, mNode, mStyle, inDefault, mShared->GetDoubleConstants(),
                                     XMLUtils::kNoIntMaximum);
}

uint32_t AttributeReader::Unsigned(std::string_view inName, uint32_t inDefault) const
{
    return XMLUtils::GetUnsignedAttribute(inName, mNode, mStyle, inDefault, mShared->GetDoubleConstants(),
                                          XMLUtils::kNoUnsignedMaximum);
}

uint32_t AttributeReader::Unsigned(std::string_view inName, uint32_t inDefault, uint32_t inMaximum) const
{
    return XMLUtils::GetUnsignedAttribute(inName, mNode, mStyle, inDefault, mShared->GetDoubleConstants(), inMaximum);
}

uint64_t AttributeReader::Unsigned64(std::string_view inName, uint64_t inDefault) const
{
    return XMLUtils::GetAttribute<uint64_t>(inName, mNode, mStyle, mShared->GetDoubleConstants(), inDefault,
                                            XMLUtils::kNoUnsigned64Maximum);
}

std::optional<double> AttributeReader::LiteralNumber(std::string_view inName) const
{
    return XMLUtils::GetAttributeNumber(inName, mNode, mStyle);
}

bool AttributeReader::Flag(std::string_view inName, bool inDefault) const
{
    const XmlAttribute* attribute = Find(inName);
    return attribute == nullptr ? inDefault
                                : ActionConstants::ParseBool(xml_tools::ValueOf(*attribute), inName, mLabel,
                                                             mShared->GetDoubleConstants());
}

bool AttributeReader::StrictFlag(std::string_view inName, bool inDefault) const
{
    const XmlAttribute* attribute = Find(inName);
    return attribute == nullptr ? inDefault
                                : xml_tools::AttributeValueToBool(xml_tools::ValueOf(*attribute), mLabel, inName);
}

std::optional<juce::Colour> AttributeReader::Colour(std::string_view inName) const
{
    return AColour::GetOptionalColourAttribute(inName, mNode, mStyle, *mShared);
}

const AttributeReader::XmlAttribute& AttributeReader::Required(std::string_view inName, std::string_view inContext,
                                                               std::string_view inSource, int inLine) const
{
    const XmlAttribute* attribute = Find(inName);
    xml_tools::CheckRequiredAttribute(attribute, inSource, inLine, inName, inContext);
    return *attribute;
}

std::string AttributeReader::Text(std::string_view inName, std::string_view inDefault) const
{
    const XmlAttribute* attribute = Find(inName);
    return attribute == nullptr ? std::string(inDefault)
                                : mShared->BasicShared::SubstituteConstants(xml_tools::ValueOf(*attribute));
}

std::string AttributeReader::Raw(std::string_view inName) const
{
    const XmlAttribute* attribute = Find(inName);
    return attribute == nullptr ? std::string() : std::string(xml_tools::ValueOf(*attribute));
}

} // namespace Velmora::JuceVelmoraLib
