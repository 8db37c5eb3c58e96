#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// The one reading of numbers written as text. Always the classic notation of the "C" locale,
// whatever locale the host set: a host that switched LC_NUMERIC to a decimal comma must not turn
// "0.25" in our files into 0. Two modes, each for its own readers:
//
// - CNumber<T>: the C and C++ library conversions, exactly as they read in the "C" locale. Leading
//   white space and one sign are skipped, the longest valid prefix is taken and the rest ignored
//   ("12abc" is 12, "3.7" is 3 for an int), integers take C's base prefixes, floats take
//   hexadecimal, inf and nan. For the readings given as atoi, atof, strtol, strtoul, std::stoi,
//   std::stof, std::stod and their kin, with their answers: 0, a clamped value or an exception.
// - WholeNumber<T>: the whole text is the number, else a named error. The reading of every other
//   number in a file, a description, a command or a typed field: "12abc" and "" are refused.
//
// Neither allocates on its common path, and neither touches errno.
namespace Velmora {

// Why a text is not a number of the type.
enum class NumberTextError : uint8_t
{
    kNone,
    kNotANumber,
    kOutOfRange,
};

// What a C conversion read.
template <class T> struct CReading
{
    T mValue{};
    // The characters the conversion took, leading blanks and sign included; 0 when nothing was
    // converted (C's end pointer is then the text's start, and the value 0).
    size_t mLength = 0;
    // C's ERANGE: the value was beyond T and is clamped to T's end (integers) or is an infinity, or
    // it fell below the normal range (floating types).
    bool mOutOfRange = false;

    explicit operator bool() const noexcept { return mLength != 0; }

    // The value when a number was converted within T's range, else nothing: for a reader that takes
    // the number a text starts with ("3b" is 3) and refuses a text without one.
    std::optional<T> Checked() const noexcept
    {
        return mLength != 0 && !mOutOfRange ? std::optional<T>(mValue) : std::nullopt;
    }
    // Why Checked() has nothing, in the whole reading's terms (for its Describe).
    NumberTextError Error() const noexcept
    {
        return mLength == 0  ? NumberTextError::kNotANumber
               : mOutOfRange ? NumberTextError::kOutOfRange
                             : NumberTextError::kNone;
    }
};

// The C conversions, one mode per function of the C and C++ libraries:
//
//   T                    Strto                   Ato                Sto
//   int                  strtol, clamped to int  atoi               std::stoi
//   long                 strtol                  atol               std::stol
//   long long            strtoll                 atoll              std::stoll
//   unsigned long        strtoul                 (strtoul's value)  std::stoul
//   unsigned long long   strtoull                (strtoull's value) std::stoull
//   float                strtof                  (strtof's value)   std::stof
//   double               strtod                  atof               std::stod
//
// Integers read in inBase: 0 chooses as C does ("0x" hexadecimal, a leading 0 octal, else
// decimal), 16 also takes a "0x" prefix, 2 to 36 otherwise; any other base converts nothing.
// Unsigned types negate a value read after '-' in their own arithmetic, as C does ("-1" is the
// largest value). Floating types have no base.
template <class T> struct CNumber
{
    static CReading<T> Strto(std::string_view inText, int inBase = 10) noexcept;

    // The value alone: 0 when nothing converts. Where C leaves atoi's overflow undefined, the value
    // is strtol's: clamped to the type's end.
    static T Ato(std::string_view inText) noexcept { return Strto(inText, 10).mValue; }

    // The standard library's conversion: std::invalid_argument when nothing converts and
    // std::out_of_range when the value is beyond T (or, for floating types, C reported ERANGE), with
    // the standard texts ("stoi", "stof", ...). outLength receives the characters taken, as the
    // standard conversions' index argument does.
    static T Sto(std::string_view inText, size_t* outLength = nullptr, int inBase = 10);
};

// The float a double converted to float becomes: values beyond the float range are infinities of
// their sign, as IEEE arithmetic has it (a plain cast leaves them undefined).
float NarrowToFloat(double inValue) noexcept;

// What a member of type T holds when its text is given as atoi (integers: atoi's int, taken as T)
// or atof (floating types: atof's double, narrowed for a float).
template <class T> T AtoAs(std::string_view inText) noexcept
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_same_v<T, float>)
        return NarrowToFloat(CNumber<double>::Ato(inText));
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(CNumber<double>::Ato(inText));
    else
        return static_cast<T>(CNumber<int>::Ato(inText));
}

// The value of a whole reading, or why there is none.
template <class T> struct NumberText
{
    T mValue{};
    NumberTextError mError = NumberTextError::kNone;

    explicit operator bool() const noexcept { return mError == NumberTextError::kNone; }
};

// The whole-token reading. Blanks around the number are allowed, and one leading '+' or '-' ('-'
// not for unsigned types, "-0" aside). Integers are read in inBase; base 0 chooses as C does. Floating
// types take a point and an exponent but no base, and only finite values. Anything else in the
// text, an empty text or a value the type cannot hold fails.
template <class T> struct WholeNumber
{
    static NumberText<T> Read(std::string_view inText, int inBase = 10) noexcept;

    static std::optional<T> Value(std::string_view inText, int inBase = 10) noexcept
    {
        const NumberText<T> read = Read(inText, inBase);
        return read ? std::optional<T>(read.mValue) : std::nullopt;
    }

    // The value, or a CException located at the caller: inWhat + ": \"" + text + "\" is not a whole
    // number" (for floating types "is not a number"), or "... is out of range (lowest to highest)".
    // inWhat names what was read, as "attribute nb-keys of <keyboard>" or "the preset key".
    static T Parse(std::string_view inText, std::string_view inWhat, int inBase = 10,
                   const char* inFile = __builtin_FILE(), int inLine = __builtin_LINE());

    // The number the text starts with, in the same notation but with nothing before it, and in
    // outLength the characters it takes (0 when none starts there): for a number inside a larger
    // text, as in an expression or a mapping tag.
    static NumberText<T> Leading(std::string_view inText, size_t& outLength) noexcept;

    // The value when the whole text is the number with no blanks around it, as a name's count:
    // a sign or a digit first, nothing after the number.
    static std::optional<T> Exact(std::string_view inText) noexcept
    {
        size_t length = 0;
        const NumberText<T> read = Leading(inText, length);
        return read && length == inText.size() ? std::optional<T>(read.mValue) : std::nullopt;
    }

    // The error Parse throws, for a reader that reports it its own way (a log line).
    static std::string Describe(std::string_view inText, std::string_view inWhat, NumberTextError inError);
};

// Two short paths of the whole reading for the texts most of our files hold, answering nothing
// for any other text, which the caller then reads its usual way.
// The value of a text of one to inMaxDigits decimal digits and nothing else (no sign, blank or
// point); inMaxDigits is at most 9, so that every value fits.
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
// The value of a text that is all one plain decimal ('-', digits, at most one '.') with few enough
// digits to be read by one exact division, as every correct conversion rounds it.
bool ParseShortDecimal(std::string_view inText, double& outValue) noexcept;

// clang-format does not settle on one layout for these lists.
// clang-format off
#define VELMORA_C_NUMBER_TYPES(X) \
    X(int) \
    X(long) \
    X(long long) \
    X(unsigned long) \
    X(unsigned long long) \
    X(float) \
    X(double)
#define VELMORA_WHOLE_NUMBER_TYPES(X) \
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
#define VELMORA_DECLARE_NUMBER(T) extern template struct CNumber<T>;
VELMORA_C_NUMBER_TYPES(VELMORA_DECLARE_NUMBER)
#undef VELMORA_DECLARE_NUMBER
#define VELMORA_DECLARE_NUMBER(T) extern template struct WholeNumber<T>;
VELMORA_WHOLE_NUMBER_TYPES(VELMORA_DECLARE_NUMBER)
#undef VELMORA_DECLARE_NUMBER

} // namespace Velmora
