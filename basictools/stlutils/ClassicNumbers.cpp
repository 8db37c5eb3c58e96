#include "basictools/stlutils/ClassicNumbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <locale.h>
#include <stdlib.h>

namespace Velmora::ClassicNumbers {

namespace {

// Created once and never freed: conversions may run until the process ends.
locale_t ClassicLocale() noexcept
{
    static const locale_t sLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return sLocale;
}

// The standard conversions' rules around a C conversion; errno is left as the caller had it.
template <class T>
T Convert(T (*inConvert)(const char*, char**, locale_t), const char* inName, const std::string& inText)
{
    const int savedErrno = errno;
    errno = 0;
    char* end = nullptr;
    const T value = inConvert(inText.c_str(), &end, ClassicLocale());
    const bool outOfRange = errno == ERANGE;
    errno = savedErrno;
    if (end == inText.c_str())
        throw std::invalid_argument(inName);
    if (outOfRange)
        throw std::out_of_range(inName);
    return value;
}

// The length of the plain decimal the text starts with: an optional '-', then digits with at most
// one '.', and after it nothing the C conversion would read on (an exponent, the 'x' of a
// hexadecimal number). 0 for any other form: blanks, '+', exponents, hexadecimal, inf and nan.
size_t PlainDecimalLength(const char* inText) noexcept
{
    const char* position = inText;
    if (*position == '-')
        ++position;
    size_t digits = 0;
    const auto skipDigits = [&]
    {
        for (; *position >= '0' && *position <= '9'; ++position)
            ++digits;
    };
    skipDigits();
    if (*position == '.')
    {
        ++position;
        skipDigits();
    }
    const char next = *position;
    if (digits == 0 || next == 'e' || next == 'E' || next == 'x' || next == 'X')
        return 0;
    return static_cast<size_t>(position - inText);
}

// Most numbers in our files are plain decimals, which std::from_chars reads to the same correctly
// rounded value as the C conversion at a fraction of its cost. Everything else, and results the C
// conversion reports through errno (out of range, subnormal), goes through the C conversion.
template <class T>
T Parse(T (*inConvert)(const char*, char**, locale_t), const char* inText, const char** outEnd) noexcept
{
    if (const size_t length = PlainDecimalLength(inText); length != 0)
    {
        T value{};
        const auto [end, error] = std::from_chars(inText, inText + length, value);
        if (error == std::errc() && end == inText + length &&
            (value == 0 || std::fabs(value) >= std::numeric_limits<T>::min()))
        {
            *outEnd = end;
            return value;
        }
    }
    char* end = nullptr;
    const T value = inConvert(inText, &end, ClassicLocale());
    *outEnd = end;
    return value;
}

} // namespace

double ParseDouble(const char* inText, const char** outEnd) noexcept
{
    return Parse(&::strtod_l, inText, outEnd);
}

float ParseFloat(const char* inText, const char** outEnd) noexcept
{
    return Parse(&::strtof_l, inText, outEnd);
}

double StringToDouble(const std::string& inText)
{
    return Convert(&::strtod_l, "stod", inText);
}

float StringToFloat(const std::string& inText)
{
    return Convert(&::strtof_l, "stof", inText);
}

} // namespace Velmora::ClassicNumbers
