// MIDI learn's assignment operations: the notice every assignment leaves in
// "ParamIdMidiAssignmentChanged", the host's MIDI-mapping restart and the learn selection.

#include "VST3/BaseController.h"

#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr int kNoController = -1;
constexpr int32_t kPlainHostFamily = 1;
constexpr int kProgramChangeChannel = 16;
constexpr int kProgramChangeController = 130;
constexpr int32_t kTakeoverModeOne = 1;

} // namespace

bool BaseController::IsProgramChangeController(int inChannel, int inCC) noexcept
{
    return inChannel == kProgramChangeChannel && inCC == kProgramChangeController;
}

bool BaseController::TellsHostOfMidiAssignments() const
{
    if (mHostFamily != kPlainHostFamily)
        return true;
    return mHostName == kVst2WrapperHostName || mHostName == kVst3AuWrapperHostName ||
           mHostName == kStandaloneHostName || IsAAXWrapper();
}

bool BaseController::SetMIDICCAssigned(uint32_t inParamId, int inCC, int inChannel, bool inFallback, bool inNotifyHost)
{
    SetCurrentConfigModified(inFallback);
    if (!MidiConfigManager::SetMIDICCAssigned(inParamId, inCC, inChannel, inFallback, true))
        return false;

    JuceVelmoraLib::MidiAssignmentNotice notice;
    notice.mParamId = inParamId;
    notice.mFallback = inFallback ? 1 : 0;
    if (inCC != kNoController)
    {
        notice.mCC = inCC;
        notice.mChannel = inChannel;
        const JuceVelmoraLib::CCAssignment* entry = GetCurrentMidiConfig(inFallback).FindCC(inCC, inChannel);
        notice.mParamId = entry != nullptr ? entry->mParamId : kNoParamId;
        if (entry != nullptr)
        {
            notice.mMin = static_cast<float>(entry->mMin) / 127.0f;
            notice.mMax = static_cast<float>(entry->mMax) / 127.0f;
            notice.mTakeoverModeOne = entry->mTakeover == kTakeoverModeOne ? 1 : 0;
        }
    }
    SetParamValue(ChangeSource::kController, GetParamIdMidiAssignmentChangedParamId(),
                  ParamValue(&notice, sizeof(notice)));

    if (inNotifyHost && TellsHostOfMidiAssignments())
        if (Vst::IComponentHandler* handler = getComponentHandler(); handler != nullptr)
            handler->restartComponent(Vst::kMidiCCAssignmentChanged);
    return true;
}

uint32_t BaseController::GetParamIdSelectedForMidiCCAssignment() const
{
    const std::optional<ParamId> id = GetReservedParamId(
        ReservedFamily::kMandatoryInternal, MandatoryInternal::kCurrentParamIdSelectedForMidiCCAssignment, 0);
    const ParamInterface* parameter = id ? FindParamInCallerSet(*id) : nullptr;
    if (parameter == nullptr)
        return kNoParamId;
    const ParamValue& value = parameter->GetValue();
    if (value.GetSize() != sizeof(float))
    {
        VLOG("midi", CLog::kDebug,
             "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4");
        return kNoParamId;
    }
    const float selected = value.GetFloat();
    if (!(selected >= 0.0f && selected < 4294967040.0f))
        return kNoParamId;
    return static_cast<uint32_t>(selected);
}

} // namespace Velmora::WrapperLib
