#include "jucevelmoralib/src/widgets/spectrum/SpectrumAnalysis.h"

#include "wrapperlib/src/Params/FeedbackStream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Velmora::JuceVelmoraLib {

namespace {

float Pow2(float inExponent)
{
    return std::exp2(inExponent);
}

} // namespace

std::string CheckSpectrumSettings(const SpectrumSettings& inSettings)
{
    // 0 has no single bit either: a window of no samples analyses nothing.
    if (!std::has_single_bit(inSettings.mWindowSizeSamples))
        return "Parameter window-size-samples must be a power of two.";
    if (inSettings.mOverlapFactor > 0.0f && inSettings.mHopSizeMs > 0.0f)
        return "hop-size and overlap-factor are exclusive.";
    // A factor below 1 would hop past the window, leaving samples never analysed; 1 hops by it.
    if (inSettings.mOverlapFactor >= 0.0f && inSettings.mOverlapFactor < 1.0f)
        return "overlap-factor must be at least 1.";
    return {};
}

float FastLog2(float inValue) noexcept
{
    const auto bits = std::bit_cast<uint32_t>(inValue);
    const int exponent = static_cast<int>((bits >> 23) & 0xFFu) - 127;
    const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u);
    const float m = mantissa - 1.0f;
    return ((0.16404256f * m - 0.6067376f) * m + 1.442695f) * m + static_cast<float>(exponent);
}

SpectrumAnalysis::SpectrumAnalysis(SpectrumSettings inSettings, size_t inNumStreams) : mSettings(inSettings)
{
    mSettings.mMinFrequency = std::max(mSettings.mMinFrequency, 1.0f);
    mSettings.mMaxFrequency = std::min(mSettings.mMaxFrequency, 22050.0f);
    SetNumStreams(std::max<size_t>(inNumStreams, 1));
}

void SpectrumAnalysis::SetTilt(float inAmount, float inCenterFrequency)
{
    mSettings.mTiltAmount = inAmount;
    mSettings.mTiltCenterFrequency = inCenterFrequency;
    if (mSampleRate > 0.0f)
        SetUpAxis(mSampleRate);
}

void SpectrumAnalysis::SetNumStreams(size_t inNumStreams)
{
    mInputBuffers.assign(inNumStreams, std::vector<float>(2 * mFftSize, 0.0f));
    mOverlapBuffers.assign(inNumStreams, std::vector<float>(mFftSize - mHopSize, 0.0f));
    mFillCounts.assign(inNumStreams, 0);
    mSmoothedLevels.assign(inNumStreams, std::vector<float>(mNumPoints, 0.0f));
    mCurvesDb.assign(inNumStreams, std::vector<float>(mNumPoints, kSilentDb));
    mCurveActive.resize(inNumStreams, false);
    mStreamVisible.resize(inNumStreams, true);
}

void SpectrumAnalysis::SetNumPoints(size_t inNumPoints)
{
    mNumPoints = inNumPoints;
    for (auto& levels : mSmoothedLevels)
        levels.assign(inNumPoints, 0.0f);
    for (auto& curve : mCurvesDb)
        curve.assign(inNumPoints, kSilentDb);
    // The axis belongs to the point count: lay it out again when a rate is known.
    if (mSampleRate > 0.0f)
        SetSampleRate(mSampleRate);
}

void SpectrumAnalysis::SetSampleRate(float inSampleRate)
{
    if (!(inSampleRate > 0.0f) || !std::isfinite(inSampleRate))
        return;
    mSampleRate = inSampleRate;
    SetUpAnalysis(inSampleRate);
    SetUpAxis(inSampleRate);
}

void SpectrumAnalysis::SetUpAnalysis(float inRate)
{
    size_t n = mSettings.mWindowSizeSamples;
    if (mSettings.mWindowSizeFollowsSampleRate)
    {
        const double factor = std::max(1.0, std::exp2(std::round(std::log2(double(inRate) / 44100.0))));
        const double scaled = double(n) * factor;
        // No transform is made for a size beyond a size_t: 0 leaves the analysis idle.
        n = scaled < 0x1p64 ? static_cast<size_t>(scaled) : 0;
    }
    if (n != mFftSize || mFft == nullptr)
    {
        mFft = RealFft::Create(n);
        // Buffers only for a size a transform is made for: the description may ask for any power of two.
        const size_t made = mFft != nullptr ? n : 0;
        mFftInput.assign(made, 0.0f);
        mFftOutput.assign(made + 2, 0.0f);
    }
    mFftSize = mFft != nullptr ? n : 0;
    n = mFftSize;

    mWindow.resize(n);
    double windowSum = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        const float phase = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
        mWindow[k] = 0.5f - 0.5f * std::cos(6.2831855f * phase);
        windowSum += mWindow[k];
    }
    mWindowGain = windowSum > 0.0 ? static_cast<float>(double(n) / windowSum) : 1.0f;

    double hop = 0.0;
    double hopMs = 0.0;
    if (mSettings.mOverlapFactor >= 0.0f)
    {
        hop = mSettings.mOverlapFactor > 0.0f ? std::trunc(double(n) / mSettings.mOverlapFactor) : double(n);
        hopMs = hop / inRate * 1000.0;
    }
    else if (mSettings.mHopSizeMs >= 0.0f)
    {
        hop = std::min(double(n), std::trunc(double(inRate) * mSettings.mHopSizeMs * 0.001));
        hopMs = mSettings.mHopSizeMs;
    }
    else
    {
        hop = double(n / 2);
        hopMs = hop / inRate * 1000.0;
    }
    // A hop of 0 would analyse the same window for ever, one past N would skip samples.
    mHopSize = n > 0 ? std::clamp(static_cast<size_t>(hop), size_t{1}, n) : 0;

    mAveragingCoefficient =
        mSettings.mTimeAvgMs > 0.0f ? static_cast<float>(1.0 - std::exp(-2.2 * hopMs / mSettings.mTimeAvgMs)) : 1.0f;

    for (size_t i = 0; i < mFillCounts.size(); ++i)
    {
        mInputBuffers[i].resize(2 * n, 0.0f);
        mOverlapBuffers[i].resize(n - mHopSize, 0.0f);
        mFillCounts[i] = std::min(mFillCounts[i], n);
    }
    mNumBins = n / 2;
    mMagnitudes.assign(mNumBins + 1, 0.0f);
    mPointLevels.assign(mNumPoints, 0.0f);
    mBinWidth = mNumBins > 0 ? (inRate * 0.5f) / static_cast<float>(mNumBins) : 0.0f;
}

void SpectrumAnalysis::SetUpAxis(float inRate)
{
    const size_t p = mNumPoints;
    const float top = inRate * 0.5f - std::ceil(mBinWidth);
    const float low = mSettings.mMinFrequency;
    const float high = mSettings.mMaxFrequency < top ? mSettings.mMaxFrequency : top;
    const bool log = mSettings.mLogFrequencyAxis;

    mPointFrequencies.assign(p, low);
    mBandEdges.assign(p + 1, low);
    mTiltGains.assign(p, 1.0f);
    mGridLineX.clear();
    mGridLineShortened.clear();
    mLabelX.clear();
    mLabelTexts.clear();
    mNumGridLines = 0;
    mNumLabels = 0;
    // Fewer than two points or an empty range have no axis to lay out.
    if (p < 2 || !(high > low))
        return;

    if (log)
    {
        mPointFrequencies[0] = Pow2(std::log10(low) * 3.321928f);
        const float ratio = Pow2((std::log10(high) - std::log10(low)) * 3.321928f / static_cast<float>(p - 1));
        for (size_t j = 1; j < p; ++j)
            mPointFrequencies[j] = mPointFrequencies[j - 1] * ratio;
    }
    else
    {
        for (size_t j = 0; j < p; ++j)
            mPointFrequencies[j] = low + static_cast<float>(j) * (high - low) / static_cast<float>(p - 1);
    }

    const float span = 0.30103f * FastLog2(high / low);
    float step = 0.0f;
    float logFactor = 1.0f;
    float lowEdge = 0.0f;
    float highEdge = 0.0f;
    if (log)
    {
        step = span / static_cast<float>(p);
        logFactor = Pow2(1.660964f * step);
        lowEdge = low / logFactor;
        highEdge = high * logFactor;
    }
    else
    {
        step = (high - low) / static_cast<float>(p - 1);
        lowEdge = low - step / 2.0f;
        highEdge = high + step / 2.0f;
    }
    size_t first = 0;
    size_t count = p + 1;
    if (lowEdge < 0.0f)
    {
        mBandEdges[0] = 0.0f;
        lowEdge = low + step / 2.0f;
        first = 1;
        count = p;
    }
    if (highEdge > top)
    {
        mBandEdges[p] = top;
        --count;
        highEdge = log ? high / logFactor : high - step / 2.0f;
    }
    if (count == 1)
        mBandEdges[first] = lowEdge;
    else if (log)
    {
        float edge = Pow2(std::log10(lowEdge) * 3.321928f);
        const float ratio =
            Pow2((std::log10(highEdge) - std::log10(lowEdge)) * 3.321928f / static_cast<float>(count - 1));
        for (size_t k = 0; k < count; ++k, edge *= ratio)
            mBandEdges[first + k] = edge;
    }
    else
    {
        const float edgeStep = (highEdge - lowEdge) / static_cast<float>(count - 1);
        for (size_t k = 0; k < count; ++k)
            mBandEdges[first + k] = lowEdge + static_cast<float>(k) * edgeStep;
    }

    if (mSettings.mTiltAmount != 0.0f && mSettings.mTiltCenterFrequency > 0.0f)
        for (size_t j = 0; j < p; ++j)
            mTiltGains[j] = Pow2(std::log2(mPointFrequencies[j] / mSettings.mTiltCenterFrequency) *
                                 mSettings.mTiltAmount * 0.1660964f);

    if (log)
    {
        const int lines =
            static_cast<int>(std::floor(0.0001f * high - 1.0f)) - static_cast<int>(std::ceil(0.1f * low - 1.0f)) + 27;
        mNumGridLines = static_cast<uint32_t>(std::max(lines, 0));
        mNumLabels = 3;
        const float k = (static_cast<float>(p) * 0.30103f - 0.30103f) / span;
        const float offset = FastLog2(1.0f / low);
        auto x = [&](float inFrequency) { return k * (FastLog2(inFrequency) + offset); };
        // A range starting high enough gives no count: no lines then.
        long long frequency = static_cast<long long>(std::ceil(0.1f * low + 0.000001f) * 10.0f);
        long long decade = 100;
        long long stepHz = 10;
        for (uint32_t n = 0; n < mNumGridLines; ++n)
        {
            if (frequency >= decade)
            {
                frequency = 2 * decade;
                decade *= 10;
                stepHz *= 10;
            }
            mGridLineX.push_back(x(static_cast<float>(frequency)));
            const long long digit = frequency / stepHz;
            mGridLineShortened.push_back(digit == 8 || digit == 9 ? 1.0f : 0.0f);
            frequency += stepHz;
        }
        unsigned labelFrequency = 100;
        for (uint32_t n = 0; n < mNumLabels; ++n, labelFrequency *= 10)
        {
            mLabelX.push_back(x(static_cast<float>(labelFrequency)));
            mLabelTexts.push_back(labelFrequency >= 1000 ? std::to_string(labelFrequency / 1000) + "kHz"
                                                         : std::to_string(labelFrequency) + "Hz");
        }
    }
    else
    {
        const float decades = std::max(0.0f, std::floor(0.001f * high) - std::floor(0.001f * low));
        mNumLabels = static_cast<uint32_t>(std::floor(0.2f * decades));
        mNumGridLines = static_cast<uint32_t>(decades) - mNumLabels;
        auto x = [&](float inFrequency) { return (inFrequency - low) * static_cast<float>(p) / (high - low); };
        float frequency = 1000.0f;
        for (uint32_t n = 0; n < mNumGridLines; ++n)
        {
            mGridLineX.push_back(x(frequency));
            mGridLineShortened.push_back(0.0f);
            frequency += std::fmod((frequency + 1000.0f) * 0.001f, 5.0f) < 0.5f ? 2000.0f : 1000.0f;
        }
        for (uint32_t n = 0; n < mNumLabels; ++n)
        {
            const unsigned labelFrequency = 5000u * static_cast<unsigned>(n + 1);
            mLabelX.push_back(x(static_cast<float>(labelFrequency)));
            mLabelTexts.push_back(std::to_string(labelFrequency / 1000) + "kHz");
        }
    }
}

bool SpectrumAnalysis::PullAndAnalyse(std::span<WrapperLib::FeedbackStream* const> inStreams)
{
    if (mFft == nullptr)
        return false;
    bool analysed = false;
    const size_t n = mFftSize;
    for (size_t i = 0; i < inStreams.size() && i < mFillCounts.size(); ++i)
    {
        if (inStreams[i] == nullptr)
            continue;
        size_t& fill = mFillCounts[i];
        for (;;)
        {
            const size_t wanted = n - fill;
            size_t popped = 0;
            // One attempt: a busy ring waits for the next tick.
            if (!inStreams[i]->TryPop(mInputBuffers[i].data() + fill, wanted, popped))
                break;
            fill += popped;
            if (fill >= n)
            {
                AnalyseWindow(i);
                analysed = true;
            }
            if (popped < wanted)
                break;
        }
    }
    return analysed;
}

void SpectrumAnalysis::AnalyseWindow(size_t inStream)
{
    const size_t n = mFftSize;
    const size_t hop = mHopSize;
    float* b = mInputBuffers[inStream].data();
    std::vector<float>& overlap = mOverlapBuffers[inStream];
    std::vector<float>& smoothed = mSmoothedLevels[inStream];
    if (hop != n)
        std::copy(b + hop, b + n, overlap.begin());
    float sum = 0.0f;
    for (size_t k = 0; k < n; ++k)
    {
        mFftInput[k] = b[k] * mWindow[k];
        sum += mFftInput[k];
    }
    if (mStreamVisible[inStream])
    {
        if (sum != 0.0f)
        {
            mFft->Forward(mFftInput.data(), mFftOutput.data());
            for (size_t k = 0; k < mMagnitudes.size(); ++k)
                mMagnitudes[k] =
                    std::sqrt(mFftOutput[2 * k] * mFftOutput[2 * k] + mFftOutput[2 * k + 1] * mFftOutput[2 * k + 1]);
            const bool tilt = mSettings.mTiltAmount != 0.0f;
            for (size_t j = 0; j < mNumPoints; ++j)
                mPointLevels[j] = BandLevel(j) * (tilt ? mTiltGains[j] : 1.0f);
            const float gain = mWindowGain / static_cast<float>(mNumBins);
            for (size_t j = 0; j < mNumPoints; ++j)
                smoothed[j] += mAveragingCoefficient * (mPointLevels[j] * gain - smoothed[j]);
            UpdateDb(inStream);
            mCurveActive[inStream] = true;
        }
        else
        {
            for (float& s : smoothed)
                s *= 1.0f - mAveragingCoefficient;
            UpdateDb(inStream);
            const std::vector<float>& curve = mCurvesDb[inStream];
            mCurveActive[inStream] =
                std::any_of(curve.begin(), curve.end(), [](float inDb) { return inDb > kSilentDb; });
        }
    }
    std::copy(overlap.begin(), overlap.end(), b);
    mFillCounts[inStream] -= hop;
    std::fill(b + n, b + 2 * n, 0.0f);
}

void SpectrumAnalysis::UpdateDb(size_t inStream)
{
    const std::vector<float>& smoothed = mSmoothedLevels[inStream];
    std::vector<float>& curve = mCurvesDb[inStream];
    for (size_t j = 0; j < mNumPoints; ++j)
    {
        const float s = smoothed[j];
        curve[j] = s > 0.0f ? std::max(20.0f * std::log10(s), kSilentDb) : kSilentDb;
    }
}

float SpectrumAnalysis::BandLevel(size_t inPoint) const noexcept
{
    const size_t last = mMagnitudes.size() - 1; // the Nyquist bin
    auto at = [&](float inPosition, size_t& outIndex)
    {
        const float position = std::clamp(inPosition, 0.0f, static_cast<float>(last));
        outIndex = std::min(static_cast<size_t>(position), last - 1);
        const float m0 = mMagnitudes[outIndex];
        return m0 + (mMagnitudes[outIndex + 1] - m0) * (position - static_cast<float>(outIndex));
    };
    size_t i0 = 0;
    size_t i1 = 0;
    const float e0 = at(mBandEdges[inPoint] / mBinWidth, i0);
    const float e1 = at(mBandEdges[inPoint + 1] / mBinWidth, i1);
    float level = std::max(e0, e1);
    for (size_t k = i0 + 1; k <= i1; ++k)
        level = std::max(level, mMagnitudes[k]);
    return level;
}

void SpectrumAnalysis::SetStreamVisible(size_t inStream, bool inVisible)
{
    if (inVisible && !mStreamVisible.at(inStream))
        std::fill(mSmoothedLevels[inStream].begin(), mSmoothedLevels[inStream].end(), 0.0f);
    mStreamVisible[inStream] = inVisible;
}

std::vector<SpectrumDbLine> ComputeSpectrumDbLines(float inTopDb, float inBottomDb, int inInterval, float inHeight,
                                                   float inFontHeight)
{
    std::vector<SpectrumDbLine> lines;
    if (inInterval < 1 || !(inTopDb > inBottomDb))
        return lines;
    const int top = static_cast<int>(inTopDb);
    const int bottom = static_cast<int>(inBottomDb);
    for (int db = top - (top % inInterval); db > bottom; db -= inInterval)
    {
        const float y = (static_cast<float>(db) - inBottomDb) * inHeight / (inTopDb - inBottomDb);
        if (inHeight - y > 1.1f * inFontHeight)
            lines.push_back({db, y});
    }
    return lines;
}

std::vector<SpectrumDbLabel> ComputeSpectrumDbLabels(float inTopDb, float inBottomDb, int inInterval, float inHeight,
                                                     float inFontHeight)
{
    std::vector<SpectrumDbLabel> labels;
    if (inInterval < 1 || !(inTopDb > inBottomDb))
        return labels;
    const int top = static_cast<int>(inTopDb);
    const int bottom = static_cast<int>(inBottomDb);
    for (int db = top - (top % inInterval); db > bottom; db -= inInterval)
    {
        if (db == top)
            continue;
        const float y = (inTopDb - static_cast<float>(db)) * inHeight / (inTopDb - inBottomDb);
        if (y > 1.1f * inFontHeight)
            labels.push_back({db, y, std::to_string(db) + "dB"});
    }
    return labels;
}

} // namespace Velmora::JuceVelmoraLib
