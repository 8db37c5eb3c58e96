#include "jucevelmoralib/src/widgets/buttons/CircularButton.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/src/widgets/buttons/Buttons.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <functional>
#include <string>

namespace Velmora::JuceVelmoraLib {

CircularButton::CircularButton(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                               uint32_t inParamId)
    : Button(inName, false), IViewControlled(inGenerator, {inParamId}, this)
{
}

CircularButton::~CircularButton() = default;

std::unique_ptr<CircularButton> CircularButton::Create(const XmlNode& inNode, const std::string& inName,
                                                       IMidiAssignmentManager* inMidiManager,
                                                       DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const ToggleAttributes toggle = GetToggleAttribute(inNode, ioShared);
    const WidgetAttributeReader reader(inNode, ioShared);
    const int32_t step = reader.Integer("step", 1);
    const bool wrap = reader.Flag("wrap", true);
    std::unordered_set<int32_t> skipped;
    if (reader.Has("values-skipped"))
    {
        const std::string text = reader.Text("values-skipped");
        size_t start = 0;
        while (start <= text.size())
        {
            const size_t comma = std::min(text.find(',', start), text.size());
            // std::stoi: a piece that does not begin with an integer throws its std::invalid_argument.
            skipped.insert(CNumber<int32_t>::Sto(std::string_view(text).substr(start, comma - start)));
            start = comma + 1;
        }
    }
    auto button = std::make_unique<CircularButton>(inName, ioShared.GetParameterControllerGenerator(), params.mParamId);
    button->mStep = step;
    button->mWrap = wrap;
    button->mSkipped = std::move(skipped);
    if (static_cast<int64_t>(button->mSkipped.size()) >= button->GetParamController().GetItemCount())
        throw CException("[CircularButton] You should not skip as many values as the number of discrete values of "
                         "the parameter controlled",
                         "CircularButton", 32);
    button->SetToggleAttributes(toggle);
    button->IViewControlled::InitFromXML(inNode, inName, ioShared, params, true);
    DeclarativeUI::AttachParameterSlots(*button, *button, inMidiManager, ioShared, params);
    return button;
}

void CircularButton::StepValue()
{
    DeclarativeUI::IParameterController& controller = GetParamController();
    const int64_t count = controller.GetItemCount();
    if (count < 1)
    {
        VLOG("param", CLog::kError, "Parameter is not discrete for circular button");
        return;
    }
    const int64_t index = DiscreteIndexOf(std::clamp(controller.GetValue(), 0.0f, 1.0f), static_cast<int32_t>(count));
    const auto next = [&](int64_t inTarget)
    { return mWrap ? ((inTarget % count) + count) % count : std::clamp<int64_t>(inTarget, 0, count - 1); };
    int64_t target = next(index + mStep);
    if (!mSkipped.empty() && mSkipped.count(static_cast<int32_t>(target)) != 0)
    {
        const int64_t direction = mStep > 0 ? 1 : -1;
        // At most one pass over the values: when every candidate is skipped, nothing is written
        // (also at the end of the range without wrap).
        bool found = false;
        for (int64_t tries = 1; tries < count; ++tries)
        {
            const int64_t previous = target;
            target = next(target + direction);
            if (mSkipped.count(static_cast<int32_t>(target)) == 0)
            {
                found = true;
                break;
            }
            if (!mWrap && target == previous)
                break;
        }
        if (!found)
            return;
    }
    const float value = count > 1 ? static_cast<float>(target) / static_cast<float>(count - 1) : 0.0f;
    controller.BeginEdit();
    SetValue(value, true);
    controller.EndEdit();
    if (auto* signal = GetValueWithIdSignal())
    {
        (*signal)(static_cast<int>(GetMainParamId()), value);
    }
}

void CircularButton::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    mMouseDownTaken = GetParamController().SelectForMidiLearn(IsPopupClick(inEvent), false);
    if (mMouseDownTaken)
        return;
    SetToggledButton(true);
    if (IsClickOnMouseDown())
        StepValue();
    SmartComponent::mouseDown(inEvent);
}

void CircularButton::mouseUp(const juce::MouseEvent& inEvent)
{
    if ((!isEnabled() && !IsReactingToMouseWhenDisabled()) || mMouseDownTaken)
        return;
    SetToggledButton(false);
    if (!IsClickOnMouseDown() && !(GetPassAltClicks() && inEvent.mods.isAltDown()))
        StepValue();
    SmartComponent::mouseUp(inEvent);
}

bool CircularButton::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "SetValueSkipped")
        return Button::RegisterSlotImpl(inName);
    RegisterSlot(inName, DeclarativeUI::e_void_int_int,
                 std::function<void(int, int)>(
                     [this](int inIndex, int inFlag)
                     {
                         if (inFlag == 1)
                             mSkipped.insert(inIndex);
                         else
                             mSkipped.erase(inIndex);
                     }));
    return true;
}

} // namespace Velmora::JuceVelmoraLib
