#include "jucevelmoralib/src/widgets/spectrum/SpectrumAnalysis.h"

#include "wrapperlib/src/Params/FeedbackStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using Velmora::JuceVelmoraLib::CheckSpectrumSettings;
using Velmora::JuceVelmoraLib::ComputeSpectrumDbLabels;
using Velmora::JuceVelmoraLib::ComputeSpectrumDbLines;
using Velmora::JuceVelmoraLib::SpectrumAnalysis;
using Velmora::JuceVelmoraLib::SpectrumSettings;
using Velmora::WrapperLib::FeedbackStream;

namespace {

std::vector<float> Sine(double inFrequency, double inRate, size_t inCount, float inAmplitude)
{
    std::vector<float> samples(inCount);
    for (size_t i = 0; i < inCount; ++i)
        samples[i] = inAmplitude * static_cast<float>(std::sin(2.0 * M_PI * inFrequency * double(i) / inRate));
    return samples;
}

// One stream record at a rate, fed in pieces the ring can hold, each piece pulled at once.
class SpectrumStreamFixture : public ::testing::Test
{
protected:
    void SetUp() override { stream.SetRate(48000.0f); }

    // Pushes the samples in pieces of inPiece, pulling after each; the number of pulls that analysed.
    int Play(SpectrumAnalysis& ioAnalysis, const std::vector<float>& inSamples, size_t inPiece = 4096)
    {
        int analysed = 0;
        for (size_t at = 0; at < inSamples.size(); at += inPiece)
        {
            const size_t count = std::min(inPiece, inSamples.size() - at);
            EXPECT_EQ(stream.Push(inSamples.data() + at, count), count);
            if (ioAnalysis.PullAndAnalyse(streams))
                ++analysed;
        }
        return analysed;
    }

    FeedbackStream stream;
    std::array<FeedbackStream*, 1> streams{&stream};
};

float MaxOf(const std::vector<float>& inValues)
{
    return *std::max_element(inValues.begin(), inValues.end());
}

SpectrumSettings HopMs(float inHopMs, size_t inWindow = 16384)
{
    SpectrumSettings settings;
    settings.mWindowSizeSamples = inWindow;
    settings.mHopSizeMs = inHopMs;
    return settings;
}

} // namespace

TEST(SpectrumAnalysisSetUp, HopFftSizeAndAveragingFollowTheSettingsAndRate)
{
    SpectrumSettings overlap4;
    overlap4.mOverlapFactor = 4.0f;
    SpectrumSettings overlap1;
    overlap1.mOverlapFactor = 1.0f;
    SpectrumSettings follows;
    follows.mWindowSizeFollowsSampleRate = true;
    // Windows no transform is made for, one of them beyond a size_t once doubled: nothing analysed.
    SpectrumSettings huge;
    huge.mWindowSizeSamples = size_t{1} << 40;
    SpectrumSettings hugeFollows = follows;
    hugeFollows.mWindowSizeSamples = size_t{1} << 63;
    struct Case
    {
        SpectrumSettings settings;
        float rate;
        size_t fftSize;
        size_t hop;
        bool setUp = true;
    };
    const Case cases[] = {
        {SpectrumSettings{}, 48000.0f, 16384, 8192},
        {overlap4, 48000.0f, 16384, 4096},
        {HopMs(10.0f), 48000.0f, 16384, 480},
        {HopMs(1000.0f), 48000.0f, 16384, 16384},
        {follows, 96000.0f, 32768, 16384},
        {follows, 48000.0f, 16384, 8192},
        {follows, 22050.0f, 16384, 8192},
        {follows, 192000.0f, 65536, 32768},
        // A factor of 1: windows follow one another without overlap.
        {overlap1, 48000.0f, 16384, 16384},
        {huge, 48000.0f, 0, 0, false},
        {hugeFollows, 96000.0f, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SpectrumAnalysis analysis(c.settings);
        analysis.SetNumPoints(100);
        EXPECT_FALSE(analysis.IsSetUp());
        analysis.SetSampleRate(c.rate);
        EXPECT_EQ(analysis.IsSetUp(), c.setUp) << c.rate;
        EXPECT_EQ(analysis.GetFftSize(), c.fftSize) << c.rate;
        EXPECT_EQ(analysis.GetHopSize(), c.hop) << c.rate;
    }

    SpectrumAnalysis averaged(HopMs(10.0f));
    averaged.SetSampleRate(48000.0f);
    EXPECT_NEAR(averaged.GetAveragingCoefficient(), 0.2697f, 1e-4f);
}

TEST(SpectrumAnalysisSetUp, SettingsThatCannotAnalyseAreNamed)
{
    auto withWindow = [](size_t inSize)
    {
        SpectrumSettings settings;
        settings.mWindowSizeSamples = inSize;
        return settings;
    };
    auto withHops = [](float inOverlap, float inHopMs)
    {
        SpectrumSettings settings;
        settings.mOverlapFactor = inOverlap;
        settings.mHopSizeMs = inHopMs;
        return settings;
    };
    const std::string powerOfTwo = "Parameter window-size-samples must be a power of two.";
    const std::string exclusive = "hop-size and overlap-factor are exclusive.";
    const std::string overlapTooSmall = "overlap-factor must be at least 1.";
    const std::pair<SpectrumSettings, std::string> cases[] = {
        {withWindow(12000), powerOfTwo},
        {withWindow(0), powerOfTwo},
        {withWindow(16384), ""},
        {withWindow(4096), ""},
        {withHops(4.0f, 20.0f), exclusive},
        {withHops(4.0f, 0.0f), ""},
        {withHops(-1.0f, 20.0f), ""},
        {withHops(1.0f, -1.0f), ""},
        {withHops(0.5f, -1.0f), overlapTooSmall},
        {withHops(0.0f, -1.0f), overlapTooSmall},
    };
    for (const auto& [settings, text] : cases)
        EXPECT_EQ(CheckSpectrumSettings(settings), text)
            << settings.mWindowSizeSamples << " " << settings.mOverlapFactor;
}

TEST_F(SpectrumStreamFixture, AHalfAmplitudeSineOnABinSettlesAtMinusSixDb)
{
    SpectrumAnalysis analysis;
    analysis.SetNumPoints(600);
    analysis.SetSampleRate(48000.0f);
    const double frequency = 1000.0 * 48000.0 / 16384.0;
    EXPECT_GT(Play(analysis, Sine(frequency, 48000.0, 16384 * 6, 0.5f)), 0);
    ASSERT_TRUE(analysis.IsCurveActive(0));
    const auto& curve = analysis.GetCurveDb(0);
    const auto peak = std::max_element(curve.begin(), curve.end());
    EXPECT_NEAR(*peak, -6.02f, 0.05f);
    const size_t peakPoint = static_cast<size_t>(peak - curve.begin());
    const auto& edges = analysis.GetBandEdges();
    EXPECT_LE(edges[peakPoint], frequency + analysis.GetBinWidth());
    EXPECT_GE(edges[peakPoint + 1], frequency - analysis.GetBinWidth());
}

TEST_F(SpectrumStreamFixture, SilenceDecaysByTheCoefficientPerWindowThenStopsDrawing)
{
    SpectrumAnalysis analysis(HopMs(10.0f, 1024));
    analysis.SetNumPoints(200);
    analysis.SetSampleRate(48000.0f);
    Play(analysis, Sine(1000.0, 48000.0, 4800, 0.5f), 480);
    ASSERT_TRUE(analysis.IsCurveActive(0));
    // Past one window of zeros only silent windows remain.
    Play(analysis, std::vector<float>(1440, 0.0f), 480);
    const float step = 20.0f * std::log10(1.0f - analysis.GetAveragingCoefficient());
    EXPECT_NEAR(step, -2.73f, 0.01f);
    const std::vector<float> zeros(480, 0.0f);
    float previous = MaxOf(analysis.GetCurveDb(0));
    int windows = 0;
    while (analysis.IsCurveActive(0) && windows < 1000)
    {
        ASSERT_EQ(Play(analysis, zeros, 480), 1);
        ++windows;
        const float now = MaxOf(analysis.GetCurveDb(0));
        if (now > SpectrumAnalysis::kSilentDb)
            EXPECT_NEAR(now - previous, step, 0.01f) << windows;
        previous = now;
    }
    EXPECT_FALSE(analysis.IsCurveActive(0));
    EXPECT_GT(windows, 50);
    EXPECT_EQ(MaxOf(analysis.GetCurveDb(0)), SpectrumAnalysis::kSilentDb);
}

TEST_F(SpectrumStreamFixture, AHiddenStreamConsumesButKeepsItsCurveAndRestartsWhenShown)
{
    SpectrumAnalysis analysis(HopMs(10.0f, 1024));
    analysis.SetNumPoints(200);
    analysis.SetSampleRate(48000.0f);
    const auto sine = Sine(1000.0, 48000.0, 48000 + 4800 + 480, 0.5f);
    auto part = [&](size_t inFrom, size_t inCount)
    {
        return std::vector<float>(sine.begin() + static_cast<std::ptrdiff_t>(inFrom),
                                  sine.begin() + static_cast<std::ptrdiff_t>(inFrom + inCount));
    };
    Play(analysis, part(0, 48000), 480);
    const std::vector<float> kept = analysis.GetCurveDb(0);

    analysis.SetStreamVisible(0, false);
    Play(analysis, std::vector<float>(4800, 0.0f), 480);
    Play(analysis, part(48000, 4800), 480);
    EXPECT_EQ(stream.GetAvailable(), 0u);
    EXPECT_EQ(analysis.GetCurveDb(0), kept);

    analysis.SetStreamVisible(0, true);
    Play(analysis, part(52800, 480), 480);
    // One window after restarting from silence reads the coefficient's share of the level.
    const float share = 20.0f * std::log10(analysis.GetAveragingCoefficient());
    EXPECT_NEAR(MaxOf(analysis.GetCurveDb(0)) - MaxOf(kept), share, 0.5f);
}

TEST_F(SpectrumStreamFixture, NothingIsTakenBeforeAPositiveRateOrWithFewerThanAWindow)
{
    SpectrumAnalysis analysis;
    analysis.SetNumPoints(100);
    analysis.SetSampleRate(0.0f);
    analysis.SetSampleRate(-48000.0f);
    const auto sine = Sine(1000.0, 48000.0, 4000, 0.5f);
    stream.Push(sine.data(), sine.size());
    EXPECT_FALSE(analysis.PullAndAnalyse(streams));
    EXPECT_EQ(stream.GetAvailable(), 4000u);

    analysis.SetSampleRate(48000.0f);
    EXPECT_FALSE(analysis.PullAndAnalyse(streams));
    EXPECT_EQ(stream.GetAvailable(), 0u);
    EXPECT_FALSE(analysis.IsCurveActive(0));
    // A null record is skipped.
    const std::array<FeedbackStream*, 1> none{nullptr};
    EXPECT_FALSE(analysis.PullAndAnalyse(none));
}

TEST(SpectrumAxis, LogarithmicGridLinesAndLabels)
{
    struct Case
    {
        float low;
        float high;
        size_t lines;
        float firstLine;
    };
    for (const Case& c : {Case{20.0f, 20000.0f, 27, 30.0f}, Case{10.0f, 22050.0f, 28, 20.0f}})
    {
        SpectrumSettings settings;
        settings.mMinFrequency = c.low;
        settings.mMaxFrequency = c.high;
        SpectrumAnalysis analysis(settings);
        const size_t points = 500;
        analysis.SetNumPoints(points);
        analysis.SetSampleRate(48000.0f);
        const float high = std::min(c.high, 24000.0f - std::ceil(analysis.GetBinWidth()));
        auto expectedX = [&](float inFrequency)
        { return float(points - 1) * std::log(inFrequency / c.low) / std::log(high / c.low); };
        ASSERT_EQ(analysis.GetGridLineX().size(), c.lines) << c.low;
        EXPECT_NEAR(analysis.GetGridLineX()[0], expectedX(c.firstLine), 1.0f);
        EXPECT_EQ(analysis.GetLabelTexts(), (std::vector<std::string>{"100Hz", "1kHz", "10kHz"}));
        EXPECT_NEAR(analysis.GetLabelX()[1], expectedX(1000.0f), 1.0f);
        EXPECT_NEAR(analysis.GetPointFrequencies().front(), c.low, c.low * 1e-3f);
        EXPECT_NEAR(analysis.GetPointFrequencies().back(), high, high * 1e-3f);
    }

    SpectrumSettings settings;
    settings.mMinFrequency = 20.0f;
    settings.mMaxFrequency = 20000.0f;
    SpectrumAnalysis analysis(settings);
    analysis.SetNumPoints(500);
    analysis.SetSampleRate(48000.0f);
    // 30 … 90, 200 … 900, 2000 … 9000, 20000 … 50000 Hz: the 8s and 9s are shortened.
    std::vector<size_t> shortened;
    for (size_t n = 0; n < analysis.GetGridLineShortened().size(); ++n)
        if (analysis.GetGridLineShortened()[n] == 1.0f)
            shortened.push_back(n);
    EXPECT_EQ(shortened, (std::vector<size_t>{5, 6, 13, 14, 21, 22}));
    EXPECT_NEAR(analysis.GetGridLineX()[23], 499.0f, 1.0f); // 20000 Hz at the last point
}

TEST(SpectrumAxis, ARangeTooHighForTheLogGridDrawsNoLines)
{
    SpectrumSettings settings;
    settings.mMinFrequency = 300.0f;
    settings.mMaxFrequency = 20000.0f;
    SpectrumAnalysis analysis(settings);
    analysis.SetNumPoints(300);
    analysis.SetSampleRate(48000.0f);
    EXPECT_TRUE(analysis.GetGridLineX().empty());
    EXPECT_EQ(analysis.GetLabelTexts().size(), 3u);
}

TEST(SpectrumAxis, LinearGridSkipsTheLabelledMultiplesOfFiveKilohertz)
{
    SpectrumSettings settings;
    settings.mLogFrequencyAxis = false;
    SpectrumAnalysis analysis(settings);
    const size_t points = 441;
    analysis.SetNumPoints(points);
    analysis.SetSampleRate(48000.0f);
    auto x = [&](float inFrequency) { return (inFrequency - 1.0f) * float(points) / (22050.0f - 1.0f); };
    EXPECT_EQ(analysis.GetLabelTexts(), (std::vector<std::string>{"5kHz", "10kHz", "15kHz", "20kHz"}));
    EXPECT_NEAR(analysis.GetLabelX()[3], x(20000.0f), 1e-3f);
    const float kHz[] = {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 21, 22};
    ASSERT_EQ(analysis.GetGridLineX().size(), std::size(kHz));
    for (size_t n = 0; n < std::size(kHz); ++n)
        EXPECT_NEAR(analysis.GetGridLineX()[n], x(kHz[n] * 1000.0f), 1e-3f) << kHz[n];
    // The band edges never pass the Nyquist frequency less a bin.
    EXPECT_LE(analysis.GetBandEdges().back(), 24000.0f - std::ceil(analysis.GetBinWidth()));
    EXPECT_EQ(analysis.GetBandEdges().front(), 0.0f);
}

TEST(SpectrumAxis, TiltGivesItsAmountPerOctaveAroundTheCentre)
{
    SpectrumSettings settings;
    settings.mLogFrequencyAxis = false;
    settings.mMinFrequency = 500.0f;
    settings.mMaxFrequency = 2000.0f;
    settings.mTiltAmount = 3.0f;
    SpectrumAnalysis analysis(settings);
    analysis.SetNumPoints(4);
    analysis.SetSampleRate(48000.0f);
    EXPECT_NEAR(analysis.GetTiltGains().front(), 0.7079f, 1e-3f);
    EXPECT_NEAR(analysis.GetTiltGains().back(), 1.4125f, 1e-3f);
}

TEST(SpectrumAxis, DegenerateSizesLeaveNoPositions)
{
    for (const size_t points : {0u, 1u})
    {
        SpectrumAnalysis analysis;
        analysis.SetNumPoints(points);
        analysis.SetSampleRate(48000.0f);
        EXPECT_EQ(analysis.GetPointFrequencies().size(), points);
        EXPECT_TRUE(analysis.GetGridLineX().empty());
    }
}

TEST(SpectrumDbGrid, LinesStepDownFromTheTopOutsideTheLabelZone)
{
    const auto lines = ComputeSpectrumDbLines(0.0f, -160.0f, 12, 320.0f, 14.0f);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines.front().db, -12);
    EXPECT_FLOAT_EQ(lines.front().y, 296.0f);
    EXPECT_EQ(lines.back().db, -156);
    EXPECT_TRUE(ComputeSpectrumDbLines(-20.0f, -20.0f, 12, 320.0f, 14.0f).empty());
    EXPECT_TRUE(ComputeSpectrumDbLines(0.0f, -160.0f, 0, 320.0f, 14.0f).empty());
}

TEST(SpectrumDbGrid, LabelsSkipTheTopValueAndTheTopZone)
{
    auto texts = [](float inTop, float inBottom, int inInterval, float inHeight)
    {
        std::vector<std::string> out;
        for (const auto& label : ComputeSpectrumDbLabels(inTop, inBottom, inInterval, inHeight, 14.0f))
            out.push_back(label.text);
        return out;
    };
    EXPECT_EQ(texts(20.0f, -30.0f, 6, 500.0f),
              (std::vector<std::string>{"18dB", "12dB", "6dB", "0dB", "-6dB", "-12dB", "-18dB", "-24dB"}));
    // 18 dB sits 4 px below the top of a 100 px legend: inside the top zone.
    EXPECT_EQ(texts(20.0f, -30.0f, 6, 100.0f).front(), "12dB");
    // The spectrum's own range: 0 dB is the top itself and is left out.
    const auto labels = ComputeSpectrumDbLabels(0.0f, -160.0f, 12, 320.0f, 14.0f);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().text, "-12dB");
    EXPECT_FLOAT_EQ(labels.front().y, 24.0f);
    EXPECT_TRUE(ComputeSpectrumDbLabels(-6.0f, -6.0f, 6, 100.0f, 14.0f).empty());
}
