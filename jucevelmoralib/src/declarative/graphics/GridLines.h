#pragma once

// The grids of the envelope, tracer, step sequencer and function editor widgets: how many lines they
// draw across a span of pixels, and how strong each column line is.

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

// The factor column line k of n scales the grid colour's alpha by: every line at full strength up to
// 11 columns, then the beats of 12, 16 and 32 columns, and every eighth line of any other count.
inline float GridColumnWeight(uint64_t inColumns, uint64_t inColumn) noexcept
{
    if (inColumns < 12)
        return 1.0f;
    if (inColumns == 32)
        return inColumn % 8 == 4 ? 0.675f : (inColumn % 4 == 0 ? 1.0f : 0.35f);
    if (inColumns == 16)
        return inColumn % 4 == 0 ? 1.0f : 0.35f;
    if (inColumns == 12)
        return inColumn % 3 == 0 ? 1.0f : 0.35f;
    return inColumn % 8 == 0 ? 1.0f : 0.35f;
}

} // namespace Velmora::JuceVelmoraLib
