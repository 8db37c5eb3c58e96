#pragma once

#include <cstddef>
#include <string_view>

namespace Velmora::xml_tools {

// The XML parser descends one call level per nested element, so a deeply nested (hostile or
// damaged) file exhausts the thread's stack and takes the host down. Files are measured first.
inline constexpr size_t kMaxXmlNesting = 256;

// Whether the elements the parser reads from the text, before it finishes or meets an error, are
// nested no deeper than inLimit (an element at the top counts 1, an element inside it 2). The scan
// follows the parser's own grammar (comments, declarations, CDATA, doctype, quoted attribute values,
// closing tags) and stops where the parser would fail.
bool IsXmlNestingWithin(std::string_view inText, size_t inLimit = kMaxXmlNesting) noexcept;

// The same measure without the wider instructions the processor may offer, which the one above uses
// where it can: both must give the same answer.
bool IsXmlNestingWithinPortably(std::string_view inText, size_t inLimit = kMaxXmlNesting) noexcept;

} // namespace Velmora::xml_tools
