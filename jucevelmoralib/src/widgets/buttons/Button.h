#pragma once

// The clickable button of the GUI description ("button", "icon-button"): image, text, toggle, icon
// glyph and switch-knob looks over one on/off state, with six state signals and nineteen slots.
// Many widgets derive from it. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// Transparent white: the value that stands for "no colour given" throughout the buttons.
inline juce::Colour NoButtonColour()
{
    return juce::Colour(0x00FFFFFFu);
}

// A switch knob's top-left corner on a side of a W × H area: inset by the same margin from the
// nearest edges; any value but one side puts it at the origin.
juce::Point<float> KnobCorner(ADrawable::Sides inSide, float inWidth, float inHeight, float inKnobWidth,
                              float inKnobHeight);

struct ToggleAttributes
{
    std::string mImageOn;
    std::string mImageHoverOn;
    std::string mImageOff;
    std::string mImageDisabled;
    std::string mImageHoverOff;
    bool mToggleable = true;
    bool mTriggerOnMouseDown = false;
    bool mRightClickOnly = false;
    bool mLeftClickOnly = false;
    juce::Colour mActiveTextColour = NoButtonColour();
    juce::Colour mHoverTextColour = NoButtonColour();
    juce::Colour mHoverActiveTextColour = NoButtonColour();
    juce::Colour mActiveBackgroundColour = NoButtonColour();
    juce::Colour mActiveBorderColour = NoButtonColour();
    juce::Colour mHoverBorderColour = NoButtonColour();
    juce::Colour mHoverActiveBorderColour = NoButtonColour();
    juce::Colour mHoverActiveFillColour = NoButtonColour();
    std::string mActiveText;
    std::string mActiveIconText;
    std::string mHoverText;
    bool mGlowFollowsState = false;
    // Per effect of the effect stack: (on while off, on while on).
    std::vector<std::pair<uint8_t, uint8_t>> mEffectStates;
};

struct IconAttributes
{
    bool mHasIcon = true;
    std::string mIconText;
    std::string mFontName = "fontawesome-webfont.ttf";
    juce::Font mFont{14.0f};
    float mFontSize = 0.0f;
    juce::Rectangle<float> mBox;
    float mMarginBefore = -1.0f;
    float mMarginAfter = -1.0f;
    float mTextMarginAfter = 0.0f;
    bool mVertical = false;
    bool mTextBeforeIcon = false;
    bool mMarginsNormalised = true;
    bool mAutomaticLayout = true;
    float mRotation = 0.0f; // radians
};

struct SwitchAttributes
{
    bool mEnabled = false;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    juce::Colour mColour = NoButtonColour();
    juce::Colour mInactiveColour = NoButtonColour();
    bool mHasInactiveColour = false;
    ADrawable::Sides mPosition = ADrawable::kLeft;
    ADrawable::Sides mActivePosition = ADrawable::kRight;
    float mShadowRadius = 0.0f;
    juce::Colour mShadowColour{0x80000000u};
    float mShadowX = 0.0f;
    float mShadowY = 0.0f;
    float mBorderThickness = 0.0f;
    juce::Colour mBorderColour = NoButtonColour();
};

class Button : public DeclarativeUI::ButtonBase
{
public:
    using XmlNode = rapidxml::xml_node<>;

    Button(const std::string& inName, bool inToggleable);
    ~Button() override;

    // The creator of "button" and "icon-button".
    static std::unique_ptr<Button> Create(const XmlNode& inNode, const std::string& inName,
                                          DeclarativeUI::SShared& ioShared);
    static ToggleAttributes GetToggleAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    static IconAttributes GetIconAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // Fills a record whose defaults the caller chose.
    static void GetSwitchAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, SwitchAttributes& ioSwitch);
    void SetToggleAttributes(const ToggleAttributes& inAttributes);
    void SetIconAttributes(const IconAttributes& inAttributes);
    void SetSwitchAttributes(const SwitchAttributes& inSwitch) { mSwitch = inSwitch; }
    // The icon (always with inIconTag, else when "is-icon" is true) and the switch knob ("switch"),
    // as every button-derived creator applies them.
    void ApplyIconAndSwitchAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, bool inIconTag);

    // State.
    bool IsToggled() const override { return mToggled; }
    void SetToggled(bool inOn) override;
    bool IsToggleable() const noexcept { return mToggleable; }
    void SetToggleable(bool inOn) noexcept { mToggleable = inOn; }
    // The bitmap of the current look for a state: disabled, hovered, else plain; null when missing.
    virtual juce::Image GetStateImage(bool inState) const;
    void ApplyBorderColours(bool inState);
    // The text, border and (with an active background) background colours of a toggle state.
    void ApplyToggleColours(bool inState);
    // The text colour of one toggle state; the colour of the current state is applied again.
    void SetStateTextColour(bool inOn, juce::Colour inColour);
    // The hover look's text colour, applied from the next hover or state change; transparent
    // white (none) leaves the hover look's own colour.
    void SetHoverTextColour(juce::Colour inColour) noexcept { mHoverTextColour = inColour; }

    // Painting and layout.
    void Paint(juce::Graphics& ioGraphics, const juce::Image& inStateImage);
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void PaintDisabledOverlay(juce::Graphics& ioGraphics) override;
    // The main parameter's MIDI-learn overlay over the state image's opaque pixels, or over the
    // whole bounds when the image is missing or fully transparent.
    void PaintLearnOverlay(juce::Graphics& ioGraphics, const juce::Image& inStateImage);
    void LayoutChildren() override;
    ADrawable* GetCurrentDrawable() override;
    void UpdateIconLayout();
    void SetIconFont(const std::string& inName);
    bool HasSvgHoverImage() const;
    // The switch knob's rectangle for a state, in pixels.
    juce::Rectangle<float> GetSwitchKnobBounds(bool inState) const;

    // Build hooks.
    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    // Mouse.
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void enablementChanged() override;
    // Whether a click passes the right-click-only and left-click-only filters; a popup click is the
    // right button or ctrl.
    bool PassesClickFilter(const juce::MouseEvent& inEvent) const;
    static bool IsPopupClick(const juce::MouseEvent& inEvent);
    // Whether the event comes from a touch source (a seam: tests cannot make touch sources).
    virtual bool IsTouchInput(const juce::MouseEvent& inEvent) const { return inEvent.source.isTouch(); }
    // Set while a component-selection listener (alt) or the developer tools (shift) take such clicks.
    // The trigger-on-mouse-down flag, kept here too: the component keeps its own unreadable.
    void SetTriggerOnMouseDown(bool inOn)
    {
        mTriggerOnMouseDown = inOn;
        SetClickOnMouseDown(inOn);
    }
    bool IsClickOnMouseDown() const noexcept { return mTriggerOnMouseDown; }

    class ButtonAH : public SmartComponentAH
    {
    public:
        explicit ButtonAH(Button& inButton) : SmartComponentAH(inButton, juce::AccessibilityRole::button) {}
    };
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Signals and slots.
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;

    const AttributesMap& GetAttributesMap() const override;

    // Read access for owners and tests.
    bool HasIcon() const noexcept { return mHasIcon; }
    const std::string& GetIconText() const noexcept { return mIconText; }
    const juce::Font& GetIconFont() const noexcept { return mIconFont; }
    float GetIconFontRatio() const noexcept { return mIconFontRatio; }
    juce::Rectangle<float> GetIconBox() const noexcept { return mIconBox; }
    std::pair<float, float> GetIconMargins() const noexcept { return {mIconMarginBefore, mIconMarginAfter}; }
    float GetIconRotation() const noexcept { return mIconRotation; }
    const SwitchAttributes& GetSwitch() const noexcept { return mSwitch; }
    juce::Colour GetTextColour(bool inState) const noexcept { return inState ? mTextColourOn : mTextColourOff; }
    juce::Colour GetBackgroundColour(bool inState) const noexcept { return inState ? mBgOn : mBgOff; }
    juce::Colour GetBorderColour(bool inState) const noexcept { return inState ? mBorderOn : mBorderOff; }
    const std::string& GetActiveText() const noexcept { return mActiveText; }
    const std::string& GetInactiveText() const noexcept { return mInactiveText; }
    const std::vector<std::pair<uint8_t, uint8_t>>& GetEffectStates() const noexcept { return mEffectStates; }

    // A fill another object puts under the button's look (the modulation manager's assignment
    // colour); transparent white clears it.
    void SetColourOverride(juce::Colour inColour) noexcept { mColourOverride = inColour; }
    juce::Colour GetColourOverride() const noexcept { return mColourOverride; }

protected:
    // The main parameter's MIDI-learn record while it may show; buttons without parameters have none.
    virtual DeclarativeUI::MidiAssignable* GetMainLearnRecord() { return nullptr; }
    // The Button's own state change, which derived classes call to change the look without their
    // own side effects.
    void SetToggledButton(bool inOn);
    bool IsClickTaken(const juce::MouseEvent& inEvent) const;
    // The hover drawable's text colour for a state; none when the rule leaves it.
    std::optional<juce::Colour> HoverTextColourFor(bool inState) const;
    void ApplyTextColours(bool inState);
    void ApplyBackground(bool inState);
    void EmitStatus();
    // The hover look's fill; transparent white clears it and stops the repaints on mouse activity.
    void SetHoverFill(juce::Colour inColour);
    // While on, shows the icon text of the off state (false) or of the on state (true); the texts the
    // toggle swaps stay as they are. Off, nothing changes.
    void ShowIconTextOf(bool inOnState);
    // The on-state text, background and border colours, applied to the current look; the rest of the
    // toggle attributes (texts, images, click filters) stays as it is.
    void SetOnStateColours(juce::Colour inText, juce::Colour inBackground, juce::Colour inBorder);

private:
    // Slots, registered when a connection first asks for them.
    void SwitchOn();
    void SwitchOff();
    void InverseToggleState();
    void ChangeToggleState(int inValue);
    void ChangeToggleStateReversed(int inValue);
    void ChangeToggleStateBasedOnMiddle(double inValue);
    void SetSwitchColor(const std::string& inText);
    void SetTextInactive(const std::string& inText);
    void SetTextActive(const std::string& inText);
    void SetTextColorInactive(const std::string& inText);
    void SetTextColorActive(const std::string& inText);
    void SetTextColorHover(const std::string& inText);
    void SetBackgroundColorInactive(const std::string& inText);
    void SetBackgroundColorActive(const std::string& inText);
    void SetBackgroundColorHover(const std::string& inText);
    void SetBorderColour(bool inOn, const std::string& inText);
    void SetBorderColorInactive(const std::string& inText);
    void SetBorderColorActive(const std::string& inText);
    void SetIconText(const std::string& inText);
    void DisplayHoverImage(int inValue);

    static const DeclarativeUI::SlotRow<Button> kSlots[];

    juce::Colour mColourOverride = NoButtonColour();

    friend class ButtonAttributes;
    friend class ButtonTimerReset;

    enum SignalIndex : size_t
    {
        kStateChanged,
        kStateChangedInverted,
        kOn,
        kOff,
        kStatus,
        kStatusInverted,
        kSignalCount,
    };
    void EmitInt(SignalIndex inIndex, int inValue);
    void EmitVoid(SignalIndex inIndex);
    void SwapTexts(bool inOn);
    void ApplyEffectStates(bool inOn);
    void IconTextChanged();
    void PaintIcon(juce::Graphics& ioGraphics);
    void PaintSwitch(juce::Graphics& ioGraphics);
    std::string CurrentImageAttributeName() const;

    bool mToggleable;
    bool mToggled = false;
    bool mRightClickOnly = false;
    bool mLeftClickOnly = false;
    bool mActiveTextColour = false;
    juce::Colour mTextColourOff = NoButtonColour();
    juce::Colour mTextColourOn = NoButtonColour();
    juce::Colour mHoverTextColour = NoButtonColour();
    juce::Colour mHoverActiveTextColour = NoButtonColour();
    bool mActiveBackground = false;
    bool mActiveBorder = false;
    juce::Colour mBgOn = NoButtonColour();
    juce::Colour mBgOff{0u};
    juce::Colour mSavedForeground{0u};
    juce::Colour mBorderOn = NoButtonColour();
    juce::Colour mBorderOff{0u};
    juce::Colour mHoverBorderColour = NoButtonColour();
    juce::Colour mHoverActiveBorderColour = NoButtonColour();
    juce::Colour mSavedHoverFill = NoButtonColour();
    bool mHoverFillSaved = false;
    juce::Colour mHoverActiveFill = NoButtonColour();
    std::string mActiveText;
    std::string mInactiveText;
    std::string mActiveIconText;
    std::string mInactiveIconText;
    std::string mHoverText;
    bool mGlowFollowsState = false;
    bool mHasIcon = false;
    std::string mIconText;
    std::string mIconFontName;
    juce::Font mIconFont{14.0f};
    float mIconFontRatio = 0.0f;
    juce::Rectangle<float> mIconBox;
    float mIconMarginBefore = -1.0f;
    float mIconMarginAfter = -1.0f;
    float mTextMarginAfter = 0.0f;
    bool mVerticalIcon = false;
    bool mTextBeforeIcon = false;
    bool mMarginsNormalised = true;
    bool mAutomaticIconLayout = true;
    float mIconRotation = 0.0f;
    bool mIconFontFollowsWidth = true;
    SwitchAttributes mSwitch;
    std::vector<std::pair<uint8_t, uint8_t>> mEffectStates;
    bool mTriggerOnMouseDown = false;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIntSignals[kSignalCount];
    std::unique_ptr<boost::signals2::signal<void()>> mVoidSignals[kSignalCount];
};

} // namespace Velmora::JuceVelmoraLib
