#include "VST3/ParamValuePath.h"

#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"
#include "Params/ParamValue.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VelmoraProcessor/PlugInsManager.h"

#include "basictools/CLog.h"

#include <juce_events/juce_events.h>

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

} // namespace

bool ParamValuePath::SetLive(uint32_t inSource, uint32_t inId, ParamValue& ioValue, bool inIfChanged)
{
    if (HasMessageManager() && !IsOnMessageThread())
    {
        BaseControllerMessageListener::PostMessageToMessageQueue message;
        message.mKind = inIfChanged ? BaseControllerMessageListener::eControllerSetParamValue
                                    : BaseControllerMessageListener::eParamManagerSetParamValue;
        message.mFirst = inSource;
        message.mSecond = inId;
        message.mValue = std::move(ioValue);
        mController.GetMessageListener().Post(std::move(message));
        return true;
    }

    const uint32_t outSlotId = SlotOf(inId);
    if (outSlotId >= BaseController::mSlotNb)
    {
        VLOG("internal", CLog::kError, "GetSlotIdFromParamId", " out of range slot id ", VLOG_VALUE(outSlotId),
             MakeLogNamedValue("mSlotNb", BaseController::mSlotNb));
        return false;
    }
    ParamInterface* parameter = mController.FindParameter(inId, mController.MakeSlotData(outSlotId, 0));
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

bool ParamValuePath::ApplyParamValue(uint32_t inSource, ParamId inId, const ParamValue& inValue,
                                     ParamInterface* ioParam, uint32_t inSlot)
{
    if (ioParam == nullptr)
        return false;

    const bool singleEdit = inSource == ChangeSource::kEditWithoutGesture;
    if (singleEdit)
        mController.beginEdit(inId);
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
    } gestureEnd{mController, singleEdit, inId};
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

    const ParamDescriptor& descriptor = mController.GetParamDescriptor(inId);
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
    // Only a value the parameter takes is an undo step: a refused one would leave a step that
    // changes nothing.
    if (!IsSilentSource(inSource))
        mController.RecordParamChange(inSource, inId, inValue, false);

    // A host of this family hands program changes to the processor: they come back as engine
    // feedback and select a preset instead of moving the parameter.
    if (mHostFamily == kHostFamilyDirectToProcessor && inSource == ChangeSource::kEngine &&
        (descriptor.mHostFlags & HostFlag::kIsProgramChange) != 0)
    {
        mController.GetMidiLearn().SelectProgramFromMidi(inId, mController.GetSelectedMidiChannel(),
                                                         inValue.TryGetFloat().value_or(0.0f));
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
    JuceVelmoraLib::IPresetManager* const presetManager = mController.GetPresetManager();
    if (presetManager != nullptr && !IsSilentSource(inSource) && engineMayMark &&
        (behaviour & BehaviourFlag::kNotSetModified) == 0 && (behaviour & kMarksModifiedMask) != 0 &&
        !presetManager->IsPresetLoading() && !mController.IsBusy())
    {
        if (inSource == ChangeSource::kHost || !(ioParam->GetValue() == inValue))
            presetManager->MarkCurrentPresetModified(static_cast<int>(inSlot));
    }

    if (auto* parameter = dynamic_cast<BaseParameter*>(ioParam); parameter != nullptr)
        parameter->SetValue(inValue, inSource, inSource != ChangeSource::kWrapper && inSource != ChangeSource::kOther);
    // A held part button links the edit to the parts; otherwise the product's follow-up changes come.
    const ParamMappingMgr& mappings = mController.GetParamMappingMgr();
    const bool linkedToSlot0 = mappings.IsSlotLinked(0);
    const bool toPart1 = mappings.IsSlotLinked(1);
    const bool toPart2 = mappings.IsSlotLinked(2);
    if (!linkedToSlot0 && (toPart1 || toPart2))
    {
        // Only a change of slot 0 is copied: a part's own change (the copy among them) stays there.
        bool mirrored = false;
        if (inSlot == 0)
        {
            if (toPart1)
                mirrored = mController.MirrorLinkedEdit(inId, inValue, 1);
            if (toPart2)
                mirrored = mController.MirrorLinkedEdit(inId, inValue, 2) || mirrored;
        }
        if (mirrored)
            mController.ShowHardwareText(descriptor.GetDisplayName() + ":\n" +
                                         (toPart1 && toPart2 ? "Part 1 & 2 : "
                                          : toPart1          ? "Part 1 "
                                                             : "Part 2 ") +
                                         (inValue.TryGetFloat() == 1.0f ? "On" : "Off"));
    }
    else if (!linkedToSlot0 && inValue.IsFloat())
        for (const auto& [id, value] : mController.GetFollowUpChanges(inId, inValue.TryGetFloat().value_or(0.0f)))
        {
            ParamValue followUp(value);
            mController.SetParamValue(inSource, id, followUp);
        }
    // A new MIDI channel from a macro or an RPN leaves no note hanging on the old one.
    if (inSource > ChangeSource::kEditWithoutGesture)
        if (const std::optional<ParamId> channel =
                mController.GetReservedInternalParamId(MandatoryInternal::kMidiChannel, 0);
            channel && *channel == inId)
            mController.StopAllSounds();
    // Macros and mapped sources move their targets; mapping values recompute theirs.
    mController.GetParamMappingMgr().OnParamApplied(inSource, inId, inValue);

    bool eligible = inSource >= ChangeSource::kMacroGesture || inSource == ChangeSource::kController ||
                    inSource == ChangeSource::kMacroManager || inSource == ChangeSource::kEditWithoutGesture;
    if (mHostFamily == kHostFamilyForwardingMidi)
    {
        // This family's host hands pitch bend and the modulation wheel to the controller as changes
        // of those rows' parameters: unless the host automates them, they reach the processor only
        // through the controller.
        const bool bendOrWheel = mController.IsMidiControllerRowParam(MidiControllerRow::kPitchBend, inId) ||
                                 mController.IsMidiControllerRowParam(MidiControllerRow::kModWheel, inId);
        if (inSource == ChangeSource::kMidiCcAfterTakeover ||
            (inSource == ChangeSource::kHost && (descriptor.mHostFlags & HostFlag::kCanAutomate) == 0 && bendOrWheel))
            eligible = true;
    }
    const bool send =
        (behaviour & kAlwaysForwarded) != 0 || (mController.IsInitialized() && !mInitialisingState && eligible);
    // The slot's preferences follow what they keep: a part whose instrument is replaced saves them
    // as they stand.
    if ((send || inSource == ChangeSource::kEngine) && mController.IsInitialized() &&
        (behaviour & BehaviourFlag::kSavedInPrefFile) != 0)
        mController.KeepInSlotPreferences(inSlot, descriptor.mName, inValue);
    if (!send)
        return true;

    if (inSlot != 0 || IsInternal(inId))
    {
        // A macro or an RPN that moves a mapped source reaches the engine through the source's
        // targets, not as the source itself.
        ParamId target = kNoParamId;
        if (inSource > ChangeSource::kEditWithoutGesture &&
            mController.GetParamMappingMgr().GetMappedParamTarget(inId, target))
            return true;
        if (SlotEngineTakesParameters(inSlot))
            mController.SendParamDataToEngine(inId, inValue);
        return true;
    }
    if (mHostFamily == kHostFamilyDirectToProcessor && mParamIdAutomation != -1 &&
        mParamIdAutomation != static_cast<int32_t>(inId))
    {
        VLOG("parameters", CLog::kWarning, "dont performEdit ", inId, " (", descriptor.mName, ") during parameter ",
             mParamIdAutomation, " automation. Send directly to the processor.");
        mController.SendParamDataToEngine(inId, inValue);
        return true;
    }
    // A source of one mapping that the host is shown as the parameter it drives is no value of the
    // host's: the host hears that target, which the macro manager sends when the source moves. A
    // host change and a control change are the exceptions: the manager leaves their target to the
    // audio path, which follows the source.
    const bool targetSent = inSource != ChangeSource::kHost && inSource != ChangeSource::kMidiCcAfterTakeover;
    if (targetSent && descriptor.GetMacroKind() == MacroKind::kSingleMapping && descriptor.mPartnerParamId == -1 &&
        mController.GetGestureTarget(inId) != inId)
        return true;
    const float normalised = inValue.TryGetFloat().value_or(0.0f);
    mPerformEditParamId = static_cast<int32_t>(inId);
    VLOG("parameters", CLog::kNotice, "[performEdit] ", inId, " ", descriptor.mName);
    const tresult result = mController.performEdit(inId, normalised);
    mPerformEditParamId = -1;
    // The host may refuse the values initialize's mapping reload sends: not worth a warning.
    if (result != kResultOk && !mInitialisingState)
        VLOG("message", CLog::kWarning, "could not send vst param perform edit : id ", inId, " name ", descriptor.mName,
             " value ", normalised);
    return true;
}

bool ParamValuePath::SlotEngineTakesParameters(uint32_t inSlot) const
{
    PlugInsManager* const plugIns = mController.GetPlugInsManager();
    if (!plugIns)
        return true;
    if (inSlot >= plugIns->GetSlotCount())
        return false;
    // The audio thread exchanges the slot's records under this guard.
    const OtherThreadSlotLock swapLock(plugIns->GetSwapLock(inSlot));
    const ProcessorInstance& current = plugIns->GetSlots()[inSlot];
    return current.HasEngine() && !current.mBindingPending;
}

} // namespace Velmora::WrapperLib
