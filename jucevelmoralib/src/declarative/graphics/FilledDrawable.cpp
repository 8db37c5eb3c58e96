#include "jucevelmoralib/src/declarative/graphics/FilledDrawable.h"

namespace Velmora::JuceVelmoraLib {

const AttributesMap& FilledDrawable::GetAttributesMap() const
{
    static const AttributesMap sMap = []
    {
        AttributesMap map("filled-drawable");
        AddPaintAttributes(map);
        return map;
    }();
    return sMap;
}

void FilledDrawable::Paint(juce::Graphics& ioGraphics) const
{
    Fill(ioGraphics, ShapeToPaint());
}

void FilledDrawable::InitFromXML(const XmlNode* inNode, const XmlNode* inStyle,
                                 const DeclarativeUI::BasicShared& inShared, const std::string& inPrefix,
                                 bool inReadBounds)
{
    ReadPaintFromXML(inNode, inStyle, inShared, inPrefix);
    if (inReadBounds)
        SetBoundsFromAttributes(inNode, inStyle, inShared, inPrefix);
}

void FilledDrawable::Fill(juce::Graphics& ioGraphics, const DrawableShape& inShape) const
{
    const juce::Rectangle<float> area = inShape.mArea;
    if (!(area.getWidth() > 0.0f && area.getHeight() > 0.0f))
        return;
    const juce::Graphics::ScopedSaveState saved(ioGraphics);
    const juce::Rectangle<float> cover =
        inShape.mKind == DrawableShape::Kind::Path ? area.getUnion(inShape.mPath.getBounds()) : area;
    if (!SetPaint(ioGraphics, area, cover))
        return;
    switch (inShape.mKind)
    {
    case DrawableShape::Kind::Rectangle:
        ioGraphics.fillRect(area);
        break;
    case DrawableShape::Kind::Ellipse:
        ioGraphics.fillEllipse(area);
        break;
    case DrawableShape::Kind::Path:
        ioGraphics.fillPath(inShape.mPath);
        break;
    }
}

} // namespace Velmora::JuceVelmoraLib
