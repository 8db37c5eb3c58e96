// MIDI learn's assignment operations: the notice every assignment leaves in
// "ParamIdMidiAssignmentChanged", the host's MIDI-mapping restart and the learn selection.

#include "VST3/BaseController.h"

#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/ReservedParamIds.h"

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr int32_t kPlainHostFamily = 1;
constexpr int kProgramChangeChannel = 16;
constexpr int kProgramChangeController = 130;

} // namespace

bool BaseController::IsProgramChangeController(int inChannel, int inCC) noexcept
{
    return inChannel == kProgramChangeChannel && inCC == kProgramChangeController;
}

bool BaseController::TellsHostOfMidiAssignments() const
{
    if (mValuePath.GetHostFamily() != kPlainHostFamily)
        return true;
    return mHostName == kVst2WrapperHostName || mHostName == kVst3AuWrapperHostName ||
           mHostName == kStandaloneHostName || IsAAXWrapper();
}

bool BaseController::SetMIDICCAssigned(uint32_t inParamId, int inCC, int inChannel, bool inFallback, bool inNotifyHost)
{
    SetCurrentConfigModified(inFallback);
    if (!MidiConfigManager::SetMIDICCAssigned(inParamId, inCC, inChannel, inFallback, true))
        return false;

    const JuceVelmoraLib::MidiAssignmentNotice notice =
        MidiLearnState::MakeNotice(inParamId, inCC, inChannel, inFallback, GetCurrentMidiConfig(inFallback));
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
    return MidiLearnState::SelectedParamId(parameter->GetValue());
}

} // namespace Velmora::WrapperLib
