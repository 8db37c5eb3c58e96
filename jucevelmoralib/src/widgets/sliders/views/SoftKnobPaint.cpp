// The knob's painting: the arc primitive, the track, the span and the centre layers.
#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/Skin/ShadowRendering.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/CSingleton.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Velmora::DeclarativeUI {

namespace {

constexpr float kPi = juce::MathConstants<float>::pi;
constexpr int32_t kValueHidden = 2;

juce::Path Circle(juce::Point<float> inCentre, float inRadius)
{
    juce::Path path;
    path.addEllipse(inCentre.x - inRadius, inCentre.y - inRadius, 2.0f * inRadius, 2.0f * inRadius);
    return path;
}

bool HasVisibleStop(const JuceVelmoraLib::Gradient& inGradient)
{
    return std::any_of(inGradient.mStops.begin(), inGradient.mStops.end(),
                       [](const auto& inStop) { return inStop.mColour.getAlpha() != 0; });
}

} // namespace

float SoftKnob::PaintedValue()
{
    return std::clamp(ToSliderValue(GetParamController(PaintedParamId()).GetValue()), 0.0f, 1.0f);
}

float SoftKnob::MainValue()
{
    return std::clamp(ToSliderValue(GetParamController(GetMainParamId()).GetValue()), 0.0f, 1.0f);
}

void SoftKnob::AddRingSegment(juce::Path& ioPath, float inX, float inY, float inWidth, float inHeight, float inFrom,
                              float inTo, float inInnerProportion)
{
    ioPath.addPieSegment(inX, inY, inWidth, inHeight, inFrom, inTo, inInnerProportion);
}

void SoftKnob::PaintRingShadow(juce::Graphics& ioGraphics, const JuceVelmoraLib::ShadowEffect& inShadow,
                               const juce::Path& inPath, bool inRoundCaps, float inWidth)
{
    if (!inShadow.mEnabled || inShadow.mColour.getAlpha() == 0)
        return;
    juce::Path outline;
    juce::PathStrokeType(inWidth, juce::PathStrokeType::mitered,
                         inRoundCaps ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt)
        .createStrokedPath(outline, inPath);
    const float scale = GetScale();
    const int radius = XMLUtils::TruncateToInt32(inShadow.mRadius * scale);
    const juce::Point<int> offset(XMLUtils::TruncateToInt32(static_cast<float>(inShadow.mOffset.x) * scale),
                                  XMLUtils::TruncateToInt32(static_cast<float>(inShadow.mOffset.y) * scale));
    if (radius > 0 && !outline.isEmpty())
        JuceVelmoraLib::RenderShadowForPath(juce::DropShadow(inShadow.mColour, radius, offset), ioGraphics, outline,
                                            inShadow.mInner);
}

namespace {

// An angular gradient bent onto an arc: it starts on the arc's first ray and its stops shrink to the
// arc's share of the turn (reversed for an arc drawn backwards); the last colour fills the rest.
JuceVelmoraLib::Gradient FittedSweep(const JuceVelmoraLib::Gradient& inGradient, juce::Rectangle<float> inArea,
                                     juce::Colour inColour, juce::Point<float> inStartRay, float inSweep,
                                     bool inReversed)
{
    const juce::ColourGradient converted = JuceVelmoraLib::Gradient::ToColourGradient(inGradient, inArea, inColour);
    JuceVelmoraLib::Gradient fitted;
    fitted.mType = JuceVelmoraLib::Gradient::Type::Angular;
    fitted.mStart = {0.5f, 0.5f};
    const float w = inArea.getWidth();
    const float h = inArea.getHeight();
    fitted.mEnd = {w > 0.0f ? inStartRay.x / w : 0.5f, h > 0.0f ? inStartRay.y / h : 0.0f};
    const float share = std::min(inSweep / (2.0f * kPi), 1.0f);
    const int count = converted.getNumColours();
    for (int k = 0; k < count; ++k)
    {
        const int i = inReversed ? count - 1 - k : k;
        float position = static_cast<float>(converted.getColourPosition(i));
        if (inReversed)
            position = 1.0f - position;
        fitted.mStops.push_back({position * share, converted.getColour(i)});
    }
    if (!fitted.mStops.empty())
        fitted.mStops.push_back({1.0f, fitted.mStops.back().mColour});
    return fitted;
}

} // namespace

float SoftKnob::GlowSize(float inGlow) const
{
    return static_cast<float>(getHeight()) * inGlow / static_cast<float>(std::max(EffectiveBuildHeight(), 1));
}

void SoftKnob::DrawGlow(juce::Graphics& ioGraphics, const juce::Path& inPath, juce::Colour inColour, float inSize)
{
    if (inSize > 0.0f)
        CSingleton<JuceVelmoraLib::ALookAndFeel>::GetInstance().DrawGlow(ioGraphics, inPath, inColour, inSize);
}

void SoftKnob::PaintArc(juce::Graphics& ioGraphics, const Arc& inArc)
{
    const float g = inArc.mRadiusScale;
    if (g <= 0.0f || inArc.mColour.getAlpha() == 0)
        return;
    const float s0 = inArc.mStart + std::min(inArc.mLength, 0.0f);
    const float e = s0 + std::abs(inArc.mLength);
    float theta1 = inArc.mClamp ? ClampedTheta(s0) : Theta(s0);
    float theta2 = inArc.mClamp ? ClampedTheta(e) : Theta(e);
    if (!mRingDiscrete && theta1 == theta2)
        return;
    const float R = Rho() * g * BaseRadius();
    const bool fullCircle = std::abs(mAngle - kPi) < 0.001f && std::abs(mLeftAngle - kPi) < 0.001f;
    if (fullCircle && mValueWrap)
    {
        theta1 = Theta(s0);
        theta2 = Theta(e);
    }
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Rectangle<float> area(0.0f, 0.0f, w, h);
    const auto setFill = [&]
    {
        const auto* gradient = inArc.mGradient;
        if (gradient == nullptr || gradient->mStops.empty())
        {
            ioGraphics.setColour(inArc.mColour);
            return;
        }
        if (!inArc.mFit)
        {
            gradient->SetFill(ioGraphics, area, inArc.mColour, area);
            return;
        }
        if (gradient->mType == JuceVelmoraLib::Gradient::Type::Angular)
        {
            FittedSweep(*gradient, area, inArc.mColour, PointAt(theta1, R), std::abs(theta2 - theta1),
                        inArc.mLength < 0.0f)
                .SetFill(ioGraphics, area, inArc.mColour, area);
            return;
        }
        auto fill = JuceVelmoraLib::Gradient::ToColourGradient(*gradient, area, inArc.mColour);
        fill.point1 = PointAt(theta1, R);
        fill.point2 = PointAt(theta2, R);
        if (inArc.mLength < 0.0f)
            std::swap(fill.point1, fill.point2);
        ioGraphics.setGradientFill(fill);
    };
    setFill();

    const auto shadows = [&](const juce::Path& inPath, bool inRound, float inWidth)
    {
        const bool foreground = inArc.mColour == GetNormalDrawable().GetForeground().GetColour();
        if (ShadowGoesWith(mRingInnerShadowPosition, foreground))
            PaintRingShadow(ioGraphics, mRingInnerShadow, inPath, inRound, inWidth);
        if (ShadowGoesWith(mRingDropShadowPosition, foreground))
            PaintRingShadow(ioGraphics, mRingDropShadow, inPath, inRound, inWidth);
    };

    if (mRingDiscrete)
    {
        // The design height is the built one, or the current one before the first build.
        const float diameter = h * mRingDiscreteDotSize / static_cast<float>(std::max(EffectiveBuildHeight(), 1));
        int32_t count = mRingDiscreteValueCount;
        if (count == 0)
            count = GetParamController(PaintedParamId()).GetItemCount();
        if (count >= 1)
        {
            const float step = count > 1 ? 1.0f / static_cast<float>(count - 1) : 1.0f;
            juce::Path dots;
            for (int32_t i = 0; i < count && static_cast<float>(i) * step <= e + 1e-6f; ++i)
                dots.addEllipse(juce::Rectangle<float>(diameter, diameter)
                                    .withCentre(PointAt(Theta(static_cast<float>(i) * step), R)));
            ioGraphics.fillPath(dots);
        }
    }
    else
    {
        const float centreLine = (1.0f - 0.5f * inArc.mThickness / g) * R;
        juce::Path arc;
        arc.addCentredArc(w * 0.5f, h * 0.5f, centreLine, centreLine, 0.0f, theta1, theta2, true);
        const float glow = inArc.mGlow > 0.0f ? GlowSize(inArc.mGlow) : 0.0f;
        if (mRingRoundedCorners)
        {
            if (glow > 0.0f)
            {
                DrawGlow(ioGraphics, arc, inArc.mColour, glow + R * inArc.mThickness);
                setFill();
            }
            ioGraphics.strokePath(arc, juce::PathStrokeType(R * inArc.mThickness, juce::PathStrokeType::mitered,
                                                            juce::PathStrokeType::rounded));
            shadows(arc, true, R * inArc.mThickness);
        }
        else
        {
            juce::Path band;
            AddRingSegment(band, w * 0.5f - R, h * 0.5f - R, 2.0f * R, 2.0f * R, theta1, theta2,
                           1.0f - inArc.mThickness / g);
            if (glow > 0.0f)
            {
                DrawGlow(ioGraphics, band, inArc.mColour, glow);
                setFill();
            }
            if (inArc.mFilled)
                ioGraphics.fillPath(band);
            else
                ioGraphics.strokePath(band, juce::PathStrokeType(inArc.mStrokeWidth, juce::PathStrokeType::mitered,
                                                                 juce::PathStrokeType::butt));
            shadows(arc, false, R * inArc.mThickness);
        }
    }

    if (mValueWrap && !fullCircle)
    {
        Arc piece{inArc.mColour, true, true, 0.0f, 0.0f, g, inArc.mThickness, 1.0f, nullptr, false};
        if (s0 < 0.0f)
        {
            piece.mStart = 1.0f + s0;
            piece.mLength = -s0;
            PaintArc(ioGraphics, piece);
        }
        else if (e > 1.0f)
        {
            piece.mLength = e - 1.0f;
            PaintArc(ioGraphics, piece);
        }
    }
}

void SoftKnob::PaintRingBackground(juce::Graphics& ioGraphics)
{
    const float u = mBackgroundSpanMax - mBackgroundSpanMin;
    const float t = RingThickness();
    const float o = mRingOutlineThickness;
    if (o > 0.0f)
    {
        if (!mRingOutline3D)
        {
            PaintArc(ioGraphics, {mRingOutlineColour, true, true, mBackgroundSpanMin, u, 1.0f, o + t});
            PaintArc(ioGraphics, {mRingOutlineColour, true, true, mBackgroundSpanMin, u, 1.0f + o, t});
        }
        else
        {
            // Alternating light and clear quarters, position 0 at 6 o'clock.
            const float a = ClampedTheta(mBackgroundSpanMin) / (2.0f * kPi);
            const float b = ClampedTheta(mBackgroundSpanMax) / (2.0f * kPi);
            const float d = b - a;
            const juce::Colour on = mRingOutlineColour;
            const juce::Colour off = juce::Colours::transparentBlack;
            JuceVelmoraLib::Gradient gradient;
            gradient.mType = JuceVelmoraLib::Gradient::Type::Angular;
            gradient.mStart = {0.5f, 0.5f};
            gradient.mEnd = {0.5f, 1.0f};
            gradient.mStops = {{0.0f, on},
                               {a + 0.5f, on},
                               {a + 0.5f + 0.25f * d, off},
                               {a + 0.5f + 0.5f * d, on},
                               {a + 0.5f + 0.75f * d, off},
                               {b + 0.5f, on},
                               {1.0f, on}};
            PaintArc(ioGraphics, {on, true, true, mBackgroundSpanMin, 0.75f * u, 1.0f, o + t, 1.0f, &gradient});
            PaintArc(ioGraphics,
                     {on, true, true, mBackgroundSpanMin + 0.75f * u, 0.25f * u, 1.0f + o, t + o, 1.0f, &gradient});
        }
    }
    PaintArc(ioGraphics, {GetNormalDrawable().GetBackground().GetColour(), true, true, mBackgroundSpanMin, u, 1.0f, t});
}

void SoftKnob::PaintBackgroundImage(juce::Graphics& ioGraphics)
{
    const juce::Image image = GetImage("bg-image");
    if (image.isValid())
        ioGraphics.drawImage(image, getLocalBounds().toFloat());
}

void SoftKnob::Paint(juce::Graphics& ioGraphics)
{
    PaintBackgroundImage(ioGraphics);
    const float t = RingThickness();
    if (mMaxAngleColour.getAlpha() != 0)
    {
        PaintArc(ioGraphics, {mMaxAngleColour, true, false, 0.0f, 0.016f, 1.15f + 1.5f * t, 1.5f * t});
        PaintArc(ioGraphics, {mMaxAngleColour, true, false, 0.984f, 0.016f, 1.15f + 1.5f * t, 1.5f * t});
    }
    const bool hovered = IsHoveredLook();
    const bool active = IsActive();
    const juce::Colour centreColour = hovered ? mCenterHoverColour : mCenterColour;
    const bool hoverLook = isEnabled() && hovered && mPointerZone != PointerZone::Ring;

    if (mCenterShadowPosition == CenterLayerPosition::UnderEverything)
        PaintCenterShadow(ioGraphics, hovered);
    if (mCenterPosition == CenterLayerPosition::UnderEverything)
        PaintCenter(ioGraphics, hoverLook);
    PaintCenterOuterOutlines(ioGraphics, hovered, centreColour);
    if (mCenterShadowPosition == CenterLayerPosition::OverOutlines)
        PaintCenterShadow(ioGraphics, hovered);
    if (mCenterPosition == CenterLayerPosition::OverOutlines)
        PaintCenter(ioGraphics, hoverLook);

    PaintRingBackground(ioGraphics);

    const ADrawable& normal = GetNormalDrawable();
    if (normal.HasBorder())
    {
        const bool hoverBorder = hovered && active && mPointerZone != PointerZone::Center && IsSet(mBorderHoverColour);
        const juce::Colour border = hoverBorder ? mBorderHoverColour : normal.GetBorderPart().GetColour();
        if (border.getAlpha() != 0)
            PaintArc(ioGraphics,
                     {border, false, true, 0.0f, 1.0f, 1.0f, t, normal.GetBorderPart().GetStrokeThickness()});
    }

    if (mDisplayState != kValueHidden)
    {
        const auto* current = GetCurrentDrawable();
        const juce::Colour span =
            hovered && IsSet(mRingHoverColour)
                ? mRingHoverColour
                : (current != nullptr ? current->GetForeground() : normal.GetForeground()).GetColour();
        const float v = PaintedValue();
        Arc arc{span,
                true,
                true,
                0.0f,
                v,
                1.0f,
                t,
                1.0f,
                normal.GetForeground().GetUseGradient() ? &mRingGradient : nullptr,
                mRingGradientFit,
                mSpanGlow};
        if (mBipolar)
        {
            arc.mStart = 0.5f;
            arc.mLength = v - 0.5f;
        }
        else if (mReverseRingDrawing)
        {
            arc.mStart = 1.0f;
            arc.mLength = v - 1.0f;
        }
        PaintArc(ioGraphics, arc);
    }

    // The MIDI-learn overlay, over the hover colour while the pointer is not on the centre.
    juce::Colour overlay = LearnOverlayColour();
    if (isEnabled() && hovered &&
        (mPointerZone == PointerZone::None || (mPointerZone == PointerZone::Ring && mHoverColourOnRing)))
        overlay = GetHoverColour().overlaidWith(overlay);
    if (!isEnabled() && GetDisableColour().getAlpha() != 0)
        overlay = overlay.overlaidWith(GetDisableColour());
    if (overlay.getAlpha() != 0 &&
        (normal.GetForeground().GetColour().getAlpha() != 0 || normal.GetBackground().GetColour().getAlpha() != 0))
        PaintArc(ioGraphics, {overlay, true, true, 0.0f, 1.0f, 1.0f, t});

    if (mCenterShadowPosition == CenterLayerPosition::OverOutlinesRing)
        PaintCenterShadow(ioGraphics, hovered);
    if (mCenterPosition == CenterLayerPosition::OverOutlinesRing)
        PaintCenter(ioGraphics, hoverLook);
}

// ---- centre ----

std::pair<juce::Colour, juce::Colour> SoftKnob::OutlineGradientColours(const Outline& inOutline, juce::Colour inBase)
{
    const float e = 1.0f / (inOutline.mContrast + 1.0f);
    const auto lighten = [e](juce::uint8 inX) { return static_cast<juce::uint8>(255.0f - (255.0f - inX) * e); };
    const auto darken = [e](juce::uint8 inX) { return static_cast<juce::uint8>(static_cast<float>(inX) * e); };
    const juce::Colour start = IsSet(inOutline.mGradientStart)
                                   ? inOutline.mGradientStart
                                   : juce::Colour(lighten(inBase.getRed()), lighten(inBase.getGreen()),
                                                  lighten(inBase.getBlue()), inBase.getAlpha());
    const juce::Colour end = IsSet(inOutline.mGradientEnd)
                                 ? inOutline.mGradientEnd
                                 : juce::Colour(darken(inBase.getRed()), darken(inBase.getGreen()),
                                                darken(inBase.getBlue()), inBase.getAlpha());
    return {start, end};
}

void SoftKnob::PaintCenterOutlineRing(juce::Graphics& ioGraphics, const Outline& inOutline, float inWidth,
                                      juce::Colour inBase, bool inHovered)
{
    const float r = CenterRadius();
    if (inOutline.mGradient)
    {
        const auto [start, end] = OutlineGradientColours(inOutline, inBase);
        const float lit =
            inOutline.mGradientAngle * kPi + ClampedTheta(inOutline.mGradientFollowsValue ? MainValue() : 0.5f);
        ioGraphics.setGradientFill(juce::ColourGradient(end, PointAt(lit + kPi, r), start, PointAt(lit, r), false));
    }
    else
        ioGraphics.setColour(inHovered ? inOutline.mHoverColour : inOutline.mColour);
    const auto centre = PointAt(0.0f, 0.0f);
    ioGraphics.drawEllipse(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, inWidth * r);
}

void SoftKnob::PaintCenterOuterOutlines(juce::Graphics& ioGraphics, bool inHovered, juce::Colour inBase)
{
    if (mExtraOutline.mWidth > 0.0f)
        PaintCenterOutlineRing(ioGraphics, mExtraOutline,
                               mExtraOutline.mWidth + mOuterOutline.mWidth + mCenterOutline.mWidth, inBase, inHovered);
    if (mOuterOutline.mWidth > 0.0f)
        PaintCenterOutlineRing(ioGraphics, mOuterOutline, mOuterOutline.mWidth + mCenterOutline.mWidth, inBase,
                               inHovered);
}

void SoftKnob::PaintCenterShadow(juce::Graphics& ioGraphics, bool inHovered)
{
    if (!mCenterShadow && !(inHovered && mCenterHoverShadow))
        return;
    const float scale = GetScale();
    const int ox = XMLUtils::TruncateToInt32(std::round(mShadowOffsetXFactor * scale));
    const int oy = XMLUtils::TruncateToInt32(std::round(mShadowOffsetYFactor * scale));
    int radius = mCenterShadowSize > 0.0f ? XMLUtils::TruncateToInt32(mCenterShadowSize * scale)
                                          : static_cast<int>((int64_t{ox} + oy) / 2);
    if (mCenterShadowSize <= 0.0f && radius < 2)
        radius = 1;
    JuceVelmoraLib::RenderShadowForPath(
        juce::DropShadow(inHovered ? mShadowHoverColour : mShadowColour, radius, {ox, oy}), ioGraphics,
        Circle(PointAt(0.0f, 0.0f), CenterRadius()), false);
}

void SoftKnob::PaintCenter(juce::Graphics& ioGraphics, bool inHoverLook)
{
    const juce::Colour overlay = LearnOverlayColour();
    const juce::Colour base = inHoverLook ? mCenterHoverColour : mCenterColour;
    std::optional<juce::Colour> disc;
    if (base.getAlpha() != 0)
        disc = base.overlaidWith(overlay);
    else if (mCenterGradientOn && HasVisibleStop(mCenterGradient))
        disc = overlay;
    if (disc)
    {
        if (!isEnabled() && GetDisableColour().getAlpha() != 0)
            disc = disc->overlaidWith(GetDisableColour());
        const float r = CenterRadius();
        const juce::Path circle = Circle(PointAt(0.0f, 0.0f), r);
        const auto square = circle.getBounds();
        if (mCenterGradientOn)
            mCenterGradient.SetFill(ioGraphics, square, *disc, square);
        else
            ioGraphics.setColour(*disc);
        ioGraphics.fillPath(circle);
        const juce::Image texture = mCenterNoise ? GetImage("center-noise-texture") : juce::Image();
        if (texture.isValid())
        {
            const juce::Graphics::ScopedSaveState state(ioGraphics);
            ioGraphics.reduceClipRegion(circle);
            ioGraphics.setOpacity(mCenterNoiseAlpha);
            const auto box = square.toNearestInt();
            ioGraphics.drawImage(texture, box.getX(), box.getY(), box.getWidth(), box.getHeight(), 0, 0,
                                 std::min(texture.getWidth(), box.getWidth()),
                                 std::min(texture.getHeight(), box.getHeight()));
        }
        if (mCenterOutline.mWidth > 0.0f)
            PaintCenterOutlineRing(ioGraphics, mCenterOutline, mCenterOutline.mWidth, *disc, inHoverLook);
    }
    PaintCenterText(ioGraphics);
    PaintCenterValue(ioGraphics, overlay);
}

namespace {

// A font the skin cannot resolve must not stop the knob from painting: the default one stands in.
juce::Font FontAt(const std::string& inName, float inHeight)
{
    try
    {
        return CSingleton<JuceVelmoraLib::AFont>::GetInstance().GetFont(inName).withHeight(inHeight);
    }
    catch (const std::exception&)
    {
        return juce::Font(inHeight);
    }
}

void DrawRotatedText(juce::Graphics& ioGraphics, const std::string& inText, const juce::Font& inFont,
                     juce::Rectangle<float> inBox, float inAngle, juce::Point<float> inPivot)
{
    juce::Graphics::ScopedSaveState state(ioGraphics);
    if (inAngle != 0.0f)
        ioGraphics.addTransform(juce::AffineTransform::rotation(inAngle, inPivot.x, inPivot.y));
    ioGraphics.setFont(inFont);
    ioGraphics.drawText(ToJuceText(inText), inBox, juce::Justification::centred, false);
}

} // namespace

juce::Rectangle<float> SoftKnob::CenterTextBox() const
{
    const float w = static_cast<float>(getWidth());
    const float height = mCenterTextSize < 0.0f ? w : mCenterTextSize * GetScale();
    return {0.0f, (static_cast<float>(getHeight()) - height) / 2.0f, w, height};
}

juce::Rectangle<float> SoftKnob::CenterIconBox(float inValue) const
{
    const float size = mIconSize < 0.0f ? static_cast<float>(getWidth()) : mIconSize * GetScale();
    const float rv = CenterSize() * 1.05f * BaseRadius() * Rho();
    return juce::Rectangle<float>(size, size).withCentre(PointAt(ClampedTheta(inValue), rv * mIconPosition));
}

std::string SoftKnob::CenterTextToShow()
{
    // The unit switch is kept with the knob's settings but does not change the painted text.
    return mCenterTextShowsValue ? GetDisplayText(PaintedParamId(), mCenterTextUsesMapping, false, 2) : mCenterText;
}

void SoftKnob::PaintCenterText(juce::Graphics& ioGraphics)
{
    if (!mCenterTextDisplay)
        return;
    const auto box = CenterTextBox();
    const std::string text = CenterTextToShow();
    const float angle = mCenterTextAutoRotate ? ClampedTheta(PaintedValue()) : 0.0f;
    ioGraphics.setColour(mCenterTextColour);
    DrawRotatedText(ioGraphics, text, FontAt(mCenterTextFontName, box.getHeight()), box, angle,
                    getLocalBounds().toFloat().getCentre());
}

void SoftKnob::PaintCenterValue(juce::Graphics& ioGraphics, juce::Colour inOverlay)
{
    if (!IsSet(mCenterValueColour))
        return;
    const float m = MainValue();
    if (mCenterValueAsIcon)
    {
        // The icon keeps its own colour; the value's colour only drives the line.
        const auto box = CenterIconBox(m);
        ioGraphics.setColour(mIconColour);
        DrawRotatedText(ioGraphics, mIconText, FontAt(mIconFontName, box.getHeight()), box, ClampedTheta(m),
                        box.getCentre());
        return;
    }
    juce::Colour colour = m >= 0.5f ? mCenterValueColour.interpolatedWith(mCenterValueMaxColour, 2.0f * m - 1.0f)
                                    : mCenterValueColour.interpolatedWith(mCenterValueMinColour, 1.0f - 2.0f * m);
    colour = colour.overlaidWith(inOverlay);
    if (!isEnabled())
        colour = colour.overlaidWith(GetDisableColour());
    const float rv = CenterSize() * 1.05f * BaseRadius() * Rho();
    const float angle = Theta(m);
    juce::Path line;
    line.startNewSubPath(PointAt(angle, (1.0f - mCenterValueStart) * rv));
    line.lineTo(PointAt(angle, (1.0f - mCenterValueStart - mCenterValueWidth) * rv));
    const auto caps = mRoundedCenterValue ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt;
    ioGraphics.setColour(colour);
    ioGraphics.strokePath(line, juce::PathStrokeType(mCenterValueThickness * rv, juce::PathStrokeType::mitered, caps));
    PaintRingShadow(ioGraphics, mCenterValueDropShadow, line, mRoundedCenterValue, mCenterValueThickness * rv);
}

} // namespace Velmora::DeclarativeUI

// ---- layers for features ----

namespace Velmora::DeclarativeUI {

namespace {

juce::Colour WorkingColour(const SoftKnob& inKnob, juce::Colour inColour, juce::Colour inOverlay)
{
    juce::Colour colour = inColour.overlaidWith(inOverlay);
    if (!inKnob.isEnabled())
        colour = colour.overlaidWith(inKnob.GetDisableColour());
    return colour;
}

} // namespace

juce::Path SoftKnob::GetValueMarkerPath(float inValue) const
{
    const float radius = (1.0f - 0.5f * RingThickness()) * Rho() * BaseRadius();
    juce::Path path;
    path.addCentredArc(static_cast<float>(getWidth()) * 0.5f, static_cast<float>(getHeight()) * 0.5f, radius, radius,
                       0.0f, ClampedTheta(inValue - 0.5f * mValueMarkerWidth),
                       ClampedTheta(inValue + 0.5f * mValueMarkerWidth), true);
    return path;
}

void SoftKnob::PaintValueSpan(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, bool inSplit,
                              float inStart, float inSpan)
{
    const juce::Colour colour = WorkingColour(*this, inColour, inOverlay);
    const float t = RingThickness();
    const float scale = 1.0f - 0.5f * (t - mInnerRingThickness);
    constexpr float kGap = 0.0125f;
    const float glow = IsActive() && mPointerZone == PointerZone::Ring ? mSpanHoverGlow : mSpanGlow;
    if (inSpan != 0.0f)
    {
        if (!inSplit)
            PaintArc(ioGraphics,
                     {colour, true, true, inStart, inSpan, scale, mInnerRingThickness, 1.0f, nullptr, false, glow});
        else
        {
            const bool up = inSpan > 0.0f;
            const float length = up ? std::max(inSpan - kGap, 0.01f) : std::min(inSpan + kGap, -0.01f);
            PaintArc(ioGraphics, {colour, true, true, up ? inStart + kGap : inStart - kGap, length, scale,
                                  mInnerRingThickness, 1.0f, nullptr, false, glow});
            PaintArc(ioGraphics, {ScaledAlpha(colour, mBipolarSideOpacity), true, true,
                                  up ? inStart - kGap : inStart + kGap, -length, scale, mInnerRingThickness});
        }
    }
    if (mShowSpanOutline)
    {
        if (inStart > kGap)
            PaintRingOutlineArc(ioGraphics, colour, 0.0f, inStart - kGap, glow);
        if (inStart < 1.0f - kGap)
            PaintRingOutlineArc(ioGraphics, colour, inStart + kGap, 1.0f, glow);
    }
}

void SoftKnob::PaintRingOutlineArc(juce::Graphics& ioGraphics, juce::Colour inColour, float inFrom, float inTo,
                                   float inGlow)
{
    const float radius = (1.0f - 0.5f * RingThickness()) * Rho() * BaseRadius();
    juce::Path arc;
    arc.addCentredArc(static_cast<float>(getWidth()) * 0.5f, static_cast<float>(getHeight()) * 0.5f, radius, radius,
                      0.0f, ClampedTheta(inFrom), ClampedTheta(inTo), true);
    DrawGlow(ioGraphics, arc, inColour, GlowSize(inGlow));
    ioGraphics.setColour(inColour);
    ioGraphics.strokePath(arc, juce::PathStrokeType(1.0f));
}

void SoftKnob::PaintRegion(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, bool inEdgeMarks,
                           bool inGlow, float inFrom, float inTo)
{
    if (inTo < inFrom)
        return;
    const juce::Colour colour = WorkingColour(*this, inColour, inOverlay);
    const float t = RingThickness();
    if (inGlow && getHeight() > 0)
    {
        // A soft halo over the ring: a band of no thickness whose glow spans from I to E.
        const float outer = std::min(2.0f * t + 1.0f, 1.0f / Rho());
        const float inner = 1.0f - 2.0f * t;
        const float pixels = (outer - inner) * Rho() * BaseRadius();
        const float glow =
            pixels * static_cast<float>(std::max(EffectiveBuildHeight(), 1)) / static_cast<float>(getHeight());
        PaintArc(ioGraphics, {colour.withAlpha(static_cast<juce::uint8>((colour.getAlpha() + 1) / 2)), true, true,
                              inFrom, inTo - inFrom, (inner + outer) / 2.0f, 0.0f, 0.0f, nullptr, false, glow});
    }
    const float band = mCenterColoursSet ? 0.5f - (t + CenterSize()) / 2.0f : 0.5f * t;
    PaintArc(ioGraphics, {colour, true, true, inFrom, inTo - inFrom, 0.98f - t, band});
    if (inEdgeMarks && mRadius < 1.0f)
    {
        PaintArc(ioGraphics, {colour, true, false, inFrom - 0.01f, 0.02f, 1.1f + 1.5f * band, 1.5f * band});
        PaintArc(ioGraphics, {colour, true, false, inTo - 0.01f, 0.02f, 1.1f + 1.5f * band, 1.5f * band});
    }
}

void SoftKnob::PaintValueMarker(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay,
                                uint32_t /*inParamId*/, float inValue)
{
    ioGraphics.setColour(WorkingColour(*this, inColour, inOverlay));
    ioGraphics.strokePath(
        GetValueMarkerPath(inValue),
        juce::PathStrokeType(RingThickness() * Rho() * BaseRadius(),
                             mValueMarkerRounded ? juce::PathStrokeType::curved : juce::PathStrokeType::mitered,
                             mValueMarkerRounded ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt));
}

void SoftKnob::PaintRange(juce::Graphics& ioGraphics, const FeedbackRange& inRange, juce::Colour inColour,
                          juce::Colour inOverlay, uint32_t inParamId)
{
    PaintValueMarker(ioGraphics, inColour, inOverlay, inParamId, inRange.mAverage);
    if (inRange.mMin > inRange.mMax)
        return;
    const juce::Colour colour = WorkingColour(*this, inColour, inOverlay);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float radius = (1.0f - 0.5f * RingThickness()) * Rho() * BaseRadius();
    const float from = ClampedTheta(inRange.mMin);
    juce::Path arc;
    arc.addCentredArc(w * 0.5f, h * 0.5f, radius, radius, 0.0f, from, ClampedTheta(inRange.mMax), true);
    const auto position = [&](float inValue)
    { return std::clamp((Theta(inValue) - Theta(inRange.mMin)) / (2.0f * kPi), 0.0f, 1.0f); };
    // An angular sweep from the range's start: faint at its ends, full at its value.
    JuceVelmoraLib::Gradient gradient;
    gradient.mType = JuceVelmoraLib::Gradient::Type::Angular;
    gradient.mStart = {0.5f, 0.5f};
    const auto ray = PointAt(from, std::max(radius, 1.0f));
    gradient.mEnd = {w > 0.0f ? ray.x / w : 0.5f, h > 0.0f ? ray.y / h : 0.0f};
    gradient.mStops = {{0.0f, ScaledAlpha(colour, inRange.mMinRecency)},
                       {position(inRange.mAverage), colour},
                       {position(inRange.mMax), ScaledAlpha(colour, inRange.mMaxRecency)},
                       {1.0f, ScaledAlpha(colour, inRange.mMaxRecency)}};
    const juce::Rectangle<float> area(0.0f, 0.0f, w, h);
    gradient.SetFill(ioGraphics, area, colour, area);
    ioGraphics.strokePath(arc, juce::PathStrokeType(RingThickness() * Rho() * BaseRadius()));
}

juce::Rectangle<int> SoftKnob::ValueMarkerArea(float inValue) const
{
    const float ring = RingThickness() * Rho() * BaseRadius();
    return WholePixels(GetValueMarkerPath(inValue).getBounds().expanded(ring), getLocalBounds());
}

juce::Rectangle<int> SoftKnob::RangeArea(const FeedbackRange& inRange) const
{
    const auto box = RangeArcBounds(inRange);
    if (!box)
        return {};
    const float half = 0.5f * RingThickness() * Rho() * BaseRadius();
    return WholePixels(box->expanded(half), getLocalBounds());
}

std::optional<juce::Rectangle<float>> SoftKnob::RangeArcBounds(const FeedbackRange& inRange) const
{
    const float from = ClampedTheta(inRange.mMin);
    const float to = ClampedTheta(inRange.mMax);
    if (to < from)
        return std::nullopt;
    const float radius = (1.0f - 0.5f * RingThickness()) * Rho() * BaseRadius();
    // The arc's end points and every quarter-turn point it passes.
    std::vector<juce::Point<float>> points{PointAt(from, radius), PointAt(to, radius)};
    for (float quarter = std::ceil(from / (0.5f * kPi)) * 0.5f * kPi; quarter < to; quarter += 0.5f * kPi)
        points.push_back(PointAt(quarter, radius));
    const auto [minX, maxX] =
        std::minmax_element(points.begin(), points.end(), [](auto inA, auto inB) { return inA.x < inB.x; });
    const auto [minY, maxY] =
        std::minmax_element(points.begin(), points.end(), [](auto inA, auto inB) { return inA.y < inB.y; });
    return juce::Rectangle<float>::leftTopRightBottom(minX->x, minY->y, maxX->x, maxY->y);
}

void SoftKnob::RepaintValueChange(float inOld, float inNew)
{
    for (const float value : {inOld, inNew})
        if (const auto area = ValueMarkerArea(value); !area.isEmpty())
            repaint(area);
}

void SoftKnob::RepaintRangeChange(const FeedbackRange& inOld, const FeedbackRange& inNew)
{
    const auto first = RangeArea(inOld);
    const auto second = RangeArea(inNew);
    const auto area = first.isEmpty() ? second : (second.isEmpty() ? first : first.getUnion(second));
    if (!area.isEmpty())
        repaint(area);
}

} // namespace Velmora::DeclarativeUI
