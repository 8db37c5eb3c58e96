// The function model: segment shapes, insertion order and links, moves within bounds, the mirror,
// and the 868-byte stored record.

#include "jucevelmoralib/src/widgets/functions/FunctionData.h"
#include "jucevelmoralib/src/widgets/functions/FunctionPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Velmora;
using JuceVelmoraLib::BendableSegment;
using JuceVelmoraLib::DraggablePoint;
using JuceVelmoraLib::FunctionData;
using JuceVelmoraLib::FunctionPoints;

namespace {

class Owners : public DraggablePoint::Owner, public BendableSegment::Owner
{
public:
    void PointDragged(DraggablePoint&, int, juce::Point<int>, const juce::MouseEvent&) override {}
    int GetPointScreenY(int) override { return 0; }
    void CommitSegmentBend(int) override {}
    void OnBendChanged(int) override {}
    void OnSegmentChanged(int) override {}
    void OnSegmentGestureEnded(int, bool) override {}
    float GetMaxBend() override { return mMaxBend; }
    void OnSegmentDragged(BendableSegment&, int, juce::Point<int>, const juce::MouseEvent&) override {}
    void OnSegmentReleased(BendableSegment&, int, juce::Point<int>, const juce::MouseEvent&) override {}
    void OnSegmentPressed(BendableSegment&, int, juce::Point<int>, const juce::MouseEvent&) override {}
    float mMaxBend = 1000.0f;
};

class FunctionModel : public ::testing::Test
{
protected:
    FunctionModel() { points.SetGeometry(340.0f, 140.0f, 20.0f); }

    size_t Insert(float inX, float inY, float inTension = 0.0f, bool inBeforeEqual = false)
    {
        return points.InsertPoint(&owners, &owners, inBeforeEqual, inX, inY, inTension);
    }
    void ExpectConsistent() const
    {
        const size_t n = points.size();
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(points[i].mIndex, static_cast<int32_t>(i));
            EXPECT_EQ(points[i].mPoint->GetIndex(), static_cast<int>(i));
            EXPECT_EQ(points[i].mSegment->GetIndex(), static_cast<int>(i));
            EXPECT_EQ(points[i].mNextPoint, points[(i + 1) % n].mPoint.get());
            if (i > 0)
                EXPECT_LE(points[i - 1].mX, points[i].mX);
        }
    }

    Owners owners;
    FunctionPoints points{12, 10};
};

} // namespace

TEST_F(FunctionModel, ExponentialShapes)
{
    struct Case
    {
        float mTension;
        float mAtQuarter;
    };
    // From (0, 2) to (4, 10), sampled at x = 1.
    for (const Case& c : {Case{0.0f, 4.0f}, Case{1000.0f, 2.0f}, Case{5000.0f, 2.0f}, Case{-1000.0f, 10.0f},
                          Case{-4.0f, 2.0f + 8.0f * std::expm1(-1.0f) / std::expm1(-4.0f)},
                          Case{4.0f, 10.0f - 8.0f * std::expm1(-3.0f) / std::expm1(-4.0f)}})
        EXPECT_NEAR(points.CurveValue(0.0f, 2.0f, 4.0f, 10.0f, 1.0f, c.mTension), c.mAtQuarter, 1e-4f) << c.mTension;
    // A vertical segment gives its start; huge tensions never leave the end values.
    EXPECT_EQ(points.CurveValue(3.0f, 7.0f, 3.0f, 1.0f, 3.0f, 50.0f), 7.0f);
    for (float t : {-999.0f, -80.0f, 80.0f, 999.0f})
        for (float x : {0.0f, 0.5f, 2.0f, 3.99f, 4.0f})
        {
            const float y = points.CurveValue(0.0f, 2.0f, 4.0f, 10.0f, x, t);
            EXPECT_TRUE(std::isfinite(y));
            EXPECT_GE(y, 2.0f);
            EXPECT_LE(y, 10.0f);
        }
}

TEST_F(FunctionModel, SmoothShapesEaseWithAnExponentUpToMaxTensionPlusOne)
{
    points.mSmoothShape = true;
    points.mMaxTension = 500.0f;
    EXPECT_NEAR(points.CurveValue(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.0f), 0.5f, 1e-5f);
    const float p = 501.0f;
    EXPECT_NEAR(points.CurveValue(0.0f, 0.0f, 1.0f, 1.0f, 0.99f, 500.0f),
                0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * std::pow(0.99f, p)), 1e-4f);
    EXPECT_NEAR(points.CurveValue(0.0f, 0.0f, 1.0f, 1.0f, 0.01f, -500.0f),
                0.5f + 0.5f * std::cos(juce::MathConstants<float>::pi * std::pow(0.99f, p)), 1e-4f);
}

TEST_F(FunctionModel, InsertionKeepsOrderIndicesAndLinks)
{
    Insert(0.5f, 0.5f);
    const DraggablePoint* existing = points[0].mPoint.get();
    Insert(0.5f, 0.2f);
    EXPECT_EQ(points[0].mPoint.get(), existing);
    EXPECT_EQ(Insert(0.5f, 0.9f, 0.0f, true), 0u);
    EXPECT_EQ(Insert(1.7f, -2.0f, 250.0f), 3u);
    EXPECT_EQ(points[3].mX, 1.0f);
    EXPECT_EQ(points[3].mY, 0.0f);
    EXPECT_FLOAT_EQ(points[3].mTensionNorm, 0.625f);
    EXPECT_EQ(points[3].mSegment->GetBend(), 250.0f);
    EXPECT_EQ(points.mLastInserted, 3u);
    ExpectConsistent();
    // The screen mapping: margin 20 of 340 x 140.
    EXPECT_FLOAT_EQ(points[3].mScreenX, 320.0f);
    EXPECT_FLOAT_EQ(points[3].mScreenY, 120.0f);
    EXPECT_EQ(points[3].mPoint->GetCentre(), juce::Point<int>(320, 120));
    EXPECT_EQ(points[3].mPoint->getWidth(), 12);
    EXPECT_EQ(points[3].mSegment->getWidth(), 10);
}

TEST_F(FunctionModel, EdgeSegmentVisibility)
{
    Insert(0.3f, 0.5f);
    // One point wraps onto itself: its handle is hidden.
    EXPECT_FALSE(points[0].mSegment->isVisible());
    Insert(0.6f, 0.5f);
    EXPECT_TRUE(points[0].mSegment->isVisible());
    EXPECT_TRUE(points[1].mSegment->isVisible());
    points.mEdgeContinuity = false;
    points.ApplyEdgeVisibility();
    EXPECT_FALSE(points[1].mSegment->isVisible());
}

TEST_F(FunctionModel, MovesStayBetweenNeighboursAndSnapNearTheGrid)
{
    Insert(0.0f, 0.5f);
    Insert(0.5f, 0.5f);
    Insert(1.0f, 0.5f);
    points.MovePoint(1, 400, -30, false);
    EXPECT_FLOAT_EQ(points[1].mScreenX, points[2].mScreenX);
    EXPECT_FLOAT_EQ(points[1].mScreenY, 20.0f);
    EXPECT_EQ(points[1].mY, 1.0f);

    // 16 columns of 18.75 px; capture distance 300 / 64 = 4.6875 px.
    points.mSnapActive = true;
    points.MovePoint(1, 97, 70, false);
    EXPECT_FLOAT_EQ(points[1].mScreenX, 20.0f + 18.75f * 4.0f);
    points.MovePoint(1, 105, 70, false);
    EXPECT_FLOAT_EQ(points[1].mScreenX, 105.0f);
    points.MovePoint(1, 97, 70, true);
    EXPECT_FLOAT_EQ(points[1].mScreenX, 97.0f);

    // Without continuity the ends keep their x.
    points.mEdgeContinuity = false;
    points.MovePoint(0, 60, 40, false);
    points.MovePoint(2, 200, 40, false);
    EXPECT_FLOAT_EQ(points[0].mScreenX, 20.0f);
    EXPECT_FLOAT_EQ(points[2].mScreenX, 320.0f);
    EXPECT_FLOAT_EQ(points[2].mScreenY, 40.0f);
}

TEST_F(FunctionModel, TwoMirrorsRestoreThePoints)
{
    owners.mMaxBend = 500.0f;
    Insert(0.1f, 0.2f, 30.0f);
    Insert(0.4f, 0.9f, -200.0f);
    Insert(0.8f, 0.4f, 499.0f);
    struct Snapshot
    {
        const DraggablePoint* mHandle;
        float mX;
        float mY;
        float mBend;
    };
    std::vector<Snapshot> before;
    for (size_t i = 0; i < points.size(); ++i)
        before.push_back({points[i].mPoint.get(), points[i].mX, points[i].mY, points[i].mSegment->GetBend()});

    points.MirrorHorizontal();
    ExpectConsistent();
    EXPECT_FLOAT_EQ(points[0].mX, 1.0f - 0.8f);
    EXPECT_EQ(points[0].mPoint.get(), before[2].mHandle);
    // The segment from the mirrored 0.8 point to the 0.4 point is the old 0.4 -> 0.8 segment reversed.
    EXPECT_FLOAT_EQ(points[0].mSegment->GetBend(), 200.0f);
    EXPECT_FLOAT_EQ(points[2].mSegment->GetBend(), -499.0f);

    points.MirrorHorizontal();
    ExpectConsistent();
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ(points[i].mPoint.get(), before[i].mHandle) << i;
        EXPECT_NEAR(points[i].mX, before[i].mX, 1e-6f) << i;
        EXPECT_FLOAT_EQ(points[i].mY, before[i].mY) << i;
        EXPECT_FLOAT_EQ(points[i].mSegment->GetBend(), before[i].mBend) << i;
    }
}

TEST_F(FunctionModel, WrappingHandleIsShownInsideTheBand)
{
    Insert(0.3f, 0.5f);
    Insert(0.9f, 0.5f);
    // The last segment runs from 290 to 110 + 300: its midpoint 350 is shown one period left, at 50.
    EXPECT_EQ(points[1].mSegment->getX(), 50 - 5);
}

TEST_F(FunctionModel, StoredRecordLayout)
{
    FunctionData data;
    data.mCount = 3;
    data.mPoints[0] = {0.0f, 0.25f, 0.5f};
    data.mPoints[1] = {0.5f, 1.0f, 1.0f};
    data.mPoints[2] = {0.75f, 0.0f, 0.0f};
    const auto bytes = data.Encode();
    ASSERT_EQ(bytes.size(), 868u);
    EXPECT_EQ(bytes[0], 3);
    float y1 = 0.0f;
    std::memcpy(&y1, bytes.data() + 4 + 12 + 4, 4);
    EXPECT_EQ(y1, 1.0f);
    for (size_t i = 40; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    const FunctionData back = FunctionData::Decode(bytes.data(), bytes.size());
    EXPECT_EQ(back.Encode(), bytes);
}

TEST_F(FunctionModel, StoredRecordsAreReadWithinBounds)
{
    struct Case
    {
        uint32_t mCount;
        size_t mSize;
        uint32_t mRead;
    };
    for (const Case& c : {Case{500, 868, 72}, Case{10, 52, 4}, Case{10, 3, 0}, Case{2, 868, 2}, Case{72, 2000, 72}})
    {
        std::vector<uint8_t> bytes(c.mSize, 0);
        if (c.mSize >= 4)
            std::memcpy(bytes.data(), &c.mCount, 4);
        EXPECT_EQ(FunctionData::Decode(bytes.data(), bytes.size()).mCount, c.mRead) << c.mCount << " " << c.mSize;
    }
    std::vector<uint8_t> bytes(868, 0);
    const uint32_t two = 2;
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), 3.0f, -1.0f};
    std::memcpy(bytes.data(), &two, 4);
    std::memcpy(bytes.data() + 4, values, sizeof(values));
    const FunctionData data = FunctionData::Decode(bytes.data(), bytes.size());
    EXPECT_EQ(data.mPoints[0].mX, 0.0f);
    EXPECT_EQ(data.mPoints[0].mY, 1.0f);
    EXPECT_EQ(data.mPoints[0].mTension, 0.0f);
}
