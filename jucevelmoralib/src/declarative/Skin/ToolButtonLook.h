#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::JuceVelmoraLib {

// The tool windows' plain button: the colour saturated when focused, halved when disabled, contrasted
// when over or down; square, or rounded on the sides not connected to a neighbour, with a 1-pixel
// outline in the combo-box outline colour.
void DrawToolButtonBackground(juce::Graphics& ioGraphics, juce::Button& ioButton, const juce::Colour& inBackground,
                              bool inHighlighted, bool inDown);

} // namespace Velmora::JuceVelmoraLib
