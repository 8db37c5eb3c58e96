#pragma once

// Drawing a picture that several painters share (the image manager's SVG drawables) with its opaque
// black in a tint of the painter's.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::JuceVelmoraLib {

// Draws the drawable centred within the area, keeping its proportions, at full opacity, with every
// fill that is opaque black drawn in the tint; the graphics' colour is left at the tint. Only the
// fills that were black are changed for the drawing and given back afterwards, so a colour the
// picture holds itself (the tint among them, or the transparent black of a "none" fill) stays.
void DrawTintedWithin(juce::Drawable& ioDrawable, juce::Graphics& ioGraphics, juce::Rectangle<float> inArea,
                      juce::Colour inTint);

} // namespace Velmora::JuceVelmoraLib
