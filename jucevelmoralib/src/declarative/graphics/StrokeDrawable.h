#pragma once

#include "jucevelmoralib/src/declarative/graphics/ColouredPart.h"

namespace Velmora::JuceVelmoraLib {

// An outline of a shape, solid or dashed: the border of a composite drawable and the line of a line
// drawable. Thickness and dash length are logical units (no thickness: nothing is stroked). Its
// attribute map is "stroke-drawable".
class StrokeDrawable : public ColouredPart<StrokeDrawable>
{
public:
    using ColouredPart::ColouredPart;

    const AttributesMap& GetAttributesMap() const override;
    // Strokes the effective shape, else the part's pixel rectangle.
    void Paint(juce::Graphics& ioGraphics) const override;
    // "thickness", "color", "gradient", the gradient's attributes and "dash-length", with the prefix;
    // then, when asked, the bounds.
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared,
                     const std::string& inPrefix, bool inReadBounds) override;

    // Strokes the shape centred on its outline (half the stroke outside), mitered, butt ends, dashed
    // when a dash length is in effect; nothing without positive thickness or area.
    void Stroke(juce::Graphics& ioGraphics, const DrawableShape& inShape) const;
    // Whether Stroke would draw nothing visible.
    bool IsInvisible() const;

    // In pixels: the effective value times the scale (0 when none is set).
    float GetThickness() const;
    void SetThickness(float inPixels);
    float GetDashLength() const;
    void SetDashLength(float inPixels);

    // The thickness a stroke is drawn with: scaled, at least 0.1 when positive, 0 when none is set.
    float GetStrokeThickness() const;
    bool HasThickness() const { return FindSetter(&StrokeDrawable::mThickness) != nullptr; }

private:
    std::optional<float> mThickness;
    std::optional<float> mDashLength;
};

} // namespace Velmora::JuceVelmoraLib
