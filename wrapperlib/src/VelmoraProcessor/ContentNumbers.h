#pragma once

#include "basictools/stlutils/Numbers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number conversions of the contents-file reader: checked narrowing and the formats it writes. Texts
// are read with the C conversions of basictools/stlutils/Numbers.h.
namespace Velmora::WrapperLib::ContentNumbers {

// The value truncated toward zero, when it is finite and the result fits in 32 bits.
std::optional<int32_t> TruncateToInt32(double inValue) noexcept;

// The value of a text of one to seven decimal digits and nothing else (exact as a float too), the
// form of most item values and indices; nothing for any other text, which the caller reads its
// usual way.
inline std::optional<int32_t> ReadShortWhole(std::string_view inText) noexcept
{
    return ReadDecimalDigits(inText, 7);
}

// The number as a default-formatted output stream writes it (at most six significant digits).
std::string FormatDefault(double inValue);
// The number with exactly inDecimals decimals ("0.500000" for 0.5 and 6).
std::string FormatFixed(double inValue, int inDecimals);

} // namespace Velmora::WrapperLib::ContentNumbers
