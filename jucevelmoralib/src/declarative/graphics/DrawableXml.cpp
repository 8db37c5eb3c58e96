#include "jucevelmoralib/src/declarative/graphics/DrawableXml.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/expression/ActionConstants.h"
#include "basictools/stlutils/Numbers.h"

#include <cstdlib>

namespace Velmora::JuceVelmoraLib::DrawableXml {

std::optional<bool> ReadBool(std::string_view inName, const std::string& inPrefix, const XmlNode* inNode,
                             const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared)
{
    const auto* attribute = XMLUtils::GetPrefixedAttribute(inName, inPrefix, inNode, inStyle);
    if (attribute == nullptr)
        return std::nullopt;
    return ActionConstants::ParseBool(xml_tools::ValueOf(*attribute), xml_tools::NameOf(*attribute),
                                      xml_tools::NameOf(*inNode), inShared.GetDoubleConstants());
}

std::optional<juce::Colour> ReadColour(std::string_view inName, const std::string& inPrefix, const XmlNode* inNode,
                                       const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared)
{
    const auto* attribute = XMLUtils::GetPrefixedAttribute(inName, inPrefix, inNode, inStyle);
    if (attribute == nullptr)
        return std::nullopt;
    return AColour::GetColourFromAttribute(attribute, inShared);
}

std::optional<std::string> ReadString(std::string_view inName, const std::string& inPrefix, const XmlNode* inNode,
                                      const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared)
{
    const auto* attribute = XMLUtils::GetPrefixedAttribute(inName, inPrefix, inNode, inStyle);
    if (attribute == nullptr)
        return std::nullopt;
    return inShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*attribute));
}

std::optional<float> ReadFloat(std::string_view inName, const std::string& inPrefix, const XmlNode* inNode,
                               const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared)
{
    return XMLUtils::GetPrefixedOptionalFloat(inName, inPrefix, inNode, inStyle, inShared.GetDoubleConstants());
}

std::optional<int32_t> ReadInt(std::string_view inName, const std::string& inPrefix, const XmlNode* inNode,
                               const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared)
{
    const std::string name = inPrefix + std::string(inName);
    if (XMLUtils::GetAttribute(name, inNode, inStyle) == nullptr)
        return std::nullopt;
    return XMLUtils::GetIntAttribute(name, inNode, inStyle, 0, inShared.GetDoubleConstants(), XMLUtils::kNoIntMaximum);
}

std::optional<int32_t> ReadLeadingFlagNumber(const std::string& inText)
{
    const CReading<long> read = CNumber<long>::Strto(inText, 0);
    if (!read)
        return std::nullopt;
    return static_cast<int32_t>(read.mValue);
}

} // namespace Velmora::JuceVelmoraLib::DrawableXml
