#include "jucevelmoralib/src/widgets/displays/StreamTracers.h"
#include "jucevelmoralib/src/widgets/displays/VuMeters.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Rounding.h"
#include "basictools/stlutils/utils.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Velmora::JuceVelmoraLib {

using JuceVelmoraLib::AttributeReader;
namespace GLU = OpenGLGraphicalUtility;

namespace {

constexpr const char* kSource = "jucevelmoralib/src/widgets/StreamFeedbackTracer";

// The id of the parameter with that title; a stream without one is refused.
uint32_t TitledId(const DeclarativeUI::SParameterAttribute& inParams, const std::string& inTitle,
                  const std::string& inComponent)
{
    const int32_t index = DeclarativeUI::TitledParamIndex(inParams, inTitle);
    if (index < 0 || static_cast<size_t>(index) >= inParams.mParamIds.size())
        throw CException(inComponent + ": no parameter titled " + inTitle, kSource, __LINE__);
    return inParams.mParamIds[static_cast<size_t>(index)];
}

// The streams' names and parameter ids, audio streams first. Each is looked up as it is named: the
// counts come from the description and may run into the billions, but a stream needs a parameter of
// the description, so the first one missing ends the list before it outgrows the file.
struct Streams
{
    std::vector<std::string> mNames;
    std::vector<uint32_t> mIds;
};
Streams TitledStreams(const DeclarativeUI::SParameterAttribute& inParams, size_t inAudio, size_t inValue,
                      const std::string& inComponent)
{
    Streams streams;
    const auto add = [&](std::string inTitle)
    {
        streams.mIds.push_back(TitledId(inParams, inTitle, inComponent));
        streams.mNames.push_back(std::move(inTitle));
    };
    for (size_t i = 0; i < inAudio; ++i)
        add("AudioStream" + std::to_string(i));
    for (size_t j = 0; j < inValue; ++j)
        add("ValStream" + std::to_string(j));
    return streams;
}

std::vector<float> ReadFloatList(const JuceVelmoraLib::AttributeReader& inRead, std::string_view inName)
{
    std::vector<float> values;
    if (!inRead.Has(inName))
        return values;
    for (const std::string& item : SplitString(inRead.Text(inName), ",", SplitMode::WholeSeparator))
    {
        try
        {
            values.push_back(
                static_cast<float>(ArithmeticExpression::Evaluate(item, inRead.GetShared().GetDoubleConstants())));
        }
        catch (const std::exception&)
        {
            throw CException("Cannot convert " + item + " to float in attribute " + std::string(inName), kSource,
                             inName == "x-grid-lines" ? 669 : 684);
        }
    }
    return values;
}

void SetColour(juce::Colour inColour, float inAlphaFactor = 1.0f)
{
    GL().Color4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(),
                 std::min(1.0f, inColour.getFloatAlpha() * inAlphaFactor));
}

// A quad strip over the component whose vertices carry the colour at the given alpha factors.
void CoverQuadStrip(juce::Colour inColour, const std::vector<std::pair<juce::Point<float>, float>>& inVertices)
{
    using namespace juce::gl;
    const auto& gl = GL();
    gl.Begin(GL_QUAD_STRIP);
    for (const auto& [point, factor] : inVertices)
    {
        const float alpha = std::min(255.0f, RoundHalfAway(static_cast<float>(inColour.getAlpha()) * factor));
        gl.Color4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(), alpha / 255.0f);
        gl.Vertex2f(point.x, point.y);
    }
    gl.End();
}

} // namespace

// --- history ------------------------------------------------------------------------------------

void StreamHistory::Assign(size_t inLength, float inValue)
{
    mValues.assign(inLength, inValue);
    mStart = 0;
}

void StreamHistory::Fill(float inValue)
{
    std::fill(mValues.begin(), mValues.end(), inValue);
}

void StreamHistory::Append(const float* inValues, size_t inCount)
{
    const size_t size = mValues.size();
    if (size == 0)
        return;
    if (inCount >= size)
    {
        std::copy(inValues + (inCount - size), inValues + inCount, mValues.begin());
        mStart = 0;
        return;
    }
    for (size_t i = 0; i < inCount; ++i)
    {
        mValues[mStart] = inValues[i];
        mStart = (mStart + 1) % size;
    }
}

// --- tracer -------------------------------------------------------------------------------------

StreamFeedbackTracer::StreamFeedbackTracer(const std::string& inName,
                                           DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                           const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes,
                                           float inSeconds, size_t inAudioStreams, size_t inValueStreams,
                                           std::vector<uint32_t> inStreamIds,
                                           const std::vector<std::string>& inStreamNames)
    : SmartComponent(inName),
      IViewControlledWithParamList(
          inGenerator,
          [&]
          {
              DeclarativeUI::ParamAttributesWithExpectedNames names = inAttributes;
              names.mExpectedNames.insert(names.mExpectedNames.begin(), inStreamNames.begin(), inStreamNames.end());
              return names;
          }(),
          this),
      mNbAudioStreams(inAudioStreams),
      mNbValStreams(inValueStreams),
      mStreamParamIds(std::move(inStreamIds)),
      mSecondsShown(inSeconds)
{
    SetRendersOpenGL(true);
    const size_t n = inAudioStreams + inValueStreams;
    mHistories.resize(n);
    mReaders.resize(n);
    mStreamShown.assign(n, 1);
    mColours.assign(n, juce::Colour(0xFFFF0000u));
    std::fill_n(mColours.begin(), inAudioStreams, juce::Colour(0xFFFFE4C4u));
    mTraceVertices.resize(n);
    mGradientVertices.resize(n);
    mOutlineVertices.resize(inAudioStreams);
    mLineColours.assign(inAudioStreams, juce::Colour(0x00FFFFFFu));
    mColumnPoints.resize(n);
    mDefaultValues.assign(n, 0.0f);
    mInvert.assign(n, 0);
    mMirror.assign(n, false);
    mValueComputingType.assign(n, 0);
    mLineThickness.assign(n, 2.0f);
    mGradient.assign(n, false);
    mPlain.assign(n, false);
    mGradientAlpha.assign(n, 0.7f);
    for (const uint32_t id : mStreamParamIds)
        if (id == kNoParamId || !GetParamController(id).IsDataParam())
            throw CException("StreamFeedbackTracer : " +
                                 (id == kNoParamId ? std::string("(none)") : GetParamController(id).GetName()) +
                                 " param must be a stream data.",
                             kSource, 66);
}

StreamFeedbackTracer::~StreamFeedbackTracer() = default;

std::unique_ptr<StreamFeedbackTracer> StreamFeedbackTracer::Create(const XmlNode& inNode, const std::string& inName,
                                                                   DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    const float seconds = read.Number("nb-seconds-shown", 3.0f);
    const size_t audio = read.Unsigned64("nb-audio-streams", 0);
    const size_t values = read.Unsigned64("nb-val-streams", 0);
    if (audio == 0 && values == 0)
        throw CException(inName + ": You must specify at least one stream", kSource, 715);
    if (!(seconds > 0.0f))
        throw CException(inName + ": nb-seconds-shown must be above 0", kSource, __LINE__);
    const Streams streams = TitledStreams(params, audio, values, inName);
    DeclarativeUI::ParamAttributesWithExpectedNames attributes(params, {});
    auto tracer = std::make_unique<StreamFeedbackTracer>(inName, ioShared.GetParameterControllerGenerator(), attributes,
                                                         seconds, audio, values, streams.mIds, streams.mNames);
    tracer->SetAttributes(inNode, ioShared);
    return tracer;
}

void StreamFeedbackTracer::SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    mBipolar = read.Has("bipolar") && read.Double("bipolar", 0.0) != 0.0;
    const double padding = read.Double("y-relative-padding", 0.05);
    if (!(padding >= 0.0 && padding < 0.5))
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%f", padding);
        throw CException(std::string("StreamFeedbackTracer: y-relative-padding attribute's value must be 0 <= x < 0.5, "
                                     "but is ") +
                             text,
                         kSource, 594);
    }
    mYRelativePadding = static_cast<float>(padding);
    for (size_t i = 0; i < mNbAudioStreams; ++i)
    {
        const std::string prefix = "AudioStream" + std::to_string(i);
        mColours[i] = read.Colour(prefix + "-color", juce::Colour(0xFFFFE4C4u));
        mPlain[i] = read.Flag(prefix + "-plain", false);
        mLineColours[i] = read.Colour(prefix + "-line-color", juce::Colour(0x00FFFFFFu));
        mLineThickness[i] = read.Number(prefix + "-line-thickness", 2.0f);
        mDefaultValues[i] = read.Number(prefix + "-default", 0.0f);
        mInvert[i] = read.Flag(prefix + "-invert", false) ? 1 : 0;
        mMirror[i] = read.Flag(prefix + "-mirror", false);
    }
    for (size_t j = 0; j < mNbValStreams; ++j)
    {
        const size_t k = mNbAudioStreams + j;
        const std::string prefix = "ValStream" + std::to_string(j);
        mColours[k] = read.Colour(prefix + "-color", juce::Colour(0xFFFF0000u));
        mDefaultValues[k] = read.Number(prefix + "-default", 0.0f);
        mInvert[k] = read.Flag(prefix + "-invert", false) ? 1 : 0;
        mLineThickness[k] = read.Number(prefix + "-line-thickness", 2.0f);
        mGradient[k] = read.Flag(prefix + "-gradient", false);
        mGradientAlpha[k] = read.Number(prefix + "-gradient-alpha", 0.7f);
        mMirror[k] = read.Flag(prefix + "-mirror", false);
        const std::string attribute = prefix + "-value-computing-type";
        if (read.Has(attribute))
        {
            const std::string type = read.Text(attribute);
            if (type == "middle")
                mValueComputingType[k] = 0;
            else if (type == "min")
                mValueComputingType[k] = 1;
            else if (type == "max")
                mValueComputingType[k] = 2;
            else
                throw CException("StreamFeedbackTracer: Attribute " + attribute + " - value '" + type +
                                     "' not expected.",
                                 kSource, 651);
        }
    }
    mGridLinesColour = read.Colour("grid-lines-color", juce::Colour(0xFFFFE4C4u));
    mGridLinesThickness = read.Number("grid-lines-thickness", 1.0f);
    const std::vector<float> x = ReadFloatList(read, "x-grid-lines");
    mXGridLines.insert(mXGridLines.end(), x.begin(), x.end());
    const std::vector<float> y = ReadFloatList(read, "y-grid-lines");
    mYGridLines.insert(mYGridLines.end(), y.begin(), y.end());
}

bool StreamFeedbackTracer::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "ClearDisplayBuffers")
        RegisterSlot(inName, DeclarativeUI::e_void_void,
                     std::function<void()>(
                         [this]
                         {
                             for (size_t k = 0; k < mHistories.size(); ++k)
                                 mHistories[k].Fill(mDefaultValues[k]);
                             mNewColumns = static_cast<size_t>(std::max(0, getWidth()));
                         }));
    else if (inName == "ShowStream")
        RegisterSlot(inName, DeclarativeUI::e_void_int_int,
                     std::function<void(int, int)>(
                         [this](int inIndex, int inVisible)
                         {
                             if (inIndex < 0 || static_cast<size_t>(inIndex) >= mStreamShown.size())
                             {
                                 VLOG("gui", 4, getName().toStdString(), ": ShowStream has no stream ", inIndex);
                                 return;
                             }
                             mStreamShown[static_cast<size_t>(inIndex)] = static_cast<uint8_t>(inVisible & 0xFF);
                         }));
    else
        return SmartComponent::RegisterSlotImpl(inName);
    return true;
}

void StreamFeedbackTracer::InitAfterBuild()
{
    for (const uint32_t id : GetParamIdList())
        if (id != kNoParamId)
            UpdateFromParam(id);
    RegisterSlotImpl("ClearDisplayBuffers");
    RegisterSlotImpl("ShowStream");
    startTimer(kIdleMs);
}

void StreamFeedbackTracer::UpdateFromParam(uint32_t inParamId)
{
    const auto found = std::find(mStreamParamIds.begin(), mStreamParamIds.end(), inParamId);
    if (found == mStreamParamIds.end() || inParamId == kNoParamId)
        return;
    const auto data = GetParamController(inParamId).GetDataValue();
    FeedbackStreamReader& reader = mReaders[static_cast<size_t>(found - mStreamParamIds.begin())];
    // A null address unbinds: the record may be going away.
    reader.BindFromData(data.mData, data.mSize);
    if (const auto rate = reader.GetSampleRate(); rate.has_value() && *rate != mStreamRate)
        ChangeRate(*rate);
}

void StreamFeedbackTracer::ChangeRate(float inRate)
{
    if (!(inRate > 0.0f))
        return;
    mStreamRate = inRate;
    const auto length = static_cast<size_t>(mSecondsShown * inRate);
    for (size_t k = 0; k < mHistories.size(); ++k)
        mHistories[k].Assign(length, mDefaultValues[k]);
}

size_t StreamFeedbackTracer::GetValuesPerColumn() const
{
    const int width = getWidth();
    if (width <= 0)
        return 0;
    const auto values = static_cast<float>(static_cast<size_t>(mSecondsShown * mStreamRate));
    return static_cast<size_t>(values / static_cast<float>(width));
}

void StreamFeedbackTracer::PollStreams()
{
    stopTimer();
    const bool bound =
        std::all_of(mReaders.begin(), mReaders.end(), [](const auto& inReader) { return inReader.IsBound(); });
    int period = kIdleMs;
    if (bound && HasHistories() && IsShownNow())
    {
        Pull();
        TriggerOpenGLRepaint();
        period = kPollMs;
    }
    startTimer(period);
}

void StreamFeedbackTracer::Pull()
{
    if (mDiscardPending)
    {
        bool all = true;
        for (FeedbackStreamReader& reader : mReaders)
            all = reader.Discard() && all;
        mDiscardPending = !all;
    }
    size_t available = SIZE_MAX;
    for (FeedbackStreamReader& reader : mReaders)
        available = std::min(available, reader.GetStream()->GetAvailable());
    if (available == SIZE_MAX)
        return;
    // Fewer values than columns: each value is a column.
    const size_t perColumn = std::max<size_t>(1, GetValuesPerColumn());
    const size_t columns = available / perColumn;
    const size_t take = available - available % perColumn;
    if (take == 0)
        return;
    for (size_t k = 0; k < mReaders.size(); ++k)
    {
        mScratch.clear();
        size_t popped = 0;
        if (mReaders[k].Read(mScratch, take, popped) != FeedbackStreamReader::ReadResult::kRead || popped == 0)
            continue;
        if (mInvert[k] != 0)
            for (float& value : mScratch)
                value = 1.0f - value;
        mHistories[k].Append(mScratch.data(), mScratch.size());
    }
    mNewColumns = std::min(mNewColumns + columns, static_cast<size_t>(std::max(0, getWidth())));
}

void StreamFeedbackTracer::NotifyVisibilityChanged(bool inShowing)
{
    mNewColumns = static_cast<size_t>(std::max(0, getWidth()));
    // Told it shows before it is on screen (an editor opening): what queued meanwhile is stale.
    if (inShowing && !IsShownNow())
    {
        ChangeRate(mStreamRate);
        mDiscardPending = true;
    }
    SmartComponent::NotifyVisibilityChanged(inShowing);
}

void StreamFeedbackTracer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const auto height = static_cast<float>(getHeight());
    mPaddingPixels = mYRelativePadding * height;
    mUsableHeight = height - 2.0f * mPaddingPixels;
    const auto width = static_cast<size_t>(std::max(0, getWidth()));
    mNewColumns = width;
    for (size_t k = 0; k < mColumnPoints.size(); ++k)
    {
        mColumnPoints[k].resize(IsAudio(k) ? 2 * width : width);
        if (IsAudio(k))
        {
            mTraceVertices[k].reserve(4 * width + 2);
            mOutlineVertices[k].reserve(4 * width + 2);
        }
    }
}

std::vector<std::pair<size_t, size_t>> StreamFeedbackTracer::ColumnRanges(size_t inCount, int inWidth)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    if (inWidth <= 0)
        return ranges;
    const float perColumn = static_cast<float>(inCount) / static_cast<float>(inWidth);
    float position = 0.0f;
    size_t begin = 0;
    for (int i = 0; i < inWidth; ++i)
    {
        const auto end = std::min(inCount, static_cast<size_t>(position + perColumn));
        ranges.emplace_back(begin, std::max(begin, end));
        begin = std::max(begin, end);
        position += perColumn;
    }
    return ranges;
}

float StreamFeedbackTracer::Resolution() const
{
    return GetContext() != nullptr ? GetScale() : 1.0f;
}

void StreamFeedbackTracer::ComputeColumns()
{
    const int width = getWidth();
    const auto w = static_cast<size_t>(std::max(0, width));
    const auto h = static_cast<float>(getHeight());
    const float u = mUsableHeight;
    const size_t scroll = std::min(mNewColumns, w);
    for (size_t k = 0; k < mHistories.size(); ++k)
    {
        std::vector<juce::Point<float>>& points = mColumnPoints[k];
        const bool audio = IsAudio(k);
        if (points.size() != (audio ? 2 * w : w))
            points.assign(audio ? 2 * w : w, {});
        const StreamHistory& history = mHistories[k];
        const size_t n = history.Size();
        if (n == 0 || w == 0)
        {
            mTraceVertices[k].clear();
            continue;
        }
        if (scroll < w)
        {
            std::move(points.begin() + static_cast<std::ptrdiff_t>(scroll),
                      points.begin() + static_cast<std::ptrdiff_t>(w), points.begin());
            if (audio)
                std::move_backward(points.begin() + static_cast<std::ptrdiff_t>(w),
                                   points.end() - static_cast<std::ptrdiff_t>(scroll), points.end());
            for (auto& point : points)
                point.x -= static_cast<float>(scroll);
        }
        const float t = mLineThickness[k] * Resolution();
        const float perColumn = static_cast<float>(n) / static_cast<float>(w);
        const auto value = [&](int64_t inIndex)
        { return inIndex < 0 || static_cast<size_t>(inIndex) >= n ? 0.0f : history.At(static_cast<size_t>(inIndex)); };
        float position = 0.0f;
        size_t begin = 0;
        for (size_t i = 0; i < w; ++i)
        {
            const auto end = std::max(begin, std::min(n, static_cast<size_t>(position + perColumn)));
            if (i >= w - scroll)
            {
                float up = 0.0f;
                float down = 0.0f;
                float v = 0.0f;
                if (perColumn >= 1.0f && end > begin)
                {
                    float lo = history.At(begin);
                    float hi = lo;
                    for (size_t j = begin + 1; j < end; ++j)
                    {
                        lo = std::min(lo, history.At(j));
                        hi = std::max(hi, history.At(j));
                    }
                    up = std::max(hi, 0.0f);
                    down = std::min(lo, 0.0f);
                    v = mValueComputingType[k] == 2 ? hi : mValueComputingType[k] == 1 ? lo : (lo + hi) / 2.0f;
                }
                else
                {
                    const auto j = static_cast<int64_t>(std::floor(position));
                    const float x = position - static_cast<float>(j);
                    const float ym1 = value(j - 1);
                    const float y0 = value(j);
                    const float y1 = value(j + 1);
                    const float y2 = value(j + 2);
                    const float c0 = y0;
                    const float c1 = (y1 - ym1) / 2.0f;
                    const float c2 = (ym1 + y1) / 2.0f - y0;
                    const float c3 = 4.5f * (y1 - y0) - 1.5f * (y2 - ym1);
                    const float c4 = 2.5f * (y2 - ym1) - 7.5f * (y1 - y0);
                    const float c5 = (ym1 - y2) + 3.0f * (y1 - y0);
                    v = ((((c5 * x + c4) * x + c3) * x + c2) * x + c1) * x + c0;
                    up = std::max(v, 0.0f);
                    down = std::min(v, 0.0f);
                }
                const auto fi = static_cast<float>(i);
                if (audio)
                {
                    float top = 0.0f;
                    float bottom = 0.0f;
                    if (mBipolar)
                    {
                        top = std::clamp(up, -1.0f, 1.0f) * u / 2.0f + h / 2.0f;
                        bottom = std::min(std::clamp(down, -1.0f, 1.0f) * u / 2.0f + h / 2.0f, top - t);
                    }
                    else
                    {
                        top = std::clamp(up, 0.0f, 1.0f) * u;
                        bottom = std::min(std::clamp(down, 0.0f, 1.0f) * u, top - t);
                    }
                    points[i] = {fi, top};
                    points[2 * w - 1 - i] = {fi, bottom};
                }
                else
                    points[i] = {fi, mBipolar ? std::clamp(v, -1.0f, 1.0f) * u / 2.0f + h / 2.0f
                                              : std::clamp(v, 0.0f, 1.0f) * u};
            }
            begin = end;
            position += perColumn;
        }
        std::vector<float>& vertices = mTraceVertices[k];
        vertices.clear();
        if (audio)
        {
            for (const auto& point : points)
                GLU::AddVertex(vertices, point);
            GLU::AddVertex(vertices, points.front());
        }
        else
            GLU::PolylineToBandVertices(points, vertices, t);
    }
    for (size_t k = 0; k < mHistories.size(); ++k)
    {
        const std::vector<juce::Point<float>>& points = mColumnPoints[k];
        const float baseline = mBipolar ? h / 2.0f : 0.0f;
        if (!IsAudio(k) && mGradient[k] && !points.empty())
        {
            std::vector<float>& polygon = mGradientVertices[k];
            polygon.clear();
            for (const auto& point : points)
                GLU::AddVertex(polygon, point);
            GLU::AddVertex(polygon, {static_cast<float>(w), baseline});
            GLU::AddVertex(polygon, {points.front().x, baseline});
        }
        if (IsAudio(k) && mLineColours[k].getAlpha() != 0 && !points.empty())
        {
            const std::vector<juce::Point<float>> edge =
                mBipolar
                    ? points
                    : std::vector<juce::Point<float>>(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(w));
            GLU::PolylineToBandVertices(edge, mOutlineVertices[k], mLineThickness[k] * Resolution());
        }
    }
    mNewColumns = 0;
}

void StreamFeedbackTracer::RenderOpenGLWithinParentContext()
{
    if (GetContext() == nullptr || !IsShownNow())
        return;
    ComputeColumns();
    DrawStreams();
}

void StreamFeedbackTracer::DrawStreams()
{
    using namespace juce::gl;
    const auto& gl = GL();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float s = Resolution();
    gl.Ortho(0.0, w, 0.0, h, -1.0, 1.0);
    SetColour(GetCurrentDrawable()->GetBackground().GetColour());
    if (mBipolar)
        gl.Rectf(0.0f, h / 2.0f - s, w, h / 2.0f + s);
    else
        gl.Rectf(0.0f, 0.0f, w, 2.0f * s);
    const auto drawOne = [&](size_t inStream)
    {
        const std::vector<float>& trace = mTraceVertices[inStream];
        if (IsAudio(inStream))
        {
            if (!trace.empty())
            {
                if (mPlain[inStream])
                    GLU::FillPath(trace, {0.0f, 0.0f, w, h}, mColours[inStream], GL_TRIANGLE_FAN);
                else
                    GLU::StencilFillPolygon(
                        trace.data(), static_cast<int>(trace.size() / 2), 0, 0,
                        [&]
                        {
                            if (mBipolar)
                                CoverQuadStrip(mColours[inStream], {{{0, 0}, 0.4f},
                                                                    {{w, 0}, 0.8f},
                                                                    {{0, h / 2}, 0.5f},
                                                                    {{w, h / 2}, 1.0f},
                                                                    {{0, h}, 0.4f},
                                                                    {{w, h}, 0.8f}});
                            else
                                CoverQuadStrip(mColours[inStream],
                                               {{{0, 0}, 0.5f}, {{w, 0}, 1.0f}, {{0, h}, 0.4f}, {{w, h}, 0.8f}});
                        },
                        GL_TRIANGLE_FAN);
            }
            if (!mOutlineVertices[inStream].empty())
            {
                SetColour(mLineColours[inStream]);
                GLU::DrawTriangleStrip(mOutlineVertices[inStream]);
            }
            return;
        }
        const float g = mGradientAlpha[inStream];
        const std::vector<float>& gradient = mGradientVertices[inStream];
        if (mGradient[inStream] && !gradient.empty())
            GLU::StencilFillPolygon(
                gradient.data(), static_cast<int>(gradient.size() / 2), 0, 0,
                [&]
                {
                    if (mBipolar)
                        CoverQuadStrip(mColours[inStream], {{{0, 0}, g},
                                                            {{w, 0}, g},
                                                            {{0, h / 2}, 0.0f},
                                                            {{w, h / 2}, 0.0f},
                                                            {{0, h}, g},
                                                            {{w, h}, g}});
                    else
                        CoverQuadStrip(mColours[inStream], {{{0, 0}, g}, {{w, 0}, g}, {{0, h}, 0.0f}, {{w, h}, 0.0f}});
                },
                GL_TRIANGLE_FAN);
        if (!trace.empty())
        {
            SetColour(mColours[inStream]);
            GLU::DrawTriangleStrip(trace);
        }
    };
    for (size_t k = 0; k < mHistories.size(); ++k)
    {
        if (mStreamShown[k] == 0)
            continue;
        drawOne(k);
        if (mMirror[k])
        {
            gl.MatrixMode(GL_PROJECTION);
            gl.PushMatrix();
            gl.LoadIdentity();
            gl.Ortho(0.0, w, h, 0.0, -1.0, 1.0);
            drawOne(k);
            gl.PopMatrix();
        }
    }
}

void StreamFeedbackTracer::PaintBackground(juce::Graphics& ioGraphics)
{
    // Only the grid: the fill colour is the baseline's, drawn in the OpenGL pass, and a filled
    // background would hide it.
    const auto w = static_cast<float>(getWidth());
    ioGraphics.setColour(mGridLinesColour);
    const int t = static_cast<int>(std::round(mGridLinesThickness * Resolution()));
    for (const float seconds : mXGridLines)
    {
        // A line starts at its time's column; x counts seconds from the left edge.
        const auto c = static_cast<int>(std::floor(seconds * w / mSecondsShown));
        ioGraphics.fillRect(c, 0, t, getHeight());
    }
    const float b = mBipolar ? -1.0f : 0.0f;
    const float f = mBipolar ? 0.5f : 1.0f;
    for (const float value : mYGridLines)
    {
        // Rows in JUCE's downward coordinates, from the padding's lower edge up.
        const auto r = static_cast<int>(std::floor((b - value) * f * mUsableHeight + mPaddingPixels + mUsableHeight));
        ioGraphics.fillRect(0, r, getWidth(), t);
    }
}

// --- envelope follower --------------------------------------------------------------------------

namespace {

const std::vector<std::string>& EnvFollowerNames()
{
    static const std::vector<std::string> names{"audio-in", "env-follower-out", "threshold"};
    return names;
}

} // namespace

EnvFollowerVisualizer::EnvFollowerVisualizer(const std::string& inName,
                                             DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                             const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes,
                                             std::vector<uint32_t> inStreamIds)
    : StreamFeedbackTracer(inName, inGenerator, inAttributes, 4.0f, 1, 1, std::move(inStreamIds), EnvFollowerNames())
{
}

std::unique_ptr<EnvFollowerVisualizer> EnvFollowerVisualizer::Create(const XmlNode& inNode, const std::string& inName,
                                                                     DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids{TitledId(params, "audio-in", inName), TitledId(params, "env-follower-out", inName)};
    DeclarativeUI::ParamAttributesWithExpectedNames attributes(params, {});
    auto view = std::make_unique<EnvFollowerVisualizer>(inName, ioShared.GetParameterControllerGenerator(), attributes,
                                                        std::move(ids));
    view->SetAttributes(inNode, ioShared);
    return view;
}

void EnvFollowerVisualizer::SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    StreamFeedbackTracer::SetAttributes(inNode, ioShared);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    mThresholdColour = read.Colour("threshold-color", mThresholdColour);
    mDisplayThreshold = read.Flag("DisplayEnvFollowerThreshold", mDisplayThreshold);
}

bool EnvFollowerVisualizer::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "DisplayEnvFollowerThreshold")
        return StreamFeedbackTracer::RegisterSlotImpl(inName);
    RegisterSlot(inName, DeclarativeUI::e_void_int,
                 std::function<void(int)>(
                     [this](int inValue)
                     {
                         mDisplayThreshold = inValue > 0;
                         TriggerOpenGLRepaint();
                     }));
    return true;
}

void EnvFollowerVisualizer::UpdateFromParam(uint32_t inParamId)
{
    const std::vector<uint32_t>& list = GetParamIdList();
    if (list.size() > 2 && inParamId == list[2] && inParamId != kNoParamId)
    {
        DeclarativeUI::IParameterController& controller = GetParamController(inParamId);
        const float db = DisplayValueOf(controller.GetPotardMapping(), controller.GetValue());
        const float threshold = std::exp2(db * 0.1660964f);
        if (threshold != mThreshold && mDisplayThreshold)
            TriggerOpenGLRepaint();
        mThreshold = threshold;
        return;
    }
    StreamFeedbackTracer::UpdateFromParam(inParamId);
}

float EnvFollowerVisualizer::GetThresholdBarY() const
{
    return (static_cast<float>(getHeight()) - 2.0f * Resolution()) * mThreshold;
}

void EnvFollowerVisualizer::RenderOpenGLWithinParentContext()
{
    if (GetContext() == nullptr || !IsShownNow())
        return;
    StreamFeedbackTracer::RenderOpenGLWithinParentContext();
    if (!mDisplayThreshold)
        return;
    const float y = GetThresholdBarY();
    SetColour(mThresholdColour);
    GL().Rectf(0.0f, y, static_cast<float>(getWidth()), y + 2.0f * Resolution());
}

// --- circular bands -----------------------------------------------------------------------------

CircularBandsViewer::CircularBandsViewer(const std::string& inName,
                                         DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                         const DeclarativeUI::ParamAttributesWithExpectedNames& inAttributes,
                                         size_t inBands, juce::Colour inColour)
    : SmartComponent(inName),
      IViewControlledWithParamList(inGenerator, inAttributes, this),
      mCurveColour(inColour),
      mNbBands(inBands)
{
    SetRendersOpenGL(true);
    const auto first = static_cast<float>(M_PI / static_cast<double>(inBands));
    for (size_t j = 0; j < inBands; ++j)
        mBandAngles.push_back(first +
                              static_cast<float>(j) * 2.0f * static_cast<float>(M_PI) / static_cast<float>(inBands));
}

std::unique_ptr<CircularBandsViewer> CircularBandsViewer::Create(const XmlNode& inNode, const std::string& inName,
                                                                 DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    const float bands = read.Number("nb-bands", 0.0f);
    // Truncated as a size_t holds it: a float beyond its end has no such conversion.
    size_t count = 0;
    if (bands >= 0x1p64f)
        count = std::numeric_limits<size_t>::max();
    else if (bands > 0.0f)
        count = static_cast<size_t>(bands);
    if (count < 4)
        throw CException(inName + ": You must have at least 4 bands", "jucevelmoralib/src/widgets/CircularBandsViewer",
                         130);
    const JuceVelmoraLib::AttributeReader own(&inNode, ioShared, false);
    const juce::Colour colour = own.Colour("curve-color", juce::Colour(0xFFFF0000u));
    const auto unbound = [&](const std::string& inBand)
    {
        return CException(inName + ": no parameter titled " + inBand, "jucevelmoralib/src/widgets/CircularBandsViewer",
                          __LINE__);
    };
    // More bands than titled parameters cannot all be bound: name the first unbound one before
    // making a name per band, which a count such as 1e9 could not hold.
    if (count > params.mParamNames.size())
        for (size_t i = 0;; ++i)
            if (std::find(params.mParamNames.begin(), params.mParamNames.end(), "Band" + std::to_string(i)) ==
                params.mParamNames.end())
                throw unbound("Band" + std::to_string(i));
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back("Band" + std::to_string(i));
    DeclarativeUI::ParamAttributesWithExpectedNames attributes(params, names);
    auto viewer = std::make_unique<CircularBandsViewer>(inName, ioShared.GetParameterControllerGenerator(), attributes,
                                                        count, colour);
    // A band without its parameter would read another band's controller.
    for (size_t i = 0; i < count; ++i)
        if (viewer->GetParamIdList()[i] == kNoParamId)
            throw unbound(names[i]);
    return viewer;
}

void CircularBandsViewer::UpdateFromParam(uint32_t /*inParamId*/)
{
    mGeometryDirty = true;
    repaint();
}

float CircularBandsViewer::Ease(float inEnergy) noexcept
{
    return inEnergy < 0.5f ? 4.0f * inEnergy * inEnergy * inEnergy
                           : std::pow(2.0f * inEnergy - 2.0f, 3.0f) / 2.0f + 1.0f;
}

void CircularBandsViewer::RebuildOutline()
{
    const auto n = mNbBands;
    const auto k = static_cast<float>(std::tan(M_PI / (2.0 * static_cast<double>(n))) * 4.0 / 3.0);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float r0 = std::min(w, h);
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);
    float sum = 0.0f;
    std::vector<std::array<juce::Point<float>, 4>> segments(n);
    mBandPoints.assign(n, {});
    const auto direction = [](float inAngle) { return juce::Point<float>(std::sin(inAngle), -std::cos(inAngle)); };
    for (size_t i = 0; i < n; ++i)
    {
        const float raw = GetParamController(GetParamIdList()[i]).GetValue();
        const float v = std::isnan(raw) ? 0.0f : raw;
        sum += v;
        const float r = (0.425f * v + 0.035f) * r0;
        const float handle = k * r;
        const float a = mBandAngles[i];
        const juce::Point<float> p = centre + direction(a) * r;
        mBandPoints[i] = p;
        segments[i][0] = p;
        segments[i][1] = p + direction(a + static_cast<float>(M_PI) / 2.0f) * handle;
        auto& previous = segments[(i + n - 1) % n];
        previous[3] = p;
        previous[2] = p + direction(a - static_cast<float>(M_PI) / 2.0f) * handle;
    }
    const float mean = sum / static_cast<float>(n) - 1.0f;
    mEnergy = 1.0f + mean * mean * mean;
    mOutlinePoints.clear();
    GLU::SampleCubicSegments(segments, mOutlinePoints);
    mOutlineVertices.clear();
    GLU::PolylineToBandVertices(mOutlinePoints, mOutlineVertices, 2.0f * (GetContext() != nullptr ? GetScale() : 1.0f));
    mGeometryDirty = false;
}

void CircularBandsViewer::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    if (GetContext() == nullptr)
        return;
    if (mGeometryDirty)
        RebuildOutline();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    GL().Ortho(0.0, w, 0.0, h, -1.0, 1.0);
    const float eased = Ease(mEnergy);
    if (!mOutlinePoints.empty())
    {
        std::vector<float> polygon;
        for (const auto& point : mOutlinePoints)
            GLU::AddVertex(polygon, point);
        const auto alpha = [](float inFactor) {
            return static_cast<uint8_t>(!(inFactor > 0.0f) ? 0
                                        : inFactor >= 1.0f ? 255
                                                           : RoundHalfAway(255.0f * inFactor));
        };
        GLU::StencilFillPolygon(
            polygon.data(), static_cast<int>(polygon.size() / 2), 0, 0,
            [&]
            {
                GLU::FillArcBand(40, mCurveColour.withAlpha(alpha(0.1f * eased)),
                                 mCurveColour.withAlpha(alpha(0.8f * eased)), {w / 2.0f, h / 2.0f}, 0.0f,
                                 std::min(w, h) / 2.0f, 0.0f, 2.0f * static_cast<float>(M_PI));
            },
            GL_TRIANGLE_FAN);
    }
    SetColour(mCurveColour.withAlpha(std::clamp(mEnergy, 0.0f, 1.0f)), 1.0f);
    GLU::DrawTriangleStrip(mOutlineVertices);
}

} // namespace Velmora::JuceVelmoraLib
