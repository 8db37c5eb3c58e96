// Edit gestures, registration of the GUI's parameter controllers, and undo recording of parameter
// and preset changes.

#include "VST3/BaseController.h"

#include "Params/ParamDescriptor.h"
#include "VST3/ParameterUndoableChange.h"
#include "VST3/PresetUndoableChange.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <array>
#include <string_view>

namespace Velmora::WrapperLib {

namespace {

constexpr uint64_t kUndoable = BehaviourFlag::kSavedInPreset | 0x80;

// Whether a change of this source on a parameter of this descriptor may become an undo step.
bool SourceIsUndoable(uint32_t inSource, const ParamDescriptor& inDescriptor) noexcept
{
    const uint64_t behaviour = inDescriptor.mBehaviourFlags;
    if ((behaviour & BehaviourFlag::kNeverUndone) != 0 || (behaviour & kUndoable) == 0)
        return false;
    if (inSource == ChangeSource::kEngine)
        return (behaviour & BehaviourFlag::kHistoryIgnoreFromProcessor) == 0;
    if (inSource >= ChangeSource::kMacroGesture)
        return (behaviour & BehaviourFlag::kHistoryIgnoreFromUI) == 0;
    return inSource == ChangeSource::kMidiCcAfterTakeover || inSource == ChangeSource::kMacroManager ||
           inSource == ChangeSource::kEditWithoutGesture;
}

constexpr uint32_t kSequencerInstrument = 22;
constexpr uint32_t kTrackInstrument = 26;
constexpr int kTrackCount = 10;

// The sequencer's commands and the undo step each names; those with a threshold name it only for a
// value above 0.5.
struct SequencerCommand
{
    std::string_view mParam;
    std::string_view mStep;
    bool mThreshold;
};
constexpr std::array<SequencerCommand, 9> kSequencerCommands = {{
    {"ArpSeq_GeneratePitch", "Pitch Random Generation", false},
    {"ArpSeq_GenerateOnOff", "OnOff Random Generation", false},
    {"ArpSeq_GenerateOctave", "Octave Random Generation", false},
    {"ArpSeq_GenerateVelocity", "Velocity Random Generation", false},
    {"ArpSeq_GenerateGateLength", "Gate Length Random Generation", false},
    {"ArpSeq_GenerateSlide", "Slide Random Generation", false},
    {"ArpSeq_ClearPitch", "Sequencer Reset Pitch", false},
    {"ArpSeq_Randomize", "Sequencer Regen", true},
    {"ArpSeq_Apply", "Sequencer Apply Random Values", true},
}};
constexpr std::array<std::string_view, 7> kSequencerStepPrefixes = {
    "ArpSeq_Pitch", "ArpSeq_Octave", "ArpSeq_Velocity", "ArpSeq_TrigProba", "ArpSeq_OnOff", "ArpSeq_GateLength",
    "ArpSeq_Slide"};

// Slot 0 as the gesture target sees it: the low six bits and the internal bit left out.
bool LiesOutsideSlotZero(ParamId inId) noexcept
{
    return (inId & 0x7fffffc0u) >= kParamIdsPerSlot;
}

bool IsHostGestureTarget(ParamId inId) noexcept
{
    return inId != kNoParamId && !IsInternal(inId) && !LiesOutsideSlotZero(inId);
}

} // namespace

void BaseController::AssertUndoOnMessageThread() const
{
    // The history is message-thread state; a call from elsewhere is a caller's fault.
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr || IsOnMessageThread());
}

bool BaseController::IsUndoRecordingOpen(uint32_t inSource, const ParamDescriptor& inDescriptor) const
{
    return undoEnabled && !mUndoSystem.IsUndoingOrRedoing() && mUndoSystem.IsRecording() && !mStateRestore &&
           SourceIsUndoable(inSource, inDescriptor);
}

bool BaseController::ApplyInstrumentUndoRules(uint32_t inSource, const std::string& inName, const ParamValue& inValue,
                                              uint32_t inInstrument)
{
    const float value = inValue.TryGetFloat().value_or(0.0f);
    if (inInstrument == kSequencerInstrument && inName.starts_with("ArpSeq_"))
    {
        for (const SequencerCommand& command : kSequencerCommands)
            if (inName == command.mParam && (!command.mThreshold || value > 0.5f))
                mUndoSystem.NameNextTransaction(std::string(command.mStep));
        // Engine-side step changes reach the history only inside the step a command named.
        for (const std::string_view prefix : kSequencerStepPrefixes)
            if (inName.size() > prefix.size() && inName.starts_with(prefix))
                return !(inSource == ChangeSource::kEngine && !mUndoSystem.IsTransactionNamePending() &&
                         mUndoSystem.WouldStartNewTransaction());
    }
    else if (inInstrument == kTrackInstrument)
    {
        for (int track = 1; track <= kTrackCount; ++track)
        {
            const std::string number = std::to_string(track);
            if (inName == number + "_Dorvalith_Voice_Analyse" && value == 1.0f)
            {
                mUndoSystem.HoldTransaction("Track " + number + " Convert To Synthesis");
                mConversionInProgress = true;
                break;
            }
            if (mConversionInProgress && inName == "Voice" + number + "_WavetableVoicePath")
            {
                mUndoSystem.ReleaseHeldTransaction();
                mConversionInProgress = false;
                break;
            }
        }
    }
    return true;
}

void BaseController::RecordParamChangeForUndo(uint32_t inSource, ParamId inId, const ParamValue& inValue, bool inForced)
{
    AssertUndoOnMessageThread();
    if (!IsInitialized() || mInitialisingState || inSource == ChangeSource::kMidiCcRaw || !undoEnabled)
        return;
    const ParamDescriptor& descriptor = GetParamDescriptor(inId);
    if (descriptor.mName.empty())
        return;
    // A host change of a mapping source is recorded; the change it causes in its one target is not
    // recorded a second time.
    if (inSource == ChangeSource::kHost && mParamMappingMgr.IsMappedToEditableParam(inId))
    {
        ParamId target = kNoParamId;
        if (mParamMappingMgr.GetSingleMappedParamTarget(inId, target) && target != kNoParamId)
            mSkipSet.insert(target);
    }
    else if (mSkipSet.erase(inId) != 0)
        return;
    bool record = true;
    const uint32_t slot = SlotOf(inId);
    if (slot < mSlotNb)
        record = ApplyInstrumentUndoRules(inSource, descriptor.mName, inValue, mSlots[slot].instrumentId);
    else
        VLOG("internal", CLog::kError, "GetSlotIdFromParamId", " out of range slot id ", slot);
    const ParamInterface* parameter = FindParamInCallerSet(inId);
    if (parameter == nullptr)
        return;
    const ParamValue& before = parameter->GetValue();

    if ((descriptor.mBehaviourFlags & BehaviourFlag::kSavedInPreset) != 0)
    {
        if (const std::optional<float> value = inValue.TryGetFloat())
            presetAfter.mFloatValues[descriptor.mName] = *value;
        else
            presetAfter.mStringValues[descriptor.mName] =
                std::string(reinterpret_cast<const char*>(inValue.GetBytes()), inValue.GetSize());
    }

    if (!record || (!inForced && !IsUndoRecordingOpen(inSource, descriptor)))
        return;
    if (before == inValue)
        return;
    const std::string& shown = descriptor.GetDisplayName().empty() ? descriptor.mName : descriptor.GetDisplayName();
    mUndoSystem.AddChange(std::make_unique<ParameterUndoableChange>(inId, before, inValue, *this, shown));
    OnUndoRecorded(inSource, inId, inValue);
}

void BaseController::OnUndoRecorded(uint32_t /*inSource*/, ParamId /*inId*/, const ParamValue& /*inValue*/)
{
}

void BaseController::SetUndoEnabled(bool inEnabled, bool inClearWhenDisabled)
{
    AssertUndoOnMessageThread();
    undoEnabled = inEnabled;
    if (!inEnabled && inClearWhenDisabled)
        mUndoSystem.Clear();
}

ParamId BaseController::GetGestureTarget(ParamId inId) const
{
    namespace MF = MacroMappingFlag;
    const ParamDescriptor& descriptor = GetParamDescriptor(inId);
    ParamId target = inId;
    ParamId found = kNoParamId;
    // A source of one mapping without a partner is shown to the host as the parameter it drives.
    if (descriptor.GetMacroKind() == MacroKind::kSingleMapping && descriptor.mPartnerParamId == -1 &&
        mParamMappingMgr.GetSingleMappedParamTarget(inId, found) && found != kNoParamId)
        target = found;
    // An envelope, minimum or maximum of a mapping is shown as the mapping's source.
    constexpr uint64_t kShownAsSource =
        MF::kIsMappingAmountEnvParam | MF::kIsMappingMinValueParam | MF::kIsMappingMaxValueParam;
    if ((descriptor.mMacroMappingFlags & kShownAsSource) != 0 &&
        mParamMappingMgr.FindSourceOfValueParam(descriptor, SlotOf(inId), found))
        target = found;
    // A parameter of a part is shown as the slot-0 source that mirrors it.
    if (LiesOutsideSlotZero(target) && mParamMappingMgr.GetRepresentingSource(target, found))
        target = found;
    return target;
}

void BaseController::BeginEdit(uint32_t inSource, uint32_t inId)
{
    const ParamId target = GetGestureTarget(inId);
    if (IsHostGestureTarget(target) && static_cast<int32_t>(target) != mEditedParamId)
    {
        if (mEditedParamId != -1)
            VLOG("parameters", CLog::kError, "[BeginEdit] Currently editing param ", mEditedParamId,
                 " while receiving another param ", target);
        mEditedParamId = static_cast<int32_t>(target);
        VLOG("parameters", CLog::kNotice, "[BeginEdit] ", target);
        beginEdit(target);
    }
    if (IsUndoRecordingOpen(inSource, GetParamDescriptor(inId)))
        mUndoSystem.BeginEdit(inId);
}

void BaseController::EndEdit(uint32_t inSource, uint32_t inId)
{
    const ParamId target = GetGestureTarget(inId);
    if (IsHostGestureTarget(target) && mEditedParamId != -1)
    {
        if (static_cast<int32_t>(target) != mEditedParamId)
            VLOG("parameters", CLog::kError, "[EndEdit] Trying to end parameter ", target,
                 " while the edited parameter is ", mEditedParamId);
        VLOG("parameters", CLog::kNotice, "[EndEdit] ", target);
        endEdit(target);
        mEditedParamId = -1;
    }
    if (IsUndoRecordingOpen(inSource, GetParamDescriptor(inId)))
        mUndoSystem.EndEdit(inId);
}

int32_t BaseController::RegisterController(ParamId inId, IParamListener* ioController)
{
    if (inId != kNoParamId && ioController != nullptr)
        mParamListenerRegistry->AddListener(inId, *ioController);
    return mRegistrationCounter++;
}

void BaseController::UnregisterController(ParamId inId, IParamListener* ioController)
{
    if (inId == kNoParamId)
        return;
    if (FindParamInCallerSet(inId) == nullptr)
    {
        VLOG("internal", CLog::kError, "BaseController::UnregisterController: no parameter ",
             MakeLogNamedValue("inParamId", inId),
             MakeLogNamedValue("InternalParamIds::GetParamIndex(inParamId)", inId & ~kInternalParamBit));
        return;
    }
    if (ioController != nullptr)
        mParamListenerRegistry->RemoveListener(inId, *ioController);
}

void BaseController::ChangeRegisteredController(IParamListener* ioController, ParamId inOldId, ParamId inNewId)
{
    if (inOldId != kNoParamId)
    {
        if (FindParamInCallerSet(inOldId) == nullptr)
            VLOG("internal", CLog::kError, "BaseController::ChangeRegisteredController: no parameter ",
                 MakeLogNamedValue("inOldParamId", inOldId),
                 MakeLogNamedValue("InternalParamIds::GetParamIndex(inOldParamId)", inOldId & ~kInternalParamBit));
        else if (ioController != nullptr)
            mParamListenerRegistry->RemoveListener(inOldId, *ioController);
    }
    if (inNewId != kNoParamId && ioController != nullptr)
        mParamListenerRegistry->AddListener(inNewId, *ioController);
}

void BaseController::BeginPresetChangeRecord(int32_t inKind)
{
    AssertUndoOnMessageThread();
    if (presetChangeOpen || mUndoSystem.IsUndoingOrRedoing() || mStateRestore || !IsInitialized() || !undoEnabled ||
        mPresetManager == nullptr)
        return;
    // Asked first: without the browser (std::runtime_error) nothing is left half open.
    std::string nameBefore = mPresetManager->GetPresetBrowserController()->GetCurrentPresetRecord().mName;
    savedRecording = mUndoSystem.IsRecording();
    // The preset's own parameter changes are not recorded one by one.
    mUndoSystem.SetRecording(false);
    presetChangeKind = inKind;
    presetBefore = mPresetManager->GetCurrentPresetData();
    presetWasModified = mPresetManager->IsPresetModified();
    presetNameBefore = std::move(nameBefore);
    presetChangeOpen = true;
}

void BaseController::EndPresetChangeRecord()
{
    AssertUndoOnMessageThread();
    if (!undoEnabled)
        return;
    if (mStateRestore || !IsInitialized())
    {
        // A state replaces everything: no step leads back. The open record closes too, so the
        // history records again afterwards.
        if (presetChangeOpen)
            mUndoSystem.SetRecording(savedRecording);
        presetChangeOpen = false;
        presetChangeKind = 0;
        mUndoSystem.Clear();
        return;
    }
    if (!presetChangeOpen || mUndoSystem.IsUndoingOrRedoing() || mPresetManager == nullptr)
        return;
    // Asked first, as at the beginning: without the browser the record is left as it is.
    const JuceVelmoraLib::PresetDataId current =
        mPresetManager->GetPresetBrowserController()->GetCurrentPresetRecord();
    presetAfter = mPresetManager->GetCurrentPresetData();
    mUndoSystem.SetRecording(savedRecording);
    mUndoSystem.AddChange(std::make_unique<PresetUndoableChange>(*mPresetManager, presetWasModified, presetBefore,
                                                                 presetAfter, presetChangeKind, presetNameBefore,
                                                                 current.mName, this));
    presetChangeKind = 0;
    presetChangeOpen = false;
}

void BaseController::BeginBrowserLoad(int32_t /*inValue*/)
{
    // Once: later loads of the same browsing keep the state from before the first.
    if (mBrowserLoadOrigin.has_value() || mPresetManager == nullptr)
        return;
    BrowserLoadOrigin origin;
    origin.mPreset = mPresetManager->GetCurrentPresetData();
    if (mPresetManager->HasPresetBrowserController())
        if (const auto* playlists = mPresetManager->GetPresetBrowserController()->GetPlaylistController())
        {
            origin.mPlaylist = playlists->GetCurrentPlaylistName();
            origin.mEntryUuid = playlists->GetCurrentEntryUuid();
        }
    mBrowserLoadOrigin = std::move(origin);
}

} // namespace Velmora::WrapperLib
