// MIDI learn's selection, the assignment edits that mark the configuration modified, the hand-over
// of the configuration to the MIDI output manager, and the host change that resets helpers.

#include "VST3/BaseController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

namespace {

constexpr int kWholeConfiguration = -1;

} // namespace

void BaseController::SetLastSelectedParameterId(ParamId inId, bool inRemove, bool inSwitch)
{
    const ParamId learnSwitch = GetMidiAssignParamId();
    if (inId == learnSwitch && mLearn.IsActive())
    {
        SetParamIdSelectedForMidiCCAssignment(kNoParamId, false);
        if (mMidiOutputManager != nullptr)
            mMidiOutputManager->RefreshController();
        return;
    }

    if (mParamMappingMgr.IsAssignMode())
    {
        if (GetReservedParamId(ReservedFamily::kReservedInternal, ReservedInternal::kMapAssignModeOn, 0) ==
            std::optional<ParamId>(inId))
            return;
        // A macro is never put under another one.
        const ParamDescriptor& descriptor = GetParamDescriptor(inId);
        if (!IsInternal(inId) && (descriptor.mHostFlags & HostFlag::kCanAutomate) != 0 &&
            descriptor.GetMacroKind() < MacroKind::kMacro)
            mParamMappingMgr.ToggleAssignment(inId);
    }

    if ((GetParamDescriptor(inId).mBehaviourFlags & BehaviourFlag::kMidiAssignable) == 0)
        return;
    if (IsInternal(inId))
    {
        VLOG("midi", CLog::kError,
             "SetLastSelectedParameterId::Framework does not allow to perform MIDI assignment on a internal "
             "parameter ",
             GetParamName(inId));
        return;
    }
    // The flag follows the switch once its change has been handled, which may come later.
    bool learning = mLearn.IsActive();
    if (inSwitch && learnSwitch != kNoParamId && inRemove == learning)
    {
        learning = !learning;
        SetParamValue(ChangeSource::kController, learnSwitch, ParamValue(learning ? 1.0f : 0.0f));
    }
    if (!learning)
        return;
    if (inRemove)
        SetMIDICCAssigned(inId, -1, -1, false, true);
    else
        SetParamIdSelectedForMidiCCAssignment(inId, false);
}

void BaseController::NotifyConfigChanged()
{
    MidiConfigManager::NotifyConfigChanged();
    if (mMidiOutputManager != nullptr)
    {
        mMidiOutputManager->HandOverMidiConfig(GetCurrentMidiConfig(false), kWholeConfiguration);
        mMidiOutputManager->BindControlActionsToMidiConfig(*this, kWholeConfiguration);
    }
}

void BaseController::NotifyAssignmentChanged(uint32_t inParamId, int inCC, int inChannel, bool inFallback, float inMin,
                                             float inMax)
{
    MidiConfigManager::NotifyAssignmentChanged(inParamId, inCC, inChannel, inFallback, inMin, inMax);
    if (mMidiOutputManager != nullptr)
    {
        mMidiOutputManager->HandOverMidiConfig(GetCurrentMidiConfig(false), inCC);
        mMidiOutputManager->BindControlActionsToMidiConfig(*this, inCC);
    }
}

void BaseController::SetCCRelative(bool inRelative, int inCC, int inChannel, bool inFallback)
{
    SetCurrentConfigModified(inFallback);
    MidiConfigManager::SetCCRelative(inRelative, inCC, inChannel, inFallback);
}

void BaseController::SetCCRange(int inCC, int inChannel, bool inFallback, float inMin, float inMax)
{
    SetCurrentConfigModified(inFallback);
    MidiConfigManager::SetCCRange(inCC, inChannel, inFallback, inMin, inMax);
}

bool BaseController::SetCCEditable(bool inValue, int inCC, int inChannel, bool inFallback)
{
    SetCurrentConfigModified(inFallback);
    return MidiConfigManager::SetCCEditable(inValue, inCC, inChannel, inFallback);
}

bool BaseController::SetCCNonExclusive(bool inValue, int inCC, int inChannel, bool inFallback)
{
    SetCurrentConfigModified(inFallback);
    return MidiConfigManager::SetCCNonExclusive(inValue, inCC, inChannel, inFallback);
}

void BaseController::ResetMidiHelpersOf(ParamId inId)
{
    const ParameterDescriptors* set = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(0));
    const std::optional<uint32_t> first = set != nullptr ? set->GetFirstMidiCcHelperIndex() : std::nullopt;
    if (!first)
        return;
    for (const auto& [cc, channel] : GetCurrentMidiConfig(false).GetAssignmentsOfParam(inId, false))
    {
        VLOG_AT("midi", CLog::kInfo, "Unassigned param id ", inId, " cc ", cc, " chan ", channel);
        const uint32_t helper =
            *first + static_cast<uint32_t>(channel * ParameterDescriptors::kMidiCcHelpersPerChannel + cc);
        SetParamValue(ChangeSource::kHost, helper, ParamValue(-1.0f));
    }
}

} // namespace Velmora::WrapperLib
