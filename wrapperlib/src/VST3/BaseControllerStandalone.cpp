// The conversation with the stand-alone application that can host the plug-in, the mono switches,
// and the controller's small queries.

#include "VST3/BaseController.h"

#include "GUI/JucedViewComp.h"
#include "Midi/OutputHWManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentTable.h"
#include "Params/ParamDescriptor.h"
#include "Remote/RemoteController.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/mapping/MappingDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kFirstStartPopup = "First Start MessagePopup";

std::string TextOf(const void* inData)
{
    return inData != nullptr ? std::string(static_cast<const char*>(inData)) : std::string();
}

juce::Component* FindNamed(juce::Component& inRoot, std::string_view inName)
{
    for (juce::Component* child : inRoot.getChildren())
    {
        if (child->getName().toStdString() == inName)
            return child;
        if (juce::Component* found = FindNamed(*child, inName))
            return found;
    }
    return nullptr;
}

} // namespace

void BaseController::SendControllerPortNames()
{
    const std::string input = GetMidiOutputManager()->GetInputPortName();
    const std::string output = GetMidiOutputManager()->GetOutputPortName();
    if (input.empty())
        return;
    SendPortName(input);
    if (!output.empty() && output != input)
        SendPortName(output);
}

void BaseController::SetListener(JuceVelmoraLib::IStandaloneHostReceiver* inReceiver)
{
    StandaloneHostNotifier::SetListener(inReceiver);
    if (GetMidiOutputManager())
    {
        const OutputMidiManager::StandaloneSettings& ports = GetMidiOutputManager()->GetStandaloneSettings();
        for (const std::string& name : ports.mExcludedMidiInputs)
            SendExcludedInputPort(name);
        for (const std::string& name : ports.mExcludedMidiOutputs)
            SendExcludedOutputPort(name);
        if (ports.mEnableMidiOutput)
            SendMidiOutputEnabled(1);
        if (ports.mOpenAllInputs || ports.mOpenAllOutputs)
            SendOpenAllPorts(ports.mOpenAllInputs ? 1 : 0, ports.mOpenAllOutputs ? 1 : 0);
        if (!ports.mOpenAllInputs)
        {
            if (ports.mMidiInputs.empty())
                SendControllerPortNames();
            else
                for (const std::string& name : ports.mMidiInputs)
                    SendPortName(name);
        }
        if (!ports.mOpenAllOutputs)
            for (const std::string& name : ports.mMidiOutputs)
                SendOutputPortName(name);
    }
    // Without a listener the values stay pending for the next one: clearing them here would lose them.
    if (GetListener() != nullptr && !GetPendingValues().empty())
        SendValues(TakePendingValues());
    SendSampleRateRange();
}

void BaseController::OnStandaloneHostEvent(int32_t inKind, const void* inData)
{
    switch (inKind)
    {
    case 0:
    {
        const std::string port = TextOf(inData);
        if (port.empty() || !GetMidiOutputManager() || !GetMidiOutputManager()->SelectControllerForInputDevice(port))
            return;
        const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kMidiController, 0);
        if (!id)
            return;
        const std::string& name = GetMidiOutputManager()->GetCurrentControllerName();
        const ParamDescriptor& descriptor = GetParamDescriptor(*id);
        const size_t items = descriptor.GetItemCount();
        std::optional<float> value;
        if (name.empty())
            value = 0.0f;
        else if (items > 0)
        {
            const auto& texts = descriptor.mItemList->mTexts;
            if (const auto found = std::find(texts.begin(), texts.end(), name); found != texts.end())
                value = items == 1 ? 0.0f : static_cast<float>(found - texts.begin()) / static_cast<float>(items - 1);
        }
        if (value)
        {
            ParamValue parameterValue(*value);
            SetParamValue(ChangeSource::kHost, *id, parameterValue);
        }
        return;
    }
    case 1:
        if (const std::string port = TextOf(inData); !port.empty() && GetMidiOutputManager())
            GetMidiOutputManager()->OpenControllerPort(port);
        return;
    case 2:
    {
        // The new console is built before the old one goes, and its server takes the socket over
        // once the old server has let it go.
        std::unique_ptr<RemoteController> console = CreateRemoteController();
        std::swap(console, mRemoteController);
        return;
    }
    case 3:
    {
        if (inData == nullptr)
            return;
        float tempo = 0.0f;
        std::memcpy(&tempo, inData, sizeof(tempo));
        const uint8_t externalSync = static_cast<const uint8_t*>(inData)[sizeof(tempo)];
        const auto setIfDifferent = [this](ParamId inId, float inValue)
        {
            if (GetParamValue(inId) == inValue)
                return;
            ParamValue value(inValue);
            SetParamValue(ChangeSource::kHost, inId, value);
        };
        if (const std::optional<ParamId> id = GetReservedInstrumentParamId(ReservedInternal::kStandaloneTempo, 0))
            setIfDifferent(*id, MappingTools::MappedToNormalized(GetParamDescriptor(*id).mMapping, tempo));
        if (const std::optional<ParamId> id =
                GetReservedInstrumentParamId(ReservedInternal::kStandaloneTempoExternalSync, 0))
            setIfDifferent(*id, externalSync != 0 ? 1.0f : 0.0f);
        return;
    }
    case 4:
        if (GetPlugView() != nullptr && GetViewComp())
            if (juce::Component* popup = FindNamed(*GetViewComp(), kFirstStartPopup);
                popup != nullptr && popup->isShowing())
                popup->grabKeyboardFocus();
        return;
    default:
        return;
    }
}

bool BaseController::SetMonoMode(bool inInputMono, bool inOutputMono)
{
    bool any = false;
    const auto set = [&](uint32_t inNumber, bool inOn)
    {
        const std::optional<ParamId> id = GetReservedInstrumentParamId(inNumber, 0);
        if (!id)
            return;
        any = true;
        ParamValue value(inOn ? 1.0f : 0.0f);
        SetParamValue(ChangeSource::kEngine, *id, value);
    };
    set(ReservedInternal::kMono, inInputMono && inOutputMono);
    set(ReservedInternal::kMonoInput, inInputMono);
    set(ReservedInternal::kMonoOutput, inOutputMono);
    return any;
}

bool BaseController::IsEffectProduct() const
{
    return GetInstrumentInfo(kProductInstrumentKey).mCategory == kEffectCategory;
}

const ParameterDescriptors& BaseController::GetMainInstrumentDescriptors() const
{
    return InstrumentParamDescArray::GetInstance().Get(mInstrumentId);
}

} // namespace Velmora::WrapperLib
