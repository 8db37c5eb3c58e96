#pragma once

// The attribute look-ups every widget's own reader repeats: the node's attribute, else its
// predefined style's, with the context's constants.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_graphics/juce_graphics.h>
#include "basictools/xml_tools.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

class WidgetAttributeReader
{
public:
    using XmlNode = rapidxml::xml_node<>;
    using XmlAttribute = rapidxml::xml_attribute<>;

    // The style is the one the node names in "predefined-style".
    WidgetAttributeReader(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // For the widgets whose style is named by "style"; a node without one keeps "predefined-style".
    static WidgetAttributeReader StyleNamedByStyle(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    const XmlAttribute* Find(std::string_view inName) const;
    bool Has(std::string_view inName) const { return Find(inName) != nullptr; }
    // The tag, as messages name the node.
    std::string Tag() const;

    // An expression over the numeric constants.
    float Number(std::string_view inName, float inDefault) const;
    int32_t Integer(std::string_view inName, int32_t inDefault) const;
    // A bool that may name a constant ("0", "1", "true", "false" otherwise).
    bool Flag(std::string_view inName, bool inDefault) const;
    // Exactly "0", "1", "true" or "false".
    bool StrictFlag(std::string_view inName, bool inDefault) const;
    std::optional<juce::Colour> Colour(std::string_view inName) const;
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

    const XmlNode& GetNode() const noexcept { return mNode; }
    const XmlNode* GetStyle() const noexcept { return mStyle; }
    DeclarativeUI::SShared& GetShared() const noexcept { return mShared; }

private:
    WidgetAttributeReader(const XmlNode& inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared);
    const XmlNode& mNode;
    const XmlNode* mStyle;
    DeclarativeUI::SShared& mShared;
};

// The component's alpha hit test, read and written through its attribute map (the component keeps
// the flag and threshold to itself).
bool IsAlphaHitTested(const DeclarativeUI::SmartComponent& inComponent);
void SetAlphaHitTested(DeclarativeUI::SmartComponent& ioComponent, bool inOn);
float AlphaHitTestThreshold(const DeclarativeUI::SmartComponent& inComponent);
// For a component that takes no clicks itself: whether it lets its children take them and a visible
// child (the last first) takes this point.
bool AChildTakesTheClick(juce::Component& inComponent, int inX, int inY);

} // namespace Velmora::JuceVelmoraLib
