#pragma once

#include "jucevelmoralib/src/widgets/sliders/ISlider.h"

namespace Velmora::DeclarativeUI {

// Shows the main parameter as the bend of a quadratic curve across a square centred in the
// component: rising from bottom-left to top-right, or falling from top-left to bottom-right.
class CurveSlopeSlider : public ISlider
{
public:
    static constexpr std::string_view kViewName = "curveslopeslider";

    using ISlider::ISlider;

    void enablementChanged() override;
    // Also the common step (value and built height): a zero built height would divide.
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& ioGraphics) override;
    const AttributesMap& GetAttributesMap() const override;
    // "rising" (also replaces "reverse"), "margin", "curve-size".
    void SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared) override;
    std::string_view GetViewName() const override { return kViewName; }

    // The curve's start, control and end points and the stroke width for the current value.
    struct Geometry
    {
        juce::Point<float> mStart;
        juce::Point<float> mControl;
        juce::Point<float> mEnd;
        float mStroke = 0.0f;
    };
    Geometry ComputeGeometry();
    // The component's own text colour (inherited along its drawable's parents), whatever its state.
    juce::Colour CurveColour() const;

    bool mRising = true;
    float mMargin = 6.0f;
    float mCurveSize = 4.0f;

private:
    void UpdateCursor();
};

} // namespace Velmora::DeclarativeUI
