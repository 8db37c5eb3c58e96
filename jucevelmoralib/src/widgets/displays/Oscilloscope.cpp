#include "jucevelmoralib/src/widgets/displays/Oscilloscope.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/Oscilloscope.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string SixDecimals(float inValue)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.6f", static_cast<double>(inValue));
    return buffer;
}

} // namespace

class Oscilloscope::InitTimer : public juce::Timer
{
public:
    explicit InitTimer(Oscilloscope& inOwner) : mOwner(inOwner) {}
    void timerCallback() override
    {
        // An address that is not there yet comes with a change of the parameter, which binds: no
        // need to keep asking until then.
        if (mOwner.IsBound() || !mOwner.StreamHasAddress())
        {
            stopTimer();
            return;
        }
        mOwner.UpdateFromParam(mOwner.mStreamParamId);
    }

private:
    Oscilloscope& mOwner;
};

Oscilloscope::Oscilloscope(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                           const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mStreamParamId(inParamIds.empty() ? kNoParamId : inParamIds[0]),
      mFrequenciesParamId(inParamIds.size() < 2 ? kNoParamId : inParamIds[1]),
      mClock(SteadyNanoseconds),
      mInitTimer(std::make_unique<InitTimer>(*this))
{
    GetNormalDrawable().GetTextPart().SetColour(juce::Colour(0xffaaaaaau));
    if (mFrequenciesParamId == kNoParamId || !GetParamController(mFrequenciesParamId).IsDataParam())
        throw CException("[Oscilloscope] Paremeter used for frequencies data is not a data.", VELMORA_LOCATION, 31);
    mFrequencies.assign(GetParamController(mFrequenciesParamId).GetDataSize() / sizeof(float), 0.0f);
    // A stream parameter whose data cannot hold the ring's address never receives it: the scope
    // would stay a flat line without a word.
    if (mStreamParamId != kNoParamId && (!GetParamController(mStreamParamId).IsDataParam() ||
                                         GetParamController(mStreamParamId).GetDataSize() < sizeof(uint64_t)))
        VLOG("gui", CLog::kError, "[Oscilloscope] ", inName, ": the stream parameter ",
             GetParamController(mStreamParamId).GetName(), " holds no data of the size of an address");
    mMaxBuffered = 2 * mPeriodSamples + 4;
}

Oscilloscope::~Oscilloscope() = default;

template <class Scope>
std::unique_ptr<Scope> Oscilloscope::CreateAs(const XmlNode& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared)
{
    DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (params.mParamIds.empty() || params.mParamIds.front() != params.mParamId)
        params.mParamIds.insert(params.mParamIds.begin(), params.mParamId);
    auto scope = std::make_unique<Scope>(inName, ioShared.GetParameterControllerGenerator(), params.mParamIds);
    // The node's own zoom, as written: a plain float, as atof reads it.
    if (const AttributeReader own(&inNode, ioShared, false); own.Has("zoom"))
        scope->SetZoom(own.AtoNumber<float>("zoom", 0.0f));
    return scope;
}

template std::unique_ptr<Oscilloscope> Oscilloscope::CreateAs<Oscilloscope>(const XmlNode&, const std::string&,
                                                                            DeclarativeUI::SShared&);
template std::unique_ptr<OpenGLOscilloscope> Oscilloscope::CreateAs<OpenGLOscilloscope>(const XmlNode&,
                                                                                        const std::string&,
                                                                                        DeclarativeUI::SShared&);

bool Oscilloscope::StreamHasAddress()
{
    if (mStreamParamId == kNoParamId)
        return false;
    const auto data = GetParamController(mStreamParamId).GetDataValue();
    return FeedbackStreamReader().BindFromData(data.mData, data.mSize);
}

bool Oscilloscope::IsWaitingForStream() const noexcept
{
    return mInitTimer->isTimerRunning();
}

void Oscilloscope::InitAfterBuild()
{
    mInitTimer->startTimer(kInitRetryMs);
    mPeriodSeconds = 0.02f;
    mPeriodSamples = static_cast<int>(std::floor(mSampleRate * 0.02f));
    mMaxBuffered = 2 * mPeriodSamples + 4;
}

std::optional<float> Oscilloscope::EstimatePeriod(const std::vector<float>& inFrequencies)
{
    std::vector<double> values;
    for (const float f : inFrequencies)
        if (f > 0.0f)
            values.push_back(1.0 / static_cast<double>(f));
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    while (values.size() > 1)
    {
        for (size_t i = 0; i < values.size(); ++i)
            for (size_t j = values.size(); j-- > i + 1;)
                if (std::fmod(values[i], values[j]) == 0.0)
                    values.erase(values.begin() + static_cast<std::ptrdiff_t>(j));
        if (values.size() < 2)
            break;
        const double r = values.front();
        const auto misfit = [r](double inW) { return std::min(std::fmod(r, inW), inW - std::fmod(r, inW)); };
        std::stable_sort(values.begin() + 1, values.end(),
                         [&](double inA, double inB)
                         {
                             const double a = misfit(inA);
                             const double b = misfit(inB);
                             return a != b ? a > b : inA > inB;
                         });
        const double b0 = values[0];
        const double b1 = values[1];
        const double d = std::min(std::fmod(b0, b1), b1 - std::fmod(b0, b1));
        const double k = std::ceil((d - 0.05 * b0) / (0.05 * b1));
        values.erase(values.begin(), values.begin() + 2);
        values.insert(values.begin(), b0 + std::max(k, 0.0) * b1);
    }
    return std::min(static_cast<float>(values.front()), kMaxPeriodSeconds);
}

void Oscilloscope::EstimatePeriodAgain()
{
    if (const auto period = EstimatePeriod(mFrequencies))
        mPeriodSeconds = *period;
    mPeriodSamples = static_cast<int>(std::floor(mPeriodSeconds * mSampleRate));
}

void Oscilloscope::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == mStreamParamId && inParamId != kNoParamId)
    {
        stopTimer();
        const auto data = GetParamController(inParamId).GetDataValue();
        if (!mReader.BindFromData(data.mData, data.mSize))
            return;
        if (const auto rate = mReader.GetSampleRate())
        {
            mSampleRate = *rate;
            mSamples.clear();
            EstimatePeriodAgain();
            mMaxBuffered = 2 * mPeriodSamples + 4;
            mSearchStart = 0;
        }
        mLastTick = mClock();
        startTimer(kTickMs);
    }
    else if (inParamId == mFrequenciesParamId && inParamId != kNoParamId)
    {
        const auto data = GetParamController(inParamId).GetDataValue();
        const size_t count = std::min(mFrequencies.size(), data.mSize / sizeof(float));
        if (data.mData != nullptr)
            std::memcpy(mFrequencies.data(), data.mData, count * sizeof(float));
        mFrequenciesChanged = true;
    }
}

void Oscilloscope::NotifyVisibilityChanged(bool inShowing)
{
    if (inShowing)
        mForceRedraw = true;
    SmartComponent::NotifyVisibilityChanged(inShowing);
}

void Oscilloscope::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    mTrace.assign(static_cast<size_t>(std::max(0, getWidth())), 0.0f);
}

void Oscilloscope::timerCallback()
{
    if (mDropPending)
    {
        const auto wanted = std::max<int64_t>(mSamplesRead, static_cast<int64_t>(mTriggerPosition) + mPeriodSamples);
        const auto n = static_cast<size_t>(std::clamp<int64_t>(wanted, 0, static_cast<int64_t>(mSamples.size())));
        mSamples.erase(mSamples.begin(), mSamples.begin() + static_cast<std::ptrdiff_t>(n));
        mDropPending = false;
    }
    if (mFrequenciesChanged && IsShownNow())
    {
        EstimatePeriodAgain();
        mMaxBuffered = 2 * mPeriodSamples + 4;
        mSearchStart = 0;
        mFrequenciesChanged = false;
    }
    if (mReader.IsBound())
    {
        // 64 bits: a long pause still reads (at most what the ring holds).
        const int64_t now = mClock();
        const int64_t elapsed = now - mLastTick;
        if (elapsed > 0)
        {
            const auto n = static_cast<int64_t>(static_cast<double>(elapsed) * 1e-9 * static_cast<double>(mSampleRate));
            size_t popped = 0;
            // A busy ring skips the tick; the time stays counted for the next one.
            if (mReader.Read(mSamples, static_cast<size_t>(std::max<int64_t>(n, 0)), popped) ==
                FeedbackStreamReader::ReadResult::kRead)
            {
                mLastTick = now;
                mSamplesRead = static_cast<int>(std::min<int64_t>(n, INT32_MAX));
                if (popped > 0)
                    mSamplesRead = static_cast<int>(popped);
            }
        }
    }
    if (mSamples.size() <= static_cast<size_t>(std::max(0, mMaxBuffered)))
        return;
    const std::vector<float>& s = mSamples;
    const size_t c = s.size();
    const bool silent = std::all_of(s.begin(), s.end(), [](float inSample) { return inSample == 0.0f; });
    if (!IsShownNow())
    {
        mWasSilent = silent;
        mDropPending = true;
        return;
    }
    const auto [lowest, highest] = std::minmax_element(s.begin(), s.end());
    const float lo = *lowest;
    const float hi = *highest;
    const float level = (lo < -0.001f && hi >= 0.001f) || (lo >= -0.001f && hi < 0.001f) ? 0.0f : lo + (hi - lo) * 0.5f;
    const auto crosses = [&](size_t inG)
    { return level >= 0.0f ? s[inG] < level && level <= s[inG + 1] : s[inG] > level && level >= s[inG + 1]; };
    size_t g = mSearchStart >= c - 1 ? 0 : mSearchStart;
    while (g + 1 < c && !crosses(g))
        ++g;
    if (g + 1 >= c)
        g = 0;
    mTriggerPosition = crosses(g) ? static_cast<float>(g) + std::abs(level - s[g]) / (s[g + 1] - s[g]) : 0.0f;
    if (mTriggerPosition + static_cast<float>(mPeriodSamples) > static_cast<float>(c))
        return;
    const int v = mSamplesRead;
    const int p = mPeriodSamples;
    if (v > p && p > 0)
    {
        const double start = std::floor(std::ceil(static_cast<double>(v) / p) * p + mTriggerPosition - v);
        mSearchStart = static_cast<unsigned>(std::fmod(start, static_cast<double>(p)));
    }
    else
        mSearchStart = 0;
    if (!(silent && mWasSilent && !mForceRedraw))
    {
        Resample();
        repaint();
        mForceRedraw = false;
    }
    mWasSilent = silent;
    mDropPending = true;
}

float Oscilloscope::Interpolate(float inP0, float inP1, float inP2, float inP3, float inT) noexcept
{
    const float d = inP2 - inP1;
    const float e = inP3 - inP0;
    const float c0 = inP1;
    const float c1 = (inP2 - inP0) / 2.0f;
    const float c2 = (inP0 + inP2) / 2.0f - inP1;
    const float c3 = 4.5f * d - 1.5f * e;
    const float c4 = -7.5f * d + 2.5f * e;
    const float c5 = 3.0f * d - e;
    return ((((c5 * inT + c4) * inT + c3) * inT + c2) * inT + c1) * inT + c0;
}

void Oscilloscope::Resample()
{
    const int width = getWidth();
    mTrace.assign(static_cast<size_t>(std::max(0, width)), 0.0f);
    if (width <= 0)
        return;
    const float step = static_cast<float>(mPeriodSamples) / static_cast<float>(width);
    const float limit = mTriggerPosition + static_cast<float>(mPeriodSamples);
    const auto at = [&](int64_t inIndex)
    {
        return inIndex < 0 || static_cast<float>(inIndex) >= limit || static_cast<size_t>(inIndex) >= mSamples.size()
                   ? 0.0f
                   : mSamples[static_cast<size_t>(inIndex)];
    };
    float position = mTriggerPosition;
    for (int x = 0; x < width; ++x)
    {
        const auto i = static_cast<int64_t>(std::floor(position));
        const float t = position - static_cast<float>(i);
        mTrace[static_cast<size_t>(x)] = Interpolate(at(i - 1), at(i), at(i + 1), at(i + 2), t);
        position += step;
    }
}

std::string Oscilloscope::GetSampleRateText() const
{
    return "Sample rate : " + SixDecimals(mSampleRate) + " Hz";
}

std::string Oscilloscope::GetPeriodText() const
{
    return "Period : " + SixDecimals(mPeriodSeconds) + " s";
}

void Oscilloscope::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    ioGraphics.setColour(GetCurrentDrawable()->GetTextColour());
    ioGraphics.drawText(GetSampleRateText(), juce::Rectangle<int>(10, 10, 300, 30), juce::Justification::topLeft, true);
    ioGraphics.drawText(GetPeriodText(), juce::Rectangle<int>(10, 40, 300, 30), juce::Justification::topLeft, true);
    const int w = getWidth();
    const int h = getHeight();
    if (w < 1 || mTrace.size() < static_cast<size_t>(w))
        return;
    juce::Path path;
    path.startNewSubPath(0.0f, static_cast<float>(h / 2));
    for (int x = 0; x <= w - 2; ++x)
        path.lineTo(static_cast<float>(x),
                    static_cast<float>(
                        h / 2 + static_cast<int>(-mTrace[static_cast<size_t>(x)] * static_cast<float>(h / 2) * mZoom)));
    ioGraphics.setColour(juce::Colour(0xff21dd98u));
    ioGraphics.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// --- OpenGL form --------------------------------------------------------------------------------

OpenGLOscilloscope::OpenGLOscilloscope(const std::string& inName,
                                       DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                       const std::vector<uint32_t>& inParamIds)
    : Oscilloscope(inName, inGenerator, inParamIds)
{
    SetRendersOpenGL(true);
}

void OpenGLOscilloscope::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
}

void OpenGLOscilloscope::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    const auto& gl = GL();
    const int w = getWidth();
    const int h = getHeight();
    gl.Ortho(0.0, w, 0.0, h, -10.0, 10.0);
    if (w < 3 || mTrace.size() < static_cast<size_t>(w))
        return;
    const auto p = static_cast<float>(h / 2);
    const float l = std::max(3.4f * GetScale(), 1.5f);
    using Points = std::vector<juce::Point<float>>;
    const auto list = [](float inY, size_t inCapacity)
    {
        Points points;
        points.reserve(inCapacity);
        points.emplace_back(0.0f, inY);
        return points;
    };
    const auto width = static_cast<size_t>(w);
    Points centre = list(p, width), haloTop = list(1.1f * p, width), haloBottom = list(0.9f * p, width),
           edgeTop = list(p + l, width), edgeBottom = list(p - l, width);
    // Envelope lists hold one point per segment plus the two ends.
    const size_t segments = w >= 15 ? static_cast<size_t>((w - 2) / (w / 15)) + 2 : 2;
    Points envTop = list(1.3f * p, segments), envBottom = list(0.7f * p, segments), envMiddle = list(p, segments);
    const int segment = w / 15;
    const int offset = w / 30;
    float lowest = p;
    float highest = p;
    for (int i = 1; i <= w - 2; ++i)
    {
        const auto x = static_cast<float>(i);
        const float y = mTrace[static_cast<size_t>(i)] * mZoom * p + p;
        centre.emplace_back(x, y);
        haloTop.emplace_back(x, y + 0.1f * p);
        haloBottom.emplace_back(x, y - 0.1f * p);
        const float k = mZoom * p * (mTrace[static_cast<size_t>(i + 1)] - mTrace[static_cast<size_t>(i)]);
        const float norm = std::sqrt(k * k + 1.0f);
        const juce::Point<float> n(-k * l / norm, l / norm);
        edgeTop.push_back(juce::Point<float>(x, y) + n);
        edgeBottom.push_back(juce::Point<float>(x, y) - n);
        if (y < lowest)
            lowest = y;
        else if (y > highest)
            highest = y;
        // Narrower than 15 units there are no segments: the envelope only spans the whole width.
        if (segment > 0 && i % segment == segment - 1)
        {
            const int xs = i - offset;
            const auto fx = static_cast<float>(xs);
            envTop.emplace_back(fx, highest + 0.3f * p);
            envBottom.emplace_back(fx, lowest - 0.3f * p);
            envMiddle.emplace_back(fx, mTrace[static_cast<size_t>(xs)] * p * mZoom + p);
            lowest = highest = y;
        }
    }
    const auto last = static_cast<float>(w - 1);
    envTop.emplace_back(last, highest + 0.3f * p);
    envBottom.emplace_back(last, lowest - 0.3f * p);
    envMiddle.emplace_back(last, (lowest + highest) / 2.0f);

    const auto colour = [&](int inAlpha)
    { gl.Color4f(70.0f / 255.0f, 1.0f, 198.0f / 255.0f, static_cast<float>(inAlpha) / 255.0f); };
    // One quad per neighbouring pair, the colour fading from the outer list to the inner one.
    const auto band = [&](const Points& inOuter, int inOuterAlpha, const Points& inInner, int inInnerAlpha)
    {
        if (inOuter.size() < 2 || inOuter.size() != inInner.size())
            return;
        gl.Begin(GL_QUADS);
        for (size_t j = 0; j + 1 < inOuter.size(); ++j)
        {
            colour(inOuterAlpha);
            gl.Vertex2f(inOuter[j + 1].x, inOuter[j + 1].y);
            gl.Vertex2f(inOuter[j].x, inOuter[j].y);
            colour(inInnerAlpha);
            gl.Vertex2f(inInner[j].x, inInner[j].y);
            gl.Vertex2f(inInner[j + 1].x, inInner[j + 1].y);
        }
        gl.End();
    };
    band(envTop, 0, envMiddle, 20);
    band(envBottom, 0, envMiddle, 20);
    band(haloTop, 0, centre, 51);
    band(haloBottom, 0, centre, 51);
    band(edgeTop, 13, centre, 255);
    band(edgeBottom, 13, centre, 255);
}

} // namespace Velmora::JuceVelmoraLib
