#pragma once

// Fixtures of the skin tests, written by the tests themselves: flat pictures in the toolkit's
// formats, hand-made headers, and strip files.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Testing {

using Bytes = std::vector<uint8_t>;

inline Bytes EncodeFlatPicture(juce::ImageFileFormat& ioFormat, int inWidth, int inHeight, juce::Colour inColour)
{
    juce::Image image(juce::Image::ARGB, inWidth, inHeight, false);
    image.clear(image.getBounds(), inColour);
    juce::MemoryOutputStream stream;
    EXPECT_TRUE(ioFormat.writeImageToStream(image, stream));
    const auto* data = static_cast<const uint8_t*>(stream.getData());
    return Bytes(data, data + stream.getDataSize());
}

inline Bytes FlatPng(juce::Colour inColour, int inWidth = 4, int inHeight = 3)
{
    juce::PNGImageFormat png;
    return EncodeFlatPicture(png, inWidth, inHeight, inColour);
}

inline Bytes FlatJpeg(juce::Colour inColour, int inWidth = 8, int inHeight = 8)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(1.0f);
    return EncodeFlatPicture(jpeg, inWidth, inHeight, inColour);
}

inline void AppendLittleEndian16(Bytes& ioBytes, uint32_t inValue)
{
    ioBytes.push_back(static_cast<uint8_t>(inValue));
    ioBytes.push_back(static_cast<uint8_t>(inValue >> 8));
}

inline void AppendLittleEndian32(Bytes& ioBytes, uint32_t inValue)
{
    AppendLittleEndian16(ioBytes, inValue & 0xFFFF);
    AppendLittleEndian16(ioBytes, inValue >> 16);
}

// A GIF's header and screen descriptor, no palette; then, when given, an image descriptor of that
// size (the data of the image itself is left out).
inline Bytes GifHeader(uint32_t inScreenWidth, uint32_t inScreenHeight, uint32_t inImageWidth = 0,
                       uint32_t inImageHeight = 0)
{
    Bytes bytes{'G', 'I', 'F', '8', '9', 'a'};
    AppendLittleEndian16(bytes, inScreenWidth);
    AppendLittleEndian16(bytes, inScreenHeight);
    bytes.insert(bytes.end(), {0x00, 0x00, 0x00});
    // A comment extension in two sub-blocks, which the size reader must step over.
    bytes.insert(bytes.end(), {'!', 0xFE, 2, 'h', 'i', 1, '!', 0});
    if (inImageWidth != 0)
    {
        bytes.push_back(',');
        AppendLittleEndian16(bytes, 0);
        AppendLittleEndian16(bytes, 0);
        AppendLittleEndian16(bytes, inImageWidth);
        AppendLittleEndian16(bytes, inImageHeight);
        bytes.push_back(0x00);
    }
    bytes.resize(std::max<size_t>(bytes.size(), 32), 0);
    return bytes;
}

// GIF image data: the indexes LZW-compressed as an encoder would (growing codes, strings of
// repeated runs), with a minimum code size of 2, cut into sub-blocks.
inline Bytes LzwCompress(const Bytes& inIndexes)
{
    constexpr int kMinimumCodeSize = 2;
    constexpr int kClear = 1 << kMinimumCodeSize;
    constexpr int kEnd = kClear + 1;
    Bytes packed;
    uint32_t bits = 0;
    int bitCount = 0;
    int codeSize = kMinimumCodeSize + 1;
    int next = kEnd + 1;
    const auto write = [&](int inCode)
    {
        // The decoder makes each string one code later than the encoder, and widens its codes then.
        while (next - 1 >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        bits |= static_cast<uint32_t>(inCode) << bitCount;
        bitCount += codeSize;
        for (; bitCount >= 8; bitCount -= 8, bits >>= 8)
            packed.push_back(static_cast<uint8_t>(bits));
    };
    std::map<std::pair<int, uint8_t>, int> strings;
    write(kClear);
    int prefix = inIndexes.front();
    for (size_t i = 1; i < inIndexes.size(); ++i)
    {
        const auto found = strings.find({prefix, inIndexes[i]});
        if (found != strings.end())
        {
            prefix = found->second;
            continue;
        }
        write(prefix);
        if (next < 4096)
            strings[{prefix, inIndexes[i]}] = next++;
        prefix = inIndexes[i];
    }
    write(prefix);
    write(kEnd);
    if (bitCount > 0)
        packed.push_back(static_cast<uint8_t>(bits));

    Bytes data{kMinimumCodeSize};
    for (size_t start = 0; start < packed.size(); start += 255)
    {
        const size_t size = std::min<size_t>(255, packed.size() - start);
        data.push_back(static_cast<uint8_t>(size));
        data.insert(data.end(), packed.begin() + static_cast<std::ptrdiff_t>(start),
                    packed.begin() + static_cast<std::ptrdiff_t>(start + size));
    }
    data.push_back(0);
    return data;
}

// A GIF of one image with a four-colour palette (0xRRGGBB each). The indexes are in file order
// (for an interlaced image: the rows of each pass in turn).
inline Bytes MakeGif(uint32_t inWidth, uint32_t inHeight, const Bytes& inIndexes,
                     const std::vector<uint32_t>& inPalette, int inTransparent = -1, bool inInterlaced = false)
{
    Bytes bytes{'G', 'I', 'F', '8', '9', 'a'};
    AppendLittleEndian16(bytes, inWidth);
    AppendLittleEndian16(bytes, inHeight);
    bytes.insert(bytes.end(), {0x81, 0x00, 0x00});
    for (uint32_t colour : inPalette)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                   static_cast<uint8_t>(colour)});
    if (inTransparent >= 0)
        bytes.insert(bytes.end(), {'!', 0xF9, 4, 0x01, 0, 0, static_cast<uint8_t>(inTransparent), 0});
    bytes.push_back(',');
    AppendLittleEndian16(bytes, 0);
    AppendLittleEndian16(bytes, 0);
    AppendLittleEndian16(bytes, inWidth);
    AppendLittleEndian16(bytes, inHeight);
    bytes.push_back(inInterlaced ? 0x40 : 0x00);
    const Bytes data = LzwCompress(inIndexes);
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(';');
    return bytes;
}

// A strip file holding the frames in order, with the stated frame size. inOffsets, when given,
// replaces the offset table (frames may then share data or point anywhere).
inline Bytes MakeStrip(const std::vector<Bytes>& inFrames, uint32_t inWidth, uint32_t inHeight,
                       const std::vector<uint32_t>& inOffsets = {})
{
    Bytes bytes{'A', 'S', 'T', 'R'};
    AppendLittleEndian32(bytes, 0);
    const auto count = static_cast<uint32_t>(inOffsets.empty() ? inFrames.size() : inOffsets.size());
    AppendLittleEndian32(bytes, count);
    AppendLittleEndian32(bytes, inWidth);
    AppendLittleEndian32(bytes, inHeight);
    uint32_t offset = 20 + 4 * count;
    for (size_t i = 0; i < count; ++i)
    {
        AppendLittleEndian32(bytes, inOffsets.empty() ? offset : inOffsets[i]);
        if (inOffsets.empty())
            offset += static_cast<uint32_t>(inFrames[i].size());
    }
    for (const Bytes& frame : inFrames)
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

inline void WriteFile(const std::filesystem::path& inPath, const Bytes& inBytes)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream file(inPath, std::ios::binary);
    file.write(reinterpret_cast<const char*>(inBytes.data()), static_cast<std::streamsize>(inBytes.size()));
}

inline void WriteFile(const std::filesystem::path& inPath, std::string_view inText)
{
    WriteFile(inPath, Bytes(inText.begin(), inText.end()));
}

// The colour at the centre of an image, or 0 for a null image.
inline uint32_t CentreColour(const juce::Image& inImage)
{
    if (!inImage.isValid())
        return 0;
    return inImage.getPixelAt(inImage.getWidth() / 2, inImage.getHeight() / 2).getARGB();
}

} // namespace Velmora::Testing
