// Edit gestures, registration of the GUI's parameter controllers, and undo recording of parameter
// and preset changes.

#include "VST3/BaseController.h"

#include "Params/ParamDescriptor.h"
#include "VST3/ParameterUndoableChange.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"

#include <utility>

namespace Velmora::WrapperLib {

namespace {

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

void BaseController::RecordParamChange(uint32_t inSource, ParamId inId, const ParamValue& inValue, bool inForced)
{
    UndoRecorder::AssertOnMessageThread();
    if (!IsInitialized() || mValuePath.IsInitialisingState() || inSource == ChangeSource::kMidiCcRaw ||
        !mUndo.IsEnabled())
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
            mUndo.SkipNext(target);
    }
    else if (mUndo.TakeSkip(inId))
        return;
    bool record = true;
    const uint32_t slot = SlotOf(inId);
    if (slot < mSlotNb)
        record = mUndo.ApplyInstrumentRules(inSource, descriptor.mName, inValue, mSlotTables.Live()[slot].instrumentId);
    else
        VLOG("internal", CLog::kError, "GetSlotIdFromParamId", " out of range slot id ", slot);
    const ParamInterface* parameter = FindParamInCallerSet(inId);
    if (parameter == nullptr)
        return;
    const ParamValue& before = parameter->GetValue();

    if ((descriptor.mBehaviourFlags & BehaviourFlag::kSavedInPreset) != 0)
        mUndo.RememberValue(descriptor.mName, inValue);

    if (!record || (!inForced && !mUndo.IsRecordingOpen(inSource, descriptor, mStateRestore)))
        return;
    if (before == inValue)
        return;
    const std::string& shown = descriptor.GetDisplayName().empty() ? descriptor.mName : descriptor.GetDisplayName();
    mUndo.History().AddChange(std::make_unique<ParameterUndoableChange>(inId, before, inValue, *this, shown));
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
    if (mUndo.IsRecordingOpen(inSource, GetParamDescriptor(inId), mStateRestore))
        mUndo.History().BeginEdit(inId);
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
    // An open undo gesture ends even when recording stopped meanwhile (a preset loading under the
    // hand): left open, it would join every later change to one step.
    if (mUndo.History().IsEditInProgress(inId) ||
        mUndo.IsRecordingOpen(inSource, GetParamDescriptor(inId), mStateRestore))
        mUndo.History().EndEdit(inId);
}

bool BaseController::SetParamValueInOwnGesture(uint32_t inSource, uint32_t inId, ParamValue& ioValue)
{
    const ParamId target = GetGestureTarget(inId);
    // The edited parameter stays as it is: a gesture open on another parameter still ends at the
    // host when its widget ends it.
    const bool own = IsHostGestureTarget(target) && static_cast<int32_t>(target) != mEditedParamId;
    if (own)
    {
        VLOG("parameters", CLog::kNotice, "[BeginEdit] ", target);
        beginEdit(target);
    }
    const bool result = SetParamValue(inSource, inId, ioValue);
    if (own)
    {
        VLOG("parameters", CLog::kNotice, "[EndEdit] ", target);
        endEdit(target);
    }
    return result;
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
             MakeLogNamedValue("InternalParamIds::GetParamIndex(inParamId)", InternalParamIds::GetParamIndex(inId)));
        return;
    }
    // Through the registry the controller was added to; one it was never added to for the
    // identifier has nothing to remove.
    if (ioController != nullptr)
        ioController->UnregisterParamListener(inId);
}

void BaseController::ChangeRegisteredController(IParamListener* ioController, ParamId inOldId, ParamId inNewId)
{
    if (inOldId != kNoParamId)
    {
        if (FindParamInCallerSet(inOldId) == nullptr)
            VLOG("internal", CLog::kError, "BaseController::ChangeRegisteredController: no parameter ",
                 MakeLogNamedValue("inOldParamId", inOldId),
                 MakeLogNamedValue("InternalParamIds::GetParamIndex(inOldParamId)",
                                   InternalParamIds::GetParamIndex(inOldId)));
        else if (ioController != nullptr)
            ioController->UnregisterParamListener(inOldId);
    }
    if (inNewId != kNoParamId && ioController != nullptr)
        mParamListenerRegistry->AddListener(inNewId, *ioController);
}

void BaseController::BeginPresetChangeRecord(int32_t inKind)
{
    UndoRecorder::AssertOnMessageThread();
    if (mUndo.IsPresetChangeOpen() || mUndo.History().IsUndoingOrRedoing() || mStateRestore || !IsInitialized() ||
        !mUndo.IsEnabled() || mPresetManager == nullptr)
        return;
    // Asked first: without the browser (std::runtime_error) nothing is left half open.
    std::string nameBefore = mPresetManager->GetPresetBrowserController()->GetCurrentPresetRecord().mName;
    mUndo.OpenPresetChange(inKind, mPresetManager->GetCurrentPresetData(), mPresetManager->IsPresetModified(),
                           std::move(nameBefore));
}

void BaseController::EndPresetChangeRecord()
{
    UndoRecorder::AssertOnMessageThread();
    if (!mUndo.IsEnabled())
        return;
    if (mStateRestore || !IsInitialized())
    {
        mUndo.DropPresetChange();
        return;
    }
    if (!mUndo.IsPresetChangeOpen() || mUndo.History().IsUndoingOrRedoing() || mPresetManager == nullptr)
        return;
    // Asked first, as at the beginning: without the browser the record is left as it is.
    const JuceVelmoraLib::PresetDataId current = mPresetManager->GetPresetBrowserController()->GetCurrentPresetRecord();
    mUndo.ClosePresetChange(*mPresetManager, mPresetManager->GetCurrentPresetData(), mPresetManager->IsPresetModified(),
                            current.mName, this);
}

void BaseController::BeginBrowserLoad(int32_t /*inValue*/)
{
    // Once: later loads of the same browsing keep the state from before the first.
    if (mUndo.HasBrowserLoadOrigin() || mPresetManager == nullptr)
        return;
    BrowserLoadOrigin origin;
    origin.mPreset = mPresetManager->GetCurrentPresetData();
    if (mPresetManager->HasPresetBrowserController())
        if (const auto* playlists = mPresetManager->GetPresetBrowserController()->GetPlaylistController())
        {
            origin.mPlaylist = playlists->GetCurrentPlaylistName();
            origin.mEntryUuid = playlists->GetCurrentEntryUuid();
        }
    mUndo.SetBrowserLoadOrigin(std::move(origin));
}

} // namespace Velmora::WrapperLib
