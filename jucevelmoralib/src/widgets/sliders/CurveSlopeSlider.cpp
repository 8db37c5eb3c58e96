#include "jucevelmoralib/src/widgets/sliders/CurveSlopeSlider.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include <algorithm>

namespace Velmora::DeclarativeUI {

namespace {

const JuceVelmoraLib::AttributeTable<CurveSlopeSlider>& CurveSlopeRows()
{
    using C = CurveSlopeSlider;
    using JuceVelmoraLib::AttributeParse;
    static const JuceVelmoraLib::AttributeTable<C> table{
        {"rising", &C::mRising, AttributeParse::Flag, true},
        {"margin", &C::mMargin, AttributeParse::Number, 6.0f},
        {"curve-size", &C::mCurveSize, AttributeParse::Number, 4.0f},
    };
    return table;
}

} // namespace

void CurveSlopeSlider::SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    CurveSlopeRows().Read(JuceVelmoraLib::AttributeReader(inNode, ioShared), *this);
    mReverse = mRising;
}

void CurveSlopeSlider::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    UpdateCursor();
}

void CurveSlopeSlider::enablementChanged()
{
    UpdateCursor();
    SmartComponent::enablementChanged();
}

void CurveSlopeSlider::UpdateCursor()
{
    setMouseCursor(isEnabled() || IsReactingToMouseWhenDisabled() ? juce::MouseCursor::UpDownResizeCursor
                                                                  : juce::MouseCursor::NormalCursor);
}

CurveSlopeSlider::Geometry CurveSlopeSlider::ComputeGeometry()
{
    const float scale = GetScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // A margin beyond half the side gives a negative side: the curve is drawn mirrored.
    const float side = std::min(w, h) - 2.0f * scale * mMargin;
    const float x0 = (w - side) / 2.0f;
    const float y0 = (h - side) / 2.0f;
    const float raw = GetParamController().GetValue();
    const float v = mReverse ? 1.0f - raw : raw;
    Geometry geometry;
    geometry.mStroke = scale * mCurveSize;
    if (mRising)
    {
        geometry.mStart = {x0, y0 + side};
        geometry.mEnd = {x0 + side, y0};
        geometry.mControl = {x0 + (1.0f - v) * side, y0 + (1.0f - v) * side};
    }
    else
    {
        geometry.mStart = {x0, y0};
        geometry.mEnd = {x0 + side, y0 + side};
        geometry.mControl = {x0 + v * side, y0 + (1.0f - v) * side};
    }
    return geometry;
}

juce::Colour CurveSlopeSlider::CurveColour() const
{
    return GetNormalDrawable().GetTextColour();
}

void CurveSlopeSlider::Paint(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const Geometry geometry = ComputeGeometry();
    juce::Path path;
    path.startNewSubPath(geometry.mStart);
    path.quadraticTo(geometry.mControl, geometry.mEnd);
    ioGraphics.setColour(CurveColour());
    ioGraphics.strokePath(
        path, juce::PathStrokeType(geometry.mStroke, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

const CurveSlopeSlider::AttributesMap& CurveSlopeSlider::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        AttributesMap map("curveslopeslider", ISlider::GetAttributesMap());
        CurveSlopeRows().EnterInto(map);
        return map;
    }();
    return sMap;
}

} // namespace Velmora::DeclarativeUI
