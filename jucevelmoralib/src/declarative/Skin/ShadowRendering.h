#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Velmora::JuceVelmoraLib {

// Soft shadows of a shape: a drop shadow (outside the shape, moved by the offset and blurred, never
// painted over the shape itself) or an inner shadow (inside the shape, cast from its edges). The
// description's colour, radius and offset are in the graphics' pixels. Each call leaves the
// graphics' state as it found it and keeps nothing between calls.
//
// The path form renders the shape into a one-channel image and blurs it with a stack blur; the
// rectangle and ellipse forms are gradient approximations that need no image.
void RenderShadowForPath(const juce::DropShadow& inShadow, juce::Graphics& ioGraphics, const juce::Path& inPath,
                         bool inInner);
void RenderShadowForRectangle(const juce::DropShadow& inShadow, juce::Graphics& ioGraphics,
                              const juce::Rectangle<float>& inArea, bool inInner);
// inArea is the ellipse's bounding box.
void RenderShadowForEllipse(const juce::DropShadow& inShadow, juce::Graphics& ioGraphics,
                            const juce::Rectangle<float>& inArea, bool inInner);

// The stack blur of every channel of the image, in place: rows, then columns. The radius is clamped
// to 2..254 (a negative one taken as unsigned gives 254).
void StackBlurImage(juce::Image& ioImage, int inRadius);

// The published stack blur's multiplier and shift for a radius of 0..254: (sum * multiplier) >>
// shift approximates sum / (radius + 1)^2.
uint32_t StackBlurMultiplier(uint32_t inRadius) noexcept;
uint32_t StackBlurShift(uint32_t inRadius) noexcept;

} // namespace Velmora::JuceVelmoraLib
