#pragma once

#include "jucevelmoralib/src/declarative/graphics/StrokeDrawable.h"

#include <optional>

namespace Velmora::JuceVelmoraLib {

// One straight line between two points given as fractions of the reference size, stroked as a stroke
// part (read with the prefix "line-"). Its parent, when it has one, is a line drawable.
class DrawableLine : public StrokeDrawable
{
public:
    struct Line
    {
        float mX1 = 0.0f;
        float mY1 = 0.0f;
        float mX2 = 0.0f;
        float mY2 = 0.0f;
        bool operator==(const Line&) const = default;
    };

    using StrokeDrawable::StrokeDrawable;

    void SetParent(IDrawable* inParent) override;
    void Paint(juce::Graphics& ioGraphics) const override;
    // The stroke with the prefix "line-" (the given prefix and bounds are not used), then "x1", "y1",
    // "x2", "y2" in pixels, kept as fractions of the reference size ((0, 0, 0, 0) while none is known).
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared,
                     const std::string& inPrefix, bool inReadBounds) override;

    // The line of the nearest line drawable that has one, else (0, 0, 0, 0).
    Line GetLine() const;
    // Sets this drawable's own line (fractions of the reference size); repaints only on a change.
    void SetLine(const Line& inLine);

private:
    std::optional<Line> mLine;
};

} // namespace Velmora::JuceVelmoraLib
