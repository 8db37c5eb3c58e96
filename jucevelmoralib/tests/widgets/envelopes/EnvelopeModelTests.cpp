// The multi-segment envelope model under the basic editor: segment shapes, insertion and removal
// rules, the point count and the bend handles.

#include "jucevelmoralib/tests/widgets/envelopes/EnvelopeTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::BasicMultiPointEnvelopEditor;
using JuceVelmoraLib::DraggablePoint;
using JuceVelmoraLib::IMultiPointEnvelopeEditor;
using Testing::MakeMouseEvent;

namespace {

class EnvelopeModel : public Testing::EnvelopeFixture
{
protected:
    // An editor of inCount points out of inMax, spread evenly unless a test placed them first.
    std::unique_ptr<BasicMultiPointEnvelopEditor> Editor(int inCount, int inMax, const std::string& inAttributes = {})
    {
        if (!mPlaced)
            SpreadPoints(inCount, inMax);
        mPlaced = true;
        return Counted<BasicMultiPointEnvelopEditor>("multisegment", inCount, inMax, inAttributes);
    }

    // Points placed by the test, then its levels.
    void Place(int inCount, int inMax, float inFirstLevel, float inSecondLevel)
    {
        SpreadPoints(inCount, inMax);
        SetValue("L0", inFirstLevel);
        SetValue("L1", inSecondLevel);
        mPlaced = true;
    }

    static std::vector<juce::Point<float>> PathPoints(const juce::Path& inPath)
    {
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it(inPath); it.next();)
            points.emplace_back(it.x1, it.y1);
        return points;
    }

    bool mPlaced = false;
};

class RemovalRecorder : public IMultiPointEnvelopeEditor::EnvelopeListener
{
public:
    void OnPointAdded(int inIndex) override { mAdded.push_back(inIndex); }
    bool OnPointRemoving(int inIndex) override
    {
        mRemoving.push_back(inIndex);
        return mAllow;
    }
    void OnPointMoved(DraggablePoint*, int) override {}

    std::vector<int> mAdded;
    std::vector<int> mRemoving;
    bool mAllow = true;
};

} // namespace

TEST_F(EnvelopeModel, CurveValueHalfIsAStraightLineAndAHugeTensionAStep)
{
    struct Case
    {
        float mMaxTension;
        float mCurve;
        const char* mShape;
    };
    for (const Case& c : {Case{10.0f, 0.5f, "line"}, Case{1000.0f, 1.0f, "step"}, Case{10.0f, 0.0f, "curve"}})
    {
        SCOPED_TRACE(c.mShape);
        Place(2, 2, 0.0f, 1.0f);
        EnvelopeXml("multisegment", 2, "", {}); // declares the curve
        SetValue("C0", c.mCurve);
        auto editor = Editor(2, 2, "max-tension=\"" + std::to_string(c.mMaxTension) + "\"");
        const juce::Point<int> a = editor->CentreOf(0);
        const juce::Point<int> b = editor->CentreOf(1);
        ASSERT_EQ(a, juce::Point<int>(0, 128));
        ASSERT_EQ(b, juce::Point<int>(320, 32));
        std::vector<juce::Point<float>> inside;
        for (const auto& point : PathPoints(editor->GetCurvePath()))
            if (point.x > 0.0f && point.x < 320.0f)
                inside.push_back(point);
        const std::string shape = c.mShape;
        if (shape == "line")
            EXPECT_TRUE(inside.empty());
        else
        {
            ASSERT_EQ(inside.size(), 319u);
            const bool allAtStart =
                std::all_of(inside.begin(), inside.end(), [](const auto& inPoint) { return inPoint.y == 128.0f; });
            EXPECT_EQ(allAtStart, shape == "step");
            // The curve leaves the straight line it would otherwise be.
            if (shape == "curve")
            {
                EXPECT_GT(std::abs(inside[159].y - (128.0f - 96.0f * 160.0f / 320.0f)), 10.0f);
            }
        }
    }
}

TEST_F(EnvelopeModel, BendHandleOfAStraightSegmentSitsOnTheLine)
{
    Place(2, 2, 0.0f, 1.0f);
    auto editor = Editor(2, 2);
    const IMultiPointEnvelopeEditor::BendableSegment* handle = editor->SegmentAt(0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->getBounds().getCentre(), juce::Point<int>(160, 80));
    EXPECT_EQ(handle->mTension, 0.0f);
}

TEST_F(EnvelopeModel, AFullEnvelopeRefusesAnInsertion)
{
    auto editor = Editor(3, 3);
    EXPECT_EQ(editor->InsertPoint(100, 50, 0.5f, 0.5f, true), -1);
    EXPECT_EQ(editor->GetNumPoints(), 3);
    EXPECT_TRUE(undo.mCalls.empty());
}

TEST_F(EnvelopeModel, InsertionIndexFollowsTheCentres)
{
    auto editor = Editor(3, 6, "constrained-last-point=\"false\"");
    // Point 1 sits at x 160; the last one at 320.
    EXPECT_EQ(editor->InsertPoint(100, 80, 0.5f, 0.5f, false), 1);
    EXPECT_EQ(editor->InsertPoint(330, 80, 0.5f, 0.5f, false), 4);
    EXPECT_EQ(editor->GetNumPoints(), 5);
    EXPECT_EQ(editor->PointAt(4)->getName(), "Point 4");
    EXPECT_EQ(editor->SegmentAt(3)->getName(), "Segment 3");
}

TEST_F(EnvelopeModel, RelativeInsertionAndRemovalKeepTheLaterPointsInPlace)
{
    SpreadPoints(3, 4);
    SetValue("T1", 0.5f);
    SetValue("T2", 0.5f);
    auto editor = Counted<BasicMultiPointEnvelopEditor>("multisegment", 3, 4, "x-relative=\"true\"");
    const float laterBefore = editor->GetTimes()[1] + editor->GetTimes()[2];
    ASSERT_EQ(editor->InsertPoint(80, 80, 0.5f, 0.5f, false), 1);
    EXPECT_FLOAT_EQ(editor->GetTimes()[1], 0.25f);
    EXPECT_FLOAT_EQ(editor->GetTimes()[1] + editor->GetTimes()[2], 0.5f);
    EXPECT_FLOAT_EQ(editor->GetTimes()[1] + editor->GetTimes()[2] + editor->GetTimes()[3], laterBefore);
    editor->RemovePoint(1, false);
    EXPECT_FLOAT_EQ(editor->GetTimes()[1], 0.5f);
    EXPECT_FLOAT_EQ(editor->GetTimes()[1] + editor->GetTimes()[2], laterBefore);
}

TEST_F(EnvelopeModel, ShrinkingRemovesThePointsBeforeTheLast)
{
    auto editor = Editor(5, 8);
    RemovalRecorder recorder;
    editor->AddEnvelopeListener(&recorder);
    editor->AddEnvelopeListener(&recorder);
    SetIndex("EnvelopLastActivePointIndex", 2);
    editor->UpdateFromParam(Id("EnvelopLastActivePointIndex"));
    EXPECT_EQ(editor->GetNumPoints(), 3);
    EXPECT_EQ(recorder.mRemoving, (std::vector<int>{3, 2}));
    EXPECT_EQ(editor->CentreOf(2).x, 320);
    EXPECT_EQ(editor->SegmentAt(2), nullptr);
}

TEST_F(EnvelopeModel, RemovalRefusals)
{
    auto editor = Editor(4, 8);
    RemovalRecorder recorder;
    editor->AddEnvelopeListener(&recorder);
    editor->RemovePoint(3, true); // the pinned last point
    editor->RemovePoint(7, true); // past the last point
    EXPECT_EQ(editor->GetNumPoints(), 4);
    EXPECT_TRUE(recorder.mRemoving.empty());
    recorder.mAllow = false;
    editor->RemovePoint(1, true);
    EXPECT_EQ(editor->GetNumPoints(), 4);
    EXPECT_EQ(recorder.mRemoving, (std::vector<int>{1}));
    recorder.mAllow = true;
    editor->RemovePoint(1, true);
    editor->RemovePoint(1, true);
    editor->RemovePoint(1, true); // the fewest points stay
    EXPECT_EQ(editor->GetNumPoints(), 2);
}

TEST_F(EnvelopeModel, AStoredCountBeyondTheArraysIsHeldToMaxPoints)
{
    SpreadPoints(8, 8);
    auto editor = Counted<BasicMultiPointEnvelopEditor>("multisegment", 8, 8);
    Declare("EnvelopLastActivePointIndex", 64);
    SetIndex("EnvelopLastActivePointIndex", 40);
    editor->RebuildPoints(false);
    EXPECT_EQ(editor->GetNumPoints(), 8);
    SetIndex("EnvelopLastActivePointIndex", 50);
    editor->UpdateFromParam(Id("EnvelopLastActivePointIndex"));
    EXPECT_EQ(editor->GetNumPoints(), 8);
}

TEST_F(EnvelopeModel, ControlBendsTenTimesFiner)
{
    Place(2, 2, 0.0f, 1.0f);
    std::vector<float> tensions;
    EnvelopeXml("multisegment", 2, "", {}); // declares the curve
    for (const bool fine : {false, true})
    {
        SetValue("C0", 0.5f);
        auto editor = Editor(2, 2);
        IMultiPointEnvelopeEditor::BendableSegment& handle = *editor->SegmentAt(0);
        const juce::Point<float> press(13.0f, 19.0f);
        const juce::ModifierKeys mods(juce::ModifierKeys::leftButtonModifier |
                                      (fine ? juce::ModifierKeys::ctrlModifier : 0));
        handle.mouseDown(MakeMouseEvent(handle, press, mods, press));
        handle.mouseDrag(MakeMouseEvent(handle, {13.0f, 14.0f}, mods, press));
        handle.mouseUp(MakeMouseEvent(handle, {13.0f, 14.0f}, mods, press));
        tensions.push_back(handle.mTension);
        // The curve value follows the tension and is written at once.
        EXPECT_FLOAT_EQ(editor->GetCurves()[0], (10.0f + handle.mTension) / 20.0f);
        EXPECT_NEAR(WritesTo("C0").back(), editor->GetCurves()[0], 1e-5f);
    }
    // A rising segment dragged up leaves its start fast: a negative tension.
    EXPECT_NEAR(tensions[0], -(1.0f - std::exp(-0.1f)), 1e-5f);
    EXPECT_NEAR(tensions[1], -(1.0f - std::exp(-0.01f)), 1e-6f);
    ASSERT_FALSE(warps.empty());
    EXPECT_TRUE(warps.back().mUsePosition);
}

TEST_F(EnvelopeModel, DoubleClickOnAHandleStraightensAndWrites)
{
    SpreadPoints(2, 2);
    EnvelopeXml("multisegment", 2, "", {});
    SetValue("C0", 0.9f);
    auto editor = Editor(2, 2);
    IMultiPointEnvelopeEditor::BendableSegment& handle = *editor->SegmentAt(0);
    ASSERT_FLOAT_EQ(handle.mTension, 8.0f);
    handle.mouseDoubleClick(MakeMouseEvent(handle, {13.0f, 19.0f}));
    EXPECT_EQ(handle.mTension, 0.0f);
    EXPECT_EQ(WritesTo("C0").back(), 0.5f);
}

TEST_F(EnvelopeModel, BackgroundClickAddsAPointAndRightClickRemovesItOnRelease)
{
    auto editor = Editor(2, 8);
    SetValue("C0", 0.8f);
    editor->UpdateFromParam(Id("C0"));
    const juce::Point<float> at(100.0f, 80.0f);
    editor->mouseDown(MakeMouseEvent(*editor, at, juce::ModifierKeys::leftButtonModifier, at));
    editor->mouseUp(MakeMouseEvent(*editor, at, juce::ModifierKeys::leftButtonModifier, at));
    ASSERT_EQ(editor->GetNumPoints(), 3);
    EXPECT_EQ(editor->GetSelectedPointIndex(), 1);
    // The split segment keeps its curve on the left, the right part is straight.
    EXPECT_FLOAT_EQ(editor->GetCurves()[0], 0.8f);
    EXPECT_FLOAT_EQ(editor->GetCurves()[1], 0.5f);
    DraggablePoint& point = *editor->PointAt(1);
    const juce::Point<float> centre(32.0f, 32.0f);
    point.mouseDown(MakeMouseEvent(point, centre, juce::ModifierKeys::rightButtonModifier, centre));
    point.mouseUp(MakeMouseEvent(point, centre, juce::ModifierKeys::rightButtonModifier, centre));
    EXPECT_EQ(editor->GetNumPoints(), 2);
}

TEST_F(EnvelopeModel, APointDragIsTheScrollActionsAndLeavesNoDragForTheBackground)
{
    auto editor = Editor(3, 3);
    DraggablePoint& point = *editor->PointAt(1);
    const juce::Point<float> centre(32.0f, 32.0f);
    point.mouseDown(MakeMouseEvent(point, centre, juce::ModifierKeys::leftButtonModifier, centre));
    point.mouseDrag(
        MakeMouseEvent(point, centre.translated(-20.0f, 10.0f), juce::ModifierKeys::leftButtonModifier, centre));
    point.mouseUp(
        MakeMouseEvent(point, centre.translated(-20.0f, 10.0f), juce::ModifierKeys::leftButtonModifier, centre));
    // The mouse-bounds scrolling replays the drag of the point it is told of.
    const JuceVelmoraLib::IMouseBoundsScrollComp& scroll = *editor;
    EXPECT_EQ(scroll.mDraggedPointIndex, 1);
    EXPECT_EQ(scroll.mDraggedPointX, editor->GetPointX(1));
    // The envelope is full: a press on the background adds nothing, and its drag moves no point.
    const std::vector<float> times = editor->GetTimes();
    const std::vector<float> levels = editor->GetLevels();
    const juce::Point<float> down(250.0f, 40.0f);
    editor->mouseDown(MakeMouseEvent(*editor, down, juce::ModifierKeys::leftButtonModifier, down));
    editor->mouseDrag(MakeMouseEvent(*editor, {60.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier, down));
    editor->mouseUp(MakeMouseEvent(*editor, {60.0f, 150.0f}, juce::ModifierKeys::leftButtonModifier, down));
    EXPECT_EQ(editor->GetNumPoints(), 3);
    EXPECT_EQ(editor->GetTimes(), times);
    EXPECT_EQ(editor->GetLevels(), levels);
}
