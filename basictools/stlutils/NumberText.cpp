#include "basictools/stlutils/NumberText.h"

#include "basictools/CException.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

namespace Velmora {

namespace {

constexpr bool IsBlank(char inChar) noexcept
{
    return inChar == ' ' || (inChar >= '\t' && inChar <= '\r');
}

std::string_view Trimmed(std::string_view inText) noexcept
{
    while (!inText.empty() && IsBlank(inText.front()))
        inText.remove_prefix(1);
    while (!inText.empty() && IsBlank(inText.back()))
        inText.remove_suffix(1);
    return inText;
}

// The digits after C's base prefix ("0x", a leading 0) and the base they are in.
int TakeBasePrefix(std::string_view& ioDigits, int inBase) noexcept
{
    const bool hexPrefix = ioDigits.size() > 2 && ioDigits[0] == '0' && (ioDigits[1] == 'x' || ioDigits[1] == 'X');
    if ((inBase == 0 || inBase == 16) && hexPrefix)
    {
        ioDigits.remove_prefix(2);
        return 16;
    }
    if (inBase == 0)
        return ioDigits.size() > 1 && ioDigits[0] == '0' ? 8 : 10;
    return inBase;
}

template <class T> NumberText<T> FromDigits(std::string_view inDigits, bool inNegative, int inBase) noexcept
{
    NumberText<T> read;
    if (inDigits.empty() || inDigits.front() == '+' || inDigits.front() == '-')
    {
        read.mError = NumberTextError::kNotANumber;
        return read;
    }
    const char* const end = inDigits.data() + inDigits.size();
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(inDigits.data(), end, read.mValue, std::chars_format::general);
    else if constexpr (std::is_signed_v<T>)
    {
        // Read as magnitude so that the lowest value, whose magnitude the type cannot hold, is kept.
        unsigned long long magnitude = 0;
        result = std::from_chars(inDigits.data(), end, magnitude, inBase);
        if (result.ec == std::errc() && result.ptr == end)
        {
            using U = std::make_unsigned_t<T>;
            const auto limit = static_cast<unsigned long long>(std::numeric_limits<T>::max()) + (inNegative ? 1u : 0u);
            if (magnitude > limit)
                read.mError = NumberTextError::kOutOfRange;
            else
                read.mValue = inNegative ? static_cast<T>(U(0) - static_cast<U>(magnitude)) : static_cast<T>(magnitude);
            return read;
        }
    }
    else
        result = std::from_chars(inDigits.data(), end, read.mValue, inBase);

    if (result.ec == std::errc::result_out_of_range && result.ptr == end)
        read.mError = NumberTextError::kOutOfRange;
    else if (result.ec != std::errc() || result.ptr != end)
        read.mError = NumberTextError::kNotANumber;
    else if constexpr (std::is_floating_point_v<T>)
    {
        if (!std::isfinite(read.mValue))
            read.mError = NumberTextError::kNotANumber;
        else if (inNegative)
            read.mValue = -read.mValue;
    }
    else if (inNegative && read.mValue != 0)
        read.mError = NumberTextError::kOutOfRange;
    return read;
}

template <class T> std::string Limit(T inValue)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue);
        return std::string(buffer, result.ptr);
    }
    else if constexpr (std::is_signed_v<T>)
        return std::to_string(static_cast<long long>(inValue));
    else
        return std::to_string(static_cast<unsigned long long>(inValue));
}

} // namespace

template <class T> NumberText<T> ReadNumberText(std::string_view inText, int inBase) noexcept
{
    std::string_view digits = Trimmed(inText);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
    {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if constexpr (std::is_floating_point_v<T>)
        return FromDigits<T>(digits, negative, 10);
    else
    {
        const int base = TakeBasePrefix(digits, inBase);
        if constexpr (std::is_unsigned_v<T>)
        {
            // "-0" is zero; any other negative value is below the range.
            if (negative)
            {
                NumberText<T> read = FromDigits<T>(digits, false, base);
                if (read && read.mValue != 0)
                    read.mError = NumberTextError::kOutOfRange;
                return read;
            }
        }
        return FromDigits<T>(digits, negative, base);
    }
}

std::string_view LeadingWholeNumber(std::string_view inText) noexcept
{
    size_t end = 0;
    while (end < inText.size() && IsBlank(inText[end]))
        ++end;
    if (end < inText.size() && (inText[end] == '+' || inText[end] == '-'))
        ++end;
    while (end < inText.size() && inText[end] >= '0' && inText[end] <= '9')
        ++end;
    return inText.substr(0, end);
}

template <class T>
std::string DescribeNumberError(std::string_view inText, std::string_view inWhat, NumberTextError inError)
{
    std::string text(inWhat);
    text.append(": \"").append(inText).append("\" ");
    if (inError == NumberTextError::kOutOfRange)
        text.append("is out of range (")
            .append(Limit(std::numeric_limits<T>::lowest()))
            .append(" to ")
            .append(Limit(std::numeric_limits<T>::max()))
            .append(")");
    else
        text.append(std::is_floating_point_v<T> ? "is not a number" : "is not a whole number");
    return text;
}

template <class T>
T ParseNumber(std::string_view inText, std::string_view inWhat, int inBase, const char* inFile, int inLine)
{
    const NumberText<T> read = ReadNumberText<T>(inText, inBase);
    if (!read)
        throw CException(DescribeNumberError<T>(inText, inWhat, read.mError), SourceLocationWithoutExtension(inFile),
                         inLine);
    return read.mValue;
}

#define VELMORA_DEFINE_NUMBER_TEXT(T)                                                                                  \
    template NumberText<T> ReadNumberText<T>(std::string_view, int) noexcept;                                          \
    template T ParseNumber<T>(std::string_view, std::string_view, int, const char*, int);                              \
    template std::string DescribeNumberError<T>(std::string_view, std::string_view, NumberTextError);
VELMORA_NUMBER_TEXT_TYPES(VELMORA_DEFINE_NUMBER_TEXT)
#undef VELMORA_DEFINE_NUMBER_TEXT

} // namespace Velmora
