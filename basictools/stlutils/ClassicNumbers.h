#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Real numbers read from text as the C library reads them in the "C" locale, whatever locale the
// host has set: a host that switched LC_NUMERIC to a comma decimal separator must not turn "0.25"
// in our files into 0.
namespace Velmora::ClassicNumbers {

// strtod and strtof: leading white space skipped, the longest number read. outEnd receives the
// position after the number (inText when nothing was read).
double ParseDouble(const char* inText, const char** outEnd) noexcept;
float ParseFloat(const char* inText, const char** outEnd) noexcept;

// The value of a text that is all one plain decimal ('-', digits, at most one '.') with few enough
// digits to be read by one exact division, as every correct conversion rounds it; false for any
// other text, which the caller reads its own way.
bool ParseShortDecimal(std::string_view inText, double& outValue) noexcept;

// The value of a text of one to inMaxDigits decimal digits and nothing else (no sign, blank or
// point); nothing for any other text. inMaxDigits is at most 9, so that every value fits.
inline std::optional<int32_t> ReadDecimalDigits(std::string_view inText, size_t inMaxDigits) noexcept
{
    if (inText.empty() || inText.size() > inMaxDigits || inMaxDigits > 9)
        return std::nullopt;
    int32_t value = 0;
    for (const char c : inText)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// std::stod and std::stof: the same reading, std::invalid_argument when nothing converts and
// std::out_of_range when the value leaves the type's range, with the standard texts "stod" and
// "stof".
double StringToDouble(const std::string& inText);
float StringToFloat(const std::string& inText);

} // namespace Velmora::ClassicNumbers
