#pragma once

// The pictures of preset banks: read from a file the user picks, cut to their centred square.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace Velmora::JuceVelmoraLib {

// Bank pictures are squares of at most this side, from files of at most kMaxBankPictureBytes.
inline constexpr int kMaxBankPictureSide = 4096;
inline constexpr int64_t kMaxBankPictureBytes = int64_t{16} << 20;

// The centred square of the picture (no scaling); a null image when either side is below 1.
juce::Image CropToCentredSquare(const juce::Image& inPicture);
// Reads a picture file for a bank: a null image for a missing, too large or undecodable file.
juce::Image ReadBankPictureFile(const juce::File& inFile);

} // namespace Velmora::JuceVelmoraLib
