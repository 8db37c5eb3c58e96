#pragma once

#include <juce_graphics/juce_graphics.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Velmora::JuceVelmoraLib {

// The value an attribute's getter hands out and its setter takes: one of seven kinds, converted
// strictly. A refused kind throws std::invalid_argument, a value that does not fit its target
// std::out_of_range; the value itself never changes.
//
// A StringRef refers to a string owned elsewhere (a holder's member, a slot's argument): it is
// valid only as long as that owner, and serves to hand a text from a getter to a setter uncopied.
class AttributeValue
{
public:
    // The order of the kinds is fixed; Kind(index()) of the stored alternative.
    enum class Kind : uint8_t
    {
        Bool,
        Int,
        Unsigned,
        Double,
        String,
        StringRef,
        Colour,
    };

    AttributeValue() : mValue(false) {}
    AttributeValue(bool inValue) : mValue(inValue) {}
    template <std::signed_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) AttributeValue(T inValue)
        : mValue(static_cast<int64_t>(inValue))
    {
    }
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) AttributeValue(T inValue) : mValue(static_cast<uint64_t>(inValue)) {}
    template <class T>
    requires std::is_enum_v<T> AttributeValue(T inValue)
        : AttributeValue(static_cast<std::underlying_type_t<T>>(inValue))
    {
    }
    AttributeValue(float inValue) : mValue(static_cast<double>(inValue)) {}
    AttributeValue(double inValue) : mValue(inValue) {}
    AttributeValue(std::string inValue) : mValue(std::move(inValue)) {}
    AttributeValue(const char* inValue) : mValue(std::string(inValue)) {}
    AttributeValue(std::string_view inValue) : mValue(std::string(inValue)) {}
    AttributeValue(juce::Colour inValue) : mValue(inValue) {}

    // A value that refers to the string instead of copying it.
    static AttributeValue Ref(const std::string& inText) { return AttributeValue(&inText); }

    Kind GetKind() const noexcept { return static_cast<Kind>(mValue.index()); }
    bool IsText() const noexcept { return GetKind() == Kind::String || GetKind() == Kind::StringRef; }

    operator bool() const;
    operator int64_t() const;
    operator uint64_t() const;
    operator int32_t() const;
    operator uint32_t() const;
    operator double() const;
    operator float() const;
    operator const std::string&() const;
    operator std::string_view() const;
    operator juce::Colour() const;

    // Different kinds are unequal (String and StringRef count as one); otherwise the right value is
    // converted to the left one's kind and compared: texts by content, colours by ARGB, doubles
    // numerically (a NaN equals nothing).
    bool operator==(const AttributeValue& inOther) const;

    // The value as the conversion messages write it: a bool "0"/"1", whole numbers in decimal, a
    // double with six decimals, a text as it stands, a colour as eight upper-case hex digits ARGB.
    std::string Describe() const;

    // The explicit conversions the refusals above point to. A text is read whole: a decimal whole
    // number, a number as std::from_chars reads it, a colour as one to eight hexadecimal digits ARGB
    // after an optional "0x" (what Describe writes reads back); a text that does not read throws
    // std::invalid_argument. The read number, or a value of another kind, then converts as the
    // implicit operators do (a colour is no number). ToString is Describe.
    std::string ToString() const { return Describe(); }
    int32_t ToInt() const;
    uint32_t ToUnsigned() const;
    double ToDouble() const;
    juce::Colour ToColour() const;

private:
    explicit AttributeValue(const std::string* inReference) : mValue(inReference) {}

    std::variant<bool, int64_t, uint64_t, double, std::string, const std::string*, juce::Colour> mValue;
};

// The conversion a setter applies to reach its argument type T (the operators above, by target).
template <class T> T AttributeCast(const AttributeValue& inValue)
{
    using Target = std::remove_cvref_t<T>;
    if constexpr (std::is_enum_v<Target>)
        return static_cast<Target>(AttributeCast<std::underlying_type_t<Target>>(inValue));
    else if constexpr (std::same_as<Target, bool>)
        return inValue.operator bool();
    else if constexpr (std::same_as<Target, std::string>)
        return inValue.operator const std::string&();
    else if constexpr (std::same_as<Target, std::string_view>)
        return inValue.operator std::string_view();
    else if constexpr (std::same_as<Target, juce::Colour>)
        return inValue.operator juce::Colour();
    else if constexpr (std::same_as<Target, AttributeValue>)
        return inValue;
    else if constexpr (std::floating_point<Target>)
    {
        if constexpr (sizeof(Target) <= sizeof(float))
            return inValue.operator float();
        else
            return inValue.operator double();
    }
    else if constexpr (std::signed_integral<Target>)
    {
        if constexpr (sizeof(Target) <= sizeof(int32_t))
            return static_cast<Target>(inValue.operator int32_t());
        else
            return static_cast<Target>(inValue.operator int64_t());
    }
    else
    {
        static_assert(std::unsigned_integral<Target>, "no conversion of an attribute value to this type");
        if constexpr (sizeof(Target) <= sizeof(uint32_t))
            return static_cast<Target>(inValue.operator uint32_t());
        else
            return static_cast<Target>(inValue.operator uint64_t());
    }
}

} // namespace Velmora::JuceVelmoraLib
