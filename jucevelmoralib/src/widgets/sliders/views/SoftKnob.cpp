#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/sliders/views/SoftKnob.cpp"

namespace Velmora::DeclarativeUI {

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

namespace {

using Outline = SoftKnob::Outline;

enum class OutlineKind
{
    Centre,
    Outer,
    Extra,
};

// The rows of one outline ring, named after its prefix. The centre ring's hover colour falls back
// to its colour and the extra ring's start colour to the outer ring's: both are read after the table.
JuceVelmoraLib::AttributeTable<Outline> MakeOutlineRows(const std::string& inPrefix, OutlineKind inKind)
{
    using JuceVelmoraLib::AttributeParse;
    using Rows = JuceVelmoraLib::AttributeRowFlags;
    constexpr Rows kKeep = Rows::KeepWhenAbsent;
    const Rows afterCentre = inKind == OutlineKind::Centre ? kKeep | Rows::MapOnly : kKeep;
    const Rows afterExtra = inKind == OutlineKind::Extra ? kKeep | Rows::MapOnly : kKeep;
    const juce::Colour unset(SoftKnob::kUnset);
    return {
        {inPrefix, &Outline::mWidth, AttributeParse::Number, 0.0f, kKeep},
        {inPrefix + "-contrast", &Outline::mContrast, AttributeParse::Number, 0.1f, kKeep},
        {inPrefix + "-gradient", &Outline::mGradient, AttributeParse::Flag, inKind == OutlineKind::Centre},
        {inPrefix + "-gradient-follow-value", &Outline::mGradientFollowsValue, AttributeParse::Flag, false},
        {inPrefix + "-gradient-size", &Outline::mGradientSize, AttributeParse::Number, 1.0f, kKeep},
        {inPrefix + "-gradient-angle", &Outline::mGradientAngle, AttributeParse::Number, 0.0f, kKeep},
        {inPrefix + "-gradient-start-color", &Outline::mGradientStart, AttributeParse::Colour, unset, afterExtra},
        {inPrefix + "-gradient-end-color", &Outline::mGradientEnd, AttributeParse::Colour, unset, kKeep},
        {inPrefix + "-color", &Outline::mColour, AttributeParse::Colour, unset, kKeep},
        {inPrefix + "-hover-color", &Outline::mHoverColour, AttributeParse::Colour, unset, afterCentre},
    };
}

const JuceVelmoraLib::AttributeTable<Outline>& OutlineRows(OutlineKind inKind)
{
    static const JuceVelmoraLib::AttributeTable<Outline> centre =
        MakeOutlineRows("center-outline", OutlineKind::Centre);
    static const JuceVelmoraLib::AttributeTable<Outline> outer =
        MakeOutlineRows("center-outer-outline", OutlineKind::Outer);
    static const JuceVelmoraLib::AttributeTable<Outline> extra =
        MakeOutlineRows("center-extra-outline", OutlineKind::Extra);
    return inKind == OutlineKind::Centre ? centre : inKind == OutlineKind::Outer ? outer : extra;
}

} // namespace

const JuceVelmoraLib::AttributeTable<SoftKnob>& SoftKnob::Rows()
{
    using K = SoftKnob;
    using JuceVelmoraLib::AttributeParse;
    using Rows = JuceVelmoraLib::AttributeRowFlags;
    constexpr Rows kKeep = Rows::KeepWhenAbsent;
    constexpr Rows kXml = Rows::XmlOnly;
    // Read after the table: their defaults are other attributes' values, or they name the element.
    constexpr Rows kMap = Rows::MapOnly;
    const juce::Colour unset(kUnset);
    const JuceVelmoraLib::AttributeTextParser<CenterLayerPosition> layer{
        [](const std::string& inText, const std::string& inContext, std::string_view)
        { return ParseCenterLayerPosition(inText, inContext); }};
    const JuceVelmoraLib::AttributeTextParser<RingShadowPosition> ringShadow{
        [](const std::string& inText, const std::string& inContext, std::string_view)
        { return ParseRingShadowPosition(inText, inContext); }};
    static const JuceVelmoraLib::AttributeTable<K> table{
        {"angle", &K::mAngle, AttributeParse::Number, 2.670354f, kKeep},
        {"radius", &K::mRadius, AttributeParse::Number, 1.0f, kKeep},
        {"ring-thickness", &K::mRingThickness, AttributeParse::Number, 0.4f, kKeep},
        {"ring-gradient-fit", &K::mRingGradientFit, AttributeParse::Flag, true, kKeep | kXml},
        {"ring-rounded-corners", &K::mRingRoundedCorners, AttributeParse::Flag, false},
        {"ring-discrete", &K::mRingDiscrete, AttributeParse::Flag, false},
        {"ring-discrete-nb-values", &K::mRingDiscreteValueCount, AttributeParse::Number, 0, kKeep},
        {"ring-discrete-values-radius", &K::mRingDiscreteDotSize, AttributeParse::Number, 10.0f, kKeep},
        {"ring-outline-thickness", &K::mRingOutlineThickness, AttributeParse::Number, 0.0f, kKeep},
        {"ring-outline-3D", &K::mRingOutline3D, AttributeParse::Flag, false},
        {"ring-outline-color", &K::mRingOutlineColour, AttributeParse::Colour, juce::Colour(0xFF808080u), kKeep},
        {"ring-hover-color", &K::mRingHoverColour, AttributeParse::Colour, unset, kKeep | kXml},
        {"inner-ring-thickness", &K::mInnerRingThickness, AttributeParse::Number, 0.133f, kKeep},
        {"bipolar", &K::mBipolar, AttributeParse::Flag, false},
        {"reverse-ring-drawing", &K::mReverseRingDrawing, AttributeParse::Flag, false, kKeep | kXml},
        {"show-span-outline", &K::mShowSpanOutline, AttributeParse::Flag, false},
        {"span-glow", &K::mSpanGlow, AttributeParse::Number, 0.0f},
        {"span-hover-glow", &K::mSpanHoverGlow, AttributeParse::Number, 0.0f, kMap},
        {"value-marker-width", &K::mValueMarkerWidth, AttributeParse::Number, 0.03f, kKeep},
        {"value-marker-rounded", &K::mValueMarkerRounded, AttributeParse::Flag, false, kKeep},
        {"background-value-span-min", &K::mBackgroundSpanMin, AttributeParse::Number, 0.0f, kKeep | kXml},
        {"background-value-span-max", &K::mBackgroundSpanMax, AttributeParse::Number, 1.0f, kKeep | kXml},
        // The map's centre colours update the split; see GetAttributesMap.
        {"center-color", &K::mCenterColour, AttributeParse::Colour, unset, kKeep | kXml},
        {"center-gradient", &K::mCenterGradientOn, AttributeParse::Flag, false},
        {"center-hover-color", &K::mCenterHoverColour, AttributeParse::Colour, unset, kKeep | kXml},
        {"center-value-color", &K::mCenterValueColour, AttributeParse::Colour, unset, kKeep | kXml},
        {"center-value-min-color", &K::mCenterValueMinColour, AttributeParse::Colour, unset, kMap},
        {"center-value-max-color", &K::mCenterValueMaxColour, AttributeParse::Colour, unset, kMap},
        {"center-value-thickness", &K::mCenterValueThickness, AttributeParse::Number, 0.2f, kKeep},
        {"center-value-width", &K::mCenterValueWidth, AttributeParse::Number, 0.6f, kKeep},
        {"center-value-start", &K::mCenterValueStart, AttributeParse::Number, 0.0f, kKeep},
        {"center-text-display", &K::mCenterTextDisplay, AttributeParse::Flag, false, kKeep},
        {"center-text-display-value", &K::mCenterTextShowsValue, AttributeParse::Flag, false, kKeep},
        {"center-text-value-unit-display", &K::mCenterTextValueUnitDisplay, AttributeParse::Flag, false, kKeep},
        {"center-text-value-display-mapping", &K::mCenterTextUsesMapping, AttributeParse::Flag, true, kKeep},
        {"center-text-auto-rotate", &K::mCenterTextAutoRotate, AttributeParse::Flag, false, kKeep},
        {"center-text-size", &K::mCenterTextSize, AttributeParse::Number, 20.0f, kKeep},
        {"center-text-color", &K::mCenterTextColour, AttributeParse::Colour, juce::Colour(0xFFFFFFFFu), kKeep},
        {"center-text-font", &K::mCenterTextFontName, AttributeParse::Text, "Velmora.ttf", kXml},
        {"center-text", &K::mCenterText, AttributeParse::Text, ""},
        {"center-value-display-as-icon", &K::mCenterValueAsIcon, AttributeParse::Flag, false},
        {"center-value-icon-color", &K::mIconColour, AttributeParse::Colour, unset, kKeep},
        {"center-value-icon-text", &K::mIconText, AttributeParse::Text, "\xEE\xA4\x93"},
        {"center-value-icon-size", &K::mIconSize, AttributeParse::Number, 20.0f, kKeep | kXml},
        {"center-value-icon-position", &K::mIconPosition, AttributeParse::Number, 1.0f, kKeep},
        {"hittest-radius", &K::mHitTestRadius, AttributeParse::Number, 0.0f, kKeep | kXml},
        {"rounded-center-value", &K::mRoundedCenterValue, AttributeParse::Flag, false, kKeep},
        {"center-size", &K::mCenterSize, AttributeParse::Number, 0.0f},
        {"center-shadow", &K::mCenterShadow, AttributeParse::Flag, false},
        {"center-hover-shadow", &K::mCenterHoverShadow, AttributeParse::Flag, false, kMap},
        {"center-shadow-position", &K::mCenterShadowPosition, layer, CenterLayerPosition::UnderEverything, kMap},
        {"center-position", &K::mCenterPosition, layer, CenterLayerPosition::OverOutlinesRing, kMap},
        {"shadow-color", &K::mShadowColour, AttributeParse::Colour, juce::Colour(0x90000000u), kKeep},
        {"shadow-offset-x-factor", &K::mShadowOffsetXFactor, AttributeParse::Number, 4.0f, kKeep},
        {"shadow-offset-y-factor", &K::mShadowOffsetYFactor, AttributeParse::Number, 4.0f, kKeep},
        {"center-shadow-size", &K::mCenterShadowSize, AttributeParse::Number, 0.0f, kKeep | kXml},
        {"shadow-hover-color", &K::mShadowHoverColour, AttributeParse::Colour, juce::Colour(0x90000000u), kMap},
        {"border-hover-color", &K::mBorderHoverColour, AttributeParse::Colour, unset, kKeep},
        {"hover-color-on-ring", &K::mHoverColourOnRing, AttributeParse::Flag, true, kKeep},
        {"max-angle-color", &K::mMaxAngleColour, AttributeParse::Colour, unset, kKeep},
        {"bipolar-side-opacity", &K::mBipolarSideOpacity, AttributeParse::Number, 1.0f, kKeep},
        {"features-intercept-center", &K::mFeaturesInterceptCenter, AttributeParse::Flag, false, kXml},
        {"ring-inner-shadow-position", &K::mRingInnerShadowPosition, ringShadow, RingShadowPosition::All, kMap},
        {"ring-drop-shadow-position", &K::mRingDropShadowPosition, ringShadow, RingShadowPosition::All, kMap},
    };
    return table;
}

void SoftKnob::SetSpecificAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    const JuceVelmoraLib::WidgetAttributeReader read(inNode, ioShared);
    const auto* style = read.GetStyle();
    // Messages name the element by its own name, empty when it has none.
    const std::string element = JuceVelmoraLib::AttributeReader(&inNode, ioShared, false).Raw("name");
    const auto fail = [&](const std::string& inPieces) { VELMORA_THROW_FILE(element + inPieces); };

    Rows().Read(read, *this);
    mLeftAngle = read.Number("left-angle", mAngle);
    mHoverRadius = read.Number("hover-radius", mRadius);
    mRingGradient.InitFromXML(&inNode, style, ioShared, element, "ring-");
    mHoverRingThickness = read.Number("hover-ring-thickness", mRingThickness);
    if (mBipolar && mReverseRingDrawing)
        fail(": bipolar and reverse-ring-drawing can't be used at the same time.");
    mSpanHoverGlow = read.Number("span-hover-glow", mSpanGlow);
    if (!(mBackgroundSpanMin >= 0.0f && mBackgroundSpanMin < 1.0f))
        fail(": value of background-value-span-min should be in [0;1[");
    if (!(mBackgroundSpanMax > 0.0f && mBackgroundSpanMax <= 1.0f))
        fail(": value of background-value-span-max should be in ]0;1]");
    if (mRingOutline3D && (mBackgroundSpanMin != 0.0f || mBackgroundSpanMax != 1.0f))
        fail(": background-value-span-min and background-value-span-max can't be used with ring-outline-3D");
    if (!(mBackgroundSpanMin < mBackgroundSpanMax))
        fail(": value of background-value-span-min should be strictly less than value of background-value-span-max");

    mCenterGradient.InitFromXML(&inNode, style, ioShared, element, "center-");
    if (!IsSet(mCenterHoverColour))
        mCenterHoverColour = mCenterColour;
    mCenterValueMinColour = read.Colour("center-value-min-color", mCenterValueColour);
    mCenterValueMaxColour = read.Colour("center-value-max-color", mCenterValueColour);
    mIconFontName = "Velmora.ttf";
    mHoverCenterSize = read.Number("hover-center-size", mCenterSize);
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

    OutlineRows(OutlineKind::Centre).Read(read, mCenterOutline);
    mCenterOutline.mHoverColour = read.Colour("center-outline-hover-color", mCenterOutline.mColour);
    OutlineRows(OutlineKind::Outer).Read(read, mOuterOutline);
    OutlineRows(OutlineKind::Extra).Read(read, mExtraOutline);
    mExtraOutline.mGradientStart =
        read.Colour("center-extra-outline-gradient-start-color", mOuterOutline.mGradientStart);

    mCenterHoverShadow = read.Flag("center-hover-shadow", mCenterShadow);
    mCenterShadowPosition = ParseCenterLayerPosition(read.Text("center-shadow-position", "under-everything"), element);
    mCenterPosition = ParseCenterLayerPosition(read.Text("center-position", "over-outlines-ring"), element);
    mShadowHoverColour = read.Colour("shadow-hover-color", mShadowColour);
    if (read.Flag("center-noise", false))
    {
        mCenterNoise = true;
        const auto& texture = read.Required("center-noise-texture", element, VELMORA_FILE, __LINE__);
        // The base constants only.
        SetImageAttribute("center-noise-texture",
                          ioShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(texture)), false);
        mCenterNoiseAlpha = read.Number("center-noise-alpha", 1.0f);
    }
    mRingInnerShadowPosition = ParseRingShadowPosition(read.Text("ring-inner-shadow-position", "all"), element);
    mRingDropShadowPosition = ParseRingShadowPosition(read.Text("ring-drop-shadow-position", "all"), element);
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
    HandleMouseEvent(MouseEventKind::Move, inEvent, offered);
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
    // The main parameter's controller: a knob without one raises its error to the mouse guard.
    if (mCenterColoursSet && mPointerZone == PointerZone::Center)
        ioParamId = GetParamController(kNoParamId).GetParamId();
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
        Rows().EnterInto(map);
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
        OutlineRows(OutlineKind::Centre).EnterInto(map, &K::mCenterOutline);
        OutlineRows(OutlineKind::Outer).EnterInto(map, &K::mOuterOutline);
        OutlineRows(OutlineKind::Extra).EnterInto(map, &K::mExtraOutline);
        JuceVelmoraLib::Gradient::AddAttributesToMap<K>(map, &K::RingGradient, &K::RingGradientRead, "ring-");
        return map;
    }();
    return sMap;
}

} // namespace Velmora::DeclarativeUI
