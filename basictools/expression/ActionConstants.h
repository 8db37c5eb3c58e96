#pragma once

#include "basictools/expression/ConstantTable.h"

#include <rapidxml/rapidxml.hpp>

#include <string_view>

namespace Velmora {

namespace ActionConstants {

// A boolean XML value that may name a constant, as "${name}" or bare: the constant's value rounded
// to the nearest integer (halves away from zero) replaces the text. The text is then read by
// xml_tools::AttributeValueToBool, whose error for anything but 0, false, 1 and true passes on.
bool ParseBool(std::string_view inValue, std::string_view inAttribute, std::string_view inNodeName,
               const DoubleConstantTable& inConstants);

// ParseBool on the node's attribute; inCurrent when the node has no such attribute.
bool ParseBoolAttribute(const rapidxml::xml_node<>& inNode, std::string_view inAttribute, std::string_view inNodeName,
                        bool inCurrent, const DoubleConstantTable& inConstants);

} // namespace ActionConstants

// True when either name contains the other; an empty name is contained in every name.
bool OneIsSubstringOfOther(std::string_view inA, std::string_view inB) noexcept;

} // namespace Velmora
