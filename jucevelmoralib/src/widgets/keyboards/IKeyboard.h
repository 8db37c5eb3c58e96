#pragma once

// What the on-screen keyboards share: the velocity of a click, the note colours, the "__SIZE__"
// placeholder of picture paths and the two log lines written for them. Message thread only.

#include <map>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

class IKeyboard
{
public:
    virtual ~IKeyboard() = default;
    // A velocity 1..127 from a position along an extent.
    virtual unsigned GetVelocity(int inIsBlackKey, bool inPlainRatio, const int& inPosition, const int& inExtent) = 0;
};

constexpr bool IsBlackNote(int inNote) noexcept
{
    const int step = ((inNote % 12) + 12) % 12;
    return step == 1 || step == 3 || step == 6 || step == 8 || step == 10;
}

// trunc(127 x r) with r held to [1/127, 1]: 1..127, the lower the press the louder. NaN reads 1.
unsigned VelocityFromRatio(float inRatio) noexcept;

// The image keyboard's velocity: position / extent, doubled on a black key unless inPlainRatio
// (its pictures cover only the upper half of the key's extent).
unsigned ImageKeyboardVelocity(int inIsBlackKey, bool inPlainRatio, int inPosition, int inExtent) noexcept;

// The picture index of an eight-position key half: its own state and its lower neighbours'.
constexpr int EightPositionIndex(bool inLeftWhiteDown, bool inLeftBlackDown, bool inOn) noexcept
{
    return (inLeftWhiteDown ? 4 : 0) + (inLeftBlackDown ? 2 : 0) + (inOn ? 1 : 0);
}

// The white note after a white one: the next note when white, else the one after it.
constexpr int NextWhiteNote(int inNote) noexcept
{
    return IsBlackNote(inNote + 1) ? inNote + 2 : inNote + 1;
}

// The stacking order of a picture keyboard's key parts, from the outer keys in: inFront(note, lower
// part) brings one part to the front; a white key's upper part comes again above its white neighbour.
template <class Front> void StackKeyParts(int inFirst, int inCount, Front&& inFront)
{
    const auto white = [](int inNote) { return !IsBlackNote(inNote); };
    const int f = inFirst;
    const int n = inCount;
    for (int j = 0; j < n / 2; ++j)
    {
        inFront(f + j + 1, false);
        inFront(f + n - 2 - j, false);
        inFront(f + j, true);
        inFront(f + n - 1 - j, true);
        if (white(f + j) && white(f + j + 1))
            inFront(f + j + 1, false);
        if (white(f + n - 1 - j) && white(f + n - 2 - j))
            inFront(f + n - 2 - j, false);
    }
    if (white(f + n / 2))
        inFront(f + n / 2, true);
}

// Adds "__SIZE__" -> inValue unless the map has that key already.
void AddSizeEntry(std::map<std::string, std::string>& ioMap, const std::string& inValue);

void LogLegacySoftKeyboardDescription();
void LogEightPositionsKeyClicked(std::string_view inParamName, float inVelocity);

} // namespace Velmora::JuceVelmoraLib
