#pragma once

// What the knob and the bar share: the layers a shadow goes with, and two paint helpers.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace Velmora::DeclarativeUI {

// Which layers a view's shadow is drawn for: every one, the value's only, or the others only.
enum class ShadowLayers : int32_t
{
    All = 0,
    Foreground = 1,
    Background = 2,
};

// "all", "foreground" or "background", case-sensitive; nothing for any other text.
inline std::optional<ShadowLayers> ShadowLayersFromText(std::string_view inText) noexcept
{
    if (inText == "all")
        return ShadowLayers::All;
    if (inText == "foreground")
        return ShadowLayers::Foreground;
    if (inText == "background")
        return ShadowLayers::Background;
    return std::nullopt;
}

inline bool ShadowGoesWith(ShadowLayers inLayers, bool inForeground) noexcept
{
    return inLayers == ShadowLayers::All || (inLayers == ShadowLayers::Foreground) == inForeground;
}

// The colour with its alpha times the factor, rounded and kept in 0..255.
inline juce::Colour ScaledAlpha(juce::Colour inColour, float inFactor)
{
    const float alpha = std::round(static_cast<float>(inColour.getAlpha()) * inFactor);
    return inColour.withAlpha(static_cast<juce::uint8>(std::clamp(alpha, 0.0f, 255.0f)));
}

// The smallest whole-pixel rectangle holding the area, cut to the bounds; empty for an empty area.
inline juce::Rectangle<int> WholePixels(juce::Rectangle<float> inArea, juce::Rectangle<int> inBounds)
{
    if (inArea.isEmpty())
        return {};
    return juce::Rectangle<int>::leftTopRightBottom(
               static_cast<int>(std::floor(inArea.getX())), static_cast<int>(std::floor(inArea.getY())),
               static_cast<int>(std::ceil(inArea.getRight())), static_cast<int>(std::ceil(inArea.getBottom())))
        .getIntersection(inBounds);
}

} // namespace Velmora::DeclarativeUI
