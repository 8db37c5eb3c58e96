#include "jucevelmoralib/src/widgets/curves/ParamEQEditor.h"

#include "jucevelmoralib/src/ALookAndFeel.h"
#include "jucevelmoralib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelmoralib/src/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Velmora::JuceVelmoraLib
{

namespace
{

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

template <size_t N> float Interpolate(const std::array<float, N>& inSteps, float inValue)
{
    const float t = static_cast<float>(N - 1) * inValue;
    const auto k = static_cast<size_t>(t);
    return inSteps[k] + (inSteps[k + 1] - inSteps[k]) * (t - static_cast<float>(k));
}

int IntegerAttribute(const DeclarativeUI::FeatureReader& inRead, std::string_view inName, int inDefault)
{
    return inRead.Has(inName) ? std::atoi(inRead.Text(inName).c_str()) : inDefault;
}

} // namespace

std::unique_ptr<ParamEQ> ParamEQ::Create(const XmlNode& inNode, const std::string& inName,
                                         DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const std::vector<uint32_t> ids = ParameterList(params);
    if (ids.size() < kRequiredParams)
        VELMORA_THROW("[ParamEQ] " + inName + ": " + std::to_string(kRequiredParams) + " parameters are needed, " +
                      std::to_string(ids.size()) + " given");
    const DeclarativeUI::FeatureReader read(&inNode, ioShared);
    Attributes attributes;
    attributes.mColour = read.Colour("color", attributes.mColour);
    attributes.mPointSize = IntegerAttribute(read, "point-size", attributes.mPointSize);
    attributes.mNumDbLines = IntegerAttribute(read, "dB-lines", attributes.mNumDbLines);
    attributes.mNumGridLines = IntegerAttribute(read, "freq-lines", attributes.mNumGridLines);
    attributes.mDrawGrid = IntegerAttribute(read, "draw-grid", 1) == 1;
    attributes.mDrawGlow = IntegerAttribute(read, "draw-glow", 0) == 1;
    attributes.mInvertedQ = IntegerAttribute(read, "inverted-q", 0) == 1;
    attributes.mPinImage = read.Text("pin-image");
    if (!attributes.mPinImage.empty())
    {
        std::string resolved;
        if (!CSingleton<VelmoraImageManager>::GetInstance().ResolveImageFile(attributes.mPinImage, resolved, false,
                                                                             false))
            throw CException("Can't find image " + attributes.mPinImage + " for param-eq ", "GetParamEQAttribute", 938);
    }
    // The dB step is the range divided by the line count.
    if (attributes.mNumDbLines == 0)
        VELMORA_THROW("[ParamEQ] " + inName + ": dB-lines must not be 0");
    if (attributes.mNumGridLines < 1)
        throw CException("mNumGridLines must be greater than 0. ParamEQEditor.cpp", "ParamEQ", __LINE__);
    return std::make_unique<ParamEQ>(inName, ioShared.GetParameterControllerGenerator(), ids, attributes);
}

ParamEQ::ParamEQ(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 const std::vector<uint32_t>& inParamIds, const Attributes& inAttributes)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds),
      mAttributes(inAttributes)
{
    SetClickOnMouseDown(true);
    for (int band = 0; band < kBands; ++band)
    {
        const uint32_t id = FreqId(band);
        if (id == kNoParamId)
            continue;
        const MappingTools::PotardMappingVariant mapping = GetParamController(id).GetParamMapping();
        if (mapping.GetMin() != 0.0f || mapping.GetMax() != 1.0f)
        {
            mBandMinFreq[static_cast<size_t>(band)] = mapping.GetMin();
            mBandMaxFreq[static_cast<size_t>(band)] = mapping.GetMax();
        }
    }
    const int side = static_cast<int>(GetScale() * static_cast<float>(mAttributes.mPointSize));
    for (int band = 0; band < kBands; ++band)
    {
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(band), this, band, juce::Point<int>(),
                                                      mAttributes.mPointSize);
        point->setSize(side, side);
        point->SetColour(mAttributes.mColour);
        addAndMakeVisible(*point);
        mPoints.push_back(std::move(point));
    }
    if (mParamIds.size() > kRequiredParams)
        mSelectionParamId = mParamIds[kRequiredParams];
    if (!mAttributes.mPinImage.empty())
        SetImageAttribute("pin-image", mAttributes.mPinImage, true);
    mGridColour = juce::Colour((mAttributes.mColour.getARGB() & 0x00FFFFFFu) | 0x33000000u);
    UpdateFromParam(-1);
}

ParamEQ::~ParamEQ()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
}

uint32_t ParamEQ::FreqId(int inBand) const
{
    return mParamIds[static_cast<size_t>(inBand == 0 ? 0 : inBand == 4 ? 15 : 4 * inBand - 1)];
}

uint32_t ParamEQ::GainId(int inBand) const
{
    return mParamIds[static_cast<size_t>(inBand == 0 ? 1 : inBand == 4 ? 16 : 4 * inBand)];
}

uint32_t ParamEQ::QId(int inBand) const
{
    return mParamIds[static_cast<size_t>(4 * inBand + 1)];
}

uint32_t ParamEQ::OnId(int inBand) const
{
    return mParamIds[static_cast<size_t>(inBand == 0 ? 2 : inBand == 4 ? 17 : 4 * inBand + 2)];
}

int ParamEQ::PlotWidth() const
{
    return getWidth() - mMarginLeft - mMarginRight;
}

int ParamEQ::PlotHeight() const
{
    return getHeight() - mMarginTop - mMarginBottom;
}

bool ParamEQ::BandRangeValid(int inBand) const
{
    const auto b = static_cast<size_t>(inBand);
    return inBand >= 0 && inBand < kBands && mBandMinFreq[b] >= 0.0f && mBandMinFreq[b] < mBandMaxFreq[b];
}

float ParamEQ::FreqValueToHz(int inBand, float inValue) const
{
    const int a = BreakpointIndex(mMinFreq);
    const int c = BreakpointIndex(mMaxFreq);
    float hz = 0.0f;
    if (inValue >= 1.0f)
        hz = static_cast<float>(mMaxFreq);
    else if (inValue < 0.0f)
        hz = kBreakpoints[static_cast<size_t>(a + 1)];
    else
    {
        const float t = inValue * static_cast<float>(c - a - 1);
        const int k = static_cast<int>(t);
        const float low = kBreakpoints[static_cast<size_t>(a + 1 + k)];
        hz = low + (kBreakpoints[static_cast<size_t>(a + 2 + k)] - low) * (t - static_cast<float>(k));
    }
    if (BandRangeValid(inBand))
    {
        const auto b = static_cast<size_t>(inBand);
        hz = mBandMinFreq[b] +
             (mBandMaxFreq[b] - mBandMinFreq[b]) * std::clamp(hz * 5.005005e-05f - 0.001001001f, 0.0f, 1.0f);
    }
    return hz;
}

int ParamEQ::FreqValueToX(int inBand, float inValue) const
{
    const double ratio = static_cast<double>(mMaxFreq / mMinFreq);
    const double hz = FreqValueToHz(inBand, inValue);
    return static_cast<int>(std::floor(mMarginLeft + PlotWidth() * std::log(hz / mMinFreq) / std::log(ratio)));
}

double ParamEQ::XToHz(double inX) const
{
    const double ratio = static_cast<double>(mMaxFreq / mMinFreq);
    const double width = std::max(PlotWidth(), 1);
    return mMinFreq * std::exp2(std::log10(ratio) * 3.321928094887362 * (inX - mMarginLeft) / width);
}

float ParamEQ::HzToFreqValue(int inBand, float inHz) const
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

float ParamEQ::GainValueToDb(float inValue)
{
    const float amplitude = inValue >= 1.0f ? 10.0f : inValue < 0.0f ? 0.1f : Interpolate(kGainSteps, inValue);
    return 20.0f * std::log10(amplitude);
}

float ParamEQ::QValueToQ(float inValue) const
{
    const float q = mAttributes.mInvertedQ ? 1.0f - inValue : inValue;
    const float steps = q >= 1.0f ? 20.0f : q < 0.0f ? 1.0f : Interpolate(kQSteps, q);
    const double ratio = static_cast<double>(mMaxFreq / mMinFreq);
    return steps * static_cast<float>(std::exp2(1.0 - std::log10(ratio) / 3.0));
}

void ParamEQ::ComputeSections()
{
    const double root2 = std::sqrt(2.0);
    for (int band = 0; band < kBands; ++band)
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
        else if (band == 4)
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

double ParamEQ::EvaluateResponse(double inHz) const
{
    const double w = inHz * 2.0 * juce::MathConstants<double>::pi / 44100.0;
    const double cw = std::cos(w);
    const double sw = std::sin(w);
    const double c2w = cw * cw - sw * sw;
    double result = 1.0;
    for (size_t b = 0; b < kBands; ++b)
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

double ParamEQ::LevelAt(double inHz) const
{
    return -20.0 * std::log10(EvaluateResponse(inHz));
}

float ParamEQ::LevelToY(double inDb) const
{
    const double hu = PlotHeight();
    const double y = (getHeight() - mMarginBottom) - (mDbRange + inDb) * hu / (2.0 * mDbRange);
    return static_cast<float>(std::clamp(y, static_cast<double>(mMarginTop), static_cast<double>(mMarginTop) + hu));
}

float ParamEQ::ParamValue(uint32_t inId)
{
    return UnitValueOrZero(GetParamController(inId).GetValue());
}

void ParamEQ::UpdateBand(int inBand)
{
    const auto b = static_cast<size_t>(inBand);
    mFreqValues[b] = ParamValue(FreqId(inBand));
    mGainValues[b] = ParamValue(GainId(inBand));
    if (inBand >= 1 && inBand <= 3)
        mQValues[b] = ParamValue(QId(inBand));
    DraggablePoint& point = *mPoints[b];
    const int x = FreqValueToX(inBand, mFreqValues[b]);
    const int y = static_cast<int>((1.0f - mGainValues[b]) * static_cast<float>(PlotHeight())) + mMarginTop;
    const float half = static_cast<float>(point.getWidth()) / 2.0f;
    point.setBounds(static_cast<int>(static_cast<float>(x) - half), static_cast<int>(static_cast<float>(y) - half),
                    point.getWidth(), point.getHeight());
    mOnStates[b] = static_cast<int>(std::ceil(GetParamController(OnId(inBand)).GetValue()));
    point.setVisible(mOnStates[b] > 0);
}

void ParamEQ::UpdateFromParam(int inParamId)
{
    if (inParamId != -1 && static_cast<uint32_t>(inParamId) == mSelectionParamId && mSelectionParamId != kNoParamId)
    {
        SelectBand(GetParamController(mSelectionParamId).GetIndex());
        return;
    }
    for (int band = 0; band < kBands; ++band)
        UpdateBand(band);
    ComputeSections();
    BuildCurve();
    repaint();
}

double ParamEQ::XEnd() const
{
    const double ratio = static_cast<double>(mMaxFreq / mMinFreq);
    return std::floor(mMarginLeft +
                      PlotWidth() * std::log(static_cast<double>(mMaxFreq) / mMinFreq) / std::log(ratio)) -
           0.5;
}

void ParamEQ::BuildCurve()
{
    mCurvePath.clear();
    mFillPath.clear();
    const float middle = static_cast<float>(PlotHeight()) / 2.0f;
    const double xEnd = XEnd() - mMarginLeft;
    mCurvePath.startNewSubPath(static_cast<float>(mMarginLeft), LevelToY(LevelAt(mMinFreq)));
    mFillPath.startNewSubPath(0.0f, middle);
    bool flat = mGainValues[0] == 0.5f;
    for (size_t b = 1; b < kBands; ++b)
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
    const float width = static_cast<float>(getWidth());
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

void ParamEQ::SelectBand(int inBand)
{
    if (inBand > 4 || inBand < 0 || mSelectionParamId == kNoParamId)
        return;
    mPoints[static_cast<size_t>(mSelectedBand)]->SetPointSelected(false);
    mSelectedBand = inBand;
    mPoints[static_cast<size_t>(inBand)]->SetPointSelected(true);
    SetValueOf(mSelectionParamId, static_cast<float>(inBand) * 0.25f, false);
}

void ParamEQ::InitAfterBuild()
{
    mBuiltHeight = getHeight();
}

void ParamEQ::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const int side = static_cast<int>(GetScale() * static_cast<float>(mAttributes.mPointSize));
    for (auto& point : mPoints)
        point->setSize(side, side);
    UpdateFromParam(-1);
}

void ParamEQ::PointPressed(DraggablePoint&, int inBand, juce::Point<int>, const juce::MouseEvent&)
{
    SelectBand(inBand);
    if (inBand >= 1 && inBand <= 3)
        mQAtPress = mQValues[static_cast<size_t>(inBand)];
}

void ParamEQ::PointDragged(DraggablePoint&, int inBand, juce::Point<int> inCentre, const juce::MouseEvent& inEvent)
{
    if (inBand < 0 || inBand >= kBands)
        return;
    const float hu = static_cast<float>(std::max(PlotHeight(), 1));
    if (IsPopupMenuClick(inEvent.mods))
    {
        if (inBand >= 1 && inBand <= 3)
        {
            const float dy = std::nearbyint(inEvent.position.y - inEvent.mouseDownPosition.y);
            const float q = std::clamp(mQAtPress - std::clamp(dy / hu, -1.0f, 1.0f), 0.0f, 1.0f);
            SetValueOf(QId(inBand), q, true);
        }
    }
    else
    {
        const auto hz = static_cast<float>(XToHz(inCentre.x));
        const float v = std::clamp(HzToFreqValue(inBand, hz), 0.0f, 1.0f);
        const float g = std::clamp(1.0f - static_cast<float>(inCentre.y - mMarginTop) / hu, 0.0f, 1.0f);
        SetValueOf(FreqId(inBand), v, true);
        SetValueOf(GainId(inBand), g, true);
    }
    UpdateFromParam(-1);
}

void ParamEQ::PointDoubleClicked(DraggablePoint&, int inBand, const juce::MouseEvent& inEvent)
{
    if (!IsPopupMenuClick(inEvent.mods) && inBand >= 0 && inBand < kBands)
        SetValueOf(GainId(inBand), 0.5f, true);
}

std::string ParamEQ::FormatGridValue(double inValue)
{
    const double y = inValue >= 1000.0 ? inValue * 0.001 : inValue;
    const double a = std::floor(y * 10.0) / 10.0;
    char text[64];
    const auto written = std::floor(a) != a ? std::to_chars(text, text + sizeof(text), a, std::chars_format::fixed, 1)
                                            : std::to_chars(text, text + sizeof(text), static_cast<long long>(a));
    return std::string(text, written.ptr) + (inValue >= 1000.0 ? "K" : "");
}

float ParamEQ::StrokeScale() const
{
    return mBuiltHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mBuiltHeight) : 1.0f;
}

juce::Font ParamEQ::LabelFont() const
{
    return GetTextPart().GetScaledFont();
}

std::vector<int> ParamEQ::GridLineXs() const
{
    std::vector<int> xs;
    const int n = mAttributes.mNumGridLines;
    const double ratio = static_cast<double>(mMaxFreq / mMinFreq);
    for (int i = 0; i <= n; ++i)
        xs.push_back(static_cast<int>(std::floor(
            mMarginLeft + PlotWidth() * std::log(std::pow(ratio, static_cast<double>(i) / n)) / std::log(ratio))));
    return xs;
}

std::vector<ParamEQ::Label> ParamEQ::GridLabels() const
{
    const juce::Font font = LabelFont();
    const int fh = static_cast<int>(font.getHeight());
    const int n = mAttributes.mNumGridLines;
    const double ratio = static_cast<double>(mMaxFreq / mMinFreq);
    const std::vector<int> xs = GridLineXs();
    std::vector<Label> labels;
    for (int i = 0; i <= n; ++i)
    {
        const double frequency = mMinFreq * std::pow(ratio, static_cast<double>(i) / n);
        std::string text = i == 0 ? FormatGridValue(frequency) + "Hz" : FormatGridValue(i == n ? mMaxFreq : frequency);
        const float w = font.getStringWidthFloat(text);
        const float x = static_cast<float>(xs[static_cast<size_t>(i)]);
        const int top = getHeight() - fh;
        juce::Rectangle<int> box =
            i == 0   ? juce::Rectangle<int>(static_cast<int>(x - w / 2.0f), top, static_cast<int>(w), fh)
            : i == n ? juce::Rectangle<int>(static_cast<int>(x - 12.0f - w / 2.0f), top,
                                            static_cast<int>(w) + mMarginRight, fh)
                     : juce::Rectangle<int>(static_cast<int>(x - 3.0f - w / 2.0f), top, static_cast<int>(w), fh);
        labels.push_back({std::move(text), box});
    }
    return labels;
}

std::vector<int> ParamEQ::DbLineYs() const
{
    std::vector<int> ys;
    const int m = mAttributes.mNumDbLines;
    if (m < 1)
        return ys;
    const double hu = PlotHeight();
    for (int j = -m + 1; j <= m - 1; ++j)
    {
        const int level = (mDbRange / m) * j;
        ys.push_back(
            static_cast<int>(std::floor((getHeight() - mMarginBottom) - (mDbRange + level) * hu / (2.0 * mDbRange))));
    }
    return ys;
}

void ParamEQ::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const float s = StrokeScale();
    if (mAttributes.mDrawGrid)
    {
        ioGraphics.setColour(mGridColour);
        const float dashes[] = {5.0f * s, 2.0f * s};
        const auto dashed = [&](float inX0, float inY0, float inX1, float inY1)
        { ioGraphics.drawDashedLine(juce::Line<float>(inX0, inY0, inX1, inY1), dashes, 2, s); };
        const std::vector<int> xs = GridLineXs();
        for (size_t i = 1; i + 1 < xs.size(); ++i)
            dashed(static_cast<float>(xs[i]), static_cast<float>(mMarginTop), static_cast<float>(xs[i]),
                   static_cast<float>(getHeight() - mMarginBottom));
        ioGraphics.setFont(LabelFont());
        for (const Label& label : GridLabels())
            ioGraphics.drawText(label.mText, label.mBox, juce::Justification::centred, false);
        const std::vector<int> ys = DbLineYs();
        const auto xEnd = static_cast<float>(XEnd());
        for (size_t j = 0; j < ys.size(); ++j)
        {
            const auto y = static_cast<float>(ys[j]);
            if (static_cast<int>(j) == mAttributes.mNumDbLines - 1)
                ioGraphics.drawLine(static_cast<float>(mMarginLeft), y, xEnd, y);
            else
                dashed(static_cast<float>(mMarginLeft), y, xEnd, y);
        }
    }
    if (mAttributes.mDrawGlow)
        CSingleton<ALookAndFeel>::GetInstance().StrokePathWithGlow(ioGraphics, mCurvePath, mAttributes.mColour,
                                                                   3.0f * s, 30.0f * s);
    else
    {
        ioGraphics.setColour(mAttributes.mColour);
        ioGraphics.strokePath(
            mCurvePath, juce::PathStrokeType(3.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    ioGraphics.setColour(ScaleAlpha(mAttributes.mColour, 0.2f));
    if (!mFillPath.isEmpty())
        ioGraphics.fillPath(mFillPath);
}

} // namespace Velmora::JuceVelmoraLib
