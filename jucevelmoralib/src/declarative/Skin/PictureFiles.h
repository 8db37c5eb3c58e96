#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// A picture's pixel size as its file header states it.
struct ImageSize
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    bool operator==(const ImageSize&) const = default;
};

// The first four bytes of a strip file ("ASTR"), read as a little-endian word.
inline constexpr uint32_t kStripFileMagic = 0x52545341;

// The size that the PNG, JPEG or GIF picture (or the ".astr" strip file) starting at the stream's
// position states in its header, read without decoding; nothing for other data. A GIF states the
// size of its screen. The stream's position afterwards is unspecified.
std::optional<ImageSize> ReadPictureSize(juce::InputStream& ioStream);

// The PNG, JPEG or GIF picture (a GIF's first image) that starts at the stream's position, or a
// null image when the data is none of those, is damaged, or is larger than InputLimits::kDecodedPicturePixels (which
// is logged, naming inDescription). Reading stops about where the picture ends.
//
// The toolkit's own loaders are not used: its build on this system hands the system's libpng and
// libjpeg error handlers that return to them, which those libraries do not survive, and its GIF
// decoder trusts the file's code sizes and tables; one damaged file would crash the host.
juce::Image DecodePicture(juce::InputStream& ioStream, std::string_view inDescription);

} // namespace Velmora::JuceVelmoraLib
