#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Velmora::Tutorials {

// The render pass's drawing in pixels of a width x height area, y downwards; the projection in force
// before comes back when the scope ends.
class ScopedPixelProjection
{
public:
    ScopedPixelProjection(int inWidth, int inHeight);
    ~ScopedPixelProjection();
    ScopedPixelProjection(const ScopedPixelProjection&) = delete;
    ScopedPixelProjection& operator=(const ScopedPixelProjection&) = delete;
};

// Each rectangle as one GL rectangle in the current colour.
void FillGLRects(const std::vector<juce::Rectangle<int>>& inRects);

} // namespace Velmora::Tutorials
