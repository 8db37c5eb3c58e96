#pragma once

// Picture tests: a component is rendered as the editor would show it and compared with a reference
// PNG of the test data ("pictures/<name>.png" under VELMORA_TEST_DATA), within a small tolerance.
//
// On a mismatch the test fails naming two files written beside the test run (or into
// VELMORA_PICTURE_OUTPUT): "<name>.actual.png", what was rendered, and "<name>.diff.png", the
// reference faded to grey with every differing pixel in red. Running the tests with
// VELMORA_UPDATE_PICTURES=1 writes the rendered pictures as the new references instead; look at them
// before committing. Keep references small: a component just large enough to show the behaviour.
//
// Texts are drawn with DejaVu Sans (fonts-dejavu-core) as the default sans-serif typeface, whatever
// fonts the machine has, so that glyph shapes do not depend on it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace Velmora::Testing {

struct PictureTolerance
{
    // The largest difference of any channel (premultiplied ARGB) for pixels that count as equal:
    // anti-aliased edges vary a little with the renderer's arithmetic.
    int mPerChannel = 2;
    // How many pixels may differ by more.
    int mDifferingPixels = 4;
};

// Makes DejaVu Sans the default sans-serif typeface of the process (once).
void PinTestFonts();

// The component's own bounds rendered on a transparent background (createComponentSnapshot), at
// the given scale, with the fonts pinned. Needs no display.
juce::Image RenderComponent(juce::Component& ioComponent, float inScale = 1.0f);

// Whether two pictures rendered in this run hold the very same pixels (a text against its repaired
// form, a state against another): no tolerance, since both come from one renderer.
bool SamePicture(const juce::Image& inA, const juce::Image& inB);

// Compares a picture with the reference "<name>.png"; see above for what a mismatch leaves behind.
::testing::AssertionResult MatchesReferencePicture(const juce::Image& inActual, const std::string& inName,
                                                   PictureTolerance inTolerance = {});

// RenderComponent, then MatchesReferencePicture.
::testing::AssertionResult ComponentMatchesReferencePicture(juce::Component& ioComponent, const std::string& inName,
                                                            PictureTolerance inTolerance = {});

// The folder of the reference pictures.
std::filesystem::path ReferencePictureFolder();

// A component that paints with a function: a stand-in for widgets in picture tests.
class PaintedComponent : public juce::Component
{
public:
    PaintedComponent(int inWidth, int inHeight, std::function<void(juce::Graphics&)> inPaint)
        : mPaint(std::move(inPaint))
    {
        setSize(inWidth, inHeight);
    }

    void paint(juce::Graphics& ioGraphics) override { mPaint(ioGraphics); }

private:
    std::function<void(juce::Graphics&)> mPaint;
};

// Renders a painting function over a component of that size.
juce::Image RenderPainting(int inWidth, int inHeight, const std::function<void(juce::Graphics&)>& inPaint);

// Counts the whole-area repaints of a visible component that has no peer (set it as the
// component's cached image).
class RepaintCounter : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter(int& ioCount) : mCount(ioCount) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++mCount;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>&) override { return false; }
    void releaseResources() override {}

private:
    int& mCount;
};

} // namespace Velmora::Testing
