#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace Velmora {

// The number at the start of a text, read as the standard text-to-number conversions read it
// (leading blanks skipped, one optional sign, then the longest number; what follows is ignored),
// but always in the classic notation, whatever locale the host set. Nothing when no number starts
// there, when it does not fit the type, or, for floating types, when it is not finite.
template <class T>
std::optional<T> ReadLeadingNumber(std::string_view inText) noexcept
{
    size_t pos = 0;
    while (pos < inText.size() && (inText[pos] == ' ' || (inText[pos] >= '\t' && inText[pos] <= '\r')))
        ++pos;
    // from_chars takes a minus sign but no plus sign.
    if (pos < inText.size() && inText[pos] == '+')
    {
        ++pos;
        if (pos < inText.size() && (inText[pos] == '+' || inText[pos] == '-'))
            return std::nullopt;
    }
    T value{};
    const char* begin = inText.data() + pos;
    const char* end = inText.data() + inText.size();
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(begin, end, value, std::chars_format::general);
    else
        result = std::from_chars(begin, end, value);
    if (result.ec != std::errc{})
        return std::nullopt;
    if constexpr (std::is_floating_point_v<T>)
    {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

} // namespace Velmora
