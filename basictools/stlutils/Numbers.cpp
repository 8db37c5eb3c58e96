#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/Blanks.h"

#include "basictools/CException.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include <locale.h>
#include <stdlib.h>

namespace Velmora {

namespace {

// ---------------------------------------------------------------------------------------------
// The C conversions of integers, read here over the text's bounds (the C functions need a
// terminator) with the C library's rules in the "C" locale.

// The digit's value in bases up to 36; 36 for any other character.
constexpr int DigitValue(char inChar) noexcept
{
    if (inChar >= '0' && inChar <= '9')
        return inChar - '0';
    if (inChar >= 'a' && inChar <= 'z')
        return inChar - 'a' + 10;
    if (inChar >= 'A' && inChar <= 'Z')
        return inChar - 'A' + 10;
    return 36;
}

struct IntegerScan
{
    size_t mLength = 0; // 0: nothing converted
    bool mNegative = false;
    bool mOverflow = false; // the magnitude did not fit 64 bits
    unsigned long long mMagnitude = 0;
};

IntegerScan ScanInteger(std::string_view inText, int inBase) noexcept
{
    IntegerScan scan;
    if (inBase < 0 || inBase == 1 || inBase > 36)
        return scan;
    const size_t size = inText.size();
    size_t i = 0;
    while (i < size && IsCBlank(inText[i]))
        ++i;
    if (i < size && (inText[i] == '+' || inText[i] == '-'))
    {
        scan.mNegative = inText[i] == '-';
        ++i;
    }
    // "0x" is a prefix only when a hexadecimal digit follows; else the "0" is the number.
    int base = inBase;
    if ((base == 0 || base == 16) && i + 2 < size && inText[i] == '0' &&
        (inText[i + 1] == 'x' || inText[i + 1] == 'X') && DigitValue(inText[i + 2]) < 16)
    {
        i += 2;
        base = 16;
    }
    else if (base == 0)
        base = i < size && inText[i] == '0' ? 8 : 10;

    const size_t digits = i;
    constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();
    const auto wideBase = static_cast<unsigned long long>(base);
    for (; i < size; ++i)
    {
        const int digit = DigitValue(inText[i]);
        if (digit >= base)
            break;
        // Past the overflow the digits are still taken, as C takes them.
        const auto wideDigit = static_cast<unsigned long long>(digit);
        if (scan.mOverflow || scan.mMagnitude > (kMax - wideDigit) / wideBase)
            scan.mOverflow = true;
        else
            scan.mMagnitude = scan.mMagnitude * wideBase + wideDigit;
    }
    if (i == digits)
        return {};
    scan.mLength = i;
    return scan;
}

template <class T> CReading<T> ReadInteger(std::string_view inText, int inBase) noexcept
{
    const IntegerScan scan = ScanInteger(inText, inBase);
    CReading<T> read;
    read.mLength = scan.mLength;
    if (scan.mLength == 0)
        return read;
    if constexpr (std::is_signed_v<T>)
    {
        const auto limit = static_cast<unsigned long long>(std::numeric_limits<T>::max()) + (scan.mNegative ? 1u : 0u);
        if (scan.mOverflow || scan.mMagnitude > limit)
        {
            read.mOutOfRange = true;
            read.mValue = scan.mNegative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
        }
        else
        {
            using U = std::make_unsigned_t<T>;
            const auto magnitude = static_cast<U>(scan.mMagnitude);
            read.mValue = scan.mNegative ? static_cast<T>(U(0) - magnitude) : static_cast<T>(magnitude);
        }
    }
    else
    {
        static_assert(sizeof(T) == sizeof(unsigned long long));
        if (scan.mOverflow)
        {
            read.mOutOfRange = true;
            read.mValue = std::numeric_limits<T>::max();
        }
        else
            read.mValue = scan.mNegative ? T(0) - T(scan.mMagnitude) : T(scan.mMagnitude);
    }
    return read;
}

// ---------------------------------------------------------------------------------------------
// The C conversions of reals: plain decimals on a short path, everything else by the C library
// in the "C" locale.

// Created once and never freed: conversions may run until the process ends.
locale_t ClassicLocale() noexcept
{
    static const locale_t sLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return sLocale;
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

PlainDecimal ReadPlainDecimal(std::string_view inText) noexcept
{
    PlainDecimal decimal;
    size_t position = 0;
    // The character at the position, NUL at the end.
    const auto at = [&] { return position < inText.size() ? inText[position] : '\0'; };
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
                decimal.mDigits = decimal.mDigits * 10 + static_cast<uint64_t>(inText[position] - '0');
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
    decimal.mLength = position;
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

// The characters a C real can be made of once its blanks are skipped: digits, letters (exponent,
// hexadecimal digits, inf, nan and its n-char sequence), point, signs and nan's parentheses. The C
// conversion never reads past the first other one.
constexpr bool MayBeInReal(char inChar) noexcept
{
    return DigitValue(inChar) < 36 || inChar == '.' || inChar == '+' || inChar == '-' || inChar == '(' ||
           inChar == ')' || inChar == '_';
}

template <class T> T ConvertReal(const char* inText, char** outEnd) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return ::strtof_l(inText, outEnd, ClassicLocale());
    else
        return ::strtod_l(inText, outEnd, ClassicLocale());
}

// The C conversion on a terminated copy of the piece it can read.
template <class T> CReading<T> ReadRealInC(std::string_view inText) noexcept
{
    size_t end = 0;
    while (end < inText.size() && IsCBlank(inText[end]))
        ++end;
    while (end < inText.size() && MayBeInReal(inText[end]))
        ++end;
    const std::string_view piece = inText.substr(0, end);

    // Numbers of our files are short; a longer one is copied to the heap.
    char local[128];
    std::string heap;
    char* text = local;
    if (piece.size() < sizeof(local))
    {
        piece.copy(local, piece.size());
        local[piece.size()] = '\0';
    }
    else
    {
        heap.assign(piece);
        text = heap.data();
    }

    const int savedErrno = errno;
    errno = 0;
    char* stop = nullptr;
    CReading<T> read;
    read.mValue = ConvertReal<T>(text, &stop);
    read.mOutOfRange = errno == ERANGE;
    errno = savedErrno;
    read.mLength = static_cast<size_t>(stop - text);
    return read;
}

template <class T> CReading<T> ReadReal(std::string_view inText) noexcept
{
    // Most numbers in our files are plain decimals with few digits, read exactly by one division;
    // other plain decimals go through std::from_chars, which reads them to the same correctly
    // rounded value as the C conversion at a fraction of its cost. Everything else, and results
    // the C conversion reports through errno (out of range, subnormal), go through the C library.
    if (const PlainDecimal decimal = ReadPlainDecimal(inText); decimal.mLength != 0)
    {
        CReading<T> read;
        read.mLength = decimal.mLength;
        if (DivideExactly(decimal, read.mValue))
            return read;
        const char* const end = inText.data() + decimal.mLength;
        const auto [stop, error] = std::from_chars(inText.data(), end, read.mValue);
        if (error == std::errc() && stop == end &&
            (read.mValue == 0 || std::fabs(read.mValue) >= std::numeric_limits<T>::min()))
            return read;
    }
    return ReadRealInC<T>(inText);
}

template <class T> constexpr const char* kStandardName = nullptr;
template <> constexpr const char* kStandardName<int> = "stoi";
template <> constexpr const char* kStandardName<long> = "stol";
template <> constexpr const char* kStandardName<long long> = "stoll";
template <> constexpr const char* kStandardName<unsigned long> = "stoul";
template <> constexpr const char* kStandardName<unsigned long long> = "stoull";
template <> constexpr const char* kStandardName<float> = "stof";
template <> constexpr const char* kStandardName<double> = "stod";

// ---------------------------------------------------------------------------------------------
// The whole-token reading.

std::string_view Trimmed(std::string_view inText) noexcept
{
    while (!inText.empty() && IsCBlank(inText.front()))
        inText.remove_prefix(1);
    while (!inText.empty() && IsCBlank(inText.back()))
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

template <class T> CReading<T> CNumber<T>::Strto(std::string_view inText, int inBase) noexcept
{
    if constexpr (std::is_floating_point_v<T>)
    {
        (void)inBase;
        return ReadReal<T>(inText);
    }
    else
        return ReadInteger<T>(inText, inBase);
}

template <class T> T CNumber<T>::Sto(std::string_view inText, size_t* outLength, int inBase)
{
    const CReading<T> read = Strto(inText, inBase);
    if (!read)
        throw std::invalid_argument(kStandardName<T>);
    if (read.mOutOfRange)
        throw std::out_of_range(kStandardName<T>);
    if (outLength != nullptr)
        *outLength = read.mLength;
    return read.mValue;
}

float NarrowToFloat(double inValue) noexcept
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (inValue > kMax)
        return std::numeric_limits<float>::infinity();
    if (inValue < -kMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(inValue); // NaN stays NaN
}

bool ParseShortDecimal(std::string_view inText, double& outValue) noexcept
{
    const PlainDecimal decimal = ReadPlainDecimal(inText);
    return decimal.mLength == inText.size() && DivideExactly(decimal, outValue);
}

template <class T> NumberText<T> WholeNumber<T>::Read(std::string_view inText, int inBase) noexcept
{
    std::string_view digits = Trimmed(inText);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
    {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if constexpr (std::is_floating_point_v<T>)
    {
        (void)inBase;
        return FromDigits<T>(digits, negative, 10);
    }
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

template <class T> NumberText<T> WholeNumber<T>::Leading(std::string_view inText, size_t& outLength) noexcept
{
    outLength = 0;
    const bool signed_ = !inText.empty() && (inText.front() == '+' || inText.front() == '-');
    const std::string_view rest = inText.substr(signed_ ? 1 : 0);
    // The piece from_chars would take is the number's extent; the whole reading then judges it.
    const char* const end = rest.data() + rest.size();
    std::from_chars_result extent{};
    if constexpr (std::is_floating_point_v<T>)
    {
        T probe{};
        extent = std::from_chars(rest.data(), end, probe, std::chars_format::general);
    }
    else
    {
        unsigned long long probe = 0;
        extent = std::from_chars(rest.data(), end, probe, 10);
    }
    const auto digits = rest.substr(0, static_cast<size_t>(extent.ptr - rest.data()));
    NumberText<T> read = FromDigits<T>(digits, signed_ && inText.front() == '-', 10);
    if (read || read.mError == NumberTextError::kOutOfRange)
        outLength = (signed_ ? 1 : 0) + digits.size();
    return read;
}

template <class T>
std::string WholeNumber<T>::Describe(std::string_view inText, std::string_view inWhat, NumberTextError inError)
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
T WholeNumber<T>::Parse(std::string_view inText, std::string_view inWhat, int inBase, const char* inFile, int inLine)
{
    const NumberText<T> read = Read(inText, inBase);
    if (!read)
        throw CException(Describe(inText, inWhat, read.mError), SourceLocationWithoutExtension(inFile), inLine);
    return read.mValue;
}

#define VELMORA_DEFINE_NUMBER(T) template struct CNumber<T>;
VELMORA_C_NUMBER_TYPES(VELMORA_DEFINE_NUMBER)
#undef VELMORA_DEFINE_NUMBER
#define VELMORA_DEFINE_NUMBER(T) template struct WholeNumber<T>;
VELMORA_WHOLE_NUMBER_TYPES(VELMORA_DEFINE_NUMBER)
#undef VELMORA_DEFINE_NUMBER

} // namespace Velmora
