// Edit gestures, registration of the GUI's parameter controllers, and undo recording of parameter
// and preset changes.

#include "VST3/BaseController.h"

#include "VST3/ParameterUndoableChange.h"
#include "VST3/PresetUndoableChange.h"
#include "Params/ParamDescriptor.h"

#include "basictools/CLog.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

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

// The host parameter a gesture on the identifier shows; macro representations join with the macro
// manager.
bool IsHostGestureTarget(ParamId inId) noexcept
{
    return !IsInternal(inId) && SlotOf(inId) == 0;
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

void BaseController::RecordParamChangeForUndo(uint32_t inSource, ParamId inId, const ParamValue& inValue, bool inForced)
{
    AssertUndoOnMessageThread();
    if (!IsInitialized() || inSource == ChangeSource::kMidiCcRaw || !undoEnabled)
        return;
    const ParamDescriptor& descriptor = GetParamDescriptor(inId);
    if (descriptor.mName.empty())
        return;
    // The mapping sources that fill the skip set from host changes come with the macro manager.
    if (mSkipSet.erase(inId) != 0)
        return;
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

    if (!inForced && !IsUndoRecordingOpen(inSource, descriptor))
        return;
    if (before == inValue)
        return;
    mUndoSystem.AddChange(std::make_unique<ParameterUndoableChange>(
        inId, before, inValue, *this, descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName));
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

void BaseController::BeginEdit(uint32_t inSource, uint32_t inId)
{
    const ParamId target = inId;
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
    const ParamId target = inId;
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
    savedRecording = mUndoSystem.IsRecording();
    // The preset's own parameter changes are not recorded one by one.
    mUndoSystem.SetRecording(false);
    presetChangeKind = inKind;
    presetBefore = mPresetManager->GetCurrentPresetData();
    presetWasModified = mPresetManager->IsPresetModified();
    presetNameBefore = presetBefore.mId.mName;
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
    presetAfter = mPresetManager->GetCurrentPresetData();
    mUndoSystem.SetRecording(savedRecording);
    mUndoSystem.AddChange(std::make_unique<PresetUndoableChange>(*mPresetManager, presetWasModified, presetBefore,
                                                                 presetAfter, presetChangeKind, presetNameBefore,
                                                                 presetAfter.mId.mName));
    presetChangeKind = 0;
    presetChangeOpen = false;
}

} // namespace Velmora::WrapperLib
