#include "jucevelmoralib/src/widgets/curves/CurveSmallView.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/graphics/CirclePath.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/CurveSmallView.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kParamsCategory = "parameters";

int QuantizationStepsOf(int inIndex)
{
    static constexpr int kSteps[] = {16, 12, 8, 6, 4, 3, 2};
    return inIndex >= 1 && inIndex <= 7 ? kSteps[inIndex - 1] : 0;
}

uint8_t TrackingAlpha(int inAge)
{
    const float fraction = 1.0f - 0.01f * static_cast<float>(inAge);
    if (fraction <= 0.0f)
        return 0;
    if (fraction >= 1.0f)
        return 255;
    return static_cast<uint8_t>(RoundHalfEven(255.0f * fraction));
}

} // namespace

std::unique_ptr<CurveSmallView> CurveSmallView::Create(const XmlNode& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    return std::make_unique<CurveSmallView>(inName, params.mParamIds, params.mParamNames,
                                            read.Colour("color", juce::Colour(0xFFFFFFFFu)),
                                            ioShared.GetParameterControllerGenerator());
}

CurveSmallView::CurveSmallView(const std::string& inName, const std::vector<uint32_t>& inParamIds,
                               const std::vector<std::string>& inParamNames, juce::Colour inColour,
                               DeclarativeUI::IParameterControllerGenerator* inGenerator)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mColour(inColour)
{
    mCurvePath.setUsingNonZeroWinding(true);
    const auto lighten = [](uint8_t inChannel)
    { return static_cast<uint8_t>(255.0f - static_cast<float>(255 - inChannel) * 0.71428573f); };
    mLightColour = juce::Colour(lighten(inColour.getRed()), lighten(inColour.getGreen()), lighten(inColour.getBlue()),
                                inColour.getAlpha());
    for (size_t i = 0; i < inParamIds.size() && i < inParamNames.size(); ++i)
    {
        const auto id = static_cast<int>(inParamIds[i]);
        const std::string& name = inParamNames[i];
        if (name == "Curve")
            mCurveParamId = id;
        else if (name == "Tracking")
            mTrackingParamId = id;
        else if (name == "Remanence")
            mRemanenceParamId = id;
        else if (name == "Quantization")
            mQuantizationParamId = id;
        else if (name == "Active")
            mActiveParamId = id;
        else
            CLog::GetInstance().LogWithLocation(kParamsCategory, CLog::kError, VELMORA_FILE, __LINE__, "CurveSmallView",
                                                "Invalid param name for curve view");
    }
}

void CurveSmallView::InitAfterBuild()
{
    ReadSizes();
    // Nothing refreshes the view when the editor opens: it shows what its parameters hold now.
    CurveSmallView::UpdateFromParam(-1);
}

void CurveSmallView::ReadSizes()
{
    if (mCurveParamId == -1)
        throw CException("Not curve param id for curve-small-view " + getName().toStdString(), "InitAfterBuild",
                         __LINE__);
    mPointCount = static_cast<int>(GetParamController(static_cast<uint32_t>(mCurveParamId)).GetDataValue().mSize / 4);
    mHalfSpan = static_cast<float>(mPointCount - 1) * 0.5f;
    if (mRemanenceParamId != -1)
        mTrailDepth = static_cast<int>(
            static_cast<double>(GetParamController(static_cast<uint32_t>(mRemanenceParamId)).GetDataValue().mSize) *
            0.0078125);
    if (mTrackingParamId != -1)
    {
        mTrackingAges.resize(static_cast<size_t>(std::max(mPointCount, 0)), 0);
        mLastTrackingIndex = 0;
    }
    mReferenceHeight = getHeight();
}

bool CurveSmallView::IsCurveParamDataValid()
{
    if (mCurveParamId == -1)
        return false;
    DeclarativeUI::IParameterController& controller = GetParamController(static_cast<uint32_t>(mCurveParamId));
    const auto data = controller.GetDataValue();
    if (data.mData == nullptr)
    {
        CLog::GetInstance().LogWithLocation(kParamsCategory, CLog::kError, VELMORA_FILE, __LINE__,
                                            "IsCurveParamDataValid", "Data not found for parameter");
        return false;
    }
    if (data.mSize >= 4 && data.mSize / 4 == static_cast<size_t>(mPointCount))
        return true;
    CLog::GetInstance().LogWithLocation(kParamsCategory, CLog::kError, VELMORA_FILE, __LINE__, "IsCurveParamDataValid",
                                        "Data number incorrect", controller.GetName());
    return false;
}

bool CurveSmallView::ReadCurve()
{
    if (!IsCurveParamDataValid())
        return false;
    const auto data = GetParamController(static_cast<uint32_t>(mCurveParamId)).GetDataValue();
    auto values = DecodeCurveBlock(data.mData, data.mSize, static_cast<size_t>(mPointCount));
    if (!values)
        return false;
    mValues = std::move(*values);
    return true;
}

int CurveSmallView::SampledIndex(int inIndex) const
{
    const float step = mQuantizationSteps != 0 ? 48.0f / static_cast<float>(mQuantizationSteps) : 1.0f;
    const int whole = std::max(static_cast<int>(step), 1);
    const int k = static_cast<int>(static_cast<float>(inIndex / whole) * step);
    return std::clamp(k, 0, std::max(static_cast<int>(mValues.size()) - 1, 0));
}

int CurveSmallView::HeightOf(float inValue) const
{
    const float height = static_cast<float>(getHeight());
    return static_cast<int>(std::clamp((0.5f - 0.5f * inValue) * height, 0.0f, height));
}

float CurveSmallView::StrokeScale() const
{
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
}

void CurveSmallView::ReadQuantization()
{
    if (mQuantizationParamId != -1)
        mQuantizationSteps =
            QuantizationStepsOf(GetParamController(static_cast<uint32_t>(mQuantizationParamId)).GetIndex());
}

void CurveSmallView::UpdateFromParam(int /*inParamId*/)
{
    ReadQuantization();
    mCurvePath.clear();
    if (!ReadCurve())
        return;
    const auto y = [this](int inIndex)
    { return static_cast<float>(HeightOf(mValues[static_cast<size_t>(SampledIndex(inIndex))])); };
    mCurvePath.startNewSubPath(0.0f, y(0));
    for (int i = 0; i < mPointCount; ++i)
        mCurvePath.lineTo(static_cast<float>(i), y(i));
    mCurvePath.applyTransform(
        juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(mPointCount), 1.0f));
    UpdateRemanence();
    if (mTrackingParamId != -1)
        UpdateTracking();
    repaint();
}

void CurveSmallView::UpdateTracking()
{
    if (mActiveParamId != -1)
    {
        mActive = GetParamController(static_cast<uint32_t>(mActiveParamId)).GetValue() > 0.0f;
        if (!mActive)
            return;
    }
    const int n = static_cast<int>(mTrackingAges.size());
    if (n == 0)
        return;
    for (int& age : mTrackingAges)
        age = age < 99 ? age + 1 : 100;
    const TrackingPosition position =
        DecodeTracking(GetParamController(static_cast<uint32_t>(mTrackingParamId)).GetValue());
    mTrackingDirection = position.mDirection;
    const int e = position.IndexOn(mHalfSpan, n);
    const int a = std::clamp(mLastTrackingIndex, 0, n - 1);
    const auto clear = [this](int inFrom, int inTo)
    {
        for (int i = inFrom; i <= inTo; ++i)
            mTrackingAges[static_cast<size_t>(i)] = 0;
    };
    if (mTrackingDirection == 0)
        clear(0, n - 1);
    else if (a == e)
        clear(a, a);
    else if (a < e)
    {
        if (mTrackingDirection > 0)
            clear(a, e);
        else
        {
            clear(0, a - 1);
            clear(e, n - 1);
        }
    }
    else if (mTrackingDirection < 0)
        clear(e, a);
    else
    {
        clear(a, n - 1);
        clear(0, e - 1);
    }
    mLastTrackingIndex = e;

    const float width = static_cast<float>(getWidth());
    const auto stop = [this](int inAge) { return mColour.withAlpha(TrackingAlpha(inAge)); };
    const auto& age = mTrackingAges;
    mTrackingGradient = juce::ColourGradient(stop(age.front()), 0.0f, 0.0f, stop(age.back()), width, 0.0f, false);
    const auto at = [n](int inIndex)
    { return static_cast<double>(static_cast<float>(inIndex) / static_cast<float>(n)); };
    const auto walk = [&](int inFirst, int inStep)
    {
        bool run = false;
        int counter = 0;
        for (int j = inFirst; inStep > 0 ? j <= n - 2 : j >= 1; j += inStep)
        {
            const int next = j + inStep;
            const int here = age[static_cast<size_t>(j)];
            const int there = age[static_cast<size_t>(next)];
            if (!run && there < here)
            {
                run = true;
                mTrackingGradient.addColour(at(j), stop(here));
                counter = 0;
            }
            else if (run && counter >= 11 && there < here)
            {
                mTrackingGradient.addColour(at(j), stop(there));
                counter = 0;
            }
            if (there > here)
            {
                mTrackingGradient.addColour(at(j), stop(here));
                mTrackingGradient.addColour(at(next), stop(there));
                run = false;
                counter = 0;
            }
            ++counter;
        }
    };
    if (mTrackingDirection > 0)
        walk(0, 1);
    else if (mTrackingDirection < 0)
        walk(n - 1, -1);
    else
        mTrackingGradient = juce::ColourGradient(mColour.withAlpha(uint8_t{255}), 0.0f, 0.0f,
                                                 mColour.withAlpha(uint8_t{255}), width, 0.0f, false);
}

void CurveSmallView::UpdateRemanence()
{
    if (mRemanenceParamId == -1)
        return;
    mTrailPaths.clear();
    mMarkerPath.clear();
    if (mTrailDepth == 0)
        return;
    const auto data = GetParamController(static_cast<uint32_t>(mRemanenceParamId)).GetDataValue();
    if (data.mData == nullptr)
    {
        CLog::GetInstance().LogWithLocation(kParamsCategory, CLog::kError, VELMORA_FILE, __LINE__, "UpdateRemanence",
                                            "Data not found for parameter", "UpdateRemanence", __LINE__);
        return;
    }
    const auto depth = static_cast<size_t>(mTrailDepth);
    const auto entries = DecodeRemanenceBlock(data.mData, data.mSize, depth, mValues.size());
    if (!entries)
    {
        CLog::GetInstance().LogWithLocation(kParamsCategory, CLog::kError, VELMORA_FILE, __LINE__, "UpdateRemanence",
                                            "Data number incorrect for the remanence of ", getName().toStdString());
        return;
    }
    const float s = StrokeScale();
    const float r = 8.0f * s;
    const float xs = static_cast<float>(getWidth()) / static_cast<float>(std::max(mPointCount, 1));
    const auto y = [this](int inIndex)
    { return static_cast<float>(HeightOf(mValues[static_cast<size_t>(SampledIndex(inIndex))])); };
    mTrailPaths.resize(depth);
    for (size_t voice = 0; voice < kRemanenceVoices; ++voice)
    {
        const int* history = entries->data() + voice * depth;
        int n = history[0];
        if (n <= 0)
            continue;
        mMarkerPath.addPath(CirclePath({static_cast<float>(n) * xs, y(n)}, 2.0f * r));
        for (size_t age = 1; age < depth; ++age)
        {
            const int older = history[age];
            // A damaged entry ends the voice's trail: it names no point of the curve.
            if (older < 0)
                break;
            juce::Path& trail = mTrailPaths[age];
            if (n < older)
                trail.startNewSubPath(static_cast<float>(older), y(older));
            else
            {
                trail.startNewSubPath(static_cast<float>(n), y(n));
                for (int m = n; m >= older; --m)
                    trail.lineTo(static_cast<float>(m), y(m));
            }
            n = older;
        }
    }
    for (juce::Path& trail : mTrailPaths)
        trail.applyTransform(juce::AffineTransform::scale(xs, 1.0f));
}

std::vector<uint8_t> CurveSmallView::TrailAlphas(size_t inCount)
{
    std::vector<uint8_t> alphas;
    float alpha = 255.0f;
    for (size_t i = 0; i < inCount; ++i)
    {
        alphas.push_back(static_cast<uint8_t>(alpha));
        alpha = std::min(255.0f, RoundHalfAway(alpha * 0.8f));
    }
    return alphas;
}

void CurveSmallView::StrokeTrails(juce::Graphics& ioGraphics, float inThickness) const
{
    const std::vector<uint8_t> alphas = TrailAlphas(mTrailPaths.size());
    for (size_t i = 0; i < mTrailPaths.size(); ++i)
    {
        ioGraphics.setColour(mLightColour.withAlpha(alphas[i]));
        ioGraphics.strokePath(mTrailPaths[i], juce::PathStrokeType(inThickness, juce::PathStrokeType::mitered,
                                                                   juce::PathStrokeType::butt));
    }
}

void CurveSmallView::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mRemanenceParamId != -1)
        StrokeTrails(ioGraphics, 1.5f);
    if (mTrackingParamId == -1)
    {
        ioGraphics.setColour(mColour);
        ioGraphics.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
    }
    else if (mActive)
    {
        ioGraphics.setGradientFill(mTrackingGradient);
        ioGraphics.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
    }
}

} // namespace Velmora::JuceVelmoraLib
