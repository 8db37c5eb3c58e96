#include "VelmoraProcessor/ContentNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Velmora::WrapperLib::ContentNumbers {

std::optional<int32_t> TruncateToInt32(double inValue) noexcept
{
    // Exactly the values whose truncation fits (not a number and the infinities fail both tests); the
    // conversion truncates by itself, where std::trunc is a library call: lists convert every item.
    constexpr double kBelowMin = static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0;
    constexpr double kAboveMax = static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0;
    if (!(inValue > kBelowMin && inValue < kAboveMax))
        return std::nullopt;
    return static_cast<int32_t>(inValue);
}

std::string FormatDefault(double inValue)
{
    // What an output stream writes by default: "%g" with six significant digits, here without the
    // stream's locale and at a fraction of its cost (generated lists may hold many items).
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::general, 6);
    if (result.ec != std::errc())
        return {};
    return {buffer, static_cast<size_t>(result.ptr - buffer)};
}

std::string FormatFixed(double inValue, int inDecimals)
{
    // 309 integer digits at most, a sign, a point and the decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::fixed, inDecimals);
    if (result.ec != std::errc())
        return {};
    return {buffer, static_cast<size_t>(result.ptr - buffer)};
}

} // namespace Velmora::WrapperLib::ContentNumbers
