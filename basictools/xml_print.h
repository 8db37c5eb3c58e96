#pragma once

#include <rapidxml/rapidxml.hpp>

#include <string>

namespace Velmora::xml_tools {

// Printer flag: no indentation and no line ends.
inline constexpr int kPrintNoIndenting = 0x1;

// Appends the node's XML text: one node per line, one tab per depth; an element with neither children
// nor text closes with "/>", one whose only child is text prints on one line. In attribute values and
// text "&", "<", ">" and the line feed become entities, as do the delimiting quote (both quotes in
// text) and every non-ASCII character ("&#x" + lowercase hex + ";"). Attribute values are delimited by
// double quotes, or by single quotes when they hold a double quote.
// Returns false, leaving ioText as it was, when a name or text is not valid UTF-8 or holds a NUL
// (which no XML text can hold, even as a character reference).
bool PrintXml(std::string& ioText, const rapidxml::xml_node<>& inNode, int inFlags = 0);

} // namespace Velmora::xml_tools
