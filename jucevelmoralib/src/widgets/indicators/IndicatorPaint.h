#pragma once

// Colour arithmetic the small indicators share.

#include "basictools/stlutils/Rounding.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>

namespace Velmora::JuceVelmoraLib::Indicators {

// Red, green and blue multiplied and truncated; alpha kept.
inline juce::Colour Darker(juce::Colour inColour, float inFactor)
{
    const auto scale = [inFactor](uint8_t inValue)
    { return static_cast<uint8_t>(static_cast<float>(inValue) * inFactor); };
    return juce::Colour(scale(inColour.getRed()), scale(inColour.getGreen()), scale(inColour.getBlue()),
                        inColour.getAlpha());
}

// 0..255 from a fraction: halves to even, clamped.
inline uint8_t AlphaOf(float inFraction)
{
    if (!(inFraction > 0.0f))
        return 0;
    if (inFraction >= 1.0f)
        return 255;
    return static_cast<uint8_t>(RoundHalfEven(inFraction * 255.0f));
}

} // namespace Velmora::JuceVelmoraLib::Indicators
