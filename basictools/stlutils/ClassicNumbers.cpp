#include "basictools/stlutils/ClassicNumbers.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// The plain decimal the text starts with: an optional '-', then digits with at most one '.', and
// after it nothing the C conversion would read on (an exponent, the 'x' of a hexadecimal number).
// Its length is 0 for any other form: blanks, '+', exponents, hexadecimal, inf and nan. While the
// digits fit, they are gathered as one integer with the count of those after the point.
struct PlainDecimal
{
    size_t mLength = 0;
    bool mNegative = false;
    bool mFits = true;
    uint64_t mDigits = 0;
    int mFractionDigits = 0;
};

// inEnd bounds a text that has no terminator; null reads up to the terminator.
PlainDecimal ReadPlainDecimal(const char* inText, const char* inEnd = nullptr) noexcept
{
    PlainDecimal decimal;
    const char* position = inText;
    // The character at the position, NUL at the bound.
    const auto at = [&] { return position == inEnd ? '\0' : *position; };
    if (at() == '-')
    {
        decimal.mNegative = true;
        ++position;
    }
    size_t digits = 0;
    const auto skipDigits = [&](bool inFraction)
    {
        for (; at() >= '0' && at() <= '9'; ++position)
        {
            ++digits;
            // 19 digits always fit in 64 bits; past them the gathered value is not used.
            if (digits > 19)
                decimal.mFits = false;
            else
            {
                decimal.mDigits = decimal.mDigits * 10 + static_cast<uint64_t>(*position - '0');
                decimal.mFractionDigits += inFraction ? 1 : 0;
            }
        }
    };
    skipDigits(false);
    if (at() == '.')
    {
        ++position;
        skipDigits(true);
    }
    const char next = at();
    if (digits == 0 || next == 'e' || next == 'E' || next == 'x' || next == 'X')
        return {};
    decimal.mLength = static_cast<size_t>(position - inText);
    return decimal;
}

// Powers of ten that T holds exactly, and the largest integer below which every integer is exact:
// one division of two exact values is then the correctly rounded result (the same as any correct
// conversion gives).
template <class T> struct ExactDecimal;
template <> struct ExactDecimal<double>
{
    static constexpr int kMaxPower = 22;
    static constexpr uint64_t kMaxDigits = uint64_t{1} << 53;
};
template <> struct ExactDecimal<float>
{
    static constexpr int kMaxPower = 10;
    static constexpr uint64_t kMaxDigits = uint64_t{1} << 24;
};

template <class T> constexpr T PowerOfTen(int inPower) noexcept
{
    T value = 1;
    for (int i = 0; i < inPower; ++i)
        value *= 10;
    return value;
}

template <class T>
constexpr auto kPowersOfTen = []
{
    std::array<T, ExactDecimal<T>::kMaxPower + 1> powers{};
    for (int i = 0; i <= ExactDecimal<T>::kMaxPower; ++i)
        powers[static_cast<size_t>(i)] = PowerOfTen<T>(i);
    return powers;
}();

// Most numbers in our files are plain decimals with few digits, read here exactly by one
// division; other plain decimals go through std::from_chars, which reads them to the same
// correctly rounded value as the C conversion at a fraction of its cost. Everything else, and
// results the C conversion reports through errno (out of range, subnormal), goes through the C
// conversion.
// The decimal's value by one exact division, when its digits and point allow it.
template <class T> bool DivideExactly(const PlainDecimal& inDecimal, T& outValue) noexcept
{
    if (inDecimal.mLength == 0 || !inDecimal.mFits || inDecimal.mDigits >= ExactDecimal<T>::kMaxDigits ||
        inDecimal.mFractionDigits > ExactDecimal<T>::kMaxPower)
        return false;
    // Most numbers are whole: no division for them (one by 1 gives the same value).
    const T digits = static_cast<T>(inDecimal.mDigits);
    const T value = inDecimal.mFractionDigits == 0
                        ? digits
                        : digits / kPowersOfTen<T>[static_cast<size_t>(inDecimal.mFractionDigits)];
    outValue = inDecimal.mNegative ? -value : value;
    return true;
}

template <class T>
T Parse(T (*inConvert)(const char*, char**, locale_t), const char* inText, const char** outEnd) noexcept
{
    if (const PlainDecimal decimal = ReadPlainDecimal(inText); decimal.mLength != 0)
    {
        if (T value{}; DivideExactly(decimal, value))
        {
            *outEnd = inText + decimal.mLength;
            return value;
        }
        T value{};
        const auto [end, error] = std::from_chars(inText, inText + decimal.mLength, value);
        if (error == std::errc() && end == inText + decimal.mLength &&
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

bool ParseShortDecimal(std::string_view inText, double& outValue) noexcept
{
    const char* const end = inText.data() + inText.size();
    const PlainDecimal decimal = ReadPlainDecimal(inText.data(), end);
    return decimal.mLength == inText.size() && DivideExactly(decimal, outValue);
}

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
