#include "jucevelmoralib/src/widgets/pianoroll/PianoRollData.h"

#include "jucevelmoralib/src/AColour.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Velmora::DeclarativeUI {

namespace PianoRollDataDetail {

constexpr std::array<int, PianoRollScales::kCount> kMasks = {4095, 2741, 1453, 2477, 2733, 2773, 1717, 1709, 1451,
                                                            1387, 661,  1193, 1257, 129,  397,  2509, 2483, 1459};

} // namespace PianoRollDataDetail

using namespace PianoRollDataDetail;
using JuceVelmoraLib::ReadLittleEndianFloat;
using JuceVelmoraLib::ReadLittleEndianWord;
using JuceVelmoraLib::WriteLittleEndianWord;

bool PianoRollNotes::SameBytes(const PianoRollNotes& inOther) const noexcept
{
    return std::memcmp(this, &inOther, sizeof(PianoRollNotes)) == 0;
}

void PianoRollData::Pack(const PianoRollNotes& inNotes) noexcept
{
    const uint32_t count = std::min<uint32_t>(inNotes.mCount, kFreePianoRollNotes);
    WriteLittleEndianWord(mBytes.data(), count);
    // The words spelt out here: a full pattern is written after every edit.
    const auto write = [](uint8_t* outBytes, float inValue) {
        uint32_t word = 0;
        std::memcpy(&word, &inValue, sizeof(word));
        outBytes[0] = static_cast<uint8_t>(word);
        outBytes[1] = static_cast<uint8_t>(word >> 8);
        outBytes[2] = static_cast<uint8_t>(word >> 16);
        outBytes[3] = static_cast<uint8_t>(word >> 24);
    };
    uint8_t* at = mBytes.data() + 4;
    for (uint32_t i = 0; i < count; ++i, at += kNoteBytes)
    {
        const PianoRollNote& note = inNotes.mNotes[i];
        write(at, note.mStart);
        write(at + 4, note.mLength);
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
    const auto usable = [](float inValue) { return std::isfinite(inValue) && inValue >= 0.0f && inValue < kLargestTime; };
    const uint32_t count = Count();
    outNotes.mCount = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* at = mBytes.data() + 4 + kNoteBytes * i;
        if (!usable(ReadLittleEndianFloat(at)) || !usable(ReadLittleEndianFloat(at + 4)))
            continue;
        PianoRollNote& note = outNotes.mNotes[outNotes.mCount++];
        note.mStart = ReadLittleEndianFloat(at);
        note.mLength = ReadLittleEndianFloat(at + 4);
        note.mPitch = std::min<uint8_t>(at[8], 127);
        note.mVelocity = at[9];
        note.mChannel = at[10];
        note.mFlags = static_cast<uint8_t>(at[11] & ~PianoRollNote::kSelected);
        note.mRawPitch = note.mPitch;
    }
}

namespace PianoRollScales {

int Mask(int inIndex) noexcept { return kMasks[static_cast<size_t>(std::clamp(inIndex, 0, kCount - 1))]; }

bool Contains(int inMask, int inPitch) noexcept { return ((inMask >> (((inPitch % 12) + 12) % 12)) & 1) != 0; }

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
    case 0: return static_cast<uint8_t>(down);
    case 3: return static_cast<uint8_t>(up);
    case 1: return static_cast<uint8_t>(p - down <= up - p ? down : up);
    default: return static_cast<uint8_t>(p - down < up - p ? down : up);
    }
}

} // namespace PianoRollScales

void ReadColourAttribute(juce::Colour& ioColour, std::string_view inName, const rapidxml::xml_node<>& inNode,
                         const rapidxml::xml_node<>* inStyle, SShared& ioShared)
{
    if (auto colour = JuceVelmoraLib::AColour::GetOptionalColourAttribute(inName, &inNode, inStyle, ioShared))
        ioColour = *colour;
}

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

void Trim(PianoRollNotes& ioNotes, float inMaxLength) noexcept
{
    while (ioNotes.mCount > 0 && !(ioNotes.mNotes[ioNotes.mCount - 1].mStart < inMaxLength))
        --ioNotes.mCount;
}

} // namespace

void SortAndTrim(PianoRollNotes& ioNotes, float inMaxLength) noexcept
{
    // Most edits leave the notes in order: one pass finds that, where a sort of a full pattern costs
    // ten, and the notes of one start keep their order.
    if (!std::is_sorted(ioNotes.begin(), ioNotes.end(), StartsBefore))
        std::sort(ioNotes.begin(), ioNotes.end(), StartsBefore);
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
    }
}

void MoveLaterInOrder(PianoRollNotes& ioNotes, uint32_t inIndex, PianoRollRows* ioRows) noexcept
{
    PianoRollNote* const notes = ioNotes.mNotes.data();
    // StartsBefore(next, moved) for every next: a NaN start is never before, and none is before a NaN's.
    const float movedStart = std::isnan(notes[inIndex].mStart) ? std::numeric_limits<float>::infinity() : notes[inIndex].mStart;
    uint32_t place = inIndex;
    while (place + 1 < ioNotes.mCount && notes[place + 1].mStart < movedStart)
        ++place;
    if (place == inIndex)
        return;
    const PianoRollNote moved = notes[inIndex];
    std::memmove(notes + inIndex, notes + inIndex + 1, (place - inIndex) * sizeof(PianoRollNote));
    notes[place] = moved;
    if (ioRows == nullptr)
        return;
    // The passed notes keep their slots with their new indices; the moved one goes on past the notes
    // of its row that it passed.
    uint16_t* const order = ioRows->mOrder.data();
    uint16_t* const slots = ioRows->mSlot.data();
    uint16_t slot = slots[inIndex];
    for (uint32_t i = inIndex; i < place; ++i)
    {
        slots[i] = slots[i + 1];
        order[slots[i]] = static_cast<uint16_t>(i);
    }
    const uint16_t rowEnd = ioRows->mFirst[PianoRollRows::Row(moved.mPitch) + 1];
    while (slot + 1 < rowEnd && order[slot + 1] < place)
    {
        order[slot] = order[slot + 1];
        slots[order[slot]] = slot;
        ++slot;
    }
    order[slot] = static_cast<uint16_t>(place);
    slots[place] = slot;
}

} // namespace Velmora::DeclarativeUI
