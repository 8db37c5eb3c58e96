#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/buttons/Buttons.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Velmora::JuceVelmoraLib {

void ButtonTimerReset::timerCallback()
{
    stopTimer();
    const int32_t steps = mStepsLeft;
    const int32_t total = std::max(StepCount(), 1);
    const float opacity = static_cast<float>(steps - 1) * mStartOpacity / static_cast<float>(total);
    mOwner.setAlpha(opacity);
    if (steps >= 2)
    {
        mStepsLeft = steps - 1;
        const int64_t remaining = static_cast<int64_t>(mResetMs) - 10 * static_cast<int64_t>(steps);
        startTimer(static_cast<int>(std::clamp<int64_t>(remaining, 1, 10)));
    }
    if (opacity < 0.5f)
    {
        mOwner.SetToggledButton(false);
        mOwner.setAlpha(1.0f);
    }
}

ButtonControlled::ButtonControlled(const std::string& inName, bool inToggleable,
                                   DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId)
    : Button(inName, inToggleable), IViewControlled(inGenerator, {inParamId}, this)
{
}

ButtonControlled::~ButtonControlled()
{
    mResetTimer.stopTimer();
}

void ButtonControlled::InitFromXML(const XmlNode& inNode, const std::string& inName,
                                   IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared,
                                   const ToggleAttributes& inToggle, const DeclarativeUI::SParameterAttribute& inParams,
                                   bool inInitParams)
{
    SetToggleAttributes(inToggle);
    const WidgetAttributeReader reader(inNode, ioShared);
    if (reader.Tag() == "icon-buttoncontrolled" || reader.Flag("is-icon", false))
        SetIconAttributes(GetIconAttribute(inNode, ioShared));
    if (reader.Flag("switch", false))
    {
        SwitchAttributes knob;
        GetSwitchAttribute(inNode, ioShared, knob);
        SetSwitchAttributes(knob);
    }
    SetButtonControlledAttributes(inNode, inName, ioShared);
    IViewControlled::InitFromXML(inNode, inName, ioShared, inParams, inInitParams);
    DeclarativeUI::AttachParameterSlots(*this, *this, inMidiManager, ioShared, inParams);
}

void ButtonControlled::SetButtonControlledAttributes(const XmlNode& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared)
{
    // The boolean conversion's messages name the button, as its other messages do.
    WidgetAttributeReader reader(inNode, ioShared);
    reader.WithLabel(inName);
    // The messages carry the line numbers they are known by.
    const auto fail = [](const std::string& inText, int inLine)
    { throw CException(inText, "SetButtonControlledAttributes", inLine); };
    const std::string who = "buttoncontrolled " + inName + ": ";

    // The state follows in InitAfterBuild: switched on here, the button would keep showing the
    // text the builder applies next, and would have no text of its own to show once off.
    mInvert = reader.StrictFlag("invert", mInvert);
    if (reader.Has("automatic-reset-ms"))
    {
        // std::stoi: a text that does not begin with a number throws its std::invalid_argument.
        mResetTimer.mResetMs = reader.StoNumber<int>("automatic-reset-ms", 0);
        if (ioShared.mRecordUsedTags)
            ioShared.mUsedTags.insert(reader.Tag() + "_automatic-reset-ms");
    }
    // A discrete index as a normalised value; only indices past the last are refused.
    const auto discrete = [&](const char* inAttribute, int inContinuousLine, int inRangeLine)
    {
        DeclarativeUI::IParameterController& controller = GetParamController();
        if (!controller.IsDiscrete())
            fail(who + "can't use " + inAttribute + " with non-discrete parameter " + controller.GetName(),
                 inContinuousLine);
        const int32_t count = controller.GetItemCount();
        const int32_t index = reader.Integer(inAttribute, 0);
        if (index >= count)
            fail(who + "using " + inAttribute + "=\"" + std::to_string(index) + "\" but param has " +
                     std::to_string(count) + " discrete values.",
                 inRangeLine);
        return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
    };
    const auto value = [&](const char* inPlain, const char* inDiscrete, float& ioValue, int inBothLine,
                           int inContinuousLine, int inRangeLine)
    {
        const bool plain = reader.Has(inPlain);
        const bool indexed = reader.Has(inDiscrete);
        if (plain && indexed)
            fail(who + inPlain + " and " + inDiscrete + " are exclusive.", inBothLine);
        if (plain)
            ioValue = reader.Number(inPlain, ioValue);
        else if (indexed)
            ioValue = discrete(inDiscrete, inContinuousLine, inRangeLine);
    };
    value("state-on-value", "state-on-discrete-value", mOnValue, 262, 269, 275);
    value("state-off-value", "state-off-discrete-value", mOffValue, 286, 293, 299);
    mMidiOnly = reader.StrictFlag("midi-only", mMidiOnly);
}

void ButtonControlled::UpdateFromParameter()
{
    DeclarativeUI::IParameterController& controller = GetParamController();
    const float value = std::clamp(controller.GetValue(), 0.0f, 1.0f);
    bool reading = value > 0.0f;
    if (controller.IsDiscrete())
    {
        const int32_t count = controller.GetItemCount();
        reading = DiscreteIndexOf(mOnValue, count) == DiscreteIndexOf(value, count);
    }
    if (reading != IsToggled())
        if (auto* signal = GetValueSignal())
            (*signal)(value);
    if (reading != mInvert)
    {
        SetToggledButton(true);
        mResetTimer.stopTimer();
        setAlpha(1.0f);
        return;
    }
    mResetTimer.stopTimer();
    mResetTimer.mStepsLeft = mResetTimer.StepCount();
    mResetTimer.mStartOpacity = IsToggled() ? 1.0f : 0.0f;
    if (mResetTimer.mResetMs <= 0)
    {
        SetToggledButton(false);
        return;
    }
    setAlpha(1.0f);
    mResetTimer.startTimer(std::min(mResetTimer.mResetMs, 10));
}

void ButtonControlled::ApplyStateToParameter()
{
    DeclarativeUI::IParameterController& controller = GetParamController();
    const bool on = IsToggled() != mInvert;
    const float value = on ? mOnValue : mOffValue;
    if (value == std::clamp(controller.GetValue(), 0.0f, 1.0f))
        return;
    if (!mMidiOnly)
    {
        controller.BeginEdit();
        SetValue(value, true);
        controller.EndEdit();
    }
    if (auto* signal = GetValueWithIdSignal())
        (*signal)(static_cast<int>(GetMainParamId()), IsToggled() ? mOnValue : mOffValue);
}

void ButtonControlled::SetToggled(bool inOn)
{
    Button::SetToggled(inOn);
    ++mStatesApplied;
    ApplyStateToParameter();
}

void ButtonControlled::InitAfterBuild()
{
    Button::InitAfterBuild();
    UpdateFromParameter();
}

void ButtonControlled::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    mMouseDownTaken = GetParamController().SelectForMidiLearn(IsPopupClick(inEvent), false);
    if (mMouseDownTaken)
        return;
    const uint32_t applied = mStatesApplied;
    if (IsClickOnMouseDown() && PassesClickFilter(inEvent))
        SetToggled(!IsToggled());
    SmartComponent::mouseDown(inEvent);
    if (IsClickOnMouseDown() && applied == mStatesApplied)
        ApplyStateToParameter();
}

void ButtonControlled::mouseUp(const juce::MouseEvent& inEvent)
{
    if ((!isEnabled() && !IsReactingToMouseWhenDisabled()) || mMouseDownTaken)
        return;
    const uint32_t applied = mStatesApplied;
    Button::mouseUp(inEvent);
    if (applied != mStatesApplied || (IsToggleable() && IsClickOnMouseDown()))
        return;
    if (GetPassAltClicks() && inEvent.mods.isAltDown())
        return;
    ApplyStateToParameter();
}

const AttributesMap& ButtonControlled::GetAttributesMap() const
{
    static const AttributesMap sMap("buttoncontrolled", Button::GetAttributesMap());
    return sMap;
}

} // namespace Velmora::JuceVelmoraLib
