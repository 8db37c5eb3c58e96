#pragma once

// The button bound to a parameter ("buttoncontrolled", "icon-buttoncontrolled"): its state shows
// the parameter, and each click writes the parameter inside its own edit gesture.

#include "jucevelmoralib/src/declarative/IParamButton.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <juce_events/juce_events.h>

#include <cstdint>

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;

class ButtonControlledAttributes
{
public:
    bool mInvert = false;
    float mOnValue = 1.0f;
    float mOffValue = 0.0f;
    bool mMidiOnly = false;
};

// Keeps the on look for a while after the parameter went off, fading in steps of about 10 ms, and
// shows off once the opacity falls below one half.
class ButtonTimerReset : public juce::Timer
{
public:
    explicit ButtonTimerReset(Button& inOwner) : mOwner(inOwner) {}
    void timerCallback() override;
    // ceil(reset time / 10), in 64 bits so that a reset time near the int limit does not overflow.
    int32_t StepCount() const noexcept
    {
        return mResetMs > 0 ? static_cast<int32_t>((static_cast<int64_t>(mResetMs) + 9) / 10) : 0;
    }

    Button& mOwner;
    int32_t mResetMs = 0;
    int32_t mStepsLeft = 0;
    float mStartOpacity = 0.0f;
};

class ButtonControlled : public Button,
                         public DeclarativeUI::IViewControlled,
                         public ButtonControlledAttributes,
                         public DeclarativeUI::IParamButton
{
public:
    ButtonControlled(const std::string& inName, bool inToggleable,
                     DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    ~ButtonControlled() override;

    static std::unique_ptr<ButtonControlled> Create(const XmlNode& inNode, const std::string& inName,
                                                    IMidiAssignmentManager* inMidiManager,
                                                    DeclarativeUI::SShared& ioShared)
    {
        return CreateAs<ButtonControlled>(inNode, inName, inMidiManager, ioShared);
    }
    // A button of a derived class made as "buttoncontrolled" is: its parameter, toggle look and
    // parameter-button attributes.
    template <class Widget>
    static std::unique_ptr<Widget> CreateAs(const XmlNode& inNode, const std::string& inName,
                                            IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared)
    {
        const DeclarativeUI::SParameterAttribute params =
            DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
        const ToggleAttributes toggle = GetToggleAttribute(inNode, ioShared);
        auto button = std::make_unique<Widget>(inName, toggle.mToggleable, ioShared.GetParameterControllerGenerator(),
                                               params.mParamId);
        button->InitFromXML(inNode, inName, inMidiManager, ioShared, toggle, params, true);
        return button;
    }
    void InitFromXML(const XmlNode& inNode, const std::string& inName, IMidiAssignmentManager* inMidiManager,
                     DeclarativeUI::SShared& ioShared, const ToggleAttributes& inToggle,
                     const DeclarativeUI::SParameterAttribute& inParams, bool inInitParams);
    void SetButtonControlledAttributes(const XmlNode& inNode, const std::string& inName,
                                       DeclarativeUI::SShared& ioShared);

    // The main parameter's value as the toggle state (through the Button's own setter).
    virtual void UpdateFromParameter();
    // The current state's value written to the parameter, one gesture per write.
    virtual void ApplyStateToParameter();

    void SetToggled(bool inOn) override;
    void InitAfterBuild() override;
    void OnParamChanged(uint32_t) override { UpdateFromParameter(); }
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    const AttributesMap& GetAttributesMap() const override;

    ButtonTimerReset& GetResetTimer() noexcept { return mResetTimer; }

    DeclarativeUI::SmartComponent& GetButtonComponent() noexcept override { return *this; }
    DeclarativeUI::IViewControlled& GetButtonView() noexcept override { return *this; }
    void SetOnValue(float inValue) noexcept override { mOnValue = inValue; }
    void SetOverrideColour(juce::Colour inColour) noexcept override { SetColourOverride(inColour); }

protected:
    DeclarativeUI::MidiAssignable* GetMainLearnRecord() override { return GetLearnRecord(GetMainParamId()); }

private:
    ButtonTimerReset mResetTimer{*this};
    bool mMouseDownTaken = false;
    // Counts the states set through SetToggled, each written already: a click that set one writes no
    // second time, which would overturn a value the parameter read back as the other state.
    uint32_t mStatesApplied = 0;
};

// The widgets reach the parameter views' index rule under their own namespace.
using DeclarativeUI::DiscreteIndexOf;

} // namespace Velmora::JuceVelmoraLib
