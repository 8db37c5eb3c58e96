#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one reading of a number written in a file, a description or a typed field: the whole text is
// the number, in the classic notation whatever locale the host set. atoi turned "abc" into 0 and
// "12abc" into 12 without a word; here both are refused and the error names what was read.
namespace Velmora {

// Why a text is not a number of the type.
enum class NumberTextError : uint8_t
{
    kNone,
    kNotANumber,
    kOutOfRange,
};

// The value, or why there is none.
template <class T> struct NumberText
{
    T mValue{};
    NumberTextError mError = NumberTextError::kNone;

    explicit operator bool() const noexcept { return mError == NumberTextError::kNone; }
};

// Blanks around the number are allowed, and one leading '+' or '-' ('-' not for unsigned types).
// Integers are read in inBase; base 0 chooses as C does: "0x" for hexadecimal, a leading 0 for
// octal, else decimal. Floating types take a point and an exponent but no base, and only finite
// values. Anything else in the text, an empty text or a value the type cannot hold fails.
template <class T> NumberText<T> ReadNumberText(std::string_view inText, int inBase = 10) noexcept;

template <class T> std::optional<T> ReadNumber(std::string_view inText, int inBase = 10) noexcept
{
    const NumberText<T> read = ReadNumberText<T>(inText, inBase);
    return read ? std::optional<T>(read.mValue) : std::nullopt;
}

// ReadNumber, or a CException located at the caller: inWhat + ": \"" + text + "\" is not a whole
// number" (for floating types "is not a number"), or "... is out of range (lowest to highest)".
// inWhat names what was read, as "attribute nb-keys of <keyboard>" or "the preset key".
template <class T>
T ParseNumber(std::string_view inText, std::string_view inWhat, int inBase = 10, const char* inFile = __builtin_FILE(),
              int inLine = __builtin_LINE());

// The part of the text a leading reading takes: blanks, one sign, then decimal digits ("3b" gives
// "3", "12px" "12", "px" ""). Only for stored texts whose number is followed by other text, as a
// version field or a file name; pass the piece to ReadNumberText or ParseNumber.
std::string_view LeadingWholeNumber(std::string_view inText) noexcept;

// The error ParseNumber throws, for a reader that reports it its own way (a log line).
template <class T>
std::string DescribeNumberError(std::string_view inText, std::string_view inWhat, NumberTextError inError);

// clang-format does not settle on one layout for this list.
// clang-format off
#define VELMORA_NUMBER_TEXT_TYPES(X) \
    X(int8_t) \
    X(uint8_t) \
    X(int16_t) \
    X(uint16_t) \
    X(int32_t) \
    X(uint32_t) \
    X(long) \
    X(unsigned long) \
    X(long long) \
    X(unsigned long long) \
    X(float) \
    X(double)
// clang-format on
#define VELMORA_DECLARE_NUMBER_TEXT(T)                                                                                 \
    extern template NumberText<T> ReadNumberText<T>(std::string_view, int) noexcept;                                   \
    extern template T ParseNumber<T>(std::string_view, std::string_view, int, const char*, int);                       \
    extern template std::string DescribeNumberError<T>(std::string_view, std::string_view, NumberTextError);
VELMORA_NUMBER_TEXT_TYPES(VELMORA_DECLARE_NUMBER_TEXT)
#undef VELMORA_DECLARE_NUMBER_TEXT

} // namespace Velmora
