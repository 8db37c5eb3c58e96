#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Velmora::JuceVelmoraLib {

// The skin's named colours (one process-wide table, CSingleton<AColour>) and the colour grammar of
// the GUI description, which every reader of a colour attribute goes through.
//
// Grammar of ParseColour, first form that applies:
//   "mix(a,b,t)"     a blend of two colours of this grammar, t clamped to 0..1 (any text holding
//                    "mix" is read as a blend);
//   "NAME/percent"   a colour constant with its alpha scaled by percent (clamped to 0..100);
//   NAME, {NAME}, ${NAME}  a colour constant of the description;
//   a toolkit colour name or hexadecimal "RRGGBB" / "AARRGGBB" with an optional "#" or "0x";
//   a text constant whose value is one of the two forms above.
// Failures throw Velmora::CException.
//
// Message thread only: only the creation and destruction of the singleton lock.
class AColour
{
public:
    using XmlNode = rapidxml::xml_node<>;
    using XmlAttribute = rapidxml::xml_attribute<>;

    // The table with its built-in names and default colours.
    AColour();
    // A table of these names only (a skin that lacks some of the built-in ones).
    explicit AColour(std::initializer_list<std::pair<std::string_view, uint32_t>> inColours);
    virtual ~AColour();
    AColour(const AColour&) = delete;
    AColour& operator=(const AColour&) = delete;

    // The named colour; an unknown name logs an error and paints opaque red.
    juce::Colour GetColour(std::string_view inName) const;
    // Replaces a named colour; the table never gains names, so an unknown name throws.
    void SetColour(std::string_view inName, juce::Colour inColour);

    // A toolkit colour name or a hexadecimal colour; needs no build context and never throws.
    static std::optional<juce::Colour> ColourFromString(std::string_view inText);
    // ColourFromString, or "Attribute color malformed " + text.
    static juce::Colour ParseColourOrThrow(std::string_view inText);
    // The colour constant the text names, bare or as "{NAME}" / "${NAME}", directly or through one
    // expansion of the text constants.
    static std::optional<juce::Colour> FindColourConstant(const DeclarativeUI::BasicShared& inShared,
                                                          std::string_view inText);
    // The whole grammar.
    static juce::Colour ParseColour(const DeclarativeUI::BasicShared& inShared, std::string_view inText);

    // The attribute's value through ParseColour. Callers test for the attribute first: a null one throws.
    static juce::Colour GetColourFromAttribute(const XmlAttribute* inAttribute,
                                               const DeclarativeUI::BasicShared& inShared);
    // A required colour attribute of the node or, failing that, of its style node.
    static juce::Colour GetColourAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle,
                                           const DeclarativeUI::BasicShared& inShared, std::string_view inContext);
    // The same look-up; nothing when neither node has the attribute.
    static std::optional<juce::Colour> GetOptionalColourAttribute(std::string_view inName, const XmlNode* inNode,
                                                                  const XmlNode* inStyle,
                                                                  const DeclarativeUI::BasicShared& inShared);

private:
    static juce::Colour ParseBlend(const DeclarativeUI::BasicShared& inShared, std::string_view inText);
    static juce::Colour ParseWithOpacity(const DeclarativeUI::BasicShared& inShared, std::string_view inText);

    std::map<std::string, juce::Colour, std::less<>> mColours;
};

} // namespace Velmora::JuceVelmoraLib
