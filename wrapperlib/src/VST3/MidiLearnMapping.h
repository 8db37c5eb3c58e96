#pragma once

#include "Midi/MidiRPN.h"
#include "Params/ParamId.h"
#include "VST3/HostMidiMapping.h"
#include "VST3/MidiLearnState.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <cstdint>

namespace Velmora::WrapperLib {

class BaseController;
class ParamValue;

// MIDI learn and the assignments as the controller's MIDI configuration manager leaves them to the
// parameters: the learn selection, the notice and host restart of every assignment, the hand-over
// of the configuration to the MIDI output manager, and the host's MIDI mapping with its helper
// parameters (RPN/NRPN, bank select, program change, learn, then the user's assignment). It keeps
// the learn switch and the host mapping's settings; everything else is reached through the
// controller's public face (message thread, except FindMidiControllerAssignment).
class MidiLearnMapping
{
public:
    explicit MidiLearnMapping(BaseController& ioController) noexcept : mController(ioController) {}
    MidiLearnMapping(const MidiLearnMapping&) = delete;
    MidiLearnMapping& operator=(const MidiLearnMapping&) = delete;

    // Whether MIDI learn is on, read by the host's MIDI mapping on its threads.
    MidiLearnState& Learn() noexcept { return mLearn; }
    const MidiLearnState& Learn() const noexcept { return mLearn; }
    // The MPE settings and the selected channel, written on the message thread and read by the
    // host's calls on their threads, and the helpers' RPN decoding.
    HostMidiMapping& HostMidi() noexcept { return mHostMidi; }
    const HostMidiMapping& HostMidi() const noexcept { return mHostMidi; }

    // The user selected a parameter (editor click or hardware): the macro assign toggle, then MIDI
    // learn's selection; inRemove drops its assignments, inSwitch turns learn on or off first.
    // Internal parameters cannot be learned (logged, nothing changes).
    void SetLastSelectedParameterId(ParamId inId, bool inRemove, bool inSwitch);
    // After the configuration (inCC -1) or one controller's assignment changed: the MIDI output
    // manager takes the current configuration and binds its control actions again.
    void HandOverMidiConfig(int inCC);
    // After an assignment: the 24-byte notice in "ParamIdMidiAssignmentChanged" and, with
    // inNotifyHost, the host asked to reread its MIDI mapping unless a plain host of family 1 runs us.
    void AnnounceAssignment(uint32_t inParamId, int inCC, int inChannel, bool inFallback, bool inNotifyHost);
    // The parameter the learn selection names; kNoParamId without it.
    uint32_t GetParamIdSelectedForMidiCCAssignment() const;
    // True exactly for channel 16 with controller number 130.
    static bool IsProgramChangeController(int inChannel, int inCC) noexcept;
    // Whether the host's MIDI mapping is told of assignment changes.
    bool TellsHostOfMidiAssignments() const;

    // The host's MIDI mapping's answer, off the message thread too (no lock, no log line).
    Steinberg::tresult FindMidiControllerAssignment(Steinberg::int32 inBusIndex, Steinberg::int16 inChannel,
                                                    Steinberg::Vst::CtrlNumber inController,
                                                    Steinberg::Vst::ParamID& outId) const;
    // Whether the identifier is one of slot 0's MIDI CC helpers (none without them).
    bool IsMidiCcHelper(ParamId inId) const;
    // The host moved a helper: RPN/NRPN parts, bank select to a song or a playlist, learn, then the
    // user's assignment of the pair with its takeover. std::runtime_error without the preset
    // browser while a preset manager exists.
    Steinberg::tresult SetMidiHelperNormalized(ParamId inHelperId, float inValue);
    // Program change through "VST_ProgramChange_0" and the following channels' parameters: true
    // when the value was consumed (a preset selected or the channel filtered out is false).
    bool SelectProgramFromMidi(ParamId inId, int32_t inSelectedChannel, float inValue);
    // While learning with a parameter selected, gives it the pair (taking it from any other).
    void LearnAssignment(int inCC, int inChannel);
    // The fallback configuration's parameter of the message and its value in the MIDI output's RPN
    // format; false when unassigned or the value does not convert.
    bool HandleRpnNrpn(ParamId& outId, ParamValue& outValue, const RpnMessage& inMessage);
    // A host change of the parameter: its helpers forget the hardware position (-1).
    void ResetMidiHelpersOf(ParamId inId);

private:
    BaseController& mController;
    MidiLearnState mLearn;
    HostMidiMapping mHostMidi;
};

} // namespace Velmora::WrapperLib
