#pragma once

#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"
#include "jucevelmoralib/src/widgets/sliders/views/ViewPaintTools.h"

#include <string>

namespace Velmora::DeclarativeUI {

// The linear slider: a rectangle filling with the value, vertically or horizontally, with an
// optional centre line for bipolar parameters; features draw spans, markers, regions and ranges.
class SoftBar : public ISlider
{
public:
    static constexpr std::string_view kViewName = "softbar";
    static constexpr juce::uint32 kUnset = 0x00FFFFFFu;

    using ShadowPosition = ShadowLayers;
    enum class BarPointerState : int32_t
    {
        Away = 0,
        OnBar = 1,
        OnOtherParam = 2,
    };

    SoftBar(const std::string& inName, const ISliderAttribute& inAttribute, IParameterControllerGenerator* inGenerator,
            const std::vector<uint32_t>& inParamIds);

    static bool IsSet(juce::Colour inColour) noexcept { return inColour.getARGB() != kUnset; }
    static ShadowPosition ParseShadowPosition(std::string_view inText, std::string_view inElement);

    void SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared) override;
    // Also turns pixel sizes and margins into fractions of the built size.
    void UpdateAfterChildrenLoading() override;
    const AttributesMap& GetAttributesMap() const override;
    bool RegisterSlotImpl(const std::string& inName) override;
    std::string_view GetViewName() const override { return kViewName; }

    void Paint(juce::Graphics& ioGraphics) override;
    bool IsBipolar() const override { return mBipolar; }
    juce::Rectangle<float> GetHandleBounds(float inValue, float inSize) const override;
    void PaintValueSpan(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, bool inMirrored,
                        float inFrom, float inLength) override;
    void PaintRegion(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, bool inEdgeMarks,
                     bool inGlow, float inFrom, float inTo) override;
    void PaintValueMarker(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, uint32_t inParamId,
                          float inValue) override;
    void PaintRange(juce::Graphics& ioGraphics, const FeedbackRange& inRange, juce::Colour inColour,
                    juce::Colour inOverlay, uint32_t inParamId) override;
    void RepaintValueChange(float inOld, float inNew) override;

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId) override;
    bool IsMouseOverView() const override { return mPointerState == BarPointerState::OnOtherParam; }

    // Geometry of the current size.
    juce::Rectangle<float> InnerRect() const;
    juce::Rectangle<float> ValueSpanRect(float inValue) const;
    juce::Rectangle<float> SpanSegmentRect(float inFrom, float inLength, float inThickness) const;
    // Fills one segment of a span in the current colour.
    void PaintSpanSegment(juce::Graphics& ioGraphics, float inFrom, float inLength, float inThickness) const;
    juce::Rectangle<float> MarkerRect(float inValue) const;
    bool IsHoveredLook() const;
    void FillBarRect(juce::Graphics& ioGraphics, bool inForeground, juce::Rectangle<float> inArea, float inCorner);
    // The span's fill when "fg-gradient" is on without stops: fading towards the minimum end, with
    // nine stops more when the track's gradient size lies between 0 and 1.
    static juce::ColourGradient DefaultSpanGradient(juce::Rectangle<float> inArea, bool inHorizontal, bool inReverse,
                                                    juce::Colour inFill, juce::Colour inForeground,
                                                    float inTrackGradientSize);

    BarPointerState mPointerState = BarPointerState::Away;
    float mInnerWidth = 1.0f;
    float mInnerHeight = 1.0f;
    float mSpanThickness = 1.0f;
    float mSpanGap = 0.0f;
    float mMarkerSize = 1.0f;
    float mMainParamHandleSize = 0.0f;
    bool mBipolar = false;
    bool mBipolarEqualThickness = false;
    bool mShowSpanOutline = false;
    bool mFullPosition = true;
    juce::Colour mBarHoverColour{kUnset};
    juce::Colour mCenterColour{kUnset};
    bool mInnerCenter = false;
    float mCenterThickness = 1.0f;
    juce::Colour mBorderHoverColour{kUnset};
    int32_t mHoverBehaviour = 0;
    bool mReverseBarDrawing = false;
    JuceVelmoraLib::InnerShadowEffect mInnerShadow = Shadow(true);
    JuceVelmoraLib::DropShadowEffect mDropShadow = Shadow(false);
    ShadowPosition mInnerShadowPosition = ShadowPosition::All;
    ShadowPosition mDropShadowPosition = ShadowPosition::All;

private:
    static JuceVelmoraLib::ShadowEffect Shadow(bool inInner)
    {
        JuceVelmoraLib::ShadowEffect shadow;
        shadow.mEnabled = true;
        shadow.mInner = inInner;
        return shadow;
    }
    float CornerSize() const;
    juce::Colour WorkingColour(juce::Colour inColour, juce::Colour inOverlay) const;
};

} // namespace Velmora::DeclarativeUI
