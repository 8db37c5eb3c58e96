#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <cmath>
#include <functional>
#include <set>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::e_void_double;
using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_void;

namespace {

constexpr const char* kSignalNames[] = {"ToggleStateChanged", "ToggleStateChangedInverted", "ToggleOn", "ToggleOff",
                                        "ToggleStatus",       "ToggleStatusInverted"};

bool IsSet(juce::Colour inColour)
{
    return inColour != NoButtonColour();
}

} // namespace

Button::Button(const std::string& inName, bool inToggleable) : ButtonBase(inName), mToggleable(inToggleable)
{
    SetPaintsOwnDisabledLook();
}

Button::~Button() = default;

// ---- State ----

void Button::SetToggled(bool inOn)
{
    SetToggledButton(inOn);
}

void Button::SetToggledButton(bool inOn)
{
    const bool changed = inOn != mToggled;
    if (changed)
    {
        ApplyEffectStates(inOn);
        SwapTexts(inOn);
    }
    ApplyToggleColours(inOn);
    if (mGlowFollowsState)
        GetTextPart().SetGlow(inOn);
    if (changed)
    {
        mToggled = inOn;
        EmitInt(kStateChanged, inOn ? 1 : 0);
        EmitInt(kStateChangedInverted, inOn ? 0 : 1);
        EmitVoid(inOn ? kOn : kOff);
        for (DeclarativeUI::ISmartComponentListener* listener :
             std::set<DeclarativeUI::ISmartComponentListener*>(GetListeners()))
            listener->onSmartComponentToggled(this);
        RepaintPaintArea();
    }
    EmitStatus();
}

void Button::EmitStatus()
{
    EmitInt(kStatus, mToggled ? 1 : 0);
    EmitInt(kStatusInverted, mToggled ? 0 : 1);
}

void Button::ApplyEffectStates(bool inOn)
{
    ComponentFXStack* stack = GetFXStack();
    if (stack == nullptr || mEffectStates.empty())
        return;
    const auto& effects = stack->GetEffects();
    for (size_t i = 0; i < mEffectStates.size() && i < effects.size(); ++i)
    {
        const bool flag = (inOn ? mEffectStates[i].second : mEffectStates[i].first) != 0;
        if (flag && flag != effects[i]->IsOn())
            effects[i]->DropCache();
        effects[i]->SetOn(flag);
    }
}

void Button::SwapTexts(bool inOn)
{
    const auto swapText = [&]
    {
        if (inOn)
        {
            mInactiveText = ADrawable::GetText();
            SetText(mActiveText);
        }
        else
        {
            SetText(mInactiveText);
        }
    };
    const auto swapIcon = [&]
    {
        if (inOn)
        {
            mInactiveIconText = mIconText;
            mIconText = mActiveIconText;
        }
        else
        {
            mIconText = mInactiveIconText;
        }
        IconTextChanged();
    };
    const bool active = !mActiveText.empty();
    const bool activeIcon = !mActiveIconText.empty();
    if (active && activeIcon)
    {
        swapText();
        if (mHasIcon)
            swapIcon();
    }
    else if (active && mHasIcon)
    {
        // The active text is the active glyph.
        if (inOn)
        {
            mInactiveText = mIconText;
            mIconText = mActiveText;
        }
        else
        {
            mIconText = mInactiveText;
        }
        IconTextChanged();
    }
    else if (active)
    {
        swapText();
    }
    else if (activeIcon && mHasIcon)
    {
        swapIcon();
    }
}

void Button::ShowIconTextOf(bool inOnState)
{
    if (!mToggled || !mHasIcon)
        return;
    // The same choice of texts as SwapTexts made when the button went on.
    const std::string* shown = nullptr;
    if (!mActiveIconText.empty())
        shown = inOnState ? &mActiveIconText : &mInactiveIconText;
    else if (!mActiveText.empty())
        shown = inOnState ? &mActiveText : &mInactiveText;
    if (shown == nullptr || *shown == mIconText || shown->empty())
        return;
    mIconText = *shown;
    IconTextChanged();
    repaint();
}

void Button::IconTextChanged()
{
    mHasIcon = !mIconText.empty();
    UpdateIconLayout();
}

std::optional<juce::Colour> Button::HoverTextColourFor(bool inState) const
{
    const bool enabled = isEnabled();
    if (IsSet(mHoverActiveTextColour) && enabled)
        return inState ? mHoverActiveTextColour : mHoverTextColour;
    if (inState && mActiveTextColour)
        return mTextColourOn;
    if (enabled)
        return mHoverTextColour;
    return std::nullopt;
}

void Button::ApplyToggleColours(bool inState)
{
    ApplyTextColours(inState);
    ApplyBorderColours(inState);
    if (mActiveBackground)
        ApplyBackground(inState);
}

void Button::ApplyTextColours(bool inState)
{
    if (mActiveTextColour)
        SetTextColour(inState ? mTextColourOn : mTextColourOff);
    if (IsSet(mHoverTextColour))
        if (const auto colour = HoverTextColourFor(inState))
            GetHoverDrawable().SetTextColour(*colour);
}

void Button::SetStateTextColour(bool inOn, juce::Colour inColour)
{
    (inOn ? mTextColourOn : mTextColourOff) = inColour;
    mActiveTextColour = true;
    ApplyTextColours(mToggled);
}

void Button::ApplyBorderColours(bool inState)
{
    if (mActiveBorder)
    {
        const juce::Colour colour = inState ? mBorderOn : mBorderOff;
        if (GetBorderPart().GetColour() != colour)
        {
            GetBorderPart().SetColour(colour);
            RepaintPaintArea();
        }
    }
    if (!IsSet(mHoverBorderColour))
        return;
    juce::Colour colour;
    if (IsSet(mHoverActiveBorderColour) && isEnabled())
        colour = inState ? mHoverActiveBorderColour : mHoverBorderColour;
    else if (inState && mActiveBorder)
        colour = mBorderOn;
    else if (isEnabled())
        colour = mHoverBorderColour;
    else
        return;
    if (GetHoverDrawable().GetBorderPart().GetColour() != colour)
    {
        GetHoverDrawable().GetBorderPart().SetColour(colour);
        RepaintPaintArea();
    }
}

void Button::ApplyBackground(bool inState)
{
    GetBackground().SetColour(inState ? mBgOn : mBgOff);
    if (!mHoverFillSaved)
    {
        // Only the hover look's own fill: one it inherits is the normal fill of the moment.
        mSavedHoverFill = GetHoverColour();
        mHoverFillSaved = true;
    }
    if (inState)
        SetHoverFill(IsSet(mHoverActiveFill) ? mHoverActiveFill : mBgOn);
    else
        SetHoverFill(mSavedHoverFill);
}

void Button::SetHoverFill(juce::Colour inColour)
{
    if (inColour == NoButtonColour())
    {
        GetHoverDrawable().GetBackground().ClearColour();
        SetRepaintsOnMouseActivity(false);
    }
    else
    {
        GetHoverDrawable().GetBackground().SetColour(inColour);
        SetRepaintsOnMouseActivity(true);
    }
}

juce::Image Button::GetStateImage(bool inState) const
{
    if (!isEnabled())
        if (juce::Image disabled = GetImage("img-disable"); disabled.isValid())
            return disabled;
    if (IsHovered())
        return GetImage(inState ? "img-hover-on" : "img-hover-off");
    return GetImage(inState ? "img-on" : "img-off");
}

std::string Button::CurrentImageAttributeName() const
{
    if (IsHovered())
        return mToggled ? "img-hover-on" : "img-hover-off";
    return mToggled ? "img-on" : "img-off";
}

JuceVelmoraLib::ADrawable* Button::GetCurrentDrawable()
{
    // A held momentary button keeps its normal look.
    if (!mToggleable && mToggled)
        return this;
    return SmartComponent::GetCurrentDrawable();
}

// ---- Build hooks ----

void Button::InitAfterBuild()
{
    mTextColourOff = ADrawable::GetTextColour();
    if (!IsSet(mTextColourOn))
        mTextColourOn = mTextColourOff;
    mBgOff = GetBackground().GetColour();
    if (!IsSet(mBgOn))
        mBgOn = mBgOff;
    mBorderOff = GetBorderPart().GetColour();
    if (!IsSet(mBorderOn))
        mBorderOn = mBorderOff;
    mSavedForeground = GetForeground().GetColour();
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    // A button built without a size keeps its pixel values until it has one.
    if (mHasIcon && width > 0.0f && height > 0.0f)
    {
        mIconFontRatio = (mIconFontRatio > 0.0f ? mIconFontRatio : GetTextPart().GetScaledFont().getHeight()) / width;
        if (!mAutomaticIconLayout)
        {
            const float x = mIconBox.getX() / width;
            const float y = mIconBox.getY() / height;
            const float w = mIconBox.getWidth() > 0.0f ? mIconBox.getWidth() / width : 1.0f - x;
            const float h = mIconBox.getHeight() > 0.0f ? mIconBox.getHeight() / height : 1.0f - y;
            mIconBox = {x, y, w, h};
        }
    }
    UpdateIconLayout();
}

void Button::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    EmitStatus();
}

void Button::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    UpdateIconLayout();
}

// ---- Mouse ----

bool Button::IsPopupClick(const juce::MouseEvent& inEvent)
{
    // The toolkit's popup test is the right button alone; ctrl-clicks count too.
    return inEvent.mods.isRightButtonDown() || inEvent.mods.isCtrlDown();
}

bool Button::PassesClickFilter(const juce::MouseEvent& inEvent) const
{
    const bool popup = IsPopupClick(inEvent);
    if (mRightClickOnly)
        return popup;
    if (mLeftClickOnly)
        return !popup;
    return true;
}

bool Button::IsClickTaken(const juce::MouseEvent& inEvent) const
{
    return (GetPassAltClicks() && inEvent.mods.isAltDown()) || (GetPassShiftClicks() && inEvent.mods.isShiftDown());
}

void Button::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    if (IsClickOnMouseDown() && PassesClickFilter(inEvent))
        SetToggled(!mToggled);
    SmartComponent::mouseDown(inEvent);
}

void Button::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    if (!mToggleable)
        SetToggled(false);
    // A release outside cancels the click, except for touches.
    if (!IsHovered() && !IsTouchInput(inEvent))
        return;
    if (IsClickOnMouseDown() || !mToggleable)
    {
        SmartComponent::mouseUp(inEvent);
        return;
    }
    if (!IsClickTaken(inEvent) && PassesClickFilter(inEvent))
        SetToggled(!mToggled);
    SmartComponent::mouseUp(inEvent);
}

void Button::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (IsSet(mToggled ? mHoverActiveTextColour : mHoverTextColour))
    {
        if (mActiveTextColour)
            SetTextColour(mToggled ? mTextColourOn : mTextColourOff);
        if (IsSet(mHoverTextColour))
            if (const auto colour = HoverTextColourFor(mToggled))
                GetHoverDrawable().SetTextColour(*colour);
        RepaintPaintArea();
    }
    if (IsSet(mToggled ? mHoverActiveBorderColour : mHoverBorderColour))
    {
        ApplyBorderColours(mToggled);
        RepaintPaintArea();
    }
    const juce::Image hoverOff = GetImage("img-hover-off");
    if ((hoverOff.isValid() && hoverOff != GetImage("img-off")) || HasSvgHoverImage())
        RepaintPaintArea();
    if (!mHoverText.empty())
    {
        GetHoverDrawable().SetText(mHoverText);
        RepaintPaintArea();
    }
    SmartComponent::mouseEnter(inEvent);
}

void Button::mouseExit(const juce::MouseEvent& inEvent)
{
    const bool hoverColours = IsSet(mToggled ? mHoverActiveTextColour : mHoverTextColour) ||
                              IsSet(mToggled ? mHoverActiveBorderColour : mHoverBorderColour);
    const bool hoverFill = IsSet(GetHoverColour());
    const juce::Image hoverOff = GetImage("img-hover-off");
    const bool hoverImage = (hoverOff.isValid() && hoverOff != GetImage("img-off")) || HasSvgHoverImage();
    if (hoverColours || hoverFill || hoverImage)
        RepaintPaintArea();
    if (!mHoverText.empty())
    {
        const std::string& text = mToggled ? mActiveText : mInactiveText;
        if (!text.empty())
            SetText(text);
        RepaintPaintArea();
    }
    SmartComponent::mouseExit(inEvent);
}

bool Button::hitTest(int inX, int inY)
{
    bool self = true;
    bool children = true;
    getInterceptsMouseClicks(self, children);
    bool hit = self;
    if (!self && children)
    {
        for (int i = getNumChildComponents(); --i >= 0;)
        {
            juce::Component* child = getChildComponent(i);
            if (child->isVisible() && child->getBounds().contains(inX, inY) &&
                child->hitTest(inX - child->getX(), inY - child->getY()))
            {
                hit = true;
                break;
            }
        }
    }
    if (!IsAlphaHitTested(*this))
        return hit;
    const juce::Image image = GetImage(mToggled ? "img-on" : "img-off");
    if (image.isValid())
    {
        if (getWidth() <= 0 || getHeight() <= 0)
            return false;
        const int x = static_cast<int>(static_cast<float>(inX) * image.getWidth() / getWidth());
        const int y = static_cast<int>(static_cast<float>(inY) * image.getHeight() / getHeight());
        return hit && image.getPixelAt(x, y).getFloatAlpha() >= AlphaHitTestThreshold(*this);
    }
    return hit && GetBackground().GetColour().getAlpha() != 0;
}

void Button::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!isEnabled() && !GetImageAttribute("img-disable").empty())
        return;
    if (!GetImageAttribute(CurrentImageAttributeName()).empty())
        return;
    GetForeground().SetColour(isEnabled() ? mSavedForeground : GetDisableColour());
    RepaintPaintArea();
}

std::unique_ptr<juce::AccessibilityHandler> Button::createAccessibilityHandler()
{
    return std::make_unique<ButtonAH>(*this);
}

// ---- Signals and slots ----

void Button::EmitInt(SignalIndex inIndex, int inValue)
{
    if (mIntSignals[inIndex] != nullptr)
        (*mIntSignals[inIndex])(inValue);
}

void Button::EmitVoid(SignalIndex inIndex)
{
    if (mVoidSignals[inIndex] != nullptr)
        (*mVoidSignals[inIndex])();
}

bool Button::RegisterSignalImpl(const std::string& inName)
{
    for (size_t i = 0; i < kSignalCount; ++i)
    {
        if (inName != kSignalNames[i])
            continue;
        // A signal asked for again is registered again, never replaced: the registry and the
        // connections made to it keep pointing at it.
        if (i == kOn || i == kOff)
        {
            if (mVoidSignals[i] == nullptr)
                mVoidSignals[i] = std::make_unique<boost::signals2::signal<void()>>();
            RegisterSignal(inName, e_void_void, mVoidSignals[i].get());
        }
        else
        {
            if (mIntSignals[i] == nullptr)
                mIntSignals[i] = std::make_unique<boost::signals2::signal<void(int)>>();
            RegisterSignal(inName, e_void_int, mIntSignals[i].get());
        }
        return true;
    }
    return SmartComponent::RegisterSignalImpl(inName);
}

const DeclarativeUI::SlotRow<Button> Button::kSlots[] = {
    {"SwitchOn", &Button::SwitchOn},
    {"SwitchOff", &Button::SwitchOff},
    {"InverseToggleState", &Button::InverseToggleState},
    {"ChangeToggleState", &Button::ChangeToggleState},
    {"ChangeToggleStateReversed", &Button::ChangeToggleStateReversed},
    {"ChangeToggleStateBasedOnMiddle", &Button::ChangeToggleStateBasedOnMiddle},
    {"SetSwitchColor", &Button::SetSwitchColor},
    {"SetTextInactive", &Button::SetTextInactive},
    {"SetTextActive", &Button::SetTextActive},
    {"SetTextColorInactive", &Button::SetTextColorInactive},
    {"SetTextColorActive", &Button::SetTextColorActive},
    {"SetTextColorHover", &Button::SetTextColorHover},
    {"SetBackgroundColorInactive", &Button::SetBackgroundColorInactive},
    {"SetBackgroundColorActive", &Button::SetBackgroundColorActive},
    {"SetBackgroundColorHover", &Button::SetBackgroundColorHover},
    {"SetBorderColorInactive", &Button::SetBorderColorInactive},
    {"SetBorderColorActive", &Button::SetBorderColorActive},
    {"SetIconText", &Button::SetIconText},
    {"DisplayHoverImage", &Button::DisplayHoverImage},
};

bool Button::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || SmartComponent::RegisterSlotImpl(inName);
}

// ---- Slots ----

void Button::SwitchOn()
{
    SetToggled(true);
}

void Button::SwitchOff()
{
    SetToggled(false);
}

void Button::InverseToggleState()
{
    SetToggled(!mToggled);
}

void Button::ChangeToggleState(int inValue)
{
    SetToggled(inValue != 0);
}

void Button::ChangeToggleStateReversed(int inValue)
{
    SetToggled(inValue == 0);
}

void Button::ChangeToggleStateBasedOnMiddle(double inValue)
{
    // Written so that a NaN switches on.
    SetToggled(!(inValue <= 0.5));
}

void Button::SetSwitchColor(const std::string& inText)
{
    mSwitch.mColour = DeclarativeUI::ColourFromSlotText(inText);
    RepaintPaintArea();
}

void Button::SetTextInactive(const std::string& inText)
{
    mInactiveText = inText;
    if (!mToggled)
        SetText(inText);
    RepaintPaintArea();
}

void Button::SetTextActive(const std::string& inText)
{
    mActiveText = inText;
    if (mToggled)
        SetText(inText);
    RepaintPaintArea();
}

void Button::SetTextColorInactive(const std::string& inText)
{
    SetStateTextColour(false, DeclarativeUI::ColourFromSlotText(inText));
    RepaintPaintArea();
}

void Button::SetTextColorActive(const std::string& inText)
{
    SetStateTextColour(true, DeclarativeUI::ColourFromSlotText(inText));
    RepaintPaintArea();
}

void Button::SetTextColorHover(const std::string& inText)
{
    mHoverTextColour = DeclarativeUI::ColourFromSlotText(inText);
    RepaintPaintArea();
}

void Button::SetBackgroundColorInactive(const std::string& inText)
{
    const juce::Colour colour = DeclarativeUI::ColourFromSlotText(inText);
    mBgOff = colour;
    mActiveBackground = true;
    if (!mToggled)
        GetBackground().SetColour(colour);
    RepaintPaintArea();
}

void Button::SetBackgroundColorActive(const std::string& inText)
{
    const juce::Colour colour = DeclarativeUI::ColourFromSlotText(inText);
    mBgOn = colour;
    mActiveBackground = true;
    if (mToggled)
    {
        GetBackground().SetColour(colour);
        SetHoverFill(IsSet(mHoverActiveFill) ? mHoverActiveFill : colour);
    }
    RepaintPaintArea();
}

void Button::SetBackgroundColorHover(const std::string& inText)
{
    const juce::Colour colour = DeclarativeUI::ColourFromSlotText(inText);
    SetHoverFill(colour);
    mSavedHoverFill = colour;
    mHoverFillSaved = true;
    RepaintPaintArea();
}

void Button::SetBorderColour(bool inOn, const std::string& inText)
{
    (inOn ? mBorderOn : mBorderOff) = DeclarativeUI::ColourFromSlotText(inText);
    mActiveBorder = true;
    ApplyBorderColours(mToggled);
    RepaintPaintArea();
}

void Button::SetBorderColorInactive(const std::string& inText)
{
    SetBorderColour(false, inText);
}

void Button::SetBorderColorActive(const std::string& inText)
{
    SetBorderColour(true, inText);
}

void Button::SetIconText(const std::string& inText)
{
    mIconText = inText;
    IconTextChanged();
    RepaintPaintArea();
}

void Button::DisplayHoverImage(int inValue)
{
    SimulateHover(inValue > 0);
    RepaintPaintArea();
}

} // namespace Velmora::JuceVelmoraLib
