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

#include <algorithm>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr uint64_t kMarksModifiedMask = 0x7;
constexpr uint64_t kAlwaysForwarded = 0x80;
constexpr int32_t kHostFamilyForwardingMidi = 3;
constexpr int32_t kHostFamilyDirectToProcessor = 7;

bool IsSilentSource(uint32_t inSource) noexcept
{
    return inSource == ChangeSource::kWrapper || inSource == ChangeSource::kOther ||
           inSource == ChangeSource::kPresetLoading;
}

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

// A float travels as its own 4 bytes, a data value as its block.
const void* BytesOf(const ParamValue& inValue, float& outScratch) noexcept
{
    if (!inValue.IsFloat())
        return inValue.GetBytes();
    outScratch = inValue.TryGetFloat().value_or(0.0f);
    return &outScratch;
}

} // namespace

bool BaseController::SetParamValue(uint32_t inSource, uint32_t inId, ParamValue& ioValue)
{
    return SetLiveParamValue(inSource, inId, ioValue, false);
}

bool BaseController::SetParamValueIfChanged(uint32_t inSource, uint32_t inId, ParamValue& ioValue)
{
    return SetLiveParamValue(inSource, inId, ioValue, true);
}

bool BaseController::SetLiveParamValue(uint32_t inSource, uint32_t inId, ParamValue& ioValue, bool inIfChanged)
{
    if (HasMessageManager() && !IsOnMessageThread())
    {
        BaseControllerMessageListener::PostMessageToMessageQueue message;
        message.mKind = inIfChanged ? BaseControllerMessageListener::eControllerSetParamValue
                                    : BaseControllerMessageListener::eParamManagerSetParamValue;
        message.mFirst = inSource;
        message.mSecond = inId;
        message.mValue = std::move(ioValue);
        mMessageListener->Post(std::move(message));
        return true;
    }

    const uint32_t outSlotId = SlotOf(inId);
    if (outSlotId >= mSlotNb)
    {
        VLOG("internal", CLog::kError, "GetSlotIdFromParamId", " out of range slot id ", "\n[LOG] ## ",
             VLOG_VALUE(outSlotId), "\n[LOG] ## ", MakeLogNamedValue("mSlotNb", mSlotNb));
        return false;
    }
    ParamInterface* parameter = FindParameter(inId, MakeSlotData(outSlotId, 0));
    if (inIfChanged && parameter != nullptr)
    {
        if (parameter->GetValue().IsData() != ioValue.IsData())
            return false;
        // The current value again: no listener, no host notice, no undo step.
        if (parameter->GetValue() == ioValue)
            return true;
    }
    return ApplyParamValue(inSource, inId, ioValue, parameter, outSlotId);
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

bool BaseController::ApplyParamValue(uint32_t inSource, ParamId inId, const ParamValue& inValue,
                                     ParamInterface* ioParam, uint32_t inSlot)
{
    if (ioParam == nullptr)
        return false;

    const bool singleEdit = inSource == ChangeSource::kEditWithoutGesture;
    if (singleEdit)
        beginEdit(inId);
    // A refused value still closes the host gesture it opened.
    struct GestureEnd
    {
        BaseController& mController;
        bool mOpen;
        ParamId mId;
        ~GestureEnd()
        {
            if (mOpen)
                mController.endEdit(mId);
        }
    } gestureEnd{*this, singleEdit, inId};
    // Whatever way the change ends, the host change it stood for is over.
    struct AutomationReset
    {
        int32_t& mAutomation;
        bool mHostSource;
        ParamId mId;
        ~AutomationReset()
        {
            if (mHostSource && mAutomation == static_cast<int32_t>(mId))
            {
                VLOG("parameters", CLog::kInfo, "Reset mParamIdAutomation to -1");
                mAutomation = -1;
            }
        }
    } automationReset{mParamIdAutomation, inSource == ChangeSource::kHost, inId};

    if (!IsSilentSource(inSource))
        RecordParamChangeForUndo(inSource, inId, inValue, false);

    const ParamDescriptor& descriptor = GetParamDescriptor(inId);
    if (descriptor.IsDataParameter() != inValue.IsData())
    {
        VLOG("parameters", CLog::kError, "Invalid parameter type ", descriptor.mName);
        return false;
    }
    // A display stream's address is set only by the stream binding, never by a host, a state, a
    // preset or the console.
    if (descriptor.mHasStream && !mBindingStreams)
    {
        VLOG("parameters", CLog::kError, "Refused a value for the stream parameter ", descriptor.mName);
        return false;
    }
    const bool variableSize = (descriptor.mBehaviourFlags & BehaviourFlag::kVariableSize) != 0;
    if (!variableSize && inValue.GetSize() > descriptor.MaxValueSize())
    {
        VLOG("parameters", CLog::kError, "parameter value size set (", inValue.GetSize(),
             ") is bigger than the param data descriptor size (", descriptor.MaxValueSize(), ") ", descriptor.mName);
        return false;
    }

    // A host of this family hands program changes to the processor: they come back as engine
    // feedback and select a preset instead of moving the parameter.
    if (mHostFamily == kHostFamilyDirectToProcessor && inSource == ChangeSource::kEngine &&
        (descriptor.mHostFlags & HostFlag::kIsProgramChange) != 0)
    {
        SelectProgramFromMidi(inId, mHostMidi.GetSelectedChannel(), inValue.TryGetFloat().value_or(0.0f));
        return true;
    }

    if (inSource == ChangeSource::kHost && !IsInternal(inId) && mParamIdAutomation == -1)
    {
        VLOG("parameters", CLog::kInfo, "Set mParamIdAutomation to ", inId);
        mParamIdAutomation = static_cast<int32_t>(inId);
    }

    // A control's raw position, before its pick-up mode decides: the editor is shown where the
    // control is, nothing else changes. Taken as the value, it would be the value the next control
    // change picks up from, and the parameter would jump to the control.
    if (inSource == ChangeSource::kMidiCcRaw)
    {
        if (auto* parameter = dynamic_cast<BaseParameter*>(ioParam); parameter != nullptr)
            parameter->Preview(inValue, inSource);
        return false;
    }

    const uint64_t behaviour = descriptor.mBehaviourFlags;
    const bool engineMayMark = inSource != ChangeSource::kEngine || descriptor.mUpdatePresetChangeFromEngine;
    if (mPresetManager != nullptr && !IsSilentSource(inSource) && engineMayMark &&
        (behaviour & BehaviourFlag::kNotSetModified) == 0 && (behaviour & kMarksModifiedMask) != 0 &&
        !mPresetManager->IsPresetLoading() && !IsBusy())
    {
        if (inSource == ChangeSource::kHost || !(ioParam->GetValue() == inValue))
            mPresetManager->MarkCurrentPresetModified(static_cast<int>(inSlot));
    }

    if (auto* parameter = dynamic_cast<BaseParameter*>(ioParam); parameter != nullptr)
        parameter->SetValue(inValue, inSource, inSource != ChangeSource::kWrapper && inSource != ChangeSource::kOther);
    // A held part button links the edit to the parts; otherwise the product's follow-up changes come.
    if (inValue.IsFloat() && !mParamMappingMgr.IsSlotLinked(0) && !mParamMappingMgr.IsSlotLinked(1) &&
        !mParamMappingMgr.IsSlotLinked(2))
        for (const auto& [id, value] : GetFollowUpChanges(inId, inValue.TryGetFloat().value_or(0.0f)))
        {
            ParamValue followUp(value);
            SetParamValue(inSource, id, followUp);
        }
    // A new MIDI channel from a macro or an RPN leaves no note hanging on the old one.
    if (inSource > ChangeSource::kEditWithoutGesture)
        if (const std::optional<ParamId> channel = GetReservedInternalParamId(MandatoryInternal::kMidiChannel, 0);
            channel && *channel == inId)
            StopAllSounds();
    // Macros and mapped sources move their targets; mapping values recompute theirs.
    mParamMappingMgr.OnParamApplied(inSource, inId, inValue);

    bool eligible = inSource >= ChangeSource::kMacroGesture || inSource == ChangeSource::kController ||
                    inSource == ChangeSource::kMacroManager || inSource == ChangeSource::kEditWithoutGesture;
    if (mHostFamily == kHostFamilyForwardingMidi)
    {
        // This family's host hands pitch bend and the modulation wheel to the controller as changes
        // of those rows' parameters: unless the host automates them, they reach the processor only
        // through the controller.
        const bool bendOrWheel = IsMidiControllerRowParam(MidiControllerRow::kPitchBend, inId) ||
                                 IsMidiControllerRowParam(MidiControllerRow::kModWheel, inId);
        if (inSource == ChangeSource::kMidiCcAfterTakeover ||
            (inSource == ChangeSource::kHost && (descriptor.mHostFlags & HostFlag::kCanAutomate) == 0 && bendOrWheel))
            eligible = true;
    }
    const bool send = (behaviour & kAlwaysForwarded) != 0 || (IsInitialized() && !mInitialisingState && eligible);
    // The slot's preferences follow what they keep: a part whose instrument is replaced saves them
    // as they stand.
    if ((send || inSource == ChangeSource::kEngine) && IsInitialized() &&
        (behaviour & BehaviourFlag::kSavedInPrefFile) != 0)
        KeepInSlotPreferences(inSlot, descriptor.mName, inValue);
    if (!send)
        return true;

    if (inSlot != 0 || IsInternal(inId))
    {
        // A macro or an RPN that moves a mapped source reaches the engine through the source's
        // targets, not as the source itself.
        ParamId target = kNoParamId;
        if (inSource > ChangeSource::kEditWithoutGesture && mParamMappingMgr.GetMappedParamTarget(inId, target))
            return true;
        if (SlotEngineTakesParameters(inSlot))
            SendParamDataToEngine(inId, inValue);
        return true;
    }
    if (mHostFamily == kHostFamilyDirectToProcessor && mParamIdAutomation != -1 &&
        mParamIdAutomation != static_cast<int32_t>(inId))
    {
        VLOG("parameters", CLog::kWarning, "dont performEdit ", inId, " (", descriptor.mName, ") during parameter ",
             mParamIdAutomation, " automation. Send directly to the processor.");
        SendParamDataToEngine(inId, inValue);
        return true;
    }
    // A source of one mapping that the host is shown as the parameter it drives is no value of the
    // host's: the host hears that target, which the macro manager sends when the source moves. A
    // host change and a control change are the exceptions: the manager leaves their target to the
    // audio path, which follows the source.
    const bool targetSent = inSource != ChangeSource::kHost && inSource != ChangeSource::kMidiCcAfterTakeover;
    if (targetSent && descriptor.GetMacroKind() == MacroKind::kSingleMapping && descriptor.mPartnerParamId == -1 &&
        GetGestureTarget(inId) != inId)
        return true;
    const float normalised = inValue.TryGetFloat().value_or(0.0f);
    mPerformEditParamId = static_cast<int32_t>(inId);
    VLOG("parameters", CLog::kNotice, "[performEdit] ", inId, " ", descriptor.mName);
    const tresult result = performEdit(inId, normalised);
    mPerformEditParamId = -1;
    if (result != kResultOk && !mHardwareSyncDone)
        VLOG("message", CLog::kWarning, "could not send vst param perform edit : id ", inId, " name ", descriptor.mName,
             " value ", normalised);
    return true;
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

void BaseController::SendParamDataToEngine(ParamId inId, const ParamValue& inValue)
{
    float scratch = 0.0f;
    const std::optional<bool> pushed = PushParamDataToEngine(inId, BytesOf(inValue, scratch), inValue.GetSize());
    if (!pushed.has_value())
        VLOG("parameters", CLog::kError, "Processor: could not process internal paramdata (id:", inId,
             ", name:", GetParamName(inId), ") PluginManager or ProcessDataMgr not initialized");
    else if (!*pushed)
        VLOG("parameters", CLog::kError, "Processor: could not process internal paramdata (id:", inId,
             ", name:", GetParamName(inId), ")");
}

void BaseController::KeepInSlotPreferences(uint32_t inSlot, const std::string& inName, const ParamValue& inValue)
{
    if (inSlot >= mSlotNb || inName.empty())
        return;
    Preferences& preferences = mSlots[inSlot].mPreferences;
    if (const std::optional<float> number = inValue.TryGetFloat())
        preferences.SetFloatPref(inName, *number);
    else
        preferences.SetDataPref(inName, inValue.GetBytes(), inValue.GetSize());
}

bool BaseController::SlotEngineTakesParameters(uint32_t inSlot)
{
    if (!mPlugInsManager)
        return true;
    if (inSlot >= mPlugInsManager->GetSlotCount())
        return false;
    // The audio thread exchanges the slot's records under this guard.
    const OtherThreadSlotLock swapLock(mPlugInsManager->GetSwapLock(inSlot));
    const ProcessorInstance& current = mPlugInsManager->GetSlots()[inSlot];
    return current.HasEngine() && !current.mBindingPending;
}

std::optional<bool> BaseController::PushParamDataToEngine(ParamId inId, const void* inData, size_t inSize)
{
    if (!mProcessDataManager || !mPlugInsManager)
        return std::nullopt;
    return mProcessDataManager->PushParamDataToProcessorFromUIThread(inId, inData, inSize);
}

void BaseController::PostControllerEvent(int32_t inKind, uint32_t inValue, float inFloat)
{
    BaseControllerMessageListener::PostMessageToMessageQueue message;
    message.mKind = inKind;
    message.mFirst = inValue;
    if (inKind == BaseControllerMessageListener::eRefreshSlots)
    {
        // Every slot's values are announced again.
        for (SlotRecord& slot : mSlots)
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
    const bool stereo = inValue == 0.0f && mHostFamily == kHostFamilyWithStereoDefault;
    if (!mono && !monoToStereo && !stereo)
    {
        VLOG("preset", CLog::kWarning,
             "Unknown value sent to message eLoadMonoStereoDefaultPreset in BaseController, will not load a default "
             "preset.");
        return;
    }
    // The host's own state wins over any default.
    if (mStateDataReceived)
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
    // Timer 0 finishes the swaps a preset load stopped waiting for.
    if (inTimerId == BaseControllerMessageListener::kEngineUnloadTimer && !mEngineSwaps.UnloadFinishedSwaps())
        mMessageListener->StopTimer(BaseControllerMessageListener::kEngineUnloadTimer);
    if (inTimerId == BaseControllerMessageListener::kFadedApplyTimer)
        FinishFadedApplications(false);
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
                                 return kResultFalse;
                             }
                             VLOG("parameters", CLog::kInfo, "Controller::setParamNormalized(cc:", inId, ") ", inValue);
                             if (inValue < 0.0 || inValue > 1.0)
                                 return inValue == -1.0 ? kResultOk : kResultFalse;

                             const auto value = static_cast<float>(inValue);
                             if (IsMidiCcHelper(inId))
                                 return SetMidiHelperNormalized(inId, value);
                             if (SelectProgramFromMidi(inId, mHostMidi.GetSelectedChannel(), value))
                                 return kResultOk;
                             ResetMidiHelpersOf(inId);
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
                             VstParam* parameter = FindHostParameter(inId);
                             if (parameter == nullptr)
                                 return kResultFalse;
                             parameter->SetNormalized(inValue);
                             ParamValue newValue(value);
                             SetParamValue(ChangeSource::kHost, inId, newValue);
                             return kResultOk;
                         });
}

// The host's reads answer on its own thread from the live host parameters, which the list's lock
// and each parameter's own guard keep whole there: no round trip to the message thread, no state
// changed. A host that reads every parameter after initialising pays a few nanoseconds for each.

Vst::ParamValue PLUGIN_API BaseController::getParamNormalized(Vst::ParamID inId)
{
    return GuardBoundary("getParamNormalized", 0.0,
                         [&]() -> Vst::ParamValue
                         {
                             if (inId == kNoParamId || IsInternal(inId))
                                 return 0.0;
                             if (SlotOf(inId) != 0)
                             {
                                 // The parts' host parameters are no host's: looked up on the
                                 // message thread, as their tables change there.
                                 const HostCallScope scope;
                                 const ParamInterface* parameter = FindParamInCallerSet(inId);
                                 if (parameter == nullptr)
                                     return 0.0;
                                 // The parameter keeps its sentinel (the MIDI CC helpers' -1, none);
                                 // the host reads normalised values only.
                                 const float value = parameter->GetValue().GetFloat();
                                 return value >= 0.0f ? std::min(static_cast<double>(value), 1.0) : 0.0;
                             }
                             // The host's copy of the value is kept within 0..1 (a sentinel reads 0).
                             return mHostParameterList.Read(
                                 [inId](const HostParameterList& inList)
                                 {
                                     const VstParam* parameter = inList.Find(inId);
                                     return parameter != nullptr ? parameter->GetNormalized() : 0.0;
                                 });
                         });
}

tresult PLUGIN_API BaseController::getParamStringByValue(Vst::ParamID inId, Vst::ParamValue inValue,
                                                         Vst::String128 outText)
{
    return GuardBoundary("getParamStringByValue", static_cast<tresult>(kResultFalse),
                         [&]
                         {
                             return mHostParameterList.Read(
                                 [&](const HostParameterList& inList)
                                 {
                                     const VstParam* parameter = inList.Find(inId);
                                     if (parameter == nullptr)
                                         return static_cast<tresult>(kResultFalse);
                                     parameter->WriteHostText(inValue, outText);
                                     return static_cast<tresult>(kResultTrue);
                                 });
                         });
}

int32 PLUGIN_API BaseController::getParameterCount()
{
    return GuardBoundary(
        "getParameterCount", 0,
        [&] { return mHostParameterList.Read([](const HostParameterList& inList) { return inList.GetCount(); }); });
}

tresult PLUGIN_API BaseController::getParameterInfo(int32 inIndex, Vst::ParameterInfo& outInfo)
{
    return GuardBoundary("getParameterInfo", static_cast<tresult>(kInvalidArgument),
                         [&]
                         {
                             return mHostParameterList.Read(
                                 [&](const HostParameterList& inList)
                                 {
                                     const VstParam* parameter = inList.GetByIndex(inIndex);
                                     if (parameter == nullptr)
                                         return static_cast<tresult>(kInvalidArgument);
                                     outInfo = parameter->GetHostInfo();
                                     return static_cast<tresult>(kResultTrue);
                                 });
                         });
}

tresult PLUGIN_API BaseController::getUnitInfo(int32 inIndex, Vst::UnitInfo& outInfo)
{
    if (inIndex < 0 || inIndex >= getUnitCount())
        return kInvalidArgument;
    return SingleComponentEffect::getUnitInfo(inIndex, outInfo);
}

tresult PLUGIN_API BaseController::getParamValueByString(Vst::ParamID inId, Vst::TChar* inText,
                                                         Vst::ParamValue& outValue)
{
    return GuardBoundary("getParamValueByString", static_cast<tresult>(kResultFalse),
                         [&]
                         {
                             return mHostParameterList.Read(
                                 [&](const HostParameterList& inList)
                                 {
                                     const VstParam* parameter = inList.Find(inId);
                                     return parameter != nullptr && parameter->ReadHostText(inText, outValue)
                                                ? static_cast<tresult>(kResultTrue)
                                                : static_cast<tresult>(kResultFalse);
                                 });
                         });
}

} // namespace Velmora::WrapperLib
