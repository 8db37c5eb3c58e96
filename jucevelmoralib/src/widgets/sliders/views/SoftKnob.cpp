#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/sliders/views/SoftKnob.cpp"

namespace Velmora::DeclarativeUI {

namespace {

std::string ElementName(const rapidxml::xml_node<>& inNode)
{
    const auto* name = inNode.first_attribute("name");
    return name != nullptr ? std::string(xml_tools::ValueOf(*name)) : std::string();
}

} // namespace

SoftKnob::SoftKnob(const std::string& inName, const ISliderAttribute& inAttribute,
                   IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds)
    : ISlider(inName, inAttribute, inGenerator, inParamIds)
{
}

SoftKnob::CenterLayerPosition SoftKnob::ParseCenterLayerPosition(std::string_view inText, std::string_view inElement)
{
    if (inText == "under-everything")
        return CenterLayerPosition::UnderEverything;
    if (inText == "over-outlines")
        return CenterLayerPosition::OverOutlines;
    if (inText == "over-outlines-ring")
        return CenterLayerPosition::OverOutlinesRing;
    // Both position attributes report under the shadow's name.
    VELMORA_THROW_FILE(std::string(inElement) + ": unknown center-shadow-position : '" + std::string(inText) + "'");
}

SoftKnob::RingShadowPosition SoftKnob::ParseRingShadowPosition(std::string_view inText, std::string_view inElement)
{
    if (const auto layers = ShadowLayersFromText(inText))
        return *layers;
    VELMORA_THROW_FILE(std::string(inElement) + ": unknown ring shadow position : '" + std::string(inText) + "'");
}

void SoftKnob::SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    const JuceVelmoraLib::WidgetAttributeReader read(inNode, ioShared);
    const auto* style = read.GetStyle();
    const std::string element = ElementName(inNode);
    const auto number = [&](std::string_view inName, float inDefault) { return read.Number(inName, inDefault); };
    const auto flag = [&](std::string_view inName, bool inDefault) { return read.Flag(inName, inDefault); };
    const auto colour = [&](std::string_view inName, juce::Colour inDefault)
    { return read.Colour(inName).value_or(inDefault); };
    const auto text = [&](std::string_view inName, std::string_view inDefault) { return read.Text(inName, inDefault); };
    const auto fail = [&](const std::string& inPieces) { VELMORA_THROW_FILE(element + inPieces); };

    mAngle = number("angle", mAngle);
    mLeftAngle = number("left-angle", mAngle);
    mRadius = number("radius", mRadius);
    mHoverRadius = number("hover-radius", mRadius);
    mRingThickness = number("ring-thickness", mRingThickness);
    mRingGradient.InitFromXML(&inNode, style, ioShared, element, "ring-");
    mRingGradientFit = flag("ring-gradient-fit", mRingGradientFit);
    mRingRoundedCorners = flag("ring-rounded-corners", false);
    mRingDiscrete = flag("ring-discrete", false);
    mRingDiscreteValueCount = read.Integer("ring-discrete-nb-values", mRingDiscreteValueCount);
    mRingDiscreteDotSize = number("ring-discrete-values-radius", mRingDiscreteDotSize);
    mRingOutlineThickness = number("ring-outline-thickness", mRingOutlineThickness);
    mRingOutline3D = flag("ring-outline-3D", false);
    mRingOutlineColour = colour("ring-outline-color", mRingOutlineColour);
    mRingHoverColour = colour("ring-hover-color", mRingHoverColour);
    mHoverRingThickness = number("hover-ring-thickness", mRingThickness);
    mInnerRingThickness = number("inner-ring-thickness", mInnerRingThickness);
    mBipolar = flag("bipolar", false);
    mReverseRingDrawing = flag("reverse-ring-drawing", mReverseRingDrawing);
    if (mBipolar && mReverseRingDrawing)
        fail(": bipolar and reverse-ring-drawing can't be used at the same time.");
    mShowSpanOutline = flag("show-span-outline", false);
    mSpanGlow = number("span-glow", 0.0f);
    mSpanHoverGlow = number("span-hover-glow", mSpanGlow);
    mValueMarkerWidth = number("value-marker-width", mValueMarkerWidth);
    mValueMarkerRounded = flag("value-marker-rounded", mValueMarkerRounded);
    mBackgroundSpanMin = number("background-value-span-min", mBackgroundSpanMin);
    if (!(mBackgroundSpanMin >= 0.0f && mBackgroundSpanMin < 1.0f))
        fail(": value of background-value-span-min should be in [0;1[");
    mBackgroundSpanMax = number("background-value-span-max", mBackgroundSpanMax);
    if (!(mBackgroundSpanMax > 0.0f && mBackgroundSpanMax <= 1.0f))
        fail(": value of background-value-span-max should be in ]0;1]");
    if (mRingOutline3D && (mBackgroundSpanMin != 0.0f || mBackgroundSpanMax != 1.0f))
        fail(": background-value-span-min and background-value-span-max can't be used with ring-outline-3D");
    if (!(mBackgroundSpanMin < mBackgroundSpanMax))
        fail(": value of background-value-span-min should be strictly less than value of background-value-span-max");

    mCenterColour = colour("center-color", mCenterColour);
    mCenterGradientOn = flag("center-gradient", false);
    mCenterGradient.InitFromXML(&inNode, style, ioShared, element, "center-");
    mCenterHoverColour = colour("center-hover-color", mCenterHoverColour);
    if (!IsSet(mCenterHoverColour))
        mCenterHoverColour = mCenterColour;
    mCenterValueColour = colour("center-value-color", mCenterValueColour);
    mCenterValueMinColour = colour("center-value-min-color", mCenterValueColour);
    mCenterValueMaxColour = colour("center-value-max-color", mCenterValueColour);
    mCenterValueThickness = number("center-value-thickness", mCenterValueThickness);
    mCenterValueWidth = number("center-value-width", mCenterValueWidth);
    mCenterValueStart = number("center-value-start", mCenterValueStart);
    mCenterTextDisplay = flag("center-text-display", mCenterTextDisplay);
    mCenterTextShowsValue = flag("center-text-display-value", mCenterTextShowsValue);
    mCenterTextValueUnitDisplay = flag("center-text-value-unit-display", mCenterTextValueUnitDisplay);
    mCenterTextUsesMapping = flag("center-text-value-display-mapping", mCenterTextUsesMapping);
    mCenterTextAutoRotate = flag("center-text-auto-rotate", mCenterTextAutoRotate);
    mCenterTextSize = number("center-text-size", mCenterTextSize);
    mCenterTextColour = colour("center-text-color", mCenterTextColour);
    mCenterTextFontName = text("center-text-font", "Velmora.ttf");
    mCenterText = text("center-text", "");
    mCenterValueAsIcon = flag("center-value-display-as-icon", false);
    mIconColour = colour("center-value-icon-color", mIconColour);
    mIconFontName = "Velmora.ttf";
    mIconText = text("center-value-icon-text", "\xEE\xA4\x93");
    mIconSize = number("center-value-icon-size", mIconSize);
    mIconPosition = number("center-value-icon-position", mIconPosition);
    mHitTestRadius = number("hittest-radius", mHitTestRadius);
    mRoundedCenterValue = flag("rounded-center-value", mRoundedCenterValue);
    mCenterSize = number("center-size", 0.0f);
    mHoverCenterSize = number("hover-center-size", mCenterSize);
    UpdateCenterColoursSet();
    // A knob that states neither size gets a ring 0.4 wide and a centre of 0.54.
    const auto pairSizes = [](float& ioRing, float& ioCenter)
    {
        if (ioCenter == 0.0f || std::isnan(ioCenter))
        {
            if (ioRing == 0.0f)
                ioRing = 0.4f;
            ioCenter = 0.94f - ioRing;
        }
        else if (ioRing == 0.0f)
            ioRing = 0.94f - ioCenter;
    };
    pairSizes(mRingThickness, mCenterSize);
    pairSizes(mHoverRingThickness, mHoverCenterSize);

    const auto readOutline = [&](Outline& ioOutline, const std::string& inName, bool inGradientDefault,
                                 bool inHoverFollows, const Outline* inExtraStartFrom)
    {
        ioOutline.mWidth = number(inName, ioOutline.mWidth);
        if (inHoverFollows)
        {
            ioOutline.mContrast = number(inName + "-contrast", ioOutline.mContrast);
            ioOutline.mGradient = flag(inName + "-gradient", inGradientDefault);
            ioOutline.mGradientFollowsValue = flag(inName + "-gradient-follow-value", false);
            ioOutline.mGradientSize = number(inName + "-gradient-size", ioOutline.mGradientSize);
            ioOutline.mGradientAngle = number(inName + "-gradient-angle", ioOutline.mGradientAngle);
            ioOutline.mGradientStart = colour(inName + "-gradient-start-color", ioOutline.mGradientStart);
            ioOutline.mGradientEnd = colour(inName + "-gradient-end-color", ioOutline.mGradientEnd);
            ioOutline.mColour = colour(inName + "-color", ioOutline.mColour);
            ioOutline.mHoverColour = colour(inName + "-hover-color", ioOutline.mColour);
            return;
        }
        ioOutline.mColour = colour(inName + "-color", ioOutline.mColour);
        ioOutline.mHoverColour = colour(inName + "-hover-color", ioOutline.mHoverColour);
        ioOutline.mContrast = number(inName + "-contrast", ioOutline.mContrast);
        ioOutline.mGradient = flag(inName + "-gradient", inGradientDefault);
        ioOutline.mGradientFollowsValue = flag(inName + "-gradient-follow-value", false);
        ioOutline.mGradientSize = number(inName + "-gradient-size", ioOutline.mGradientSize);
        ioOutline.mGradientAngle = number(inName + "-gradient-angle", ioOutline.mGradientAngle);
        // The extra ring's start colour falls back to the outer ring's, not to its own.
        ioOutline.mGradientStart =
            colour(inName + "-gradient-start-color",
                   inExtraStartFrom != nullptr ? inExtraStartFrom->mGradientStart : ioOutline.mGradientStart);
        ioOutline.mGradientEnd = colour(inName + "-gradient-end-color", ioOutline.mGradientEnd);
    };
    readOutline(mCenterOutline, "center-outline", true, true, nullptr);
    readOutline(mOuterOutline, "center-outer-outline", false, false, nullptr);
    readOutline(mExtraOutline, "center-extra-outline", false, false, &mOuterOutline);

    mCenterShadow = flag("center-shadow", false);
    mCenterHoverShadow = flag("center-hover-shadow", mCenterShadow);
    mCenterShadowPosition = ParseCenterLayerPosition(text("center-shadow-position", "under-everything"), element);
    mCenterPosition = ParseCenterLayerPosition(text("center-position", "over-outlines-ring"), element);
    mShadowColour = colour("shadow-color", mShadowColour);
    mShadowOffsetXFactor = number("shadow-offset-x-factor", mShadowOffsetXFactor);
    mShadowOffsetYFactor = number("shadow-offset-y-factor", mShadowOffsetYFactor);
    mCenterShadowSize = number("center-shadow-size", mCenterShadowSize);
    mShadowHoverColour = colour("shadow-hover-color", mShadowColour);
    mBorderHoverColour = colour("border-hover-color", mBorderHoverColour);
    mHoverColourOnRing = flag("hover-color-on-ring", mHoverColourOnRing);
    mMaxAngleColour = colour("max-angle-color", mMaxAngleColour);
    mBipolarSideOpacity = number("bipolar-side-opacity", mBipolarSideOpacity);
    if (flag("center-noise", false))
    {
        mCenterNoise = true;
        const auto* texture = read.Find("center-noise-texture");
        xml_tools::CheckRequiredAttribute(texture, VELMORA_FILE, __LINE__, "center-noise-texture", element);
        SetImageAttribute("center-noise-texture",
                          ioShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*texture)), false);
        mCenterNoiseAlpha = number("center-noise-alpha", 1.0f);
    }
    mFeaturesInterceptCenter = flag("features-intercept-center", false);
    mRingInnerShadowPosition = ParseRingShadowPosition(text("ring-inner-shadow-position", "all"), element);
    mRingDropShadowPosition = ParseRingShadowPosition(text("ring-drop-shadow-position", "all"), element);
    JuceVelmoraLib::ShadowEffect::InitFromXML(mRingInnerShadow, &inNode, style, ioShared, "ring-inner-");
    JuceVelmoraLib::ShadowEffect::InitFromXML(mRingDropShadow, &inNode, style, ioShared, "ring-drop-");
    JuceVelmoraLib::ShadowEffect::InitFromXML(mCenterValueDropShadow, &inNode, style, ioShared, "center-value-drop-");
}

bool SoftKnob::RegisterSlotImpl(const std::string& inName)
{
    const auto textSlot = [&](auto&& inStore)
    {
        RegisterSlot(inName, e_void_string,
                     std::function<void(const std::string&)>(
                         [this, store = std::forward<decltype(inStore)>(inStore)](const std::string& inText)
                         {
                             store(inText);
                             repaint();
                         }));
        return true;
    };
    const auto colourSlot = [&](juce::Colour SoftKnob::*inMember)
    { return textSlot([this, inMember](const std::string& inText) { this->*inMember = ColourFromSlotText(inText); }); };

    if (inName == "SetCenterText")
        return textSlot([this](const std::string& inText) { mCenterText = inText; });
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
    if (inName == "SetRingHoverColor")
        return colourSlot(&SoftKnob::mRingHoverColour);
    if (inName == "SetCenterTextColor")
        return colourSlot(&SoftKnob::mCenterTextColour);
    if (inName == "SetBorderHoverColor")
        return colourSlot(&SoftKnob::mBorderHoverColour);
    if (inName == "SetCenterValueColor")
        return textSlot(
            [this](const std::string& inText)
            {
                mCenterValueColour = ColourFromSlotText(inText);
                mCenterValueMinColour = mCenterValueColour;
                mCenterValueMaxColour = mCenterValueColour;
            });
    if (inName == "SetCenterOuterOutlineColor")
        return textSlot([this](const std::string& inText) { mOuterOutline.mColour = ColourFromSlotText(inText); });
    if (inName == "SetCenterOuterOutlineHoverColor")
        return textSlot([this](const std::string& inText) { mOuterOutline.mHoverColour = ColourFromSlotText(inText); });
    return ISlider::RegisterSlotImpl(inName);
}

// ---- geometry ----

float SoftKnob::BaseRadius() const noexcept
{
    return static_cast<float>(std::min(getWidth() / 2, getHeight() / 2));
}

bool SoftKnob::IsHoveredLook() const
{
    return IsHovered() || mDragging;
}

float SoftKnob::HoverMix(float inNormal, float inHover) const
{
    if (mHoverAnimation)
        return inNormal + (inHover - inNormal) * mHoverAmount;
    return IsHoveredLook() ? inHover : inNormal;
}

float SoftKnob::ClampedTheta(float inValue) const noexcept
{
    return std::clamp(Theta(inValue), -mLeftAngle, std::max(-mLeftAngle, mAngle));
}

juce::Point<float> SoftKnob::PointAt(float inTheta, float inRadius) const noexcept
{
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;
    return {cx + std::sin(inTheta) * inRadius, cy - std::cos(inTheta) * inRadius};
}

juce::Rectangle<float> SoftKnob::GetHandleBounds(float inValue, float inSize) const
{
    const juce::Point<float> centre = PointAt(Theta(std::clamp(inValue, 0.0f, 1.0f)), 0.8f * Rho() * BaseRadius());
    return juce::Rectangle<float>(inSize, inSize).withCentre(centre);
}

// ---- pointer zones ----

bool SoftKnob::hitTest(int inX, int inY)
{
    bool allowSelf = true;
    bool allowChildren = true;
    getInterceptsMouseClicks(allowSelf, allowChildren);
    // A child that takes the click still has to lie on the knob's disc.
    if (!allowSelf && !JuceVelmoraLib::AChildTakesTheClick(*this, inX, inY))
        return false;
    if (mHitTestRadius <= 0.0f)
        return true;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float distance =
        std::floor(std::hypot(static_cast<float>(inX) - w * 0.5f, static_cast<float>(inY) - h * 0.5f));
    return distance <= std::min(w * 0.5f, h * 0.5f) * mHitTestRadius;
}

void SoftKnob::mouseMove(const juce::MouseEvent& inEvent)
{
    ISlider::mouseMove(inEvent);
    if (!mCenterColoursSet)
        return;
    const uint32_t main = GetMainParamId();
    uint32_t offered = main;
    const PointerZone saved = mPointerZone;
    mPointerZone = PointerZone::None;
    HandleMouseEvent(kMove, inEvent, offered);
    mPointerZone = saved;

    PointerZone zone = PointerZone::None;
    if (offered != main)
    {
        zone = PointerZone::Center;
        const float w = static_cast<float>(getWidth());
        const float h = static_cast<float>(getHeight());
        const float x = inEvent.position.x;
        const float y = inEvent.position.y;
        const float boundary =
            0.5f * (BaseRadius() * Rho() * (1.0f - RingThickness()) + CenterSize() * Rho() * BaseRadius());
        if (std::hypot(x - w * 0.5f, y - h * 0.5f) >= boundary &&
            std::abs(std::atan2(x - w * 0.5f, h * 0.5f - y)) <= mAngle + 0.1f)
            zone = PointerZone::Ring;
    }
    mMouseParamId = zone == PointerZone::Ring ? offered : main;
    if (zone != mPointerZone)
    {
        mPointerZone = zone;
        setMouseCursor(zone == PointerZone::Ring && IsActive() ? juce::MouseCursor::UpDownResizeCursor
                                                               : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void SoftKnob::mouseEnter(const juce::MouseEvent& inEvent)
{
    ISlider::mouseEnter(inEvent);
    if (!mCenterColoursSet)
        return;
    const bool sameLook = mCenterColour == mCenterHoverColour && mCenterShadow == mCenterHoverShadow &&
                          mShadowColour == mShadowHoverColour && !IsSet(mRingHoverColour);
    if (!sameLook)
        repaint();
}

void SoftKnob::mouseExit(const juce::MouseEvent& inEvent)
{
    ISlider::mouseExit(inEvent);
    if (!mCenterColoursSet)
        return;
    mPointerZone = PointerZone::None;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

bool SoftKnob::HandleMouseEvent(int /*inKind*/, const juce::MouseEvent& /*inEvent*/, uint32_t& ioParamId)
{
    if (mCenterColoursSet && mPointerZone == PointerZone::Center && HasBoundController(GetMainParamId()))
        ioParamId = GetMainParamId();
    return false;
}

bool SoftKnob::CanFeaturesHandleMouse() const
{
    return !(mCenterColoursSet && mPointerZone == PointerZone::Center && !mFeaturesInterceptCenter);
}

bool SoftKnob::IsMouseOverView() const
{
    return IsActive() && mPointerZone == PointerZone::Ring;
}

// ---- attribute map ----

const SoftKnob::AttributesMap& SoftKnob::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        using K = SoftKnob;
        using JuceVelmoraLib::AttributeValue;
        AttributesMap map("softknob", this->ISlider::GetAttributesMap());
        const juce::Colour unset(kUnset);
        for (const auto& [name, member, value] : std::initializer_list<std::tuple<const char*, float K::*, float>>{
                 {"angle", &K::mAngle, 2.670354f},
                 {"radius", &K::mRadius, 1.0f},
                 {"ring-thickness", &K::mRingThickness, 0.4f},
                 {"ring-discrete-values-radius", &K::mRingDiscreteDotSize, 10.0f},
                 {"ring-outline-thickness", &K::mRingOutlineThickness, 0.0f},
                 {"inner-ring-thickness", &K::mInnerRingThickness, 0.133f},
                 {"span-glow", &K::mSpanGlow, 0.0f},
                 {"span-hover-glow", &K::mSpanHoverGlow, 0.0f},
                 {"value-marker-width", &K::mValueMarkerWidth, 0.03f},
                 {"center-size", &K::mCenterSize, 0.0f},
                 {"center-value-thickness", &K::mCenterValueThickness, 0.2f},
                 {"center-value-width", &K::mCenterValueWidth, 0.6f},
                 {"center-value-start", &K::mCenterValueStart, 0.0f},
                 {"center-value-icon-position", &K::mIconPosition, 1.0f},
                 {"center-text-size", &K::mCenterTextSize, 20.0f},
                 {"bipolar-side-opacity", &K::mBipolarSideOpacity, 1.0f},
                 {"shadow-offset-x-factor", &K::mShadowOffsetXFactor, 4.0f},
                 {"shadow-offset-y-factor", &K::mShadowOffsetYFactor, 4.0f}})
            map.DefReadWrite<K, float>(name, member, value);
        map.DefReadWrite<K, int32_t>("ring-discrete-nb-values", &K::mRingDiscreteValueCount, 0);
        for (const auto& [name, member, value] : std::initializer_list<std::tuple<const char*, bool K::*, bool>>{
                 {"ring-rounded-corners", &K::mRingRoundedCorners, false},
                 {"ring-discrete", &K::mRingDiscrete, false},
                 {"ring-outline-3D", &K::mRingOutline3D, false},
                 {"show-span-outline", &K::mShowSpanOutline, false},
                 {"value-marker-rounded", &K::mValueMarkerRounded, false},
                 {"bipolar", &K::mBipolar, false},
                 {"center-gradient", &K::mCenterGradientOn, false},
                 {"center-value-display-as-icon", &K::mCenterValueAsIcon, false},
                 {"center-text-display", &K::mCenterTextDisplay, false},
                 {"center-text-display-value", &K::mCenterTextShowsValue, false},
                 {"center-text-value-unit-display", &K::mCenterTextValueUnitDisplay, false},
                 {"center-text-auto-rotate", &K::mCenterTextAutoRotate, false},
                 {"rounded-center-value", &K::mRoundedCenterValue, false},
                 {"center-shadow", &K::mCenterShadow, false},
                 {"center-hover-shadow", &K::mCenterHoverShadow, false},
                 {"center-text-value-display-mapping", &K::mCenterTextUsesMapping, true},
                 {"hover-color-on-ring", &K::mHoverColourOnRing, true}})
            map.DefReadWrite<K, bool>(name, member, value);
        for (const auto& [name, member, value] :
             std::initializer_list<std::tuple<const char*, juce::Colour K::*, juce::Colour>>{
                 {"ring-outline-color", &K::mRingOutlineColour, juce::Colour(0xFF808080u)},
                 {"center-text-color", &K::mCenterTextColour, juce::Colour(0xFFFFFFFFu)},
                 {"shadow-color", &K::mShadowColour, juce::Colour(0x90000000u)},
                 {"shadow-hover-color", &K::mShadowHoverColour, juce::Colour(0x90000000u)},
                 {"center-value-min-color", &K::mCenterValueMinColour, unset},
                 {"center-value-max-color", &K::mCenterValueMaxColour, unset},
                 {"center-value-icon-color", &K::mIconColour, unset},
                 {"border-hover-color", &K::mBorderHoverColour, unset},
                 {"max-angle-color", &K::mMaxAngleColour, unset}})
            map.DefReadWrite<K, juce::Colour>(name, member, value);
        // The three centre colours decide whether the knob is split.
        for (const auto& [name, member] : std::initializer_list<std::pair<const char*, juce::Colour K::*>>{
                 {"center-color", &K::mCenterColour},
                 {"center-hover-color", &K::mCenterHoverColour},
                 {"center-value-color", &K::mCenterValueColour}})
            map.Def(
                name, JuceVelmoraLib::AttributeType::Colour, unset,
                [member = member](const JuceVelmoraLib::AttributesHolder& inHolder)
                { return AttributeValue(AttributesMap::Cast<K>(inHolder).*member); },
                [member = member](JuceVelmoraLib::AttributesHolder& ioHolder, const AttributeValue& inValue)
                {
                    auto& knob = AttributesMap::Cast<K>(ioHolder);
                    knob.*member = JuceVelmoraLib::AttributeCast<juce::Colour>(inValue);
                    knob.UpdateCenterColoursSet();
                    knob.repaint();
                });
        // The outline rings' fields.
        for (const auto& [prefix, outline] :
             std::initializer_list<std::pair<std::string, Outline K::*>>{{"center-outline", &K::mCenterOutline},
                                                                         {"center-outer-outline", &K::mOuterOutline},
                                                                         {"center-extra-outline", &K::mExtraOutline}})
        {
            const auto field =
                [&map, outline = outline](const std::string& inName, auto Outline::*inField, auto inDefault)
            {
                using T = std::remove_cvref_t<decltype(std::declval<Outline>().*inField)>;
                map.Def(
                    inName, JuceVelmoraLib::AttributeTypeOf<T>(), AttributeValue(T(inDefault)),
                    [outline, inField](const JuceVelmoraLib::AttributesHolder& inHolder)
                    { return AttributeValue((AttributesMap::Cast<K>(inHolder).*outline).*inField); },
                    [outline, inField](JuceVelmoraLib::AttributesHolder& ioHolder, const AttributeValue& inValue)
                    {
                        auto& knob = AttributesMap::Cast<K>(ioHolder);
                        (knob.*outline).*inField = JuceVelmoraLib::AttributeCast<T>(inValue);
                        knob.repaint();
                    });
            };
            const bool isCentre = outline == &K::mCenterOutline;
            field(prefix, &Outline::mWidth, 0.0f);
            field(prefix + "-contrast", &Outline::mContrast, 0.1f);
            field(prefix + "-gradient-size", &Outline::mGradientSize, 1.0f);
            field(prefix + "-gradient-angle", &Outline::mGradientAngle, 0.0f);
            field(prefix + "-gradient", &Outline::mGradient, isCentre);
            field(prefix + "-gradient-follow-value", &Outline::mGradientFollowsValue, false);
            field(prefix + "-gradient-start-color", &Outline::mGradientStart, unset);
            field(prefix + "-gradient-end-color", &Outline::mGradientEnd, unset);
            field(prefix + "-color", &Outline::mColour, unset);
            field(prefix + "-hover-color", &Outline::mHoverColour, unset);
        }
        map.DefReadWrite<K, CenterLayerPosition>("center-shadow-position", &K::mCenterShadowPosition,
                                                 CenterLayerPosition::UnderEverything,
                                                 [](const std::string& inText, const std::string& inContext) {
                                                     return AttributeValue(ParseCenterLayerPosition(inText, inContext));
                                                 })
            .DefReadWrite<K, CenterLayerPosition>(
                "center-position", &K::mCenterPosition, CenterLayerPosition::OverOutlinesRing,
                [](const std::string& inText, const std::string& inContext)
                { return AttributeValue(ParseCenterLayerPosition(inText, inContext)); });
        for (const auto& [name, member] : std::initializer_list<std::pair<const char*, RingShadowPosition K::*>>{
                 {"ring-inner-shadow-position", &K::mRingInnerShadowPosition},
                 {"ring-drop-shadow-position", &K::mRingDropShadowPosition}})
            map.DefReadWrite<K, RingShadowPosition>(
                name, member, RingShadowPosition::All,
                [](const std::string& inText, const std::string& inContext)
                { return AttributeValue(ParseRingShadowPosition(inText, inContext)); });
        JuceVelmoraLib::Gradient::AddAttributesToMap<K>(map, &K::RingGradient, &K::RingGradientRead, "ring-");
        map.DefReadWrite<K, std::string>("center-value-icon-text", &K::mIconText, std::string("\xEE\xA4\x93"))
            .DefReadWrite<K, std::string>("center-text", &K::mCenterText, std::string());
        return map;
    }();
    return sMap;
}

} // namespace Velmora::DeclarativeUI
