#pragma once

// The two rules by which a value is rounded to a whole number. "round" is the C library's: halves go
// away from zero. "To the nearest, ties to even" is the rule of the default floating-point mode and
// of juce::roundToInt; it is computed here without the current mode, which a host may have changed.

#include <cmath>
#include <concepts>

namespace Velmora {

// 0.5 → 1, 1.5 → 2, 2.5 → 3, -0.5 → -1, -2.5 → -3, 76.5 → 77.
template <std::floating_point T> T RoundHalfAway(T inValue) noexcept
{
    return std::round(inValue);
}

// 0.5 → 0, 1.5 → 2, 2.5 → 2, -0.5 → -0, -2.5 → -2, 76.5 → 76.
template <std::floating_point T> T RoundHalfEven(T inValue) noexcept
{
    // A half is exact in binary: halving the value makes the even neighbour the nearer one.
    if (std::fabs(inValue - std::trunc(inValue)) == T(0.5))
        return T(2) * std::round(inValue / T(2));
    return std::round(inValue);
}

} // namespace Velmora
