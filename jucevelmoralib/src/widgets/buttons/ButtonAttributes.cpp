// The button's creator, its attribute readers and appliers, and its attribute map ("button").

#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

bool IsSet(juce::Colour inColour)
{
    return inColour != NoButtonColour();
}

using Toggle = ToggleAttributes;

// The plain rows of a toggle, in reading order; images, monostable, the click filter and effects
// depend on other attributes.
const AttributeTable<Toggle>& ToggleTable()
{
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    const juce::Colour none = NoButtonColour();
    static const AttributeTable<Toggle> table{
        // Monostable buttons trigger on the press unless told otherwise.
        {"istrigonmousedown", &Toggle::mTriggerOnMouseDown, AttributeParse::StrictFlag, false, kKeep},
        {"text-active", &Toggle::mActiveText, AttributeParse::Text, ""},
        {"icon-text-active", &Toggle::mActiveIconText, AttributeParse::RawText, ""},
        {"text-glow-active", &Toggle::mGlowFollowsState, AttributeParse::StrictFlag, false},
        {"text-color-active", &Toggle::mActiveTextColour, AttributeParse::Colour, none, kKeep},
        {"text-color-hover", &Toggle::mHoverTextColour, AttributeParse::Colour, none, kKeep},
        {"text-color-hover-active", &Toggle::mHoverActiveTextColour, AttributeParse::Colour, none, kKeep},
        {"hover-text", &Toggle::mHoverText, AttributeParse::Text, ""},
        {"bg-active-color", &Toggle::mActiveBackgroundColour, AttributeParse::Colour, none, kKeep},
        {"border-active-color", &Toggle::mActiveBorderColour, AttributeParse::Colour, none, kKeep},
        {"border-hover-color", &Toggle::mHoverBorderColour, AttributeParse::Colour, none, kKeep},
        {"border-hover-active-color", &Toggle::mHoverActiveBorderColour, AttributeParse::Colour, none, kKeep},
        {"hover-active-color", &Toggle::mHoverActiveFillColour, AttributeParse::Colour, none, kKeep},
    };
    return table;
}

// Transparent white means "no colour", so it cannot be given as one.
void RefuseNoColour(const WidgetAttributeReader& inReader, const AttributeRow<Toggle>& inRow, const Toggle& inRecord)
{
    if (inRow.GetType() == AttributeType::Colour && inReader.Has(inRow.GetName()) &&
        inRow.GetGetter()(inRecord) == AttributeValue(NoButtonColour()))
        throw CException("Cannot use transparentwhite colour for attribute " + inRow.GetName() + " on component " +
                             inReader.Tag() + " as it is the default value",
                         "GetToggleAttribute", __LINE__);
}

float ClampedFontHeight(float inHeight)
{
    return std::clamp(inHeight, 0.1f, 10000.0f);
}

} // namespace

std::unique_ptr<Button> Button::Create(const XmlNode& inNode, const std::string& inName,
                                       DeclarativeUI::SShared& ioShared)
{
    const ToggleAttributes toggle = GetToggleAttribute(inNode, ioShared);
    auto button = std::make_unique<Button>(inName, toggle.mToggleable);
    button->SetToggleAttributes(toggle);
    button->ApplyIconAndSwitchAttributes(inNode, ioShared, xml_tools::NameOf(inNode) == "icon-button");
    return button;
}

void Button::ApplyIconAndSwitchAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, bool inIconTag)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    if (inIconTag || reader.Flag("is-icon", false))
        SetIconAttributes(GetIconAttribute(inNode, ioShared));
    if (reader.Flag("switch", false))
    {
        SwitchAttributes knob;
        GetSwitchAttribute(inNode, ioShared, knob);
        SetSwitchAttributes(knob);
    }
}

ToggleAttributes Button::GetToggleAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    ToggleAttributes record;
    if (reader.Has("img-path"))
    {
        const std::string prefix = reader.Text("img-path");
        const std::string hover = reader.StrictFlag("no-hover-img", false) ? "" : "Hover";
        record.mImageOn = prefix + "On.png";
        record.mImageOff = prefix + "Off.png";
        record.mImageHoverOn = prefix + hover + "On.png";
        record.mImageHoverOff = prefix + hover + "Off.png";
    }
    if (reader.Has("img-on"))
        record.mImageOn = record.mImageHoverOn = reader.Text("img-on");
    if (reader.Has("img-off"))
        record.mImageOff = record.mImageHoverOff = reader.Text("img-off");
    if (reader.Has("img-disable"))
        record.mImageDisabled = reader.Text("img-disable");
    if (reader.Has("img-hover-off"))
        record.mImageHoverOff = reader.Text("img-hover-off");
    if (reader.Has("img-hover-on"))
        record.mImageHoverOn = reader.Text("img-hover-on");

    if (reader.Has("monostable"))
    {
        record.mToggleable = !reader.StrictFlag("monostable", false);
        if (!record.mToggleable)
            record.mTriggerOnMouseDown = true;
    }
    record.mRightClickOnly = reader.StrictFlag("right-click-only", false);
    record.mLeftClickOnly = reader.StrictFlag("left-click-only", false);
    if (record.mRightClickOnly && record.mLeftClickOnly)
        throw CException(std::string("Does not support both ") + "left-click-only" + " and " + "right-click-only" +
                             " used together.",
                         "GetToggleAttribute", __LINE__);
    // Row by row: of two faults in an element, the one read first is the one reported.
    for (const auto& row : ToggleTable().GetRows())
    {
        row.GetReader()(reader, record, reader.Label());
        RefuseNoColour(reader, row, record);
    }

    for (int n = 1;; ++n)
    {
        const std::string effect = "fx" + std::to_string(n);
        if (reader.Text(effect).empty())
            break;
        const std::string name = effect + "-on";
        bool flag = reader.Flag(name, true);
        if (reader.Has(name + "-state-off"))
            flag = reader.Flag(name + "-state-off", flag);
        const bool off = flag;
        const bool on = reader.Flag(name + "-state-on", flag);
        record.mEffectStates.emplace_back(static_cast<uint8_t>(off), static_cast<uint8_t>(on));
    }
    return record;
}

void Button::SetOnStateColours(juce::Colour inText, juce::Colour inBackground, juce::Colour inBorder)
{
    // As SetToggleAttributes applies them.
    mActiveTextColour = true;
    mTextColourOn = inText;
    SetTextColour(mToggled ? mTextColourOn : mTextColourOff);
    if (IsSet(mHoverTextColour))
        if (const auto colour = HoverTextColourFor(mToggled))
            GetHoverDrawable().SetTextColour(*colour);
    mActiveBackground = true;
    mBgOn = inBackground;
    if (mToggled)
    {
        GetBackground().SetColour(mBgOn);
        SetHoverFill(IsSet(mHoverActiveFill) ? mHoverActiveFill : mBgOn);
    }
    mActiveBorder = true;
    mBorderOn = inBorder;
    ApplyBorderColours(mToggled);
}

void Button::SetToggleAttributes(const ToggleAttributes& inAttributes)
{
    const std::pair<const char*, const std::string*> images[] = {
        {"img-on", &inAttributes.mImageOn},
        {"img-off", &inAttributes.mImageOff},
        {"img-hover-on", &inAttributes.mImageHoverOn},
        {"img-hover-off", &inAttributes.mImageHoverOff},
        {"img-disable", &inAttributes.mImageDisabled},
    };
    for (const auto& [name, path] : images)
        if (!path->empty() && !SetImageAttribute(name, *path, true))
            throw CException("Can't find image for button " + getName().toStdString(), "SetToggleAttributes", __LINE__);
    if (getWidth() <= 0 || getHeight() <= 0)
        if (const juce::Image on = GetImage("img-on"); on.isValid())
            setSize(on.getWidth(), on.getHeight());
    SetTriggerOnMouseDown(inAttributes.mTriggerOnMouseDown);

    mActiveTextColour = true;
    mTextColourOn = inAttributes.mActiveTextColour;
    SetTextColour(mToggled ? mTextColourOn : mTextColourOff);
    if (IsSet(mHoverTextColour))
        if (const auto colour = HoverTextColourFor(mToggled))
            GetHoverDrawable().SetTextColour(*colour);
    mHoverTextColour = inAttributes.mHoverTextColour;
    mHoverActiveTextColour = inAttributes.mHoverActiveTextColour;

    mActiveBackground = true;
    mBgOn = inAttributes.mActiveBackgroundColour;
    if (mToggled)
    {
        GetBackground().SetColour(mBgOn);
        SetHoverFill(IsSet(mHoverActiveFill) ? mHoverActiveFill : mBgOn);
    }

    mActiveBorder = true;
    mBorderOn = inAttributes.mActiveBorderColour;
    ApplyBorderColours(mToggled);
    mHoverBorderColour = inAttributes.mHoverBorderColour;
    mHoverActiveBorderColour = inAttributes.mHoverActiveBorderColour;

    mActiveText = inAttributes.mActiveText;
    if (mToggled)
        SetText(mActiveText);
    mActiveIconText = inAttributes.mActiveIconText;
    mRightClickOnly = inAttributes.mRightClickOnly;
    mLeftClickOnly = inAttributes.mLeftClickOnly;
    mHoverActiveFill = inAttributes.mHoverActiveFillColour;

    mGlowFollowsState = inAttributes.mGlowFollowsState;
    GetTextPart().SetGlow(mToggled);
    mHoverText = inAttributes.mHoverText;
    mEffectStates = inAttributes.mEffectStates;
}

IconAttributes Button::GetIconAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const auto fail = [&](const std::string& inText) { throw CException(inText, "GetIconAttribute", __LINE__); };
    IconAttributes record;
    record.mFontName = reader.Text("icon-font", record.mFontName);
    record.mFontSize = reader.Number("icon-fontsize", record.mFontSize);
    record.mIconText = reader.Text("icon-text");

    const bool hasMargin = reader.Has("icon-margin");
    const bool hasBefore = reader.Has("icon-margin-before");
    const bool hasAfter = reader.Has("icon-margin-after");
    const bool hasLayout = reader.Has("vertical-icon") || reader.Has("text-before-icon");
    if (reader.Has("icon-x") || reader.Has("icon-y") || reader.Has("icon-w") || reader.Has("icon-h"))
    {
        if (hasMargin || hasBefore || hasAfter || hasLayout)
            fail(reader.Tag() + ": icon-[x/y/w/h] incompatible with " + "icon-margin" + ", " + "vertical-icon" +
                 " and " + "text-before-icon" + ".");
        record.mAutomaticLayout = false;
        record.mBox = {reader.Number("icon-x", 0.0f), reader.Number("icon-y", 0.0f), reader.Number("icon-w", 0.0f),
                       reader.Number("icon-h", 0.0f)};
    }
    else
    {
        if (hasMargin)
        {
            if (hasBefore || hasAfter)
                fail(reader.Tag() + ": Can't set " + "icon-margin" + " if " + "icon-margin-before" + " or " +
                     "icon-margin-after" + " is set.");
            record.mMarginBefore = record.mMarginAfter = reader.Number("icon-margin", -1.0f);
            record.mMarginsNormalised = false;
        }
        else
        {
            if (hasBefore || hasAfter)
                record.mMarginsNormalised = false;
            record.mMarginBefore = reader.Number("icon-margin-before", record.mMarginBefore);
            record.mMarginAfter = reader.Number("icon-margin-after", record.mMarginAfter);
            record.mTextMarginAfter = reader.Number("text-margin-after", record.mTextMarginAfter);
        }
        record.mVertical = reader.StrictFlag("vertical-icon", false);
        record.mTextBeforeIcon = reader.StrictFlag("text-before-icon", false);
    }
    const float degrees = reader.Number("icon-rotation", 0.0f, 360.0f);
    record.mRotation = degrees * 0.017453294f;
    return record;
}

void Button::SetIconAttributes(const IconAttributes& inAttributes)
{
    mHasIcon = inAttributes.mHasIcon;
    mIconText = inAttributes.mIconText;
    mIconFontName = inAttributes.mFontName;
    mIconFont = inAttributes.mFont;
    mIconFontRatio = inAttributes.mFontSize;
    mIconBox = inAttributes.mBox;
    mIconMarginBefore = inAttributes.mMarginBefore;
    mIconMarginAfter = inAttributes.mMarginAfter;
    mTextMarginAfter = inAttributes.mTextMarginAfter;
    mVerticalIcon = inAttributes.mVertical;
    mTextBeforeIcon = inAttributes.mTextBeforeIcon;
    mMarginsNormalised = inAttributes.mMarginsNormalised;
    mAutomaticIconLayout = inAttributes.mAutomaticLayout;
    mIconRotation = inAttributes.mRotation;
    SetIconFont(mIconFontName);
    // The icon button's own look; the common attributes read afterwards replace any of it.
    SetRoundedCorners(kAllSides);
    SetHoverFill(juce::Colour(0x44FFFFFFu));
    GetBackground().SetColour(juce::Colour(0xFF000000u));
    SetDisableColour(juce::Colour(0x80FFFFFFu));
}

void Button::SetIconFont(const std::string& inName)
{
    mIconFontName = inName;
    if (!inName.empty())
        mIconFont = CSingleton<AFont>::GetInstance().GetFont(inName);
    const float height = mIconFontRatio > 0.0f ? mIconFontRatio : GetTextPart().GetScaledFont().getHeight();
    mIconFont.setHeight(ClampedFontHeight(height));
    UpdateIconLayout();
}

void Button::GetSwitchAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, SwitchAttributes& ioSwitch)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    ioSwitch.mEnabled = reader.Flag("switch", false);
    if (!ioSwitch.mEnabled)
        return;
    ioSwitch.mWidth = reader.Number("switch-w", 0.0f);
    ioSwitch.mHeight = reader.Number("switch-h", 0.0f);
    if (const auto colour = reader.Colour("switch-color"))
        ioSwitch.mColour = *colour;
    if (const auto colour = reader.Colour("switch-inactive-color"))
    {
        ioSwitch.mInactiveColour = *colour;
        ioSwitch.mHasInactiveColour = true;
    }
    const auto sides = [&](std::string_view inName, ADrawable::Sides& ioSides)
    {
        const std::string text = reader.Text(inName);
        if (!text.empty())
            ioSides = GetSidesFromAttribute(text, reader.Tag(), 2);
    };
    sides("switch-position", ioSwitch.mPosition);
    sides("switch-position-active", ioSwitch.mActivePosition);
    ioSwitch.mShadowRadius = reader.Number("switch-shadow-radius", 0.0f);
    if (ioSwitch.mShadowRadius > 0.0f)
    {
        ioSwitch.mShadowX = reader.Number("switch-shadow-x", 0.0f);
        ioSwitch.mShadowY = reader.Number("switch-shadow-y", 0.0f);
        if (const auto colour = reader.Colour("switch-shadow-color"))
            ioSwitch.mShadowColour = *colour;
    }
    ioSwitch.mBorderThickness = reader.Number("switch-border-thickness", 0.0f);
    if (ioSwitch.mBorderThickness > 0.0f)
        if (const auto colour = reader.Colour("switch-border-color"))
            ioSwitch.mBorderColour = *colour;
}

// ---- Attribute map ----

class ButtonAttributes
{
public:
    using Self = Button;

    static AttributesMap Build(const AttributesMap& inParent)
    {
        AttributesMap map("button", inParent);
        const auto def =
            [&map]<class T>(std::string_view inName, AttributeValue inDefault, auto inGet, void (*inSet)(Self&, T))
        {
            map.Def(inName, AttributeTypeOf<T>(), std::move(inDefault),
                    AttributesMap::WrapGetter<Self>(inGet, classic_function_tag{}),
                    AttributesMap::WrapSetter<Self, T>(inSet, classic_function_tag{}));
        };
        map.DefImage("img-on")
            .DefImage("img-off")
            .DefImage("img-disable")
            .DefImage("img-hover-on")
            .DefImage("img-hover-off");
        def(
            "monostable", false, [](const Self& inSelf) { return !inSelf.mToggleable; },
            +[](Self& ioSelf, bool inOn) { ioSelf.mToggleable = !inOn; });
        def(
            "istrigonmousedown", false, [](const Self& inSelf) { return inSelf.IsClickOnMouseDown(); },
            +[](Self& ioSelf, bool inOn) { ioSelf.SetTriggerOnMouseDown(inOn); });
        map.DefReadWrite("right-click-only", &Self::mRightClickOnly, false)
            .DefReadWrite("left-click-only", &Self::mLeftClickOnly, false);
        const juce::Colour none = NoButtonColour();
        def(
            "text-color-active", none, [](const Self& inSelf) { return inSelf.mTextColourOn; },
            +[](Self& ioSelf, juce::Colour inColour)
            {
                ioSelf.mActiveTextColour = true;
                ioSelf.mTextColourOn = inColour;
                ioSelf.ApplyTextColours(ioSelf.mToggled);
            });
        def(
            "text-active", "", [](const Self& inSelf) -> const std::string& { return inSelf.mActiveText; },
            +[](Self& ioSelf, std::string inText)
            {
                ioSelf.mActiveText = std::move(inText);
                if (ioSelf.mToggled)
                    ioSelf.SetText(ioSelf.mActiveText);
            });
        map.DefReadWrite("text-color-hover", &Self::mHoverTextColour, none)
            .DefReadWrite("text-color-hover-active", &Self::mHoverActiveTextColour, none);
        def(
            "bg-active-color", none, [](const Self& inSelf) { return inSelf.mBgOn; },
            +[](Self& ioSelf, juce::Colour inColour)
            {
                ioSelf.mActiveBackground = true;
                ioSelf.mBgOn = inColour;
                if (ioSelf.mToggled)
                {
                    ioSelf.GetBackground().SetColour(inColour);
                    ioSelf.SetHoverFill(IsSet(ioSelf.mHoverActiveFill) ? ioSelf.mHoverActiveFill : inColour);
                }
            });
        map.DefReadWrite("border-hover-color", &Self::mHoverBorderColour, none);
        def(
            "border-active-color", none, [](const Self& inSelf) { return inSelf.mBorderOn; },
            +[](Self& ioSelf, juce::Colour inColour)
            {
                ioSelf.mActiveBorder = true;
                ioSelf.mBorderOn = inColour;
                ioSelf.ApplyBorderColours(ioSelf.mToggled);
            });
        map.DefReadWrite("border-hover-active-color", &Self::mHoverActiveBorderColour, none)
            .DefReadWrite("hover-active-color", &Self::mHoverActiveFill, none)
            .DefReadWrite("hover-text", &Self::mHoverText, "")
            .DefReadWrite("is-icon", &Self::mHasIcon, false);
        def(
            "icon-text", "", [](const Self& inSelf) -> const std::string& { return inSelf.mIconText; },
            +[](Self& ioSelf, std::string inText)
            {
                ioSelf.mIconText = std::move(inText);
                ioSelf.IconTextChanged();
            });
        map.DefReadWrite("icon-text-active", &Self::mActiveIconText, "");
        def(
            "icon-font", "", [](const Self& inSelf) -> const std::string& { return inSelf.mIconFontName; },
            +[](Self& ioSelf, std::string inName) { ioSelf.SetIconFont(inName); });
        def(
            "icon-fontsize", 14.0f,
            [](const Self& inSelf)
            {
                const float width = static_cast<float>(inSelf.getWidth());
                return width > 0.0f ? width * inSelf.mIconFontRatio : inSelf.mIconFontRatio;
            },
            +[](Self& ioSelf, float inSize)
            {
                const float width = static_cast<float>(ioSelf.getWidth());
                ioSelf.mIconFontRatio = width > 0.0f ? inSize / width : inSize;
                ioSelf.UpdateIconLayout();
            });
        const auto margin = [&](std::string_view inName, float Self::*inMember)
        {
            map.Def(
                inName, AttributeType::Float, -1.0f,
                [inMember](const AttributesHolder& inHolder)
                {
                    const Self& self = AttributesMap::Cast<Self>(inHolder);
                    const float width = static_cast<float>(self.getWidth());
                    return AttributeValue(self.mMarginsNormalised && width > 0.0f ? width * (self.*inMember)
                                                                                  : self.*inMember);
                },
                [inMember](AttributesHolder& ioHolder, const AttributeValue& inValue)
                {
                    Self& self = AttributesMap::Cast<Self>(ioHolder);
                    const float value = AttributeCast<float>(inValue);
                    const float width = static_cast<float>(self.getWidth());
                    if (self.mMarginsNormalised && width > 0.0f)
                        self.*inMember = value / width;
                    else
                    {
                        self.*inMember = value;
                        self.mMarginsNormalised = false;
                    }
                    self.UpdateIconLayout();
                });
        };
        margin("icon-margin-before", &Self::mIconMarginBefore);
        margin("icon-margin-after", &Self::mIconMarginAfter);
        def(
            "vertical-icon", false, [](const Self& inSelf) { return inSelf.mVerticalIcon; },
            +[](Self& ioSelf, bool inOn)
            {
                ioSelf.mVerticalIcon = inOn;
                ioSelf.UpdateIconLayout();
            });
        def(
            "text-before-icon", false, [](const Self& inSelf) { return inSelf.mTextBeforeIcon; },
            +[](Self& ioSelf, bool inOn)
            {
                ioSelf.mTextBeforeIcon = inOn;
                ioSelf.UpdateIconLayout();
            });
        const auto knob = [&]<class T>(std::string_view inName, T SwitchAttributes::*inField, T inDefault)
        {
            map.Def(
                inName, AttributeTypeOf<T>(), AttributeValue(inDefault),
                [inField](const AttributesHolder& inHolder)
                { return AttributeValue(AttributesMap::Cast<Self>(inHolder).mSwitch.*inField); },
                [inField](AttributesHolder& ioHolder, const AttributeValue& inValue)
                { AttributesMap::Cast<Self>(ioHolder).mSwitch.*inField = AttributeCast<T>(inValue); });
        };
        knob("switch-inactive-color", &SwitchAttributes::mInactiveColour, none);
        knob("switch-border-thickness", &SwitchAttributes::mBorderThickness, 0.0f);
        knob("switch-border-color", &SwitchAttributes::mBorderColour, none);
        return map;
    }
};

const AttributesMap& Button::GetAttributesMap() const
{
    static const AttributesMap sMap = ButtonAttributes::Build(SmartComponent::GetAttributesMap());
    return sMap;
}

} // namespace Velmora::JuceVelmoraLib
