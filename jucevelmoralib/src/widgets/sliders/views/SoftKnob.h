#pragma once

#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"
#include "jucevelmoralib/src/declarative/graphics/Gradient.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"
#include "jucevelmoralib/src/widgets/sliders/views/ViewPaintTools.h"

#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {
template <class Record> class AttributeTable;
}

namespace Velmora::DeclarativeUI {

// The rotary knob: a ring with the value span, a centre disc with up to three outline rings, a
// value indicator and a centre text, all drawn from attributes. A knob with centre colours can be
// split: the centre edits the main parameter, the ring the one a feature offers there.
class SoftKnob : public ISlider
{
public:
    static constexpr std::string_view kViewName = "softknob";
    static constexpr juce::uint32 kUnset = 0x00FFFFFFu;

    enum class CenterLayerPosition : int32_t
    {
        UnderEverything = 0,
        OverOutlines = 1,
        OverOutlinesRing = 2,
    };
    using RingShadowPosition = ShadowLayers;
    enum class PointerZone : int32_t
    {
        Center = 0,
        Ring = 1,
        None = 2,
    };

    // One of the rings around the centre disc.
    struct Outline
    {
        float mWidth = 0.0f;
        float mContrast = 0.1f;
        bool mGradient = false;
        float mGradientAngle = 0.0f;
        bool mGradientFollowsValue = false;
        float mGradientSize = 1.0f;
        juce::Colour mGradientStart{kUnset};
        juce::Colour mGradientEnd{kUnset};
        juce::Colour mColour{kUnset};
        juce::Colour mHoverColour{kUnset};
    };

    SoftKnob(const std::string& inName, const ISliderAttribute& inAttribute, IParameterControllerGenerator* inGenerator,
             const std::vector<uint32_t>& inParamIds);

    static bool IsSet(juce::Colour inColour) noexcept { return inColour.getARGB() != kUnset; }
    // Exact, case-sensitive texts; anything else throws with the element's name.
    static CenterLayerPosition ParseCenterLayerPosition(std::string_view inText, std::string_view inElement);
    static RingShadowPosition ParseRingShadowPosition(std::string_view inText, std::string_view inElement);

    void SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared) override;
    const AttributesMap& GetAttributesMap() const override;
    bool RegisterSlotImpl(const std::string& inName) override;

    // Pointer zones and the slider hooks that follow them.
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    bool IsBipolar() const override { return mBipolar; }
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId) override;
    bool CanFeaturesHandleMouse() const override;
    bool IsMouseOverView() const override;
    juce::Rectangle<float> GetHandleBounds(float inValue, float inSize) const override;

    // Painting, in layer order (see Paint).
    void Paint(juce::Graphics& ioGraphics) override;
    virtual void PaintBackgroundImage(juce::Graphics& ioGraphics);
    virtual void PaintCenter(juce::Graphics& ioGraphics, bool inHoverLook);
    virtual void PaintCenterText(juce::Graphics& ioGraphics);
    virtual void PaintCenterOuterOutlines(juce::Graphics& ioGraphics, bool inHovered, juce::Colour inBase);
    virtual void PaintCenterShadow(juce::Graphics& ioGraphics, bool inHovered);
    virtual void AddRingSegment(juce::Path& ioPath, float inX, float inY, float inWidth, float inHeight, float inFrom,
                                float inTo, float inInnerProportion);
    virtual void PaintRingBackground(juce::Graphics& ioGraphics);

    // One arc of the ring from a value over a length (negative: backwards); the radius scale and
    // the thickness are fractions of the ring's outer radius.
    struct Arc
    {
        juce::Colour mColour;
        bool mFilled = true;
        bool mClamp = true;
        float mStart = 0.0f;
        float mLength = 0.0f;
        float mRadiusScale = 1.0f;
        float mThickness = 0.0f;
        float mStrokeWidth = 1.0f;
        const JuceVelmoraLib::Gradient* mGradient = nullptr;
        bool mFit = false;
        float mGlow = 0.0f;
    };
    void PaintArc(juce::Graphics& ioGraphics, const Arc& inArc);
    // A one-pixel arc on the ring's centre line between two values, with the span's glow.
    void PaintRingOutlineArc(juce::Graphics& ioGraphics, juce::Colour inColour, float inFrom, float inTo, float inGlow);
    // A glow attribute in pixels: it is given at the design height.
    float GlowSize(float inGlow) const;
    static void DrawGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::Colour inColour, float inSize);
    void PaintRingShadow(juce::Graphics& ioGraphics, const JuceVelmoraLib::ShadowEffect& inShadow,
                         const juce::Path& inPath, bool inRoundCaps, float inWidth);
    void PaintCenterOutlineRing(juce::Graphics& ioGraphics, const Outline& inOutline, float inWidth,
                                juce::Colour inBase, bool inHovered);
    void PaintCenterValue(juce::Graphics& ioGraphics, juce::Colour inOverlay);
    // The outline ring's gradient ends when both colours are unset: lighter and darker than the base.
    static std::pair<juce::Colour, juce::Colour> OutlineGradientColours(const Outline& inOutline, juce::Colour inBase);
    // The painted parameter's value, and the main one, as the ring shows them (0..1).
    float PaintedValue();
    float MainValue();
    // Where the centre text and the value icon are drawn, apart from their fonts.
    juce::Rectangle<float> CenterTextBox() const;
    // The centre text: its own text, or the painted parameter's value text (no unit).
    std::string CenterTextToShow();
    juce::Rectangle<float> CenterIconBox(float inValue) const;
    float CenterRadius() const { return BaseRadius() * CenterSize() * Rho(); }

    // Layers the features draw with; each colour is drawn under its overlay colour.
    void PaintValueSpan(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, bool inSplit,
                        float inStart, float inSpan) override;
    void PaintRegion(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, bool inEdgeMarks,
                     bool inGlow, float inFrom, float inTo) override;
    void PaintValueMarker(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, uint32_t inParamId,
                          float inValue) override;
    void PaintRange(juce::Graphics& ioGraphics, const FeedbackRange& inRange, juce::Colour inColour,
                    juce::Colour inOverlay, uint32_t inParamId) override;
    void RepaintValueChange(float inOld, float inNew) override;
    void RepaintRangeChange(const FeedbackRange& inOld, const FeedbackRange& inNew) override;
    // What those two repaint for one value or one range (empty: nothing).
    juce::Rectangle<int> ValueMarkerArea(float inValue) const;
    juce::Rectangle<int> RangeArea(const FeedbackRange& inRange) const;
    // The box of the arc between the range's ends on the ring's centre line, with the circle's
    // extreme points it passes; none when the range is empty (its max below its min).
    std::optional<juce::Rectangle<float>> RangeArcBounds(const FeedbackRange& inRange) const;
    juce::Path GetValueMarkerPath(float inValue) const;

    // The geometry of the current size and hover state.
    float BaseRadius() const noexcept;
    bool IsHoveredLook() const;
    float HoverMix(float inNormal, float inHover) const;
    float Rho() const { return HoverMix(mRadius, mHoverRadius); }
    float RingThickness() const { return HoverMix(mRingThickness, mHoverRingThickness); }
    float CenterSize() const { return HoverMix(mCenterSize, mHoverCenterSize); }
    // Clockwise from 12 o'clock; the clamped form stays on the ring's range.
    float Theta(float inValue) const noexcept { return (mAngle + mLeftAngle) * inValue - mLeftAngle; }
    float ClampedTheta(float inValue) const noexcept;
    juce::Point<float> PointAt(float inTheta, float inRadius) const noexcept;
    bool IsActive() const { return isEnabled() || IsReactingToMouseWhenDisabled(); }

    // Geometry.
    float mAngle = 2.670354f;
    float mLeftAngle = 2.670354f;
    float mRadius = 1.0f;
    float mHoverRadius = 1.0f;
    float mRingThickness = 0.4f;
    float mHoverRingThickness = 0.4f;
    float mInnerRingThickness = 0.133f;
    JuceVelmoraLib::Gradient mRingGradient;
    bool mRingGradientFit = true;
    bool mRingRoundedCorners = false;
    float mRingOutlineThickness = 0.0f;
    bool mRingOutline3D = false;
    juce::Colour mRingOutlineColour{0xFF808080u};
    bool mRingDiscrete = false;
    int32_t mRingDiscreteValueCount = 0;
    float mRingDiscreteDotSize = 10.0f;
    bool mBipolar = false;
    bool mReverseRingDrawing = false;
    bool mHoverColourOnRing = true;
    bool mCenterColoursSet = false;
    bool mShowSpanOutline = false;
    float mSpanGlow = 0.0f;
    float mSpanHoverGlow = 0.0f;
    float mValueMarkerWidth = 0.03f;
    bool mValueMarkerRounded = false;
    float mBackgroundSpanMin = 0.0f;
    float mBackgroundSpanMax = 1.0f;
    juce::Colour mRingHoverColour{kUnset};
    juce::Colour mBorderHoverColour{kUnset};
    juce::Colour mMaxAngleColour{kUnset};
    float mBipolarSideOpacity = 1.0f;

    // Centre.
    float mCenterSize = 0.0f;
    float mHoverCenterSize = 0.0f;
    juce::Colour mCenterColour{kUnset};
    juce::Colour mCenterHoverColour{kUnset};
    bool mCenterGradientOn = false;
    JuceVelmoraLib::Gradient mCenterGradient;
    Outline mCenterOutline = CentreOutline();
    Outline mOuterOutline;
    Outline mExtraOutline;
    float mShadowOffsetXFactor = 4.0f;
    float mShadowOffsetYFactor = 4.0f;
    float mCenterShadowSize = 0.0f;
    bool mCenterShadow = false;
    bool mCenterHoverShadow = false;
    CenterLayerPosition mCenterShadowPosition = CenterLayerPosition::UnderEverything;
    CenterLayerPosition mCenterPosition = CenterLayerPosition::OverOutlinesRing;
    juce::Colour mShadowColour{0x90000000u};
    juce::Colour mShadowHoverColour{0x90000000u};
    bool mCenterNoise = false;
    float mCenterNoiseAlpha = 1.0f;

    // Value indicator and text.
    juce::Colour mCenterValueColour{kUnset};
    juce::Colour mCenterValueMinColour{kUnset};
    juce::Colour mCenterValueMaxColour{kUnset};
    float mCenterValueThickness = 0.2f;
    float mCenterValueWidth = 0.6f;
    float mCenterValueStart = 0.0f;
    bool mRoundedCenterValue = false;
    bool mCenterValueAsIcon = false;
    std::string mIconFontName = "Velmora.ttf";
    std::string mIconText = "\xEE\xA4\x93";
    juce::Colour mIconColour{kUnset};
    float mIconSize = 20.0f;
    float mIconPosition = 1.0f;
    bool mCenterTextDisplay = false;
    bool mCenterTextShowsValue = false;
    bool mCenterTextValueUnitDisplay = false;
    bool mCenterTextUsesMapping = true;
    bool mCenterTextAutoRotate = false;
    std::string mCenterText;
    juce::Colour mCenterTextColour{0xFFFFFFFFu};
    std::string mCenterTextFontName = "Velmora.ttf";
    float mCenterTextSize = 20.0f;

    // Shadows of the ring and of the value line.
    JuceVelmoraLib::InnerShadowEffect mRingInnerShadow = InnerShadow();
    JuceVelmoraLib::DropShadowEffect mRingDropShadow;
    JuceVelmoraLib::DropShadowEffect mCenterValueDropShadow;
    RingShadowPosition mRingInnerShadowPosition = RingShadowPosition::All;
    RingShadowPosition mRingDropShadowPosition = RingShadowPosition::All;

    // Pointer.
    float mHitTestRadius = 0.0f;
    bool mFeaturesInterceptCenter = false;
    PointerZone mPointerZone = PointerZone::None;

    // The ring gradient as the map's gradient entries reach it.
    JuceVelmoraLib::Gradient& RingGradient() { return mRingGradient; }
    const JuceVelmoraLib::Gradient& RingGradientRead() const { return mRingGradient; }

protected:
    // The knob's plain attributes, for the XML build and the map.
    static const JuceVelmoraLib::AttributeTable<SoftKnob>& Rows();
    static Outline CentreOutline()
    {
        Outline outline;
        outline.mGradient = true;
        return outline;
    }
    static JuceVelmoraLib::ShadowEffect InnerShadow()
    {
        JuceVelmoraLib::ShadowEffect shadow;
        shadow.mInner = true;
        return shadow;
    }
    void UpdateCenterColoursSet() noexcept
    {
        mCenterColoursSet = IsSet(mCenterColour) || IsSet(mCenterHoverColour) || IsSet(mCenterValueColour);
    }
};

} // namespace Velmora::DeclarativeUI
