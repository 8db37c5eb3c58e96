#pragma once

// What a MIDI packet is to the notes an engine holds, and the record of those notes: one bit per
// note number beside their count. Audio thread; nothing here allocates.

#include "VelmoraProcessor/ProcessorInterface.h"

#include <array>
#include <cstdint>

namespace Velmora::WrapperLib {

using HeldNoteBits = std::array<uint64_t, 2>;

// A note-on: kind 9 with a velocity (kind 9 with velocity 0 is a note-off). The velocity is the
// data byte's seven bits, as engines and the host's events read it: 0x80 is velocity 0.
inline bool IsNoteOnPacket(const Processor::MIDIPacket& inPacket) noexcept
{
    return (inPacket.mStatus & 0xF0) == 0x90 && (inPacket.mData2 & 0x7F) != 0;
}

inline bool IsNotePacket(const Processor::MIDIPacket& inPacket) noexcept
{
    const uint8_t kind = inPacket.mStatus & 0xF0;
    return kind == 0x80 || kind == 0x90;
}

// Kind 8, or kind 9 at velocity 0.
inline bool IsNoteOffPacket(const Processor::MIDIPacket& inPacket) noexcept
{
    return IsNotePacket(inPacket) && !IsNoteOnPacket(inPacket);
}

inline bool IsNoteHeld(const HeldNoteBits& inNotes, uint8_t inNote) noexcept
{
    const uint8_t note = inNote & 0x7F;
    return (inNotes[note / 64] & (uint64_t{1} << (note % 64))) != 0;
}

// A note packet sets or clears its note's bit, counting the notes held; other packets change nothing.
inline void FollowHeldNote(HeldNoteBits& ioNotes, int32_t& ioCount, const Processor::MIDIPacket& inPacket) noexcept
{
    if (!IsNotePacket(inPacket))
        return;
    const uint8_t note = inPacket.mData1 & 0x7F;
    uint64_t& word = ioNotes[note / 64];
    const uint64_t bit = uint64_t{1} << (note % 64);
    const bool down = IsNoteOnPacket(inPacket);
    if (down == ((word & bit) != 0))
        return;
    word ^= bit;
    ioCount += down ? 1 : -1;
}

} // namespace Velmora::WrapperLib
