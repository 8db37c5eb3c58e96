#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Velmora::JuceVelmoraLib
{

// A closed circle of four cubic quarters (control distance 0.275 x the diameter), starting at the
// top and going clockwise: the circle the skin's handles, points and markers are drawn with.
inline juce::Path CirclePath(juce::Point<float> inCentre, float inDiameter)
{
    const float a = inDiameter / 2.0f;
    const float k = 0.275f * inDiameter;
    const float cx = inCentre.x;
    const float cy = inCentre.y;
    juce::Path path;
    path.startNewSubPath(cx, cy - a);
    path.cubicTo(cx + k, cy - a, cx + a, cy - k, cx + a, cy);
    path.cubicTo(cx + a, cy + k, cx + k, cy + a, cx, cy + a);
    path.cubicTo(cx - k, cy + a, cx - a, cy + k, cx - a, cy);
    path.cubicTo(cx - a, cy - k, cx - k, cy - a, cx, cy - a);
    path.closeSubPath();
    return path;
}

} // namespace Velmora::JuceVelmoraLib
