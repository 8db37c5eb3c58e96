#include "jucevelmoralib/src/widgets/functions/FunctionPoints.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace {
// 1 / (e^1.5 - 1): the smooth shape's exponent then spans 1 to max-tension + 1.
constexpr float kSmoothFactor = 0.28721693f;
} // namespace

FunctionPoints::FunctionPoints(int32_t inPointSize, int32_t inHandleSize)
    : mPointSize(inPointSize), mHandleSize(inHandleSize)
{
}

void FunctionPoints::SetGeometry(float inWidth, float inHeight, float inMargin)
{
    width = inWidth;
    height = inHeight;
    margin = inMargin;
    mSnapDistance = {(inWidth - 2.0f * inMargin) / 64.0f, (inHeight - 2.0f * inMargin) / 24.0f};
}

float FunctionPoints::XOfScreen(float inScreenX) const noexcept
{
    const float span = width - 2.0f * margin;
    return span > 0.0f ? std::clamp((inScreenX - margin) / span, 0.0f, 1.0f) : 0.0f;
}

float FunctionPoints::YOfScreen(float inScreenY) const noexcept
{
    const float span = height - 2.0f * margin;
    return span > 0.0f ? std::clamp((margin - inScreenY) / span + 1.0f, 0.0f, 1.0f) : 0.0f;
}

float FunctionPoints::CurveValue(float inX0, float inY0, float inX1, float inY1, float inX, float inTension) const
{
    if (inX0 == inX1)
        return inY0;
    const float u = (inX - inX0) / (inX1 - inX0);
    const float t = inTension;
    if (mSmoothShape)
    {
        const float m = mMaxTension;
        const float p = m * kSmoothFactor * (std::exp(1.5f * std::abs(t) / m) - 1.0f) + 1.0f;
        const float s = t >= 0.0f ? 0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * std::pow(u, p))
                                  : 0.5f + 0.5f * std::cos(juce::MathConstants<float>::pi * std::pow(1.0f - u, p));
        return inY0 + (inY1 - inY0) * s;
    }
    float y = 0.0f;
    if (t == 0.0f)
        y = inY0 + (inX - inX0) * (inY1 - inY0) / (inX1 - inX0);
    else if (t >= kStepTension || t <= -kStepTension)
        y = t > 0.0f ? inY0 : inY1;
    else if (t < 0.0f)
        y = inY0 + (inY1 - inY0) * std::expm1(t * u) / std::expm1(t);
    else
        y = inY1 + (inY0 - inY1) * std::expm1(-t * (1.0f - u)) / std::expm1(-t);
    return std::clamp(y, std::min(inY0, inY1), std::max(inY0, inY1));
}

void FunctionPoints::CentreHandle(FunctionPoint& ioPoint)
{
    if (ioPoint.mPoint != nullptr)
        ioPoint.mPoint->SetCentrePosition({juce::roundToInt(ioPoint.mScreenX), juce::roundToInt(ioPoint.mScreenY)});
}

void FunctionPoints::PlaceSegmentHandle(size_t inIndex)
{
    const size_t n = mPoints.size();
    if (inIndex >= n)
        return;
    FunctionPoint& start = mPoints[inIndex];
    if (start.mSegment == nullptr)
        return;
    const float span = width - 2.0f * margin;
    const float sx0 = start.mScreenX;
    const float sy0 = start.mScreenY;
    const FunctionPoint& next = mPoints[(inIndex + 1) % n];
    const juce::Point<int> nextCentre =
        next.mPoint != nullptr ? next.mPoint->GetCentre()
                               : juce::Point<int>(juce::roundToInt(next.mScreenX), juce::roundToInt(next.mScreenY));
    const float sx1 = inIndex + 1 == n ? next.mScreenX + span : static_cast<float>(nextCentre.x);
    const auto sy1 = static_cast<float>(nextCentre.y);
    const float t = std::clamp(start.mSegment->GetBend(), -mMaxTension, mMaxTension);
    const float x = sx0 <= margin + 1.0f && sx1 <= margin + 1.0f ? margin : (sx0 + sx1) / 2.0f;
    const float y = sx0 == sx1 ? (sy0 + sy1) / 2.0f : CurveValue(sx0, sy0, sx1, sy1, (sx0 + sx1) / 2.0f, t);
    float placed = x;
    if (placed < margin)
        placed += span;
    else if (placed > std::ceil(width - margin))
        placed -= span;
    const float half = 0.5f * static_cast<float>(mHandleSize) * mScale;
    start.mSegment->setTopLeftPosition(static_cast<int>(placed - half), static_cast<int>(y - half));
}

void FunctionPoints::Relink()
{
    const size_t n = mPoints.size();
    for (size_t k = 0; k < n; ++k)
        mPoints[k].mNextPoint = mPoints[(k + 1) % n].mPoint.get();
}

void FunctionPoints::Reindex(size_t inFrom)
{
    for (size_t k = inFrom; k < mPoints.size(); ++k)
    {
        FunctionPoint& point = mPoints[k];
        point.mIndex = static_cast<int32_t>(k);
        if (point.mPoint != nullptr)
            point.mPoint->SetIndex(static_cast<int>(k));
        if (point.mSegment != nullptr)
            point.mSegment->SetIndex(static_cast<int>(k));
    }
}

void FunctionPoints::ApplyEdgeVisibility()
{
    const size_t n = mPoints.size();
    if (n == 0)
        return;
    BendableSegment* last = mPoints[n - 1].mSegment.get();
    if (n == 1 || !mEdgeContinuity)
    {
        if (last != nullptr)
            last->setVisible(false);
        return;
    }
    if (last != nullptr)
        last->setVisible(true);
    if (BendableSegment* before = mPoints[n - 2].mSegment.get())
        before->setVisible(true);
}

size_t FunctionPoints::InsertPoint(DraggablePoint::Owner* inPointOwner, BendableSegment::Owner* inSegmentOwner,
                                   bool inBeforeEqual, float inX, float inY, float inTension)
{
    const float x = std::clamp(inX, 0.0f, 1.0f);
    const float y = std::clamp(inY, 0.0f, 1.0f);
    const auto at =
        inBeforeEqual
            ? std::lower_bound(mPoints.begin(), mPoints.end(), x,
                               [](const FunctionPoint& inPoint, float inValue) { return inPoint.mX < inValue; })
            : std::upper_bound(mPoints.begin(), mPoints.end(), x,
                               [](float inValue, const FunctionPoint& inPoint) { return inValue < inPoint.mX; });
    const auto p = static_cast<size_t>(at - mPoints.begin());

    FunctionPoint point;
    const juce::Point<int> screen(static_cast<int>(ScreenXOf(x)), static_cast<int>(ScreenYOf(y)));
    point.mPoint =
        std::make_unique<DraggablePoint>("Point", inPointOwner, static_cast<int>(p), screen, kNominalPointSize);
    point.mSegment = std::make_unique<BendableSegment>("Segment", inSegmentOwner, static_cast<int>(p));
    point.mSegment->SetDisplayOnHover(true);
    point.mScreen = this;
    const int pointSide = static_cast<int>(static_cast<float>(mPointSize) * mScale);
    point.mPoint->setSize(pointSide, pointSide);
    point.mScreenX = ScreenXOf(x);
    point.mScreenY = ScreenYOf(y);
    point.mX = x;
    point.mY = y;
    point.mTensionNorm = (FunctionPoint::kTensionRange + inTension) / (2.0f * FunctionPoint::kTensionRange);
    point.mSegment->SetBend(inTension);
    const int handleSide = static_cast<int>(static_cast<float>(mHandleSize) * mScale);
    point.mSegment->setSize(handleSide, handleSide);
    mPoints.insert(mPoints.begin() + static_cast<std::ptrdiff_t>(p), std::move(point));
    mLastInserted = p;
    CentreHandle(mPoints[p]);
    Relink();
    Reindex(p > 0 ? p - 1 : 0);
    const size_t n = mPoints.size();
    PlaceSegmentHandle(p > 0 ? p - 1 : n - 1);
    PlaceSegmentHandle(p);
    ApplyEdgeVisibility();
    return p;
}

float FunctionPoints::SnapCoordinate(float inValue, float inSize, uint32_t inDivisions, float inDistance) const
{
    if (inSize <= 0.0f || inDivisions == 0)
        return inValue;
    const auto divisions = static_cast<float>(inDivisions);
    const float snapped = std::round((inValue - margin) * divisions / inSize) * inSize / divisions + margin;
    return std::abs(snapped - inValue) <= inDistance ? snapped : inValue;
}

juce::Point<float> FunctionPoints::Snapped(float inScreenX, float inScreenY) const
{
    return {SnapCoordinate(inScreenX, width - 2.0f * margin, mGridColumns, mSnapDistance.x),
            SnapCoordinate(inScreenY, height - 2.0f * margin, mGridRows, mSnapDistance.y)};
}

void FunctionPoints::MovePoint(size_t inIndex, int inScreenX, int inScreenY, bool inNoSnap)
{
    const size_t n = mPoints.size();
    if (inIndex >= n)
        return;
    auto sx = static_cast<float>(inScreenX);
    auto sy = static_cast<float>(inScreenY);
    if (mSnapActive && !inNoSnap)
    {
        const juce::Point<float> snapped = Snapped(sx, sy);
        sx = snapped.x;
        sy = snapped.y;
    }
    float low = margin;
    float high = width - margin;
    if (n > 1)
    {
        if (inIndex > 0)
            low = mPoints[inIndex - 1].mScreenX;
        if (inIndex + 1 < n)
            high = mPoints[inIndex + 1].mScreenX;
        if (!mEdgeContinuity && inIndex == 0)
            low = high = margin;
        else if (!mEdgeContinuity && inIndex + 1 == n)
            low = high = width - margin;
    }
    sx = sx < low ? low : std::min(sx, high);
    sy = sy < margin ? margin : std::min(sy, height - margin);
    FunctionPoint& point = mPoints[inIndex];
    point.mScreenX = sx;
    point.mScreenY = sy;
    point.mX = XOfScreen(sx);
    point.mY = YOfScreen(sy);
    CentreHandle(point);
    PlaceSegmentHandle(inIndex > 0 ? inIndex - 1 : n - 1);
    PlaceSegmentHandle(inIndex);
}

void FunctionPoints::ErasePoint(size_t inIndex)
{
    if (inIndex >= mPoints.size())
        return;
    mPoints.erase(mPoints.begin() + static_cast<std::ptrdiff_t>(inIndex));
    const size_t n = mPoints.size();
    if (n == 0)
        return;
    Relink();
    Reindex(inIndex);
    PlaceSegmentHandle((inIndex + n - 1) % n);
    PlaceSegmentHandle(inIndex % n);
    ApplyEdgeVisibility();
}

void FunctionPoints::Reposition(size_t inIndex)
{
    if (inIndex >= mPoints.size())
        return;
    FunctionPoint& point = mPoints[inIndex];
    point.mScreenX = ScreenXOf(point.mX);
    point.mScreenY = ScreenYOf(point.mY);
    CentreHandle(point);
}

void FunctionPoints::MirrorHorizontal()
{
    const size_t n = mPoints.size();
    if (n == 0)
        return;
    for (FunctionPoint& point : mPoints)
    {
        point.mX = 1.0f - point.mX;
        point.mScreenX = ScreenXOf(point.mX);
        CentreHandle(point);
    }
    std::reverse(mPoints.begin(), mPoints.end());
    Reindex(0);
    const float firstBend = mPoints[0].mSegment != nullptr ? mPoints[0].mSegment->GetBend() : 0.0f;
    for (size_t k = 0; k < n; ++k)
    {
        const float bend =
            k + 1 < n ? (mPoints[k + 1].mSegment != nullptr ? mPoints[k + 1].mSegment->GetBend() : 0.0f) : firstBend;
        if (mPoints[k].mSegment != nullptr)
        {
            mPoints[k].mSegment->SetBend(-bend);
            mPoints[k].mTensionNorm =
                (FunctionPoint::kTensionRange + mPoints[k].mSegment->GetBend()) / (2.0f * FunctionPoint::kTensionRange);
        }
    }
    Relink();
    for (size_t k = 0; k < n; ++k)
        PlaceSegmentHandle(k);
    if (mPoints[0].mSegment != nullptr)
        mPoints[0].mSegment->setVisible(true);
    ApplyEdgeVisibility();
}

} // namespace Velmora::JuceVelmoraLib
