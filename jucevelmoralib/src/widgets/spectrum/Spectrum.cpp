#include "jucevelmoralib/src/widgets/spectrum/Spectrum.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Rounding.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/Spectrum.cpp"

namespace Velmora::JuceVelmoraLib {

namespace GLU = OpenGLGraphicalUtility;
using JuceVelmoraLib::AttributeReader;

namespace {

constexpr std::string_view kSource = VELMORA_LOCATION;
constexpr juce::uint32 kTransparentWhite = 0x00FFFFFFu;

} // namespace

Spectrum::Spectrum(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   std::vector<uint32_t> inStreamIds, float inAlphaMappingOrder)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inStreamIds, this),
      mStreamParamIds(std::move(inStreamIds)),
      mAnalysis({}, std::max<size_t>(mStreamParamIds.size(), 1)),
      mAlphaMapping(inAlphaMappingOrder)
{
    SetRendersOpenGL(true);
    const size_t n = mStreamParamIds.size();
    mReaders.resize(n);
    mStreams.assign(n, nullptr);
    mSpectrumColours.assign(n, juce::Colour(kTransparentWhite));
    mOutlineColours.assign(n, juce::Colour(kTransparentWhite));
    mCurvePoints.resize(n);
    mAlphaValues.resize(n);
    mCurveStrips.resize(n);
    mFillPolygons.resize(n);
    for (const uint32_t id : mStreamParamIds)
        if (!GetParamController(id).IsDataParam())
            throw CException("Spectrum : " + GetParamController(id).GetName() + " param must be a stream data.",
                             kSource, __LINE__);
}

Spectrum::~Spectrum() = default;

juce::Colour Spectrum::SlotColour(const std::string& inText)
{
    // The digits up to the first other character, as C reads them: "FF00FF00 green" is green.
    return DeclarativeUI::ColourFromSlotText(inText);
}

void Spectrum::SetGLColour(juce::Colour inColour)
{
    GL().Color4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(), inColour.getFloatAlpha());
}

std::unique_ptr<Spectrum> Spectrum::Create(const XmlNode& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = params.mParamIds;
    if (ids.empty() && params.mParamId != kNoParamId)
        ids.push_back(params.mParamId);
    if (ids.empty() || std::find(ids.begin(), ids.end(), kNoParamId) != ids.end())
        throw CException(inName + ": Stream parameter ID is mandatory.", kSource, __LINE__);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    const float order = read.Number("alpha-mapping-order", 4.0f);
    if (order == 0.0f || std::isnan(order))
        throw CException(inName + ": Exponential mapping can't have 0 order (not defined)", kSource, __LINE__);
    const size_t n = ids.size();
    auto spectrum =
        std::make_unique<Spectrum>(inName, ioShared.GetParameterControllerGenerator(), std::move(ids), order);
    spectrum->ReadAttributes(inNode, inName, ioShared, n);
    return spectrum;
}

void Spectrum::ReadAttributes(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                              size_t inNumStreams)
{
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    const size_t n = inNumStreams;
    auto fail = [&](const std::string& inText) { throw CException(inName + ": " + inText, kSource, __LINE__); };
    // The settings read so far, checked as soon as they are read: the first wrong one is named.
    const auto check = [&](const SpectrumSettings& inSettings)
    {
        if (const std::string problem = CheckSpectrumSettings(inSettings); !problem.empty())
            fail(problem);
    };

    const bool visible = read.Flag("display-spectrum", true);
    mSpectrumColours.assign(n, juce::Colour(0xFFFFE4C4u));
    mOutlineColours.assign(n, juce::Colour(0xFFFFE4C4u));
    for (size_t i = 0; i < n; ++i)
    {
        const std::string suffix = n == 1 ? std::string() : "-" + std::to_string(i + 1);
        mSpectrumColours[i] = read.Colour("spectrum-color" + suffix, juce::Colour(0xFFFFE4C4u));
        mOutlineColours[i] = read.Colour("spectrum-outline-color" + suffix, juce::Colour(0xFFFFE4C4u));
    }
    mGridColour = read.Colour("grid-color", juce::Colour(0xFF4F4F4Fu));
    mGridHighlightColour = read.Colour("grid-highlight-color", juce::Colour(0xFF717171u));
    mBoldLinesColour = read.Colour("bold-lines-highlight-color", mGridHighlightColour);
    mAmplitudeLabelsColour = read.Colour("amplitude-labels-color", mGridHighlightColour);

    SpectrumSettings settings;
    settings.mWindowSizeSamples = read.Unsigned64("window-size-samples", 16384);
    check(settings);
    mDbAutoScale = read.Flag("db-auto-scale", false);
    if (mDbAutoScale)
    {
        mMinDb = kEmptyRangeMin;
        mMaxDb = kEmptyRangeMax;
    }
    else
    {
        mMinDb = read.Number("min-db", -160.0f);
        mMaxDb = read.Number("max-db", 0.0f);
    }
    mWantExpAlphaMapping = read.Flag("want-exp-alpha-mapping", false);
    const std::string axis = read.Text("frequency-axis", "log");
    if (axis != "log" && axis != "lin")
        fail("Parameter frequency-axis has unknown value: " + axis + ". Can only be log or lin");
    settings.mLogFrequencyAxis = axis == "log";
    settings.mOverlapFactor = read.Number("overlap-factor", -1.0f);
    settings.mHopSizeMs = read.Number("hop-size-ms", -1.0f);
    check(settings);
    mPaddingRatio = read.Number("padding-ratio", 0.0f);
    // Half the width or more on each side leaves no point to draw.
    if (!(mPaddingRatio < 0.5f))
        fail("padding-ratio must be below 0.5");
    const std::string mode = read.Text("display-mode", "curve");
    static const std::pair<const char*, int> kModes[] = {{"curve", kCurve},
                                                         {"gradient", kGradient},
                                                         {"plain-curve", kPlainCurve},
                                                         {"curve-gradient", kCurveGradient},
                                                         {"plain-curve-outlined", kPlainCurveOutlined}};
    const auto found =
        std::find_if(std::begin(kModes), std::end(kModes), [&](const auto& inMode) { return mode == inMode.first; });
    if (found == std::end(kModes))
        fail("Parameter display-mode has unknown value: " + mode + ". Can only be curve, curve-gradient or gradient");
    mDisplayMode = found->second;
    mFillPrettyAlpha = read.Flag("fill-pretty-alpha", false);
    mDisplayFrequencyLabels = read.Flag("display-frequency-labels", true);
    mDisplayVerticalLines = read.Flag("display-vertical-lines", true);
    mDisplayAmplitudeLabels = read.Flag("display-amplitude-labels", true);
    mFrequencyLabelsOnTop = read.Flag("frequency-labels-on-top", true);
    mFlipCurve = read.Flag("flip-curve", false);
    settings.mMinFrequency = std::max(read.Number("min-frequency", 1.0f), 1.0f);
    mDbLinesInterval = read.Integer("db-lines-interval", 12);
    mClipCurveInBounds = read.Flag("clip-curve-in-bounds", true);
    if (mDbLinesInterval < 1)
        fail("Attribute db-lines-interval has value: " + std::to_string(mDbLinesInterval) + ", it must be at least 1");
    settings.mMaxFrequency = std::min(read.Number("max-frequency", 22050.0f), 22050.0f);
    settings.mTimeAvgMs = read.Number("time-avg-ms", 70.0f);
    mPullPeriodMs = read.Integer("pull-period-ms", 10);
    mCurveThickness = read.Number("spectrum-curve-thickness", 4.0f);
    settings.mWindowSizeFollowsSampleRate = read.Flag("window-size-follows-sample-rate", false);
    settings.mTiltAmount = read.Number("tilt-amount", 0.0f);
    settings.mTiltCenterFrequency = read.Number("tilt-center-frequency", 1000.0f);

    mAnalysis = SpectrumAnalysis(settings, n);
    for (size_t i = 0; i < n; ++i)
        mAnalysis.SetStreamVisible(i, visible);
}

void Spectrum::InitAfterBuild()
{
    for (const uint32_t id : mStreamParamIds)
        UpdateFromParam(id);
    for (const char* slot : {"SetSpectrumColor", "SetSpectrumColorForIndex", "SetSpectrumOutlineColorForIndex",
                             "DisplaySpectrum", "SetdBScale"})
        RegisterSlotImpl(slot);
}

void Spectrum::InitAfterAllGUILoaded(DeclarativeUI::SShared& /*ioShared*/)
{
    startTimer(mPullPeriodMs);
}

const DeclarativeUI::SlotRow<Spectrum> Spectrum::kSlots[] = {
    {"SetSpectrumColor", &Spectrum::SetSpectrumColor},
    {"SetSpectrumColorForIndex", &Spectrum::SetSpectrumColorForIndex},
    {"SetSpectrumOutlineColorForIndex", &Spectrum::SetSpectrumOutlineColorForIndex},
    {"DisplaySpectrum", &Spectrum::DisplaySpectrum},
    {"SetdBScale", &Spectrum::SetdBScale},
};

bool Spectrum::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || SmartComponent::RegisterSlotImpl(inName);
}

// ---- Slots ----

void Spectrum::SetSpectrumColor(const std::string& inColour)
{
    std::fill(mSpectrumColours.begin(), mSpectrumColours.end(), SlotColour(inColour));
    TriggerOpenGLRepaint();
}

void Spectrum::SetStreamColour(bool inOutline, const std::string& inColour, int inNumber)
{
    const auto index =
        StreamIndex(inNumber, inOutline ? "SetSpectrumOutlineColorForIndex" : "SetSpectrumColorForIndex");
    if (!index)
        return;
    (inOutline ? mOutlineColours : mSpectrumColours)[*index] = SlotColour(inColour);
    TriggerOpenGLRepaint();
}

void Spectrum::SetSpectrumColorForIndex(const std::string& inColour, int inNumber)
{
    SetStreamColour(false, inColour, inNumber);
}

void Spectrum::SetSpectrumOutlineColorForIndex(const std::string& inColour, int inNumber)
{
    SetStreamColour(true, inColour, inNumber);
}

void Spectrum::DisplaySpectrum(int inNumber, int inShow)
{
    const auto index = StreamIndex(inNumber, "DisplaySpectrum");
    if (!index)
        return;
    mAnalysis.SetStreamVisible(*index, inShow > 0);
    TriggerOpenGLRepaint();
}

void Spectrum::SetdBScale(int inMin, int inMax)
{
    // An empty range has no height to map levels onto: the last one stays.
    if (inMin == inMax)
    {
        VLOG("gui", CLog::kError, getName().toStdString(), ": SetdBScale ignores the empty range ", inMin);
        return;
    }
    mMinDb = static_cast<float>(inMin);
    mMaxDb = static_cast<float>(inMax);
    repaint();
}

std::optional<size_t> Spectrum::StreamIndex(int inNumber, const char* inSlot) const
{
    if (inNumber < 1 || static_cast<size_t>(inNumber) > mStreamParamIds.size())
    {
        VLOG("gui", CLog::kError, getName().toStdString(), ": ", inSlot, " has no stream ", inNumber);
        return std::nullopt;
    }
    return static_cast<size_t>(inNumber - 1);
}

void Spectrum::UpdateFromParam(uint32_t inParamId)
{
    const auto found = std::find(mStreamParamIds.begin(), mStreamParamIds.end(), inParamId);
    if (found == mStreamParamIds.end())
        return;
    const auto index = static_cast<size_t>(found - mStreamParamIds.begin());
    stopTimer();
    const auto data = GetParamController(inParamId).GetDataValue();
    if (data.mData == nullptr || data.mSize < sizeof(uint64_t))
    {
        mReaders[index].Unbind();
        mStreams[index] = nullptr;
        return;
    }
    mReaders[index].BindFromData(data.mData, data.mSize);
    mStreams[index] = mReaders[index].GetStream();
    if (const auto rate = mReaders[index].GetSampleRate(); rate && *rate != mAnalysis.GetSampleRate())
        mAnalysis.SetSampleRate(*rate);
    startTimer(std::max(1, mPullPeriodMs));
}

void Spectrum::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const float points = (1.0f - 2.0f * mPaddingRatio) * static_cast<float>(std::max(0, getWidth()));
    mAnalysis.SetNumPoints(static_cast<size_t>(std::max(0.0f, points)));
    mAnalysis.SetSampleRate(mAnalysis.GetSampleRate());
}

bool Spectrum::PullAndAnalyse()
{
    if (std::find(mStreams.begin(), mStreams.end(), nullptr) != mStreams.end())
        return false;
    return mAnalysis.PullAndAnalyse(mStreams);
}

void Spectrum::timerCallback()
{
    if (!IsShownNow() || !PullAndAnalyse())
        return;
    RequestRedraw();
}

void Spectrum::RequestRedraw()
{
    if (mDisplayMode == kGradient || !mDisplayAmplitudeLabels)
    {
        TriggerOpenGLRepaint();
        return;
    }
    // Only the dB label column, which follows an auto-scaled range; it also brings the next frame.
    const int column = static_cast<int>(3.0f * GetFontHeight());
    const auto area = getLocalBounds().getIntersection({0, 0, column, getHeight()});
    if (!area.isEmpty())
        repaint(area);
}

void Spectrum::ResetAutoScale()
{
    if (!mDbAutoScale)
        return;
    mMinDb = kEmptyRangeMin;
    mMaxDb = kEmptyRangeMax;
    RequestRedraw();
}

void Spectrum::mouseDown(const juce::MouseEvent& /*inEvent*/)
{
    ResetAutoScale();
}

float Spectrum::GetFontHeight() const
{
    return const_cast<Spectrum*>(this)->GetCurrentDrawable()->GetTextPart().GetScaledFont().getHeight();
}

std::pair<float, float> Spectrum::GetGridRange() const noexcept
{
    if (mMaxDb == kEmptyRangeMax || mMinDb == kEmptyRangeMin)
        return {-180.0f, -220.0f};
    return {std::min(mMaxDb, 36.0f), std::max(mMinDb, -280.0f)};
}

void Spectrum::BuildCurveGeometry(size_t inStream, float inHeight)
{
    const std::vector<float>& curve = mAnalysis.GetCurveDb(inStream);
    const size_t p = curve.size();
    if (mDbAutoScale)
        for (const float db : curve)
        {
            mMinDb = std::max(std::min(mMinDb, db), -280.0f);
            mMaxDb = std::min(std::max(mMaxDb, db), 36.0f);
        }
    const float range = mMaxDb - mMinDb;
    auto& points = mCurvePoints[inStream];
    auto& alphas = mAlphaValues[inStream];
    points.resize(p);
    alphas.resize(p);
    for (size_t j = 0; j < p; ++j)
    {
        float db = curve[j];
        if (mClipCurveInBounds || !std::isfinite(db))
            db = std::clamp(db, std::min(mMinDb, mMaxDb), std::max(mMinDb, mMaxDb));
        // A flat range draws at the bottom rather than dividing by zero.
        const float y = range != 0.0f ? (db - mMinDb) * inHeight / range : 0.0f;
        points[j] = {static_cast<float>(j), y};
        float t = range != 0.0f
                      ? (std::clamp(curve[j], std::min(mMinDb, mMaxDb), std::max(mMinDb, mMaxDb)) - mMinDb) / range
                      : 0.0f;
        if (mWantExpAlphaMapping)
            t = mAlphaMapping.Map(t);
        alphas[j] = t;
    }
    if (mDisplayMode == kCurve || mDisplayMode == kPlainCurveOutlined)
        GLU::PolylineToBandVertices(points, mCurveStrips[inStream], PixelScale() * mCurveThickness);
    if (mDisplayMode == kPlainCurve || mDisplayMode == kCurveGradient || mDisplayMode == kPlainCurveOutlined)
    {
        auto& polygon = mFillPolygons[inStream];
        polygon.clear();
        for (const auto& point : points)
            GLU::AddVertex(polygon, point);
        GLU::AddVertex(polygon, {static_cast<float>(p), 0.0f});
        GLU::AddVertex(polygon, {0.0f, 0.0f});
    }
}

float Spectrum::PixelScale() const
{
    const VelmoraContext* context = GetContext();
    return context != nullptr && context->mRenderScale > 0.0f ? context->mRenderScale : 1.0f;
}

void Spectrum::RenderOpenGLWithinParentContext()
{
    if (GetContext() == nullptr || !IsShownNow())
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    GL().Ortho(0.0, w, 0.0, h, -1.0, 1.0);
    const auto [top, bottom] = GetGridRange();
    DrawGrid(top, bottom);
    if (mFlipCurve)
    {
        GL().LoadIdentity();
        GL().Ortho(0.0, w, h, 0.0, -1.0, 1.0);
    }
    for (size_t i = 0; i < mStreamParamIds.size(); ++i)
        DrawStream(i);
}

void Spectrum::DrawGrid(float inTop, float inBottom)
{
    const float s = PixelScale();
    const float h = static_cast<float>(getHeight());
    const float fh = GetFontHeight();
    const auto p = static_cast<float>(mAnalysis.GetNumPoints());
    if (mDisplayMode != kGradient)
    {
        const float margin = mDisplayAmplitudeLabels ? 3.2f * fh : 0.0f;
        for (const SpectrumDbLine& line : ComputeSpectrumDbLines(inTop, inBottom, mDbLinesInterval, h, fh))
        {
            const float y = mFlipCurve ? h - line.y : line.y;
            GLU::FillRect(juce::Rectangle<float>::leftTopRightBottom(margin, std::min(y, y + (mFlipCurve ? -s : s)), p,
                                                                     std::max(y, y + (mFlipCurve ? -s : s))),
                          mGridColour);
        }
    }
    if (!mDisplayVerticalLines)
        return;
    const float f = mDisplayFrequencyLabels ? fh : 0.0f;
    const auto& lines = mAnalysis.GetGridLineX();
    const auto& shortened = mAnalysis.GetGridLineShortened();
    for (size_t n = 0; n < lines.size(); ++n)
    {
        const float cut = shortened[n] * f;
        GLU::FillRect(mFrequencyLabelsOnTop ? juce::Rectangle<float>(lines[n], 0.0f, s, h - cut)
                                            : juce::Rectangle<float>(lines[n], cut, s, h - cut),
                      mGridColour);
    }
    for (const float x : mAnalysis.GetLabelX())
        GLU::FillRect(mFrequencyLabelsOnTop ? juce::Rectangle<float>(x, 0.0f, 2.0f * s, h - f)
                                            : juce::Rectangle<float>(x, f, 2.0f * s, h - f),
                      mBoldLinesColour);
}

void Spectrum::DrawBars(size_t inStream, float inHeight)
{
    const juce::Colour colour = mSpectrumColours[inStream];
    const auto& alphas = mAlphaValues[inStream];
    for (size_t j = 0; j < alphas.size(); ++j)
    {
        const float alpha = std::min(RoundHalfEven(static_cast<float>(colour.getAlpha()) * alphas[j]), 255.0f);
        GLU::FillRect({static_cast<float>(j), 0.0f, 1.0f, inHeight},
                      colour.withAlpha(static_cast<juce::uint8>(std::max(alpha, 0.0f))));
    }
}

void Spectrum::DrawStream(size_t inStream)
{
    using namespace juce::gl;
    if (!mAnalysis.IsCurveActive(inStream) || !mAnalysis.IsStreamVisible(inStream))
        return;
    const juce::Colour colour = mSpectrumColours[inStream];
    if (mDisplayMode != kPlainCurveOutlined && colour.getAlpha() == 0)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    BuildCurveGeometry(inStream, h);
    const auto& polygon = mFillPolygons[inStream];
    auto fill = [&]
    {
        if (mFillPrettyAlpha)
            GLU::StencilFillPolygon(
                polygon.data(), static_cast<int>(polygon.size() / 2), 0, 0,
                [&]
                {
                    const auto& gl = GL();
                    gl.Begin(GL_QUADS);
                    gl.Color4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), 0.0f);
                    gl.Vertex2f(0.0f, 0.0f);
                    gl.Vertex2f(w, 0.0f);
                    gl.Color4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                               colour.getFloatAlpha());
                    gl.Vertex2f(w, h);
                    gl.Vertex2f(0.0f, h);
                    gl.End();
                },
                GL_TRIANGLE_FAN);
        else
            GLU::FillPath(polygon, {0.0f, 0.0f, w, h}, colour, GL_TRIANGLE_FAN);
    };
    switch (mDisplayMode)
    {
    case kCurve:
        SetGLColour(colour);
        GLU::DrawTriangleStrip(mCurveStrips[inStream]);
        break;
    case kGradient:
        DrawBars(inStream, h);
        break;
    case kPlainCurve:
        fill();
        break;
    case kCurveGradient:
        GLU::StencilFillPolygon(
            polygon.data(), static_cast<int>(polygon.size() / 2), 0, 0, [&] { DrawBars(inStream, h); },
            GL_TRIANGLE_FAN);
        break;
    case kPlainCurveOutlined:
        fill();
        SetGLColour(mOutlineColours[inStream]);
        GLU::DrawTriangleStrip(mCurveStrips[inStream]);
        break;
    default:
        break;
    }
}

void Spectrum::PaintBackground(juce::Graphics& ioGraphics)
{
    const float h = static_cast<float>(getHeight());
    const float fh = GetFontHeight();
    const juce::Font font = GetCurrentDrawable()->GetTextPart().GetScaledFont();
    ioGraphics.setFont(font);
    if (mDisplayFrequencyLabels)
    {
        ioGraphics.setColour(mGridHighlightColour);
        const auto& xs = mAnalysis.GetLabelX();
        const auto& texts = mAnalysis.GetLabelTexts();
        for (size_t n = 0; n < xs.size(); ++n)
        {
            const int x = static_cast<int>(xs[n] - 50.0f);
            if (mFrequencyLabelsOnTop)
                ioGraphics.drawText(texts[n], x, 0, 100, static_cast<int>(fh), juce::Justification(36), false);
            else
                ioGraphics.drawText(texts[n], x, static_cast<int>(h - 0.8f * fh), 100, static_cast<int>(fh),
                                    juce::Justification(20), false);
        }
    }
    if (mDisplayMode == kGradient || !mDisplayAmplitudeLabels)
        return;
    const auto [top, bottom] = GetGridRange();
    if (!(top > bottom))
        return;
    ioGraphics.setColour(mAmplitudeLabelsColour);
    for (const SpectrumDbLabel& label : ComputeSpectrumDbLabels(top, bottom, mDbLinesInterval, h, fh))
    {
        const int labelY =
            mFlipCurve ? static_cast<int>(h - (label.y - 0.5f * fh + fh)) : static_cast<int>(label.y - 0.5f * fh);
        ioGraphics.drawText(label.text, 0, labelY, static_cast<int>(3.0f * fh), static_cast<int>(fh),
                            juce::Justification(34), false);
    }
}

} // namespace Velmora::JuceVelmoraLib
