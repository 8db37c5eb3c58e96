#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// System Exclusive messages for hardware controllers, built in a byte vector that the caller owns.
namespace Velmora::JuceVelmoraLib::SysexMessage {

// Appends the value as a data byte: its bit 7 is cleared (0xF7 becomes 0x77).
void AppendDataByte(std::vector<uint8_t>& ioBytes, uint8_t inValue);

// Frames the bytes in place (0xF0 put first unless the first byte is one, 0xF7 put last unless the
// last byte is one; an empty vector becomes F0 F7) and returns a message of them at time 0. The
// bytes in between are the caller's to keep below 0x80.
juce::MidiMessage ToMidiMessage(std::vector<uint8_t>& ioBytes);

} // namespace Velmora::JuceVelmoraLib::SysexMessage
