#pragma once

#include "jucevelmoralib/src/declarative/graphics/ColouredPart.h"

namespace Velmora::JuceVelmoraLib {

// A fill of a shape with a colour or a gradient: the background and foreground of a composite
// drawable, and the fills that widgets paint themselves. Its attribute map is "filled-drawable".
class FilledDrawable : public ColouredPart<FilledDrawable>
{
public:
    using ColouredPart::ColouredPart;

    const AttributesMap& GetAttributesMap() const override;
    // Fills the effective shape, else the part's pixel rectangle.
    void Paint(juce::Graphics& ioGraphics) const override;
    // "color", "gradient" and the gradient's attributes with the prefix; then, when asked, the bounds.
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyle, const DeclarativeUI::BasicShared& inShared,
                     const std::string& inPrefix, bool inReadBounds) override;

    // Fills the shape with the effective gradient (when switched on) or colour; nothing for a shape
    // without positive area or a transparent colour.
    void Fill(juce::Graphics& ioGraphics, const DrawableShape& inShape) const;
};

} // namespace Velmora::JuceVelmoraLib
