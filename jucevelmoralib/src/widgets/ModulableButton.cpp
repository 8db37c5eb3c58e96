#include "jucevelmoralib/src/widgets/ModulableButton.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/ModulableButton.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr std::string_view kSource = VELMORA_LOCATION;
}

ModulableButton::ModulableButton(const std::string& inName, bool inToggleable,
                                 DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                 const std::vector<uint32_t>& inParamIds)
    : ButtonControlled(inName, inToggleable, inGenerator, inParamIds.empty() ? kNoParamId : inParamIds.front())
{
    if (inParamIds.size() > 1)
        InitParamControllers({inParamIds.begin() + 1, inParamIds.end()});
    RegisterSignal("HasModulation", DeclarativeUI::e_void_int, &mHasModulation);
}

ModulableButton::~ModulableButton() = default;

std::unique_ptr<ModulableButton> ModulableButton::Create(const XmlNode& inNode, const std::string& inName,
                                                         IMidiAssignmentManager* inMidiManager,
                                                         DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = params.mParamIds;
    if (ids.empty() && params.mParamId != kNoParamId)
        ids.push_back(params.mParamId);
    if (ids.size() < 2)
        throw CException("ModulableButton need a param for the on/off value and a param for the modulation.", kSource,
                         17);
    const ToggleAttributes toggle = GetToggleAttribute(inNode, ioShared);
    auto button =
        std::make_unique<ModulableButton>(inName, toggle.mToggleable, ioShared.GetParameterControllerGenerator(), ids);
    const auto& amount = button->GetParamControllerAt(kAmountIndex);
    if (!amount.IsDiscrete() || amount.GetItemCount() != 2)
        throw CException("ModulableButton: Mod Amount must be a On/Off parameter.", kSource, 21);
    if (ids.size() >= 3)
    {
        button->mHasFeedback = true;
        const auto& feedback = button->GetParamControllerAt(kFeedbackIndex);
        if (!feedback.IsDiscrete() || feedback.GetItemCount() != 4)
            throw CException("ModulableButton: Feedback param must have 4 discrete values: Off, Not Assigned Off, "
                             "Note Assigned On, and On.",
                             kSource, 27);
    }
    // The main parameter stays the first of the list.
    params.mParamId = ids[0];
    button->InitFromXML(inNode, inName, inMidiManager, ioShared, toggle, params, true);
    const WidgetAttributeReader reader(inNode, ioShared);
    if (const auto colour = reader.Colour("mod-color"))
        button->mModulationColour = *colour;
    for (const char* image : {"img-assigned-on", "img-assigned-off"})
        if (const std::string path = reader.Text(image); !path.empty())
            button->SetImageAttribute(image, path, true);
    return button;
}

void ModulableButton::ApplyEnabledRule()
{
    setEnabled(mModulationActive || mFeedbackState == 0 || mFeedbackState == 3);
}

void ModulableButton::SetModulationActive(bool inOn)
{
    if (mModulationActive == inOn)
        return;
    mModulationActive = inOn;
    OnParamChanged(AmountId());
    ApplyEnabledRule();
    repaint();
    if (!inOn)
        mHasModulation(0);
}

void ModulableButton::OnParamChanged(uint32_t inParamId)
{
    if (inParamId == AmountId() && inParamId != kNoParamId)
    {
        if (mModulationActive)
        {
            mHasModulation(IsAmountOn() ? 1 : 0);
            repaint();
        }
        return;
    }
    if (mHasFeedback && inParamId == GetParamIdFromIdx(kFeedbackIndex))
    {
        const int32_t state = GetParamControllerAt(kFeedbackIndex).GetIndex();
        if (state == mFeedbackState)
            return;
        mFeedbackState = state;
        ApplyEnabledRule();
        repaint();
        return;
    }
    ButtonControlled::OnParamChanged(inParamId);
}

void ModulableButton::ToggleAmount()
{
    DeclarativeUI::IParameterController& amount = GetParamControllerAt(kAmountIndex);
    amount.BeginEdit();
    amount.SetValue(true, amount.GetValue() > 0.0f ? 0.0f : 1.0f);
    amount.EndEdit();
}

void ModulableButton::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!mModulationActive)
    {
        mClickConsumed = false;
        ButtonControlled::mouseDown(inEvent);
        return;
    }
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    mClickConsumed = GetParamController().SelectForMidiLearn(IsPopupClick(inEvent), false);
    if (mClickConsumed)
        return;
    if (IsClickOnMouseDown())
        ToggleAmount();
    SmartComponent::mouseDown(inEvent);
}

void ModulableButton::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!mModulationActive)
    {
        ButtonControlled::mouseUp(inEvent);
        return;
    }
    if ((!isEnabled() && !IsReactingToMouseWhenDisabled()) || mClickConsumed)
        return;
    if (!IsClickOnMouseDown())
        ToggleAmount();
    SmartComponent::mouseUp(inEvent);
}

juce::Image ModulableButton::GetStateImage(bool inState) const
{
    if (mFeedbackState == 1)
        return GetImage("img-assigned-off");
    if (mFeedbackState == 2)
        return GetImage("img-assigned-on");
    return ButtonControlled::GetStateImage(inState);
}

void ModulableButton::PaintBackground(juce::Graphics& ioGraphics)
{
    const juce::Image image = GetStateImage(IsToggled());
    if (GetColourOverride() != NoButtonColour())
        GetNormalDrawable().FillWithColour(ioGraphics, GetColourOverride());
    Paint(ioGraphics, image);
    PaintDisabledOverlay(ioGraphics);
    if (mModulationActive && IsAmountOn())
    {
        GetNormalDrawable().FillWithColour(ioGraphics, mModulationColour);
        GetBorderPart().Paint(ioGraphics);
    }
    // Shown whatever the enabled state: an assign source disables the button.
    PaintLearnOverlay(ioGraphics, image);
}

void ModulableButton::GetParameterInfos(std::vector<DeclarativeUI::ParameterInfo>& outInfos)
{
    outInfos.clear();
    if (mFeedbackState == 1 || mFeedbackState == 2)
    {
        DeclarativeUI::ParameterInfo record;
        record.mParamId = GetMainParamId();
        // The name the button's tooltip shows in every state: its "param-tooltip-name" when set.
        record.mTitle = GetTooltipTitle();
        record.mText = mFeedbackState == 2 ? "On" : "Off";
        if (!mModulationActive)
            record.mText += " (Controlled by an ASSIGN source)";
        outInfos.push_back(std::move(record));
    }
    else
        ButtonControlled::GetParameterInfos(outInfos);
    if (mModulationActive)
    {
        DeclarativeUI::ParameterInfo record;
        record.mParamId = AmountId();
        record.mTitle = GetParamControllerAt(kAmountIndex).GetDisplayName();
        record.mText = IsAmountOn() ? "On" : "Off";
        outInfos.push_back(std::move(record));
    }
}

} // namespace Velmora::JuceVelmoraLib
