#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include <optional>
#include <string>
#include <string_view>

// How the drawables read their attributes: each as prefix + name on the node, else on its style
// node; nothing when absent.
namespace Velmora::JuceVelmoraLib::DrawableXml {

using XmlNode = rapidxml::xml_node<>;

// A boolean (ActionConstants::ParseBool over the numeric constants).
std::optional<bool> ReadBool(std::string_view inName, const std::string& inPrefix, const XmlNode* inNode,
                             const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared);
// A colour through the skin's colour grammar.
std::optional<juce::Colour> ReadColour(std::string_view inName, const std::string& inPrefix, const XmlNode* inNode,
                                       const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared);
// A text with its constants substituted.
std::optional<std::string> ReadString(std::string_view inName, const std::string& inPrefix, const XmlNode* inNode,
                                      const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared);
// An arithmetic expression over the numeric constants, as a float.
std::optional<float> ReadFloat(std::string_view inName, const std::string& inPrefix, const XmlNode* inNode,
                               const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared);
// The same, truncated to an int no larger than the largest int.
std::optional<int32_t> ReadInt(std::string_view inName, const std::string& inPrefix, const XmlNode* inNode,
                               const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared);

// The number a flags text starts with, read as C's strtol in base 0 reads it (so "0x" is 0 and
// "20px" is 20), kept as an int; nothing when the text starts with no number.
std::optional<int32_t> ReadLeadingFlagNumber(const std::string& inText);

} // namespace Velmora::JuceVelmoraLib::DrawableXml
