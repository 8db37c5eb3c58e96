#pragma once

// The features of the IButton compositions: a hover look kept over the button's children
// ("mousegroup"), a switch knob at one side per state ("toggle-switch") and an icon text placed
// beside the button's text ("icon"). The stepping feature ("increment") has a file of its own.

#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonComposer.h"

#include <array>
#include <memory>
#include <utility>

namespace Velmora::JuceVelmoraLib {

class WithMouseOverGroup : public ButtonFeature
{
public:
    // Forces the button's hover look while the mouse is over it or anything inside it.
    class MouseOverListener : public MouseEnterGroup
    {
    public:
        explicit MouseOverListener(IButton& ioButton) : MouseEnterGroup(ioButton), mButton(ioButton) {}
        void OnMouseEnterGroup(const juce::MouseEvent&) override { mButton.SimulateHover(true); }
        void OnMouseExitGroup(const juce::MouseEvent&) override { mButton.SimulateHover(false); }

    private:
        IButton& mButton;
    };

    // A new listener replaces any earlier one.
    void SetAttributes(const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
                       DeclarativeUI::SShared& ioShared);
    MouseOverListener* GetListener() const noexcept { return mListener.get(); }

private:
    std::unique_ptr<MouseOverListener> mListener;
};

class WithToggleSwitch : public ButtonFeature
{
public:
    static constexpr const char* kPrefixes[kLookCount] = {
        "switch-",        "switch-hover-",        "switch-disable-",
        "switch-active-", "switch-hover-active-", "switch-disable-active-"};

    WithToggleSwitch();
    void SetAttributes(const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
                       DeclarativeUI::SShared& ioShared);
    void Layout();
    void Paint(juce::Graphics& ioGraphics);
    static void AddAttributesToMap(AttributesMap& ioMap);

    // Whether the drawable is one of the knobs or one of their parts.
    bool OwnsLook(const IDrawable& inDrawable) const noexcept;

    ADrawable& GetKnob(Look inLook) noexcept { return mKnobs[inLook]; }
    // The knob drawable of the button's current look.
    ADrawable& GetCurrentKnob();
    ADrawable::Sides GetOffSide() const noexcept { return mOffSide; }
    ADrawable::Sides GetOnSide() const noexcept { return mOnSide; }
    const DropShadowEffect& GetKnobShadow() const noexcept { return mShadow; }

private:
    void PlaceKnob(ADrawable& ioKnob, ADrawable::Sides inSide);

    std::array<ADrawable, kLookCount> mKnobs;
    ADrawable::Sides mOffSide = ADrawable::kLeft;
    ADrawable::Sides mOnSide = ADrawable::kRight;
    DropShadowEffect mShadow;
};

// Where the icon and the text go on a side of a W × H button: one block centred along the side's
// axis, the padding between them, the text cut to its measured size. On no single side, the
// measured rectangles themselves.
std::pair<juce::Rectangle<float>, juce::Rectangle<float>> PlaceIconAndText(ADrawable::Sides inSide, float inWidth,
                                                                           float inHeight,
                                                                           juce::Rectangle<float> inIcon,
                                                                           juce::Rectangle<float> inText,
                                                                           float inPadding);

class WithIcon : public ButtonFeature
{
public:
    static constexpr const char* kPrefixes[kLookCount] = {"icon-",        "icon-hover-",        "icon-disable-",
                                                          "icon-active-", "icon-hover-active-", "icon-disable-active-"};

    WithIcon();
    void SetAttributes(const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
                       DeclarativeUI::SShared& ioShared);
    // Before each paint: the linked colour and the automatic placement.
    void BeforePaint();
    void Paint(juce::Graphics& ioGraphics);
    static void AddAttributesToMap(AttributesMap& ioMap);

    bool OwnsLook(const IDrawable& inDrawable) const noexcept;

    TextDrawable& GetIcon(Look inLook) noexcept { return mIcons[inLook]; }
    TextDrawable& GetCurrentIcon();
    ADrawable::Sides GetAutoPosition() const noexcept { return mAutoPosition; }
    float GetPadding() const noexcept { return mPadding; }
    bool AreColoursLinked() const noexcept { return mLinkedColours; }

private:
    bool mLinkedColours = true;
    ADrawable::Sides mAutoPosition = ADrawable::kLeft;
    float mPadding = 10.0f;
    std::array<TextDrawable, kLookCount> mIcons;
};

} // namespace Velmora::JuceVelmoraLib
