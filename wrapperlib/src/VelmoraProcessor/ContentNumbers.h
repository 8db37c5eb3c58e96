#pragma once

#include "basictools/stlutils/ClassicNumbers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number conversions of the contents-file reader: checked narrowing, and text conversions that
// follow the C library's rules in the "C" locale whatever locale the host has set.
namespace Velmora::WrapperLib::ContentNumbers {

// The value truncated toward zero, when it is finite and the result fits in 32 bits.
std::optional<int32_t> TruncateToInt32(double inValue) noexcept;

// The value as a float; values beyond the float range become infinities of their sign.
float NarrowToFloat(double inValue) noexcept;

// strtod and strtof in the "C" locale: leading blanks skipped, the longest number read.
// outEnd receives the position after the number (inText when nothing was read).
double ParseDouble(const char* inText, const char** outEnd) noexcept;
float ParseFloat(const char* inText, const char** outEnd) noexcept;
// ParseDouble of a text that need not end on a NUL (an attribute value): the number it starts with.
double ParseLeadingDouble(std::string_view inText);

// The value of a text of one to seven decimal digits and nothing else (exact as a float too), the
// form of most item values and indices; nothing for any other text, which the caller reads its
// usual way.
inline std::optional<int32_t> ReadShortWhole(std::string_view inText) noexcept
{
    return ClassicNumbers::ReadDecimalDigits(inText, 7);
}

// The number as a default-formatted output stream writes it (at most six significant digits).
std::string FormatDefault(double inValue);
// The number with exactly inDecimals decimals ("0.500000" for 0.5 and 6).
std::string FormatFixed(double inValue, int inDecimals);

} // namespace Velmora::WrapperLib::ContentNumbers
