#pragma once

// The declarative on/off button ("ibutton"): looks per state from drawables and background images,
// optionally bound to one parameter whose two values stand for its two states. Each write is one
// edit gesture on the main parameter. Message thread only.

#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IButton : public DeclarativeUI::ButtonBase, public DeclarativeUI::IViewControlled
{
public:
    using XmlNode = rapidxml::xml_node<>;

    // Without a parameter: no generator and an empty list.
    IButton(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
            const std::vector<uint32_t>& inParamIds);
    ~IButton() override;

    bool HasParameter() const noexcept { return !GetParamSlots().empty(); }
    bool IsToggled() const override { return mToggled; }
    void SetToggled(bool inOn) override;
    // The bound parameter changed: the state becomes what it reads.
    virtual void UpdateFromParam(uint32_t inParamId);
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    // The value written for a state: the active one when the state differs from invert.
    virtual float GetValueForState(bool inState);
    // Whether the parameter holds the active value (the opposite when inverted); discrete
    // parameters compare indices.
    virtual bool GetStateFromParameter(uint32_t inParamId);

    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;
    // A bound button shows its parameter from the start, not only from its first change.
    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;

    void paint(juce::Graphics& ioGraphics) override;
    // Switches the effects by state before they paint.
    virtual void ApplyEffectSwitches();
    void PaintBackground(juce::Graphics& ioGraphics) override;
    ADrawable* GetCurrentDrawable() override;
    std::string GetBackgroundImageAttributeName() const override;

    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    const AttributesMap& GetAttributesMap() const override;

    bool IsMonostable() const noexcept { return mMonostable; }
    void SetMonostable(bool inOn) noexcept { mMonostable = inOn; }
    bool IsTriggeredOnMouseDown() const noexcept { return mTriggerOnMouseDown; }
    void SetTriggeredOnMouseDown(bool inOn)
    {
        mTriggerOnMouseDown = inOn;
        SetClickOnMouseDown(inOn);
    }
    float GetActiveValue() const noexcept { return mActiveValue; }
    float GetInactiveValue() const noexcept { return mInactiveValue; }
    bool IsInverted() const noexcept { return mInvert; }
    ADrawable& GetActiveDrawable() noexcept { return mActive; }
    ADrawable& GetHoverActiveDrawable() noexcept { return mHoverActive; }
    ADrawable& GetDisableActiveDrawable() noexcept { return mDisableActive; }
    const std::vector<uint8_t>& GetEffectSwitches(bool inState) const noexcept { return inState ? mFxOn : mFxOff; }

private:
    friend class IButtonAttributes;

    bool ReactsToMouse() const { return isEnabled() || IsReactingToMouseWhenDisabled(); }
    void Emit(bool inWithState);

    bool mMonostable = false;
    bool mToggled = false;
    bool mPressTaken = false;
    float mActiveValue = 1.0f;
    float mInactiveValue = 0.0f;
    bool mInvert = false;
    // The indices of the two values on a discrete parameter (negative: the value itself is compared).
    int32_t mActiveIndex = -1;
    int32_t mInactiveIndex = -1;
    ADrawable mActive;
    ADrawable mHoverActive;
    ADrawable mDisableActive;
    std::vector<uint8_t> mFxOff;
    std::vector<uint8_t> mFxOn;
    std::unique_ptr<boost::signals2::signal<void()>> mToggledOn;
    std::unique_ptr<boost::signals2::signal<void()>> mToggledOff;
    std::unique_ptr<boost::signals2::signal<void(int)>> mStateChanged;
    bool mUpdatingFromParam = false;
    bool mTriggerOnMouseDown = false;
};

} // namespace Velmora::JuceVelmoraLib
