#include "jucevelmoralib/src/widgets/tavolaq1/DeprecatedParamEQ.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/tavolaq1/DeprecatedParamEQ.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kWidget = "DeprecatedParamEQ";

} // namespace

std::unique_ptr<DeprecatedParamEQ> DeprecatedParamEQ::CreateDeprecatedParamEQ(const XmlNode& inNode,
                                                                              const std::string& inName,
                                                                              DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params;
    const std::vector<uint32_t> ids = ReadParamIds(inNode, inName, ioShared, kBands, kWidget, params);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    Settings settings;
    const bool hasMin = read.Has("min-freq");
    if (hasMin != read.Has("max-freq"))
        throw CException("One of the attributes (freq-min or freq-max) is not defined", VELMORA_LOCATION, 1095);
    if (hasMin)
    {
        settings.mMinFreq = read.AtoNumber<int>("min-freq", settings.mMinFreq);
        settings.mMaxFreq = read.AtoNumber<int>("max-freq", settings.mMaxFreq);
        // The axis divides by the minimum and by the logarithm of the whole-number ratio.
        if (settings.mMinFreq < 1 || settings.mMaxFreq / settings.mMinFreq < 2)
            VELMORA_THROW_FILE("[" + std::string(kWidget) + "] " + inName +
                               ": min-freq must be at least 1 and max-freq at least twice min-freq");
    }
    ReadParamEQAttributes(read, kWidget, inName, 1119, settings);
    // Its dB labels divide by the line count, 0 included.
    if (settings.mNumDbLines == 0)
        VELMORA_THROW_FILE("[" + std::string(kWidget) + "] " + inName + ": dB-lines must not be 0");
    // Every grid position divides by the line count.
    if (settings.mNumGridLines == 0)
        VELMORA_THROW_FILE("[" + std::string(kWidget) + "] " + inName + ": freq-lines must not be 0");
    for (size_t band = 0; band < kBands; ++band)
    {
        const std::string number = std::to_string(band + 1);
        settings.mBandMin[band] = read.AtoNumber<int>("min" + number, -1);
        settings.mBandMax[band] = read.AtoNumber<int>("max" + number, -1);
    }
    auto eq = std::make_unique<DeprecatedParamEQ>(inName, ioShared.GetParameterControllerGenerator(), ids, settings);
    DeclarativeUI::RegisterParamTooltip(eq.get(), eq.get(), ioShared.mParamTooltipListener, params);
    return eq;
}

DeprecatedParamEQ::DeprecatedParamEQ(const std::string& inName,
                                     DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                     const std::vector<uint32_t>& inParamIds, const Settings& inSettings)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      ParamEQModel(*this, kBands, 40, inParamIds),
      mSettings(inSettings)
{
    mMinFreq = mSettings.mMinFreq;
    mMaxFreq = mSettings.mMaxFreq;
    for (size_t band = 0; band < kBands; ++band)
    {
        mBandMinFreq[band] = static_cast<float>(mSettings.mBandMin[band]);
        mBandMaxFreq[band] = static_cast<float>(mSettings.mBandMax[band]);
    }
    if (mSettings.mDrawGrid)
    {
        mMarginLeft = 35;
        mMarginBottom = 14;
        mMarginRight = mSettings.mPointSize;
        mMarginTop = mSettings.mPointSize / 2;
    }
    SetClickOnMouseDown(true);
    if (!mSettings.mPinImage.empty())
        SetImageAttribute("pin-image", mSettings.mPinImage, true);
    mGridColour = juce::Colour((mSettings.mColour.getARGB() & 0x00FFFFFFu) | 0x80000000u);
    UpdateFromParam(0);
}

DeprecatedParamEQ::~DeprecatedParamEQ()
{
    CloseGestures();
}

void DeprecatedParamEQ::UpdateFromParam(int)
{
    ReadBands(*this);
    BuildCurve();
    repaint();
}

void DeprecatedParamEQ::InitAfterBuild()
{
    mBuiltHeight = getHeight();
    int width = 0;
    mPinImageHeight = 0;
    if (!mSettings.mPinImage.empty() && !GetImageSize("pin-image", width, mPinImageHeight))
        mPinImageHeight = 0;
}

void DeprecatedParamEQ::LayoutChildren()
{
    UpdateFromParam(0);
}

int DeprecatedParamEQ::PinSize() const
{
    if (mSettings.mPinImage.empty())
        return mSettings.mPointSize;
    // Before the build has recorded a height the picture keeps its own size.
    return mBuiltHeight > 0 ? getHeight() * mPinImageHeight / mBuiltHeight : mPinImageHeight;
}

juce::Point<int> DeprecatedParamEQ::PinCentre(int inBand) const
{
    const auto b = static_cast<size_t>(inBand);
    return {FreqValueToX(inBand, mFreqValues[b]),
            static_cast<int>((1.0f - mGainValues[b]) * static_cast<float>(PlotHeight())) + mMarginTop};
}

bool DeprecatedParamEQ::ReactsToMouse() const
{
    return isEnabled() || IsReactingToMouseWhenDisabled();
}

void DeprecatedParamEQ::CloseGestures()
{
    if (mSelectedPin <= 0)
        return;
    const BandIds ids = IdsOf(mSelectedPin - 1);
    GetParamController(ids.mFreq).EndEdit();
    GetParamController(ids.mGain).EndEdit();
    if (IsPeak(mSelectedPin - 1))
        GetParamController(ids.mQ).EndEdit();
    mSelectedPin = -1;
}

void DeprecatedParamEQ::Write(int inBand, float inFreqValue, float inValue, bool inPopup)
{
    const BandIds ids = IdsOf(inBand);
    if (inPopup)
    {
        if (IsPeak(inBand))
            SetValueOf(ids.mQ, std::clamp(mQAtPress - inValue, 0.0f, 1.0f), true);
        return;
    }
    SetValueOf(ids.mFreq, inFreqValue, true);
    SetValueOf(ids.mGain, inValue, true);
}

void DeprecatedParamEQ::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!ReactsToMouse())
        return;
    // A press that arrives before the last release ends that gesture first.
    CloseGestures();
    const float hu = static_cast<float>(PlotHeight());
    const auto px = static_cast<float>(inEvent.x);
    const auto py = static_cast<float>(inEvent.y);
    int candidate = -1;
    float best = 100000.0f;
    for (int band = 0; band < kBands; ++band)
    {
        const auto b = static_cast<size_t>(band);
        const float dy = (1.0f - mGainValues[b]) * hu + static_cast<float>(mMarginTop) - py;
        const float dx = static_cast<float>(FreqValueToX(band, mFreqValues[b])) - px;
        const float d = dy * dy + dx * dx;
        if (mOnStates[b] != 0 && d < best)
        {
            candidate = band;
            best = d;
        }
    }
    bool hit = false;
    if (candidate >= 0)
    {
        if (mPinImageHeight == 0)
            hit = best <= static_cast<float>(3 * mSettings.mPointSize);
        else
        {
            const float scale =
                mBuiltHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mBuiltHeight) : 1.0f;
            const float g = scale * 0.5f * static_cast<float>(mPinImageHeight);
            hit = best <= static_cast<float>(static_cast<int>(g * g));
        }
    }
    if (hit)
    {
        mSelectedPin = candidate + 1;
        const BandIds ids = IdsOf(candidate);
        GetParamController(ids.mFreq).BeginEdit();
        GetParamController(ids.mGain).BeginEdit();
        if (IsPeak(candidate))
        {
            GetParamController(ids.mQ).BeginEdit();
            mQAtPress = mQValues[static_cast<size_t>(candidate)];
        }
        const bool popup = IsPopupMenuClick(inEvent.mods);
        const float v = std::clamp(HzToFreqValue(candidate, static_cast<float>(XToHz(px))), 0.0f, 1.0f);
        const float g0 =
            popup ? 0.0f : std::clamp(1.0f - (py - static_cast<float>(mMarginTop)) / std::max(hu, 1.0f), 0.0f, 1.0f);
        Write(candidate, v, g0, popup);
        UpdateFromParam(0);
    }
    SmartComponent::mouseDown(inEvent);
}

void DeprecatedParamEQ::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!ReactsToMouse())
        return;
    if (mSelectedPin > 0)
    {
        const int band = mSelectedPin - 1;
        const float hu = static_cast<float>(std::max(PlotHeight(), 1));
        const bool popup = IsPopupMenuClick(inEvent.mods);
        const float v =
            std::clamp(HzToFreqValue(band, static_cast<float>(XToHz(static_cast<double>(inEvent.x)))), 0.0f, 1.0f);
        const float value =
            popup ? std::clamp(RoundHalfEven(inEvent.position.y - inEvent.mouseDownPosition.y) / hu, -1.0f, 1.0f)
                  : std::clamp(1.0f - static_cast<float>(inEvent.y - mMarginTop) / hu, 0.0f, 1.0f);
        Write(band, v, value, popup);
        UpdateFromParam(0);
    }
    SmartComponent::mouseDrag(inEvent);
}

void DeprecatedParamEQ::mouseUp(const juce::MouseEvent& inEvent)
{
    // A gesture opened before the editor was disabled still ends, or the host would keep it open.
    CloseGestures();
    if (ReactsToMouse())
        SmartComponent::mouseUp(inEvent);
}

std::vector<int> DeprecatedParamEQ::GridLineXs() const
{
    std::vector<int> xs;
    const int n = mSettings.mNumGridLines;
    for (int i = 1; i < n; ++i)
        xs.push_back(GridX(i, n));
    return xs;
}

std::vector<DeprecatedParamEQ::Label> DeprecatedParamEQ::FrequencyLabels() const
{
    std::vector<Label> labels;
    const int n = mSettings.mNumGridLines;
    if (n < 0)
        return labels;
    const int top = getHeight() - 8;
    const int width = mMarginLeft - 2;
    const int w2 = width / 2;
    labels.push_back({FormatGridValue(mMinFreq) + "Hz", {mMarginLeft - w2, top, width, 8}});
    for (int i = 1; i < n; ++i)
        labels.push_back({FormatGridValue(GridFrequency(i, n)), {GridX(i, n) - 3 - w2, top, width, 8}});
    if (n >= 1)
        labels.push_back({FormatGridValue(mMaxFreq), {GridX(n, n) - 12 - w2, top, mMarginRight + mMarginLeft - 2, 8}});
    return labels;
}

int DeprecatedParamEQ::DbLineY(int inLine) const
{
    const int m = mSettings.mNumDbLines;
    return static_cast<int>(std::floor(DbY((mDbRange / m) * inLine)) + 0.5);
}

std::vector<int> DeprecatedParamEQ::DbLineYs() const
{
    std::vector<int> ys;
    const int m = mSettings.mNumDbLines;
    for (int j = -m + 1; j < m; ++j)
        ys.push_back(DbLineY(j));
    return ys;
}

std::vector<DeprecatedParamEQ::Label> DeprecatedParamEQ::DbLabels() const
{
    std::vector<Label> labels;
    const int m = mSettings.mNumDbLines;
    for (int j = -m; j <= m && m > 0; ++j)
        labels.push_back(
            {FormatGridValue(static_cast<double>(mDbRange) * j / m) + " db", {0, DbLineY(j) - 4, mMarginLeft - 4, 8}});
    return labels;
}

void DeprecatedParamEQ::PaintBackground(juce::Graphics& ioGraphics)
{
    const juce::Colour colour = mSettings.mColour;
    const float xEnd = static_cast<float>(XEnd());
    if (mSettings.mDrawGrid)
    {
        ioGraphics.setFont(juce::Font(8.0f));
        ioGraphics.setColour(mGridColour);
        for (int x : GridLineXs())
            ioGraphics.drawVerticalLine(x, static_cast<float>(mMarginTop),
                                        static_cast<float>(getHeight() - mMarginBottom));
        ioGraphics.setColour(colour);
        for (const Label& label : FrequencyLabels())
            ioGraphics.drawText(label.mText, label.mBox, juce::Justification::centred, false);
        ioGraphics.setFont(juce::Font(8.0f));
        const std::vector<int> ys = DbLineYs();
        const int zero = mSettings.mNumDbLines - 1;
        for (size_t j = 0; j < ys.size(); ++j)
        {
            ioGraphics.setColour(static_cast<int>(j) == zero ? colour : mGridColour);
            ioGraphics.drawHorizontalLine(ys[j], static_cast<float>(mMarginLeft), std::floor(xEnd));
        }
        ioGraphics.setColour(colour);
        for (const Label& label : DbLabels())
            ioGraphics.drawText(label.mText, label.mBox, juce::Justification::centred, false);
        // An editor smaller than its margins has no plot to frame.
        const float frameWidth = xEnd - static_cast<float>(mMarginLeft) - 1.0f;
        const float frameHeight = static_cast<float>(PlotHeight() - 1);
        if (frameWidth >= 0.0f && frameHeight >= 0.0f)
            ioGraphics.drawRoundedRectangle(static_cast<float>(mMarginLeft), static_cast<float>(mMarginTop), frameWidth,
                                            frameHeight, 4.0f, 2.0f);
    }
    StrokeCurve(ioGraphics, colour, mSettings.mDrawGlow, StrokeScale());

    const juce::Colour fill = GetCurrentDrawable()->GetForeground().GetColour();
    const juce::Colour edge = ScaleAlpha(fill, 0.5f);
    const auto h = static_cast<float>(getHeight());
    juce::ColourGradient gradient(edge, 0.0f, 0.75f * h, edge, 0.0f, 0.25f * h, false);
    gradient.addColour(0.5, fill.withAlpha(static_cast<uint8_t>(0)));
    ioGraphics.setGradientFill(gradient);
    if (!mFillPath.isEmpty())
        ioGraphics.fillPath(mFillPath);

    ioGraphics.setColour(colour);
    const int size = PinSize();
    const juce::Image pin = mSettings.mPinImage.empty() ? juce::Image() : GetImage("pin-image");
    for (int band = 0; band < kBands; ++band)
    {
        if (mOnStates[static_cast<size_t>(band)] == 0)
            continue;
        const juce::Point<int> centre = PinCentre(band);
        const int left = centre.x - size / 2;
        const int top = centre.y - size / 2;
        if (pin.isValid())
            ioGraphics.drawImage(pin, left, top, size, size, 0, 0, pin.getWidth(), pin.getHeight());
        else
        {
            ioGraphics.fillEllipse(static_cast<float>(centre.x) - static_cast<float>(size) / 2.0f,
                                   static_cast<float>(centre.y) - static_cast<float>(size) / 2.0f,
                                   static_cast<float>(size), static_cast<float>(size));
            ioGraphics.drawText(std::to_string(band + 1), left, centre.y + size / 2 + 2, size, 10,
                                juce::Justification::centred, true);
        }
    }
}

} // namespace Velmora::JuceVelmoraLib
