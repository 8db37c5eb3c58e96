#pragma once

// What a spectrum display computes on the message thread: the windowed FFT analysis of its
// streams into one dB level per display point, and the frequency axis (point frequencies, band
// edges, tilt gains, grid lines and labels). The widget owns one and draws what it holds.

#include "jucevelmoralib/src/widgets/spectrum/RealFft.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {
class FeedbackStream;
}

namespace Velmora::JuceVelmoraLib {

struct SpectrumSettings
{
    size_t mWindowSizeSamples = 16384;
    bool mWindowSizeFollowsSampleRate = false;
    float mOverlapFactor = -1.0f; // below 0: not given
    float mHopSizeMs = -1.0f;     // below 0: not given
    float mTimeAvgMs = 70.0f;
    bool mLogFrequencyAxis = true;
    float mMinFrequency = 1.0f;
    float mMaxFrequency = 22050.0f;
    float mTiltAmount = 0.0f; // dB per octave
    float mTiltCenterFrequency = 1000.0f;
};

// The reason settings cannot analyse (text after "name: "), empty when they can.
std::string CheckSpectrumSettings(const SpectrumSettings& inSettings);

// log2 by a polynomial on the mantissa, exact at powers of two; grid and label positions only.
float FastLog2(float inValue) noexcept;

class SpectrumAnalysis
{
public:
    static constexpr float kSilentDb = -300.0f;

    explicit SpectrumAnalysis(SpectrumSettings inSettings = {}, size_t inNumStreams = 1);

    const SpectrumSettings& GetSettings() const noexcept { return mSettings; }
    void SetTilt(float inAmount, float inCenterFrequency);

    void SetNumStreams(size_t inNumStreams);
    size_t GetNumStreams() const noexcept { return mFillCounts.size(); }
    // Points keep their levels until the next set-up; levels restart from silence.
    void SetNumPoints(size_t inNumPoints);
    size_t GetNumPoints() const noexcept { return mNumPoints; }
    // Set-up for a rate; a rate that is not positive changes nothing. Keeps gathered samples.
    void SetSampleRate(float inSampleRate);
    float GetSampleRate() const noexcept { return mSampleRate; }
    bool IsSetUp() const noexcept { return mFft != nullptr; }

    // Takes every waiting sample of each stream (one per entry; null entries are skipped) and
    // analyses each completed window. Nothing is taken before a set-up. True when a window ran.
    bool PullAndAnalyse(std::span<WrapperLib::FeedbackStream* const> inStreams);

    // Hiding keeps the curve; showing a hidden stream restarts its averaging from silence.
    void SetStreamVisible(size_t inStream, bool inVisible);
    bool IsStreamVisible(size_t inStream) const { return mStreamVisible.at(inStream); }
    bool IsCurveActive(size_t inStream) const { return mCurveActive.at(inStream); }
    const std::vector<float>& GetCurveDb(size_t inStream) const { return mCurvesDb.at(inStream); }

    size_t GetFftSize() const noexcept { return mFftSize; }
    size_t GetHopSize() const noexcept { return mHopSize; }
    float GetAveragingCoefficient() const noexcept { return mAveragingCoefficient; }
    float GetWindowGain() const noexcept { return mWindowGain; }
    float GetBinWidth() const noexcept { return mBinWidth; }

    const std::vector<float>& GetPointFrequencies() const noexcept { return mPointFrequencies; }
    const std::vector<float>& GetBandEdges() const noexcept { return mBandEdges; }
    const std::vector<float>& GetTiltGains() const noexcept { return mTiltGains; }
    const std::vector<float>& GetGridLineX() const noexcept { return mGridLineX; }
    const std::vector<float>& GetGridLineShortened() const noexcept { return mGridLineShortened; }
    const std::vector<float>& GetLabelX() const noexcept { return mLabelX; }
    const std::vector<std::string>& GetLabelTexts() const noexcept { return mLabelTexts; }

private:
    void SetUpAnalysis(float inRate);
    void SetUpAxis(float inRate);
    void AnalyseWindow(size_t inStream);
    void UpdateDb(size_t inStream);
    float BandLevel(size_t inPoint) const noexcept;

    SpectrumSettings mSettings;
    // Per stream.
    std::vector<std::vector<float>> mInputBuffers;   // 2 x N, only the first N used
    std::vector<std::vector<float>> mOverlapBuffers; // N - hop
    std::vector<size_t> mFillCounts;
    std::vector<std::vector<float>> mSmoothedLevels;
    std::vector<std::vector<float>> mCurvesDb;
    std::vector<bool> mCurveActive;
    std::vector<bool> mStreamVisible;
    size_t mNumPoints = 0;
    float mSampleRate = 0.0f;

    size_t mFftSize = 0;
    size_t mHopSize = 0;
    std::unique_ptr<RealFft> mFft;
    std::vector<float> mFftInput; // the windowed samples
    std::vector<float> mFftOutput;
    std::vector<float> mWindow;
    float mWindowGain = 1.0f;
    float mAveragingCoefficient = 0.0f;
    size_t mNumBins = 0; // N / 2
    float mBinWidth = 0.0f;
    std::vector<float> mMagnitudes;  // N / 2 + 1: the band edges may read the Nyquist bin
    std::vector<float> mPointLevels; // the band levels of the last window

    std::vector<float> mPointFrequencies;
    std::vector<float> mBandEdges;
    std::vector<float> mTiltGains;
    std::vector<float> mGridLineX;
    std::vector<float> mGridLineShortened;
    uint32_t mNumGridLines = 0;
    uint32_t mNumLabels = 0;
    std::vector<float> mLabelX;
    std::vector<std::string> mLabelTexts;
};

// The horizontal dB grid of a spectrum area: each line's level and its height from the bottom.
struct SpectrumDbLine
{
    int db;
    float y;
};
// Levels from the top multiple of the interval down, above the bottom; lines in the top label
// zone (within 1.1 font heights of the top) are left out. An empty or flat range gives none.
std::vector<SpectrumDbLine> ComputeSpectrumDbLines(float inTopDb, float inBottomDb, int inInterval, float inHeight,
                                                   float inFontHeight);

// The dB labels of a range, from the top edge down: every multiple of the interval strictly between
// the ends, leaving out the top value and any label within 1.1 font heights of the top edge. y is
// the label's centre measured from the top edge; text is the level followed by "dB".
struct SpectrumDbLabel
{
    int db;
    float y;
    std::string text;
};
std::vector<SpectrumDbLabel> ComputeSpectrumDbLabels(float inTopDb, float inBottomDb, int inInterval, float inHeight,
                                                     float inFontHeight);

} // namespace Velmora::JuceVelmoraLib
