#include "jucevelmoralib/src/widgets/curves/CurveSmallView.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CSingleton.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<CurveEditor> CurveEditor::Create(const XmlNode& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    SCurveEditorAttribute attributes;
    attributes.mColour = read.Colour("color", attributes.mColour);
    // Both as written, as atof reads them: a text that is no number gives 0.
    attributes.mGlowSize = read.AtoNumber("glow-size", attributes.mGlowSize);
    attributes.mAlphaValue = read.AtoNumber("alpha-value", attributes.mAlphaValue);
    auto editor = std::make_unique<CurveEditor>(inName, params.mParamIds, params.mParamNames, attributes,
                                                ioShared.GetParameterControllerGenerator());
    editor->RegisterSlot("SetActive", DeclarativeUI::e_void_int,
                         std::function<void(int)>([editor = editor.get()](int inTool) { editor->mTool = inTool; }));
    editor->RegisterSlot("Undo", DeclarativeUI::e_void_void,
                         std::function<void()>([editor = editor.get()] { editor->Undo(); }));
    editor->RegisterSlot("Redo", DeclarativeUI::e_void_void,
                         std::function<void()>([editor = editor.get()] { editor->Redo(); }));
    return editor;
}

CurveEditor::CurveEditor(std::string inName, const std::vector<uint32_t>& inParamIds,
                         const std::vector<std::string>& inParamNames, SCurveEditorAttribute inAttributes,
                         DeclarativeUI::IParameterControllerGenerator* inGenerator)
    : CurveSmallView(inName, inParamIds, inParamNames, inAttributes.mColour, inGenerator),
      mGlowSize(inAttributes.mGlowSize),
      mAlphaValue(inAttributes.mAlphaValue)
{
    SetPaintsOwnDisabledLook();
    mDrawingEnabled = true;
}

void CurveEditor::InitAfterBuild()
{
    ReadSizes();
    // Opening the editor changes no parameter, and the layout that follows the build may change no size:
    // the curve is read as a change from outside would read it, so the working copy is drawn now, edited
    // by the first stroke and the first step back, which no refresh would record before a pencil stroke.
    UpdateFromParam(mCurveParamId);
    mInitialised = true;
}

void CurveEditor::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (!mInitialised)
        return;
    ReadQuantization();
    UpdateRemanence();
    RebuildPaths();
}

DeclarativeUI::IParameterController* CurveEditor::CurveController()
{
    return mCurveParamId == -1 ? nullptr : &GetParamController(static_cast<uint32_t>(mCurveParamId));
}

int CurveEditor::IndexOf(float inX) const
{
    const int index = static_cast<int>(std::round((inX + 1.0f) * mHalfSpan));
    return std::clamp(index, 0, std::max(mPointCount - 1, 0));
}

void CurveEditor::UpdateFromParam(int inParamId)
{
    ReadQuantization();
    // A change of the curve from outside replaces the working copy; the editor's own refresh and the
    // feedback parameters (remanence, quantization) keep its edits, which an eraser stroke sends only
    // at the release.
    if (inParamId == mCurveParamId || mValues.size() != static_cast<size_t>(mPointCount))
        ReadCurve();
    if (mCurveParamId != -1)
        RebuildPaths();
    UpdateRemanence();
    if (!mStrokeInProgress && !mSkipNextSnapshot)
        PushUndoSnapshot();
    mSkipNextSnapshot = false;
    repaint();
}

void CurveEditor::RebuildPaths()
{
    const int i0 = IndexOf(mSegmentXStart);
    const int i1 = IndexOf(mSegmentXEnd);
    mCurvePath.clear();
    mFillPath.clear();
    mPreviewPath.clear();
    if (!IsCurveParamDataValid() || mValues.size() != static_cast<size_t>(mPointCount))
        return;
    const auto n = static_cast<size_t>(mPointCount);
    mWork.resize(n, 0.0f);
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float dx = width / static_cast<float>(n);
    const auto x = [dx](int inIndex) { return static_cast<float>(inIndex) * dx; };
    const auto y = [this](const std::vector<float>& inSource, int inIndex)
    { return static_cast<float>(HeightOf(inSource[static_cast<size_t>(SampledIndex(inIndex))])); };
    const float middle = static_cast<float>(getHeight() / 2);
    float last = static_cast<float>(HeightOf(mValues[0]));
    mCurvePath.startNewSubPath(0.0f, last);
    mFillPath.startNewSubPath(0.0f, middle);
    for (int j = 0; j <= i0; ++j)
    {
        last = y(mValues, j);
        mCurvePath.lineTo(x(j), last);
        mFillPath.lineTo(x(j), last);
    }
    mPreviewPath.startNewSubPath(x(i0), last);
    if ((mPreviewActive || mTool == BendExponential) && i0 < i1)
        for (int j = i0 + 1; j <= i1 && j < mPointCount; ++j)
        {
            last = y(mWork, j);
            mPreviewPath.lineTo(x(j), last);
            mFillPath.lineTo(x(j), last);
        }
    mCurvePath.startNewSubPath(x(i1), last);
    for (int j = i1 + 1; j < mPointCount; ++j)
    {
        last = y(mValues, j);
        mCurvePath.lineTo(x(j), last);
        mFillPath.lineTo(x(j), last);
    }
    mFillPath.lineTo(width, middle);
    (void)height;
}

void CurveEditor::PushUndoSnapshot()
{
    if (!IsCurveParamDataValid() || mValues.size() != static_cast<size_t>(mPointCount))
        return;
    if (!mUndo.empty() && mUndo.back() == mValues)
        return;
    mUndo.push_back(mValues);
    mRedo.clear();
    mRedo.push_back(mValues);
}

void CurveEditor::SendCurve()
{
    if (mCurveParamId == -1 || mValues.empty())
        return;
    SetDataOf(static_cast<uint32_t>(mCurveParamId), mValues.data(), mValues.size() * sizeof(float), 0);
}

void CurveEditor::RestoreSnapshot(const std::vector<float>& inSnapshot)
{
    mValues = inSnapshot;
    if (mCurveParamId != -1)
        SetDataOf(static_cast<uint32_t>(mCurveParamId), mValues.data(), mValues.size() * sizeof(float), 1);
}

void CurveEditor::Undo()
{
    // A snapshot of another size than the curve's cannot be put back: it is dropped.
    while (mUndo.size() >= 2 && mUndo[mUndo.size() - 2].size() != static_cast<size_t>(mPointCount))
        mUndo.erase(mUndo.end() - 2);
    if (mUndo.size() < 2)
        return;
    mSkipNextSnapshot = true;
    std::vector<float> removed = std::move(mUndo.back());
    mUndo.pop_back();
    RestoreSnapshot(mUndo.back());
    mRedo.push_back(std::move(removed));
}

void CurveEditor::Redo()
{
    while (!mRedo.empty() && mRedo.back().size() != static_cast<size_t>(mPointCount))
        mRedo.pop_back();
    if (mRedo.empty())
        return;
    mSkipNextSnapshot = true;
    std::vector<float> snapshot = std::move(mRedo.back());
    mRedo.pop_back();
    RestoreSnapshot(snapshot);
    mUndo.push_back(std::move(snapshot));
}

juce::Point<float> CurveEditor::Normalised(const juce::MouseEvent& inEvent) const
{
    const float width = static_cast<float>(std::max(getWidth(), 1));
    const float height = static_cast<float>(std::max(getHeight(), 1));
    const float nx = 2.0f * static_cast<float>(inEvent.x) / width - 1.0f;
    const float ny = 1.0f - 2.0f * static_cast<float>(inEvent.y) / height;
    return {std::clamp(nx, -1.0f, 1.0f), std::clamp(ny, -1.0f, 1.0f)};
}

void CurveEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    mLastPoint = mPressPoint = Normalised(inEvent);
    if (mTool == BendExponential)
        mTool = Exponential;
    if (auto* controller = CurveController())
        controller->BeginEdit();
}

void CurveEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!mDrawingEnabled || !IsCurveParamDataValid() || mValues.size() != static_cast<size_t>(mPointCount))
        return;
    const juce::Point<float> c = Normalised(inEvent);
    if (c.x >= mPressPoint.x)
    {
        mSegmentXStart = mPressPoint.x;
        mSegmentXEnd = c.x;
        mSegmentYStart = mPressPoint.y;
        mSegmentYEnd = c.y;
    }
    else
    {
        mSegmentXStart = c.x;
        mSegmentXEnd = mPressPoint.x;
        mSegmentYStart = c.y;
        mSegmentYEnd = mPressPoint.y;
    }
    ApplyTool(c);
    UpdateFromParam(-1);
    repaint();
}

void CurveEditor::ApplyTool(juce::Point<float> inPointer)
{
    const float h = mHalfSpan;
    mWork.resize(mValues.size(), 0.0f);
    const int i0 = IndexOf(mSegmentXStart);
    const int i1 = IndexOf(mSegmentXEnd);
    const float cy = inPointer.y;
    const auto work = [this](int inIndex) -> float& { return mWork[static_cast<size_t>(inIndex)]; };
    switch (mTool)
    {
    case Pencil:
    {
        mSegmentXStart = mSegmentXEnd = 0.0f;
        if (mLastPoint.x != inPointer.x)
        {
            const bool lastFirst = mLastPoint.x <= inPointer.x;
            const juce::Point<float> p0 = lastFirst ? mLastPoint : inPointer;
            const juce::Point<float> p1 = lastFirst ? inPointer : mLastPoint;
            const int from = IndexOf(p0.x);
            const int to = IndexOf(p1.x);
            for (int i = from; i <= to; ++i)
                mValues[static_cast<size_t>(i)] =
                    p0.y + static_cast<float>(i - from) * (p1.y - p0.y) / (h * (p1.x - p0.x));
        }
        mLastPoint = inPointer;
        SendCurve();
        mStrokeInProgress = true;
        break;
    }
    case StraightLine:
        mPreviewActive = true;
        if (mSegmentXStart != mSegmentXEnd)
            for (int i = i0; i <= i1; ++i)
                work(i) = mSegmentYStart + static_cast<float>(i - i0) * (mSegmentYEnd - mSegmentYStart) /
                                               (h * (mSegmentXEnd - mSegmentXStart));
        break;
    case Exponential:
    {
        mPreviewActive = true;
        const int n = i1 - i0;
        if (n > 0)
            for (int i = i0; i <= i1; ++i)
                work(i) = cy * (1.0f - std::exp(-mCurvature * static_cast<float>(i - i0) / static_cast<float>(n))) /
                          (1.0f - std::exp(-mCurvature));
        break;
    }
    case Sine:
    {
        mPreviewActive = true;
        const int n = i1 - i0;
        if (n > 0)
        {
            const float step = 6.2831855f / static_cast<float>(n);
            for (int k = 0; k <= n; ++k)
                work(i0 + k) = cy * std::sin(static_cast<float>(k) * step);
        }
        break;
    }
    case Noise:
    {
        mPreviewActive = true;
        const float amplitude = cy * 1e-10f;
        for (int i = i0; i <= i1; ++i)
        {
            work(i) = static_cast<float>(mNoiseState) * amplitude + mValues[static_cast<size_t>(i)];
            mNoiseState = static_cast<int32_t>(static_cast<uint32_t>(mNoiseState) * 196314165u + 907633515u);
        }
        break;
    }
    case Square:
    {
        mPreviewActive = true;
        const float middle = static_cast<float>(i0) + static_cast<float>(i1 - i0) * 0.5f;
        for (int i = i0; i <= i1; ++i)
            work(i) = static_cast<float>(i) < middle ? -cy : cy;
        break;
    }
    case Eraser:
        mSegmentXStart = mSegmentXEnd = 0.0f;
        if (mLastPoint.x != inPointer.x)
            for (int i = IndexOf(std::min(mLastPoint.x, inPointer.x));
                 i <= IndexOf(std::max(mLastPoint.x, inPointer.x)); ++i)
                mValues[static_cast<size_t>(i)] = 0.0f;
        mLastPoint = inPointer;
        break;
    default:
        break;
    }
}

void CurveEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    if (mDrawingEnabled && IsCurveParamDataValid() && mValues.size() == static_cast<size_t>(mPointCount))
    {
        mLastSegmentXStart = mSegmentXStart;
        mLastSegmentXEnd = mSegmentXEnd;
        mReleasePoint = Normalised(inEvent);
        const int i0 = IndexOf(mSegmentXStart);
        const int i1 = IndexOf(mSegmentXEnd);
        if (i0 < i1 && mWork.size() == mValues.size())
            std::copy(mWork.begin() + i0 + 1, mWork.begin() + i1 + 1, mValues.begin() + i0 + 1);
        if (mTool == Exponential)
            mTool = BendExponential;
        mSegmentXStart = mSegmentXEnd = 0.0f;
        mPressPoint = {};
        mPreviewActive = false;
        SendCurve();
        PushUndoSnapshot();
        mStrokeInProgress = false;
    }
    if (auto* controller = CurveController())
        controller->EndEdit();
}

void CurveEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    const float s = StrokeScale();
    const juce::PathStrokeType wide(6.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    if (!isEnabled())
    {
        ioGraphics.setColour(mColour.withAlpha(uint8_t{13}));
        ioGraphics.strokePath(mCurvePath, wide);
        ioGraphics.fillPath(mFillPath);
        return;
    }
    auto& look = CSingleton<ALookAndFeel>::GetInstance();
    const float glow = 50.0f * s * mGlowSize;
    look.StrokePathWithGlow(ioGraphics, mCurvePath, mColour, 3.0f * s, glow);
    const float fraction = 0.3f * mAlphaValue;
    const auto alpha = static_cast<uint8_t>(fraction <= 0.0f   ? 0
                                            : fraction >= 1.0f ? 255
                                                               : std::lround(fraction * 255.0f));
    ioGraphics.setColour(mColour.withAlpha(alpha));
    if (!mFillPath.isEmpty())
        ioGraphics.fillPath(mFillPath);
    look.StrokePathWithGlow(ioGraphics, mPreviewPath, mPreviewColour, 3.0f * s, glow);
    ioGraphics.setColour(mLightColour);
    ioGraphics.fillPath(mMarkerPath);
    look.StrokePathWithGlow(ioGraphics, mMarkerPath, mLightColour, 3.0f * s, glow);
    StrokeTrails(ioGraphics, 6.0f * s);
}

} // namespace Velmora::JuceVelmoraLib
