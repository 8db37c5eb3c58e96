#include "jucevelmoralib/src/declarative/graphics/StrokeDrawable.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace {

// Hair lines below this width are drawn this wide.
constexpr float kThinnestStroke = 0.1f;

} // namespace

const AttributesMap& StrokeDrawable::GetAttributesMap() const
{
    static const AttributesMap sMap = []
    {
        using Self = StrokeDrawable;
        constexpr member_function_pointer_tag kMember;
        AttributesMap map("stroke-drawable");
        map.Def("thickness", AttributeType::Float, 0.0f, AttributesMap::WrapGetter(&Self::GetThickness, kMember),
                AttributesMap::WrapSetter(&Self::SetThickness, kMember))
            .Def("dash-length", AttributeType::Float, 0.0f, AttributesMap::WrapGetter(&Self::GetDashLength, kMember),
                 AttributesMap::WrapSetter(&Self::SetDashLength, kMember));
        AddPaintAttributes(map);
        return map;
    }();
    return sMap;
}

void StrokeDrawable::Paint(juce::Graphics& ioGraphics) const
{
    Stroke(ioGraphics, ShapeToPaint());
}

void StrokeDrawable::InitFromXML(const XmlNode* inNode, const XmlNode* inStyle,
                                 const DeclarativeUI::BasicShared& inShared, const std::string& inPrefix,
                                 bool inReadBounds)
{
    mThickness = DrawableXml::ReadFloat("thickness", inPrefix, inNode, inStyle, inShared);
    ReadPaintFromXML(inNode, inStyle, inShared, inPrefix);
    mDashLength = DrawableXml::ReadFloat("dash-length", inPrefix, inNode, inStyle, inShared);
    if (inReadBounds)
        SetBoundsFromAttributes(inNode, inStyle, inShared, inPrefix);
}

float StrokeDrawable::GetThickness() const
{
    return EffectiveScaled(&StrokeDrawable::mThickness, 0.0f);
}

void StrokeDrawable::SetThickness(float inPixels)
{
    StoreScaled(&StrokeDrawable::mThickness, inPixels);
}

float StrokeDrawable::GetDashLength() const
{
    return EffectiveScaled(&StrokeDrawable::mDashLength, 0.0f);
}

void StrokeDrawable::SetDashLength(float inPixels)
{
    StoreScaled(&StrokeDrawable::mDashLength, inPixels);
}

float StrokeDrawable::GetStrokeThickness() const
{
    if (!HasThickness())
        return 0.0f;
    const float thickness = GetThickness();
    return thickness > 0.0f && thickness < kThinnestStroke ? kThinnestStroke : thickness;
}

bool StrokeDrawable::IsInvisible() const
{
    if (GetStrokeThickness() <= 0.0f)
        return true;
    const bool transparentColour = GetColour().getAlpha() == 0;
    if (!GetUseGradient())
        return transparentColour;
    const auto& stops = GetEffectiveGradient().mStops;
    const bool visibleStop = std::any_of(stops.begin(), stops.end(),
                                         [](const Gradient::Stop& inStop) { return inStop.mColour.getAlpha() != 0; });
    return !visibleStop && (transparentColour || stops.size() != 1);
}

void StrokeDrawable::Stroke(juce::Graphics& ioGraphics, const DrawableShape& inShape) const
{
    const float thickness = GetStrokeThickness();
    const juce::Rectangle<float> area = inShape.mArea;
    if (!(area.getWidth() > 0.0f && area.getHeight() > 0.0f && thickness > 0.0f))
        return;
    const juce::Graphics::ScopedSaveState saved(ioGraphics);

    const juce::Path outline = inShape.ToPath();
    // A coordinate read as an infinity (a number beyond the float range) has no stroke: the
    // stroker would turn it into NaNs.
    const juce::Rectangle<float> extent = outline.getBounds();
    if (!std::isfinite(extent.getX()) || !std::isfinite(extent.getY()) || !std::isfinite(extent.getRight()) ||
        !std::isfinite(extent.getBottom()))
        return;
    const juce::PathStrokeType strokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const float accuracy = ioGraphics.getInternalContext().getPhysicalPixelScaleFactor();
    juce::Path stroked;
    const float dash = GetDashLength();
    if (dash > 0.0f)
    {
        const float pattern[] = {dash, dash};
        strokeType.createDashedStroke(stroked, outline, pattern, 2, {}, accuracy);
    }
    else
    {
        strokeType.createStrokedPath(stroked, outline, {}, accuracy);
    }
    if (SetPaint(ioGraphics, area, stroked.getBounds()))
        ioGraphics.fillPath(stroked);
}

} // namespace Velmora::JuceVelmoraLib
