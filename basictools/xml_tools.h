#pragma once

#include <rapidxml/rapidxml.hpp>

#include <string_view>

namespace Velmora::xml_tools {

// Throws "[context: ]Attribute (name) required not defined" located at the caller's file and line
// when the attribute is missing.
void CheckRequiredAttribute(const rapidxml::xml_attribute<>* inAttribute, std::string_view inFile, int inLine,
                            std::string_view inName, std::string_view inContext);

} // namespace Velmora::xml_tools
