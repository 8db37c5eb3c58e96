#pragma once

// The attribute look-ups every element's reader repeats: the node's attribute, else its predefined
// style's, with the context's constants.

#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"
#include <juce_graphics/juce_graphics.h>

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

class AttributeReader
{
public:
    using XmlNode = rapidxml::xml_node<>;
    using XmlAttribute = rapidxml::xml_attribute<>;

    // The style is the one the node names in "predefined-style".
    AttributeReader(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // The same, or without a style at all.
    AttributeReader(const XmlNode* inNode, DeclarativeUI::SShared& ioShared, bool inWithStyle = true);
    // A style found by the caller (may be null).
    AttributeReader(const XmlNode& inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared);
    // For the widgets whose style is named by "style"; a node without one keeps "predefined-style".
    static AttributeReader StyleNamedByStyle(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    // Flag messages name the node by this label; the tag unless set (a component reads under its name).
    AttributeReader& WithLabel(std::string inLabel);
    const std::string& Label() const noexcept { return mLabel; }

    const XmlAttribute* Find(std::string_view inName) const;
    bool Has(std::string_view inName) const { return Find(inName) != nullptr; }
    // The tag, as messages name the node.
    std::string Tag() const;

    // An expression over the numeric constants, as the type (beyond its range throws).
    float Number(std::string_view inName, float inDefault) const;
    // The same, refusing a value above the maximum.
    float Number(std::string_view inName, float inDefault, float inMaximum) const;
    double Double(std::string_view inName, double inDefault) const;
    int32_t Integer(std::string_view inName, int32_t inDefault) const;
    uint32_t Unsigned(std::string_view inName, uint32_t inDefault) const;
    uint32_t Unsigned(std::string_view inName, uint32_t inDefault, uint32_t inMaximum) const;
    uint64_t Unsigned64(std::string_view inName, uint64_t inDefault) const;
    // An expression of literals and operators only (no constants); nothing when absent.
    std::optional<double> LiteralNumber(std::string_view inName) const;
    // A bool that may name a constant ("0", "1", "true", "false" otherwise).
    bool Flag(std::string_view inName, bool inDefault) const;
    // Exactly "0", "1", "true" or "false".
    bool StrictFlag(std::string_view inName, bool inDefault) const;
    std::optional<juce::Colour> Colour(std::string_view inName) const;
    juce::Colour Colour(std::string_view inName, juce::Colour inDefault) const
    {
        return Colour(inName).value_or(inDefault);
    }
    // The text with the context's text constants substituted.
    std::string Text(std::string_view inName, std::string_view inDefault = {}) const;
    // The text as written.
    std::string Raw(std::string_view inName) const;
    // The text as written read as a number (no constants, no expression), or the default when
    // absent; a text that is no number of the type throws, naming the attribute and the text.
    template <class T>
    T PlainNumber(std::string_view inName, T inDefault, const char* inFile = __builtin_FILE(),
                  int inLine = __builtin_LINE()) const
    {
        return xml_tools::AttributeNumberOr<T>(Find(inName), inDefault, 10, inFile, inLine);
    }

    // The text as written read as atoi (integers) or atof (reals) read it: the number it starts
    // with ("8px" is 8), 0 when there is none; the default when absent.
    template <class T> T AtoNumber(std::string_view inName, T inDefault) const
    {
        const XmlAttribute* attribute = Find(inName);
        return attribute == nullptr ? inDefault : xml_tools::AttributeAto<T>(*attribute);
    }
    // The text as written read by the standard conversion of the type (std::stoi, std::stof, ...):
    // the number it starts with; its std::invalid_argument or std::out_of_range when the text does
    // not begin with a number or the number does not fit. The default when absent.
    template <class T> T StoNumber(std::string_view inName, T inDefault) const
    {
        const XmlAttribute* attribute = Find(inName);
        return attribute == nullptr ? inDefault : CNumber<T>::Sto(xml_tools::ValueOf(*attribute));
    }

    // An attribute that must be present: else "[context: ]Attribute (name) required not defined",
    // located at the source and line given (the caller's own unless a source keeps a fixed one).
    const XmlAttribute& Required(std::string_view inName, std::string_view inContext = {},
                                 std::string_view inSource = SourceLocationWithoutExtension(__builtin_FILE()),
                                 int inLine = __builtin_LINE()) const;
    // Its text as written.
    std::string RequiredRaw(std::string_view inName, std::string_view inContext = {},
                            std::string_view inSource = SourceLocationWithoutExtension(__builtin_FILE()),
                            int inLine = __builtin_LINE()) const
    {
        return std::string(xml_tools::ValueOf(Required(inName, inContext, inSource, inLine)));
    }
    // Its text as written read as AtoNumber reads it, at the same place as an absent one.
    template <class T>
    T RequiredAtoNumber(std::string_view inName, std::string_view inContext = {},
                        std::string_view inSource = SourceLocationWithoutExtension(__builtin_FILE()),
                        int inLine = __builtin_LINE()) const
    {
        return xml_tools::AttributeAto<T>(Required(inName, inContext, inSource, inLine));
    }
    // Its text as written read as one number of the type (no constants, no expression); a text that
    // is no such number throws as PlainNumber does, at the same place as an absent one.
    template <class T>
    T RequiredPlainNumber(std::string_view inName, std::string_view inContext = {},
                          std::string_view inSource = SourceLocationWithoutExtension(__builtin_FILE()),
                          int inLine = __builtin_LINE()) const
    {
        const XmlAttribute& attribute = Required(inName, inContext, inSource, inLine);
        const std::string_view text = xml_tools::ValueOf(attribute);
        const NumberText<T> read = WholeNumber<T>::Read(text);
        if (!read)
            throw CException(WholeNumber<T>::Describe(text, xml_tools::DescribeAttribute(attribute), read.mError),
                             inSource, inLine);
        return read.mValue;
    }

    const XmlNode& GetNode() const noexcept { return *mNode; }
    const XmlNode* GetStyle() const noexcept { return mStyle; }
    DeclarativeUI::SShared& GetShared() const noexcept { return *mShared; }

private:
    const XmlNode* mNode;
    const XmlNode* mStyle;
    DeclarativeUI::SShared* mShared;
    std::string mLabel;
};

} // namespace Velmora::JuceVelmoraLib
