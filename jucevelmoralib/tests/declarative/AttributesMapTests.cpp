// Attribute values (strict conversions, equality) and attribute maps (definitions, sub-maps,
// constants, wrappers, copies between holders).

#include "jucevelmoralib/src/declarative/AttributesMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>

using namespace Velmora::JuceVelmoraLib;

namespace {

using Kind = AttributeValue::Kind;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a conversion gave: the value's text, or the exception's kind and message.
struct Outcome
{
    std::string mText;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& ioStream, const Outcome& inOutcome)
{
    return ioStream << inOutcome.mText;
}

template <class T> std::string Show(const T& inValue)
{
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>)
        return "\"" + std::string(inValue) + "\"";
    else if constexpr (std::is_same_v<T, juce::Colour>)
        return inValue.toDisplayString(true).toStdString();
    else if constexpr (std::is_same_v<T, bool>)
        return inValue ? "true" : "false";
    else if constexpr (std::is_floating_point_v<T>)
        return std::isnan(inValue) ? "nan" : std::to_string(inValue);
    else
        return std::to_string(inValue);
}

template <class T> Outcome Convert(const AttributeValue& inValue)
{
    try
    {
        return {Show(AttributeCast<T>(inValue))};
    }
    catch (const std::invalid_argument& error)
    {
        return {std::string("invalid_argument: ") + error.what()};
    }
    catch (const std::out_of_range& error)
    {
        return {std::string("out_of_range: ") + error.what()};
    }
}

Outcome Value(const std::string& inShown)
{
    return {inShown};
}
Outcome Invalid(const std::string& inMessage)
{
    return {"invalid_argument: " + inMessage};
}
Outcome Range(const std::string& inMessage)
{
    return {"out_of_range: " + inMessage};
}

// A holder with one member of each declared type, and a map over them.
struct Knob : AttributesHolder
{
    bool mOn = false;
    int mSteps = 0;
    unsigned mMask = 0;
    float mGain = 0.0f;
    std::string mLabel;
    juce::Colour mColour;
    std::string mTitle;
    int mSetterCalls = 0;

    void SetSteps(int inSteps)
    {
        ++mSetterCalls;
        mSteps = inSteps;
    }
    int GetSteps() const { return mSteps; }

    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap sMap = []
        {
            AttributesMap map("knob");
            map.DefReadWrite("on", &Knob::mOn, false)
                .DefReadWrite("mask", &Knob::mMask, 0u)
                .DefReadWrite("gain", &Knob::mGain, 1.0f)
                .DefReadWrite("label", &Knob::mLabel, "")
                .DefReadWrite("colour", &Knob::mColour, juce::Colour(0xFF102030u))
                .DefReadWrite("title", &Knob::mTitle, "");
            map.FindOrAdd("title").mFlags = AttributeFlags::NotCopied;
            map.Def("steps", AttributeType::Int, 0,
                    AttributesMap::WrapGetter(&Knob::GetSteps, member_function_pointer_tag{}),
                    AttributesMap::WrapSetter(&Knob::SetSteps, member_function_pointer_tag{}));
            map.DefConstant("type", "knob");
            return map;
        }();
        return sMap;
    }
};

// A class whose map holds another holder's map under a prefix.
struct Panel : AttributesHolder
{
    Knob mHover;
    int mWidth = 0;

    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap sMap = []
        {
            AttributesMap map("panel");
            map.DefSubMap("hover-", &Panel::mHover, Knob().GetAttributesMap()).DefReadWrite("width", &Panel::mWidth, 0);
            return map;
        }();
        return sMap;
    }
};

} // namespace

TEST(AttributeValue, ConversionsByKindAndTarget)
{
    const std::string text = "abc";
    struct Case
    {
        AttributeValue mValue;
        std::function<Outcome(const AttributeValue&)> mConvert;
        Outcome mExpected;
    };
    const auto toBool = &Convert<bool>;
    const auto toInt64 = &Convert<int64_t>;
    const auto toUint64 = &Convert<uint64_t>;
    const auto toInt = &Convert<int>;
    const auto toUnsigned = &Convert<unsigned>;
    const auto toDouble = &Convert<double>;
    const auto toFloat = &Convert<float>;
    const auto toString = &Convert<std::string>;
    const auto toView = &Convert<std::string_view>;
    const auto toColour = &Convert<juce::Colour>;
    const juce::Colour red(0xFFFF0000u);

    const Case cases[] = {
        // To bool: numbers by their sign, NaN false; texts and colours refused.
        {true, toBool, Value("true")},
        {int64_t{-2}, toBool, Value("true")},
        {uint64_t{0}, toBool, Value("false")},
        {-0.0, toBool, Value("false")},
        {kNaN, toBool, Value("false")},
        {0.25, toBool, Value("true")},
        {"abc", toBool, Invalid("std::string attribute 'abc' can't convert to bool.")},
        {AttributeValue::Ref(text), toBool, Invalid("std::string attribute 'abc' can't convert to bool.")},
        {red, toBool, Invalid("Colour attribute 'FFFF0000' can't convert to bool")},
        // To the 64-bit integers: truncation toward zero within range, else the range texts.
        {3.9, toInt, Value("3")},
        {-3.9, toInt, Value("-3")},
        {true, toInt64, Value("1")},
        {9223372036854775808.0, toInt64,
         Range("Attribute value '9223372036854775808.000000' doesn't fit in an int64.")},
        {9223372036854774784.0, toInt64, Value("9223372036854774784")},
        {uint64_t{1} << 63, toInt64, Range("Attribute value '9223372036854775808' doesn't fit in an int64.")},
        {kNaN, toInt64, Range("Attribute value 'nan' doesn't fit in an int64.")},
        {1e20, toInt, Range("Attribute value '100000000000000000000.000000' doesn't fit in an int64.")},
        {int64_t{-1}, toUnsigned, Range("Attribute value '-1' doesn't fit in an uint64.")},
        {int64_t{-1}, toUint64, Range("Attribute value '-1' doesn't fit in an uint64.")},
        {-0.5, toUint64, Range("Attribute value '-0.500000' doesn't fit in an uint64.")},
        {18446744073709551615.0, toUint64,
         Range("Attribute value '18446744073709551616.000000' doesn't fit in an uint64.")},
        {"12", toInt, Invalid("std::string attribute '12' can't implicitly convert to int. Use ToInt()")},
        {"12", toUnsigned,
         Invalid("std::string attribute '12' can't implicitly convert to unsigned. Use ToUnsigned()")},
        {red, toInt, Invalid("Colour attribute 'FFFF0000' can't convert to int")},
        {red, toUnsigned, Invalid("Colour attribute 'FFFF0000' can't convert to int")},
        // To 32 bits: the 64-bit step first, then the narrower range with the 64-bit result.
        {3e9, toInt, Range("Attribute value '3000000000' doesn't fit in an int.")},
        {uint64_t{1} << 32, toInt64, Value("4294967296")},
        {uint64_t{1} << 32, toUint64, Value("4294967296")},
        {uint64_t{1} << 32, toUnsigned, Range("Attribute value '4294967296' doesn't fit in an unsigned.")},
        {uint64_t{1} << 32, toInt, Range("Attribute value '4294967296' doesn't fit in an int.")},
        // To double and float.
        {false, toDouble, Value("0.000000")},
        {int64_t{-7}, toDouble, Value("-7.000000")},
        {"1.5", toDouble, Invalid("std::string attribute '1.5' can't implicitly convert to double. Use ToDouble()")},
        {red, toDouble, Invalid("Colour attribute 'FFFF0000' can't convert to double")},
        {double(std::numeric_limits<float>::max()), toFloat, Value(std::to_string(std::numeric_limits<float>::max()))},
        {std::ldexp(1.0, 128), toFloat,
         Range("Attribute value '340282366920938463463374607431768211456.000000' doesn't fit in a float.")},
        {kNaN, toFloat, Range("Attribute value 'nan' doesn't fit in a float.")},
        // To text: texts only.
        {"abc", toString, Value("\"abc\"")},
        {AttributeValue::Ref(text), toView, Value("\"abc\"")},
        {true, toString, Invalid("Number attribute '1' can't implicitly convert to string. Use ToString().")},
        {1.5, toView, Invalid("Number attribute '1.500000' can't implicitly convert to string. Use ToString().")},
        {red, toString, Invalid("Colour attribute 'FFFF0000' can't implicitly convert to string. Use ToString().")},
        // To colour: colours only.
        {red, toColour, Value("FFFF0000")},
        {uint64_t{5}, toColour, Invalid("Number attribute '5' can't convert to juce::Colour.")},
        {"red", toColour, Invalid("std::string attribute 'red' can't implicitly convert to Colour. Use ToColour()")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mConvert(c.mValue), c.mExpected) << c.mValue.Describe();
}

// The conversions the refusals name read a text whole; other kinds convert as the implicit ones.
TEST(AttributeValue, ExplicitConversionsReadTextsWhole)
{
    const auto outcome = [](const auto& inConvert) -> Outcome
    {
        try
        {
            return {Show(inConvert())};
        }
        catch (const std::invalid_argument& error)
        {
            return {std::string("invalid_argument: ") + error.what()};
        }
        catch (const std::out_of_range& error)
        {
            return {std::string("out_of_range: ") + error.what()};
        }
    };
    struct Case
    {
        AttributeValue mValue;
        Outcome mInt, mUnsigned, mDouble, mColour;
    };
    const Outcome notWhole = Invalid("std::string attribute '1.5' is not a whole number.");
    const Case cases[] = {
        {"12", Value("12"), Value("12"), Value(Show(12.0)), Value("00000012")},
        {"-3", Value("-3"), Invalid("std::string attribute '-3' is not an unsigned whole number."), Value(Show(-3.0)),
         Invalid("std::string attribute '-3' is not a colour.")},
        {"1.5", notWhole, Invalid("std::string attribute '1.5' is not an unsigned whole number."), Value(Show(1.5)),
         Invalid("std::string attribute '1.5' is not a colour.")},
        // A colour reads back what Describe writes, with or without "0x"; nine digits are too many.
        {"0xFF00FF00", Invalid("std::string attribute '0xFF00FF00' is not a whole number."),
         Invalid("std::string attribute '0xFF00FF00' is not an unsigned whole number."),
         Invalid("std::string attribute '0xFF00FF00' is not a number."), Value("FF00FF00")},
        {"FF00FF00", Invalid("std::string attribute 'FF00FF00' is not a whole number."),
         Invalid("std::string attribute 'FF00FF00' is not an unsigned whole number."),
         Invalid("std::string attribute 'FF00FF00' is not a number."), Value("FF00FF00")},
        {"1FF00FF00", Invalid("std::string attribute '1FF00FF00' is not a whole number."),
         Invalid("std::string attribute '1FF00FF00' is not an unsigned whole number."),
         Invalid("std::string attribute '1FF00FF00' is not a number."),
         Invalid("std::string attribute '1FF00FF00' is not a colour.")},
        // Read numbers keep the ranges of the implicit conversions; blanks are not read.
        {"4294967296", Range("Attribute value '4294967296' doesn't fit in an int."),
         Range("Attribute value '4294967296' doesn't fit in an unsigned."), Value(Show(4294967296.0)),
         Invalid("std::string attribute '4294967296' is not a colour.")},
        {" 7", Invalid("std::string attribute ' 7' is not a whole number."),
         Invalid("std::string attribute ' 7' is not an unsigned whole number."),
         Invalid("std::string attribute ' 7' is not a number."),
         Invalid("std::string attribute ' 7' is not a colour.")},
        // Values of other kinds: the implicit conversions, a colour never a number.
        {2.75, Value("2"), Value("2"), Value(Show(2.75)),
         Invalid("Number attribute '2.750000' can't convert to juce::Colour.")},
        {juce::Colour(0xFFFF0000u), Invalid("Colour attribute 'FFFF0000' can't convert to int"),
         Invalid("Colour attribute 'FFFF0000' can't convert to int"),
         Invalid("Colour attribute 'FFFF0000' can't convert to double"), Value("FFFF0000")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mValue.Describe());
        EXPECT_EQ(outcome([&] { return c.mValue.ToInt(); }), c.mInt);
        EXPECT_EQ(outcome([&] { return c.mValue.ToUnsigned(); }), c.mUnsigned);
        EXPECT_EQ(outcome([&] { return c.mValue.ToDouble(); }), c.mDouble);
        EXPECT_EQ(outcome([&] { return c.mValue.ToColour(); }), c.mColour);
    }
    // Every kind has a text, and a colour's text reads back as the colour.
    EXPECT_EQ(AttributeValue(int64_t{-7}).ToString(), "-7");
    EXPECT_EQ(AttributeValue(AttributeValue(juce::Colour(0x80102030u)).ToString()).ToColour(),
              juce::Colour(0x80102030u));
}

TEST(AttributeValue, KindsFollowTheSourceType)
{
    enum class Signed : int8_t
    {
        kMinus = -1
    };
    enum class Wide : uint32_t
    {
        kTop = 0xFFFFFFFFu
    };
    const std::string text = "t";
    EXPECT_EQ(AttributeValue(true).GetKind(), Kind::Bool);
    EXPECT_EQ(AttributeValue(7).GetKind(), Kind::Int);
    EXPECT_EQ(AttributeValue(7L).GetKind(), Kind::Int);
    EXPECT_EQ(AttributeValue(7u).GetKind(), Kind::Unsigned);
    EXPECT_EQ(AttributeValue(1.5f).GetKind(), Kind::Double);
    EXPECT_EQ(AttributeValue("x").GetKind(), Kind::String);
    EXPECT_EQ(AttributeValue(std::string("x")).GetKind(), Kind::String);
    EXPECT_EQ(AttributeValue::Ref(text).GetKind(), Kind::StringRef);
    EXPECT_EQ(AttributeValue(juce::Colour()).GetKind(), Kind::Colour);
    // Enumerations by the sign of their underlying type, sign- or zero-extended.
    EXPECT_EQ(AttributeValue(Signed::kMinus).GetKind(), Kind::Int);
    EXPECT_EQ(AttributeCast<int64_t>(AttributeValue(Signed::kMinus)), -1);
    EXPECT_EQ(AttributeValue(Wide::kTop).GetKind(), Kind::Unsigned);
    EXPECT_EQ(AttributeCast<uint64_t>(AttributeValue(Wide::kTop)), 0xFFFFFFFFu);
    // A reference hands the referred string itself out.
    EXPECT_EQ(&AttributeValue::Ref(text).operator const std::string&(), &text);
}

TEST(AttributeValue, EqualityNeedsTheSameKind)
{
    const std::string text = "abc";
    EXPECT_EQ(AttributeValue("abc"), AttributeValue::Ref(text));
    EXPECT_EQ(AttributeValue::Ref(text), AttributeValue("abc"));
    EXPECT_FALSE(AttributeValue("abc") == AttributeValue("abd"));
    EXPECT_FALSE(AttributeValue(int64_t{1}) == AttributeValue(1.0));
    EXPECT_FALSE(AttributeValue(int64_t{5}) == AttributeValue(uint64_t{5}));
    EXPECT_FALSE(AttributeValue(true) == AttributeValue(int64_t{1}));
    EXPECT_EQ(AttributeValue(juce::Colour(0x80FF0000u)), AttributeValue(juce::Colour(0x80FF0000u)));
    EXPECT_FALSE(AttributeValue(juce::Colour(0x80FF0000u)) == AttributeValue(juce::Colour(0x81FF0000u)));
    // Doubles compare numerically: a NaN equals nothing, so copying one always calls the setter.
    EXPECT_FALSE(AttributeValue(kNaN) == AttributeValue(kNaN));
    EXPECT_EQ(AttributeValue(0.0), AttributeValue(-0.0));
}

TEST(AttributesMap, DefinitionsByName)
{
    Knob knob;
    const AttributesMap& map = knob.GetAttributesMap();
    EXPECT_EQ(map.GetName(), "knob");
    try
    {
        map.GetAttribute("nope");
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "attribute nope not found.");
    }

    // Declared types from the members; defaults as given (an empty literal an empty String).
    EXPECT_EQ(map.GetAttribute("on").mType, AttributeType::Bool);
    EXPECT_EQ(map.GetAttribute("mask").mType, AttributeType::Unsigned);
    EXPECT_EQ(map.GetAttribute("gain").mType, AttributeType::Float);
    EXPECT_EQ(map.GetAttribute("label").mType, AttributeType::String);
    EXPECT_EQ(map.GetAttribute("label").mDefault.GetKind(), Kind::String);
    EXPECT_EQ(map.GetAttribute("colour").mType, AttributeType::Colour);
    EXPECT_EQ(map.GetAttribute("gain").mDefault, AttributeValue(1.0));

    // A member string is handed out by reference; setters convert and assign.
    knob.mLabel = "drive";
    const AttributeValue label = map.GetAttribute("label").mGetter(knob);
    EXPECT_EQ(label.GetKind(), Kind::StringRef);
    EXPECT_EQ(&label.operator const std::string&(), &knob.mLabel);
    map.GetAttribute("gain").mSetter(knob, int64_t{2});
    EXPECT_EQ(knob.mGain, 2.0f);
    // A refused value leaves the member as it was.
    EXPECT_THROW(map.GetAttribute("gain").mSetter(knob, "3"), std::invalid_argument);
    EXPECT_THROW(map.GetAttribute("mask").mSetter(knob, int64_t{-1}), std::out_of_range);
    EXPECT_EQ(knob.mGain, 2.0f);
    EXPECT_EQ(knob.mMask, 0u);

    // Wrapped member functions; defining a name again replaces the whole definition.
    map.GetAttribute("steps").mSetter(knob, 4.7);
    EXPECT_EQ(knob.mSteps, 4);
    EXPECT_EQ(map.GetAttribute("steps").mGetter(knob), AttributeValue(int64_t{4}));
    AttributesMap derived("big-knob", map);
    derived.DefReadWrite("steps", &Knob::mOn, true);
    EXPECT_EQ(derived.GetAttribute("steps").mType, AttributeType::Bool);
    EXPECT_EQ(map.GetAttribute("steps").mType, AttributeType::Int);
    EXPECT_EQ(derived.GetDefinitions().size(), map.GetDefinitions().size());
}

TEST(AttributesMap, ConstantsAcceptAnyValueAndChangeNothing)
{
    Knob knob;
    const AttributeDef& type = knob.GetAttributesMap().GetAttribute("type");
    EXPECT_EQ(type.mType, AttributeType::String);
    EXPECT_TRUE(HasFlag(type.mFlags, AttributeFlags::ReadOnly));
    EXPECT_TRUE(HasFlag(type.mFlags, AttributeFlags::NotCopied));
    type.mSetter(knob, 12);
    EXPECT_EQ(type.mGetter(knob), AttributeValue("knob"));
    AttributesMap map("m");
    map.DefConstant("n", 1.5).DefConstant("c", juce::Colour(0xFF000000u)).DefConstant("u", 3u);
    EXPECT_EQ(map.GetAttribute("n").mType, AttributeType::Float);
    EXPECT_EQ(map.GetAttribute("c").mType, AttributeType::Colour);
    EXPECT_EQ(map.GetAttribute("u").mType, AttributeType::Unsigned);
}

TEST(AttributesMap, SubMapServesPrefixedNamesThroughTheMembersMap)
{
    Panel panel;
    const AttributesMap& map = panel.GetAttributesMap();
    ASSERT_NO_THROW(map.GetAttribute("hover-colour"));
    EXPECT_EQ(map.GetAttribute("hover-colour").mType, AttributeType::Colour);
    EXPECT_EQ(map.GetAttribute("hover-colour").mDefault, AttributeValue(juce::Colour(0xFF102030u)));
    EXPECT_TRUE(HasFlag(map.GetAttribute("hover-type").mFlags, AttributeFlags::ReadOnly));
    EXPECT_THROW(map.GetAttribute("colour"), std::out_of_range);

    map.GetAttribute("hover-colour").mSetter(panel, juce::Colour(0xFF00FF00u));
    EXPECT_EQ(panel.mHover.mColour, juce::Colour(0xFF00FF00u));
    EXPECT_EQ(map.GetAttribute("hover-colour").mGetter(panel), AttributeValue(juce::Colour(0xFF00FF00u)));
    map.GetAttribute("hover-steps").mSetter(panel, 3);
    EXPECT_EQ(panel.mHover.mSteps, 3);
}

TEST(AttributesMap, WrappedCallablesAndParsers)
{
    Knob knob;
    const auto getter =
        AttributesMap::WrapGetter<Knob>([](const Knob& inKnob) { return inKnob.mSteps * 2; }, classic_function_tag{});
    const auto setter = AttributesMap::WrapSetter<Knob, unsigned>(
        [](Knob& ioKnob, unsigned inMask) { ioKnob.mMask = inMask | 1u; }, classic_function_tag{});
    knob.mSteps = 5;
    EXPECT_EQ(getter(knob), AttributeValue(int64_t{10}));
    setter(knob, 4u);
    EXPECT_EQ(knob.mMask, 5u);
    EXPECT_THROW(setter(knob, -1), std::out_of_range);

    const auto textOnly = AttributesMap::WrapParser([](const std::string& inText) { return int(inText.size()); });
    const auto withContext = AttributesMap::WrapParser([](const std::string& inText, const std::string& inContext)
                                                       { return inContext + ":" + inText; });
    EXPECT_EQ(textOnly("abcd", "ignored"), AttributeValue(int64_t{4}));
    EXPECT_EQ(withContext("t", "knob1"), AttributeValue("knob1:t"));

    // A holder of another class is refused before anything is touched.
    Panel panel;
    EXPECT_THROW(AttributesMap::Cast<juce::Component>(static_cast<AttributesHolder&>(panel)), std::bad_cast);
}

TEST(AttributesMap, CopyCallsSettersOnlyForDifferingValues)
{
    Knob source;
    source.mSteps = 3;
    source.mGain = 0.5f;
    source.mLabel = "cut";
    source.mTitle = "source";
    Knob target;
    target.mSteps = 3;
    target.mTitle = "target";

    target.CopyAttributesFrom(source);
    EXPECT_EQ(target.mSetterCalls, 0); // steps were equal
    EXPECT_EQ(target.mGain, 0.5f);
    EXPECT_EQ(target.mLabel, "cut");
    EXPECT_EQ(target.mTitle, "target"); // not copied

    source.mSteps = 9;
    target.CopyAttributesFrom(source);
    target.CopyAttributesFrom(source);
    EXPECT_EQ(target.mSetterCalls, 1);
    EXPECT_EQ(target.mSteps, 9);
}

TEST(AttributesMap, CopyBetweenClassesMatchesNamesOfTheSameDeclaredType)
{
    // "steps" is Int in the knob, Bool in the switch: skipped; "gain" matches; "extra" is the
    // switch's own.
    struct Switch : AttributesHolder
    {
        bool mSteps = false;
        float mGain = 0.0f;
        int mExtra = 7;
        const AttributesMap& GetAttributesMap() const override
        {
            static const AttributesMap sMap = []
            {
                AttributesMap map("switch");
                map.DefReadWrite("steps", &Switch::mSteps, false)
                    .DefReadWrite("gain", &Switch::mGain, 0.0f)
                    .DefReadWrite("extra", &Switch::mExtra, 0);
                return map;
            }();
            return sMap;
        }
    };
    Knob knob;
    knob.mSteps = 4;
    knob.mGain = 0.75f;
    Switch target;
    target.CopyAttributesFrom(knob);
    EXPECT_FALSE(target.mSteps);
    EXPECT_EQ(target.mGain, 0.75f);
    EXPECT_EQ(target.mExtra, 7);
}
