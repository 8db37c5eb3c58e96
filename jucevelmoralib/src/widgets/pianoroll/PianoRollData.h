#pragma once

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {

// One note of the free piano roll. The explicit padding keeps the record free of indeterminate
// bytes, so that buffers compare byte for byte.
struct PianoRollNote
{
    static constexpr uint8_t kSelected = 1;
    static constexpr uint8_t kHighlighted = 2;
    static constexpr uint8_t kHovered = 4;

    float mStart = 0.0f;
    float mLength = 0.0f;
    uint8_t mPitch = 0;
    uint8_t mVelocity = 0;
    uint8_t mChannel = 0;
    uint8_t mFlags = 0;
    uint8_t mRawPitch = 0;
    uint8_t mPadding[3] = {0, 0, 0};

    bool IsSelected() const noexcept { return (mFlags & kSelected) != 0; }
    float End() const noexcept { return mStart + mLength; }
};
static_assert(sizeof(PianoRollNote) == 16);

inline constexpr size_t kFreePianoRollNotes = 1024;

// A count and a fixed array of notes: only the first count are notes.
struct PianoRollNotes
{
    uint32_t mCount = 0;
    std::array<PianoRollNote, kFreePianoRollNotes> mNotes{};

    PianoRollNote* begin() noexcept { return mNotes.data(); }
    PianoRollNote* end() noexcept { return mNotes.data() + mCount; }
    const PianoRollNote* begin() const noexcept { return mNotes.data(); }
    const PianoRollNote* end() const noexcept { return mNotes.data() + mCount; }
    bool SameBytes(const PianoRollNotes& inOther) const noexcept;
    // The same notes as the data block would hold them: the raw pitch, kept in memory only, is left out.
    bool SameStoredNotes(const PianoRollNotes& inOther) const noexcept;
};

// The 12,292-byte block of the roll's data parameter: a count, then 12 bytes per note, little-endian.
struct PianoRollData
{
    static constexpr size_t kNoteBytes = 12;
    static constexpr size_t kSize = 4 + kFreePianoRollNotes * kNoteBytes;
    std::array<uint8_t, kSize> mBytes{};

    // Writes the count and the first count notes; the rest of the block stays as it was.
    void Pack(const PianoRollNotes& inNotes) noexcept;
    // The count clamped to the capacity; raw pitches take the stored pitches, selections are cleared.
    void Unpack(PianoRollNotes& outNotes) const noexcept;
    uint32_t Count() const noexcept;
};

// The roll's musical scales: 18 masks of pitch classes (bit n for class n, C = 0).
namespace PianoRollScales {
inline constexpr int kCount = 18;
int Mask(int inIndex) noexcept; // the index is confined to the table
bool Contains(int inMask, int inPitch) noexcept;
// Mode 0 down, 1 nearest (ties down), 2 nearest (ties up), 3 up.
uint8_t Snap(int inPitch, int inMask, int inMode) noexcept;
} // namespace PianoRollScales

// Red, green and blue times 0.8333333, truncated: the rows of black keys.
juce::Colour DarkenForBlackKey(juce::Colour inColour);

// Black keys: classes 1, 3, 6, 8 and 10.
bool IsBlackKey(int inNote) noexcept;
// "C3" for 60, "C-2" for 0.
std::string NoteLabel(int inNote);

// The indices of the notes grouped by pitch, in the order of the sequence within each pitch: overlaps
// are only looked for among the notes of one row. The sequence is the order the notes stand in while a
// pass moves some of them later (MoveLaterInOrder) without moving their records, so that an index names
// the same note throughout; Reorder then puts the records in that order. Valid while no pitch changes.
struct PianoRollRows
{
    std::array<uint16_t, kFreePianoRollNotes> mOrder{};
    std::array<uint16_t, kFreePianoRollNotes> mSlot{};     // where each index stands in mOrder
    std::array<uint16_t, 129> mFirst{};                    // first slot of each pitch; the last is the count
    std::array<uint16_t, kFreePianoRollNotes> mSequence{}; // the index of the note at each place

    // Rows of the notes as they stand; the sequence is their own order.
    void Build(const PianoRollNotes& inNotes) noexcept;
    const uint16_t* RowBegin(uint8_t inPitch) const noexcept { return mOrder.data() + mFirst[Row(inPitch)]; }
    const uint16_t* RowEnd(uint8_t inPitch) const noexcept { return mOrder.data() + mFirst[Row(inPitch) + 1]; }
    // Puts the notes in the order of the sequence. The rows must be built again before further use.
    void Reorder(PianoRollNotes& ioNotes) noexcept;

    static size_t Row(uint8_t inPitch) noexcept { return inPitch < 128 ? inPitch : 127; }
};

// A MIDI file's bytes, walked event by event as JUCE's reader walks them, with each escape event
// (status F7, then a length and that many bytes) replaced by an event of the same length that carries
// nothing: JUCE's reader takes F7 for a one-byte message (asserting in a debug build) and reads the
// escaped bytes as events of their own. Bytes JUCE would not reach stay as they are.
void ReplaceMidiEscapeEvents(std::vector<uint8_t>& ioFile) noexcept;

// Sorts by start and drops the notes at or after the maximum length.
void SortAndTrim(PianoRollNotes& ioNotes, float inMaxLength) noexcept;
// Notes standing in start order (the rows' sequence) but one whose start grew: moves the note at that
// place to where the start puts it (as SortAndTrim would, without the trim), the notes it passes each
// going back by one place; its row follows. The records stay where they are. inRestInOrder: the notes
// after the place stand in start order (none NaN), so the place is searched for instead of walked to.
void MoveLaterInOrder(const PianoRollNotes& inNotes, uint32_t inPlace, PianoRollRows& ioRows,
                      bool inRestInOrder = false) noexcept;

} // namespace Velmora::DeclarativeUI
