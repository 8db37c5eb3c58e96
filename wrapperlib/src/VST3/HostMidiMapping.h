#pragma once

#include "Midi/MidiRPN.h"
#include "Params/ParamId.h"
#include "VST3/MpeSettings.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace Velmora::JuceVelmoraLib {
class MidiConfigManager;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::WrapperLib {

class ParameterDescriptors;
struct ParamDescriptor;

// The host's MIDI mapping: which of slot 0's parameters stands for a (bus, channel, controller)
// pair, from the MPE settings and the selected channel it keeps, and the RPN/NRPN decoding of the
// values the helpers bring. The settings are written on the message thread and read by the host's
// calls on their threads; the answer takes no lock and builds no log line.
class HostMidiMapping
{
public:
    MpeSettings& Mpe() noexcept { return mMpe; }
    const MpeSettings& Mpe() const noexcept { return mMpe; }

    // 0 accepts every channel; 1-16 only that one. Any thread.
    int32_t GetSelectedChannel() const noexcept { return mSelectedChannel; }
    void SetSelectedChannel(int32_t inChannel) noexcept { mSelectedChannel = inChannel; }

    // The parameter for the pair; false refuses it and leaves outId alone. inSet: slot 0's
    // instrument's parameters (none: nothing answers). inOwnControllersKept: that instrument keeps the
    // controllers of its own preset parameters now, so a user's assignment of one to the pair is not
    // the host's to map; inAssignments are then read through their published copy.
    bool Find(int32_t inBusIndex, int32_t inChannel, int32_t inController, const ParameterDescriptors* inSet,
              bool inOwnControllersKept, const JuceVelmoraLib::MidiConfigManager& inAssignments, uint32_t& outId) const;
    // Whether the identifier is one of the set's MIDI CC helpers (none without them).
    static bool IsHelper(const ParameterDescriptors* inSet, ParamId inId);

    // Assembles the RPN/NRPN messages the helpers' control changes carry (message thread).
    MidiRPN& Rpn() noexcept { return mRpn; }
    // Format 0's reading of a 14-bit value before the parameter's scaling: 8,192 is -1, 8,191
    // nearly 1; none above 16,383.
    static std::optional<float> SignedRpnValue(uint16_t inValue) noexcept;
    // The parameter's normalised value of a 14-bit value in that format (0 or 1); none when it does
    // not convert.
    static std::optional<float> RpnToNormalised(int32_t inFormat, uint16_t inValue,
                                                const ParamDescriptor& inDescriptor) noexcept;

private:
    MpeSettings mMpe;
    std::atomic<int32_t> mSelectedChannel{0};
    MidiRPN mRpn;
};

} // namespace Velmora::WrapperLib
