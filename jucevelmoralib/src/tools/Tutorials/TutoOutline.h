#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Velmora::Tutorials {

// One closed, clockwise sub-path along the outer boundary of each group of touching rectangles (the
// rectangles must not overlap). Groups form in list order and never merge.
juce::Path toOutlinePath(const juce::RectangleList<int>& inRectangles);

} // namespace Velmora::Tutorials
