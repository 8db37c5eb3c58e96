// The controller's face as its own MIDI configuration manager: the assignment edits mark the
// configuration modified, the changes reach the MIDI learn member (MidiLearnMapping), and the host's
// MIDI mapping is answered from it.

#include "VST3/BaseController.h"

#include "VST3/MessageThread.h"

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr int kWholeConfiguration = -1;

} // namespace

tresult PLUGIN_API BaseController::getMidiControllerAssignment(int32 inBusIndex, int16 inChannel,
                                                               Vst::CtrlNumber inController, Vst::ParamID& outId)
{
    // A host asks for every pair at set-up (some two thousand calls): answered on its thread from
    // what is safe to read there, without a round trip to the message thread and without a log line.
    return GuardBoundary(
        "getMidiControllerAssignment", static_cast<tresult>(kResultFalse),
        [&] { return mMidiLearn.FindMidiControllerAssignment(inBusIndex, inChannel, inController, outId); });
}

bool BaseController::SetMIDICCAssigned(uint32_t inParamId, int inCC, int inChannel, bool inFallback, bool inNotifyHost)
{
    SetCurrentConfigModified(inFallback);
    if (!MidiConfigManager::SetMIDICCAssigned(inParamId, inCC, inChannel, inFallback, true))
        return false;
    mMidiLearn.AnnounceAssignment(inParamId, inCC, inChannel, inFallback, inNotifyHost);
    return true;
}

bool BaseController::UnassignCC(int inCC, int inChannel, bool inFallback, bool inNotifyHost)
{
    if (!MidiConfigManager::UnassignCC(inCC, inChannel, inFallback, inNotifyHost))
        return false;
    mMidiLearn.AnnounceAssignment(JuceVelmoraLib::kNoMidiParamId, inCC, inChannel, inFallback, inNotifyHost);
    return true;
}

uint32_t BaseController::GetParamIdSelectedForMidiCCAssignment() const
{
    return mMidiLearn.GetParamIdSelectedForMidiCCAssignment();
}

void BaseController::NotifyConfigChanged()
{
    MidiConfigManager::NotifyConfigChanged();
    mMidiLearn.HandOverMidiConfig(kWholeConfiguration);
}

void BaseController::NotifyAssignmentChanged(uint32_t inParamId, int inCC, int inChannel, bool inFallback, float inMin,
                                             float inMax)
{
    MidiConfigManager::NotifyAssignmentChanged(inParamId, inCC, inChannel, inFallback, inMin, inMax);
    mMidiLearn.HandOverMidiConfig(inCC);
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

} // namespace Velmora::WrapperLib
