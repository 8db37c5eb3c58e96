#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/ShadowRendering.h"
#include "jucevelmoralib/src/declarative/graphics/Gradient.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/sliders/views/SoftBar.cpp"

namespace Velmora::DeclarativeUI {

namespace {

constexpr int32_t kValueHidden = 2;

} // namespace

SoftBar::SoftBar(const std::string& inName, const ISliderAttribute& inAttribute,
                 IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds)
    : ISlider(inName, inAttribute, inGenerator, inParamIds)
{
}

SoftBar::ShadowPosition SoftBar::ParseShadowPosition(std::string_view inText, std::string_view inElement)
{
    if (const auto layers = ShadowLayersFromText(inText))
        return *layers;
    VELMORA_THROW_FILE(std::string(inElement) + ": unknown shadow position : '" + std::string(inText) + "'");
}

void SoftBar::SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    const JuceVelmoraLib::WidgetAttributeReader read(inNode, ioShared);
    const auto* style = read.GetStyle();
    const auto integer = [&](std::string_view inName, int32_t inDefault) { return read.Integer(inName, inDefault); };
    const auto number = [&](std::string_view inName, float inDefault) { return read.Number(inName, inDefault); };
    const auto flag = [&](std::string_view inName, bool inDefault) { return read.Flag(inName, inDefault); };
    const auto colour = [&](std::string_view inName, juce::Colour inDefault)
    { return read.Colour(inName).value_or(inDefault); };

    // Whole pixels, or a negative margin; the build turns them into fractions.
    const auto size = [&](const char* inInner, const char* inMargin, float& ioSize)
    {
        const int32_t inner = integer(inInner, 0);
        const int32_t margin = integer(inMargin, 0);
        if (inner != 0 && margin != 0)
            VELMORA_THROW_FILE(std::string("Can't have both ") + inInner + " and " + inMargin + " for slider " +
                               getName().toStdString());
        if (inner != 0 || margin != 0)
            ioSize = static_cast<float>(inner != 0 ? inner : -margin);
    };
    size("inner-width", "margin-width", mInnerWidth);
    size("inner-height", "margin-height", mInnerHeight);
    mMarkerSize = number("marker-size", mMarkerSize);
    mMainParamHandleSize = number("main-param-handle-size", mMainParamHandleSize);
    mSpanThickness = number("span-thickness", mSpanThickness);
    mSpanGap = number("span-gap", mSpanGap);
    mBipolar = flag("bipolar", false);
    mBipolarEqualThickness = flag("bipolar-equal-thickness", false);
    mFullPosition = flag("full-position", true);
    mInnerCenter = flag("inner-center", false);
    mCenterThickness = number("center-thickness", mCenterThickness);
    mBarHoverColour = colour("bar-hover-color", mBarHoverColour);
    mCenterColour = colour("center-color", mCenterColour);
    mBorderHoverColour = colour("border-hover-color", mBorderHoverColour);
    mHoverBehaviour = integer("hover-behavior", 0);
    mReverseBarDrawing = flag("reverse-bar-drawing", false);
    const std::string element(xml_tools::NameOf(inNode));
    mInnerShadowPosition = ParseShadowPosition(read.Text("bar-inner-shadow-position", "all"), element);
    mDropShadowPosition = ParseShadowPosition(read.Text("bar-drop-shadow-position", "all"), element);
    JuceVelmoraLib::ShadowEffect::InitFromXML(mInnerShadow, &inNode, style, ioShared, "bar-inner-");
    JuceVelmoraLib::ShadowEffect::InitFromXML(mDropShadow, &inNode, style, ioShared, "bar-drop-");
}

void SoftBar::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    const auto toFraction = [](float& ioSize, int inExtent)
    {
        const bool margin = ioSize < 0.0f;
        const float t = margin ? ioSize + static_cast<float>(inExtent) : ioSize;
        if (margin || t > 1.0f)
            // A component of no size keeps the whole extent rather than dividing by zero.
            ioSize = t > 1.0f ? (inExtent > 0 ? t / static_cast<float>(inExtent) : 1.0f) : t;
    };
    toFraction(mInnerWidth, getWidth());
    toFraction(mInnerHeight, getHeight());
}

bool SoftBar::RegisterSlotImpl(const std::string& inName)
{
    const auto textSlot = [&](auto inStore)
    {
        RegisterSlot(inName, e_void_string,
                     std::function<void(const std::string&)>(
                         [this, inStore](const std::string& inText)
                         {
                             if (inStore(inText))
                                 repaint();
                         }));
        return true;
    };
    if (inName == "SetCenterColor")
        return textSlot([this](const std::string& inText) { return mCenterColour = ColourFromSlotText(inText), true; });
    if (inName == "SetBorderHoverColor")
        return textSlot([this](const std::string& inText)
                        { return mBorderHoverColour = ColourFromSlotText(inText), true; });
    if (inName == "SetForegroundGradientColor")
        // Colours are read without the build's context, which may be gone by now.
        return textSlot(
            [this](const std::string& inText)
            {
                try
                {
                    auto stops = JuceVelmoraLib::Gradient::ParseColours(inText, nullptr);
                    GetNormalDrawable().GetForeground().GetGradient().mStops = std::move(stops);
                    return true;
                }
                catch (const std::exception& inError)
                {
                    VLOG("gui", CLog::kError, "Error on parsing gradient color ", inText, " : ", inError.what());
                    return false;
                }
            });
    if (inName == "ShowSpanOutline")
    {
        RegisterSlot(inName, e_void_int,
                     std::function<void(int)>(
                         [this](int inValue)
                         {
                             mShowSpanOutline = inValue != 0;
                             repaint();
                         }));
        return true;
    }
    return ISlider::RegisterSlotImpl(inName);
}

const SoftBar::AttributesMap& SoftBar::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        using B = SoftBar;
        using JuceVelmoraLib::AttributeValue;
        AttributesMap map("softbar", this->ISlider::GetAttributesMap());
        const juce::Colour unset(kUnset);
        map.DefReadWrite<B, float>("inner-width", &B::mInnerWidth, 1.0f)
            .DefReadWrite<B, float>("inner-height", &B::mInnerHeight, 1.0f)
            .DefReadWrite<B, float>("center-thickness", &B::mCenterThickness, 1.0f)
            .DefReadWrite<B, float>("span-thickness", &B::mSpanThickness, 1.0f)
            .DefReadWrite<B, int32_t>("hover-behavior", &B::mHoverBehaviour, 0)
            .DefReadWrite<B, bool>("bipolar", &B::mBipolar, false)
            .DefReadWrite<B, bool>("bipolar-equal-thickness", &B::mBipolarEqualThickness, false)
            .DefReadWrite<B, bool>("inner-center", &B::mInnerCenter, false)
            .DefReadWrite<B, bool>("reverse-bar-drawing", &B::mReverseBarDrawing, false)
            .DefReadWrite<B, bool>("full-position", &B::mFullPosition, true)
            .DefReadWrite<B, juce::Colour>("bar-hover-color", &B::mBarHoverColour, unset)
            .DefReadWrite<B, juce::Colour>("center-color", &B::mCenterColour, unset)
            .DefReadWrite<B, juce::Colour>("border-hover-color", &B::mBorderHoverColour, unset);
        for (const auto& [name, member] : std::initializer_list<std::pair<const char*, ShadowPosition B::*>>{
                 {"bar-inner-shadow-position", &B::mInnerShadowPosition},
                 {"bar-drop-shadow-position", &B::mDropShadowPosition}})
            map.DefReadWrite<B, ShadowPosition>(name, member, ShadowPosition::All,
                                                [](const std::string& inText, const std::string& inContext)
                                                { return AttributeValue(ParseShadowPosition(inText, inContext)); });
        JuceVelmoraLib::ShadowEffect::AddAttributesToMapImpl<B>(map, &B::mDropShadow, "bar-drop-");
        JuceVelmoraLib::ShadowEffect::AddAttributesToMapImpl<B>(map, &B::mInnerShadow, "bar-inner-");
        return map;
    }();
    return sMap;
}

// ---- geometry ----

juce::Rectangle<float> SoftBar::InnerRect() const
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float w = W * mInnerWidth;
    const float h = H * mInnerHeight;
    return {(W - w) * 0.5f, (H - h) * 0.5f, w, h};
}

juce::Rectangle<float> SoftBar::ValueSpanRect(float inValue) const
{
    const auto r = InnerRect();
    const float v = inValue;
    if (IsHorizontal())
    {
        if (mBipolar)
            return {static_cast<float>(getWidth()) * 0.5f - (v <= 0.5f ? r.getWidth() * (0.5f - v) : 0.0f), r.getY(),
                    r.getWidth() * std::abs(v - 0.5f), r.getHeight()};
        if (mReverseBarDrawing)
            return {r.getX() + r.getWidth() * v, r.getY(), r.getWidth() * (1.0f - v), r.getHeight()};
        return {r.getX(), r.getY(), r.getWidth() * v, r.getHeight()};
    }
    if (mBipolar)
        return {r.getX(), static_cast<float>(getHeight()) * 0.5f - (v > 0.5f ? r.getHeight() * (v - 0.5f) : 0.0f),
                r.getWidth(), r.getHeight() * std::abs(v - 0.5f)};
    if (mReverseBarDrawing)
        return {r.getX(), r.getY(), r.getWidth(), r.getHeight() * (1.0f - v)};
    return {r.getX(), r.getY() + r.getHeight() * (1.0f - v), r.getWidth(), r.getHeight() * v};
}

juce::Rectangle<float> SoftBar::SpanSegmentRect(float inFrom, float inLength, float inThickness) const
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const auto r = InnerRect();
    const bool horizontal = IsHorizontal();
    const float w = horizontal ? r.getWidth() : r.getWidth() * inThickness;
    const float h = horizontal ? r.getHeight() * inThickness : r.getHeight();
    const float x0 = (W - w) * 0.5f;
    const float y0 = (H - h) * 0.5f;
    // The gap in value units; a bar of no length has none.
    const float along = horizontal ? w : h;
    const float q = along > 0.0f ? mSpanGap * 0.5f * GetScale() / along : 0.0f;
    const float start = inLength > 0.0f ? inFrom + q : inFrom - q;
    const float length = inLength > 0.0f ? std::max(inLength - q, 0.01f) : std::min(inLength + q, -0.01f);
    const float lo = start + std::min(length, 0.0f);
    const float hi = lo + std::abs(length);
    if (horizontal)
    {
        const float a = std::clamp(lo * w, 0.0f, std::max(w, 0.0f));
        const float b = std::clamp(hi * w, 0.0f, std::max(w, 0.0f));
        return {x0 + a, y0, b - a, h};
    }
    const float a = std::clamp((1.0f - hi) * h, 0.0f, std::max(h, 0.0f));
    const float b = std::clamp((1.0f - lo) * h, 0.0f, std::max(h, 0.0f));
    return {x0, y0 + a, w, b - a};
}

juce::Rectangle<float> SoftBar::MarkerRect(float inValue) const
{
    const auto r = InnerRect();
    const float v = std::clamp(inValue, 0.0f, 1.0f);
    const float m = mMarkerSize * GetScale();
    if (IsHorizontal())
        return {r.getX() + (r.getWidth() - m) * v, r.getY(), m, r.getHeight()};
    return {r.getX(), r.getY() + (r.getHeight() - m) * (1.0f - v), r.getWidth(), m};
}

juce::Rectangle<float> SoftBar::GetHandleBounds(float inValue, float inSize) const
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const auto r = InnerRect();
    if (mFullPosition)
        return IsHorizontal() ? juce::Rectangle<float>((W - inSize) * inValue, 0.0f, inSize, H)
                              : juce::Rectangle<float>(0.0f, (H - inSize) * (1.0f - inValue), W, inSize);
    return IsHorizontal()
               ? juce::Rectangle<float>(r.getX() + (r.getWidth() - inSize) * inValue, r.getY(), inSize, r.getHeight())
               : juce::Rectangle<float>(r.getX(), r.getY() + (r.getHeight() - inSize) * (1.0f - inValue), r.getWidth(),
                                        inSize);
}

float SoftBar::CornerSize() const
{
    return GetNormalDrawable().GetRoundedCornersSize();
}

bool SoftBar::IsHoveredLook() const
{
    if (mHoverBehaviour == 0)
        return mPointerState == BarPointerState::OnBar;
    if (mHoverBehaviour == 1)
        return mPointerState == BarPointerState::OnOtherParam;
    return IsHovered() || mDragging;
}

juce::Colour SoftBar::WorkingColour(juce::Colour inColour, juce::Colour inOverlay) const
{
    return inColour.overlaidWith(inOverlay);
}

// ---- painting ----

juce::ColourGradient SoftBar::DefaultSpanGradient(juce::Rectangle<float> inArea, bool inHorizontal, bool inReverse,
                                                  juce::Colour inFill, juce::Colour inForeground,
                                                  float inTrackGradientSize)
{
    juce::Point<float> full = inHorizontal ? inArea.getTopRight() : inArea.getBottomLeft();
    juce::Point<float> faint = inArea.getTopLeft();
    if (inReverse)
        std::swap(full, faint);
    juce::ColourGradient gradient(
        inFill, full, inHorizontal ? juce::Colour(kUnset) : inForeground.withAlpha(static_cast<juce::uint8>(0x33)),
        faint, false);
    if (inTrackGradientSize > 0.0f && inTrackGradientSize < 1.0f)
    {
        const double exponent = std::min(1.0 / static_cast<double>(inTrackGradientSize), 8.0);
        for (int i = 9; i >= 1; --i)
        {
            const double p = i / 10.0;
            gradient.addColour(p, inFill.withAlpha(static_cast<float>(std::pow(1.0 - p, exponent))));
        }
    }
    return gradient;
}

void SoftBar::FillBarRect(juce::Graphics& ioGraphics, bool inForeground, juce::Rectangle<float> inArea, float inCorner)
{
    ioGraphics.fillRoundedRectangle(inArea, inCorner);
    const float scale = GetScale();
    for (const auto* record : {&mInnerShadow, &mDropShadow})
    {
        const ShadowPosition position = record == &mInnerShadow ? mInnerShadowPosition : mDropShadowPosition;
        const bool allowed = ShadowGoesWith(position, inForeground);
        const int radius = XMLUtils::TruncateToInt32(record->mRadius * scale);
        if (!record->mEnabled || !allowed || record->mColour.getAlpha() == 0 || radius <= 0)
            continue;
        juce::Path path;
        path.addRoundedRectangle(inArea, inCorner);
        if (path.isEmpty())
            continue;
        const juce::Point<int> offset(XMLUtils::TruncateToInt32(static_cast<float>(record->mOffset.x) * scale),
                                      XMLUtils::TruncateToInt32(static_cast<float>(record->mOffset.y) * scale));
        JuceVelmoraLib::RenderShadowForPath(juce::DropShadow(record->mColour, radius, offset), ioGraphics, path,
                                            record->mInner);
    }
}

void SoftBar::Paint(juce::Graphics& ioGraphics)
{
    const ADrawable& drawable = GetNormalDrawable();
    float v = GetParamController(PaintedParamId()).GetValue();
    v = std::max(ToSliderValue(v), 0.0f);
    const auto r = InnerRect();
    const float c = CornerSize();
    const bool hovered = IsHoveredLook();

    const juce::Colour bg = drawable.GetBackground().GetColour();
    const juce::Colour hoverBg = GetHoverColour();
    ioGraphics.setColour(hovered && IsSet(hoverBg) ? hoverBg : bg);
    FillBarRect(ioGraphics, false, r, c);
    if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
    {
        ioGraphics.setColour(mPointerState == BarPointerState::OnOtherParam && IsSet(hoverBg) ? hoverBg : bg);
        FillBarRect(ioGraphics, false, r, c);
    }

    const juce::Colour fg = drawable.GetForeground().GetColour();
    const juce::Colour fill = hovered && IsSet(mBarHoverColour) ? mBarHoverColour : fg;
    if (!drawable.GetForeground().GetUseGradient())
        ioGraphics.setColour(fill);
    else if (const auto& gradient = drawable.GetForeground().GetEffectiveGradient(); !gradient.mStops.empty())
        gradient.SetFill(ioGraphics, r, fill, r);
    else
        ioGraphics.setGradientFill(DefaultSpanGradient(r, IsHorizontal(), mReverseBarDrawing, fill, fg,
                                                       drawable.GetBackground().GetEffectiveGradient().mSize));
    if (mDisplayState != kValueHidden)
        FillBarRect(ioGraphics, true, ValueSpanRect(v), c);

    const float t = mCenterThickness * GetScale();
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const juce::Rectangle<float> centre =
        IsHorizontal() ? (mInnerCenter ? juce::Rectangle<float>(W * 0.5f - t / 2.0f, r.getY(), t, r.getHeight())
                                       : juce::Rectangle<float>(W * 0.5f - t / 2.0f, 0.0f, t, H))
                       : (mInnerCenter ? juce::Rectangle<float>(r.getX(), H * 0.5f - t / 2.0f, r.getWidth(), t)
                                       : juce::Rectangle<float>(0.0f, H * 0.5f - t / 2.0f, W, t));
    ioGraphics.setColour(mCenterColour);
    ioGraphics.fillRoundedRectangle(centre, c);

    if (drawable.HasBorder())
    {
        const float thickness = drawable.GetBorderPart().GetStrokeThickness();
        const juce::Colour border = mPointerState == BarPointerState::OnBar && IsSet(mBorderHoverColour)
                                        ? mBorderHoverColour
                                        : drawable.GetBorderPart().GetColour();
        if (thickness > 0.0f)
            drawable.StrokeOutline(ioGraphics, border, r, thickness);
    }
    if (const MidiAssignable* record = LearnRecord(); record != nullptr && record->PaintOverlay(ioGraphics))
        ioGraphics.fillRect(r);
    if (!isEnabled() && IsSet(GetDisableColour()))
    {
        ioGraphics.setColour(GetDisableColour());
        ioGraphics.fillRect(r);
    }
}

// ---- layers for features ----

void SoftBar::PaintValueMarker(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay,
                               uint32_t /*inParamId*/, float inValue)
{
    const auto marker = MarkerRect(inValue);
    ioGraphics.setColour(WorkingColour(inColour, inOverlay));
    ioGraphics.fillRoundedRectangle(marker,
                                    std::min(0.5f * std::min(marker.getWidth(), marker.getHeight()), CornerSize()));
}

void SoftBar::PaintSpanSegment(juce::Graphics& ioGraphics, float inFrom, float inLength, float inThickness) const
{
    ioGraphics.fillRoundedRectangle(SpanSegmentRect(inFrom, inLength, inThickness), CornerSize());
}

void SoftBar::PaintValueSpan(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, bool inMirrored,
                             float inFrom, float inLength)
{
    ioGraphics.setColour(WorkingColour(inColour, inOverlay));
    if (inLength == 0.0f)
    {
        if (mSpanGap == 0.0f)
            PaintValueMarker(ioGraphics, inColour, inOverlay, kNoParamId, inFrom);
    }
    else
    {
        PaintSpanSegment(ioGraphics, inFrom, inLength, mSpanThickness);
        if (inMirrored)
            PaintSpanSegment(ioGraphics, inFrom, -inLength,
                             mBipolarEqualThickness ? mSpanThickness : 0.5f * mSpanThickness);
    }
    if (mShowSpanOutline)
    {
        const auto r = InnerRect();
        const float d = inLength > 0.0f ? 0.0f : mSpanGap * 0.5f * GetScale();
        const float y = r.getY() + r.getHeight() * 0.5f - 0.5f;
        ioGraphics.setColour(WorkingColour(inColour, inOverlay));
        const float leftEnd = r.getX() + r.getWidth() * inFrom - d;
        if (leftEnd > r.getX())
            ioGraphics.fillRect(juce::Rectangle<float>::leftTopRightBottom(r.getX(), y, leftEnd, y + 1.0f));
        const float rightStart = r.getX() + r.getWidth() * (inFrom + inLength) + d;
        if (rightStart < r.getRight())
            ioGraphics.fillRect(juce::Rectangle<float>::leftTopRightBottom(rightStart, y, r.getRight(), y + 1.0f));
    }
}

void SoftBar::PaintRegion(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay,
                          bool /*inEdgeMarks*/, bool /*inGlow*/, float inFrom, float inTo)
{
    const auto r = InnerRect();
    if (inFrom > inTo || r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;
    const float from = std::clamp(inFrom, 0.0f, 1.0f);
    const float to = std::clamp(inTo, 0.0f, 1.0f);
    const float stroke = GetNormalDrawable().GetBorderPart().GetStrokeThickness();
    juce::Colour colour = WorkingColour(inColour, inOverlay);
    if (!isEnabled())
        colour = colour.overlaidWith(GetDisableColour());
    ioGraphics.setColour(colour);
    const auto area = IsHorizontal() ? juce::Rectangle<float>(r.getX() + from * r.getWidth(), r.getY(),
                                                              (to - from) * r.getWidth(), r.getHeight())
                                     : juce::Rectangle<float>(r.getX(), r.getY() + (1.0f - to) * r.getHeight(),
                                                              r.getWidth(), (to - from) * r.getHeight());
    ioGraphics.drawRect(area, stroke > 0.0f ? stroke : 1.0f);
}

void SoftBar::PaintRange(juce::Graphics& ioGraphics, const FeedbackRange& inRange, juce::Colour inColour,
                         juce::Colour inOverlay, uint32_t inParamId)
{
    if (inRange.mMax < inRange.mMin)
        return;
    const auto r = InnerRect();
    const juce::Colour low = ScaledAlpha(inColour, inRange.mMinRecency);
    const juce::Colour high = ScaledAlpha(inColour, inRange.mMaxRecency);
    juce::Rectangle<float> area;
    juce::ColourGradient gradient;
    if (IsHorizontal())
    {
        const float a = std::min(inRange.mMin * r.getWidth(), r.getWidth());
        const float rest = r.getWidth() - a;
        const float e = std::min((1.0f - inRange.mMax) * r.getWidth(), rest);
        area = {r.getX() + a, r.getY(), rest - e, r.getHeight()};
        gradient = juce::ColourGradient(low, r.getX() + a, r.getY(), high, r.getX() + a + rest - e, r.getY(), false);
    }
    else
    {
        const float a = std::min(inRange.mMin * r.getHeight(), r.getHeight());
        const float rest = r.getHeight() - a;
        const float e = std::min((1.0f - inRange.mMax) * r.getHeight(), rest);
        area = {r.getX(), r.getY() + e, r.getWidth(), rest - e};
        gradient = juce::ColourGradient(low, r.getX(), r.getY() + rest, high, r.getX(), r.getY() + e, false);
    }
    ioGraphics.setGradientFill(gradient);
    ioGraphics.fillRoundedRectangle(area, std::min(0.5f * std::min(area.getWidth(), area.getHeight()), CornerSize()));
    PaintValueMarker(ioGraphics, inColour, inOverlay, inParamId, inRange.mAverage);
}

void SoftBar::RepaintValueChange(float inOld, float inNew)
{
    for (const float value : {inOld, inNew})
        if (const auto area = WholePixels(MarkerRect(value), getLocalBounds()); !area.isEmpty())
            repaint(area);
}

// ---- pointer ----

void SoftBar::mouseMove(const juce::MouseEvent& inEvent)
{
    ISlider::mouseMove(inEvent);
    const uint32_t main = GetMainParamId();
    uint32_t picked = main;
    const BarPointerState saved = mPointerState;
    mPointerState = BarPointerState::Away;
    HandleMouseEvent(MouseEventKind::Move, inEvent, picked);
    mPointerState = saved;

    const juce::Point<int> pointer = inEvent.getPosition();
    BarPointerState state = BarPointerState::Away;
    if (picked == main)
    {
        state = WholePixels(InnerRect(), getLocalBounds()).contains(pointer) ? BarPointerState::OnBar
                                                                             : BarPointerState::Away;
        mMouseParamId = main;
    }
    else
    {
        state = BarPointerState::OnOtherParam;
        mMouseParamId = picked;
        if (mMainParamHandleSize > 0.0f)
        {
            const float value = ToSliderValue(GetParamController(main).GetValue());
            if (GetHandleBounds(value, mMainParamHandleSize * GetScale()).contains(pointer.toFloat()))
            {
                state = BarPointerState::OnBar;
                mMouseParamId = main;
            }
        }
    }
    if (state == mPointerState)
        return;
    mPointerState = state;
    const bool resize = state == BarPointerState::OnOtherParam && (isEnabled() || IsReactingToMouseWhenDisabled());
    setMouseCursor(
        resize ? (IsHorizontal() ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor)
               : juce::MouseCursor::NormalCursor);
    repaint();
}

void SoftBar::mouseExit(const juce::MouseEvent& inEvent)
{
    ISlider::mouseExit(inEvent);
    mPointerState = BarPointerState::Away;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

bool SoftBar::HandleMouseEvent(int /*inKind*/, const juce::MouseEvent& /*inEvent*/, uint32_t& ioParamId)
{
    // The main parameter's controller: a bar without one raises its error to the mouse guard.
    if (mPointerState == BarPointerState::OnBar)
        ioParamId = GetParamController(kNoParamId).GetParamId();
    return false;
}

} // namespace Velmora::DeclarativeUI
