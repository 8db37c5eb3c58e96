// The controller's value path: every parameter change, from the host, the editor, MIDI, macros,
// actions or the engine, is checked, stored, announced and forwarded here.

#include "VST3/BaseController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include "basictools/CLog.h"

#include <juce_events/juce_events.h>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

bool HasMessageManager() noexcept
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

// Kinds 2 to 5 are posted off the message thread and handled at once on it.
void Deliver(BaseControllerMessageListener& ioListener,
             BaseControllerMessageListener::PostMessageToMessageQueue&& ioMessage)
{
    if (HasMessageManager() && !IsOnMessageThread())
        ioListener.Post(std::move(ioMessage));
    else
        ioListener.HandleMessage(ioMessage);
}

} // namespace

bool BaseController::SetParamValue(uint32_t inSource, uint32_t inId, ParamValue& ioValue)
{
    return mValuePath.SetLive(inSource, inId, ioValue, false);
}

bool BaseController::SetParamValueIfChanged(uint32_t inSource, uint32_t inId, ParamValue& ioValue)
{
    return mValuePath.SetLive(inSource, inId, ioValue, true);
}

void BaseController::SetParamValue(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue)
{
    ParamValue value(inValue);
    SetParamValue(static_cast<uint32_t>(inSource), static_cast<uint32_t>(inId), value);
}

void BaseController::SetParamValueIfChanged(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue)
{
    ParamValue value(inValue);
    SetParamValueIfChanged(static_cast<uint32_t>(inSource), static_cast<uint32_t>(inId), value);
}

void BaseController::StopAllSounds()
{
    const uint32_t instrument = GetSlotInstrumentId(0);
    const InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    if (const std::optional<ParamId> allSoundsOff = table.GetParamIdFromName(instrument, "VST3_CtrlAllSoundsOff"))
    {
        ParamValue on(1.0f);
        SetParamValue(ChangeSource::kController, *allSoundsOff, on);
        ParamValue off(0.0f);
        SetParamValue(ChangeSource::kController, *allSoundsOff, off);
    }
    // The on-screen keyboard's keys that are down are let go.
    for (int key = 1; key <= 128; ++key)
    {
        const std::optional<ParamId> id = table.GetParamIdFromName(instrument, "KeyboardNote" + std::to_string(key));
        if (!id)
            continue;
        const ParamInterface* parameter = FindParamInCallerSet(*id);
        if (parameter == nullptr || parameter->GetValue().TryGetFloat().value_or(0.0f) <= 0.0f)
            continue;
        ParamValue released(0.0f);
        SetParamValue(ChangeSource::kController, *id, released);
    }
}

bool BaseController::MirrorLinkedEdit(ParamId inId, const ParamValue& inValue, uint32_t inPart)
{
    // Internal parameters are the controller's own plumbing: a copied part button would press the
    // part's own, and the notice's own "Hardware Display" write would be copied and shown again,
    // without end.
    if (inPart == 0 || inPart >= mSlotNb || IsInternal(inId) || SlotOf(inId) != 0)
        return false;
    const std::optional<uint32_t> target = FindParamIdByName(GetParamDescriptor(inId).mName, inPart);
    if (!target)
        return false;
    ParamValue copy(inValue);
    return SetParamValue(ChangeSource::kController, *target, copy);
}

void BaseController::KeepInSlotPreferences(uint32_t inSlot, const std::string& inName, const ParamValue& inValue)
{
    if (inSlot >= mSlotNb || inName.empty())
        return;
    Preferences& preferences = GetPreferences(inSlot);
    if (const std::optional<float> number = inValue.TryGetFloat())
        preferences.SetFloatPref(inName, *number);
    else
        preferences.SetDataPref(inName, inValue.GetBytes(), inValue.GetSize());
}

std::optional<bool> BaseController::PushParamDataToEngine(ParamId inId, const void* inData, size_t inSize)
{
    if (!mProcessDataManager || !mPlugInsManager)
        return std::nullopt;
    return mProcessDataManager->PushParamDataToProcessorFromUIThread(inId, inData, inSize);
}

void BaseController::SendParamDataToEngine(ParamId inId, const ParamValue& inValue)
{
    // A float travels as its own 4 bytes, a data value as its block.
    const float number = inValue.TryGetFloat().value_or(0.0f);
    const void* bytes = inValue.IsFloat() ? static_cast<const void*>(&number) : inValue.GetBytes();
    const std::optional<bool> pushed = PushParamDataToEngine(inId, bytes, inValue.GetSize());
    if (!pushed.has_value())
        VLOG("parameters", CLog::kError, "Processor: could not process internal paramdata (id:", inId,
             ", name:", GetParamName(inId), ") PluginManager or ProcessDataMgr not initialized");
    else if (!*pushed)
        VLOG("parameters", CLog::kError, "Processor: could not process internal paramdata (id:", inId,
             ", name:", GetParamName(inId), ")");
}

void BaseController::PostControllerEvent(int32_t inKind, uint32_t inValue, float inFloat)
{
    BaseControllerMessageListener::PostMessageToMessageQueue message;
    message.mKind = inKind;
    message.mFirst = inValue;
    if (inKind == BaseControllerMessageListener::eRefreshSlots)
    {
        // Every slot's values are announced again.
        for (SlotRecord& slot : mSlotTables.Live())
            slot.mRefreshPending = true;
        message.mSecond = 0;
    }
    else
    {
        message.mSecond = kNoParamId;
        message.mValue = ParamValue(inFloat);
    }
    Deliver(*mMessageListener, std::move(message));
}

void BaseController::PostStateRecord(const JuceVelmoraLib::PresetData& inRecord)
{
    BaseControllerMessageListener::PostMessageToMessageQueue message;
    message.mKind = BaseControllerMessageListener::eApplyStateData;
    message.mFirst = 2;
    message.mValue = ParamValue(0.0f);
    // A copy of its own: a later setState on the host's thread may replace the state record while the
    // message thread applies this one.
    message.mState = std::make_shared<const JuceVelmoraLib::PresetData>(inRecord);
    Deliver(*mMessageListener, std::move(message));
}

void BaseController::HandleControllerEvent(int32_t inKind, uint32_t /*inValue*/, float inFloat)
{
    if (inKind == BaseControllerMessageListener::eSampleRateUnsupported)
        NotifySamplerateUnsupported();
    else if (inKind == BaseControllerMessageListener::eLoadMonoStereoDefaultPreset)
        LoadMonoStereoDefaultPreset(inFloat);
}

void BaseController::LoadMonoStereoDefaultPreset(float inValue)
{
    constexpr int32_t kHostFamilyWithStereoDefault = 10;
    const bool mono = inValue == 1.0f;
    const bool monoToStereo = inValue == 0.5f;
    const bool stereo = inValue == 0.0f && mValuePath.GetHostFamily() == kHostFamilyWithStereoDefault;
    if (!mono && !monoToStereo && !stereo)
    {
        VLOG("preset", CLog::kWarning,
             "Unknown value sent to message eLoadMonoStereoDefaultPreset in BaseController, will not load a default "
             "preset.");
        return;
    }
    // The host's own state wins over any default.
    if (mHostState.HasReceivedState())
        return;

    bool found = false;
    if (mono)
        found = InitDefaultPreset("Mono");
    else if (monoToStereo)
        found = InitDefaultPreset("MonoToStereo") || InitDefaultPreset("Stereo");
    else
        found = InitDefaultPreset("Stereo");
    if (!found)
        InitDefaultPreset("Factory");
    VLOG("state", CLog::kInfo, "[loadMonoStereoDefault] Bank:", mDefaultPreset.mId.mBank,
         " Preset:", mDefaultPreset.mId.mName);

    // The instrument's variations follow the channel layout.
    if (const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(0)))
    {
        uint32_t index = 0;
        for (const ParamDescriptor& descriptor : descriptors->GetInternalDescriptors())
        {
            const ParamId id = MakeParamId(0, index++, true);
            if (descriptor.mName != "Variations")
                continue;
            if (auto* parameter = dynamic_cast<BaseParameter*>(FindParamInCallerSet(id)))
                parameter->SetValue(ParamValue(inValue), ChangeSource::kController, true);
        }
    }

    JuceVelmoraLib::PresetData preset(mDefaultPreset);
    setStateFromPresetData(preset, false);
}

void BaseController::OnControllerTimer(int inTimerId)
{
    // Timer 0 finishes the swaps a preset load stopped waiting for, and the engine steps that waited
    // for them.
    if (inTimerId == BaseControllerMessageListener::kEngineUnloadTimer)
    {
        const bool swapping = mEngineSwaps.UnloadFinishedSwaps();
        if (!mLoadSteps.RunStepsAfterLateSwaps() && !swapping)
            mMessageListener->StopTimer(BaseControllerMessageListener::kEngineUnloadTimer);
    }
    if (inTimerId == BaseControllerMessageListener::kEditorFocusTimer)
        mEditorHost.OnFocusTimer();
    mReservedReactions.OnLongPressTimer(inTimerId);
}

tresult PLUGIN_API BaseController::setParamNormalized(Vst::ParamID inId, Vst::ParamValue inValue)
{
    return GuardHostCall("setParamNormalized", static_cast<tresult>(kResultFalse),
                         [&]() -> tresult
                         {
                             if (mPresetLoading || (mPresetManager != nullptr && mPresetManager->IsPresetLoading()))
                             {
                                 VLOG("parameters", CLog::kInfo, "Preset is loading : do not process host event.");
                                 PostHostValuesReread();
                                 return kResultFalse;
                             }
                             VLOG("parameters", CLog::kInfo, "Controller::setParamNormalized(cc:", inId, ") ", inValue);
                             // Written so that a value that is no number is refused too.
                             if (!(inValue >= 0.0 && inValue <= 1.0))
                                 return inValue == -1.0 ? kResultOk : kResultFalse;

                             const auto value = static_cast<float>(inValue);
                             if (mMidiLearn.IsMidiCcHelper(inId))
                                 return mMidiLearn.SetMidiHelperNormalized(inId, value);
                             if (mMidiLearn.SelectProgramFromMidi(inId, GetSelectedMidiChannel(), value))
                                 return kResultOk;
                             mMidiLearn.ResetMidiHelpersOf(inId);
                             if (GetParamValue(inId) == value)
                             {
                                 VLOG("parameters", CLog::kInfo, " setParamNormalized ", inId,
                                      "] IGNORED (equal value) ", value);
                                 return kResultOk;
                             }
                             if (static_cast<int32_t>(inId) == mEditedParamId)
                             {
                                 VLOG("parameters", CLog::kInfo, " setParamNormalized ", inId,
                                      "] IGNORED (param under edition) ", value);
                                 return kResultOk;
                             }
                             VstParam* parameter = FindVstParam(inId);
                             if (parameter == nullptr)
                                 return kResultFalse;
                             parameter->SetNormalized(inValue);
                             ParamValue newValue(value);
                             SetParamValue(ChangeSource::kHost, inId, newValue);
                             RestartAfterLateHostValue();
                             return kResultOk;
                         });
}

// The host's reads: on its own thread, without the message thread (HostParameterFace).

Vst::ParamValue PLUGIN_API BaseController::getParamNormalized(Vst::ParamID inId)
{
    return mHostParameterFace.GetNormalized(inId);
}

tresult PLUGIN_API BaseController::getParamStringByValue(Vst::ParamID inId, Vst::ParamValue inValue,
                                                         Vst::String128 outText)
{
    return mHostParameterFace.GetStringByValue(inId, inValue, outText);
}

tresult PLUGIN_API BaseController::getParamValueByString(Vst::ParamID inId, Vst::TChar* inText,
                                                         Vst::ParamValue& outValue)
{
    return mHostParameterFace.GetValueByString(inId, inText, outValue);
}

int32 PLUGIN_API BaseController::getParameterCount()
{
    return mHostParameterFace.GetCount();
}

tresult PLUGIN_API BaseController::getParameterInfo(int32 inIndex, Vst::ParameterInfo& outInfo)
{
    return mHostParameterFace.GetInfo(inIndex, outInfo);
}

tresult PLUGIN_API BaseController::getUnitInfo(int32 inIndex, Vst::UnitInfo& outInfo)
{
    if (inIndex < 0 || inIndex >= getUnitCount())
        return kInvalidArgument;
    return SingleComponentEffect::getUnitInfo(inIndex, outInfo);
}

} // namespace Velmora::WrapperLib
