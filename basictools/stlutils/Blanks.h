#pragma once

// The blanks of C's isspace in the "C" locale (space, tab, line feed, vertical tab, form feed,
// carriage return), whatever locale a host has set, and text trimmed of them.

#include <string>
#include <string_view>

namespace Velmora {

constexpr bool IsCBlank(char inChar) noexcept
{
    return inChar == ' ' || (inChar >= '\t' && inChar <= '\r');
}

// "  Warm Pad \t" → "Warm Pad"; a text of blanks only → "".
inline std::string TrimBlanks(std::string_view inText)
{
    size_t first = 0;
    size_t last = inText.size();
    while (first < last && IsCBlank(inText[first]))
        ++first;
    while (last > first && IsCBlank(inText[last - 1]))
        --last;
    return std::string(inText.substr(first, last - first));
}

} // namespace Velmora
