#include "jucevelmoralib/src/widgets/displays/FeedbackTracer.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/GridLines.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/declarative/graphics/ShaderPrograms.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/Rounding.h"

#include <juce_opengl/juce_opengl.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/FeedbackTracer.cpp"

namespace Velmora::JuceVelmoraLib {

using JuceVelmoraLib::AttributeReader;

FeedbackTracer::FeedbackTracer(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                               const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mPhase(static_cast<float>(std::rand() % 100) * 0.01f),
      mLastFrame(std::chrono::steady_clock::now())
{
    SetRendersOpenGL(true);
}

std::unique_ptr<FeedbackTracer> FeedbackTracer::Create(const XmlNode& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = params.mParamIds;
    if (ids.empty() || ids.front() != params.mParamId)
        ids.insert(ids.begin(), params.mParamId);
    auto tracer = std::make_unique<FeedbackTracer>(inName, ioShared.GetParameterControllerGenerator(), ids);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    tracer->mFeedbackColour = read.Colour("feedback-color", tracer->mFeedbackColour);
    tracer->mCentreColour = read.Colour("center-color", tracer->mCentreColour);
    tracer->mGraduationColour = read.Colour("graduation-color", tracer->mGraduationColour);
    tracer->mGridColour = read.Colour("grid-color", tracer->mGraduationColour);
    tracer->mGlowSize = read.Number("glow-size", tracer->mGlowSize);
    tracer->mLineThickness = read.Number("line-thickness", tracer->mLineThickness);
    tracer->mThicknessRelativeToWidth = read.Flag("line-thickness-relative-to-width", true);
    tracer->mPretty = read.Flag("pretty", true);
    tracer->mPrettyDoubleGradient = read.Flag("pretty-double-gradient", false);
    tracer->mBipolar = read.Flag("bipolar", false);
    tracer->mWithAlpha = read.Flag("with-alpha", false);
    tracer->mWithAlphaDoubleGradient = read.Flag("with-alpha-double-gradient", false);
    tracer->mGraduationGradient = read.Flag("graduation-gradient", false);
    tracer->mPulse = read.Flag("pulse", false);
    tracer->mColumns = read.Unsigned("horizontal-grid", 1);
    tracer->mRows = read.Unsigned("vertical-grid", 1);
    const std::string type = read.Text("feedback-data-type", "float");
    if (type == "byte")
        tracer->mIsByteData = true;
    else if (type != "float")
        throw CException(inName + ": feedback-data-type unknown: " + type, VELMORA_LOCATION, 392);
    tracer->mHistorySize = read.Unsigned("feedback-history-size", 0);
    if (tracer->mHistorySize == 0 && params.mParamId != kNoParamId)
    {
        DeclarativeUI::IParameterController& controller = tracer->GetParamController(params.mParamId);
        if (controller.IsDataParam())
            tracer->mHistorySize = controller.GetDataSize();
    }
    return tracer;
}

void FeedbackTracer::InitAfterBuild()
{
    if (mThicknessRelativeToWidth && getWidth() > 0)
        mLineThickness /= static_cast<float>(getWidth());
}

const DeclarativeUI::SlotRow<FeedbackTracer> FeedbackTracer::kSlots[] = {
    {"SetFeedbackColor", &FeedbackTracer::SetFeedbackColor},
    {"SetBipolar", &FeedbackTracer::SetBipolar},
    {"SetUnipolar", &FeedbackTracer::SetUnipolar},
    {"ShowFeedback", &FeedbackTracer::ShowFeedback},
};

bool FeedbackTracer::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || SmartComponent::RegisterSlotImpl(inName);
}

// ---- Slots ----

void FeedbackTracer::SetFeedbackColor(const std::string& inText)
{
    mFeedbackColour = DeclarativeUI::ColourFromSlotText(inText);
    TriggerOpenGLRepaint();
}

void FeedbackTracer::SetBipolar(int inOn)
{
    mBipolar = inOn != 0;
    repaint();
}

void FeedbackTracer::SetUnipolar(int inOn)
{
    mBipolar = inOn == 0;
    repaint();
}

void FeedbackTracer::ShowFeedback(int inOn)
{
    if ((inOn != 0) == mShowFeedback)
        return;
    mShowFeedback = inOn != 0;
    if (!mShowFeedback)
    {
        mHistory.clear();
        mTotal = 0;
    }
    repaint();
}

void FeedbackTracer::OnParamIdChanged(int32_t inIndex, uint32_t /*inParamId*/)
{
    if (inIndex != 0 || mHistory.empty())
        return;
    mHistory.clear();
    mTotal = 0;
    repaint();
}

void FeedbackTracer::OnParamChanged(uint32_t /*inParamId*/)
{
    if (!mShowFeedback)
        return;
    const auto data = GetParamController().GetDataValue();
    std::vector<float> samples;
    if (data.mData != nullptr)
    {
        if (mIsByteData)
            for (size_t i = 0; i < data.mSize; ++i)
                samples.push_back(static_cast<float>(static_cast<const uint8_t*>(data.mData)[i]) / 255.0f);
        else
        {
            samples.resize(data.mSize / sizeof(float));
            std::memcpy(samples.data(), data.mData, samples.size() * sizeof(float));
        }
    }
    for (float& sample : samples)
        if (std::isnan(sample))
            sample = 0.0f;
    if (AddSamples(samples))
        TriggerOpenGLRepaint();
}

void FeedbackTracer::RemoveFromFront(size_t inExcess)
{
    auto excess = static_cast<float>(inExcess);
    while (excess > 0.0f && !mHistory.empty())
    {
        Point& first = mHistory.front();
        if (excess <= first.mCount)
        {
            first.mCount -= excess;
            return;
        }
        if (mHistory.size() == 1)
        {
            first.mCount = 0.0f;
            return;
        }
        Point& second = mHistory[1];
        excess -= first.mCount;
        if (excess < second.mCount)
        {
            first = {0.0f, second.mValue + (first.mValue - second.mValue) * (second.mCount - excess) / second.mCount};
            second.mCount -= excess;
            return;
        }
        mHistory.pop_front();
    }
}

bool FeedbackTracer::AddSamples(const std::vector<float>& inSamples)
{
    if (inSamples.empty() || mHistorySize == 0)
        return false;
    mTotal += inSamples.size();
    if (mTotal > mHistorySize)
    {
        const size_t excess = mTotal - mHistorySize;
        mTotal = mHistorySize;
        RemoveFromFront(excess);
    }
    float slope = 0.0f;
    if (mHistory.size() >= 2)
        slope =
            (mHistory.back().mValue - mHistory[mHistory.size() - 2].mValue) / std::max(mHistory.back().mCount, 1e-9f);
    else if (mHistory.size() == 1)
        slope = FLT_MAX;
    else
        mHistory.push_back({0.0f, inSamples.front()});
    float anchor = mHistory.back().mValue;
    float distance = 1.0f;
    for (const float v : inSamples)
    {
        const float t = (v - anchor) / distance;
        Point& last = mHistory.back();
        if (mHistory.size() > 1 && last.mCount < 8.0f && std::abs(slope - t) <= 0.08f * std::abs(slope) + 0.001f)
        {
            last.mCount += 1.0f;
            last.mValue = v;
            distance += 1.0f;
        }
        else
        {
            mHistory.push_back({1.0f, v});
            slope = t;
            anchor = v;
            distance = 1.0f;
        }
    }
    bool flat = mTotal == mHistorySize && mHistory.size() <= mTotal / 8 + 2;
    for (const Point& point : mHistory)
        flat = flat && std::abs(point.mValue - mHistory.front().mValue) < 0.001f;
    if (!flat)
    {
        mFlatValue = -1.0f;
        return true;
    }
    const float previous = mFlatValue;
    mFlatValue = mHistory.back().mValue;
    return previous == -1.0f || previous != mFlatValue;
}

float FeedbackTracer::Thickness() const
{
    return mLineThickness *
           (mThicknessRelativeToWidth ? static_cast<float>(getWidth()) : (GetContext() != nullptr ? GetScale() : 1.0f));
}

float FeedbackTracer::Ordinate(float inValue) const
{
    // Kept as the engine's displays expect: the value itself when bipolar, 2y - 1 otherwise.
    const float t = Thickness();
    const float b = mBipolar ? inValue : 2.0f * inValue - 1.0f;
    return b * (static_cast<float>(getHeight()) - 2.0f * t) + t;
}

std::vector<float> FeedbackTracer::ComputeVertices() const
{
    std::vector<float> vertices;
    if (mHistory.empty() || mHistorySize == 0)
        return vertices;
    const auto w = static_cast<float>(getWidth());
    const auto g = static_cast<float>(mHistorySize);
    const float x0 = std::floor(static_cast<float>(mHistorySize - mTotal) * w / g);
    vertices.push_back(x0);
    vertices.push_back(Ordinate(mHistory.front().mValue));
    float covered = 0.0f;
    for (size_t k = 1; k < mHistory.size() && vertices.size() / 2 < kMaxVertices; ++k)
    {
        covered += mHistory[k - 1].mCount;
        vertices.push_back(x0 + covered * w / g);
        vertices.push_back(Ordinate(mHistory[k - 1].mValue));
    }
    return vertices;
}

void FeedbackTracer::RenderOpenGLWithinParentContext()
{
    VelmoraContext* context = GetContext();
    if (mHistory.empty() || context == nullptr)
        return;
    const auto& gl = GL();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    gl.Ortho(0.0, w, 0.0, h, -w, w);
    const auto now = std::chrono::steady_clock::now();
    mElapsed += std::chrono::duration<float>(now - mLastFrame).count();
    mLastFrame = now;
    const float time = mElapsed + mPhase;
    const float t = Thickness();
    const float thickness = std::max(0.8f * t, 1.0f);
    const float glow = mGlowSize * GetScale() * 0.6f;
    mVertices = ComputeVertices();
    const auto count = static_cast<int>(mVertices.size() / 2);
    // Each chunk of the shader's upload may read past its start: zeros follow the pairs.
    mVertices.resize(mVertices.size() + 128, 0.0f);
    LoadOpenGLShaderProgram(*context, "common/FeedbackTracer");
    const unsigned int program = GetShaderProgramId(*context, "common/FeedbackTracer");
    if (program != 0)
        OpenGLGraphicalUtility::FillPath(
            mVertices, count, static_cast<int>(std::trunc(std::max(glow, t))), {0.0f, 0.0f, w, h},
            [&](unsigned int inProgram)
            {
                const auto uniform = [&](const char* inName) { return gl.GetUniformLocation(inProgram, inName); };
                gl.Uniform1f(uniform("time"), time);
                gl.Uniform1f(uniform("thickness"), thickness);
                gl.Uniform1f(uniform("glow_size"), glow);
                gl.Uniform1i(uniform("white_right"), mPretty ? 1 : 0);
                gl.Uniform1i(uniform("curve_gradient_opacity"), mPrettyDoubleGradient ? 1 : 0);
                gl.Uniform1i(uniform("fill_with_alpha"), mWithAlpha ? 1 : 0);
                gl.Uniform1i(uniform("fill_gradient_opacity"), mWithAlphaDoubleGradient ? 1 : 0);
                gl.Uniform1i(uniform("pulse"), mPulse ? 1 : 0);
                gl.Uniform1i(uniform("bipolar"), mBipolar ? 1 : 0);
                gl.Uniform4f(uniform("color"), mFeedbackColour.getFloatRed(), mFeedbackColour.getFloatGreen(),
                             mFeedbackColour.getFloatBlue(), mFeedbackColour.getFloatAlpha());
            },
            program);
    LoadOpenGLShaderProgram(*context, "common/Default");
}

void FeedbackTracer::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto scaled = [](juce::Colour inColour, float inFactor)
    {
        return inColour.withAlpha(
            static_cast<uint8_t>(std::min(255.0f, RoundHalfAway(static_cast<float>(inColour.getAlpha()) * inFactor))));
    };
    const uint64_t c = DrawnGridCount(mColumns, w - 2.0f);
    juce::Colour last = mGridColour;
    for (uint64_t i = 0; i <= c; ++i)
    {
        last = scaled(mGridColour, GridColumnWeight(c, i));
        ioGraphics.setColour(last);
        ioGraphics.drawRect(static_cast<float>(i) * (w - 2.0f) / static_cast<float>(c) + 1.0f, 1.0f, 2.0f, h - 2.0f,
                            1.0f);
    }
    ioGraphics.setColour(last);
    ioGraphics.drawRect(1.0f, 1.0f, w - 2.0f, 2.0f, 1.0f);
    ioGraphics.drawRect(1.0f, h - 1.0f, w - 2.0f, 2.0f, 1.0f);
    const uint64_t r = DrawnGridCount(mRows, h - 2.0f);
    ioGraphics.setColour(scaled(mGridColour, 0.35f));
    for (uint64_t j = 1; j < r; ++j)
        ioGraphics.drawRect(1.0f, static_cast<float>(j) * (h - 2.0f) / static_cast<float>(r) + 1.0f, w - 2.0f, 2.0f,
                            1.0f);
    const float t = Thickness();
    const auto line = [&](juce::Colour inColour, float inF)
    {
        // A thickness of half the width or more leaves a line no room (as for a tracer given its
        // width only after it was built, whose thickness never became a fraction of it).
        if (!(w - 2.0f * t > 0.0f))
            return;
        if (mGraduationGradient)
        {
            juce::ColourGradient gradient(inColour.withAlpha(uint8_t{0}), t, 0.0f, inColour.withAlpha(uint8_t{0}),
                                          w - t, 0.0f, false);
            gradient.addColour(0.5, inColour);
            ioGraphics.setGradientFill(gradient);
        }
        else
            ioGraphics.setColour(inColour);
        ioGraphics.fillRect(t, std::round(inF * (h - 2.0f * t) + 0.75f * t), w - 2.0f * t, std::ceil(t / 2.0f));
    };
    if (mGraduationColour.getAlpha() != 0)
    {
        const juce::Colour colour = scaled(mGraduationColour, mShowFeedback ? 1.0f : 0.1f);
        for (const float f :
             mBipolar ? std::vector<float>{1.0f, 0.75f, 0.25f, 0.0f} : std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f})
            line(colour, f);
    }
    const juce::Colour centre = mCentreColour == juce::Colour(0x00ffffffu) ? mGraduationColour : mCentreColour;
    line(scaled(centre, mShowFeedback ? 1.0f : 0.5f), mBipolar ? 0.5f : 1.0f);
}

} // namespace Velmora::JuceVelmoraLib
