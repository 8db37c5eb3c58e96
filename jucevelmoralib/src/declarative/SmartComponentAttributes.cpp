// The attribute vocabulary of every smart component ("smartcomponent").

#include "jucevelmoralib/src/declarative/SmartComponentAttributes.h"

namespace Velmora::DeclarativeUI {

using JuceVelmoraLib::AttributeDef;
using JuceVelmoraLib::AttributeFlags;
using JuceVelmoraLib::AttributeType;
using JuceVelmoraLib::AttributeValue;
using JuceVelmoraLib::classic_function_tag;

using JuceVelmoraLib::AttributeParse;
using Rows = JuceVelmoraLib::AttributeRowFlags;

const SmartComponentAttributes::Table& SmartComponentAttributes::FlexItemTable()
{
    using Self = SmartComponent;
    using Align = juce::FlexItem::AlignSelf;
    static const JuceVelmoraLib::AttributeNames<Align> alignSelf{
        {{"auto-align", Align::autoAlign},
         {"flex-start", Align::flexStart},
         {"flex-end", Align::flexEnd},
         {"center", Align::center},
         {"stretch", Align::stretch}},
        [](std::string_view inLabel, std::string_view, std::string_view inText)
        { return std::string(inLabel) + ": align-self '" + std::string(inText) + "' doesn't exist."; }};
    // The layout reads them when it runs: a change needs no repaint.
    constexpr Rows kPlain = Rows::NoRepaint;
    using Margin = JuceVelmoraLib::AttributeRow<FlexMargins>;
    static const Table table{
        {"flex-order", &Self::mFlexOrder, AttributeParse::Number, 0, kPlain},
        {"flex", &Self::mFlex, AttributeParse::Number, -1, kPlain},
        {"min-width", &Self::mMinWidth, AttributeParse::Number, 0, kPlain},
        {"max-width", &Self::mMaxWidth, AttributeParse::Number, -1, kPlain},
        {"min-height", &Self::mMinHeight, AttributeParse::Number, 0, kPlain},
        {"max-height", &Self::mMaxHeight, AttributeParse::Number, -1, kPlain},
        {&Self::mFlexMargins, Margin{"flex-margin-left", &FlexMargins::mLeft, AttributeParse::Number, 0, kPlain}},
        {&Self::mFlexMargins, Margin{"flex-margin-right", &FlexMargins::mRight, AttributeParse::Number, 0, kPlain}},
        {&Self::mFlexMargins, Margin{"flex-margin-top", &FlexMargins::mTop, AttributeParse::Number, 0, kPlain}},
        {&Self::mFlexMargins, Margin{"flex-margin-bottom", &FlexMargins::mBottom, AttributeParse::Number, 0, kPlain}},
        {"force-scale-resize", &Self::mForceScaleResize, AttributeParse::Flag, true, kPlain},
        {"align-self", &Self::mAlignSelf, alignSelf, Align::autoAlign, kPlain},
    };
    return table;
}

const SmartComponentAttributes::Table& SmartComponentAttributes::LooksTable()
{
    using Self = SmartComponent;
    constexpr Rows kKeep = Rows::KeepWhenAbsent;
    static const Table table{
        {"alpha-hit-test-threshold", &Self::mAlphaHitTestThreshold, AttributeParse::AtoNumber, 64.0f / 255.0f, kKeep},
        {"bg-image-corners", &Self::mBgImageCorners, AttributeParse::Flag, false},
        {"opengl-overlay-color", &Self::mOpenGLOverlayColour, AttributeParse::Colour, juce::Colour(0x00FFFFFFu),
         kKeep | Rows::XmlOnly},
        {"react-to-mouse-when-disabled", &Self::mReactToMouseWhenDisabled, AttributeParse::Flag, false, kKeep},
        {"istrigonmousedown", &Self::mClickOnMouseDown, AttributeParse::Flag, false, kKeep | Rows::XmlOnly},
        {"tooltip-delay-ms", &Self::mTooltipDelayMs, AttributeParse::Number, 350},
        {"tooltip-on-left", &Self::mTooltipOnLeft, AttributeParse::Flag, false, Rows::XmlOnly},
        // Read only with a fit to the text.
        {"padding-for-fit-to-text", &Self::mPaddingForFitToText, AttributeParse::Number, 0, Rows::MapOnly},
    };
    return table;
}

JuceVelmoraLib::AttributesMap SmartComponentAttributes::Build()
{
    using Self = SmartComponent;
    using JuceVelmoraLib::AttributesMap;
    const JuceVelmoraLib::ADrawable drawable;
    AttributesMap map("smartcomponent", drawable.GetAttributesMap());
    map.DefSubMap("hover-", &Self::mHoverDrawable, drawable.GetAttributesMap())
        .DefSubMap("disable-", &Self::mDisableDrawable, drawable.GetAttributesMap());

    // A getter and setter pair written as two callables of the component.
    const auto def = [&map]<class T>(std::string_view inName, AttributeValue inDefault, auto inGet,
                                     void (*inSet)(Self&, T), AttributeFlags inFlags = AttributeFlags::None)
    {
        map.Def(inName, JuceVelmoraLib::AttributeTypeOf<T>(), std::move(inDefault),
                AttributesMap::WrapGetter<Self>(inGet, classic_function_tag{}),
                AttributesMap::WrapSetter<Self, T>(inSet, classic_function_tag{}), {}, inFlags);
    };
    def(
        "title", "", [](const Self& inSelf) -> const std::string& { return inSelf.GetTitle(); },
        +[](Self& ioSelf, std::string inTitle)
        {
            ioSelf.SetComponentName(inTitle);
            ioSelf.SetTitle(std::move(inTitle));
        },
        AttributeFlags::NotCopied);
    def(
        "x", 0, [](const Self& inSelf) { return inSelf.getX(); },
        +[](Self& ioSelf, int inX) { ioSelf.setBounds(ioSelf.getBounds().withX(inX)); });
    def(
        "y", 0, [](const Self& inSelf) { return inSelf.getY(); },
        +[](Self& ioSelf, int inY) { ioSelf.setBounds(ioSelf.getBounds().withY(inY)); });
    def(
        "w", 0, [](const Self& inSelf) { return inSelf.getWidth(); },
        +[](Self& ioSelf, int inWidth) { ioSelf.SetWidth(inWidth); });
    def(
        "h", 0, [](const Self& inSelf) { return inSelf.getHeight(); },
        +[](Self& ioSelf, int inHeight) { ioSelf.SetHeight(inHeight); });

    map.DefImage("bg-image").DefImage("bg-image-hover").DefImage("disable-bg-image");
    static const JuceVelmoraLib::AttributeTable<juce::Point<float>> bgImageMargins{
        {"bg-image-margin-x", &juce::Point<float>::x, AttributeParse::Number, 0.0f, Rows::MapOnly},
        {"bg-image-margin-y", &juce::Point<float>::y, AttributeParse::Number, 0.0f, Rows::MapOnly}};
    bgImageMargins.EnterInto(map, &Self::mBgImageMargins);
    LooksTable().EnterInto(map);
    FlexItemTable().EnterInto(map);

    const juce::Colour none(0x00FFFFFFu);
    def(
        "hover-color", none, [](const Self& inSelf) { return inSelf.mHoverDrawable.GetBackground().GetColour(); },
        +[](Self& ioSelf, juce::Colour inColour) { ioSelf.SetHoverColour(inColour); });
    def(
        "bg-disable-color", none,
        [](const Self& inSelf) { return inSelf.mDisableDrawable.GetBackground().GetColour(); },
        +[](Self& ioSelf, juce::Colour inColour) { ioSelf.mDisableDrawable.GetBackground().SetColour(inColour); });
    def(
        "text-disable-color", none, [](const Self& inSelf) { return inSelf.mDisableDrawable.GetTextColour(); },
        +[](Self& ioSelf, juce::Colour inColour) { ioSelf.mDisableDrawable.SetTextColour(inColour); });
    def(
        "border-disable-color", none,
        [](const Self& inSelf) { return inSelf.mDisableDrawable.GetBorderPart().GetColour(); },
        +[](Self& ioSelf, juce::Colour inColour) { ioSelf.mDisableDrawable.GetBorderPart().SetColour(inColour); });

    def(
        "disable", false, [](const Self& inSelf) { return !inSelf.isEnabled(); },
        +[](Self& ioSelf, bool inDisabled) { ioSelf.setEnabled(!inDisabled); });
    map.DefReadWrite("tooltip", &Self::mTooltip, "");
    def(
        "url", "", [](const Self& inSelf) -> const std::string& { return inSelf.GetUrl(); },
        +[](Self& ioSelf, std::string inUrl) { ioSelf.SetUrl(inUrl); });
    map.DefReadWrite("check-bounds", &Self::mCheckBounds, true);
    def(
        "should-save-bounds", true, [](const Self& inSelf) { return inSelf.GetShouldSaveBounds(); },
        +[](Self& ioSelf, bool inOn) { ioSelf.SetShouldSaveBounds(inOn); });
    def(
        "alpha-hit-test", true, [](const Self& inSelf) { return !inSelf.mAlphaHitTestOff; },
        +[](Self& ioSelf, bool inOn) { ioSelf.mAlphaHitTestOff = !inOn; });
    // The toolkit's two click flags, read together and written one at a time.
    const auto clicks = [](const Self& inSelf)
    {
        std::pair<bool, bool> flags;
        inSelf.getInterceptsMouseClicks(flags.first, flags.second);
        return flags;
    };
    def(
        "intercept-mouse", true, [clicks](const Self& inSelf) { return clicks(inSelf).first; },
        +[](Self& ioSelf, bool inOn)
        {
            bool self = false;
            bool children = false;
            ioSelf.getInterceptsMouseClicks(self, children);
            ioSelf.setInterceptsMouseClicks(inOn, children);
        });
    def(
        "allow-click-on-children", false, [clicks](const Self& inSelf) { return clicks(inSelf).second; },
        +[](Self& ioSelf, bool inOn)
        {
            bool self = false;
            bool children = false;
            ioSelf.getInterceptsMouseClicks(self, children);
            ioSelf.setInterceptsMouseClicks(self, inOn);
        });
    def(
        "hide", false, [](const Self& inSelf) { return !inSelf.isVisible(); },
        +[](Self& ioSelf, bool inHide) { ioSelf.HideIfPositive(inHide ? 1 : 0); });

    def(
        "is-resizing", true, [](const Self& inSelf) { return inSelf.mPlacementMode != kNotPlaced; },
        +[](Self& ioSelf, bool inOn) { ioSelf.mPlacementMode = inOn ? kRelative : kNotPlaced; });
    def(
        "using-scale", false, [](const Self& inSelf) { return inSelf.mPlacementMode == kUIScaled; },
        +[](Self& ioSelf, bool inOn)
        {
            if (inOn)
                ioSelf.mPlacementMode = kUIScaled;
        });
    def(
        "using-desktop-scale", false, [](const Self& inSelf) { return inSelf.mPlacementMode == kDesktopScaled; },
        +[](Self& ioSelf, bool inOn)
        {
            if (inOn)
                ioSelf.mPlacementMode = kDesktopScaled;
        });

    def(
        "save-buffer-to-image", false, [](const Self& inSelf) { return inSelf.getCachedComponentImage() != nullptr; },
        +[](Self& ioSelf, bool inOn) { ioSelf.setBufferedToImage(inOn); });
    def(
        "is-opaque", false, [](const Self& inSelf) { return inSelf.isOpaque(); },
        +[](Self& ioSelf, bool inOn) { ioSelf.setOpaque(inOn); });
    def(
        "fit-height-to-text", false, [](const Self& inSelf) { return inSelf.IsFitHeightToText(); },
        +[](Self& ioSelf, bool inOn) { ioSelf.SetFitHeightToText(inOn); });
    def(
        "fit-width-to-text", false, [](const Self& inSelf) { return inSelf.IsFitWidthToText(); },
        +[](Self& ioSelf, bool inOn) { ioSelf.SetFitWidthToText(inOn); });

    def(
        "bring-to-front-on-click", false, [](const Self& inSelf) { return inSelf.isBroughtToFrontOnMouseClick(); },
        +[](Self& ioSelf, bool inOn) { ioSelf.setBroughtToFrontOnMouseClick(inOn); });
    def(
        "juceRepaintOnMouseActivity", false, [](const Self& inSelf) { return inSelf.RepaintsOnMouseActivity(); },
        +[](Self& ioSelf, bool inOn) { ioSelf.SetRepaintsOnMouseActivity(inOn); });
    return map;
}

} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

AttributesMap& AttributesMap::DefImage(std::string_view inName)
{
    using DeclarativeUI::SmartComponent;
    const std::string name(inName);
    return Def(
        inName, AttributeType::String, std::string(),
        [name](const AttributesHolder& inHolder)
        { return AttributeValue(Cast<SmartComponent>(inHolder).GetImageAttribute(name)); },
        [name](AttributesHolder& ioHolder, const AttributeValue& inValue)
        {
            const auto path = AttributeCast<std::string>(inValue);
            Cast<SmartComponent>(ioHolder).SetImageAttribute(name, path, true);
        },
        {}, AttributeFlags::Image);
}

} // namespace Velmora::JuceVelmoraLib

namespace Velmora::DeclarativeUI {

const JuceVelmoraLib::AttributesMap& SmartComponent::GetAttributesMap() const
{
    static const JuceVelmoraLib::AttributesMap sMap = SmartComponentAttributes::Build();
    return sMap;
}

void SmartComponent::SetHoverColour(juce::Colour inColour)
{
    // Transparent white stands for "no hover colour": the normal look shows through again.
    if (inColour == juce::Colour(0x00FFFFFFu))
    {
        mHoverDrawable.GetBackground().ClearColour();
        SetRepaintsOnMouseActivity(false);
    }
    else
    {
        mHoverDrawable.GetBackground().SetColour(inColour);
        SetRepaintsOnMouseActivity(true);
    }
}

} // namespace Velmora::DeclarativeUI
