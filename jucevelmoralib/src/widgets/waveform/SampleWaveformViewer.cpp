#include "jucevelmoralib/src/widgets/waveform/SampleWaveformViewer.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/status/ParamTextDisplay.h"

#include "basictools/CLog.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <exception>
#include <filesystem>

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr int kLoadTimer = 0;
constexpr int kIntroTimer = 1;
} // namespace

SampleWaveformViewer::SampleWaveformViewer(const std::string& inName,
                                           DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                           uint32_t inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
    using namespace DeclarativeUI;
    RegisterSignal("ZoomChanged", e_void_double_double, &mZoomChanged);
    RegisterSignal("LengthChanged", e_void_double, &mLengthChanged);
    RegisterSignal("SampleLength", e_void_int, &mSampleLength);
    RegisterSignal("SampleLengthAndSR", e_void_double_double, &mSampleLengthAndSR);
    RegisterSignal("EmptySample", e_void_int, &mEmptySample);
    RegisterSignal("ClickOnEmptyWaveform", e_void_void, &mClickOnEmptyWaveform);
    RegisterSlot(
        "NewZoom", e_void_double_double,
        std::function<void(double, double)>([this](double inWidth, double inStart) { NewZoom(inWidth, inStart); }));
    SetRendersOpenGL(true);
}

SampleWaveformViewer::~SampleWaveformViewer()
{
    stopTimer(kLoadTimer);
    stopTimer(kIntroTimer);
    mFile.Close();
}

std::unique_ptr<SampleWaveformViewer> SampleWaveformViewer::Create(const rapidxml::xml_node<>& inNode,
                                                                   const std::string& inName,
                                                                   DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    auto viewer =
        std::make_unique<SampleWaveformViewer>(inName, ioShared.GetParameterControllerGenerator(), params.mParamId);
    const WidgetAttributeReader reader(inNode, ioShared);
    viewer->mCurveColour = reader.Colour("curve-color").value_or(viewer->mCurveColour);
    viewer->mGlowColour = reader.Colour("glow-color").value_or(viewer->mGlowColour);
    return viewer;
}

void SampleWaveformViewer::UpdateFromParam(uint32_t inParamId)
{
    if (GetParamIdxFromId(inParamId) < 0)
        return;
    mPendingPath = DataParamText(GetParamController(inParamId));
    mEmptySample(mPendingPath.empty() ? 1 : 0);
    if (!isTimerRunning(kLoadTimer))
        startTimer(kLoadTimer, 0);
}

void SampleWaveformViewer::timerCallback(int inTimerId)
{
    if (inTimerId == kLoadTimer)
    {
        stopTimer(kLoadTimer);
        if (std::filesystem::path(mPendingPath) == std::filesystem::path(mLoadedPath))
            return;
        mDirty = true;
        mLoadedPath = mPendingPath;
        if (!LoadSample(mPendingPath))
            return;
        mZoomPending = true;
        mAnimation = -0.1f;
        if (!isTimerRunning(kIntroTimer))
            startTimer(kIntroTimer, 33);
        TriggerOpenGLRepaint();
    }
    else if (inTimerId == kIntroTimer)
    {
        const float b = mAnimation;
        const float c = 0.9f - b;
        mAnimation = b + 0.1f;
        mAmplitude = c * (std::sin(juce::MathConstants<float>::pi * c) / 6.0f - c * c) + 1.0f;
        if (mAnimation >= 1.0f)
        {
            mAmplitude = 1.0f;
            stopTimer(kIntroTimer);
        }
        TriggerOpenGLRepaint();
    }
}

void SampleWaveformViewer::mouseDown(const juce::MouseEvent& /*inEvent*/)
{
    if (mPendingPath.empty())
        mClickOnEmptyWaveform();
}

void SampleWaveformViewer::EmitLengths()
{
    const int rate = mFile.mInfo.samplerate;
    mLengthChanged(rate != 0 ? mLength / rate : 0.0);
    mSampleLength(static_cast<int>(mLength));
    mSampleLengthAndSR(mLength, static_cast<double>(rate));
}

void SampleWaveformViewer::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    EmitLengths();
}

void SampleWaveformViewer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    mDirty = true;
    BuildWaveformGeometry();
}

bool SampleWaveformViewer::OpenSampleFile(const std::string& inPath, SndfileWrapper& ioFile)
{
    return ioFile.Open(inPath.c_str(), Sndfile::SFM_READ);
}

double SampleWaveformViewer::ReadAllFrames(SndfileWrapper& ioFile, std::vector<float>& outValues)
{
    // No duration limit, but never more than InputLimits::kSampleFrames: the file is outside input.
    const bool complete = ReadSampleFrames(ioFile, outValues, outValues, 0, &mOverview, nullptr);
    return complete ? static_cast<double>(outValues.size()) : 0.0;
}

bool SampleWaveformViewer::LoadSample(const std::string& inPath)
{
    if (inPath.empty())
    {
        mValues.clear();
        mOverview.Clear();
        mPendingPath.clear();
        return false;
    }
    std::string error;
    try
    {
        if (!mPendingPath.empty() && OpenSampleFile(inPath, mFile) && mFile.IsOpen() && mFile.mInfo.channels < 3 &&
            mFile.mInfo.frames >= 0)
        {
            mLength = ReadAllFrames(mFile, mValues);
            mFile.Close();
            mStart = 0.0;
            mEnd = 1.0;
            mZoomPending = true;
            mDirty = true;
            mZoomChanged(1.0, 0.0);
            EmitLengths();
            return true;
        }
        if (const char* text = mFile.GetErrorText())
            error = text;
    }
    catch (const std::exception& inError)
    {
        error = inError.what();
    }
    catch (...)
    {
        error = "unknown error";
    }
    mFile.Close();
    if (!error.empty())
        CLog::GetInstance().LogConcat("internal", CLog::kError,
                                      "Failed to read file " + inPath + " with error: " + error);
    mValues.clear();
    mOverview.Clear();
    return false;
}

void SampleWaveformViewer::NewZoom(double inWidth, double inStart)
{
    mStart = inStart;
    mEnd = inStart + inWidth;
    mDirty = true;
}

void SampleWaveformViewer::BuildWaveformGeometry()
{
    mDirty = false;
    const int w = getWidth();
    if (w < 1 || mValues.empty())
    {
        mPoints.clear();
        mTops.clear();
        mBottoms.clear();
        return;
    }
    const double n = mLength;
    const double visible = (mEnd - mStart) * n;
    const double first = mStart * n;
    const auto count = static_cast<int64_t>(mValues.size());
    if (visible > w)
    {
        mMode = 0;
        mTops.assign(static_cast<size_t>(w - 1), 0.0f);
        mBottoms.assign(static_cast<size_t>(w - 1), 0.0f);
        const double last = std::min(n, static_cast<double>(count)) - 1.0;
        for (int c = 0; c + 1 < w; ++c)
        {
            const double lo = std::max(c * visible / w + first - 1.0, 0.0);
            const double hi = std::min((c + 1) * visible / w + first, last);
            if (hi < lo)
                break;
            const auto i0 = static_cast<size_t>(std::min(lo, last));
            const auto i1 = static_cast<size_t>(hi);
            const auto range = i1 > i0 ? mOverview.Range(mValues.data(), mValues.size(), i0, i1)
                                       : std::pair<float, float>{mValues[i0], mValues[i0]};
            mTops[static_cast<size_t>(c)] = std::clamp(-range.second, -1.0f, 1.0f);
            mBottoms[static_cast<size_t>(c)] = std::clamp(-range.first, -1.0f, 1.0f);
        }
        return;
    }
    mMode = 1;
    mPoints.clear();
    if (visible > 1.0)
    {
        mPoints.reserve(static_cast<size_t>(std::ceil(visible)) + 1);
        const double spacing = w / visible;
        const double offset = std::floor(visible) - visible;
        const auto k0 = static_cast<int64_t>(mStart * n);
        for (int64_t i = 0; k0 + i < count; ++i)
        {
            // A window starting before the sample repeats its first value instead of reading before it.
            const float value = mValues[static_cast<size_t>(std::clamp<int64_t>(k0 + i, 0, count - 1))];
            const auto x = static_cast<float>((static_cast<double>(i) + offset) * spacing);
            mPoints.emplace_back(x, -std::clamp(value, -1.0f, 1.0f));
            if (x >= static_cast<float>(w))
                break;
        }
        if (!mPoints.empty() && mPoints.back().x < static_cast<float>(w))
            mPoints.back().x = static_cast<float>(w + 1);
    }
    else
    {
        mPoints.emplace_back(0.0f, 0.0f);
        mPoints.emplace_back(static_cast<float>(w), 0.0f);
    }
}

void SampleWaveformViewer::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    const auto& gl = GL();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float half = h / 2.0f;
    const float a = mAmplitude;
    gl.Ortho(0.0, w - 1.0, h, 0.0, -1.0, 1.0);
    if ((mMode == 1 && mPoints.empty()) || (mMode == 0 && (mTops.empty() || mBottoms.empty())))
        mDirty = true;
    if (mDirty)
        BuildWaveformGeometry();
    gl.Enable(GL_LINE_SMOOTH);
    const VelmoraContext* context = GetContext();
    const float lineWidth = 2.0f * (context != nullptr ? context->mRenderScale : 1.0f);
    const auto colour = [&](juce::Colour inColour, float inAlpha)
    { gl.Color4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(), inAlpha); };
    gl.LineWidth(lineWidth / 2.0f);
    colour(mCurveColour, static_cast<float>(std::min(255, juce::roundToInt(mCurveColour.getAlpha() / 2.0f))) / 255.0f);
    gl.Begin(GL_LINES);
    gl.Vertex2f(0.0f, half);
    gl.Vertex2f(w, half);
    gl.End();
    const float m = 0.4f * h * a;
    gl.LineWidth(lineWidth);
    colour(mCurveColour, mCurveColour.getFloatAlpha());
    const bool points = mMode == 1 && mPoints.size() >= 2;
    const bool columns = !points && mTops.size() == mBottoms.size();
    if (points || columns)
    {
        gl.Begin(GL_LINE_STRIP);
        if (points)
            for (const auto& point : mPoints)
                gl.Vertex2f(point.x, point.y * m + half);
        else
            for (size_t i = 0; i < mTops.size(); ++i)
            {
                gl.Vertex2f(static_cast<float>(i), mTops[i] * m + half - 1.0f);
                gl.Vertex2f(static_cast<float>(i), mBottoms[i] * m + half + 1.0f);
            }
        gl.End();
    }
    gl.Disable(GL_LINE_SMOOTH);
    const float g = 0.05f * h * a;
    if (points)
    {
        gl.Begin(GL_QUADS);
        for (size_t i = 1; i < mPoints.size(); ++i)
        {
            const juce::Point<float> p0{mPoints[i - 1].x, mPoints[i - 1].y * m + half};
            const juce::Point<float> p1{mPoints[i].x, mPoints[i].y * m + half};
            for (const float shift : {g, -g})
            {
                colour(mGlowColour, 0.2f);
                gl.Vertex2f(p0.x, p0.y);
                gl.Vertex2f(p1.x, p1.y);
                colour(mGlowColour, 0.0f);
                gl.Vertex2f(p1.x, p1.y + shift);
                gl.Vertex2f(p0.x, p0.y + shift);
            }
        }
        gl.End();
    }
    else if (columns)
    {
        gl.Begin(GL_LINES);
        for (size_t i = 0; i < mTops.size(); ++i)
        {
            const auto x = static_cast<float>(i);
            const float top = mTops[i] * m + half - 1.0f;
            const float bottom = mBottoms[i] * m + half + 1.0f;
            colour(mGlowColour, 26.0f / 255.0f);
            gl.Vertex2f(x, top);
            colour(mGlowColour, 0.0f);
            gl.Vertex2f(x, top - g);
            gl.Vertex2f(x, bottom + g);
            colour(mGlowColour, 26.0f / 255.0f);
            gl.Vertex2f(x, bottom);
        }
        gl.End();
    }
    if (mZoomPending)
    {
        mZoomPending = false;
        if (mStart != mEnd)
            mZoomChanged(mEnd - mStart, mStart);
    }
}

} // namespace Velmora::JuceVelmoraLib
