#include "jucevelmoralib/src/widgets/pianoroll/PianoRollData.h"

#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Velmora::DeclarativeUI {

namespace PianoRollDataDetail {

constexpr std::array<int, PianoRollScales::kCount> kMasks = {4095, 2741, 1453, 2477, 2733, 2773, 1717, 1709, 1451,
                                                             1387, 661,  1193, 1257, 129,  397,  2509, 2483, 1459};

} // namespace PianoRollDataDetail

using namespace PianoRollDataDetail;
using JuceVelmoraLib::ReadLittleEndianFloat;
using JuceVelmoraLib::ReadLittleEndianWord;
using JuceVelmoraLib::WriteLittleEndianFloat;
using JuceVelmoraLib::WriteLittleEndianWord;

bool PianoRollNotes::SameBytes(const PianoRollNotes& inOther) const noexcept
{
    return std::memcmp(this, &inOther, sizeof(PianoRollNotes)) == 0;
}

bool PianoRollNotes::SameStoredNotes(const PianoRollNotes& inOther) const noexcept
{
    return std::equal(begin(), end(), inOther.begin(), inOther.end(),
                      [](const PianoRollNote& inLeft, const PianoRollNote& inRight)
                      {
                          return inLeft.mStart == inRight.mStart && inLeft.mLength == inRight.mLength &&
                                 inLeft.mPitch == inRight.mPitch && inLeft.mVelocity == inRight.mVelocity &&
                                 inLeft.mChannel == inRight.mChannel && inLeft.mFlags == inRight.mFlags;
                      });
}

namespace {

// On a little-endian machine a note's first twelve bytes are its stored record: start, length, pitch,
// velocity, channel, flags. A full pattern is written after every edit, so each note is copied whole.
constexpr bool kNoteIsItsRecord = std::endian::native == std::endian::little && offsetof(PianoRollNote, mStart) == 0 &&
                                  offsetof(PianoRollNote, mLength) == 4 && offsetof(PianoRollNote, mPitch) == 8 &&
                                  offsetof(PianoRollNote, mVelocity) == 9 && offsetof(PianoRollNote, mChannel) == 10 &&
                                  offsetof(PianoRollNote, mFlags) == 11 && PianoRollData::kNoteBytes == 12;
static_assert(std::is_trivially_copyable_v<PianoRollNote>, "notes are copied as their bytes");

} // namespace

void PianoRollData::Pack(const PianoRollNotes& inNotes) noexcept
{
    const uint32_t count = std::min<uint32_t>(inNotes.mCount, kFreePianoRollNotes);
    WriteLittleEndianWord(mBytes.data(), count);
    uint8_t* at = mBytes.data() + 4;
    if constexpr (kNoteIsItsRecord)
    {
        for (const PianoRollNote *note = inNotes.mNotes.data(), *end = note + count; note != end;
             ++note, at += kNoteBytes)
            std::memcpy(at, note, kNoteBytes);
    }
    else
        for (uint32_t i = 0; i < count; ++i, at += kNoteBytes)
        {
            const PianoRollNote& note = inNotes.mNotes[i];
            WriteLittleEndianFloat(at, note.mStart);
            WriteLittleEndianFloat(at + 4, note.mLength);
            at[8] = note.mPitch;
            at[9] = note.mVelocity;
            at[10] = note.mChannel;
            at[11] = note.mFlags;
        }
}

uint32_t PianoRollData::Count() const noexcept
{
    return std::min<uint32_t>(ReadLittleEndianWord(mBytes.data()), kFreePianoRollNotes);
}

void PianoRollData::Unpack(PianoRollNotes& outNotes) const noexcept
{
    // A stored note whose times are not finite or beyond any track cannot be drawn or edited: left out.
    constexpr float kLargestTime = 1048576.0f;
    const auto usable = [](float inValue)
    { return std::isfinite(inValue) && inValue >= 0.0f && inValue < kLargestTime; };
    const uint32_t count = Count();
    outNotes.mCount = 0;
    const uint8_t* at = mBytes.data() + 4;
    for (uint32_t i = 0; i < count; ++i, at += kNoteBytes)
    {
        PianoRollNote note;
        if constexpr (kNoteIsItsRecord)
            std::memcpy(static_cast<void*>(&note), at, kNoteBytes); // the rest of the note is set below
        else
        {
            note.mStart = ReadLittleEndianFloat(at);
            note.mLength = ReadLittleEndianFloat(at + 4);
            note.mPitch = at[8];
            note.mVelocity = at[9];
            note.mChannel = at[10];
            note.mFlags = at[11];
        }
        if (!usable(note.mStart) || !usable(note.mLength))
            continue;
        note.mPitch = std::min<uint8_t>(note.mPitch, 127);
        note.mFlags = static_cast<uint8_t>(note.mFlags & ~PianoRollNote::kSelected);
        note.mRawPitch = note.mPitch;
        outNotes.mNotes[outNotes.mCount++] = note;
    }
}

namespace PianoRollScales {

int Mask(int inIndex) noexcept
{
    return kMasks[static_cast<size_t>(std::clamp(inIndex, 0, kCount - 1))];
}

bool Contains(int inMask, int inPitch) noexcept
{
    return ((inMask >> (((inPitch % 12) + 12) % 12)) & 1) != 0;
}

uint8_t Snap(int inPitch, int inMask, int inMode) noexcept
{
    const int p = std::clamp(inPitch, 0, 127);
    int down = p;
    if (!Contains(inMask, p) && p != 0)
    {
        down = p - 1;
        while (down > 0 && !Contains(inMask, down))
            --down;
    }
    int up = p;
    if (!Contains(inMask, p) && p <= 126)
    {
        up = p + 1;
        while (up < 127 && !Contains(inMask, up))
            ++up;
    }
    switch (inMode)
    {
    case 0:
        return static_cast<uint8_t>(down);
    case 3:
        return static_cast<uint8_t>(up);
    case 1:
        return static_cast<uint8_t>(p - down <= up - p ? down : up);
    default:
        return static_cast<uint8_t>(p - down < up - p ? down : up);
    }
}

} // namespace PianoRollScales

juce::Colour DarkenForBlackKey(juce::Colour inColour)
{
    constexpr float kFactor = 0.8333333f;
    return juce::Colour(static_cast<uint8_t>(inColour.getRed() * kFactor),
                        static_cast<uint8_t>(inColour.getGreen() * kFactor),
                        static_cast<uint8_t>(inColour.getBlue() * kFactor), inColour.getAlpha());
}

bool IsBlackKey(int inNote) noexcept
{
    const int pitchClass = ((inNote % 12) + 12) % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

std::string NoteLabel(int inNote)
{
    static constexpr const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const int octave = (inNote >= 0 ? inNote / 12 : (inNote - 11) / 12) - 2;
    return std::string(kNames[((inNote % 12) + 12) % 12]) + std::to_string(octave);
}

namespace {

// A NaN start from a stored block sorts last, so the ordering stays strict.
// Written without calls: a sort of a full pattern compares notes some ten thousand times.
bool StartsBefore(const PianoRollNote& inA, const PianoRollNote& inB) noexcept
{
    const float a = inA.mStart;
    const float b = inB.mStart;
    // NaN never equals itself: a NaN start is before none, and every other start but infinity is before it.
    if (a != a)
        return false;
    return b != b ? a < std::numeric_limits<float>::infinity() : a < b;
}

// A key per start whose order is StartsBefore's: floats in their order (-0 as +0), NaN with +infinity.
uint32_t StartKey(float inStart) noexcept
{
    const float start =
        inStart != inStart ? std::numeric_limits<float>::infinity() : (inStart == 0.0f ? 0.0f : inStart);
    const auto bits = std::bit_cast<uint32_t>(start);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Puts each place's record there: sequence[place] is the index of the note that goes to that place.
// Each cycle once; the sequence ends as the identity.
void PutInSequence(PianoRollNote* ioNotes, uint32_t inCount, uint16_t* ioSequence) noexcept
{
    for (uint32_t place = 0; place < inCount; ++place)
    {
        if (ioSequence[place] == place)
            continue;
        const PianoRollNote first = ioNotes[place];
        uint32_t at = place;
        while (ioSequence[at] != place)
        {
            const uint32_t from = ioSequence[at];
            ioNotes[at] = ioNotes[from];
            ioSequence[at] = static_cast<uint16_t>(at);
            at = from;
        }
        ioNotes[at] = first;
        ioSequence[at] = static_cast<uint16_t>(at);
    }
}

// The library's sort of the records by StartsBefore, run on keyed indices (the key in the high word,
// compared alone): the sort's steps depend on nothing but the comparisons, so the notes end in the
// very order the records' sort gives (notes of one start included), and a move is one word.
void SortByStart(PianoRollNotes& ioNotes) noexcept
{
    const uint32_t count = ioNotes.mCount;
    std::array<uint64_t, kFreePianoRollNotes> keyed;
    for (uint32_t i = 0; i < count; ++i)
        keyed[i] = uint64_t{StartKey(ioNotes.mNotes[i].mStart)} << 32 | i;
    std::sort(keyed.begin(), keyed.begin() + count,
              [](uint64_t inA, uint64_t inB) { return (inA >> 32) < (inB >> 32); });
    std::array<uint16_t, kFreePianoRollNotes> sequence;
    for (uint32_t i = 0; i < count; ++i)
        sequence[i] = static_cast<uint16_t>(keyed[i]);
    PutInSequence(ioNotes.mNotes.data(), count, sequence.data());
}

void Trim(PianoRollNotes& ioNotes, float inMaxLength) noexcept
{
    while (ioNotes.mCount > 0 && !(ioNotes.mNotes[ioNotes.mCount - 1].mStart < inMaxLength))
        --ioNotes.mCount;
}

} // namespace

namespace {

uint32_t BigEndianWord(const uint8_t* inBytes) noexcept
{
    return uint32_t{inBytes[0]} << 24 | uint32_t{inBytes[1]} << 16 | uint32_t{inBytes[2]} << 8 | inBytes[3];
}

struct VariableLength
{
    uint32_t mValue = 0;
    int mBytes = 0; // 0: not a valid value
};

// As JUCE reads one: at most four bytes, the last without its top bit.
VariableLength ReadVariableLength(const uint8_t* inBytes, int inAvailable) noexcept
{
    uint32_t value = 0;
    for (int used = 0; used < std::min(inAvailable, 4); ++used)
    {
        value = (value << 7) + (inBytes[used] & 0x7fu);
        if ((inBytes[used] & 0x80) == 0)
            return {value, used + 1};
    }
    return {};
}

// An event of exactly inLength bytes that JUCE reads as one event of that length, with no note in it.
void WriteEmptyEvent(uint8_t* outEvent, int inLength) noexcept
{
    std::memset(outEvent, 0, static_cast<size_t>(inLength));
    if (inLength <= 3)
    {
        // Tune request, MTC quarter frame, song position: one, two and three bytes.
        outEvent[0] = inLength == 1 ? 0xf6 : inLength == 2 ? 0xf1 : 0xf2;
        return;
    }
    // A sequencer-specific meta event: FF 7F, a length in one byte (or four), zeros.
    outEvent[0] = 0xff;
    outEvent[1] = 0x7f;
    if (inLength <= 5)
    {
        outEvent[2] = static_cast<uint8_t>(inLength - 3);
        return;
    }
    const auto length = static_cast<uint32_t>(inLength - 6);
    outEvent[2] = static_cast<uint8_t>(0x80 | ((length >> 21) & 0x7f));
    outEvent[3] = static_cast<uint8_t>(0x80 | ((length >> 14) & 0x7f));
    outEvent[4] = static_cast<uint8_t>(0x80 | ((length >> 7) & 0x7f));
    outEvent[5] = static_cast<uint8_t>(length & 0x7f);
}

// The lengths of the short messages by status, as JUCE has them.
int ShortMessageLength(uint8_t inStatus) noexcept
{
    if (inStatus < 0xc0 || (inStatus >= 0xe0 && inStatus < 0xf0))
        return 3;
    if (inStatus < 0xe0)
        return 2;
    static constexpr int kSystem[16] = {1, 2, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    return kSystem[inStatus & 0x0f];
}

void ReplaceEscapeEventsOfTrack(uint8_t* ioData, int inSize) noexcept
{
    uint8_t runningStatus = 0;
    while (inSize > 0)
    {
        const VariableLength delay = ReadVariableLength(ioData, inSize);
        if (delay.mBytes == 0)
            return;
        ioData += delay.mBytes;
        inSize -= delay.mBytes;
        if (inSize <= 0)
            return;

        if (ioData[0] == 0xf7)
        {
            const VariableLength escaped = ReadVariableLength(ioData + 1, inSize - 1);
            const int64_t length =
                escaped.mBytes == 0 ? inSize : std::min<int64_t>(inSize, 1 + escaped.mBytes + int64_t{escaped.mValue});
            WriteEmptyEvent(ioData, static_cast<int>(length));
        }

        // What JUCE's message reader takes for this event.
        uint8_t status = ioData[0];
        const uint8_t* data = ioData;
        int available = inSize;
        int used = 0;
        if (status < 0x80)
        {
            status = runningStatus;
            used = -1;
        }
        else
        {
            --available;
            ++data;
        }
        if (status < 0x80)
            return;
        if (status == 0xf0)
        {
            // A system-exclusive message: its length bytes, then up to an F7 or a byte with the top bit.
            const uint8_t* end = data;
            bool lengthRead = false;
            while (end < data + available)
            {
                if (*end >= 0x80)
                {
                    if (*end == 0xf7)
                    {
                        ++end;
                        break;
                    }
                    if (lengthRead)
                        break;
                }
                else
                    lengthRead = true;
                ++end;
            }
            used += 1 + static_cast<int>(end - data);
        }
        else if (status == 0xff)
        {
            const VariableLength length = ReadVariableLength(data + 1, available - 1);
            used +=
                static_cast<int>(std::min<int64_t>(available + 1, int64_t{length.mBytes} + 2 + int64_t{length.mValue}));
        }
        else
        {
            used += std::min(ShortMessageLength(status), available + 1);
            // JUCE takes the bytes after a channel status as its data even when they have the top bit
            // (a note number of 144); zeros keep the event's length and running status and say nothing.
            uint8_t* const bytes = ioData[0] < 0x80 ? ioData : ioData + 1;
            const int count = ioData[0] < 0x80 ? used : used - 1;
            const auto topBit = [](uint8_t inByte) { return inByte >= 0x80; };
            if (status < 0xf0 && count > 0 && std::any_of(bytes, bytes + count, topBit))
                std::fill(bytes, bytes + count, uint8_t{0});
        }
        if (used <= 0)
            return;
        inSize -= used;
        ioData += used;
        if ((status & 0xf0) != 0xf0)
            runningStatus = status;
    }
}

} // namespace

void ReplaceMidiEscapeEvents(std::vector<uint8_t>& ioFile) noexcept
{
    constexpr uint32_t kHeader = 0x4d546864; // "MThd"
    constexpr uint32_t kRiff = 0x52494646;   // "RIFF"
    constexpr uint32_t kTrack = 0x4d54726b;  // "MTrk"
    const size_t size = ioFile.size();
    size_t at = 0;
    const auto word = [&](uint32_t& outWord)
    {
        if (size - at < 4)
            return false;
        outWord = BigEndianWord(ioFile.data() + at);
        at += 4;
        return true;
    };
    uint32_t chunk = 0;
    if (!word(chunk))
        return;
    if (chunk != kHeader)
    {
        if (chunk != kRiff)
            return;
        bool found = false;
        for (int i = 0; i < 8 && !found; ++i)
        {
            if (!word(chunk))
                return;
            found = chunk == kHeader;
        }
        if (!found)
            return;
    }
    uint32_t headerLength = 0;
    if (!word(headerLength) || headerLength > size - at || size - at < 6)
        return;
    // JUCE reads the three header fields and goes on from there, whatever the header's length says.
    const uint32_t type = uint32_t{ioFile[at]} << 8 | ioFile[at + 1];
    const uint32_t tracks = uint32_t{ioFile[at + 2]} << 8 | ioFile[at + 3];
    at += 6;
    if (type > 2 || (type == 0 && tracks != 1))
        return;
    for (uint32_t track = 0; track < tracks; ++track)
    {
        uint32_t length = 0;
        if (!word(chunk) || !word(length) || size - at < length)
            return;
        if (chunk == kTrack && length > 0 && length <= 0x7fffffffu)
            ReplaceEscapeEventsOfTrack(ioFile.data() + at, static_cast<int>(length));
        at += length;
    }
}

void SortAndTrim(PianoRollNotes& ioNotes, float inMaxLength) noexcept
{
    // Most edits leave the notes in order: one pass finds that, where a sort of a full pattern costs
    // ten, and the notes of one start keep their order.
    if (!std::is_sorted(ioNotes.begin(), ioNotes.end(), StartsBefore))
        SortByStart(ioNotes);
    Trim(ioNotes, inMaxLength);
}

void PianoRollRows::Build(const PianoRollNotes& inNotes) noexcept
{
    std::array<uint16_t, 129> next{};
    for (const PianoRollNote& note : inNotes)
        ++next[Row(note.mPitch) + 1];
    for (size_t row = 1; row < next.size(); ++row)
        next[row] = static_cast<uint16_t>(next[row] + next[row - 1]);
    mFirst = next;
    for (uint32_t i = 0; i < inNotes.mCount; ++i)
    {
        const uint16_t slot = next[Row(inNotes.mNotes[i].mPitch)]++;
        mOrder[slot] = static_cast<uint16_t>(i);
        mSlot[i] = slot;
        mSequence[i] = static_cast<uint16_t>(i);
    }
}

void PianoRollRows::Reorder(PianoRollNotes& ioNotes) noexcept
{
    PutInSequence(ioNotes.mNotes.data(), ioNotes.mCount, mSequence.data());
}

void MoveLaterInOrder(const PianoRollNotes& inNotes, uint32_t inPlace, PianoRollRows& ioRows,
                      bool inRestInOrder) noexcept
{
    const PianoRollNote* const notes = inNotes.mNotes.data();
    uint16_t* const sequence = ioRows.mSequence.data();
    uint16_t* const order = ioRows.mOrder.data();
    uint16_t* const slots = ioRows.mSlot.data();
    const uint16_t index = sequence[inPlace];
    const PianoRollNote& moved = notes[index];
    // StartsBefore(next, moved) for every next: a NaN start is never before, and none is before a NaN's.
    const float movedStart = std::isnan(moved.mStart) ? std::numeric_limits<float>::infinity() : moved.mStart;
    const size_t row = PianoRollRows::Row(moved.mPitch);
    const uint16_t slot = slots[index];
    // The notes of its row that it passes: in the row they are the ones right after it.
    uint32_t passedInRow = 0;
    uint32_t place = inPlace;
    if (inRestInOrder)
    {
        // The passed notes are those after it whose starts are before its start, in the sequence and in
        // the row alike (the row's notes after it stand after it in the sequence).
        const auto firstNotBefore = [&](const uint16_t* inIndices, uint32_t inLow, uint32_t inHigh)
        {
            while (inLow < inHigh)
            {
                const uint32_t middle = inLow + (inHigh - inLow) / 2;
                if (notes[inIndices[middle]].mStart < movedStart)
                    inLow = middle + 1;
                else
                    inHigh = middle;
            }
            return inLow;
        };
        place = firstNotBefore(sequence, inPlace + 1, inNotes.mCount) - 1;
        passedInRow = firstNotBefore(order, slot + 1u, ioRows.mFirst[row + 1]) - (slot + 1u);
    }
    else
        for (const uint32_t last = inNotes.mCount - 1; place < last; ++place)
        {
            const PianoRollNote& next = notes[sequence[place + 1]];
            if (!(next.mStart < movedStart))
                break;
            if (PianoRollRows::Row(next.mPitch) == row)
                ++passedInRow;
        }
    if (place == inPlace)
        return;
    std::memmove(sequence + inPlace, sequence + inPlace + 1, (place - inPlace) * sizeof(uint16_t));
    sequence[place] = index;
    std::memmove(order + slot, order + slot + 1, passedInRow * sizeof(uint16_t));
    order[slot + passedInRow] = index;
    for (uint32_t s = slot; s <= slot + passedInRow; ++s)
        slots[order[s]] = static_cast<uint16_t>(s);
}

} // namespace Velmora::DeclarativeUI
