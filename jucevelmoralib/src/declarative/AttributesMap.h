#pragma once

#include "jucevelmoralib/src/declarative/AttributeValue.h"

#include "basictools/expression/ConstantTable.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace juce {
class Component;
}

namespace Velmora::JuceVelmoraLib {

class AttributesHolder;

// The declared type of an attribute; the value kind it travels as: Bool, Int, Unsigned, Double,
// String (or StringRef), Colour.
enum class AttributeType : uint32_t
{
    Bool = 0,
    Int = 1,
    Unsigned = 2,
    Float = 3,
    String = 4,
    Colour = 5,
};

// ReadOnly: run-time setters refuse it; NotCopied: CopyAttributesFrom skips it; Image: the value is
// an image path.
enum class AttributeFlags : uint32_t
{
    None = 0,
    ReadOnly = 1,
    NotCopied = 2,
    Image = 4,
};

constexpr AttributeFlags operator|(AttributeFlags inA, AttributeFlags inB) noexcept
{
    return static_cast<AttributeFlags>(static_cast<uint32_t>(inA) | static_cast<uint32_t>(inB));
}

constexpr bool HasFlag(AttributeFlags inFlags, AttributeFlags inFlag) noexcept
{
    return (static_cast<uint32_t>(inFlags) & static_cast<uint32_t>(inFlag)) != 0;
}

// The declared type of a member or argument type (enumerations by their underlying type's sign).
template <class T> constexpr AttributeType AttributeTypeOf()
{
    using Type = std::remove_cvref_t<T>;
    if constexpr (std::is_enum_v<Type>)
        return AttributeTypeOf<std::underlying_type_t<Type>>();
    else if constexpr (std::same_as<Type, bool>)
        return AttributeType::Bool;
    else if constexpr (std::floating_point<Type>)
        return AttributeType::Float;
    else if constexpr (std::signed_integral<Type>)
        return AttributeType::Int;
    else if constexpr (std::unsigned_integral<Type>)
        return AttributeType::Unsigned;
    else if constexpr (std::same_as<Type, juce::Colour>)
        return AttributeType::Colour;
    else
    {
        static_assert(std::is_convertible_v<Type, std::string_view>, "no attribute type for this type");
        return AttributeType::String;
    }
}

// The declared type a value kind stands for.
AttributeType AttributeTypeOfKind(AttributeValue::Kind inKind) noexcept;

// One attribute of a class: declared type, the default the class's constructor gives it (descriptive
// only), getter, setter, optional parser (text and context label -> value; the label stands where
// parse messages name the drawable or node) and flags.
struct AttributeDef
{
    using Getter = std::function<AttributeValue(const AttributesHolder&)>;
    using Setter = std::function<void(AttributesHolder&, const AttributeValue&)>;
    using Parser = std::function<AttributeValue(const std::string& inText, const std::string& inContext)>;

    AttributeType mType = AttributeType::Bool;
    AttributeValue mDefault;
    Getter mGetter;
    Setter mSetter;
    Parser mParser;
    AttributeFlags mFlags = AttributeFlags::None;
};

// Tags choosing how WrapGetter and WrapSetter call what they wrap.
struct member_function_pointer_tag
{
};
struct classic_function_tag
{
};

// Whether a parse function takes the context label as its second text.
template <class F>
inline constexpr bool use_two_strings = std::is_invocable_v<F, const std::string&, const std::string&>;

// The attribute vocabulary of one class, by exact XML name: built once (a function-local static of
// the class's GetAttributesMap) and read-only afterwards, so one map serves every object of the
// class on any thread. Getters and setters touch the holder and run on the message thread.
class AttributesMap
{
public:
    using Definitions = std::unordered_map<std::string, AttributeDef, ConstantNameHash, ConstantNameEqual>;

    explicit AttributesMap(std::string_view inName);
    // Starts with a copy of every definition of the parent (the base class's map).
    AttributesMap(std::string_view inName, const AttributesMap& inParent);

    const std::string& GetName() const noexcept { return mName; }
    const Definitions& GetDefinitions() const noexcept { return mDefinitions; }

    // The definition of that name, created empty when absent.
    AttributeDef& FindOrAdd(std::string_view inName);
    // The definition of that name; std::out_of_range "attribute " + name + " not found." when absent.
    const AttributeDef& GetAttribute(std::string_view inName) const;

    // Replaces the whole definition of a name.
    AttributesMap& Def(std::string_view inName, AttributeType inType, AttributeValue inDefault,
                       AttributeDef::Getter inGetter, AttributeDef::Setter inSetter, AttributeDef::Parser inParser = {},
                       AttributeFlags inFlags = AttributeFlags::None);

    // An attribute bound to a data member. The setter converts, does nothing when the member already
    // holds the value, else assigns it (a component then repaints).
    template <class Class, class T, class D>
    AttributesMap& DefReadWrite(std::string_view inName, T Class::*inMember, const D& inDefault,
                                AttributeDef::Parser inParser = {});

    // Every definition of the member's map under prefix + its name; getter and setter apply the
    // member's own map (asked at each call, so a derived member answers with its class's map).
    template <class Class, class Member>
    AttributesMap& DefSubMap(std::string_view inPrefix, Member Class::*inMember, const AttributesMap& inMemberMap);

    // A fixed value: its setter accepts anything and changes nothing; read-only and not copied.
    AttributesMap& DefConstant(std::string_view inName, AttributeValue inValue);
    // An image attribute of a smart component: a text, the path recorded under the name in the
    // component's image table (set through SmartComponent::SetImageAttribute); flag Image. Only
    // the maps of smart components use it.
    AttributesMap& DefImage(std::string_view inName);

    // A getter calling a const member function (or a callable taking the class object).
    template <class Class, class R>
    static AttributeDef::Getter WrapGetter(R (Class::*inFunction)() const, member_function_pointer_tag);
    template <class Class, class F> static AttributeDef::Getter WrapGetter(F inFunction, classic_function_tag);
    // A setter converting the value to the argument's type and calling the member function (virtually)
    // or the callable with the class object.
    template <class Class, class A>
    static AttributeDef::Setter WrapSetter(void (Class::*inFunction)(A), member_function_pointer_tag);
    template <class Class, class A, class F> static AttributeDef::Setter WrapSetter(F inFunction, classic_function_tag);
    // A parser from a function of the text (and, with two strings, the context label).
    template <class F> static AttributeDef::Parser WrapParser(F inFunction);

    // The holder as the class object: a static downcast for attribute holders, else a cross-cast that
    // throws std::bad_cast.
    template <class Class> static const Class& Cast(const AttributesHolder& inHolder);
    template <class Class> static Class& Cast(AttributesHolder& ioHolder);

    // A getter's result as a value: a const std::string& becomes a StringRef.
    template <class R> static AttributeValue MakeValue(R&& inResult);

private:
    std::string mName;
    Definitions mDefinitions;
};

// An object whose attributes are read and written by name through its class's map.
class AttributesHolder
{
public:
    virtual ~AttributesHolder();
    virtual const AttributesMap& GetAttributesMap() const = 0;

    // Copies every copyable attribute of the source whose value differs (setters are called only for
    // those). Holders of one class copy every definition; otherwise a name is copied when the source's
    // map has it with the same declared type. A getter or setter that throws ends the copy.
    void CopyAttributesFrom(const AttributesHolder& inSource);

protected:
    AttributesHolder() = default;
    AttributesHolder(const AttributesHolder&) = default;
    AttributesHolder& operator=(const AttributesHolder&) = default;
};

// Repaints a component whose attribute changed: a smart component its whole painting area.
void RepaintAfterAttributeChange(juce::Component& ioComponent);

template <class Class> const Class& AttributesMap::Cast(const AttributesHolder& inHolder)
{
    if constexpr (std::is_base_of_v<AttributesHolder, Class>)
        return static_cast<const Class&>(inHolder);
    else
        return dynamic_cast<const Class&>(inHolder);
}

template <class Class> Class& AttributesMap::Cast(AttributesHolder& ioHolder)
{
    if constexpr (std::is_base_of_v<AttributesHolder, Class>)
        return static_cast<Class&>(ioHolder);
    else
        return dynamic_cast<Class&>(ioHolder);
}

template <class R> AttributeValue AttributesMap::MakeValue(R&& inResult)
{
    if constexpr (std::is_same_v<R, const std::string&> || std::is_same_v<R, std::string&>)
        return AttributeValue::Ref(inResult);
    else
        return AttributeValue(std::forward<R>(inResult));
}

template <class Class, class T, class D>
AttributesMap& AttributesMap::DefReadWrite(std::string_view inName, T Class::*inMember, const D& inDefault,
                                           AttributeDef::Parser inParser)
{
    AttributeDef::Getter getter = [inMember](const AttributesHolder& inHolder)
    { return MakeValue<const T&>(Cast<Class>(inHolder).*inMember); };
    AttributeDef::Setter setter = [inMember](AttributesHolder& ioHolder, const AttributeValue& inValue)
    {
        T converted = AttributeCast<T>(inValue);
        Class& object = Cast<Class>(ioHolder);
        if (object.*inMember == converted)
            return;
        object.*inMember = std::move(converted);
        if constexpr (std::is_base_of_v<juce::Component, Class>)
            RepaintAfterAttributeChange(object);
    };
    return Def(inName, AttributeTypeOf<T>(), AttributeValue(inDefault), std::move(getter), std::move(setter),
               std::move(inParser));
}

template <class Class, class Member>
AttributesMap& AttributesMap::DefSubMap(std::string_view inPrefix, Member Class::*inMember,
                                        const AttributesMap& inMemberMap)
{
    for (const auto& [name, definition] : inMemberMap.GetDefinitions())
    {
        AttributeDef::Getter getter = [inMember, name = name](const AttributesHolder& inHolder)
        {
            const Member& member = Cast<Class>(inHolder).*inMember;
            return member.GetAttributesMap().GetAttribute(name).mGetter(member);
        };
        AttributeDef::Setter setter = [inMember, name = name](AttributesHolder& ioHolder, const AttributeValue& inValue)
        {
            Member& member = Cast<Class>(ioHolder).*inMember;
            member.GetAttributesMap().GetAttribute(name).mSetter(member, inValue);
        };
        Def(std::string(inPrefix) + name, definition.mType, definition.mDefault, std::move(getter), std::move(setter),
            definition.mParser, definition.mFlags);
    }
    return *this;
}

template <class Class, class R>
AttributeDef::Getter AttributesMap::WrapGetter(R (Class::*inFunction)() const, member_function_pointer_tag)
{
    return [inFunction](const AttributesHolder& inHolder)
    { return MakeValue<R>((Cast<Class>(inHolder).*inFunction)()); };
}

template <class Class, class F> AttributeDef::Getter AttributesMap::WrapGetter(F inFunction, classic_function_tag)
{
    return [inFunction = std::move(inFunction)](const AttributesHolder& inHolder)
    {
        using R = std::invoke_result_t<const F&, const Class&>;
        return MakeValue<R>(inFunction(Cast<Class>(inHolder)));
    };
}

template <class Class, class A>
AttributeDef::Setter AttributesMap::WrapSetter(void (Class::*inFunction)(A), member_function_pointer_tag)
{
    return [inFunction](AttributesHolder& ioHolder, const AttributeValue& inValue)
    {
        // Converted before the holder is touched: a refused value changes nothing.
        auto converted = AttributeCast<A>(inValue);
        (Cast<Class>(ioHolder).*inFunction)(std::move(converted));
    };
}

template <class Class, class A, class F>
AttributeDef::Setter AttributesMap::WrapSetter(F inFunction, classic_function_tag)
{
    return [inFunction = std::move(inFunction)](AttributesHolder& ioHolder, const AttributeValue& inValue)
    {
        auto converted = AttributeCast<A>(inValue);
        inFunction(Cast<Class>(ioHolder), std::move(converted));
    };
}

template <class F> AttributeDef::Parser AttributesMap::WrapParser(F inFunction)
{
    return [inFunction = std::move(inFunction)](const std::string& inText, const std::string& inContext)
    {
        if constexpr (use_two_strings<F>)
            return AttributeValue(inFunction(inText, inContext));
        else
            return AttributeValue(inFunction(inText));
    };
}

} // namespace Velmora::JuceVelmoraLib
