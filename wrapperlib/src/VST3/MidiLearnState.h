#pragma once

#include "jucevelmoralib/src/core/Midi/MidiConfig.h"

#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

class ParamValue;

// MIDI learn as the controller keeps it: whether learning is on (the host's MIDI mapping reads it
// on its threads), the notice every assignment leaves in "ParamIdMidiAssignmentChanged", and the
// parameter the learn selection's value names.
class MidiLearnState
{
public:
    bool IsActive() const noexcept { return mActive.load(); }
    void SetActive(bool inActive) noexcept { mActive = inActive; }

    // The notice of an assignment of the pair in the configuration (cc -1: the parameter's
    // assignments were removed): the parameter the pair's entry then holds, with its range as
    // fractions of 127 and whether its takeover mode is 1.
    static JuceVelmoraLib::MidiAssignmentNotice MakeNotice(uint32_t inParamId, int inCC, int inChannel, bool inFallback,
                                                           const JuceVelmoraLib::MidiConfig& inConfig);
    // The identifier a selection's value names: a float from 0 up to the largest identifier a
    // float holds; none (kNoParamId) for data of another size or a value out of that range.
    static uint32_t SelectedParamId(const ParamValue& inValue);

private:
    std::atomic<bool> mActive{false};
};

} // namespace Velmora::WrapperLib
