#include "jucevelmoralib/src/declarative/AttributeValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

// std::to_string's "%f" in the classic locale, whatever locale the host has set.
std::string FixedSixDecimals(double inValue)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue, std::chars_format::fixed, 6);
    return {buffer, static_cast<size_t>(result.ptr - buffer)};
}

std::string Quoted(const AttributeValue& inValue)
{
    return "'" + inValue.Describe() + "'";
}

[[noreturn]] void Refuse(const std::string& inKindWord, const AttributeValue& inValue, const char* inTail)
{
    throw std::invalid_argument(inKindWord + " attribute " + Quoted(inValue) + inTail);
}

[[noreturn]] void DoesNotFit(const std::string& inValueText, const char* inTypeWord)
{
    throw std::out_of_range("Attribute value '" + inValueText + "' doesn't fit in " + inTypeWord + ".");
}

// The whole text as one number of the type, or the refusal that names what it should have been.
template <class T>
T ReadWhole(std::string_view inText, const char* inWhat, int inBase = 10, std::string_view inShown = {})
{
    T value{};
    const char* end = inText.data() + inText.size();
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(inText.data(), end, value);
    else
        result = std::from_chars(inText.data(), end, value, inBase);
    if (inText.empty() || result.ec != std::errc() || result.ptr != end)
        throw std::invalid_argument("std::string attribute '" + std::string(inShown.empty() ? inText : inShown) +
                                    "' is not " + inWhat + ".");
    return value;
}

} // namespace

int32_t AttributeValue::ToInt() const
{
    return IsText()
               ? AttributeValue(ReadWhole<int64_t>(operator std::string_view(), "a whole number")).operator int32_t()
               :
               operator int32_t();
}

uint32_t AttributeValue::ToUnsigned() const
{
    return IsText() ? AttributeValue(ReadWhole<uint64_t>(operator std::string_view(), "an unsigned whole number"))
                          .
                          operator uint32_t()
                    :
                    operator uint32_t();
}

double AttributeValue::ToDouble() const
{
    return IsText() ? ReadWhole<double>(operator std::string_view(), "a number") : operator double();
}

juce::Colour AttributeValue::ToColour() const
{
    if (!IsText())
        return operator juce::Colour();
    const std::string_view text = operator std::string_view();
    std::string_view digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    // Nine digits or more would be more than ARGB.
    const uint64_t argb = ReadWhole<uint64_t>(digits.size() <= 8 ? digits : std::string_view(), "a colour", 16, text);
    return juce::Colour(static_cast<uint32_t>(argb));
}

std::string AttributeValue::Describe() const
{
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<bool>(mValue) ? "1" : "0";
    case Kind::Int:
        return std::to_string(std::get<int64_t>(mValue));
    case Kind::Unsigned:
        return std::to_string(std::get<uint64_t>(mValue));
    case Kind::Double:
        return FixedSixDecimals(std::get<double>(mValue));
    case Kind::String:
        return std::get<std::string>(mValue);
    case Kind::StringRef:
        return *std::get<const std::string*>(mValue);
    case Kind::Colour:
        return std::get<juce::Colour>(mValue).toDisplayString(true).toStdString();
    }
    return {};
}

AttributeValue::operator bool() const
{
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<bool>(mValue);
    case Kind::Int:
        return std::get<int64_t>(mValue) != 0;
    case Kind::Unsigned:
        return std::get<uint64_t>(mValue) != 0;
    case Kind::Double:
    {
        const double value = std::get<double>(mValue);
        return value < 0.0 || value > 0.0;
    }
    case Kind::String:
    case Kind::StringRef:
        Refuse("std::string", *this, " can't convert to bool.");
    case Kind::Colour:
        Refuse("Colour", *this, " can't convert to bool");
    }
    return false;
}

AttributeValue::operator int64_t() const
{
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<bool>(mValue) ? 1 : 0;
    case Kind::Int:
        return std::get<int64_t>(mValue);
    case Kind::Unsigned:
    {
        const uint64_t value = std::get<uint64_t>(mValue);
        if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            DoesNotFit(Describe(), "an int64");
        return static_cast<int64_t>(value);
    }
    case Kind::Double:
    {
        const double value = std::get<double>(mValue);
        if (!(value >= -kTwoPow63 && value < kTwoPow63))
            DoesNotFit(Describe(), "an int64");
        return static_cast<int64_t>(value);
    }
    case Kind::String:
    case Kind::StringRef:
        Refuse("std::string", *this, " can't implicitly convert to int. Use ToInt()");
    case Kind::Colour:
        Refuse("Colour", *this, " can't convert to int");
    }
    return 0;
}

AttributeValue::operator uint64_t() const
{
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<bool>(mValue) ? 1 : 0;
    case Kind::Int:
    {
        const int64_t value = std::get<int64_t>(mValue);
        if (value < 0)
            DoesNotFit(Describe(), "an uint64");
        return static_cast<uint64_t>(value);
    }
    case Kind::Unsigned:
        return std::get<uint64_t>(mValue);
    case Kind::Double:
    {
        const double value = std::get<double>(mValue);
        if (!(value >= 0.0 && value < kTwoPow64))
            DoesNotFit(Describe(), "an uint64");
        return static_cast<uint64_t>(value);
    }
    case Kind::String:
    case Kind::StringRef:
        Refuse("std::string", *this, " can't implicitly convert to unsigned. Use ToUnsigned()");
    case Kind::Colour:
        Refuse("Colour", *this, " can't convert to int");
    }
    return 0;
}

AttributeValue::operator int32_t() const
{
    const int64_t value = operator int64_t();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        DoesNotFit(std::to_string(value), "an int");
    return static_cast<int32_t>(value);
}

AttributeValue::operator uint32_t() const
{
    const uint64_t value = operator uint64_t();
    if (value > std::numeric_limits<uint32_t>::max())
        DoesNotFit(std::to_string(value), "an unsigned");
    return static_cast<uint32_t>(value);
}

AttributeValue::operator double() const
{
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<bool>(mValue) ? 1.0 : 0.0;
    case Kind::Int:
        return static_cast<double>(std::get<int64_t>(mValue));
    case Kind::Unsigned:
        return static_cast<double>(std::get<uint64_t>(mValue));
    case Kind::Double:
        return std::get<double>(mValue);
    case Kind::String:
    case Kind::StringRef:
        Refuse("std::string", *this, " can't implicitly convert to double. Use ToDouble()");
    case Kind::Colour:
        Refuse("Colour", *this, " can't convert to double");
    }
    return 0.0;
}

AttributeValue::operator float() const
{
    const double value = operator double();
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (!(value >= -kLargest && value <= kLargest))
        DoesNotFit(FixedSixDecimals(value), "a float");
    return static_cast<float>(value);
}

AttributeValue::operator const std::string&() const
{
    switch (GetKind())
    {
    case Kind::String:
        return std::get<std::string>(mValue);
    case Kind::StringRef:
        return *std::get<const std::string*>(mValue);
    case Kind::Colour:
        Refuse("Colour", *this, " can't implicitly convert to string. Use ToString().");
    default:
        Refuse("Number", *this, " can't implicitly convert to string. Use ToString().");
    }
}

AttributeValue::operator std::string_view() const
{
    return operator const std::string&();
}

AttributeValue::operator juce::Colour() const
{
    switch (GetKind())
    {
    case Kind::Colour:
        return std::get<juce::Colour>(mValue);
    case Kind::String:
    case Kind::StringRef:
        Refuse("std::string", *this, " can't implicitly convert to Colour. Use ToColour()");
    default:
        Refuse("Number", *this, " can't convert to juce::Colour.");
    }
}

bool AttributeValue::operator==(const AttributeValue& inOther) const
{
    if (IsText() && inOther.IsText())
        return operator const std::string&() == inOther.operator const std::string&();
    if (GetKind() != inOther.GetKind())
        return false;
    switch (GetKind())
    {
    case Kind::Bool:
        return std::get<bool>(mValue) == std::get<bool>(inOther.mValue);
    case Kind::Int:
        return std::get<int64_t>(mValue) == std::get<int64_t>(inOther.mValue);
    case Kind::Unsigned:
        return std::get<uint64_t>(mValue) == std::get<uint64_t>(inOther.mValue);
    case Kind::Double:
        // A NaN equals nothing: counted equal to every double, a NaN target would never take a copied value.
        return std::get<double>(mValue) == std::get<double>(inOther.mValue);
    case Kind::Colour:
        return std::get<juce::Colour>(mValue).getARGB() == std::get<juce::Colour>(inOther.mValue).getARGB();
    case Kind::String:
    case Kind::StringRef:
        break;
    }
    return false;
}

} // namespace Velmora::JuceVelmoraLib
