// The shadow renderers: the stack blur against a direct computation, the drop shadow's clip around
// the shape, the inner shadow's fall-off, and one picture of every form.

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/declarative/Skin/ShadowRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <random>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::MatchesReferencePicture;
using Velmora::Testing::RenderPainting;

namespace {

using Grid = std::vector<std::vector<int>>;

// The published tables follow one rule: the shift puts 2^shift / (r + 1)^2 in (256, 512], and the
// multiplier is that quotient rounded up.
void ReferenceFactors(uint32_t inRadius, uint64_t& outMultiplier, uint32_t& outShift)
{
    const uint64_t square = static_cast<uint64_t>(inRadius + 1) * (inRadius + 1);
    outShift = 0;
    while ((uint64_t{1} << outShift) <= 256 * square)
        ++outShift;
    outMultiplier = ((uint64_t{1} << outShift) + square - 1) / square;
}

// Each output the triangle-weighted sum of its neighbours within the radius, edges repeated, scaled
// as the blur scales it; rows first, then the columns of the result.
Grid ReferenceBlur(const Grid& inPixels, uint32_t inRadius)
{
    uint64_t multiplier = 0;
    uint32_t shift = 0;
    ReferenceFactors(inRadius, multiplier, shift);
    const int r = static_cast<int>(inRadius);
    const auto blurLine = [&](const std::vector<int>& inLine)
    {
        const int n = static_cast<int>(inLine.size());
        std::vector<int> out(inLine.size());
        for (int x = 0; x < n; ++x)
        {
            uint64_t sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += static_cast<uint64_t>(inLine[std::clamp(x + i, 0, n - 1)]) * (r + 1 - std::abs(i));
            out[x] = static_cast<int>((sum * multiplier) >> shift);
        }
        return out;
    };
    Grid rows;
    for (const auto& row : inPixels)
        rows.push_back(blurLine(row));
    Grid result = rows;
    for (size_t x = 0; x < rows[0].size(); ++x)
    {
        std::vector<int> column;
        for (const auto& row : rows)
            column.push_back(row[x]);
        const std::vector<int> blurred = blurLine(column);
        for (size_t y = 0; y < rows.size(); ++y)
            result[y][x] = blurred[y];
    }
    return result;
}

juce::Image SingleChannel(const Grid& inPixels)
{
    juce::Image image(juce::Image::SingleChannel, static_cast<int>(inPixels[0].size()),
                      static_cast<int>(inPixels.size()), true, juce::SoftwareImageType());
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            *data.getPixelPointer(x, y) = static_cast<juce::uint8>(inPixels[y][x]);
    return image;
}

Grid ToGrid(const juce::Image& inImage)
{
    const juce::Image::BitmapData data(inImage, juce::Image::BitmapData::readOnly);
    Grid grid(data.height, std::vector<int>(data.width));
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            grid[y][x] = *data.getPixelPointer(x, y);
    return grid;
}

Grid RandomGrid(int inWidth, int inHeight, unsigned inSeed)
{
    std::mt19937 random(inSeed);
    std::uniform_int_distribution<int> value(0, 255);
    Grid grid(inHeight, std::vector<int>(inWidth));
    for (auto& row : grid)
        for (int& pixel : row)
            pixel = value(random);
    return grid;
}

juce::uint8 AlphaAt(const juce::Image& inImage, int inX, int inY)
{
    return inImage.getPixelAt(inX, inY).getAlpha();
}

const juce::DropShadow kBlack(juce::Colours::black, 6, {0, 0});

} // namespace

TEST(ShadowRendering, StackBlurEqualsTheDirectComputation)
{
    // Entries of the published tables, where the shift steps up.
    EXPECT_EQ(StackBlurMultiplier(22), 496u);
    EXPECT_EQ(StackBlurShift(22), 18u);
    EXPECT_EQ(StackBlurMultiplier(181), 507u);
    EXPECT_EQ(StackBlurShift(181), 24u);

    struct Case
    {
        int mWidth;
        int mHeight;
        uint32_t mRadius;
    };
    // Lines shorter than the radius repeat their last pixel; one pixel wide is the extreme.
    for (const Case c : {Case{9, 7, 2}, Case{7, 5, 3}, Case{12, 4, 5}, Case{1, 6, 2}, Case{5, 1, 9}, Case{30, 20, 254}})
    {
        SCOPED_TRACE(::testing::Message() << c.mWidth << "x" << c.mHeight << " radius " << c.mRadius);
        const Grid pixels = RandomGrid(c.mWidth, c.mHeight, c.mRadius * 31u + static_cast<unsigned>(c.mWidth));
        juce::Image image = SingleChannel(pixels);
        StackBlurImage(image, static_cast<int>(c.mRadius));
        EXPECT_EQ(ToGrid(image), ReferenceBlur(pixels, c.mRadius));
    }
}

TEST(ShadowRendering, SmallAndNegativeRadiiAreClamped)
{
    const Grid pixels = RandomGrid(8, 6, 7);
    const auto blurred = [&](int inRadius)
    {
        juce::Image image = SingleChannel(pixels);
        StackBlurImage(image, inRadius);
        return ToGrid(image);
    };
    EXPECT_EQ(blurred(0), ReferenceBlur(pixels, 2));
    EXPECT_EQ(blurred(1), ReferenceBlur(pixels, 2));
    EXPECT_EQ(blurred(-1), ReferenceBlur(pixels, 254));
    EXPECT_EQ(blurred(1000), ReferenceBlur(pixels, 254));

    // A radius of 1 still paints around the shape: the area grows by 2.
    juce::Path square;
    square.addRectangle(10.0f, 10.0f, 10.0f, 10.0f);
    const juce::Image image = RenderPainting(
        30, 30,
        [&](juce::Graphics& ioGraphics) {
            RenderShadowForPath(juce::DropShadow(juce::Colours::black, 1, {0, 0}), ioGraphics, square, false);
        });
    EXPECT_GT(AlphaAt(image, 9, 15), 0);
    EXPECT_EQ(AlphaAt(image, 6, 15), 0);
}

// The blur spreads no further than its largest radius: a shadow of a larger one, up to the millions
// a file may give, paints as that radius does, inside and outside the shape.
TEST(ShadowRendering, RadiiBeyondTheLargestPaintAsTheLargest)
{
    juce::Path square;
    square.addRectangle(300.0f, 200.0f, 40.0f, 30.0f);
    for (const bool inner : {false, true})
    {
        const auto shadow = [&](int inRadius)
        {
            return RenderPainting(700, 500,
                                  [&](juce::Graphics& ioGraphics) {
                                      RenderShadowForPath(juce::DropShadow(juce::Colours::black, inRadius, {5, -3}),
                                                          ioGraphics, square, inner);
                                  });
        };
        const juce::Image largest = shadow(254);
        EXPECT_TRUE(Velmora::Testing::SamePicture(shadow(1000), largest)) << inner;
        EXPECT_TRUE(Velmora::Testing::SamePicture(shadow(1 << 24), largest)) << inner;
    }
}

TEST(ShadowRendering, DropShadowKeepsOffTheShapeAndShowsInItsHole)
{
    juce::Path ring;
    ring.setUsingNonZeroWinding(false);
    ring.addRectangle(20.0f, 20.0f, 30.0f, 30.0f);
    ring.addRectangle(30.0f, 30.0f, 10.0f, 10.0f);
    const juce::Image image = RenderPainting(
        70, 70, [&](juce::Graphics& ioGraphics) { RenderShadowForPath(kBlack, ioGraphics, ring, false); });
    EXPECT_EQ(AlphaAt(image, 22, 22), 0);
    EXPECT_EQ(AlphaAt(image, 47, 35), 0);
    EXPECT_GT(AlphaAt(image, 18, 35), 0);
    EXPECT_GT(AlphaAt(image, 35, 35), 0);
    EXPECT_EQ(AlphaAt(image, 5, 5), 0);

    // A shape whose moved shadow misses the clip draws nothing; one moved into it shows there.
    juce::Path far;
    far.addRectangle(200.0f, 200.0f, 10.0f, 10.0f);
    const auto farShadow = [&](juce::Point<int> inOffset)
    {
        return RenderPainting(
            70, 70,
            [&](juce::Graphics& ioGraphics)
            { RenderShadowForPath(juce::DropShadow(juce::Colours::black, 6, inOffset), ioGraphics, far, false); });
    };
    EXPECT_EQ(AlphaAt(farShadow({0, 0}), 69, 69), 0);
    EXPECT_GT(AlphaAt(farShadow({-150, -150}), 55, 55), 0);
}

TEST(ShadowRendering, InnerShadowIsDarkestAtTheEdges)
{
    juce::Path square;
    square.addRectangle(10.0f, 10.0f, 40.0f, 40.0f);
    const juce::Image image = RenderPainting(
        60, 60, [&](juce::Graphics& ioGraphics) { RenderShadowForPath(kBlack, ioGraphics, square, true); });
    EXPECT_EQ(AlphaAt(image, 5, 30), 0);
    EXPECT_GT(AlphaAt(image, 10, 30), AlphaAt(image, 14, 30));
    EXPECT_GT(AlphaAt(image, 14, 30), AlphaAt(image, 30, 30));

    // A large offset leaves one side in solid shadow.
    const juce::Image moved = RenderPainting(
        60, 60,
        [&](juce::Graphics& ioGraphics) {
            RenderShadowForPath(juce::DropShadow(juce::Colours::black, 3, {20, 0}), ioGraphics, square, true);
        });
    EXPECT_EQ(AlphaAt(moved, 12, 30), 255);
    EXPECT_LT(AlphaAt(moved, 45, 30), 64);
}

// An ellipse without width under a shadow without radius leaves the gradient no room: nothing is
// drawn and nothing is divided by zero.
TEST(ShadowRendering, AnEllipseOfNoWidthDrawsNoShadow)
{
    for (const bool inner : {false, true})
    {
        SCOPED_TRACE(inner ? "inner" : "drop");
        std::feclearexcept(FE_ALL_EXCEPT);
        const juce::Image image =
            RenderPainting(40, 40,
                           [&](juce::Graphics& ioGraphics)
                           {
                               RenderShadowForEllipse(juce::DropShadow(juce::Colours::black, 0, {0, 0}), ioGraphics,
                                                      {20.0f, 10.0f, 0.0f, 20.0f}, inner);
                           });
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ(AlphaAt(image, x, y), 0) << x << ", " << y;
    }
}

TEST(ShadowRendering, EveryFormAsPainted)
{
    const juce::DropShadow shadow(juce::Colour(0xC0000000u), 8, {3, 4});
    const juce::Image picture =
        RenderPainting(240, 80,
                       [&](juce::Graphics& ioGraphics)
                       {
                           ioGraphics.fillAll(juce::Colour(0xFFE0E0E0u));
                           juce::Path star;
                           star.addStar({40.0f, 40.0f}, 5, 10.0f, 25.0f);
                           RenderShadowForPath(shadow, ioGraphics, star, false);
                           RenderShadowForRectangle(shadow, ioGraphics, {90.0f, 15.0f, 30.0f, 50.0f}, false);
                           RenderShadowForRectangle(shadow, ioGraphics, {130.0f, 15.0f, 30.0f, 50.0f}, true);
                           RenderShadowForEllipse(shadow, ioGraphics, {170.0f, 10.0f, 28.0f, 28.0f}, false);
                           RenderShadowForEllipse(shadow, ioGraphics, {200.0f, 42.0f, 30.0f, 30.0f}, true);
                       });
    EXPECT_TRUE(MatchesReferencePicture(picture, "shadows"));
    // The drop forms keep off their shapes; the inner ones stay inside.
    EXPECT_EQ(picture.getPixelAt(105, 40).getARGB(), 0xFFE0E0E0u);
    EXPECT_EQ(picture.getPixelAt(184, 24).getARGB(), 0xFFE0E0E0u);
    EXPECT_EQ(picture.getPixelAt(162, 60).getARGB(), 0xFFE0E0E0u);
    EXPECT_NE(picture.getPixelAt(131, 40).getARGB(), 0xFFE0E0E0u);
}
