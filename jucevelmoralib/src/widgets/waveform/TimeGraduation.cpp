#include "jucevelmoralib/src/widgets/waveform/TimeGraduation.h"

#include <cmath>
#include <cstdio>

namespace Velmora::JuceVelmoraLib {

const std::vector<float>& DefaultGraduationSteps()
{
    static const std::vector<float> sSteps{0.125f, 0.25f, 0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 100.0f, 500.0f, 1000.0f};
    return sSteps;
}

GraduationSteps ChooseGraduationSteps(const std::vector<float>& inSteps, float inPixelsPerUnit, int inLabelWidth)
{
    for (size_t i = 0; i < inSteps.size(); ++i)
        if (2.0f * inSteps[i] * inPixelsPerUnit > static_cast<float>(inLabelWidth))
            return {inSteps[i], i + 1 < inSteps.size() ? inSteps[i + 1] : inSteps[i]};
    return {};
}

int GraduationLabelWidth(const juce::Font& inFont, float inMaximumTime)
{
    const std::string widest = std::to_string(inMaximumTime + 0.25f);
    return static_cast<int>(std::ceil(inFont.getStringWidthFloat(widest)));
}

std::string GraduationLabel(float inTime)
{
    char text[16];
    if (std::floor(inTime) == inTime)
        std::snprintf(text, sizeof(text), "%.f", static_cast<double>(inTime));
    else if (std::fmod(inTime, 0.25f) == 0.0f)
        std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(inTime));
    else
        std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(inTime));
    return text;
}

std::vector<GraduationTick> ComputeGraduationTicks(const GraduationInput& inInput)
{
    std::vector<GraduationTick> ticks;
    const float p = inInput.mPixelsPerUnit;
    const GraduationSteps steps = ChooseGraduationSteps(inInput.mSteps, p, inInput.mLabelWidth);
    // A step of 0 or below would never reach the end of the range.
    if (inInput.mFirst > inInput.mLast || !(steps.mMinor > 0.0f) || !std::isfinite(p))
        return ticks;
    const int q = inInput.mHeight / 4;
    const auto shortTick = static_cast<int>(static_cast<float>(q) * 0.6f);
    const int boxHeight = std::min(inInput.mHeight - q, static_cast<int>(inInput.mFontHeight * 1.5f));
    const bool everyTickLabelled = steps.mMinor * p >= static_cast<float>(inInput.mLabelWidth);
    // Bounded like the drawing itself: a range far beyond the pixels would be drawn off screen.
    constexpr size_t kMaximumTicks = 1 << 16;
    for (float t = inInput.mFirst; t <= inInput.mLast && ticks.size() < kMaximumTicks; t += steps.mMinor)
    {
        if (inInput.mVisible && (t < inInput.mVisible->first || t > inInput.mVisible->second))
            continue;
        GraduationTick tick;
        tick.mTime = t;
        tick.mX = static_cast<int>((t - inInput.mOrigin) * p);
        if (everyTickLabelled || std::fmod(t, steps.mMajor) == 0.0f)
        {
            tick.mLabel = GraduationLabel(t);
            tick.mLabelBox = {tick.mX - inInput.mLabelWidth / 2, q, inInput.mLabelWidth, boxHeight};
            tick.mLength = q;
        }
        else
            tick.mLength = shortTick;
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

std::pair<float, float> TimeRulerCandidateRange(float inMaximumTime, float inPixelsPerUnit, int inLabelWidth,
                                                float inMajor, int inClipX, int inClipWidth)
{
    const auto c = static_cast<float>(inLabelWidth);
    float first = (static_cast<float>(inClipX) - c) / inPixelsPerUnit;
    first = std::max(0.0f, first - std::fmod(first, inMajor));
    float last = (static_cast<float>(inClipX) - c + std::max(static_cast<float>(inClipWidth) + 2.0f * c, 0.0f)) /
                 inPixelsPerUnit;
    last = std::min(inMaximumTime, last - std::fmod(last, inMajor) + inMajor);
    return {first, last};
}

std::pair<float, float> ZoomRulerCandidateRange(float inStartTime, float inEndTime, float inMajor)
{
    return {inStartTime - std::fmod(inStartTime, inMajor), std::ceil(inEndTime)};
}

void DrawGraduationTicks(juce::Graphics& ioGraphics, const std::vector<GraduationTick>& inTicks,
                         juce::Colour inLabelColour, juce::Colour inTickColour)
{
    for (const GraduationTick& tick : inTicks)
    {
        if (!tick.mLabel.empty())
        {
            ioGraphics.setColour(inLabelColour);
            ioGraphics.drawFittedText(tick.mLabel, tick.mLabelBox, juce::Justification::centred, 1);
        }
        if (tick.mLength >= 1)
        {
            ioGraphics.setColour(inTickColour);
            ioGraphics.fillRect(tick.mX, 0, 1, tick.mLength);
        }
    }
}

} // namespace Velmora::JuceVelmoraLib
