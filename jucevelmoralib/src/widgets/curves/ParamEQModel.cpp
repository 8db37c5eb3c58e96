#include "jucevelmoralib/src/widgets/curves/ParamEQModel.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/ParamEQModel.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::array<float, 11> kBreakpoints = {20.0f,     130.105f,  319.81f,   661.677f,   1204.197f, 2018.0f,
                                                3242.058f, 5129.896f, 8095.801f, 12761.026f, 20000.0f};
constexpr std::array<float, 19> kGainSteps = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                              2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
constexpr std::array<float, 6> kQSteps = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};

int BreakpointIndex(int inHz)
{
    constexpr std::array<int, 10> kAbove = {19999, 12761, 8095, 5129, 3242, 2017, 1204, 661, 319, 130};
    for (size_t i = 0; i < kAbove.size(); ++i)
        if (inHz > kAbove[i])
            return static_cast<int>(10 - i);
    return inHz >= 20 ? 0 : -1;
}

// A display range that starts at the last breakpoint still reads inside the table.
float Breakpoint(int inIndex)
{
    return kBreakpoints[static_cast<size_t>(std::clamp(inIndex, 0, static_cast<int>(kBreakpoints.size()) - 1))];
}

template <size_t N> float Interpolate(const std::array<float, N>& inSteps, float inValue)
{
    const float t = static_cast<float>(N - 1) * inValue;
    const auto k = static_cast<size_t>(t);
    return inSteps[k] + (inSteps[k + 1] - inSteps[k]) * (t - static_cast<float>(k));
}

} // namespace

void ReadParamEQAttributes(const JuceVelmoraLib::AttributeReader& inRead, std::string_view /*inWidget*/,
                           const std::string& /*inName*/, int inPinImageLine, ParamEQAttributes& ioAttributes)
{
    ioAttributes.mColour = inRead.Colour("color", ioAttributes.mColour);
    ioAttributes.mPointSize = inRead.AtoNumber<int>("point-size", ioAttributes.mPointSize);
    ioAttributes.mNumDbLines = inRead.AtoNumber<int>("dB-lines", ioAttributes.mNumDbLines);
    ioAttributes.mNumGridLines = inRead.AtoNumber<int>("freq-lines", ioAttributes.mNumGridLines);
    ioAttributes.mDrawGrid = inRead.AtoNumber<int>("draw-grid", ioAttributes.mDrawGrid ? 1 : 0) == 1;
    ioAttributes.mDrawGlow = inRead.AtoNumber<int>("draw-glow", ioAttributes.mDrawGlow ? 1 : 0) == 1;
    ioAttributes.mPinImage = inRead.Text("pin-image");
    if (!ioAttributes.mPinImage.empty())
    {
        std::string resolved;
        if (!CSingleton<VelmoraImageManager>::GetInstance().ResolveImageFile(ioAttributes.mPinImage, resolved, false,
                                                                             false))
            throw CException("Can't find image " + ioAttributes.mPinImage + " for param-eq ", "GetParamEQAttribute",
                             inPinImageLine);
    }
}

std::vector<uint32_t> ParamEQModel::ReadParamIds(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared, int inBands,
                                                 std::string_view inWidget,
                                                 DeclarativeUI::SParameterAttribute& outParams)
{
    outParams = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = ParameterList(outParams);
    const size_t needed = ParamCount(inBands);
    if (ids.size() < needed)
        VELMORA_THROW_FILE("[" + std::string(inWidget) + "] " + inName + ": " + std::to_string(needed) +
                           " parameters are needed, " + std::to_string(ids.size()) + " given");
    return ids;
}

ParamEQModel::ParamEQModel(const juce::Component& inView, int inBands, int inDbRange, std::vector<uint32_t> inIds)
    : mParamIds(std::move(inIds)), mDbRange(inDbRange), mView(inView), mBands(std::clamp(inBands, 2, kMaxBands))
{
}

ParamEQModel::BandIds ParamEQModel::IdsOf(int inBand) const
{
    // The low shelf takes 0 to 2; from there each band takes four positions, the high shelf three.
    const auto at = [this](int inPosition) { return mParamIds[static_cast<size_t>(inPosition)]; };
    if (inBand == 0)
        return {at(0), at(1), DeclarativeUI::IViewControlled::kNoParamId, at(2)};
    if (!IsPeak(inBand))
        return {at(4 * inBand - 1), at(4 * inBand), DeclarativeUI::IViewControlled::kNoParamId, at(4 * inBand + 1)};
    return {at(4 * inBand - 1), at(4 * inBand), at(4 * inBand + 1), at(4 * inBand + 2)};
}

int ParamEQModel::Ratio() const
{
    return mMaxFreq / mMinFreq;
}

int ParamEQModel::PlotWidth() const
{
    return mView.getWidth() - mMarginLeft - mMarginRight;
}

int ParamEQModel::PlotHeight() const
{
    return mView.getHeight() - mMarginTop - mMarginBottom;
}

bool ParamEQModel::BandRangeValid(int inBand) const
{
    const auto b = static_cast<size_t>(inBand);
    return inBand >= 0 && inBand < mBands && mBandMinFreq[b] >= 0.0f && mBandMinFreq[b] < mBandMaxFreq[b];
}

float ParamEQModel::FreqValueToHz(int inBand, float inValue) const
{
    const int a = BreakpointIndex(mMinFreq);
    const int c = BreakpointIndex(mMaxFreq);
    float hz = 0.0f;
    if (inValue >= 1.0f)
        hz = static_cast<float>(mMaxFreq);
    else if (inValue < 0.0f)
        hz = Breakpoint(a + 1);
    else
    {
        const float t = inValue * static_cast<float>(c - a - 1);
        const int k = static_cast<int>(t);
        const float low = Breakpoint(a + 1 + k);
        hz = low + (Breakpoint(a + 2 + k) - low) * (t - static_cast<float>(k));
    }
    if (BandRangeValid(inBand))
    {
        const auto b = static_cast<size_t>(inBand);
        hz = mBandMinFreq[b] +
             (mBandMaxFreq[b] - mBandMinFreq[b]) * std::clamp(hz * 5.005005e-05f - 0.001001001f, 0.0f, 1.0f);
    }
    return hz;
}

int ParamEQModel::FreqValueToX(int inBand, float inValue) const
{
    const double ratio = static_cast<double>(Ratio());
    const double hz = FreqValueToHz(inBand, inValue);
    return static_cast<int>(std::floor(mMarginLeft + PlotWidth() * std::log(hz / mMinFreq) / std::log(ratio)));
}

double ParamEQModel::XToHz(double inX) const
{
    const double ratio = static_cast<double>(Ratio());
    const double width = std::max(PlotWidth(), 1);
    return mMinFreq * std::exp2(std::log10(ratio) * 3.321928094887362 * (inX - mMarginLeft) / width);
}

float ParamEQModel::HzToFreqValue(int inBand, float inHz) const
{
    float u = inHz;
    if (inBand <= 4 && BandRangeValid(inBand))
    {
        const auto b = static_cast<size_t>(inBand);
        u = 20.0f + 19980.0f * std::clamp((inHz - mBandMinFreq[b]) / (mBandMaxFreq[b] - mBandMinFreq[b]), 0.0f, 1.0f);
    }
    const int a = BreakpointIndex(mMinFreq);
    const int c = BreakpointIndex(mMaxFreq);
    if (c <= a)
        return 0.0f;
    for (int k = c; k >= a + 1; --k)
    {
        const float low = kBreakpoints[static_cast<size_t>(k)];
        if (low > u)
            continue;
        if (k == c)
            return 1.0f;
        return (static_cast<float>(k - a - 1) + (u - low) / (kBreakpoints[static_cast<size_t>(k + 1)] - low)) /
               static_cast<float>(c - a - 1);
    }
    return 0.0f;
}

float ParamEQModel::GainValueToDb(float inValue)
{
    const float amplitude = inValue >= 1.0f ? 10.0f : inValue < 0.0f ? 0.1f : Interpolate(kGainSteps, inValue);
    return 20.0f * std::log10(amplitude);
}

float ParamEQModel::QValueToQ(float inValue) const
{
    const float q = mInvertedQ ? 1.0f - inValue : inValue;
    const float steps = q >= 1.0f ? 20.0f : q < 0.0f ? 1.0f : Interpolate(kQSteps, q);
    const double ratio = static_cast<double>(Ratio());
    return steps * static_cast<float>(std::exp2(1.0 - std::log10(ratio) / 3.0));
}

void ParamEQModel::UpdateBand(DeclarativeUI::IViewControlled& ioView, int inBand)
{
    const auto value = [&ioView](uint32_t inId) { return UnitValueOrZero(ioView.GetParamController(inId).GetValue()); };
    const auto b = static_cast<size_t>(inBand);
    const BandIds ids = IdsOf(inBand);
    mFreqValues[b] = value(ids.mFreq);
    mGainValues[b] = value(ids.mGain);
    if (IsPeak(inBand))
        mQValues[b] = value(ids.mQ);
    mOnStates[b] = static_cast<int>(std::ceil(ioView.GetParamController(ids.mOn).GetValue()));
}

void ParamEQModel::ReadBands(DeclarativeUI::IViewControlled& ioView)
{
    for (int band = 0; band < mBands; ++band)
        UpdateBand(ioView, band);
    ComputeSections();
}

void ParamEQModel::ComputeSections()
{
    const double root2 = std::sqrt(2.0);
    for (int band = 0; band < mBands; ++band)
    {
        const auto b = static_cast<size_t>(band);
        const double hz = FreqValueToHz(band, mFreqValues[b]);
        const double gain = GainValueToDb(mGainValues[b]);
        const double k = std::tan(hz * 7.123792734561627e-05);
        const double v = std::exp2(std::abs(gain) * 0.16609640474436813);
        const double kk = k * k;
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        if (band == 0)
        {
            if (gain <= 0.0)
            {
                const double d = 1.0 + root2 * k + kk;
                b0 = (1.0 + std::sqrt(2.0 * v) * k + v * kk) / d;
                b1 = 2.0 * (v * kk - 1.0) / d;
                b2 = (1.0 - std::sqrt(2.0 * v) * k + v * kk) / d;
                a1 = 2.0 * (kk - 1.0) / d;
                a2 = (1.0 - root2 * k + kk) / d;
            }
            else
            {
                const double d = 1.0 + std::sqrt(2.0 * v) * k + v * kk;
                b0 = (1.0 + root2 * k + kk) / d;
                b1 = 2.0 * (kk - 1.0) / d;
                b2 = (1.0 - root2 * k + kk) / d;
                a1 = 2.0 * (v * kk - 1.0) / d;
                a2 = (1.0 - std::sqrt(2.0 * v) * k + v * kk) / d;
            }
        }
        else if (!IsPeak(band))
        {
            if (gain < 0.0)
            {
                const double d = 1.0 + root2 * k + kk;
                b0 = (v + std::sqrt(2.0 * v) * k + kk) / d;
                b1 = 2.0 * (kk - v) / d;
                b2 = (v - std::sqrt(2.0 * v) * k + kk) / d;
                a1 = 2.0 * (kk - 1.0) / d;
                a2 = (1.0 - root2 * k + kk) / d;
            }
            else
            {
                const double d1 = v + std::sqrt(2.0 * v) * k + kk;
                const double d2 = 1.0 + std::sqrt(2.0 / v) * k + kk / v;
                b0 = (1.0 + root2 * k + kk) / d1;
                b1 = 2.0 * (kk - 1.0) / d1;
                b2 = (1.0 - root2 * k + kk) / d1;
                a1 = 2.0 * (kk / v - 1.0) / d2;
                a2 = (1.0 - std::sqrt(2.0 / v) * k + kk / v) / d2;
            }
        }
        else
        {
            const double q = QValueToQ(mQValues[b]);
            if (gain > 0.0)
            {
                const double d = 1.0 + v * k / q + kk;
                b0 = (1.0 + k / q + kk) / d;
                b1 = a1 = 2.0 * (kk - 1.0) / d;
                b2 = (1.0 - k / q + kk) / d;
                a2 = (1.0 - v * k / q + kk) / d;
            }
            else
            {
                const double d = 1.0 + k / q + kk;
                b0 = (1.0 + v * k / q + kk) / d;
                b1 = a1 = 2.0 * (kk - 1.0) / d;
                b2 = (1.0 - v * k / q + kk) / d;
                a2 = (1.0 - k / q + kk) / d;
            }
        }
        mSections[b] = {b0, b1, b2, a1, a2};
    }
}

double ParamEQModel::EvaluateResponse(double inHz) const
{
    const double w = inHz * 2.0 * juce::MathConstants<double>::pi / 44100.0;
    const double cw = std::cos(w);
    const double sw = std::sin(w);
    const double c2w = cw * cw - sw * sw;
    double result = 1.0;
    for (size_t b = 0; b < static_cast<size_t>(mBands); ++b)
    {
        if (mOnStates[b] == 0)
            continue;
        const auto& [b0, b1, b2, a1, a2] = mSections[b];
        const double nr = b0 * c2w + b1 * cw + b2;
        const double ni = sw * (2.0 * b0 * cw + b1);
        const double dr = c2w + a1 * cw + a2;
        const double di = sw * (2.0 * cw + a1);
        result *= std::sqrt(nr * nr + ni * ni) / std::sqrt(dr * dr + di * di);
    }
    return result;
}

double ParamEQModel::LevelAt(double inHz) const
{
    return -20.0 * std::log10(EvaluateResponse(inHz));
}

double ParamEQModel::DbY(double inDb) const
{
    return (mView.getHeight() - mMarginBottom) - (mDbRange + inDb) * PlotHeight() / (2.0 * mDbRange);
}

float ParamEQModel::LevelToY(double inDb) const
{
    const double y = DbY(inDb);
    return static_cast<float>(
        std::clamp(y, static_cast<double>(mMarginTop), static_cast<double>(mMarginTop) + PlotHeight()));
}

double ParamEQModel::XEnd() const
{
    const double ratio = static_cast<double>(Ratio());
    return std::floor(mMarginLeft +
                      PlotWidth() * std::log(static_cast<double>(mMaxFreq) / mMinFreq) / std::log(ratio)) -
           0.5;
}

double ParamEQModel::GridFrequency(int inLine, int inLines) const
{
    return mMinFreq * std::pow(static_cast<double>(Ratio()), static_cast<double>(inLine) / inLines);
}

int ParamEQModel::GridX(int inLine, int inLines) const
{
    const double ratio = static_cast<double>(Ratio());
    return static_cast<int>(
        std::floor(mMarginLeft +
                   PlotWidth() * std::log(std::pow(ratio, static_cast<double>(inLine) / inLines)) / std::log(ratio)));
}

float ParamEQModel::StrokeScale() const
{
    return mBuiltHeight > 0 ? static_cast<float>(mView.getHeight()) / static_cast<float>(mBuiltHeight) : 1.0f;
}

void ParamEQModel::BuildCurve()
{
    mCurvePath.clear();
    mFillPath.clear();
    const float middle = static_cast<float>(PlotHeight()) / 2.0f;
    const double xEnd = XEnd() - mMarginLeft;
    mCurvePath.startNewSubPath(static_cast<float>(mMarginLeft), LevelToY(LevelAt(mMinFreq)));
    mFillPath.startNewSubPath(0.0f, middle);
    bool flat = mGainValues[0] == 0.5f;
    for (size_t b = 1; b < static_cast<size_t>(mBands); ++b)
        flat = flat && (mOnStates[b] == 0 || mGainValues[b] == 0.5f);
    std::vector<float> xs;
    std::vector<double> levels;
    for (int x = mMarginLeft + 1; x < mMarginLeft + xEnd; ++x)
    {
        xs.push_back(static_cast<float>(x));
        levels.push_back(flat && !levels.empty() ? levels.front() : static_cast<double>(LevelToY(LevelAt(XToHz(x)))));
    }
    const size_t n = levels.size();
    std::vector<float> smoothed(n);
    for (size_t i = 0; i < n; ++i)
    {
        const size_t w = std::min({i, n - 1 - i, size_t{2}});
        double sum = 0.0;
        for (size_t j = i - w; j <= i + w; ++j)
            sum += levels[j];
        smoothed[i] = static_cast<float>(sum / static_cast<double>(2 * w + 1));
    }
    const float width = static_cast<float>(mView.getWidth());
    if (n > 0)
    {
        mFillPath.lineTo(0.0f, smoothed[0]);
        for (size_t i = 0; i < n; ++i)
        {
            mCurvePath.lineTo(xs[i], smoothed[i]);
            mFillPath.lineTo(xs[i], smoothed[i]);
        }
        mFillPath.lineTo(width, smoothed[n - 1]);
    }
    mFillPath.lineTo(width, middle);
    mFillPath.closeSubPath();
}

void ParamEQModel::StrokeCurve(juce::Graphics& ioGraphics, juce::Colour inColour, bool inGlow, float inScale) const
{
    if (inGlow)
        CSingleton<ALookAndFeel>::GetInstance().StrokePathWithGlow(ioGraphics, mCurvePath, inColour, 3.0f * inScale,
                                                                   30.0f * inScale);
    else
    {
        ioGraphics.setColour(inColour);
        ioGraphics.strokePath(mCurvePath, juce::PathStrokeType(3.0f * inScale, juce::PathStrokeType::mitered,
                                                               juce::PathStrokeType::butt));
    }
}

std::string ParamEQModel::FormatGridValue(double inValue)
{
    const double y = inValue >= 1000.0 ? inValue * 0.001 : inValue;
    const double a = std::floor(y * 10.0) / 10.0;
    char text[64];
    const auto written = std::floor(a) != a ? std::to_chars(text, text + sizeof(text), a, std::chars_format::fixed, 1)
                                            : std::to_chars(text, text + sizeof(text), static_cast<long long>(a));
    return std::string(text, written.ptr) + (inValue >= 1000.0 ? "K" : "");
}

} // namespace Velmora::JuceVelmoraLib
