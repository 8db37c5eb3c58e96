// The editor's pictures and image strips, drawn at build time: one folder per image set
// ("images/100%", "images/150%", "images/200%"), each picture drawn at that scale from the same
// paths, so every editor size gets sharp pixels. Strips are ".astr" files: the header, the frame
// offsets and one PNG per frame.
//
//   tessary_skin_art OUT_DIR

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The one accent of both skins, and the neutral greys that read on dark and light panels alike.
const juce::Colour kAccent(0xFFF2A33Au);
const juce::Colour kAccentDeep(0xFFC7791Eu);
const juce::Colour kTrackOff(0x668A919Cu);
const juce::Colour kThumb(0xFFF4F5F7u);
const juce::Colour kShadow(0x40000000u);

using Painter = std::function<void(juce::Graphics&, float /*scale*/)>;

juce::Image Draw(int inWidth, int inHeight, float inScale, const Painter& inPaint)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(inWidth * inScale), juce::roundToInt(inHeight * inScale),
                      true, juce::SoftwareImageType());
    juce::Graphics graphics(image);
    inPaint(graphics, inScale);
    return image;
}

juce::MemoryBlock Png(const juce::Image& inImage)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(inImage, stream);
    return stream.getMemoryBlock();
}

bool WriteFile(const juce::File& inFile, const void* inData, size_t inSize)
{
    inFile.getParentDirectory().createDirectory();
    return inFile.replaceWithData(inData, inSize);
}

void PutWord(std::vector<uint8_t>& ioBytes, uint32_t inWord)
{
    for (int shift = 0; shift < 32; shift += 8)
        ioBytes.push_back(static_cast<uint8_t>((inWord >> shift) & 0xFFu));
}

// Header "ASTR", reserved, count, width, height, then the offsets and the frames.
bool WriteStrip(const juce::File& inFile, const std::vector<juce::Image>& inFrames)
{
    std::vector<juce::MemoryBlock> encoded;
    for (const juce::Image& frame : inFrames)
        encoded.push_back(Png(frame));
    std::vector<uint8_t> bytes = {'A', 'S', 'T', 'R'};
    PutWord(bytes, 0);
    PutWord(bytes, static_cast<uint32_t>(inFrames.size()));
    PutWord(bytes, static_cast<uint32_t>(inFrames.front().getWidth()));
    PutWord(bytes, static_cast<uint32_t>(inFrames.front().getHeight()));
    uint32_t offset = static_cast<uint32_t>(20 + 4 * inFrames.size());
    for (const juce::MemoryBlock& block : encoded)
    {
        PutWord(bytes, offset);
        offset += static_cast<uint32_t>(block.getSize());
    }
    for (const juce::MemoryBlock& block : encoded)
    {
        const auto* data = static_cast<const uint8_t*>(block.getData());
        bytes.insert(bytes.end(), data, data + block.getSize());
    }
    return WriteFile(inFile, bytes.data(), bytes.size());
}

bool WritePicture(const juce::File& inFile, const juce::Image& inImage)
{
    const juce::MemoryBlock block = Png(inImage);
    return WriteFile(inFile, block.getData(), block.getSize());
}

// The product's mark: three rhombi of a hexagon, the tiles of a tessellation, in three shades.
void PaintLogo(juce::Graphics& ioGraphics, float inScale)
{
    const float size = 28.0f * inScale;
    const juce::Point<float> centre(size / 2.0f, size / 2.0f);
    const float radius = size * 0.47f;
    const auto corner = [&](int inIndex)
    {
        const float angle =
            juce::MathConstants<float>::pi / 3.0f * static_cast<float>(inIndex) - juce::MathConstants<float>::halfPi;
        return centre + juce::Point<float>(std::cos(angle), std::sin(angle)) * radius;
    };
    const juce::Colour shades[] = {kAccent, kAccentDeep, kAccent.brighter(0.45f)};
    for (int tile = 0; tile < 3; ++tile)
    {
        const juce::Point<float> points[] = {centre, corner(2 * tile), corner(2 * tile + 1), corner(2 * tile + 2)};
        const juce::Point<float> middle = (points[0] + points[2]) / 2.0f;
        // Each tile drawn a little inside its place: thin gaps show between the tiles.
        juce::Path rhombus;
        for (size_t i = 0; i < 4; ++i)
        {
            const juce::Point<float> point = middle + (points[i] - middle) * 0.88f;
            if (i == 0)
                rhombus.startNewSubPath(point);
            else
                rhombus.lineTo(point);
        }
        rhombus.closeSubPath();
        ioGraphics.setColour(shades[tile]);
        ioGraphics.fillPath(rhombus);
    }
}

// A two-state switch: the track, and the thumb left (off) or right (on).
juce::Image Switch(bool inOn, float inScale)
{
    return Draw(34, 18, inScale,
                [inOn](juce::Graphics& ioGraphics, float inS)
                {
                    const juce::Rectangle<float> track(1.0f * inS, 2.0f * inS, 32.0f * inS, 14.0f * inS);
                    ioGraphics.setColour(inOn ? kAccent : kTrackOff);
                    ioGraphics.fillRoundedRectangle(track, track.getHeight() / 2.0f);
                    const float thumb = 12.0f * inS;
                    const float x = inOn ? track.getRight() - thumb - 1.0f * inS : track.getX() + 1.0f * inS;
                    const juce::Rectangle<float> disc(x, track.getY() + 1.0f * inS, thumb, thumb);
                    ioGraphics.setColour(kShadow);
                    ioGraphics.fillEllipse(disc.translated(0.0f, 0.8f * inS));
                    ioGraphics.setColour(kThumb);
                    ioGraphics.fillEllipse(disc);
                });
}

// One period of each oscillator wave, in the order of the wave items.
juce::Image Wave(int inWave, float inScale)
{
    return Draw(40, 24, inScale,
                [inWave](juce::Graphics& ioGraphics, float inS)
                {
                    const float left = 4.0f * inS;
                    const float width = 32.0f * inS;
                    const float middle = 12.0f * inS;
                    const float amplitude = 8.0f * inS;
                    juce::Path path;
                    bool started = false;
                    const auto add = [&](float inT, float inV)
                    {
                        const juce::Point<float> point(left + inT * width, middle - inV * amplitude);
                        if (!std::exchange(started, true))
                            path.startNewSubPath(point);
                        else
                            path.lineTo(point);
                    };
                    constexpr int kSteps = 96;
                    switch (inWave)
                    {
                    case 0:
                        for (int i = 0; i <= kSteps; ++i)
                            add(static_cast<float>(i) / kSteps,
                                std::sin(static_cast<float>(i) / kSteps * juce::MathConstants<float>::twoPi));
                        break;
                    case 1:
                        add(0.0f, 0.0f);
                        add(0.25f, 1.0f);
                        add(0.75f, -1.0f);
                        add(1.0f, 0.0f);
                        break;
                    case 2:
                        add(0.0f, 1.0f);
                        add(1.0f, -1.0f);
                        add(1.0f, 1.0f);
                        break;
                    case 3:
                        add(0.0f, 1.0f);
                        add(0.5f, 1.0f);
                        add(0.5f, -1.0f);
                        add(1.0f, -1.0f);
                        add(1.0f, 1.0f);
                        break;
                    default:
                    {
                        // A fixed seed: the same picture on every build.
                        juce::Random noise(7);
                        for (int i = 0; i <= 32; ++i)
                            add(static_cast<float>(i) / 32.0f, noise.nextFloat() * 2.0f - 1.0f);
                        break;
                    }
                    }
                    ioGraphics.setColour(kAccent);
                    ioGraphics.strokePath(path, juce::PathStrokeType(1.6f * inS, juce::PathStrokeType::curved,
                                                                     juce::PathStrokeType::rounded));
                });
}

// The keyboard's keys, up and down; the pressed keys take the accent.
juce::Image Key(bool inBlack, bool inDown, float inScale)
{
    const int width = inBlack ? 13 : 21;
    const int height = inBlack ? 40 : 64;
    return Draw(width, height, inScale,
                [=](juce::Graphics& ioGraphics, float inS)
                {
                    const juce::Rectangle<float> area(0.5f * inS, 0.0f, (static_cast<float>(width) - 1.0f) * inS,
                                                      static_cast<float>(height) * inS - 0.5f * inS);
                    const juce::Colour top = inBlack ? juce::Colour(0xFF2A2E35u) : juce::Colour(0xFFF1F2F4u);
                    const juce::Colour bottom = inBlack ? juce::Colour(0xFF16181Cu) : juce::Colour(0xFFD9DCE1u);
                    juce::Path body;
                    body.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), 2.0f * inS,
                                             2.0f * inS, false, false, true, true);
                    if (inDown)
                        ioGraphics.setGradientFill(juce::ColourGradient(kAccent.brighter(0.3f), 0.0f, 0.0f, kAccentDeep,
                                                                        0.0f, area.getBottom(), false));
                    else
                        ioGraphics.setGradientFill(
                            juce::ColourGradient(top, 0.0f, 0.0f, bottom, 0.0f, area.getBottom(), false));
                    ioGraphics.fillPath(body);
                    ioGraphics.setColour(juce::Colour(0x40000000u));
                    ioGraphics.strokePath(body, juce::PathStrokeType(0.8f * inS));
                });
}

// A small knob of the lists, one frame per position: the track, the span from the minimum and the
// pointer, over 300 degrees.
juce::Image SmallKnob(int inFrame, int inFrames, float inScale)
{
    return Draw(
        36, 36, inScale,
        [=](juce::Graphics& ioGraphics, float inS)
        {
            const float value = static_cast<float>(inFrame) / static_cast<float>(inFrames - 1);
            const juce::Point<float> centre(18.0f * inS, 18.0f * inS);
            const float radius = 14.0f * inS;
            const float start = -juce::MathConstants<float>::pi * 5.0f / 6.0f;
            const float end = juce::MathConstants<float>::pi * 5.0f / 6.0f;
            const auto arc = [&](float inFrom, float inTo)
            {
                juce::Path path;
                path.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, inFrom, inTo, true);
                return path;
            };
            const juce::PathStrokeType stroke(3.0f * inS, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            ioGraphics.setColour(kTrackOff);
            ioGraphics.strokePath(arc(start, end), stroke);
            const float at = start + (end - start) * value;
            if (value > 0.0f)
            {
                ioGraphics.setColour(kAccent);
                ioGraphics.strokePath(arc(start, at), stroke);
            }
            ioGraphics.setColour(juce::Colour(0xFF3A3F49u));
            ioGraphics.fillEllipse(centre.x - 9.0f * inS, centre.y - 9.0f * inS, 18.0f * inS, 18.0f * inS);
            const juce::Point<float> tip = centre + juce::Point<float>(std::sin(at), -std::cos(at)) * 8.0f * inS;
            ioGraphics.setColour(kThumb);
            ioGraphics.drawLine({centre + (tip - centre) * 0.3f, tip}, 2.0f * inS);
        });
}

} // namespace

int main(int inArgc, char** inArgv)
{
    if (inArgc != 2)
    {
        std::fprintf(stderr, "usage: tessary_skin_art OUT_DIR\n");
        return 2;
    }
    // JUCE's shared objects (the image types among them) are made and released in its scope.
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(inArgv[1]));
    bool ok = true;
    for (const int percent : {100, 150, 200})
    {
        const float scale = static_cast<float>(percent) / 100.0f;
        const juce::File folder = out.getChildFile("images").getChildFile(juce::String(percent) + "%");
        ok = WritePicture(folder.getChildFile("logo.png"), Draw(28, 28, scale, PaintLogo)) && ok;
        ok = WritePicture(folder.getChildFile("switch-off.png"), Switch(false, scale)) && ok;
        ok = WritePicture(folder.getChildFile("switch-on.png"), Switch(true, scale)) && ok;
        std::vector<juce::Image> waves;
        for (int wave = 0; wave < 5; ++wave)
            waves.push_back(Wave(wave, scale));
        ok = WriteStrip(folder.getChildFile("waves.astr"), waves) && ok;
        ok = WritePicture(folder.getChildFile("key-white.png"), Key(false, false, scale)) && ok;
        ok = WritePicture(folder.getChildFile("key-white-down.png"), Key(false, true, scale)) && ok;
        ok = WritePicture(folder.getChildFile("key-black.png"), Key(true, false, scale)) && ok;
        ok = WritePicture(folder.getChildFile("key-black-down.png"), Key(true, true, scale)) && ok;
        constexpr int kKnobFrames = 64;
        std::vector<juce::Image> knob;
        for (int frame = 0; frame < kKnobFrames; ++frame)
            knob.push_back(SmallKnob(frame, kKnobFrames, scale));
        ok = WriteStrip(folder.getChildFile("knob.astr"), knob) && ok;
    }
    if (!ok)
        std::fprintf(stderr, "tessary_skin_art: could not write below %s\n", out.getFullPathName().toRawUTF8());
    return ok ? 0 : 1;
}
