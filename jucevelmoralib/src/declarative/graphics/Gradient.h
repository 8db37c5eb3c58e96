#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/declarative/AttributesMap.h"

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The colour gradient of a fill or stroke part: a kind, start and end points as fractions of the
// painted area, a size factor, a mirror switch and colour stops. A plain value, used on the message
// thread. Failures throw Velmora::CException located in this unit.
//
// Stops keep their order and are not sorted; only the first and last positions are checked when a
// stop list is read. No stops paint the part's own colour from 0.9 to 1.1 times its brightness; one
// stop paints from the part's colour (at 0) to the stop's (at 1).
class Gradient
{
public:
    enum class Type : int32_t
    {
        Linear = 0,
        Radial = 1,
        // A conic sweep around the start point, starting on the ray through the end point and
        // growing clockwise through one turn.
        Angular = 2,
    };

    struct Stop
    {
        float mPosition = 0.0f;
        juce::Colour mColour;
        bool operator==(const Stop&) const = default;
    };

    using XmlNode = rapidxml::xml_node<>;

    juce::Point<float> mStart{0.0f, 0.0f};
    juce::Point<float> mEnd{0.0f, 1.0f};
    std::vector<Stop> mStops;
    float mSize = 1.0f;
    bool mMirrored = false;
    Type mType = Type::Linear;

    // Overwrites every field from the attributes prefix + "gradient-color", "gradient-size",
    // "mirror-gradient", "gradient-direction" (default "down"), "gradient-type" ("linear", "radial",
    // "angular"; empty: the older switch "radial-gradient"), in that order: a failing field keeps its
    // value, those read before keep their new ones.
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared,
                     const std::string& inDrawableName, const std::string& inPrefix);
    // Whether the node or its style has any of the gradient's attributes with that prefix.
    static bool HasXmlAttributes(const XmlNode* inNode, const XmlNode* inStyle, const std::string& inPrefix);

    // "up", "down", "left", "right", or four comma-separated expressions x0, y0, x1, y1 (empty pieces
    // skipped).
    static std::pair<juce::Point<float>, juce::Point<float>> ParseDirection(std::string_view inText,
                                                                            const std::string& inDrawableName);
    // "colour" (one stop at 1) or "position,colour;position,colour;..." with at least two stops, the
    // first at exactly 0 and the last at 1; positions are expressions over the build's constants,
    // colours go through the skin's colour grammar (without a build context: ParseColourOrThrow).
    static std::vector<Stop> ParseColours(std::string_view inText, const DeclarativeUI::BasicShared* inShared);
    // The form ParseColours reads back: a single stop as its colour alone.
    static std::string FormatColours(const std::vector<Stop>& inStops);

    // Single stops compare by colour only.
    bool operator!=(const Gradient& inOther) const;
    bool operator==(const Gradient& inOther) const { return !(*this != inOther); }

    // The toolkit gradient over a pixel area (stop positions clamped to 0..1 there, the stored stops
    // unchanged). For the angular kind its two points are the centre and the start ray's point;
    // SetFill paints it.
    static juce::ColourGradient ToColourGradient(const Gradient& inGradient, juce::Rectangle<float> inArea,
                                                 juce::Colour inBaseColour);

    // Makes the gradient over the area the fill of the graphics context. inCover bounds what will be
    // painted with it (the angular kind renders its sweep there, clipped to what is visible).
    void SetFill(juce::Graphics& ioGraphics, juce::Rectangle<float> inArea, juce::Colour inBaseColour,
                 juce::Rectangle<float> inCover) const;

    // The five run-time attributes of a part's gradient (prefix + "gradient-size", "gradient-type",
    // "mirror-gradient", "gradient-color", "gradient-direction"): getters read the effective
    // gradient, setters parse first, then change the part's own gradient (a copy of the inherited one
    // on first use), without comparing or repainting.
    template <class Part>
    static void AddAttributesToMap(AttributesMap& ioMap, Gradient& (Part::*inOwn)(),
                                   const Gradient& (Part::*inEffective)() const, const std::string& inPrefix);

    // The direction as four six-decimal numbers joined by commas.
    std::string FormatDirection() const;
};

template <class Part>
void Gradient::AddAttributesToMap(AttributesMap& ioMap, Gradient& (Part::*inOwn)(),
                                  const Gradient& (Part::*inEffective)() const, const std::string& inPrefix)
{
    const auto getter = [inEffective](auto inRead)
    {
        return AttributesMap::WrapGetter<Part>([inEffective, inRead](const Part& inPart)
                                               { return inRead((inPart.*inEffective)()); },
                                               classic_function_tag{});
    };
    const auto setter = [inOwn]<class A>(auto inParse, auto inStore)
    {
        return AttributesMap::WrapSetter<Part, A>(
            [inOwn, inParse, inStore](Part& ioPart, A inValue)
            {
                auto parsed = inParse(inValue);
                inStore((ioPart.*inOwn)(), std::move(parsed));
            },
            classic_function_tag{});
    };
    const auto same = [](auto inValue) { return inValue; };

    ioMap.Def(
        inPrefix + "gradient-size", AttributeType::Float, 1.0f,
        getter([](const Gradient& inGradient) { return inGradient.mSize; }),
        setter.template operator()<float>(same, [](Gradient& ioGradient, float inSize) { ioGradient.mSize = inSize; }));
    ioMap.Def(inPrefix + "gradient-type", AttributeType::Unsigned, 0u,
              getter([](const Gradient& inGradient) { return static_cast<int32_t>(inGradient.mType); }),
              setter.template operator()<int32_t>(same, [](Gradient& ioGradient, int32_t inType)
                                                  { ioGradient.mType = static_cast<Type>(inType); }));
    ioMap.Def(inPrefix + "mirror-gradient", AttributeType::Bool, false,
              getter([](const Gradient& inGradient) { return inGradient.mMirrored; }),
              setter.template operator()<bool>(same, [](Gradient& ioGradient, bool inMirrored)
                                               { ioGradient.mMirrored = inMirrored; }));
    ioMap.Def(inPrefix + "gradient-color", AttributeType::String, "",
              getter([](const Gradient& inGradient) { return FormatColours(inGradient.mStops); }),
              setter.template operator()<std::string_view>(
                  [](std::string_view inText) { return ParseColours(inText, nullptr); },
                  [](Gradient& ioGradient, std::vector<Stop> inStops) { ioGradient.mStops = std::move(inStops); }));
    ioMap.Def(inPrefix + "gradient-direction", AttributeType::String, "down",
              getter([](const Gradient& inGradient) { return inGradient.FormatDirection(); }),
              setter.template operator()<std::string_view>(
                  [](std::string_view inText) { return ParseDirection(inText, {}); },
                  [](Gradient& ioGradient, std::pair<juce::Point<float>, juce::Point<float>> inPoints)
                  {
                      ioGradient.mStart = inPoints.first;
                      ioGradient.mEnd = inPoints.second;
                  }));
}

} // namespace Velmora::JuceVelmoraLib
