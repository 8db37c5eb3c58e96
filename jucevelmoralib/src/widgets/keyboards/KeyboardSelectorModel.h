#pragma once

// The pieces of the zone widgets that are plain arithmetic: the selector's key geometry, its slot
// arguments and colour texts, and where the range selector's markers can be grabbed.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct SelectorKey
{
    int mNote = 0;
    int mX = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mBlack = false;
};

// Piano spacing (white keys touching, black keys at their fixed fractions) or constant spacing.
std::vector<SelectorKey> ComputeSelectorKeys(int inFirstKey, int inNbKeys, float inWidth, float inAreaHeight,
                                             bool inPiano, float inBlackWidth, float inBlackHeight);
// "SetActiveZone": the low bytes, the first held to 127, the last (signed) to 1..127 or 0.
std::pair<int, int> ActiveZoneFromArguments(int inFirst, int inLast) noexcept;
// An ARGB colour from hexadecimal text (optional 0x); transparent white when it is not one.
uint32_t ColourFromHexText(std::string_view inText) noexcept;
// The selector's constructor checks: "" when the keys are fine, else the text after the name.
std::string_view CheckSelectorKeys(int inFirstKey, int inNbKeys) noexcept;

enum class RangeGrab
{
    kNone,
    kStart,
    kStop
};
// A press grabs a marker less than the grab distance beside it and at most 10 pixels down.
RangeGrab GrabRangeMarker(float inX, float inY, float inStartX, float inStopX, float inGrabDistance) noexcept;

} // namespace Velmora::JuceVelmoraLib
