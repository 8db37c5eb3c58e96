#include "jucevelmoralib/src/widgets/buttons/features/ButtonFeatures.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/Skin/ShadowRendering.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CException.h"

#include <algorithm>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/buttons/features/ButtonFeatures.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

// The look of a state: disabled wins over hovered.
size_t LookOf(const IButton& inButton)
{
    const size_t base = inButton.IsToggled() ? 3 : 0;
    if (!inButton.isEnabled())
        return base + 2;
    return base + (inButton.IsHovered() ? 1 : 0);
}

// A sides entry of a feature's map, parsed from its text with at most one letter.
template <class Feature>
void DefSides(AttributesMap& ioMap, std::string_view inName, ADrawable::Sides Feature::*inMember,
              ADrawable::Sides inDefault)
{
    ioMap.Def(
        inName, AttributeType::Unsigned, AttributeValue(inDefault),
        [inMember](const AttributesHolder& inHolder)
        { return AttributeValue(AttributesMap::Cast<Feature>(inHolder).*inMember); },
        [inMember](AttributesHolder& ioHolder, const AttributeValue& inValue)
        { AttributesMap::Cast<Feature>(ioHolder).*inMember = AttributeCast<ADrawable::Sides>(inValue); },
        AttributesMap::WrapParser([name = std::string(inName)](const std::string& inText)
                                  { return AttributeValue(GetSidesFromAttribute(inText, name, 1)); }));
}

} // namespace

// ---- Mouse group ----

void WithMouseOverGroup::SetAttributes(const rapidxml::xml_node<>*, const rapidxml::xml_node<>*,
                                       DeclarativeUI::SShared&)
{
    mListener.reset();
    mListener = std::make_unique<MouseOverListener>(GetButton());
}

// ---- Toggle switch ----

WithToggleSwitch::WithToggleSwitch()
{
    for (size_t i = 0; i < kLookCount; ++i)
        mKnobs[i].SetTitle(kPrefixes[i]);
    mKnobs[kHover].SetParent(&mKnobs[kOff]);
    mKnobs[kDisable].SetParent(&mKnobs[kOff]);
    mKnobs[kOn].SetParent(&mKnobs[kOff]);
    mKnobs[kHoverOn].SetParent(&mKnobs[kOn]);
    mKnobs[kDisableOn].SetParent(&mKnobs[kOn]);
}

void WithToggleSwitch::SetAttributes(const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
                                     DeclarativeUI::SShared& ioShared)
{
    if (inNode == nullptr)
        return;
    IButton& button = GetButton();
    mKnobs[kOff].SetRepaintHandler(&button);
    mKnobs[kOff].SetReferenceBounds(button.getLocalBounds().toFloat());
    for (size_t i = 0; i < kLookCount; ++i)
        mKnobs[i].InitFromXML(inNode, inStyle, ioShared, kPrefixes[i], i == kOff);
    ShadowEffect::InitFromXML(mShadow, inNode, inStyle, ioShared, "switch-drop-");
    const WidgetAttributeReader reader(*inNode, ioShared);
    const auto side = [&](std::string_view inName, ADrawable::Sides& ioSide)
    {
        const std::string text = reader.Text(inName);
        if (!text.empty())
            ioSide = GetSidesFromAttribute(text, reader.Tag(), 1);
    };
    side("switch-pos", mOffSide);
    side("switch-active-pos", mOnSide);
    PlaceKnob(mKnobs[kOff], mOffSide);
    PlaceKnob(mKnobs[kOn], mOnSide);
}

void WithToggleSwitch::PlaceKnob(ADrawable& ioKnob, ADrawable::Sides inSide)
{
    const IButton& button = GetButton();
    const juce::Rectangle<float> current = ioKnob.GetPixelBounds();
    const float width = static_cast<float>(button.getWidth());
    const float height = static_cast<float>(button.getHeight());
    const juce::Point<float> corner = KnobCorner(inSide, width, height, current.getWidth(), current.getHeight());
    ioKnob.SetBounds({corner.x, corner.y, current.getWidth(), current.getHeight()});
}

void WithToggleSwitch::Layout()
{
    IButton& button = GetButton();
    mKnobs[kOff].SetReferenceBounds(button.getLocalBounds().toFloat());
    // A switch its owner configured without attributes repaints when its knob changes too.
    if (!mKnobs[kOff].HasRepaintHandler())
        mKnobs[kOff].SetRepaintHandler(&button);
}

bool WithToggleSwitch::OwnsLook(const IDrawable& inDrawable) const noexcept
{
    return std::any_of(mKnobs.begin(), mKnobs.end(),
                       [&inDrawable](const ADrawable& inKnob)
                       {
                           return &inDrawable == &inKnob || &inDrawable == &inKnob.GetBackground() ||
                                  &inDrawable == &inKnob.GetBorderPart() || &inDrawable == &inKnob.GetTextPart() ||
                                  &inDrawable == &inKnob.GetForeground();
                       });
}

ADrawable& WithToggleSwitch::GetCurrentKnob()
{
    return mKnobs[LookOf(GetButton())];
}

void WithToggleSwitch::Paint(juce::Graphics& ioGraphics)
{
    ADrawable& knob = GetCurrentKnob();
    const float scale = GetButton().GetScale();
    const int radius = XMLUtils::TruncateToInt32(mShadow.mRadius * scale);
    if (mShadow.mEnabled && mShadow.mColour.getAlpha() != 0 && radius > 0)
    {
        const juce::Path outline = knob.GetShape().ToPath();
        if (!outline.isEmpty())
            RenderShadowForPath(
                juce::DropShadow(mShadow.mColour, radius,
                                 {XMLUtils::TruncateToInt32(static_cast<float>(mShadow.mOffset.x) * scale),
                                  XMLUtils::TruncateToInt32(static_cast<float>(mShadow.mOffset.y) * scale)}),
                ioGraphics, outline, false);
    }
    knob.Paint(ioGraphics);
}

void WithToggleSwitch::AddAttributesToMap(AttributesMap& ioMap)
{
    const ADrawable drawable;
    for (size_t i = 0; i < kLookCount; ++i)
    {
        const auto member = [i](const AttributesHolder& inHolder) -> const ADrawable&
        { return AttributesMap::Cast<WithToggleSwitch>(inHolder).mKnobs[i]; };
        for (const auto& [name, definition] : drawable.GetAttributesMap().GetDefinitions())
            ioMap.Def(
                std::string(kPrefixes[i]) + name, definition.mType, definition.mDefault,
                [member, name = name](const AttributesHolder& inHolder)
                {
                    const ADrawable& knob = member(inHolder);
                    return knob.GetAttributesMap().GetAttribute(name).mGetter(knob);
                },
                [i, name = name](AttributesHolder& ioHolder, const AttributeValue& inValue)
                {
                    ADrawable& knob = AttributesMap::Cast<WithToggleSwitch>(ioHolder).mKnobs[i];
                    knob.GetAttributesMap().GetAttribute(name).mSetter(knob, inValue);
                },
                definition.mParser, definition.mFlags);
    }
    DefSides<WithToggleSwitch>(ioMap, "switch-pos", &WithToggleSwitch::mOffSide, ADrawable::kLeft);
    DefSides<WithToggleSwitch>(ioMap, "switch-active-pos", &WithToggleSwitch::mOnSide, ADrawable::kRight);
}

// ---- Icon ----

std::pair<juce::Rectangle<float>, juce::Rectangle<float>> PlaceIconAndText(ADrawable::Sides inSide, float inWidth,
                                                                           float inHeight,
                                                                           juce::Rectangle<float> inIcon,
                                                                           juce::Rectangle<float> inText,
                                                                           float inPadding)
{
    const float iw = inIcon.getWidth();
    const float ih = inIcon.getHeight();
    const float tw = inText.getWidth();
    const float th = inText.getHeight();
    const float p = std::max(inPadding, 0.0f);
    const float vertical = std::max((inHeight - (ih + th + p)) / 2.0f, 0.0f);
    const float horizontal = std::max((inWidth - (iw + tw + p)) / 2.0f, 0.0f);
    switch (inSide)
    {
    case ADrawable::kTop:
        return {{0.0f, vertical, inWidth, ih},
                {0.0f, vertical + ih + p, inWidth, std::min(inHeight - (vertical + ih + p), th)}};
    case ADrawable::kBottom:
        return {{0.0f, inHeight - ih - vertical, inWidth, ih},
                {0.0f, vertical, inWidth, std::min(inHeight - ih - 2.0f * vertical, th)}};
    case ADrawable::kLeft:
        return {{horizontal, 0.0f, iw, inHeight},
                {horizontal + iw + p, 0.0f, std::min(inWidth - (horizontal + iw + p), tw), inHeight}};
    case ADrawable::kRight:
        return {{inWidth - iw - horizontal, 0.0f, iw, inHeight},
                {horizontal, 0.0f, std::min(inWidth - iw - 2.0f * horizontal, tw), inHeight}};
    default:
        return {inIcon, inText};
    }
}

WithIcon::WithIcon()
{
    for (size_t i = 0; i < kLookCount; ++i)
        mIcons[i].SetTitle(kPrefixes[i]);
    mIcons[kHover].SetParent(&mIcons[kOff]);
    mIcons[kDisable].SetParent(&mIcons[kOff]);
    mIcons[kOn].SetParent(&mIcons[kOff]);
    mIcons[kHoverOn].SetParent(&mIcons[kOn]);
    mIcons[kDisableOn].SetParent(&mIcons[kOn]);
}

void WithIcon::SetAttributes(const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
                             DeclarativeUI::SShared& ioShared)
{
    if (inNode == nullptr)
        return;
    IButton& button = GetButton();
    // The icon takes the button's font and text settings where it sets none.
    mIcons[kOff].SetParent(&button.GetTextPart());
    for (size_t i = 0; i < kLookCount; ++i)
    {
        mIcons[i].SetRepaintHandler(&button);
        mIcons[i].InitFromXML(inNode, inStyle, ioShared, kPrefixes[i], true);
    }
    const WidgetAttributeReader reader(*inNode, ioShared);
    mLinkedColours = reader.Flag("icon-linked-text-colors", mLinkedColours);
    const std::string position = reader.Text("icon-auto-position");
    if (!position.empty())
    {
        mAutoPosition = GetSidesFromAttribute(position, "", 1);
        if (mAutoPosition == ADrawable::kAllSides)
            VELMORA_THROW_FILE(
                "[WithIcon] Cannot use '1' as a valid icon-auto-position. Must either be 't', 'b', 'l' or "
                "'r'.");
    }
    mPadding = reader.Number("icon-auto-position-padding", mPadding);
}

bool WithIcon::OwnsLook(const IDrawable& inDrawable) const noexcept
{
    return std::any_of(mIcons.begin(), mIcons.end(),
                       [&inDrawable](const TextDrawable& inIcon) { return &inDrawable == &inIcon; });
}

TextDrawable& WithIcon::GetCurrentIcon()
{
    return mIcons[LookOf(GetButton())];
}

void WithIcon::BeforePaint()
{
    IButton& button = GetButton();
    TextDrawable& text = button.GetCurrentDrawable()->GetTextPart();
    TextDrawable& icon = GetCurrentIcon();
    if (mLinkedColours && icon.GetColour() != text.GetColour())
        icon.SetColour(text.GetColour());
    if (mAutoPosition == 0)
        return;
    const float width = static_cast<float>(button.getWidth());
    const float height = static_cast<float>(button.getHeight());
    text.SetBounds({0.0f, 0.0f, width, height});
    icon.SetBounds({0.0f, 0.0f, width, height});
    const juce::Rectangle<float> textSize = text.GetTextBounds(text.GetText(), false);
    const juce::Rectangle<float> iconSize = icon.GetTextBounds(icon.GetText(), false);
    const auto [iconBox, textBox] =
        PlaceIconAndText(mAutoPosition, width, height, iconSize, textSize, mPadding * button.GetScale());
    icon.SetBounds(iconBox);
    text.SetBounds(textBox);
}

void WithIcon::Paint(juce::Graphics& ioGraphics)
{
    GetCurrentIcon().Paint(ioGraphics);
}

void WithIcon::AddAttributesToMap(AttributesMap& ioMap)
{
    const TextDrawable drawable;
    for (size_t i = 0; i < kLookCount; ++i)
        for (const auto& [name, definition] : drawable.GetAttributesMap().GetDefinitions())
            ioMap.Def(
                std::string(kPrefixes[i]) + name, definition.mType, definition.mDefault,
                [i, name = name](const AttributesHolder& inHolder)
                {
                    const TextDrawable& icon = AttributesMap::Cast<WithIcon>(inHolder).mIcons[i];
                    return icon.GetAttributesMap().GetAttribute(name).mGetter(icon);
                },
                [i, name = name](AttributesHolder& ioHolder, const AttributeValue& inValue)
                {
                    TextDrawable& icon = AttributesMap::Cast<WithIcon>(ioHolder).mIcons[i];
                    icon.GetAttributesMap().GetAttribute(name).mSetter(icon, inValue);
                },
                definition.mParser, definition.mFlags);
    ioMap.Def(
        "icon-linked-text-colors", AttributeType::Bool, true,
        [](const AttributesHolder& inHolder)
        { return AttributeValue(AttributesMap::Cast<WithIcon>(inHolder).mLinkedColours); },
        [](AttributesHolder& ioHolder, const AttributeValue& inValue)
        { AttributesMap::Cast<WithIcon>(ioHolder).mLinkedColours = AttributeCast<bool>(inValue); });
    DefSides<WithIcon>(ioMap, "icon-auto-position", &WithIcon::mAutoPosition, ADrawable::kLeft);
    ioMap.Def(
        "icon-auto-position-padding", AttributeType::Float, 10.0f,
        [](const AttributesHolder& inHolder)
        { return AttributeValue(AttributesMap::Cast<WithIcon>(inHolder).mPadding); },
        [](AttributesHolder& ioHolder, const AttributeValue& inValue)
        { AttributesMap::Cast<WithIcon>(ioHolder).mPadding = AttributeCast<float>(inValue); });
}

} // namespace Velmora::JuceVelmoraLib
