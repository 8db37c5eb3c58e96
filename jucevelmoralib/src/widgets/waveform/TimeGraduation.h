#pragma once

// The ticks and labels of a linear time axis, shared by the time ruler and the zoom ruler: a minor
// step between ticks and a major step between labels, chosen from a list so that labels of the
// widest text the axis can show never overlap.

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// 0.125, 0.25, 0.5, 1, 5, 10, 20, 100, 500, 1000.
const std::vector<float>& DefaultGraduationSteps();

struct GraduationSteps
{
    float mMinor = 1.0f;
    float mMajor = 1.0f;
};

// The first step s with 2 s p > C, and the next one (s itself when last); 1 and 1 when none fits.
GraduationSteps ChooseGraduationSteps(const std::vector<float>& inSteps, float inPixelsPerUnit, int inLabelWidth);
// The width of the text of (T + 0.25) with six decimals in the font, rounded up.
int GraduationLabelWidth(const juce::Font& inFont, float inMaximumTime);
// "%.f" for whole numbers, "%.2f" for multiples of 0.25, "%.3f" otherwise.
std::string GraduationLabel(float inTime);

struct GraduationInput
{
    std::vector<float> mSteps;
    float mPixelsPerUnit = 1.0f;
    int mLabelWidth = 0; // C
    float mFontHeight = 14.0f;
    float mFirst = 0.0f; // candidate range
    float mLast = 0.0f;
    std::optional<std::pair<float, float>> mVisible; // times that may be drawn (inclusive)
    float mOrigin = 0.0f;                            // x of t is (t - origin) x p
    int mHeight = 0;
};

struct GraduationTick
{
    float mTime = 0.0f;
    int mX = 0;
    int mLength = 0;
    std::string mLabel; // empty: a short tick
    juce::Rectangle<int> mLabelBox;
};

// The ticks of one drawing, first to last.
std::vector<GraduationTick> ComputeGraduationTicks(const GraduationInput& inInput);
// The candidate range of the time ruler for a clip region (x0, w).
std::pair<float, float> TimeRulerCandidateRange(float inMaximumTime, float inPixelsPerUnit, int inLabelWidth,
                                                float inMajor, int inClipX, int inClipWidth);
// The candidate range of the zoom ruler for a visible window in time units.
std::pair<float, float> ZoomRulerCandidateRange(float inStartTime, float inEndTime, float inMajor);

// Ticks in the tick colour, labels in the label colour, with the graphics' current font.
void DrawGraduationTicks(juce::Graphics& ioGraphics, const std::vector<GraduationTick>& inTicks,
                         juce::Colour inLabelColour, juce::Colour inTickColour);

} // namespace Velmora::JuceVelmoraLib
