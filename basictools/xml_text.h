#pragma once

// Text helpers of the developer tools, which edit GUI files as texts.

#include <rapidxml/rapidxml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Velmora::xml_tools {

// A "predefined-style" element's "title", any other element's "predefined-style"; "" when absent.
std::string GetStyleName(const rapidxml::xml_node<>& inNode);
// The value of the first such attribute in the text ("" when absent); with inCut, only the part
// before the first ':'.
std::string GetAttributeFromText(std::string_view inText, std::string_view inName, bool inCut);
// The text without that attribute (and the blank before it); unchanged when absent.
std::string RemoveAttributeFromText(std::string_view inText, std::string_view inName);
// The parts before and after the first ':'; both empty when the text has none.
std::pair<std::string_view, std::string_view> SplitAtColon(std::string_view inText) noexcept;
// Replaces, in the file, the element whose "title" equals the node's by the printed node, through a
// temporary file and a rename. False, with the file unchanged, when the node has no title, the
// file holds no element (or more than one) with that title, or it cannot be written.
bool ReplaceNodeInFile(const std::string& inPath, const rapidxml::xml_node<>& inNode);
// The same on a text: the new text, or nothing when the file would stay unchanged.
std::optional<std::string> ReplaceNodeInText(std::string_view inText, const rapidxml::xml_node<>& inNode);

} // namespace Velmora::xml_tools
