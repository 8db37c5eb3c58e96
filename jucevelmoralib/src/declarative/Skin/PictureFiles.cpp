#include "jucevelmoralib/src/declarative/Skin/PictureFiles.h"

#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/platform/RuntimeJpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr size_t kHeaderLength = 24;

uint32_t LittleEndian16(const uint8_t* inBytes) noexcept
{
    return uint32_t{inBytes[0]} | uint32_t{inBytes[1]} << 8;
}

uint32_t LittleEndian32(const uint8_t* inBytes) noexcept
{
    return LittleEndian16(inBytes) | LittleEndian16(inBytes + 2) << 16;
}

uint32_t BigEndian16(const uint8_t* inBytes) noexcept
{
    return uint32_t{inBytes[0]} << 8 | uint32_t{inBytes[1]};
}

uint32_t BigEndian32(const uint8_t* inBytes) noexcept
{
    return BigEndian16(inBytes) << 16 | BigEndian16(inBytes + 2);
}

std::optional<ImageSize> MakeSize(uint32_t inWidth, uint32_t inHeight) noexcept
{
    constexpr uint32_t kLargest = std::numeric_limits<int32_t>::max();
    if (inWidth > kLargest || inHeight > kLargest)
        return std::nullopt;
    return ImageSize{static_cast<int32_t>(inWidth), static_cast<int32_t>(inHeight)};
}

bool IsPng(const uint8_t* inHeader) noexcept
{
    return std::memcmp(inHeader, "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool IsJpeg(const uint8_t* inHeader) noexcept
{
    return inHeader[0] == 0xFF && inHeader[1] == 0xD8 && inHeader[2] == 0xFF;
}

bool IsGif(const uint8_t* inHeader) noexcept
{
    return std::memcmp(inHeader, "GIF", 3) == 0;
}

// Reads at offsets from where the picture starts in the stream.
class PictureReader
{
public:
    explicit PictureReader(juce::InputStream& ioStream) : mStream(ioStream), mStart(ioStream.getPosition()) {}

    bool ReadAt(int64_t inOffset, uint8_t* outBytes, size_t inCount)
    {
        if (!mStream.setPosition(mStart + inOffset))
            return false;
        return mStream.read(outBytes, static_cast<int>(inCount)) == static_cast<int>(inCount);
    }

private:
    juce::InputStream& mStream;
    int64_t mStart;
};

bool IsJpegFrameMarker(uint8_t inMarker) noexcept
{
    switch (inMarker)
    {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC9:
    case 0xCA:
    case 0xCB:
        return true;
    default:
        return false;
    }
}

// Walks the segments from the one whose 0xFF is at offset 2 to the first frame segment.
std::optional<ImageSize> JpegSize(PictureReader& ioReader, const uint8_t* inHeader)
{
    uint8_t segment[12];
    std::memcpy(segment, inHeader + 2, sizeof(segment));
    int64_t position = 2;
    while (!IsJpegFrameMarker(segment[1]))
    {
        position += 2 + BigEndian16(segment + 2);
        if (!ioReader.ReadAt(position, segment, sizeof(segment)) || segment[0] != 0xFF)
            return std::nullopt;
    }
    return MakeSize(BigEndian16(segment + 7), BigEndian16(segment + 5));
}

bool FitsDecodeLimit(uint64_t inWidth, uint64_t inHeight, std::string_view inDescription)
{
    if (inWidth * inHeight <= InputLimits::kDecodedPicturePixels)
        return true;
    VLOG("gui", CLog::kError,
         InputLimits::LimitRefusal("[VelmoraImageManager] pixels of " + std::string(inDescription) + " (" +
                                       std::to_string(inWidth) + " x " + std::to_string(inHeight) + ")",
                                   inWidth * inHeight, InputLimits::kDecodedPicturePixels));
    return false;
}

// Decoded rows of 8-bit blue, green, red and alpha (JPEG: blue, green, red).
struct Pixels
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    std::vector<uint8_t> mBytes;
    std::vector<uint8_t*> mRows;

    bool Allocate(uint32_t inWidth, uint32_t inHeight, size_t inBytesPerPixel)
    {
        mWidth = inWidth;
        mHeight = inHeight;
        const size_t stride = size_t{inWidth} * inBytesPerPixel;
        mBytes.resize(stride * inHeight);
        mRows.resize(inHeight);
        for (uint32_t y = 0; y < inHeight; ++y)
            mRows[y] = mBytes.data() + stride * y;
        return true;
    }
};

// libpng and libjpeg report errors by jumping back to a setjmp: between the two only C frames and
// objects without destructors may stand, so the readers below keep their C++ objects in their
// callers.

void ReadPngBytes(png_structp ioPng, png_bytep outBytes, size_t inCount)
{
    auto* stream = static_cast<juce::InputStream*>(png_get_io_ptr(ioPng));
    if (stream->read(outBytes, static_cast<int>(inCount)) != static_cast<int>(inCount))
        png_error(ioPng, "truncated");
}

void IgnorePngWarning(png_structp, png_const_charp) {}

// Back to the reader's setjmp, without libpng's own report on the standard error stream.
[[noreturn]] void ExitOnPngError(png_structp ioPng, png_const_charp)
{
    png_longjmp(ioPng, 1);
}

bool ReadPng(juce::InputStream& ioStream, Pixels& outPixels, std::string_view inDescription)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ExitOnPngError, IgnorePngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &ioStream, ReadPngBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!FitsDecodeLimit(width, height, inDescription))
        png_error(png, "too large");
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4)
        png_error(png, "unexpected row size");
    outPixels.Allocate(width, height, 4);
    png_read_image(png, outPixels.mRows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct JpegError
{
    jpeg_error_mgr mManager;
    std::jmp_buf mJump;
};

void ExitOnJpegError(j_common_ptr ioInfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(ioInfo->err)->mJump, 1);
}

void IgnoreJpegMessage(j_common_ptr, int) {}
void IgnoreJpegOutput(j_common_ptr) {}

// Feeds the decoder from the stream a block at a time, so that it reads no further than it needs.
struct JpegSource
{
    jpeg_source_mgr mManager;
    juce::InputStream* mStream;
    JOCTET mBuffer[4096];
};

void StartJpegSource(j_decompress_ptr) {}
void EndJpegSource(j_decompress_ptr) {}

boolean FillJpegSource(j_decompress_ptr ioInfo)
{
    auto* source = reinterpret_cast<JpegSource*>(ioInfo->src);
    int count = source->mStream->read(source->mBuffer, static_cast<int>(sizeof(source->mBuffer)));
    if (count <= 0)
    {
        // The data ended early: an end marker lets the decoder finish with what it has.
        source->mBuffer[0] = 0xFF;
        source->mBuffer[1] = JPEG_EOI;
        count = 2;
    }
    source->mManager.next_input_byte = source->mBuffer;
    source->mManager.bytes_in_buffer = static_cast<size_t>(count);
    return TRUE;
}

void SkipJpegSource(j_decompress_ptr ioInfo, long inCount)
{
    auto* source = reinterpret_cast<JpegSource*>(ioInfo->src);
    if (inCount <= 0)
        return;
    const auto count = static_cast<size_t>(inCount);
    if (count <= source->mManager.bytes_in_buffer)
    {
        source->mManager.next_input_byte += count;
        source->mManager.bytes_in_buffer -= count;
        return;
    }
    source->mStream->skipNextBytes(static_cast<int64_t>(count - source->mManager.bytes_in_buffer));
    source->mManager.bytes_in_buffer = 0;
}

bool ReadJpeg(juce::InputStream& ioStream, Pixels& outPixels, std::string_view inDescription)
{
    // libjpeg is loaded at run time: without it no JPEG is decoded (which it logs once).
    if (!RuntimeJpeg::IsAvailable())
        return false;
    jpeg_decompress_struct info{};
    JpegError error{};
    JpegSource source{};
    info.err = jpeg_std_error(&error.mManager);
    error.mManager.error_exit = ExitOnJpegError;
    error.mManager.emit_message = IgnoreJpegMessage;
    error.mManager.output_message = IgnoreJpegOutput;
    if (setjmp(error.mJump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    source.mStream = &ioStream;
    source.mManager.init_source = StartJpegSource;
    source.mManager.fill_input_buffer = FillJpegSource;
    source.mManager.skip_input_data = SkipJpegSource;
    source.mManager.resync_to_restart = jpeg_resync_to_restart;
    source.mManager.term_source = EndJpegSource;
    info.src = &source.mManager;
    jpeg_read_header(&info, TRUE);
    if (!FitsDecodeLimit(info.image_width, info.image_height, inDescription))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    outPixels.Allocate(info.output_width, info.output_height, 3);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, &outPixels.mRows[info.output_scanline], 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// GIF: the first image of the file, sized by its own descriptor, as the toolkit's decoder did.
class GifReader
{
public:
    explicit GifReader(juce::InputStream& ioStream) : mStream(ioStream) {}

    bool Read(uint8_t* outBytes, size_t inCount)
    {
        return mStream.read(outBytes, static_cast<int>(inCount)) == static_cast<int>(inCount);
    }

    // Reads one sub-block (a size byte, then that many bytes); false at the end of the data.
    bool ReadSubBlock(uint8_t& outSize, uint8_t* outBytes) { return Read(&outSize, 1) && Read(outBytes, outSize); }

    // Steps over sub-blocks up to the empty one that ends them.
    bool SkipSubBlocks()
    {
        uint8_t size = 0;
        uint8_t block[255];
        do
        {
            if (!ReadSubBlock(size, block))
                return false;
        } while (size != 0);
        return true;
    }

    // The next byte of the image data, which runs through sub-blocks; nothing at its end.
    std::optional<uint8_t> NextDataByte()
    {
        if (mLeft == 0)
        {
            if (mEnded || !Read(&mLeft, 1) || mLeft == 0)
            {
                mEnded = true;
                mLeft = 0;
                return std::nullopt;
            }
        }
        uint8_t byte = 0;
        if (!Read(&byte, 1))
        {
            mEnded = true;
            return std::nullopt;
        }
        --mLeft;
        return byte;
    }

private:
    juce::InputStream& mStream;
    uint8_t mLeft = 0;
    bool mEnded = false;
};

// Expands the LZW codes of an image into colour indexes, appended to outIndexes, stopping at the end
// code, at the end of the data or once each of inPixels has one; codes that name no string end the
// image early. The indexes grow with the data: a few damaged bytes whose header claims a large image
// cost what they decode, not a buffer of the size claimed.
void ExpandLzw(GifReader& ioReader, uint8_t inMinimumCodeSize, size_t inPixels, std::vector<uint8_t>& outIndexes)
{
    constexpr int kMaxCodes = 4096;
    std::vector<uint16_t> prefix(kMaxCodes);
    std::vector<uint8_t> suffix(kMaxCodes);
    std::vector<uint8_t> string(kMaxCodes + 1);
    const int clear = 1 << inMinimumCodeSize;
    const int end = clear + 1;
    for (int code = 0; code < clear; ++code)
        suffix[static_cast<size_t>(code)] = static_cast<uint8_t>(code);
    int codeSize = inMinimumCodeSize + 1;
    int next = end + 1;
    int previous = -1;
    uint32_t bits = 0;
    int bitCount = 0;
    while (outIndexes.size() < inPixels)
    {
        while (bitCount < codeSize)
        {
            const auto byte = ioReader.NextDataByte();
            if (!byte)
                return;
            bits |= uint32_t{*byte} << bitCount;
            bitCount += 8;
        }
        int code = static_cast<int>(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clear)
        {
            codeSize = inMinimumCodeSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end || code > next || (code == next && previous < 0))
            return;
        // The string of a known code, or, for the code about to be made, the previous string and its
        // first byte. Prefixes always name smaller codes, so the walk ends.
        int walk = code == next ? previous : code;
        size_t length = 0;
        while (walk >= clear)
        {
            string[length++] = suffix[static_cast<size_t>(walk)];
            walk = prefix[static_cast<size_t>(walk)];
        }
        string[length++] = static_cast<uint8_t>(walk);
        const uint8_t first = static_cast<uint8_t>(walk);
        std::reverse(string.begin(), string.begin() + static_cast<std::ptrdiff_t>(length));
        if (code == next)
            string[length++] = first;
        const size_t taken = std::min(length, inPixels - outIndexes.size());
        outIndexes.insert(outIndexes.end(), string.begin(), string.begin() + static_cast<std::ptrdiff_t>(taken));
        if (previous >= 0 && next < kMaxCodes)
        {
            prefix[static_cast<size_t>(next)] = static_cast<uint16_t>(previous);
            suffix[static_cast<size_t>(next)] = first;
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = code;
    }
}

juce::Image ReadGif(juce::InputStream& ioStream, std::string_view inDescription)
{
    GifReader reader(ioStream);
    uint8_t screen[13];
    if (!reader.Read(screen, sizeof(screen)) ||
        (std::memcmp(screen, "GIF87a", 6) != 0 && std::memcmp(screen, "GIF89a", 6) != 0) ||
        LittleEndian16(screen + 6) == 0 || LittleEndian16(screen + 8) == 0)
        return {};
    // The picture is the logical screen, which is also the size a reader of the header is told.
    const uint32_t screenWidth = LittleEndian16(screen + 6);
    const uint32_t screenHeight = LittleEndian16(screen + 8);
    if (!FitsDecodeLimit(screenWidth, screenHeight, inDescription))
        return {};
    uint8_t palette[256 * 3] = {};
    if ((screen[10] & 0x80) != 0 && !reader.Read(palette, 3 * (size_t{2} << (screen[10] & 7))))
        return {};
    int transparent = -1;
    uint8_t byte = 0;
    while (reader.Read(&byte, 1) && byte != ';')
    {
        if (byte == '!')
        {
            uint8_t label = 0;
            uint8_t size = 0;
            uint8_t block[255];
            if (!reader.Read(&label, 1))
                return {};
            // A graphic control extension may name a transparent colour.
            if (label == 0xF9)
            {
                if (!reader.ReadSubBlock(size, block))
                    return {};
                if (size >= 4 && (block[0] & 1) != 0)
                    transparent = block[3];
            }
            if ((label != 0xF9 || size != 0) && !reader.SkipSubBlocks())
                return {};
            continue;
        }
        if (byte != ',')
            continue;
        uint8_t descriptor[9];
        if (!reader.Read(descriptor, sizeof(descriptor)))
            return {};
        const uint32_t left = LittleEndian16(descriptor);
        const uint32_t top = LittleEndian16(descriptor + 2);
        const uint32_t width = LittleEndian16(descriptor + 4);
        const uint32_t height = LittleEndian16(descriptor + 6);
        if (width == 0 || height == 0 || !FitsDecodeLimit(width, height, inDescription))
            return {};
        if ((descriptor[8] & 0x80) != 0 && !reader.Read(palette, 3 * (size_t{2} << (descriptor[8] & 7))))
            return {};
        uint8_t minimumCodeSize = 0;
        if (!reader.Read(&minimumCodeSize, 1) || minimumCodeSize < 1 || minimumCodeSize > 11)
            return {};
        std::vector<uint8_t> indexes;
        ExpandLzw(reader, minimumCodeSize, size_t{width} * height, indexes);
        const size_t decoded = indexes.size();
        if (decoded == 0)
            return {};

        // Interlaced images store every eighth row from 0, every eighth from 4, every fourth from 2,
        // then every second from 1.
        std::vector<uint32_t> rows(height);
        if ((descriptor[8] & 0x40) != 0)
        {
            constexpr std::pair<uint32_t, uint32_t> kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
            size_t row = 0;
            for (const auto& [first, step] : kPasses)
                for (uint32_t y = first; y < height; y += step)
                    rows[row++] = y;
        }
        else
            for (uint32_t y = 0; y < height; ++y)
                rows[y] = y;

        // The image lies on the screen at its position; what falls outside the screen is not drawn,
        // and pixels the data or the image does not reach stay clear.
        const bool covers = left == 0 && top == 0 && width >= screenWidth && height >= screenHeight;
        juce::Image image(transparent >= 0 || !covers ? juce::Image::ARGB : juce::Image::RGB,
                          static_cast<int>(screenWidth), static_cast<int>(screenHeight), true);
        const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        for (size_t pixel = 0; pixel < decoded; ++pixel)
        {
            const uint8_t index = indexes[pixel];
            const uint32_t x = left + static_cast<uint32_t>(pixel % width);
            const uint32_t y = top + rows[pixel / width];
            if (index == transparent || x >= screenWidth || y >= screenHeight)
                continue;
            const uint8_t* rgb = palette + 3 * size_t{index};
            bitmap.setPixelColour(static_cast<int>(x), static_cast<int>(y), juce::Colour(rgb[0], rgb[1], rgb[2]));
        }
        return image;
    }
    return {};
}

juce::Image ToImage(const Pixels& inPixels, bool inHasAlpha)
{
    if (inPixels.mWidth == 0 || inPixels.mHeight == 0)
        return {};
    const int width = static_cast<int>(inPixels.mWidth);
    const int height = static_cast<int>(inPixels.mHeight);
    juce::Image image(inHasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* source = inPixels.mRows[static_cast<size_t>(y)];
        for (int x = 0; x < width; ++x)
        {
            uint8_t* target = bitmap.getPixelPointer(x, y);
            if (inHasAlpha)
            {
                juce::PixelARGB pixel(source[3], source[2], source[1], source[0]);
                pixel.premultiply();
                *reinterpret_cast<juce::PixelARGB*>(target) = pixel;
                source += 4;
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*>(target)->setARGB(0xFF, source[2], source[1], source[0]);
                source += 3;
            }
        }
    }
    return image;
}

} // namespace

std::optional<ImageSize> ReadPictureSize(juce::InputStream& ioStream)
{
    PictureReader reader(ioStream);
    uint8_t header[kHeaderLength];
    if (!reader.ReadAt(0, header, sizeof(header)))
        return std::nullopt;
    if (IsJpeg(header))
        return JpegSize(reader, header);
    if (IsGif(header))
        return MakeSize(LittleEndian16(header + 6), LittleEndian16(header + 8));
    if (IsPng(header) && std::memcmp(header + 12, "IHDR", 4) == 0)
        return MakeSize(BigEndian32(header + 16), BigEndian32(header + 20));
    if (LittleEndian32(header) == kStripFileMagic)
        return MakeSize(LittleEndian32(header + 12), LittleEndian32(header + 16));
    return std::nullopt;
}

juce::Image DecodePicture(juce::InputStream& ioStream, std::string_view inDescription)
{
    const int64_t start = ioStream.getPosition();
    uint8_t signature[8] = {};
    if (ioStream.read(signature, sizeof(signature)) != static_cast<int>(sizeof(signature)) ||
        !ioStream.setPosition(start))
        return {};
    Pixels pixels;
    if (IsPng(signature))
        return ReadPng(ioStream, pixels, inDescription) ? ToImage(pixels, true) : juce::Image();
    if (IsJpeg(signature))
        return ReadJpeg(ioStream, pixels, inDescription) ? ToImage(pixels, false) : juce::Image();
    if (IsGif(signature))
        return ReadGif(ioStream, inDescription);
    return {};
}

} // namespace Velmora::JuceVelmoraLib
