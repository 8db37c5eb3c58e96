#include "jucevelmoralib/src/declarative/graphics/DrawableLine.h"

#include "jucevelmoralib/src/declarative/graphics/DrawableXml.h"

namespace Velmora::JuceVelmoraLib {

void DrawableLine::SetParent(IDrawable* inParent)
{
    StrokeDrawable::SetParent(dynamic_cast<DrawableLine*>(inParent));
}

DrawableLine::Line DrawableLine::GetLine() const
{
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParent())
    {
        const auto& line = static_cast<const DrawableLine*>(drawable)->mLine;
        if (line)
            return *line;
    }
    return {};
}

void DrawableLine::SetLine(const Line& inLine)
{
    if (mLine && *mLine == inLine)
        return;
    mLine = inLine;
    RequestRepaint();
}

void DrawableLine::Paint(juce::Graphics& ioGraphics) const
{
    const juce::Rectangle<float> reference = GetNearestReferenceBounds();
    const float width = reference.getWidth();
    const float height = reference.getHeight();
    const Line line = GetLine();
    juce::Path path;
    path.startNewSubPath(line.mX1 * width, line.mY1 * height);
    path.lineTo(line.mX2 * width, line.mY2 * height);

    DrawableShape shape;
    shape.mKind = DrawableShape::Kind::Path;
    const juce::Rectangle<float> pixels = GetPixelBounds();
    shape.mArea = pixels.getWidth() > 0.0f && pixels.getHeight() > 0.0f ? pixels : path.getBounds();
    shape.mPath = std::move(path);
    Stroke(ioGraphics, shape);
}

void DrawableLine::InitFromXML(const XmlNode* inNode, const XmlNode* inStyle,
                               const DeclarativeUI::BasicShared& inShared, const std::string&, bool)
{
    StrokeDrawable::InitFromXML(inNode, inStyle, inShared, "line-", false);
    const auto x1 = DrawableXml::ReadFloat("x1", {}, inNode, inStyle, inShared);
    const auto x2 = DrawableXml::ReadFloat("x2", {}, inNode, inStyle, inShared);
    const auto y1 = DrawableXml::ReadFloat("y1", {}, inNode, inStyle, inShared);
    const auto y2 = DrawableXml::ReadFloat("y2", {}, inNode, inStyle, inShared);
    if (!x1 && !x2 && !y1 && !y2)
        return;
    const juce::Rectangle<float> reference = GetNearestReferenceBounds();
    const float width = reference.getWidth();
    const float height = reference.getHeight();
    if (width > 0.0f && height > 0.0f)
        mLine = Line{x1.value_or(0.0f) / width, y1.value_or(0.0f) / height, x2.value_or(0.0f) / width,
                     y2.value_or(0.0f) / height};
    else
        mLine = Line{};
}

} // namespace Velmora::JuceVelmoraLib
