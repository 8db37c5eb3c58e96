#pragma once

#include <optional>
#include <string_view>

namespace Velmora::WrapperLib {

// A unit shown as itself or as the unit a thousand times larger: milliseconds or seconds, hertz or
// kilohertz. A parameter's values are in one of the two (mValueInLarge); each unit is written with
// its own number of decimals (-1: chosen from the magnitude).
struct ScaledUnit
{
    std::string_view mSmall;
    std::string_view mLarge;
    bool mValueInLarge = false;
    int mSmallDecimals = -1;
    int mLargeDecimals = -1;

    float ToSmall(float inValue) const noexcept { return mValueInLarge ? inValue * 1000.0f : inValue; }
    float ToLarge(float inValue) const noexcept { return mValueInLarge ? inValue : inValue * 0.001f; }
    // Whether the value reaches one large unit, compared in the unit it is held in.
    bool ReachesLarge(float inValue) const noexcept { return mValueInLarge ? inValue >= 1.0f : inValue >= 1000.0f; }
};

// The compound units of a contents file: "s-ms" (values in seconds) and "ms-s" (in milliseconds),
// seconds written with A decimals (2 unless given) and milliseconds with B (0); "Hz-kHz", hertz with
// A (1) and kilohertz with B (2). A and B come from an optional "-prec-A" or "-prec-A-B" right after
// the prefix, one digit each. None for any other unit.
std::optional<ScaledUnit> ReadCompoundUnit(std::string_view inUnit) noexcept;

// The "-prec-A[-B]" suffix after the first inPrefixLength characters of a unit; a missing or
// non-digit place leaves its value as it is.
void ReadUnitPrecisions(std::string_view inUnit, size_t inPrefixLength, int& ioFirst, int& ioSecond) noexcept;

} // namespace Velmora::WrapperLib
