#pragma once

// The attributes of a class or record declared once, as rows: XML name, how the text is read, the
// default, the member it lands in and flags. The same rows read the GUI element and enter the
// class's attribute map, so the XML build and the widget editor cannot drift apart.

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/AttributesMap.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace juce {
class Component;
}

namespace Velmora::JuceVelmoraLib {

// How a row reads its text. Flag: a bool that may name a constant; StrictFlag: exactly "0", "1",
// "true" or "false"; AboveZero: a bool that is an expression over the numeric constants, true when
// above 0; Number: an expression over the numeric constants, as the member's type; PlainNumber: the
// text as written, one number of the member's type; AtoNumber: the text as written read as atoi or
// atof read it (the number it starts with, 0 when none); Text: the text with the text constants;
// RawText: the text as written; Colour: the colour grammar with the colour constants.
enum class AttributeParse : uint8_t
{
    Flag,
    StrictFlag,
    AboveZero,
    Number,
    PlainNumber,
    AtoNumber,
    Text,
    RawText,
    Colour,
};

// Once: written by the XML build only (read-only in the map); KeepWhenAbsent: an absent attribute
// leaves the member as it is instead of setting the default; XmlOnly / MapOnly: the row serves
// only that side; NoRepaint: the map's setter does not repaint the component.
enum class AttributeRowFlags : uint32_t
{
    None = 0,
    Once = 1,
    KeepWhenAbsent = 2,
    XmlOnly = 4,
    MapOnly = 8,
    NoRepaint = 16,
};

constexpr AttributeRowFlags operator|(AttributeRowFlags inA, AttributeRowFlags inB) noexcept
{
    return static_cast<AttributeRowFlags>(static_cast<uint32_t>(inA) | static_cast<uint32_t>(inB));
}

constexpr bool HasFlag(AttributeRowFlags inFlags, AttributeRowFlags inFlag) noexcept
{
    return (static_cast<uint32_t>(inFlags) & static_cast<uint32_t>(inFlag)) != 0;
}

// The names a coded attribute accepts, each with its value. An unknown text throws
// label + ": " + attribute + " unknown: " + text, unless the table gives its own message.
template <class T> struct AttributeNames
{
    struct Entry
    {
        std::string_view mName;
        T mValue;
    };
    using Message = std::string (*)(std::string_view inLabel, std::string_view inAttribute, std::string_view inText);

    std::vector<Entry> mEntries;
    Message mMessage = nullptr;

    AttributeNames(std::initializer_list<Entry> inEntries, Message inMessage = nullptr)
        : mEntries(inEntries), mMessage(inMessage)
    {
    }

    T Parse(std::string_view inText, std::string_view inLabel, std::string_view inAttribute) const
    {
        for (const Entry& entry : mEntries)
            if (entry.mName == inText)
                return entry.mValue;
        VELMORA_THROW(mMessage != nullptr ? mMessage(inLabel, inAttribute, inText)
                                          : std::string(inLabel) + ": " + std::string(inAttribute) +
                                                " unknown: " + std::string(inText));
    }
};

// A row's own reading of the text: (text, label, attribute) -> value.
template <class T> struct AttributeTextParser
{
    std::function<T(const std::string& inText, const std::string& inLabel, std::string_view inAttribute)> mParse;
    // The text as written instead of the text after constants.
    bool mRaw = false;
};

// One row of a table of Record.
template <class Record> class AttributeRow
{
public:
    // The context names the element in the messages of the rows' own parsers.
    using Reader = std::function<void(const AttributeReader&, Record&, const std::string& inContext)>;
    using Getter = std::function<AttributeValue(const Record&)>;
    // Whether the member changed.
    using Setter = std::function<bool(Record&, const AttributeValue&)>;

    template <class T>
    AttributeRow(std::string_view inName, T Record::*inMember, AttributeParse inParse,
                 std::type_identity_t<T> inDefault, AttributeRowFlags inFlags = AttributeRowFlags::None)
        : AttributeRow(inName, inMember, inDefault, inFlags)
    {
        mRead = [inMember, inParse, inDefault, flags = inFlags, name = mName](const AttributeReader& inReader,
                                                                              Record& ioRecord, const std::string&)
        {
            if (!inReader.Has(name))
            {
                if (!HasFlag(flags, AttributeRowFlags::KeepWhenAbsent))
                    ioRecord.*inMember = inDefault;
                return;
            }
            ioRecord.*inMember = ReadAs<T>(inReader, name, inParse);
        };
        mParser = MapParser<T>(inParse, mName);
    }

    // A coded attribute read by name.
    template <class T>
    AttributeRow(std::string_view inName, T Record::*inMember, const AttributeNames<T>& inNames,
                 std::type_identity_t<T> inDefault, AttributeRowFlags inFlags = AttributeRowFlags::None)
        : AttributeRow(inName, inMember,
                       AttributeTextParser<T>{[inNames](const std::string& inText, const std::string& inLabel,
                                                        std::string_view inAttribute)
                                              { return inNames.Parse(inText, inLabel, inAttribute); }},
                       inDefault, inFlags)
    {
    }

    // An attribute whose text the row's own parser reads.
    template <class T>
    AttributeRow(std::string_view inName, T Record::*inMember, AttributeTextParser<T> inParser,
                 std::type_identity_t<T> inDefault, AttributeRowFlags inFlags = AttributeRowFlags::None)
        : AttributeRow(inName, inMember, inDefault, inFlags)
    {
        mRead = [inMember, inParser, inDefault, flags = inFlags,
                 name = mName](const AttributeReader& inReader, Record& ioRecord, const std::string& inContext)
        {
            const auto* attribute = inReader.Find(name);
            if (attribute == nullptr)
            {
                if (!HasFlag(flags, AttributeRowFlags::KeepWhenAbsent))
                    ioRecord.*inMember = inDefault;
                return;
            }
            const std::string text = inParser.mRaw ? std::string(xml_tools::ValueOf(*attribute)) : inReader.Text(name);
            ioRecord.*inMember = inParser.mParse(text, inContext, name);
        };
        mParser = [parse = inParser.mParse, name = mName](const std::string& inText, const std::string& inContext)
        { return AttributeValue(parse(inText, inContext, name)); };
    }

    // A row of a record that Record holds as a member: the record's own row, applied through it.
    template <class Outer>
    AttributeRow(Outer Record::*inOuter, const AttributeRow<Outer>& inInner)
        : mName(inInner.GetName()),
          mType(inInner.GetType()),
          mDefault(inInner.GetDefault()),
          mFlags(inInner.GetFlags()),
          mParser(inInner.GetParser())
    {
        mRead = [inOuter, read = inInner.GetReader()](const AttributeReader& inReader, Record& ioRecord,
                                                      const std::string& inContext)
        { read(inReader, ioRecord.*inOuter, inContext); };
        mGet = [inOuter, get = inInner.GetGetter()](const Record& inRecord) { return get(inRecord.*inOuter); };
        mSet = [inOuter, set = inInner.GetSetter()](Record& ioRecord, const AttributeValue& inValue)
        { return set(ioRecord.*inOuter, inValue); };
    }

    const std::string& GetName() const noexcept { return mName; }
    AttributeType GetType() const noexcept { return mType; }
    const AttributeValue& GetDefault() const noexcept { return mDefault; }
    AttributeRowFlags GetFlags() const noexcept { return mFlags; }
    const Reader& GetReader() const noexcept { return mRead; }
    const Getter& GetGetter() const noexcept { return mGet; }
    const Setter& GetSetter() const noexcept { return mSet; }
    const AttributeDef::Parser& GetParser() const noexcept { return mParser; }

private:
    template <class T>
    AttributeRow(std::string_view inName, T Record::*inMember, const T& inDefault, AttributeRowFlags inFlags)
        : mName(inName), mType(AttributeTypeOf<T>()), mDefault(AttributeValue(inDefault)), mFlags(inFlags)
    {
        mGet = [inMember](const Record& inRecord) { return AttributesMap::MakeValue<const T&>(inRecord.*inMember); };
        mSet = [inMember](Record& ioRecord, const AttributeValue& inValue)
        {
            T converted = AttributeCast<T>(inValue);
            if (ioRecord.*inMember == converted)
                return false;
            ioRecord.*inMember = std::move(converted);
            return true;
        };
    }

    template <class T>
    static T ReadAs(const AttributeReader& inReader, const std::string& inName, AttributeParse inParse)
    {
        using Type = std::remove_cvref_t<T>;
        switch (inParse)
        {
        case AttributeParse::Flag:
        case AttributeParse::StrictFlag:
            if constexpr (std::same_as<Type, bool>)
                return inParse == AttributeParse::Flag ? inReader.Flag(inName, false)
                                                       : inReader.StrictFlag(inName, false);
            break;
        case AttributeParse::AboveZero:
            if constexpr (std::same_as<Type, bool>)
                return inReader.Number(inName, 0.0f) > 0.0f;
            break;
        case AttributeParse::Number:
            if constexpr (std::same_as<Type, float>)
                return inReader.Number(inName, 0.0f);
            else if constexpr (std::same_as<Type, double>)
                return inReader.Double(inName, 0.0);
            else if constexpr (std::same_as<Type, int32_t>)
                return inReader.Integer(inName, 0);
            else if constexpr (std::same_as<Type, uint32_t>)
                return inReader.Unsigned(inName, 0);
            else if constexpr (std::same_as<Type, uint64_t>)
                return inReader.Unsigned64(inName, 0);
            break;
        case AttributeParse::PlainNumber:
        case AttributeParse::AtoNumber:
            if constexpr (std::is_arithmetic_v<Type> && !std::same_as<Type, bool>)
                return inParse == AttributeParse::PlainNumber ? inReader.PlainNumber<Type>(inName, Type{})
                                                              : inReader.AtoNumber<Type>(inName, Type{});
            break;
        case AttributeParse::Text:
        case AttributeParse::RawText:
            if constexpr (std::same_as<Type, std::string>)
                return inParse == AttributeParse::Text ? inReader.Text(inName) : inReader.Raw(inName);
            break;
        case AttributeParse::Colour:
            if constexpr (std::same_as<Type, juce::Colour>)
                return inReader.Colour(inName, juce::Colour());
            break;
        }
        // A row whose reading does not fit its member is a fault of the table, not of the file.
        VELMORA_THROW("attribute " + inName + ": no such reading for its member");
    }

    // What the map offers for a text: the flags and plain numbers as the XML build reads them
    // (without the build's constants); the other kinds keep the map's own conversions.
    template <class T> static AttributeDef::Parser MapParser(AttributeParse inParse, const std::string& inName)
    {
        using Type = std::remove_cvref_t<T>;
        if constexpr (std::same_as<Type, bool>)
            return [inName](const std::string& inText, const std::string& inContext)
            { return AttributeValue(xml_tools::AttributeValueToBool(inText, inContext, inName)); };
        else if constexpr (std::is_arithmetic_v<Type>)
        {
            if (inParse == AttributeParse::AtoNumber)
                return [](const std::string& inText, const std::string& /*inContext*/)
                { return AttributeValue(AtoAs<Type>(inText)); };
            if (inParse != AttributeParse::PlainNumber)
                return {};
            return [inName](const std::string& inText, const std::string& inContext)
            { return AttributeValue(WholeNumber<Type>::Parse(inText, "attribute " + inName + " of " + inContext)); };
        }
        else
            return {};
    }

    std::string mName;
    AttributeType mType;
    AttributeValue mDefault;
    AttributeRowFlags mFlags;
    Reader mRead;
    Getter mGet;
    Setter mSet;
    AttributeDef::Parser mParser;
};

// The rows of one class or record.
template <class Record> class AttributeTable
{
public:
    using Row = AttributeRow<Record>;

    AttributeTable(std::initializer_list<Row> inRows) : mRows(inRows) {}

    const std::vector<Row>& GetRows() const noexcept { return mRows; }
    const Row* FindRow(std::string_view inName) const
    {
        for (const Row& row : mRows)
            if (row.GetName() == inName)
                return &row;
        return nullptr;
    }

    // Every XML row, in the table's order; the first bad text throws. The rows' own parsers name the
    // element by the context, the reader's label when empty.
    void Read(const AttributeReader& inReader, Record& ioRecord, std::string_view inContext = {}) const
    {
        const std::string context(inContext.empty() ? std::string_view(inReader.Label()) : inContext);
        for (const Row& row : mRows)
            if (!HasFlag(row.GetFlags(), AttributeRowFlags::MapOnly))
                row.GetReader()(inReader, ioRecord, context);
    }

    // Enters every map row of a class that is the record.
    template <class Class = Record> void EnterInto(AttributesMap& ioMap) const
    {
        EnterWith<Class>(
            ioMap, []<class Object>(Object & ioObject) -> auto& {
                using Target = std::conditional_t<std::is_const_v<Object>, const Record, Record>;
                return static_cast<Target&>(ioObject);
            });
    }
    // Enters every map row of a record the class holds as a member.
    template <class Class> void EnterInto(AttributesMap& ioMap, Record Class::*inRecord) const
    {
        EnterWith<Class>(
            ioMap, [inRecord](auto& ioObject) -> auto& { return ioObject.*inRecord; });
    }

private:
    template <class Class, class Access> void EnterWith(AttributesMap& ioMap, Access inAccess) const
    {
        for (const Row& row : mRows)
        {
            if (HasFlag(row.GetFlags(), AttributeRowFlags::XmlOnly))
                continue;
            AttributeDef::Getter getter = [get = row.GetGetter(), inAccess](const AttributesHolder& inHolder)
            { return get(inAccess(AttributesMap::Cast<Class>(inHolder))); };
            AttributeDef::Setter setter =
                [set = row.GetSetter(), inAccess, repaint = !HasFlag(row.GetFlags(), AttributeRowFlags::NoRepaint)](
                    AttributesHolder& ioHolder, const AttributeValue& inValue)
            {
                Class& object = AttributesMap::Cast<Class>(ioHolder);
                if (!set(inAccess(object), inValue))
                    return;
                if constexpr (std::is_base_of_v<juce::Component, Class>)
                    if (repaint)
                        RepaintAfterAttributeChange(object);
            };
            ioMap.Def(
                row.GetName(), row.GetType(), row.GetDefault(), std::move(getter), std::move(setter), row.GetParser(),
                HasFlag(row.GetFlags(), AttributeRowFlags::Once) ? AttributeFlags::ReadOnly : AttributeFlags::None);
        }
    }

    std::vector<Row> mRows;
};

} // namespace Velmora::JuceVelmoraLib
