#pragma once

// The pictures of preset banks: read from a file the user picks, cut to their centred square.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace Velmora::JuceVelmoraLib {

// The centred square of the picture (no scaling); a null image when either side is below 1.
juce::Image CropToCentredSquare(const juce::Image& inPicture);
// Reads a picture file for a bank: a null image for a missing or undecodable file (one too large to
// decode included).
juce::Image ReadBankPictureFile(const juce::File& inFile);

} // namespace Velmora::JuceVelmoraLib
