#pragma once

#include "VelmoraProcessor/ProcessDataServices.h"

namespace Velmora::JuceVelmoraLib {
class MidiConfigManager;
}

namespace Velmora::WrapperLib {

// The audio path's face of the MIDI core's look-up and takeover. Both calls read only what the
// core publishes for the audio thread, so they neither allocate nor lock.
class MidiAssignmentsView final : public IMidiAssignments
{
public:
    explicit MidiAssignmentsView(JuceVelmoraLib::MidiConfigManager& inManager) noexcept : mManager(inManager) {}

    // The current configuration, or the controller's layout for the controls it leaves free.
    CCAssignment FindAssignmentByCC(int32_t inController, int32_t inChannel) const noexcept override;
    // False for a control outside the 16 x 130 grid, which has no takeover state.
    bool ComputeValueFromCC(int32_t inContext, int32_t inController, int32_t inChannel, int32_t inMode, float& ioValue,
                            float inScaled) noexcept override;

private:
    JuceVelmoraLib::MidiConfigManager& mManager;
};

} // namespace Velmora::WrapperLib
