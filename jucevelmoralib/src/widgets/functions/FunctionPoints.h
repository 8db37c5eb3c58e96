#pragma once

// The model under the function editor: a chain of points in function space (x and y in 0..1, y up),
// sorted by x, each owning its point handle and the bend handle of the segment that starts at it.
// The last segment wraps to the first point of the next period. Message thread only.

#include "jucevelmoralib/src/widgets/curves/BendableSegment.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The drawable geometry: a rectangle less a margin on every side.
class ScreenProperty
{
public:
    virtual ~ScreenProperty() = default;
    virtual void SetGeometry(float inWidth, float inHeight, float inMargin) = 0;

    float width = 0.0f;
    float height = 0.0f;
    float margin = 0.0f;
};

struct FunctionPoint
{
    static constexpr float kTensionRange = 1000.0f;

    FunctionPoint() = default;
    FunctionPoint(FunctionPoint&&) noexcept = default;
    FunctionPoint& operator=(FunctionPoint&&) noexcept = default;
    FunctionPoint(const FunctionPoint&) = delete;
    FunctionPoint& operator=(const FunctionPoint&) = delete;

    std::unique_ptr<DraggablePoint> mPoint;
    std::unique_ptr<BendableSegment> mSegment;
    int32_t mIndex = 0;
    DraggablePoint* mNextPoint = nullptr;
    float mScreenX = 0.0f;
    float mScreenY = 0.0f;
    float mX = 0.0f;
    float mY = 0.0f;
    float mTensionNorm = 0.5f;
    const ScreenProperty* mScreen = nullptr;
    float mTensionRange = kTensionRange;
};

class FunctionPoints : public ScreenProperty
{
public:
    static constexpr int kNominalPointSize = 26;
    static constexpr float kStepTension = 1000.0f;

    FunctionPoints(int32_t inPointSize, int32_t inHandleSize);

    void SetGeometry(float inWidth, float inHeight, float inMargin) override;

    // The curve at x on the segment (x0, y0) to (x1, y1); any affine coordinates.
    float CurveValue(float inX0, float inY0, float inX1, float inY1, float inX, float inTension) const;
    void PlaceSegmentHandle(size_t inIndex);
    // Inserts in x order (before points of equal x when inBeforeEqual); the new position.
    size_t InsertPoint(DraggablePoint::Owner* inPointOwner, BendableSegment::Owner* inSegmentOwner, bool inBeforeEqual,
                       float inX, float inY, float inTension);
    void MovePoint(size_t inIndex, int inScreenX, int inScreenY, bool inNoSnap);
    // A screen position snapped to the grid as a move would snap it.
    juce::Point<float> Snapped(float inScreenX, float inScreenY) const;
    void MirrorHorizontal();
    void ApplyEdgeVisibility();
    void Clear() { mPoints.clear(); }
    // Erases point k with its handles; links, indices, the neighbouring handles and the edge rule follow.
    void ErasePoint(size_t inIndex);
    // The screen position recomputed from x and y, the handle re-centred.
    void Reposition(size_t inIndex);
    void Relink();
    void Reindex(size_t inFrom);

    size_t size() const noexcept { return mPoints.size(); }
    bool empty() const noexcept { return mPoints.empty(); }
    FunctionPoint& operator[](size_t inIndex) { return mPoints[inIndex]; }
    const FunctionPoint& operator[](size_t inIndex) const { return mPoints[inIndex]; }
    std::vector<FunctionPoint>& Points() noexcept { return mPoints; }

    // Function space to editor pixels and back (clamped to 0..1).
    float ScreenXOf(float inX) const noexcept { return margin + (width - 2.0f * margin) * inX; }
    float ScreenYOf(float inY) const noexcept { return margin + (height - 2.0f * margin) * (1.0f - inY); }
    float XOfScreen(float inScreenX) const noexcept;
    float YOfScreen(float inScreenY) const noexcept;

    int32_t mPointSize;
    int32_t mHandleSize;
    float mScale = 1.0f;
    bool mEdgeContinuity = true;
    bool mSnapActive = false;
    juce::Point<float> mSnapDistance{10.0f, 10.0f};
    uint32_t mGridColumns = 16;
    uint32_t mGridRows = 1;
    bool mSmoothShape = false;
    float mMaxTension = 1000.0f;
    size_t mLastInserted = 0;

private:
    void CentreHandle(FunctionPoint& ioPoint);
    float SnapCoordinate(float inValue, float inSize, uint32_t inDivisions, float inDistance) const;

    std::vector<FunctionPoint> mPoints;
};

} // namespace Velmora::JuceVelmoraLib
