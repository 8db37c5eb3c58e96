#include "jucevelmoralib/src/widgets/envelopes/IMultiPointEnvelopeEditor.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/envelopes/IMultiPointEnvelopeEditor.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr float kStepTension = 1000.0f;

float Clamp01(float inValue) noexcept
{
    return std::clamp(inValue, 0.0f, 1.0f);
}

} // namespace

// ---- The bend handle ----

IMultiPointEnvelopeEditor::BendableSegment::BendableSegment(const std::string& inName,
                                                            IMultiPointEnvelopeEditor* inOwner, int inIndex)
    : SmartComponent(inName), mOwner(inOwner), mIndex(inIndex)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setBounds(0, 0, kHandleBaseWidth, kHandleBaseHeight);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    inEvent.source.enableUnboundedMouseMovement(true, false);
    mLastDragOffset = JuceVelmoraLib::BendableSegment::DragOffsetOf(inEvent);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const float offset = JuceVelmoraLib::BendableSegment::DragOffsetOf(inEvent);
    float delta = (mLastDragOffset - offset) / (IsPopupMenuClick(inEvent.mods) ? 500.0f : 50.0f);
    mLastDragOffset = offset;
    const DraggablePoint* from = mOwner->PointAt(mIndex);
    const DraggablePoint* to = mOwner->PointAt(mIndex + 1);
    if ((from != nullptr ? from->getY() : 0) < (to != nullptr ? to->getY() : 0))
        delta = -delta;
    const float k = mTension;
    const float bent = k < 0.0f ? -std::expm1(std::log(1.0f - k) + delta) : std::expm1(std::log(1.0f + k) - delta);
    mTension = std::clamp(bent, -mOwner->mMaxTension, mOwner->mMaxTension);
    mOwner->UpdateCurveFromSegment(mIndex);
    mOwner->PlaceSegmentHandle(mIndex);
    if (!mOwner->mSetValueOnMouseUp)
        mOwner->WriteSegmentCurve(mIndex);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    inEvent.source.enableUnboundedMouseMovement(false, false);
    WarpMouseCursor(inEvent, localPointToGlobal(juce::Point<int>(getWidth() / 2, getHeight() / 2)), true);
    if (mOwner->mSetValueOnMouseUp)
        mOwner->WriteSegmentCurve(mIndex);
}

void IMultiPointEnvelopeEditor::BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    mTension = std::clamp(0.0f, -mOwner->mMaxTension, mOwner->mMaxTension);
    mOwner->UpdateCurveFromSegment(mIndex);
    mOwner->PlaceSegmentHandle(mIndex);
    mOwner->WriteSegmentCurve(mIndex);
    mOwner->UpdateCurvePath();
}

void IMultiPointEnvelopeEditor::BendableSegment::PaintBackground(juce::Graphics& ioGraphics)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float g = 0.30769232f * w;
    const float left = 0.19999999f * w;
    juce::Path shape;
    shape.addTriangle(0.5f * w, 0.0f, 0.8f * w, (h - g) / 2.0f, left, (h - g) / 2.0f);
    shape.addTriangle(left, (h + g) / 2.0f, 0.8f * w, (h + g) / 2.0f, 0.5f * w, h);
    const juce::Colour base = mOwner->mSegmentColour;
    const auto lighten = [](uint8_t inChannel)
    { return static_cast<uint8_t>(static_cast<int>(255.0f - static_cast<float>(255 - inChannel) * 0.71428573f)); };
    const uint8_t alpha = isMouseOverOrDragging() ? base.getAlpha() : uint8_t{0x80};
    ioGraphics.setColour(
        juce::Colour(lighten(base.getRed()), lighten(base.getGreen()), lighten(base.getBlue()), alpha));
    ioGraphics.fillPath(shape);
}

// ---- The model ----

IMultiPointEnvelopeEditor::IMultiPointEnvelopeEditor(const std::string& inName) : SmartComponent(inName)
{
    RegisterSignal("PointMoved", DeclarativeUI::e_void_int, &mPointMovedSignal);
}

IMultiPointEnvelopeEditor::~IMultiPointEnvelopeEditor()
{
    DestroyChildren();
}

void IMultiPointEnvelopeEditor::DestroyChildren()
{
    for (auto& segment : mSegments)
        removeChildComponent(segment.get());
    for (auto& marker : mRandomnessMarkers)
        removeChildComponent(marker.get());
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    mPoints.clear();
    mRandomnessMarkers.clear();
    mSegments.clear();
}

int IMultiPointEnvelopeEditor::PointSide() const
{
    return static_cast<int>(static_cast<float>(kPointBaseSize) * GetScale() * mWidgetsScale);
}

int IMultiPointEnvelopeEditor::HandleWidth() const
{
    return static_cast<int>(static_cast<float>(kHandleBaseWidth) * GetScale() * mWidgetsScale);
}

int IMultiPointEnvelopeEditor::HandleHeight() const
{
    return static_cast<int>(static_cast<float>(kHandleBaseHeight) * GetScale() * mWidgetsScale);
}

float IMultiPointEnvelopeEditor::BaseLine() const
{
    const float h = static_cast<float>(getHeight());
    if (mBipolar)
        return h / 2.0f;
    if (mFillBottom)
        return h;
    return h - static_cast<float>(PointSide() / 2);
}

DraggablePoint* IMultiPointEnvelopeEditor::PointAt(int inIndex) const
{
    return inIndex >= 0 && inIndex < static_cast<int>(mPoints.size()) ? mPoints[static_cast<size_t>(inIndex)].get()
                                                                      : nullptr;
}

IMultiPointEnvelopeEditor::BendableSegment* IMultiPointEnvelopeEditor::SegmentAt(int inIndex) const
{
    return inIndex >= 0 && inIndex < static_cast<int>(mSegments.size()) ? mSegments[static_cast<size_t>(inIndex)].get()
                                                                        : nullptr;
}

RandomnessMarker* IMultiPointEnvelopeEditor::MarkerAt(int inIndex) const
{
    return inIndex >= 0 && inIndex < static_cast<int>(mRandomnessMarkers.size())
               ? mRandomnessMarkers[static_cast<size_t>(inIndex)].get()
               : nullptr;
}

juce::Point<int> IMultiPointEnvelopeEditor::CentreOf(int inIndex) const
{
    const DraggablePoint* point = PointAt(inIndex);
    return point != nullptr ? point->GetCentre() : juce::Point<int>(-1, -1);
}

float IMultiPointEnvelopeEditor::CurveOfTension(float inTension) const noexcept
{
    return mMaxTension == 0.0f ? 0.0f : (mMaxTension + inTension) / (2.0f * mMaxTension);
}

float IMultiPointEnvelopeEditor::TensionOfCurve(float inCurve) const noexcept
{
    return std::clamp((2.0f * inCurve - 1.0f) * mMaxTension, -mMaxTension, mMaxTension);
}

float IMultiPointEnvelopeEditor::DrawnHeight(float inY) const noexcept
{
    const float h = static_cast<float>(getHeight());
    if (mBipolar)
        return h / 2.0f + (inY - h / 2.0f) * mDisplayLevel;
    if (mDisplayLevel >= 0.0f)
        return h + (inY - h) * mDisplayLevel;
    return h + inY * mDisplayLevel;
}

float IMultiPointEnvelopeEditor::SegmentShape(float inX0, float inY0, float inX1, float inY1, float inTension,
                                              float inX) noexcept
{
    if (inX1 == inX0)
        return (inY0 + inY1) / 2.0f;
    if (std::abs(inTension) >= kStepTension)
        return inTension > 0.0f ? inY0 : inY1;
    if (inTension == 0.0f)
        return inY0 + (inY1 - inY0) * (inX - inX0) / (inX1 - inX0);
    float a = inY0;
    float b = inY1;
    float k = inTension;
    float u = inX;
    if (inTension > 0.0f)
    {
        a = inY1;
        b = inY0;
        k = -inTension;
        u = inX0 + inX1 - inX;
    }
    const float f = a + (b - a) * std::expm1(k * (u - inX0) / (inX1 - inX0)) / std::expm1(k);
    return std::clamp(f, std::min(inY0, inY1), std::max(inY0, inY1));
}

void IMultiPointEnvelopeEditor::AddEnvelopeListener(EnvelopeListener* inListener)
{
    if (inListener != nullptr &&
        std::find(mEnvelopeListeners.begin(), mEnvelopeListeners.end(), inListener) == mEnvelopeListeners.end())
        mEnvelopeListeners.push_back(inListener);
}

void IMultiPointEnvelopeEditor::UpdateCurveFromSegment(int inIndex)
{
    const BendableSegment* segment = SegmentAt(inIndex);
    if (segment == nullptr || inIndex >= static_cast<int>(mCurves.size()))
        return;
    mCurves[static_cast<size_t>(inIndex)] = CurveOfTension(segment->mTension);
}

void IMultiPointEnvelopeEditor::PlaceSegmentHandle(int inIndex)
{
    if (inIndex < 0 || inIndex + 1 >= mNumPoints || SegmentAt(inIndex) == nullptr)
    {
        VLOG("gui", CLog::kWarning, "out of bounds dragging");
        return;
    }
    const juce::Point<int> a = CentreOf(inIndex);
    const juce::Point<int> b = CentreOf(inIndex + 1);
    const float xm = static_cast<float>(a.x + b.x) / 2.0f;
    const float y0 = DrawnHeight(static_cast<float>(a.y));
    const float y1 = DrawnHeight(static_cast<float>(b.y));
    const float k = (2.0f * mCurves[static_cast<size_t>(inIndex)] - 1.0f) * mMaxTension;
    const int hh = HandleHeight();
    const int hw = HandleWidth();
    float top = 0.0f;
    if (k == 0.0f)
        top = ((y0 + y1) - static_cast<float>(hh)) / 2.0f;
    else
        top =
            SegmentShape(static_cast<float>(a.x), y0, static_cast<float>(b.x), y1, k, xm) - static_cast<float>(hh / 2);
    BendableSegment& segment = *mSegments[static_cast<size_t>(inIndex)];
    segment.setTopLeftPosition(static_cast<int>(xm - static_cast<float>(hw / 2)), static_cast<int>(top));
    segment.mTension = std::clamp(k, -mMaxTension, mMaxTension);
    UpdateCurvePath();
}

void IMultiPointEnvelopeEditor::EmitPointMoved(int inIndex)
{
    mPointMovedSignal(inIndex);
}

void IMultiPointEnvelopeEditor::UpdatePointPosition(int inIndex)
{
    if (inIndex < 0 || inIndex >= mNumPoints || PointAt(inIndex) == nullptr)
        return;
    const int y = GetPointY(inIndex);
    int x = 0;
    if (inIndex == 0)
        x = 0;
    else if (inIndex == mNumPoints - 1 && mConstrainedLastPoint)
        x = getWidth();
    else
        x = GetPointX(inIndex);
    DraggablePoint& point = *mPoints[static_cast<size_t>(inIndex)];
    const int w = point.getWidth();
    point.setTopLeftPosition(x - w / 2, y - w / 2);
    mPointMovedSignal(inIndex);
    for (EnvelopeListener* listener : mEnvelopeListeners)
        listener->OnPointMoved(&point, inIndex);
    if (RandomnessMarker* marker = mShowRandomness ? MarkerAt(inIndex) : nullptr)
    {
        marker->setTopLeftPosition(x - marker->getWidth() / 2, y - marker->getHeight() / 2);
        marker->mHorizontalAmount = mTimeRandomness[static_cast<size_t>(inIndex)];
        marker->mVerticalAmount = mLevelRandomness[static_cast<size_t>(inIndex)];
        marker->repaint();
    }
    UpdateCurvePath();
}

void IMultiPointEnvelopeEditor::UpdateCurvePath()
{
    const float w = static_cast<float>(getWidth());
    const float base = BaseLine();
    juce::Path path;
    if (mNumPoints > 0 && PointAt(0) != nullptr)
    {
        const juce::Point<int> first = CentreOf(0);
        float lastY = DrawnHeight(static_cast<float>(first.y));
        path.startNewSubPath(-5.0f, base);
        path.lineTo(-5.0f, lastY);
        path.lineTo(static_cast<float>(first.x), lastY);
        for (int i = 0; i + 1 < mNumPoints; ++i)
        {
            const juce::Point<int> a = CentreOf(i);
            const juce::Point<int> b = CentreOf(i + 1);
            if (a.x < 0 || b.x < 0)
                break;
            const float x0 = static_cast<float>(a.x);
            const float x1 = static_cast<float>(b.x);
            const float y0 = DrawnHeight(static_cast<float>(a.y));
            const float y1 = DrawnHeight(static_cast<float>(b.y));
            const BendableSegment* segment = SegmentAt(i);
            const float k = std::clamp(segment != nullptr ? segment->mTension : 0.0f, -mMaxTension, mMaxTension);
            if (!(x0 >= x1 || std::abs(k) < 0.0001f))
            {
                const bool step = std::abs(k) >= kStepTension;
                for (float x = x0;; x += 1.0f)
                {
                    const float y = step ? (k > 0.0f ? y0 : y1) : SegmentShape(x0, y0, x1, y1, k, x);
                    path.lineTo(x + 1.0f, y);
                    if (!(x + 1.0f < x1))
                        break;
                }
            }
            path.lineTo(x1, y1);
            lastY = y1;
        }
        path.lineTo(w + 5.0f, lastY);
        path.lineTo(w + 5.0f, base);
    }
    if (path.toString() == mCurvePath.toString())
        return;
    mCurvePath = path;
    repaint();
}

int IMultiPointEnvelopeEditor::ClampPointX(int inIndex, int inX, bool inRelative)
{
    const int w = getWidth();
    if (inIndex <= 0)
        return 0;
    const int n = mNumPoints;
    int upper = w;
    if (inIndex >= n - 1)
    {
        if (mConstrainedLastPoint)
            return w;
        upper = w;
    }
    else if (inRelative)
    {
        if (mXRelative)
            upper = CentreOf(inIndex).x + w - CentreOf(n - 1).x;
        else
            upper = CentreOf(n - 1).x != w ? w : CentreOf(inIndex + 1).x;
    }
    else
        upper = CentreOf(inIndex + 1).x;
    if (inX >= upper)
        return upper;
    return std::max(inX, CentreOf(inIndex - 1).x);
}

void IMultiPointEnvelopeEditor::MovePoint(int inX, int inY, int inIndex, bool inWrite, bool inRelative)
{
    if (inIndex < 0 || inIndex >= mNumPoints)
        return;
    const auto i = static_cast<size_t>(inIndex);
    const int n = mNumPoints;
    const bool rel = inRelative || mForceRelativeMove;
    const bool clampRelative = rel && (mXRelative || (!mUsingRates && !mConstrainedLastPoint));
    const int x = ClampPointX(inIndex, inX, clampRelative);
    const float t = PixelToTime(x, inIndex - 1);
    const float delta = t - mTimes[i];
    mTimes[i] = t;
    if (inIndex > 0 && !mUsingRates && !mXRelative)
        mTimes[i] = std::max(mTimes[i], mTimes[i - 1]);
    if (!rel && mXRelative && inIndex < n - 1)
    {
        mTimes[i + 1] -= delta;
        WritePoint(inIndex + 1);
    }
    const int y = ClampPointY(inIndex, inY);
    mLevels[i] = mWithLevel ? Clamp01(PixelToLevel(y)) : 0.5f;
    UpdatePointPosition(inIndex);
    EmitPointMoved(inIndex);
    if (rel)
    {
        if (mXRelative)
        {
            PlaceFrom(inIndex);
            for (int j = inIndex; j < n; ++j)
                EmitPointMoved(j);
        }
        else if (!mUsingRates && !mConstrainedLastPoint && inIndex > 0 && CentreOf(inIndex - 1).x < CentreOf(inIndex).x)
        {
            for (int j = inIndex + 1; j < n; ++j)
            {
                const auto k = static_cast<size_t>(j);
                mTimes[k] = std::max(std::min(mTimes[k] + delta, 1.0f), mTimes[k - 1]);
                WritePoint(j);
                EmitPointMoved(j);
            }
            PlaceFrom(inIndex);
        }
    }
    if (inWrite)
        WritePoint(inIndex);
}

std::unique_ptr<DraggablePoint> IMultiPointEnvelopeEditor::MakePoint(int inIndex, juce::Point<int> inCentre)
{
    auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(inIndex), this, inIndex, inCentre, 26);
    const int side = PointSide();
    point->setSize(side, side);
    point->ApplyStyle(mPointStyle);
    point->setEnabled(mEditable);
    addAndMakeVisible(*point);
    return point;
}

std::unique_ptr<RandomnessMarker> IMultiPointEnvelopeEditor::MakeMarker(int inIndex)
{
    auto marker = std::make_unique<RandomnessMarker>("RandMarker " + std::to_string(inIndex), inIndex);
    marker->setSize(getWidth() / 4, getHeight() / 2);
    marker->mPointSize = PointSide();
    marker->mColour = mSegmentColour;
    addAndMakeVisible(*marker);
    return marker;
}

int IMultiPointEnvelopeEditor::InsertPoint(int inX, int inY, float inCurveBefore, float inCurveAfter, bool inCommit)
{
    if (mNumPoints >= mMaxPoints)
        return -1;
    const int y = mWithLevel ? inY : getHeight() / 2;
    int p = mNumPoints;
    for (int j = 0; j < mNumPoints; ++j)
        if (CentreOf(j).x > inX)
        {
            p = j;
            break;
        }
    ++mNumPoints;
    const int n = mNumPoints;
    mPoints.push_back(MakePoint(n - 1, {inX, y}));
    if (mShowRandomness)
        mRandomnessMarkers.push_back(MakeMarker(n - 1));
    if (n > 1)
    {
        std::unique_ptr<BendableSegment> segment = CreateSegment("Segment " + std::to_string(n - 2), n - 2);
        segment->setSize(HandleWidth(), HandleHeight());
        segment->setEnabled(mEditable);
        addAndMakeVisible(*segment);
        segment->toBack();
        mSegments.push_back(std::move(segment));
    }
    for (int j = n - 1; j > p; --j)
    {
        const auto k = static_cast<size_t>(j);
        mTimes[k] = mTimes[k - 1];
        mLevels[k] = mLevels[k - 1];
        mTimeRandomness[k] = mTimeRandomness[k - 1];
        mLevelRandomness[k] = mLevelRandomness[k - 1];
        if (j >= 2)
            mCurves[k - 1] = mHasCurves ? mCurves[k - 2] : 0.5f;
    }
    const auto at = static_cast<size_t>(p);
    mTimes[at] = PixelToTime(inX, p - 1);
    mLevels[at] = Clamp01(PixelToLevel(y));
    mTimeRandomness[at] = 0.0f;
    mLevelRandomness[at] = 0.0f;
    if (mXRelative && p < n - 1)
        mTimes[at + 1] -= mTimes[at];
    else if (mUsingRates && p < n - 1)
        mTimes[at + 1] = Clamp01((1.0f - mTimes[at]) + mTimes[at + 1]);
    if (p >= 1 && p <= mMaxPoints - 1)
        mCurves[at - 1] = inCurveBefore;
    if (p < mMaxPoints - 1)
        mCurves[at] = inCurveAfter;
    for (EnvelopeListener* listener : mEnvelopeListeners)
        listener->OnPointAdded(p);
    PlaceFrom(p - 1);
    if (inCommit)
        CommitPointAdded(p);
    return p;
}

void IMultiPointEnvelopeEditor::RemovePoint(int inIndex, bool inCommit)
{
    const int n = mNumPoints;
    if (n <= mMinPoints || inIndex < 0 || inIndex > n - 1)
        return;
    if (inIndex == n - 1 && (mConstrainedLastPoint || !CanRemoveLastPoint()))
        return;
    bool refused = false;
    for (EnvelopeListener* listener : mEnvelopeListeners)
        refused = !listener->OnPointRemoving(inIndex) || refused;
    if (refused)
        return;
    const auto i = static_cast<size_t>(inIndex);
    if (mXRelative && inIndex < n - 1)
        mTimes[i + 1] += mTimes[i];
    else if (mUsingRates && inIndex < n - 1)
        mTimes[i + 1] = Clamp01(mTimes[i + 1] - 1.0f + mTimes[i]);
    for (int j = inIndex; j + 1 < n; ++j)
    {
        const auto k = static_cast<size_t>(j);
        mTimes[k] = mTimes[k + 1];
        mLevels[k] = mLevels[k + 1];
        mTimeRandomness[k] = mTimeRandomness[k + 1];
        mLevelRandomness[k] = mLevelRandomness[k + 1];
    }
    for (int j = inIndex; j + 2 < n; ++j)
        mCurves[static_cast<size_t>(j)] = mCurves[static_cast<size_t>(j + 1)];
    removeChildComponent(mPoints.back().get());
    if (!mSegments.empty())
        removeChildComponent(mSegments.back().get());
    if (mShowRandomness && !mRandomnessMarkers.empty())
        removeChildComponent(mRandomnessMarkers.back().get());
    --mNumPoints;
    mPoints.pop_back();
    if (!mSegments.empty())
        mSegments.pop_back();
    if (mShowRandomness && !mRandomnessMarkers.empty())
        mRandomnessMarkers.pop_back();
    PlaceFrom(inIndex - 1);
    if (inIndex > 0)
        SelectPoint(inIndex - 1, true);
    if (inCommit)
        CommitPointRemoved(inIndex);
}

void IMultiPointEnvelopeEditor::SetNumPoints(int inCount)
{
    const int count = std::clamp(inCount, mMinPoints, mMaxPoints);
    if (count == mNumPoints)
        return;
    const float m = static_cast<float>(kPointBaseSize) * GetScale() * mWidgetsScale;
    const int l = static_cast<int>(m) / 2;
    const int u = getHeight() - 2 * l;
    const float w = static_cast<float>(getWidth());
    if (count > mNumPoints)
    {
        float next = 0.5f;
        const int first = mNumPoints;
        for (int j = first; j < count; ++j)
        {
            const float previous = j == 0 ? 0.5f : j == first ? ReadSegmentCurve(j - 1) : next;
            next = j < mMaxPoints - 1 ? ReadSegmentCurve(j) : 0.5f;
            InsertPoint(static_cast<int>(ReadPointTime(j) * w),
                        static_cast<int>((1.0f - ReadPointLevel(j)) * static_cast<float>(u) + static_cast<float>(l)),
                        previous, next, false);
        }
    }
    else
    {
        while (mNumPoints > count)
        {
            const int before = mNumPoints;
            RemovePoint(mNumPoints - 2, false);
            if (mNumPoints == before)
                break;
        }
    }
    for (int j = 0; j < mNumPoints; ++j)
    {
        const auto k = static_cast<size_t>(j);
        mTimes[k] = ReadPointTime(j);
        mLevels[k] = ReadPointLevel(j);
        mTimeRandomness[k] = ReadPointTimeRandomness(j);
        mLevelRandomness[k] = ReadPointLevelRandomness(j);
        DraggablePoint& point = *mPoints[k];
        const int half = point.getWidth() / 2;
        point.setTopLeftPosition(static_cast<int>(mTimes[k] * w) - half,
                                 static_cast<int>((1.0f - mLevels[k]) * static_cast<float>(u) + static_cast<float>(l)) -
                                     half);
        if (j < mMaxPoints - 1)
            mCurves[k] = ReadSegmentCurve(j);
    }
    PlaceFrom(0);
}

void IMultiPointEnvelopeEditor::RebuildPoints(bool inWriteLastPoint)
{
    if (!mInitialised)
        return;
    // The storage may report any count: the arrays hold max-points entries.
    const int n = std::clamp(ReadNumPoints(), mMinPoints, mMaxPoints);
    DestroyChildren();
    mNumPoints = n;
    for (int j = 0; j < n; ++j)
    {
        const auto k = static_cast<size_t>(j);
        mPoints.push_back(MakePoint(j, {0, 0}));
        mTimeRandomness[k] = ReadPointTimeRandomness(j);
        mLevelRandomness[k] = ReadPointLevelRandomness(j);
        if (mShowRandomness)
            mRandomnessMarkers.push_back(MakeMarker(j));
        mLevels[k] = ReadPointLevel(j);
        mTimes[k] = j == n - 1 && mConstrainedLastPoint ? 1.0f : ReadPointTime(j);
    }
    for (int j = 0; j + 1 < n; ++j)
    {
        std::unique_ptr<BendableSegment> segment = CreateSegment("Segment " + std::to_string(j), j);
        segment->setSize(HandleWidth(), HandleHeight());
        segment->mTension = 0.0f;
        segment->setEnabled(mEditable);
        addAndMakeVisible(*segment);
        segment->toBack();
        mSegments.push_back(std::move(segment));
        mCurves[static_cast<size_t>(j)] = ReadSegmentCurve(j);
    }
    if (inWriteLastPoint && mConstrainedLastPoint)
        WritePoint(n - 1);
    SelectPoint(0, false);
    PlaceFrom(0);
}

void IMultiPointEnvelopeEditor::WritePointsFrom(int inIndex)
{
    if (inIndex > 0)
        WriteSegmentCurve(inIndex - 1);
    for (int j = inIndex; j < mNumPoints - 1; ++j)
    {
        WritePoint(j);
        WriteSegmentCurve(j);
        WritePointRandomness(j);
    }
    WritePoint(mNumPoints - 1);
    WritePointRandomness(mNumPoints - 1);
}

void IMultiPointEnvelopeEditor::CommitPointAdded(int inIndex)
{
    WriteAddedPoint(inIndex);
    WriteNumPoints();
    WritePointsFrom(inIndex);
}

void IMultiPointEnvelopeEditor::CommitPointRemoved(int inIndex)
{
    WriteRemovedPoint(inIndex);
    WriteNumPoints();
    WritePointsFrom(inIndex);
}

void IMultiPointEnvelopeEditor::SetBipolar(bool inOn)
{
    if (inOn == mBipolar)
        return;
    mBipolar = inOn;
    UpdateCurvePath();
}

std::unique_ptr<IMultiPointEnvelopeEditor::BendableSegment> IMultiPointEnvelopeEditor::CreateSegment(
    const std::string& inName, int inIndex)
{
    return std::make_unique<BendableSegment>(inName, this, inIndex);
}

void IMultiPointEnvelopeEditor::SelectPoint(int inIndex, bool)
{
    if (inIndex < 0 || inIndex >= mNumPoints || PointAt(inIndex) == nullptr)
        return;
    if (DraggablePoint* previous = PointAt(mSelectedPointIndex))
        previous->SetPointSelected(false);
    if (RandomnessMarker* marker = mShowRandomness ? MarkerAt(mSelectedPointIndex) : nullptr)
    {
        marker->mHighlighted = false;
        marker->repaint();
    }
    mSelectedPointIndex = inIndex;
    PointAt(inIndex)->SetPointSelected(true);
    if (RandomnessMarker* marker = mShowRandomness ? MarkerAt(inIndex) : nullptr)
    {
        marker->mHighlighted = true;
        marker->repaint();
    }
}

void IMultiPointEnvelopeEditor::InitFromXML(const DeclarativeUI::SParameterAttribute&,
                                            const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    DraggablePoint::ReadStyleAttributes(*this, &inNode, ioShared);
    const JuceVelmoraLib::AttributeReader read(&inNode, ioShared);
    if (!read.Has("segment-color"))
        VELMORA_THROW_FILE("Attribute (segment-color) required not defined");
    mSegmentColour = read.Colour("segment-color", mSegmentColour);
    mBipolarLineColour = read.Colour("bipolar-line-color", mSegmentColour);
    mSegmentThickness = read.Number("segment-thickness", mSegmentThickness);
    mAlphaMultiplier = read.Number("alpha-multiplier", mAlphaMultiplier);
    mFillAlpha = 0.3f * mAlphaMultiplier;
    if (!read.Has("max-points"))
        VELMORA_THROW_FILE("Attribute (max-points) required not defined");
    mMaxPoints = read.Integer("max-points", mMaxPoints);
    mMinPoints = read.Integer("min-points", mMinPoints);
    // Every operation needs a segment and arrays that hold the fewest points.
    if (mMaxPoints < 2)
        VELMORA_THROW_FILE("[MSEG] " + getName().toStdString() + ": max-points must be at least 2");
    if (mMinPoints < 1 || mMinPoints > mMaxPoints)
        VELMORA_THROW_FILE("[MSEG] " + getName().toStdString() + ": min-points must lie between 1 and max-points");
    mMaxTension = read.Number("max-tension", mMaxTension);
    mConstrainedLastPoint = read.Flag("constrained-last-point", mConstrainedLastPoint);
    mDrawAlpha = read.Flag("draw-alpha", mDrawAlpha);
    if (mDrawAlpha)
        mPrettyAlpha = read.Flag("pretty-alpha", mPrettyAlpha);
    mDrawGlow = read.Flag("draw-glow", mDrawGlow);
    mFillBottom = read.Flag("fill-bottom", mFillBottom);
    mBipolar = read.Flag("bipolar", mBipolar);
    // A plain decimal as written (no constants), as atof reads it: a constant name gives 0.
    mWidgetsScale = read.AtoNumber<float>("widgets-scale", mWidgetsScale);
    mSetValueOnMouseUp = read.Flag("set-value-on-mouse-up", false);
    mWithLevel = !read.Flag("without-level", !mWithLevel);
    mUsingRates = read.Flag("using-rates", mUsingRates);
    mInvertedRates = read.Flag("inverted-rates", mInvertedRates);
    mXRelative = read.Flag("x-relative", mXRelative);
    mForceRelativeMove = read.Flag("force-relative-move", mForceRelativeMove);
    const auto size = static_cast<size_t>(mMaxPoints);
    mTimes.assign(size, 0.0f);
    mLevels.assign(size, 0.0f);
    mTimeRandomness.assign(size, 0.0f);
    mLevelRandomness.assign(size, 0.0f);
    mCurves.assign(size - 1, 0.0f);
    mPoints.reserve(size);
    mInitialised = true;
}

// ---- Layout, mouse and painting ----

void IMultiPointEnvelopeEditor::InitAfterBuild()
{
    mReferenceHeight = getHeight();
    RebuildPoints(false);
}

void IMultiPointEnvelopeEditor::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const int side = PointSide();
    for (auto& point : mPoints)
        point->setSize(side, side);
    for (auto& segment : mSegments)
        segment->setSize(HandleWidth(), HandleHeight());
    if (mShowRandomness)
        for (auto& marker : mRandomnessMarkers)
        {
            marker->setSize(getWidth() / 4, getHeight() / 2);
            marker->mPointSize = side;
            marker->repaint();
        }
    PlaceFrom(0);
}

void IMultiPointEnvelopeEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    SmartComponent::mouseDown(inEvent);
    if (!mEditable || !inEvent.mods.isLeftButtonDown() || mNumPoints >= mMaxPoints || !mInitialised)
        return;
    float curve = 0.5f;
    for (int j = 0; j < mNumPoints; ++j)
        if (CentreOf(j).x > inEvent.x)
        {
            if (j > 0)
                curve = mCurves[static_cast<size_t>(j - 1)];
            break;
        }
    const int p = InsertPoint(inEvent.x, inEvent.y, curve, 0.5f, true);
    mDraggedPointIndex = p;
    SelectPoint(p, true);
    if (DraggablePoint* point = PointAt(p))
        point->mouseDown(inEvent.getEventRelativeTo(point));
}

void IMultiPointEnvelopeEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    SmartComponent::mouseDrag(inEvent);
    if (DraggablePoint* point = PointAt(mDraggedPointIndex))
        point->mouseDrag(inEvent.getEventRelativeTo(point));
}

void IMultiPointEnvelopeEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!isEnabled() && !IsReactingToMouseWhenDisabled())
        return;
    SmartComponent::mouseUp(inEvent);
    if (!mEditable)
        return;
    if (DraggablePoint* point = PointAt(mDraggedPointIndex))
        point->mouseUp(inEvent.getEventRelativeTo(point));
    mDraggedPointIndex = -1;
}

void IMultiPointEnvelopeEditor::NotifyListeners(MouseNotification inNotification, const juce::MouseEvent& inEvent)
{
    // A copy: a listener may remove itself.
    const auto listeners = GetListeners();
    for (DeclarativeUI::ISmartComponentListener* listener : listeners)
        (listener->*inNotification)(this, inEvent);
}

void IMultiPointEnvelopeEditor::PlaceFrom(int inIndex)
{
    for (int j = std::max(inIndex, 0); j < mNumPoints; ++j)
        UpdatePointPosition(j);
    for (int j = std::max(inIndex, 0); j + 1 < mNumPoints; ++j)
        PlaceSegmentHandle(j);
}

void IMultiPointEnvelopeEditor::PointPressed(DraggablePoint&, int inIndex, juce::Point<int>,
                                             const juce::MouseEvent& inEvent)
{
    mSavedSelectedIndex = inIndex;
    if (inIndex > 0 && inIndex < mNumPoints && IsPopupMenuClick(inEvent.mods))
        mRemoveOnRelease = true;
}

void IMultiPointEnvelopeEditor::PointDragged(DraggablePoint&, int inIndex, juce::Point<int> inCentre,
                                             const juce::MouseEvent& inEvent)
{
    MovePoint(inCentre.x, inCentre.y, inIndex, !mSetValueOnMouseUp, inEvent.mods.isShiftDown());
    // The scrolling action's record, not the editor's own: that one names only a point pressed on the background.
    mDraggedPointX = GetPointX(inIndex);
    IMouseBoundsScrollComp::mDraggedPointIndex = inIndex;
    mLastDragEvent = std::make_unique<juce::MouseEvent>(inEvent);
    NotifyListeners(&DeclarativeUI::ISmartComponentListener::onSmartComponentMouseDrag, inEvent);
}

void IMultiPointEnvelopeEditor::PointReleased(DraggablePoint&, int inIndex, juce::Point<int>,
                                              const juce::MouseEvent& inEvent)
{
    if (mSetValueOnMouseUp)
        WritePoint(inIndex);
    if (mRemoveOnRelease)
    {
        RemovePoint(inIndex, true);
        mRemoveOnRelease = false;
    }
    NotifyListeners(&DeclarativeUI::ISmartComponentListener::onSmartComponentMouseUp, inEvent);
}

void IMultiPointEnvelopeEditor::PointEntered(DraggablePoint&, int inIndex, const juce::MouseEvent&)
{
    mSavedSelectedIndex = mSelectedPointIndex;
    SelectPoint(inIndex, true);
}

void IMultiPointEnvelopeEditor::PointExited(DraggablePoint&, int, const juce::MouseEvent&)
{
    SelectPoint(mSavedSelectedIndex, true);
}

void IMultiPointEnvelopeEditor::PointDoubleClicked(DraggablePoint&, int inIndex, const juce::MouseEvent&)
{
    if (inIndex < 0 || inIndex >= mNumPoints)
        return;
    mLevels[static_cast<size_t>(inIndex)] = !mBipolar && mWithLevel ? 0.0f : 0.5f;
    WritePoint(inIndex);
    UpdatePointPosition(inIndex);
    EmitPointMoved(inIndex);
}

DraggablePoint* IMultiPointEnvelopeEditor::GetPoint(int inIndex)
{
    return inIndex > 0 ? PointAt(inIndex) : nullptr;
}

void IMultiPointEnvelopeEditor::PaintBackground(juce::Graphics& ioGraphics)
{
    PaintEnvelope(ioGraphics);
}

void IMultiPointEnvelopeEditor::PaintEnvelope(juce::Graphics& ioGraphics)
{
    if (mPoints.empty())
        return;
    const int width = getWidth();
    const int height = getHeight();
    const float v = mReferenceHeight > 0 ? static_cast<float>(height) / static_cast<float>(mReferenceHeight) : 1.0f;
    const float t = mSegmentThickness * v;
    if (mBipolar && width > 0)
    {
        juce::Colour line = mBipolarLineColour;
        if (mPrettyAlpha)
            line = GetCurrentDrawable()->GetBorderPart().GetColour().withAlpha(uint8_t{0x33});
        ioGraphics.setColour(line);
        ioGraphics.fillRect(0, height / 2, width, 1);
    }
    // The cached outline is clipped by the context; samples outside it cost nothing to draw.
    const juce::Path& outline = mCurvePath;
    if (mDrawGlow)
        CSingleton<ALookAndFeel>::GetInstance().StrokePathWithGlow(ioGraphics, outline, mSegmentColour, t, 8.0f * t);
    else
    {
        ioGraphics.setColour(mSegmentColour);
        ioGraphics.strokePath(outline,
                              juce::PathStrokeType(t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    if (!mDrawAlpha)
        return;
    const uint8_t alpha = mFillAlpha <= 0.0f   ? uint8_t{0}
                          : mFillAlpha >= 1.0f ? uint8_t{255}
                                               : static_cast<uint8_t>(RoundHalfAway(255.0f * mFillAlpha));
    const juce::Colour fill = mSegmentColour.withAlpha(alpha);
    if (!mPrettyAlpha)
        ioGraphics.setColour(fill);
    else
    {
        const float h = static_cast<float>(height);
        juce::ColourGradient gradient(fill, 0.0f, 0.0f, fill.withAlpha(uint8_t{0}), 0.0f, mBipolar ? h : 0.9f * h,
                                      false);
        if (mBipolar)
        {
            gradient.clearColours();
            gradient.addColour(0.0, fill);
            gradient.addColour(0.5, fill.withAlpha(uint8_t{0}));
            gradient.addColour(1.0, fill);
        }
        ioGraphics.setGradientFill(gradient);
    }
    ioGraphics.fillPath(outline);
}

} // namespace Velmora::JuceVelmoraLib
