#pragma once

// How many grid lines a widget draws across a span of pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Velmora::JuceVelmoraLib
{

// The grid count a description gives, or one line a pixel of the span when it asks for more: such
// lines only cover the same pixels again, and a count read from a file may run into the billions,
// which would hold the paint for hours. At least 1.
inline uint64_t DrawnGridCount(uint64_t inCount, float inSpan) noexcept
{
    const float pixels = std::isfinite(inSpan) ? std::clamp(std::floor(inSpan), 1.0f, 1.0e9f) : 1.0f;
    return std::clamp<uint64_t>(inCount, 1, static_cast<uint64_t>(pixels));
}

} // namespace Velmora::JuceVelmoraLib
