// The image manager: keys and resource folders, strips from ".astr" files or numbered files, header
// sizes, the GUI size variable, drawables and the caches.

#include "jucevelmoralib/src/declarative/Skin/PictureFiles.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"

#include "basictools/Resources.h"
#include "basictools/platform/RuntimeJpeg.h"
#include "basictools/platform/RuntimePng.h"
#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::ImageSize;
using JuceVelmoraLib::VelmoraImageManager;
using Testing::Bytes;
using Testing::CentreColour;
using Testing::WriteFile;

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// Equal but for a lossy codec's rounding.
bool NearlyEqual(uint32_t inA, uint32_t inB)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((inA >> shift) & 0xFF) - static_cast<int>((inB >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

class ImageManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = fs::canonical(mTemp.Path()).string();
        Resources::GetInstance().AddNewResourcesPath(mRoot);
    }

    std::string PathOf(std::string_view inName) const { return mRoot + "/" + std::string(inName); }

    // Strip "skin/knob.astr" of a red, a green and a blue frame.
    void WriteKnobStrip()
    {
        WriteFile(mTemp / "skin" / "knob.astr",
                  Testing::MakeStrip({Testing::FlatPng(juce::Colour(kRed)), Testing::FlatPng(juce::Colour(kGreen)),
                                      Testing::FlatPng(juce::Colour(kBlue))},
                                     4, 3));
    }

    Testing::LogCapture mLog;
    Testing::TempFolder mTemp{"images"};
    std::string mRoot;
    VelmoraImageManager mImages;
};

} // namespace

TEST_F(ImageManagerTest, StripFramesComeFromTheStripFileElseFromNumberedFiles)
{
    WriteKnobStrip();
    WriteFile(mTemp / "numbered" / "knob1.png", Testing::FlatPng(juce::Colour(kRed)));
    WriteFile(mTemp / "numbered" / "knob3.png", Testing::FlatPng(juce::Colour(kBlue)));

    // Frame 3 is the strip file's third picture (index 2) ...
    EXPECT_EQ(CentreColour(mImages.LoadImage(PathOf("skin/knob.png[3]"))), kBlue);
    EXPECT_EQ(CentreColour(mImages.GetImageFromStrip(PathOf("skin/knob.png"), 2)), kGreen);
    // ... or, without a strip file, the numbered file.
    EXPECT_EQ(CentreColour(mImages.LoadImage(PathOf("numbered/knob.png[3]"))), kBlue);

    // A frame is kept: the strip file is not read again.
    const juce::Image& kept = mImages.GetImageFromStrip(PathOf("skin/knob.png"), 2);
    fs::remove(mTemp / "skin" / "knob.astr");
    EXPECT_EQ(&mImages.GetImageFromStrip(PathOf("skin/knob.png"), 2), &kept);

    // Refreshing a strip drops its frames.
    mImages.ReloadImageStrip(PathOf("skin/knob.png"));
    EXPECT_FALSE(mImages.GetImageFromStrip(PathOf("skin/knob.png"), 2).isValid());
    EXPECT_TRUE(mLog.Contains("[GetImageFromStrip] image was not found : " + PathOf("skin/knob2.png") + "(" +
                              PathOf("skin/knob.png") + ")"));

    // Frame selectors that name no number.
    mLog.Clear();
    EXPECT_FALSE(mImages.LoadImage(PathOf("skin/knob.png[x]")).isValid());
    EXPECT_TRUE(mLog.Contains("[VelmoraImageManager] Cannot load specific image from strip file defined as " +
                              PathOf("skin/knob.png[x]")));
    EXPECT_GT(mImages.GetLoadTime(), 0u);
}

TEST_F(ImageManagerTest, StripFileFaults)
{
    WriteKnobStrip();
    const std::string strip = PathOf("skin/knob.astr");
    struct Case
    {
        const char* mName;
        Bytes mContent; // empty: the knob strip
        uint32_t mIndex;
        std::optional<std::string> mLine; // what the reader logs
    };
    Bytes shortTable = Testing::MakeStrip({}, 4, 3, {100, 200, 300});
    shortTable.resize(24); // the offset table ends after its first entry
    const Case cases[] = {
        {"knob.astr", {}, 3, "Trying to read bad strip index 3 in file '" + strip + "' containing 3 images."},
        {"knob.astr",
         {},
         0xFFFFFFFF,
         "Trying to read bad strip index 4294967295 in file '" + strip + "' containing 3 images."},
        {"ten.astr", Bytes{'A', 'S', 'T', 'R', 0, 0, 0, 0, 3, 0}, 0, "': truncated header"},
        {"short-table.astr", shortTable, 2, "': truncated header"},
        {"reversed.astr", Testing::MakeStrip({Testing::FlatPng(juce::Colour(kRed))}, 4, 3), 0, std::nullopt},
        {"outside.astr", Testing::MakeStrip({}, 4, 3, {4000}), 0, std::nullopt},
        {"garbage.astr", Testing::MakeStrip({Bytes(64, 0xAB)}, 4, 3), 0, std::nullopt},
        {"missing.astr", {}, 0, "Failed to read image strip file '" + PathOf("skin/missing.astr") + "': "},
    };
    for (const Case& test : cases)
    {
        const std::string path = PathOf(std::string("skin/") + test.mName);
        if (!test.mContent.empty())
        {
            Bytes content = test.mContent;
            if (std::string_view(test.mName) == "reversed.astr")
                std::swap(content[0], content[3]), std::swap(content[1], content[2]); // "RTSA"
            WriteFile(path, content);
        }
        mLog.Clear();
        EXPECT_FALSE(VelmoraImageManager::ReadStripFrame(path, test.mIndex).isValid()) << test.mName;
        const auto messages = mLog.Messages();
        if (test.mLine)
        {
            ASSERT_EQ(messages.size(), 1u) << test.mName;
            EXPECT_NE(messages[0].find(*test.mLine), std::string::npos) << messages[0];
        }
        else
            EXPECT_TRUE(messages.empty()) << test.mName << ": " << messages[0];
    }
    // A frame index past the end seen through the manager: the reader's line, then the manager's.
    mLog.Clear();
    EXPECT_FALSE(mImages.GetImageFromStrip(PathOf("skin/knob.astr"), 4).isValid());
    ASSERT_EQ(mLog.Messages().size(), 2u);
    EXPECT_EQ(mLog.Messages()[1],
              "VelmoraImageManager.cpp:270 [GetImageFromStrip] image was not found : " + strip + "(" + strip + ")");
}

TEST_F(ImageManagerTest, FramesDecodeInTheirOwnFormatWhereverTheyStart)
{
    const Bytes red = Testing::FlatPng(juce::Colour(kRed));
    const Bytes green = Testing::FlatJpeg(juce::Colour(kGreen));
    const Bytes blue = Testing::MakeGif(2, 2, {2, 2, 2, 2}, {0, 0, 0xFF, 0});
    const uint32_t first = 20 + 4 * 4;
    const auto second = static_cast<uint32_t>(first + red.size());
    const auto third = static_cast<uint32_t>(second + green.size());
    WriteFile(mTemp / "mixed.astr", Testing::MakeStrip({red, green, blue}, 8, 8, {first, second, third, first}));
    const std::string path = PathOf("mixed.astr");
    EXPECT_EQ(CentreColour(VelmoraImageManager::ReadStripFrame(path, 0)), kRed);
    EXPECT_TRUE(NearlyEqual(CentreColour(VelmoraImageManager::ReadStripFrame(path, 1)), kGreen));
    EXPECT_EQ(CentreColour(VelmoraImageManager::ReadStripFrame(path, 2)), kBlue);
    EXPECT_EQ(CentreColour(VelmoraImageManager::ReadStripFrame(path, 3)), kRed);
}

// libjpeg is loaded at run time: where it is missing, JPEG pictures give no image (said once), the
// toolkit's own codec fails without harm, and other formats still decode.
TEST_F(ImageManagerTest, WithoutLibjpegJpegPicturesGiveNoImageAndNothingBreaks)
{
    const Bytes jpeg = Testing::FlatJpeg(juce::Colour(kGreen), 24, 16);
    const Bytes png = Testing::FlatPng(juce::Colour(kRed));
    const auto decode = [](const Bytes& inBytes)
    {
        juce::MemoryInputStream stream(inBytes.data(), inBytes.size(), false);
        return JuceVelmoraLib::DecodePicture(stream, "picture");
    };
    struct Restore
    {
        ~Restore() { RuntimeJpeg::UseLibrary(RuntimeJpeg::kLibraryName); }
    } restore;
    RuntimeJpeg::UseLibrary("libjpeg-missing.so.62");
    EXPECT_FALSE(RuntimeJpeg::IsAvailable());
    EXPECT_FALSE(decode(jpeg).isValid());
    EXPECT_FALSE(decode(jpeg).isValid());
    EXPECT_EQ(CentreColour(decode(png)), kRed);
    int said = 0;
    for (const std::string& message : mLog.Messages())
        said +=
            message.find("JPEG pictures are not decoded: libjpeg-missing.so.62 cannot be loaded") != std::string::npos;
    EXPECT_EQ(said, 1);

    juce::JPEGImageFormat codec;
    juce::MemoryInputStream stream(jpeg.data(), jpeg.size(), false);
    EXPECT_FALSE(codec.decodeImage(stream).isValid());
    juce::Image image(juce::Image::RGB, 8, 8, true);
    juce::MemoryOutputStream written;
    codec.writeImageToStream(image, written);
    EXPECT_EQ(written.getDataSize(), 0u);

    RuntimeJpeg::UseLibrary(RuntimeJpeg::kLibraryName);
    EXPECT_TRUE(NearlyEqual(CentreColour(decode(jpeg)), kGreen));
    juce::MemoryInputStream again(jpeg.data(), jpeg.size(), false);
    EXPECT_EQ(codec.decodeImage(again).getWidth(), 24);
}

// libpng is loaded at its first need too: where it is missing, PNG pictures give no image (said
// once), the toolkit's codec neither decodes nor writes one, and other formats still decode.
TEST_F(ImageManagerTest, WithoutLibpngPngPicturesGiveNoImageAndNothingBreaks)
{
    const Bytes png = Testing::FlatPng(juce::Colour(kRed), 6, 5);
    const Bytes jpeg = Testing::FlatJpeg(juce::Colour(kGreen));
    const auto decode = [](const Bytes& inBytes)
    {
        juce::MemoryInputStream stream(inBytes.data(), inBytes.size(), false);
        return JuceVelmoraLib::DecodePicture(stream, "picture");
    };
    struct Restore
    {
        ~Restore() { RuntimePng::UseLibrary(RuntimePng::kLibraryName); }
    } restore;
    RuntimePng::UseLibrary("libpng-missing.so.16");
    EXPECT_FALSE(RuntimePng::IsAvailable());
    EXPECT_FALSE(decode(png).isValid());
    EXPECT_FALSE(decode(png).isValid());
    EXPECT_TRUE(NearlyEqual(CentreColour(decode(jpeg)), kGreen));
    int said = 0;
    for (const std::string& message : mLog.Messages())
        said += message.find("PNG pictures are not decoded or written: libpng-missing.so.16 cannot be loaded") !=
                std::string::npos;
    EXPECT_EQ(said, 1);

    juce::PNGImageFormat codec;
    juce::MemoryInputStream stream(png.data(), png.size(), false);
    EXPECT_FALSE(codec.decodeImage(stream).isValid());
    juce::Image image(juce::Image::ARGB, 8, 8, true);
    juce::MemoryOutputStream written;
    EXPECT_FALSE(codec.writeImageToStream(image, written));
    EXPECT_EQ(written.getDataSize(), 0u);

    RuntimePng::UseLibrary(RuntimePng::kLibraryName);
    EXPECT_EQ(CentreColour(decode(png)), kRed);
    juce::MemoryInputStream again(png.data(), png.size(), false);
    EXPECT_EQ(codec.decodeImage(again).getWidth(), 6);
    EXPECT_TRUE(codec.writeImageToStream(image, written));
}

TEST_F(ImageManagerTest, GifImages)
{
    const std::vector<uint32_t> palette{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const auto decode = [&](const Bytes& inGif)
    {
        WriteFile(mTemp / "picture.gif", inGif);
        juce::FileInputStream file(juce::File(PathOf("picture.gif")));
        return JuceVelmoraLib::DecodePicture(file, "picture.gif");
    };

    // Colours of the palette; the transparent index leaves its pixels clear.
    juce::Image image = decode(Testing::MakeGif(4, 2, {0, 1, 2, 3, 3, 3, 3, 3}, palette, 3));
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getPixelAt(0, 0).getARGB(), kRed);
    EXPECT_EQ(image.getPixelAt(1, 0).getARGB(), kGreen);
    EXPECT_EQ(image.getPixelAt(2, 0).getARGB(), kBlue);
    EXPECT_EQ(image.getPixelAt(3, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0);

    // Long runs of one colour make strings of strings and widen the codes up to twelve bits.
    image = decode(Testing::MakeGif(300, 200, Bytes(300 * 200, 1), palette));
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(300, 200));
    EXPECT_EQ(image.getPixelAt(0, 0).getARGB(), kGreen);
    EXPECT_EQ(image.getPixelAt(299, 199).getARGB(), kGreen);
    EXPECT_EQ(image.getPixelAt(150, 100).getARGB(), kGreen);

    // Interlaced rows come in four passes: 0, then 4, then 2 and 6, then the odd ones.
    image = decode(Testing::MakeGif(1, 8, {0, 1, 2, 0, 1, 0, 2, 1}, palette, -1, true));
    const uint32_t rowColours[] = {kRed, kGreen, kBlue, kRed, kGreen, kBlue, kRed, kGreen};
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(image.getPixelAt(0, y).getARGB(), rowColours[y]) << "row " << y;

    // The picture is the logical screen, the size its header gives: the image lies on it at its
    // position, clipped to it, and the screen it leaves is clear.
    struct Placed
    {
        uint16_t mScreenWidth, mScreenHeight, mLeft, mTop;
        juce::Point<int> mRed; // where the image's first pixel lands
        uint32_t mCorner;      // the screen's last pixel
    };
    const Placed placements[] = {
        {6, 4, 1, 1, {1, 1}, 0},      // inside a larger screen
        {6, 4, 3, 3, {3, 3}, kGreen}, // running over the screen's corner
        {2, 1, 0, 0, {0, 0}, kGreen}, // an image larger than its screen
    };
    for (const Placed& placed : placements)
    {
        // A 4 x 2 image: red, then green everywhere else.
        Bytes gif = Testing::MakeGif(4, 2, {0, 1, 1, 1, 1, 1, 1, 1}, palette);
        const auto put16 = [&](size_t inAt, uint16_t inValue)
        {
            gif[inAt] = static_cast<uint8_t>(inValue);
            gif[inAt + 1] = static_cast<uint8_t>(inValue >> 8);
        };
        constexpr size_t kDescriptor = 13 + 12 + 1; // header, palette, separator
        put16(6, placed.mScreenWidth);
        put16(8, placed.mScreenHeight);
        put16(kDescriptor, placed.mLeft);
        put16(kDescriptor + 2, placed.mTop);
        image = decode(gif);
        const std::string where = std::to_string(placed.mLeft) + "," + std::to_string(placed.mTop);
        ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(placed.mScreenWidth, placed.mScreenHeight)) << where;
        EXPECT_EQ(image.getPixelAt(placed.mRed.x, placed.mRed.y).getARGB(), kRed) << where;
        EXPECT_EQ(image.getPixelAt(0, 0).getARGB(), placed.mLeft == 0 ? kRed : 0u) << where;
        EXPECT_EQ(image.getPixelAt(placed.mScreenWidth - 1, placed.mScreenHeight - 1).getARGB(), placed.mCorner)
            << where;
    }

    // An image whose descriptor claims 8000 x 8000 pixels over the data of eight: those eight run
    // along its first row, of which the 4 x 2 screen shows four; the second row gets none. The
    // decoder asks for what it decodes, not for the 64 MB claimed.
    Bytes claiming = Testing::MakeGif(4, 2, {0, 1, 2, 1, 1, 1, 1, 1}, palette);
    constexpr size_t kImageSize = 13 + 12 + 1 + 4; // header, palette, separator, position
    for (const size_t at : {kImageSize, kImageSize + 2})
    {
        claiming[at] = static_cast<uint8_t>(8000 & 0xFF);
        claiming[at + 1] = static_cast<uint8_t>(8000 >> 8);
    }
    Testing::AllocationCounter counter;
    image = decode(claiming);
    EXPECT_LT(counter.GetLargestRequest(), 1u << 20);
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(4, 2));
    const uint32_t firstRow[] = {kRed, kGreen, kBlue, kGreen};
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_EQ(image.getPixelAt(x, 0).getARGB(), firstRow[x]) << "column " << x;
        EXPECT_EQ(image.getPixelAt(x, 1).getARGB() & 0xFFFFFFu, 0u) << "column " << x;
    }
}

TEST_F(ImageManagerTest, DamagedPicturesGiveNoImage)
{
    // Each would crash the host inside the toolkit's own loaders on this system.
    const Bytes png = Testing::FlatPng(juce::Colour(kRed));
    Bytes badChecksum = png;
    badChecksum[29] ^= 0xFF; // inside the header chunk's checksum
    const Bytes truncatedPng(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() - 20));
    Bytes badJpeg = Testing::FlatJpeg(juce::Colour(kGreen));
    std::fill(badJpeg.begin() + 20, badJpeg.end(), uint8_t{0x55});
    // A GIF whose image has no data at all, and one whose code size overflows the code table.
    constexpr size_t kCodeSize = 13 + 12 + 1 + 9; // header, palette, separator, image descriptor
    const Bytes gif = Testing::MakeGif(4, 4, Bytes(16, 1), {0, 0x00FF00, 0, 0});
    ASSERT_EQ(gif[kCodeSize], 2);
    Bytes emptyGif(gif.begin(), gif.begin() + kCodeSize + 1);
    emptyGif.insert(emptyGif.end(), {0, ';'});
    Bytes wideCodesGif = gif;
    wideCodesGif[kCodeSize] = 49;
    for (const Bytes& damaged : {badChecksum, truncatedPng, badJpeg, emptyGif, wideCodesGif})
    {
        WriteFile(mTemp / "damaged.astr", Testing::MakeStrip({damaged}, 4, 3));
        EXPECT_FALSE(VelmoraImageManager::ReadStripFrame(PathOf("damaged.astr"), 0).isValid());
        const std::string name = "damaged" + std::to_string(damaged.size()) + ".png";
        WriteFile(mTemp / name, damaged);
        EXPECT_FALSE(mImages.LoadImage(PathOf(name)).isValid());
    }
}

TEST_F(ImageManagerTest, PicturesLargerThanTheLimitAreNotDecoded)
{
    // The toolkit's decoder sizes a GIF by its first image, which may claim far more than its screen.
    const Bytes huge = Testing::GifHeader(1, 1, 65535, 65535);
    WriteFile(mTemp / "huge.astr", Testing::MakeStrip({huge}, 1, 1));
    WriteFile(mTemp / "huge.gif", huge);
    EXPECT_FALSE(VelmoraImageManager::ReadStripFrame(PathOf("huge.astr"), 0).isValid());
    EXPECT_TRUE(mLog.Contains("[VelmoraImageManager] pixels of " + PathOf("huge.astr") +
                              " (65535 x 65535): 4294836225 is beyond the limit of 67108864"));
    mLog.Clear();
    EXPECT_FALSE(mImages.LoadImage(PathOf("huge.gif")).isValid());
    EXPECT_TRUE(mLog.Contains("[VelmoraImageManager] pixels of " + PathOf("huge.gif") +
                              " (65535 x 65535): 4294836225 is beyond the limit of 67108864"));
}

TEST_F(ImageManagerTest, HeaderSizes)
{
    Bytes jpegC5{0xFF, 0xD8, 0xFF, 0xC5, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20};
    jpegC5.resize(32, 0);
    Bytes jpegAfterApp0{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF,
                        0xC0, 0x00, 0x11, 0x08, 0x01, 0x2C, 0x02, 0x80};
    jpegAfterApp0.resize(32, 0);
    Bytes strip = Testing::MakeStrip({}, 16, 9, {0});
    strip.resize(24, 0);
    Bytes ten{'A', 'S', 'T', 'R', 0, 0, 0, 0, 1, 0};
    const Bytes png = Testing::FlatPng(juce::Colour(kRed));
    struct Case
    {
        const char* mName;
        Bytes mContent;
        std::optional<ImageSize> mSize;
    };
    const Case cases[] = {
        {"big.png", Testing::FlatPng(juce::Colour(kRed), 640, 480), ImageSize{640, 480}},
        {"screen.gif", Testing::GifHeader(400, 300, 2, 2), ImageSize{400, 300}},
        {"real.jpg", Testing::FlatJpeg(juce::Colour(kGreen), 24, 16), ImageSize{24, 16}},
        {"app0.jpg", jpegAfterApp0, ImageSize{640, 300}},
        {"c5.jpg", jpegC5, std::nullopt},
        {"frames.astr", strip, ImageSize{16, 9}},
        {"ten.astr", ten, std::nullopt},
        {"short.png", Bytes(png.begin(), png.begin() + 23), std::nullopt},
        {"picture.svg", png, std::nullopt},
    };
    for (const Case& test : cases)
    {
        WriteFile(mTemp / test.mName, test.mContent);
        const auto size = VelmoraImageManager::ReadImageFileSize(PathOf(test.mName));
        EXPECT_EQ(size.has_value(), test.mSize.has_value()) << test.mName;
        if (size && test.mSize)
        {
            EXPECT_EQ(*size, *test.mSize) << test.mName << ": " << size->mWidth << " x " << size->mHeight;
        }
    }

    // A strip's frame size comes from the strip file when there is one, else from the numbered file.
    WriteKnobStrip();
    WriteFile(mTemp / "numbered" / "knob2.png", Testing::FlatPng(juce::Colour(kRed), 7, 5));
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_TRUE(mImages.GetStripImageSize(PathOf("skin/knob.png"), 1, width, height));
    EXPECT_EQ((ImageSize{width, height}), (ImageSize{4, 3}));
    EXPECT_TRUE(mImages.GetStripImageSize(PathOf("numbered/knob.png"), 2, width, height));
    EXPECT_EQ((ImageSize{width, height}), (ImageSize{7, 5}));
    EXPECT_FALSE(mImages.GetStripImageSize(PathOf("numbered/knob.png"), 9, width, height));
    EXPECT_EQ((ImageSize{width, height}), (ImageSize{7, 5}));
}

TEST_F(ImageManagerTest, ResolveImageFile)
{
    WriteKnobStrip();
    WriteFile(mTemp / "numbered" / "knob1.png", Testing::FlatPng(juce::Colour(kRed)));
    WriteFile(mTemp / "bg.png", Testing::FlatPng(juce::Colour(kRed)));
    struct Case
    {
        const char* mName;
        bool mStrip;
        const char* mKey; // null: not found
    };
    const Case cases[] = {
        {"bg.png", false, "bg.png"},
        {"bg.png[2]", false, "bg.png[2]"},
        {"skin/knob.astr", true, "skin/knob.astr"},
        {"numbered/knob.png", true, "numbered/knob.png"},
        // A strip named after its pictures needs its first numbered file, even beside a strip file.
        {"skin/knob.png", true, nullptr},
        {"missing.png", false, nullptr},
    };
    for (const Case& test : cases)
    {
        std::string key = "untouched";
        EXPECT_EQ(mImages.ResolveImageFile(test.mName, key, test.mStrip, false), test.mKey != nullptr) << test.mName;
        EXPECT_EQ(key, test.mKey != nullptr ? PathOf(test.mKey) : "untouched") << test.mName;
    }

    // With the check on, a found file's letter case is compared with the disk.
    mImages.SetEnabled(true);
    std::string key;
    EXPECT_TRUE(mImages.ResolveImageFile("bg.png", key, false, false));
}

TEST_F(ImageManagerTest, SizeNameMovesKeysToTheOtherSizesFiles)
{
    WriteFile(mTemp / "images" / "100%" / "bg.png", Testing::FlatPng(juce::Colour(kRed)));
    WriteFile(mTemp / "images" / "90%" / "bg.png", Testing::FlatPng(juce::Colour(kGreen), 3, 2));
    WriteFile(mTemp / "images" / "100%" / "knob.astr",
              Testing::MakeStrip({Testing::FlatPng(juce::Colour(kRed))}, 4, 3));
    WriteFile(mTemp / "images" / "90%" / "knob.astr",
              Testing::MakeStrip({Testing::FlatPng(juce::Colour(kBlue))}, 4, 3));
    mImages.SetSize("100%");

    std::string key;
    ASSERT_TRUE(mImages.ResolveImageFile("images/__SIZE__/bg.png", key, false, false));
    EXPECT_EQ(key, PathOf("images/__SIZE__/bg.png"));
    std::string frameKey;
    ASSERT_TRUE(mImages.ResolveImageFile("images/__SIZE__/knob.astr", frameKey, true, false));
    frameKey += "[1]";
    mImages.ReloadImage(key);
    mImages.ReloadImage(frameKey);
    EXPECT_EQ(CentreColour(mImages.FindImage(key)->mImage), kRed);
    EXPECT_EQ(CentreColour(mImages.FindImage(frameKey)->mImage), kRed);

    mImages.SetSize("90%");
    EXPECT_EQ(CentreColour(mImages.FindImage(key)->mImage), kGreen);
    EXPECT_EQ(mImages.FindImage(key)->mWidth, 3);
    EXPECT_EQ(CentreColour(mImages.FindImage(frameKey)->mImage), kBlue);

    // The same name again reloads nothing.
    fs::remove(mTemp / "images" / "90%" / "bg.png");
    mImages.SetSize("90%");
    EXPECT_EQ(CentreColour(mImages.FindImage(key)->mImage), kGreen);
}

// A relative key names a file of the working folder first, then one of the resource folders; one
// found in neither stays the relative text, and a drawable of it is looked for once.
TEST_F(ImageManagerTest, RelativeKeysAreLookedForInTheWorkingFolderThenTheResources)
{
    const Testing::TempFolder work("work");
    WriteFile(work / "planted.png", Testing::FlatPng(juce::Colour(kRed)));
    WriteFile(mTemp / "planted.png", Testing::FlatPng(juce::Colour(kGreen)));
    WriteFile(mTemp / "only-here.png", Testing::FlatPng(juce::Colour(kBlue)));
    const fs::path previous = fs::current_path();
    fs::current_path(work.Path());
    const std::string workFolder = fs::current_path().string();
    EXPECT_EQ(mImages.GetImagePath("planted.png"), workFolder + "/planted.png");
    EXPECT_EQ(CentreColour(mImages.LoadImage("planted.png")), kRed);
    EXPECT_TRUE(VelmoraImageManager::ReadImageFileSize("planted.png").has_value());
    EXPECT_EQ(mImages.GetImagePath("only-here.png"), PathOf("only-here.png"));
    // Keys are made in the resource folders alone.
    std::string key;
    EXPECT_TRUE(mImages.ResolveImageFile("planted.png", key, false, false));
    EXPECT_EQ(key, mRoot + "/planted.png");

    EXPECT_EQ(mImages.GetImagePath("missing.png"), "missing.png");
    EXPECT_FALSE(mImages.LoadImage("missing.png").isValid());
    EXPECT_EQ(mImages.GetDrawable("missing.svg"), nullptr);
    mLog.Clear();
    EXPECT_EQ(mImages.GetDrawable("missing.svg"), nullptr);
    EXPECT_TRUE(mLog.Lines().empty()) << "a missing drawable is looked for once";
    fs::current_path(previous);
}

TEST_F(ImageManagerTest, DrawablesAreLoadedOnceEvenWhenNull)
{
    WriteFile(mTemp / "icon.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)");
    WriteFile(mTemp / "picture.png", Testing::FlatPng(juce::Colour(kRed)));
    juce::Drawable* icon = mImages.GetDrawable(PathOf("icon.svg"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(mImages.GetDrawable(PathOf("icon.svg")), icon);

    EXPECT_EQ(mImages.GetDrawable(PathOf("picture.png")), nullptr);
    fs::copy_file(mTemp / "icon.svg", mTemp / "picture.png", fs::copy_options::overwrite_existing);
    EXPECT_EQ(mImages.GetDrawable(PathOf("picture.png")), nullptr) << "a null drawable is not tried again";
}

TEST_F(ImageManagerTest, CachesAndSharedFolder)
{
    mImages.StoreImageSize("/banks/A/cover.png", 10, 20);
    mImages.StoreImageSize("/banks/B/cover.png", 10, 20);
    mImages.StoreImageSize("/banks/B/back.png", 10, 20);
    mImages.RemoveImagesInFolder("/banks/A/cover.png");
    EXPECT_EQ(mImages.FindImage("/banks/A/cover.png"), nullptr);
    EXPECT_EQ(mImages.FindImage("/banks/B/cover.png"), nullptr) << "same file name, other folder";
    ASSERT_NE(mImages.FindImage("/banks/B/back.png"), nullptr);
    EXPECT_EQ(mImages.FindImage("/banks/B/back.png")->mHeight, 20);

    mImages.ClearCache();
    EXPECT_EQ(mImages.FindImage("/banks/B/back.png"), nullptr);
    EXPECT_EQ(mImages.GetLoadTime(), 0u);

    // The shared folder beside the resources folder, which "__SHARED__" then names.
    fs::create_directories(mTemp / "Resources");
    fs::create_directories(mTemp / "Shared");
    Resources::GetInstance().SetResourcesFolder(PathOf("Resources"));
    mImages.UpdateSharedFolder();
    EXPECT_EQ(mImages.GetSharedFolder(), PathOf("Resources/../Shared"));
    EXPECT_EQ(mImages.ResolvePathVariables("__SHARED__/x.png"), PathOf("Resources/../Shared/x.png"));
    fs::remove(mTemp / "Shared");
    mImages.UpdateSharedFolder();
    EXPECT_EQ(mImages.GetSharedFolder(), mRoot + "/Shared") << "the resources folder's parent";
}
