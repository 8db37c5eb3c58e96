#include "jucevelmoralib/src/declarative/Skin/ShadowRendering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace Velmora::JuceVelmoraLib {

namespace {

// The published stack blur tables, indexed by the radius. They follow one rule, by which they are
// built here: the shift is the smallest that puts 2^shift / (r + 1)^2 above 256, and the multiplier is
// that quotient rounded up (512, 512, 456, 512, 328, 456, ... with shifts 9, 11, 12, 13, 13, 14, ...).
struct BlurFactors
{
    std::array<uint16_t, 255> mMultipliers{};
    std::array<uint8_t, 255> mShifts{};
};

constexpr BlurFactors MakeBlurFactors()
{
    BlurFactors factors;
    for (uint32_t r = 0; r < 255; ++r)
    {
        const uint64_t square = static_cast<uint64_t>(r + 1) * (r + 1);
        uint32_t shift = 0;
        while ((uint64_t{1} << shift) <= 256 * square)
            ++shift;
        factors.mMultipliers[r] = static_cast<uint16_t>(((uint64_t{1} << shift) + square - 1) / square);
        factors.mShifts[r] = static_cast<uint8_t>(shift);
    }
    return factors;
}

constexpr BlurFactors kBlurFactors = MakeBlurFactors();
constexpr const std::array<uint16_t, 255>& kMultipliers = kBlurFactors.mMultipliers;
constexpr const std::array<uint8_t, 255>& kShifts = kBlurFactors.mShifts;
static_assert(kMultipliers[0] == 512 && kMultipliers[2] == 456 && kMultipliers[4] == 328 && kMultipliers[6] == 335 &&
              kMultipliers[254] == 259);
static_assert(kShifts[0] == 9 && kShifts[1] == 11 && kShifts[5] == 14 && kShifts[254] == 24);

constexpr uint32_t kMinimumRadius = 2;
constexpr uint32_t kMaximumRadius = 254;

// One line of n values, blurred in place; the ring lives on the stack.
void BlurLine(uint8_t* ioFirst, int inCount, int inStride, uint32_t inRadius)
{
    const uint32_t r = inRadius;
    const uint32_t size = 2 * r + 1;
    const uint64_t multiplier = kMultipliers[r];
    const uint32_t shift = kShifts[r];
    const int last = inCount - 1;
    const auto pixel = [&](int inIndex) -> uint8_t& { return ioFirst[static_cast<ptrdiff_t>(inIndex) * inStride]; };

    std::array<uint8_t, 2 * kMaximumRadius + 1> ring{};
    const uint64_t first = pixel(0);
    uint64_t sum = first * (r + 1) * (r + 2) / 2;
    uint64_t sumOut = first * (r + 1);
    uint64_t sumIn = 0;
    for (uint32_t i = 0; i <= r; ++i)
        ring[i] = static_cast<uint8_t>(first);
    for (uint32_t i = 1; i <= r; ++i)
    {
        const uint8_t value = pixel(std::min(static_cast<int>(i), last));
        ring[r + i] = value;
        sum += static_cast<uint64_t>(value) * (r + 1 - i);
        sumIn += value;
    }

    int read = std::min(static_cast<int>(r), last);
    uint32_t index = r;
    for (int x = 0; x < inCount; ++x)
    {
        pixel(x) = static_cast<uint8_t>((sum * multiplier) >> shift);
        sum -= sumOut;
        uint32_t oldest = index + r + 1;
        if (oldest >= size)
            oldest -= size;
        sumOut -= ring[oldest];
        if (read < last)
            ++read;
        // Ahead of x until the last pixel, which is read again only after it was written for good.
        ring[oldest] = pixel(read);
        sumIn += ring[oldest];
        sum += sumIn;
        if (++index >= size)
            index = 0;
        sumOut += ring[index];
        sumIn -= ring[index];
    }
}

juce::Colour TransparentOf(juce::Colour inColour)
{
    return inColour.withAlpha(static_cast<juce::uint8>(0));
}

// The shadow colour from opaque at 0 to transparent at 1, with ten stops easing in between.
juce::ColourGradient RectangleShadowGradient(juce::Colour inColour)
{
    juce::ColourGradient gradient(inColour, 0.0f, 0.0f, TransparentOf(inColour), 0.0f, 0.0f, false);
    for (float i = 0.05f; i < 1.0f; i += 0.1f)
        gradient.addColour(1.0f - i, inColour.withMultipliedAlpha(i * i));
    return gradient;
}

// A rectangle whose negative sizes are turned over.
juce::Rectangle<float> Mirrored(juce::Rectangle<float> inArea)
{
    float x = inArea.getX();
    float y = inArea.getY();
    float w = inArea.getWidth();
    float h = inArea.getHeight();
    if (w < 0.0f)
    {
        x += w;
        w = std::max(0.0f, -w);
    }
    if (h < 0.0f)
    {
        y += h;
        h = std::max(0.0f, -h);
    }
    return {x, y, w, h};
}

// The area moved by half the radius (inwards for a positive one) and by the offset.
juce::Rectangle<float> ShadowCore(const juce::Rectangle<float>& inArea, float inRadius, juce::Point<int> inOffset)
{
    return {inArea.getX() + static_cast<float>(inOffset.x) + inRadius / 2.0f,
            inArea.getY() + static_cast<float>(inOffset.y) + inRadius / 2.0f,
            std::max(0.0f, inArea.getWidth() - inRadius), std::max(0.0f, inArea.getHeight() - inRadius)};
}

juce::Rectangle<float> GrownBy(const juce::Rectangle<float>& inArea, float inRadius)
{
    const float edge = 1.5f * inRadius;
    return {inArea.getX() - edge, inArea.getY() - edge, std::max(0.0f, inArea.getWidth() + 3.0f * inRadius),
            std::max(0.0f, inArea.getHeight() + 3.0f * inRadius)};
}

// The path's box moved by the offset and grown, within the clip. A skin's numbers may put the box or
// the offset beyond the int range, so it is worked out in doubles and held to the clip first.
juce::Rectangle<int> MovedBoxWithin(const juce::Rectangle<float>& inBounds, juce::Point<int> inOffset, int inGrow,
                                    const juce::Rectangle<int>& inClip)
{
    const double left = std::max(std::floor(static_cast<double>(inBounds.getX())) + inOffset.x - inGrow,
                                 static_cast<double>(inClip.getX()));
    const double top = std::max(std::floor(static_cast<double>(inBounds.getY())) + inOffset.y - inGrow,
                                static_cast<double>(inClip.getY()));
    const double right = std::min(std::ceil(static_cast<double>(inBounds.getRight())) + inOffset.x + inGrow,
                                  static_cast<double>(inClip.getRight()));
    const double bottom = std::min(std::ceil(static_cast<double>(inBounds.getBottom())) + inOffset.y + inGrow,
                                   static_cast<double>(inClip.getBottom()));
    if (!(right > left && bottom > top))
        return {};
    return juce::Rectangle<int>::leftTopRightBottom(static_cast<int>(left), static_cast<int>(top),
                                                    static_cast<int>(right), static_cast<int>(bottom));
}

} // namespace

uint32_t StackBlurMultiplier(uint32_t inRadius) noexcept
{
    return kMultipliers[std::min<uint32_t>(inRadius, kMaximumRadius)];
}

uint32_t StackBlurShift(uint32_t inRadius) noexcept
{
    return kShifts[std::min<uint32_t>(inRadius, kMaximumRadius)];
}

void StackBlurImage(juce::Image& ioImage, int inRadius)
{
    if (!ioImage.isValid())
        return;
    const uint32_t radius = std::clamp(static_cast<uint32_t>(inRadius), kMinimumRadius, kMaximumRadius);
    const juce::Image::BitmapData data(ioImage, juce::Image::BitmapData::readWrite);
    for (int channel = 0; channel < data.pixelStride; ++channel)
    {
        for (int y = 0; y < data.height; ++y)
            BlurLine(data.getLinePointer(y) + channel, data.width, data.pixelStride, radius);
        for (int x = 0; x < data.width; ++x)
            BlurLine(data.getPixelPointer(x, 0) + channel, data.height, data.lineStride, radius);
    }
}

void RenderShadowForPath(const juce::DropShadow& inShadow, juce::Graphics& ioGraphics, const juce::Path& inPath,
                         bool inInner)
{
    const juce::Rectangle<float> bounds = inPath.getBounds();
    // The blur spreads the shape by its largest radius at most: a larger one (from a file, in the
    // millions) would only add empty rows and columns to the mask, by the million.
    const int grow = std::min(inShadow.radius, static_cast<int>(kMaximumRadius)) + 1;
    // Nothing beyond the clip grown by the blur reaches a painted pixel.
    const juce::Rectangle<int> reach = ioGraphics.getClipBounds().expanded(grow);
    const juce::Rectangle<int> box = MovedBoxWithin(bounds, {}, 0, reach);
    juce::Rectangle<int> area = MovedBoxWithin(bounds, inShadow.offset, grow, reach);
    if (inInner && box.getWidth() > 0 && box.getHeight() > 0)
        area = area.isEmpty() ? box : area.getUnion(box);
    if (area.getWidth() < 3 || area.getHeight() < 3)
        return;

    juce::Image mask(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics maskGraphics(mask);
        maskGraphics.setColour(juce::Colours::white);
        const auto toMask = juce::AffineTransform::translation(
            static_cast<float>(static_cast<double>(inShadow.offset.x) - area.getX()),
            static_cast<float>(static_cast<double>(inShadow.offset.y) - area.getY()));
        if (!inInner)
            maskGraphics.fillPath(inPath, toMask);
        else
        {
            // White outside the moved shape, empty inside.
            juce::Path outside;
            outside.setUsingNonZeroWinding(false);
            outside.addRectangle(0.0f, 0.0f, static_cast<float>(mask.getWidth()), static_cast<float>(mask.getHeight()));
            outside.addPath(inPath, toMask);
            maskGraphics.reduceClipRegion(outside);
            maskGraphics.fillAll();
        }
    }
    StackBlurImage(mask, inShadow.radius);

    ioGraphics.saveState();
    ioGraphics.setColour(inShadow.colour);
    if (inInner)
        ioGraphics.reduceClipRegion(inPath);
    else
    {
        juce::Path aroundShape;
        aroundShape.setUsingNonZeroWinding(false);
        aroundShape.addRectangle(area.toFloat());
        aroundShape.addPath(inPath);
        ioGraphics.reduceClipRegion(aroundShape);
    }
    ioGraphics.drawImageAt(mask, area.getX(), area.getY(), true);
    ioGraphics.restoreState();
}

void RenderShadowForRectangle(const juce::DropShadow& inShadow, juce::Graphics& ioGraphics,
                              const juce::Rectangle<float>& inArea, bool inInner)
{
    juce::ColourGradient gradient = RectangleShadowGradient(inShadow.colour);
    const float radius = inInner ? -static_cast<float>(inShadow.radius) : static_cast<float>(inShadow.radius);

    ioGraphics.saveState();
    const juce::Rectangle<int> target = inArea.toNearestInt();
    if (inInner)
        ioGraphics.reduceClipRegion(target);
    else
        ioGraphics.excludeClipRegion(target);

    const juce::Rectangle<float> core = ShadowCore(inArea, radius, inShadow.offset);
    const float edge = 1.5f * radius;
    // juce::Rectangle's cuts: a negative amount (inner mode) gives a negative band and grows the rest.
    juce::Rectangle<float> rest = GrownBy(core, radius);
    juce::Rectangle<float> top = rest.removeFromTop(edge);
    juce::Rectangle<float> bottom = rest.removeFromBottom(edge);
    const juce::Rectangle<float> topLeft = top.removeFromLeft(edge);
    const juce::Rectangle<float> topRight = top.removeFromRight(edge);
    const juce::Rectangle<float> bottomLeft = bottom.removeFromLeft(edge);
    const juce::Rectangle<float> bottomRight = bottom.removeFromRight(edge);
    const juce::Rectangle<float> left = rest.removeFromLeft(edge);
    const juce::Rectangle<float> right = rest.removeFromRight(edge);

    struct Section
    {
        juce::Rectangle<float> mArea;
        bool mRadial;
        juce::Point<float> mFrom;
        juce::Point<float> mTo;
    };
    const std::array<Section, 8> sections = {{
        {topLeft, true, {1, 1}, {0, 1}},
        {topRight, true, {0, 1}, {1, 1}},
        {top, false, {0, 1}, {0, 0}},
        {bottomLeft, true, {1, 0}, {0, 0}},
        {bottomRight, true, {0, 0}, {1, 0}},
        {bottom, false, {0, 0}, {0, 1}},
        {left, false, {1, 0}, {0, 0}},
        {right, false, {0, 0}, {1, 0}},
    }};
    for (const Section& section : sections)
    {
        gradient.point1 = section.mArea.getRelativePoint(section.mFrom.x, section.mFrom.y);
        gradient.point2 = section.mArea.getRelativePoint(section.mTo.x, section.mTo.y);
        gradient.isRadial = section.mRadial;
        ioGraphics.setGradientFill(gradient);
        ioGraphics.fillRect(Mirrored(section.mArea));
    }

    ioGraphics.setColour(inShadow.colour);
    if (!inInner)
        ioGraphics.fillRect(core);
    else
    {
        // What the offset moves out of the blurred band is solid shadow.
        ioGraphics.excludeClipRegion(rest.toNearestInt());
        ioGraphics.fillRect(inArea);
    }
    ioGraphics.restoreState();
}

void RenderShadowForEllipse(const juce::DropShadow& inShadow, juce::Graphics& ioGraphics,
                            const juce::Rectangle<float>& inArea, bool inInner)
{
    const float radius = inInner ? -static_cast<float>(inShadow.radius) : static_cast<float>(inShadow.radius);
    const juce::Rectangle<float> core = ShadowCore(inArea, radius, inShadow.offset);
    const juce::Rectangle<float> outer = GrownBy(core, radius);
    const juce::Rectangle<float> box = inInner ? core : outer;
    // A box without width or height (an empty ellipse under a shadow without radius) leaves the
    // gradient no room: there is nothing to draw.
    if (!(box.getWidth() > 0.0f) || !(box.getHeight() > 0.0f))
        return;

    const juce::Colour colour = inShadow.colour;
    const juce::Colour centre = inInner ? TransparentOf(colour) : colour;
    juce::ColourGradient gradient(centre, box.getCentre(), inInner ? colour : TransparentOf(colour),
                                  juce::Point<float>(box.getCentreX(), box.getBottom()), true);
    const float k = 3.0f * static_cast<float>(inShadow.radius) / box.getWidth();
    for (float i = 0.05f; i < 1.0f; i += 0.1f)
        gradient.addColour(1.0f - k * i, colour.withMultipliedAlpha(inInner ? 1.0f - i * i : i * i));
    gradient.addColour(1.0f - k, centre);

    ioGraphics.saveState();
    juce::Path clip;
    if (!inInner)
    {
        clip.setUsingNonZeroWinding(false);
        clip.addRectangle(outer);
    }
    clip.addEllipse(inArea);
    ioGraphics.reduceClipRegion(clip);
    ioGraphics.setGradientFill(gradient);
    ioGraphics.fillRect(inInner ? inArea : outer);
    ioGraphics.restoreState();
}

} // namespace Velmora::JuceVelmoraLib
