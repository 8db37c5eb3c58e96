#pragma once

#include "Midi/MidiControllerDesc.h"
#include "Midi/MidiOutputPort.h"
#include "Midi/MidiRPN.h"

#include "Params/ParamValue.h"

#include <array>
#include <cstdint>
#include <functional>

namespace Velmora::WrapperLib {

struct ParamDescriptor;

// Bytes 1 to 3 of every SysEx frame sent to a hardware controller: the maker's MIDI manufacturer
// identifier. None is assigned to us yet: a placeholder until one is.
inline constexpr std::array<uint8_t, 3> kSysexManufacturerId{0x00, 0x00, 0x00};

// What an item-message encoder reads besides the action and the value.
struct ItemMessageContext
{
    int32_t mPatchIdSetValues = 0;
    int32_t mPatchIdGlobal = 0;
    // While set, rpn and nrpn actions send nothing.
    bool mSkipRpnNrpnFeedback = true;
    MidiRPN::Format mRpnFormat = MidiRPN::Unsigned14Bit;
    // The descriptor of an rpn or nrpn action's parameter; null when unknown.
    std::function<const ParamDescriptor*(uint32_t)> mDescriptorOf;
};

// Turns one action and one parameter value into the controller's messages and sends them.
using ItemEncoder = void (*)(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
                             const ItemMessageContext& inContext);

// The encoder of a (type, version) pair; null when that version has no such message.
ItemEncoder FindItemEncoder(uint64_t inType, uint64_t inVersion) noexcept;

// Logs the bytes (debug) and sends the message; the port's answer.
bool LogHardwareMessage(IMidiOutputPort& ioPort, const juce::MidiMessage& inMessage);

} // namespace Velmora::WrapperLib
