// The editing points of the curve editors, their bend handles and randomness markers.

#include "jucevelmoralib/src/widgets/curves/BendableSegment.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::BendableSegment;
using JuceVelmoraLib::DraggablePoint;
using JuceVelmoraLib::RandomnessMarker;
using Testing::MakeMouseEvent;

namespace {

// A 200 x 100 editor that records what its point tells it and moves it where it is dragged.
class RecordingOwner : public DeclarativeUI::SmartComponent, public DraggablePoint::Owner
{
public:
    RecordingOwner() : SmartComponent("Owner") { setBounds(0, 0, 200, 100); }

    void PointDragged(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre, const juce::MouseEvent&) override
    {
        calls.push_back("drag " + std::to_string(inIndex));
        centres.push_back(inCentre);
        ioPoint.SetCentrePosition(inCentre);
    }
    void PointPressed(DraggablePoint&, int, juce::Point<int> inCentre, const juce::MouseEvent&) override
    {
        calls.emplace_back("press");
        centres.push_back(inCentre);
    }
    void PointDoubleClicked(DraggablePoint&, int, const juce::MouseEvent&) override { calls.emplace_back("double"); }
    void PointWheelMoved(DraggablePoint&, int, const juce::MouseEvent&, const juce::MouseWheelDetails&) override
    {
        calls.emplace_back("owner wheel");
    }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override
    {
        calls.emplace_back("parent wheel");
    }

    std::vector<std::string> calls;
    std::vector<juce::Point<int>> centres;
};

class Points : public Testing::CurveFixture
{
protected:
    DraggablePoint& AddPoint(juce::Point<int> inCentre, int inSize = 26)
    {
        points.push_back(std::make_unique<DraggablePoint>("p", &owner, 3, inCentre, inSize));
        owner.addAndMakeVisible(*points.back());
        return *points.back();
    }
    // Press on the point's middle, then drag by the offset.
    void Drag(DraggablePoint& ioPoint, juce::Point<float> inOffset, juce::ModifierKeys inMods)
    {
        const juce::Point<float> middle(13.0f, 13.0f);
        ioPoint.mouseDown(MakeMouseEvent(ioPoint, middle, inMods, middle));
        ioPoint.mouseDrag(MakeMouseEvent(ioPoint, middle + inOffset, inMods, middle));
    }

    RecordingOwner owner;
    std::vector<std::unique_ptr<DraggablePoint>> points;
};

const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys kCtrlLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

} // namespace

TEST_F(Points, ADragIsMeasuredFromThePressSlowedByCtrlAndClampedToTheOwner)
{
    DraggablePoint& point = AddPoint({100, 50});
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(100, 50));
    struct Case
    {
        juce::Point<float> offset;
        juce::ModifierKeys mods;
        juce::Point<int> centre;
    };
    for (const Case& c : {Case{{10.0f, 0.0f}, kCtrlLeft, {102, 50}}, Case{{10.0f, 0.0f}, kLeft, {110, 50}},
                          Case{{-10.0f, -10.0f}, kCtrlLeft, {98, 48}}, Case{{500.0f, 500.0f}, kLeft, {200, 100}},
                          Case{{-500.0f, -500.0f}, kLeft, {0, 0}}, Case{{2.5f, 3.5f}, kLeft, {102, 54}}})
    {
        point.SetCentrePosition({100, 50});
        owner.centres.clear();
        Drag(point, c.offset, c.mods);
        ASSERT_EQ(owner.centres.size(), 2u);
        EXPECT_EQ(owner.centres[1], c.centre) << c.offset.toString();
    }
}

TEST_F(Points, APressReportsTheClampedCentreAndRemembersTheRealOne)
{
    DraggablePoint& point = AddPoint({-6, 130});
    point.mouseDown(MakeMouseEvent(point, {13.0f, 13.0f}, kLeft, {13.0f, 13.0f}));
    EXPECT_EQ(owner.centres.back(), juce::Point<int>(0, 100));
    EXPECT_EQ(point.mDragOrigin, juce::Point<int>(-6, 130));
    point.mouseDrag(MakeMouseEvent(point, {23.0f, 3.0f}, kLeft, {13.0f, 13.0f}));
    EXPECT_EQ(owner.centres.back(), juce::Point<int>(4, 100)) << "the drag starts from the unclamped centre";
}

TEST_F(Points, HoverGrowsTheDiscInSixTicksAndShrinksItBack)
{
    DraggablePoint& point = AddPoint({50, 50});
    const juce::MouseEvent event = MakeMouseEvent(point, {13.0f, 13.0f}, {}, {13.0f, 13.0f});
    EXPECT_FLOAT_EQ(point.GetDrawnDiameter(), 10.4f);
    point.mouseEnter(event);
    EXPECT_TRUE(point.IsAnimating());
    for (int tick = 0; tick < 5; ++tick)
        point.timerCallback();
    EXPECT_TRUE(point.IsAnimating());
    EXPECT_NEAR(point.GetDrawnDiameter(), 15.4f, 1e-4f);
    point.timerCallback();
    EXPECT_FLOAT_EQ(point.GetDrawnDiameter(), 15.6f);
    EXPECT_FALSE(point.IsAnimating()) << "grown after 120 ms";

    // A quick enter and exit grows fully first, then shrinks.
    point.mouseExit(event);
    point.mouseEnter(event);
    for (int tick = 0; tick < 12 && point.IsAnimating(); ++tick)
        point.timerCallback();
    EXPECT_FLOAT_EQ(point.GetDrawnDiameter(), 10.4f);
    EXPECT_FALSE(point.IsGrowing());
    EXPECT_FALSE(point.IsShrinking());

    // Twice the nominal size: everything scales.
    DraggablePoint& large = AddPoint({50, 50}, 13);
    large.setSize(26, 26);
    large.LayoutChildren();
    EXPECT_FLOAT_EQ(large.GetDrawnDiameter(), 20.8f);
}

TEST_F(Points, TheInsideIsTranslucentUnlessFilledAndStrongerUnderTheMouse)
{
    DraggablePoint& point = AddPoint({50, 50});
    const auto centreAlpha = [&point] { return Testing::RenderComponent(point).getPixelAt(13, 13).getAlpha(); };
    EXPECT_NEAR(centreAlpha(), 0x4C, 1);
    point.SimulateHover(true);
    EXPECT_NEAR(centreAlpha(), 0x99, 1);
    point.SimulateHover(false);
    point.SetFilled(true);
    EXPECT_EQ(centreAlpha(), 0xFF) << "0x00FFFFFF fills with the point colour";
    point.SetFillColour(juce::Colour(0x00FFFFFEu));
    EXPECT_EQ(centreAlpha(), 0) << "any other fill colour is drawn as given";

    DraggablePoint::Style style;
    style.mDisplayOnHover = true;
    point.ApplyStyle(style);
    const juce::Image hidden = Testing::RenderComponent(point);
    for (int x = 0; x < 26; ++x)
        ASSERT_EQ(hidden.getPixelAt(x, 13).getAlpha(), 0) << x;
    EXPECT_TRUE(point.hitTest(0, 0)) << "invisible, still clicked on its whole square";
    owner.setEnabled(false);
    EXPECT_FALSE(point.hitTest(13, 13));
    point.SetReactToMouseWhenDisabled(true);
    EXPECT_TRUE(point.hitTest(13, 13));
}

TEST_F(Points, DoubleClicksReachTheOwnerAloneAndWheelsTheParentFirst)
{
    DraggablePoint& point = AddPoint({50, 50});
    const juce::MouseEvent event = MakeMouseEvent(point, {13.0f, 13.0f}, {}, {13.0f, 13.0f});
    point.mouseDoubleClick(event);
    point.mouseWheelMove(event, juce::MouseWheelDetails{0.0f, 0.5f, false, false, false});
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"double", "parent wheel", "owner wheel"}));
}

TEST_F(Points, TheStyleIsReadFromTheElementAndItsPredefinedStyle)
{
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        R"(<e pt-shape="triangle" diplay-pt-img="true" pt-fill="1" pt-border-thickness="3.5" pt-dot-size="0.25"/>)")));
    owner.mPointStyle.mShape = 1;
    owner.mPointStyle.mColour = juce::Colour(0xFF102030u);
    DraggablePoint::ReadStyleAttributes(owner, documents.back()->GetFirstElement(), shared);
    const DraggablePoint::Style& style = owner.mPointStyle;
    EXPECT_EQ(style.mShape, 1) << "an unknown shape keeps the shape";
    EXPECT_EQ(style.mColour.getARGB(), 0xFF102030u) << "an absent colour keeps the colour";
    EXPECT_TRUE(style.mDisplayImage);
    EXPECT_TRUE(style.mFilled);
    EXPECT_FLOAT_EQ(style.mBorderThickness, 3.5f);
    EXPECT_FLOAT_EQ(style.mDotSize, 0.25f);
    EXPECT_FLOAT_EQ(style.mShadowSize, 1.5f);
    EXPECT_EQ(style.mCircledColour.getARGB(), 0x00FFFFFFu);

    DraggablePoint::ReadStyleAttributes(owner, nullptr, shared);
    EXPECT_EQ(owner.mPointStyle.mShape, 0) << "no element: the attribute defaults";
    EXPECT_FALSE(owner.mPointStyle.mDisplayImage);
}

// ---- Bend handles and randomness markers ----

namespace {

class BendOwner : public BendableSegment::Owner
{
public:
    int GetPointScreenY(int inPointIndex) override { return inPointIndex == 0 ? firstY : secondY; }
    void CommitSegmentBend(int) override { calls.emplace_back("commit"); }
    void OnBendChanged(int) override { calls.emplace_back("bend"); }
    void OnSegmentChanged(int) override { calls.emplace_back("segment"); }
    void OnSegmentGestureEnded(int, bool inEnded) override { calls.push_back(inEnded ? "ended" : "not ended"); }
    float GetMaxBend() override { return 3.0f; }
    void OnSegmentDragged(BendableSegment& ioSegment, int, juce::Point<int>, const juce::MouseEvent& inEvent) override
    {
        ioSegment.DragBend(JuceVelmoraLib::IsPopupMenuClick(inEvent.mods), BendableSegment::DragOffsetOf(inEvent));
    }
    void OnSegmentReleased(BendableSegment&, int, juce::Point<int>, const juce::MouseEvent&) override
    {
        calls.emplace_back("released");
    }
    void OnSegmentPressed(BendableSegment&, int, juce::Point<int>, const juce::MouseEvent&) override
    {
        calls.emplace_back("pressed");
    }

    // The segment rises on screen: its first point is lower.
    int firstY = 80;
    int secondY = 20;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(Points, ABendStepActsOnTheLogarithmOfTheBend)
{
    BendOwner bendOwner;
    BendableSegment segment("b", &bendOwner, 0);
    const juce::Point<float> middle(13.0f, 19.0f);
    struct Case
    {
        juce::ModifierKeys mods;
        int firstY;
        float expected;
    };
    for (const Case& c : {Case{kLeft, 80, -0.0951626f}, Case{juce::ModifierKeys::rightButtonModifier, 80, -0.00995017f},
                          Case{kCtrlLeft, 80, -0.00995017f}, Case{kLeft, 10, 0.1051709f}})
    {
        bendOwner.firstY = c.firstY;
        segment.SetBend(0.0f);
        segment.mouseDown(MakeMouseEvent(segment, middle, c.mods, middle));
        segment.mouseDrag(MakeMouseEvent(segment, middle.translated(0.0f, -5.0f), c.mods, middle));
        EXPECT_NEAR(segment.GetBend(), c.expected, 1e-6f) << c.firstY;
        segment.mouseUp(MakeMouseEvent(segment, middle.translated(0.0f, -5.0f), c.mods, middle));
    }
    bendOwner.firstY = 80;
    for (float travel : {-4000.0f, 4000.0f})
    {
        segment.SetBend(0.0f);
        segment.mouseDown(MakeMouseEvent(segment, middle, kLeft, middle));
        // A first step leaves 0 (one step from 0 upwards cannot pass -1), the second is huge.
        segment.mouseDrag(MakeMouseEvent(segment, middle.translated(0.0f, travel / 800.0f), kLeft, middle));
        segment.mouseDrag(MakeMouseEvent(segment, middle.translated(0.0f, travel), kLeft, middle));
        EXPECT_FLOAT_EQ(segment.GetBend(), travel < 0.0f ? -3.0f : 3.0f) << "never beyond the owner's largest bend";
    }
}

TEST_F(Points, ADoubleClickStraightensAndAReleasePutsThePointerBackOnTheHandle)
{
    BendOwner bendOwner;
    DeclarativeUI::SmartComponent parent("parent");
    parent.setBounds(0, 0, 300, 200);
    BendableSegment segment("b", &bendOwner, 0);
    parent.addAndMakeVisible(segment);
    segment.setTopLeftPosition(100, 40);
    segment.SetBend(1.5f);
    const juce::Point<float> middle(13.0f, 19.0f);
    segment.mouseDoubleClick(MakeMouseEvent(segment, middle, kLeft, middle));
    EXPECT_FLOAT_EQ(segment.GetBend(), 0.0f);
    EXPECT_EQ(bendOwner.calls, (std::vector<std::string>{"bend", "segment", "ended"}));

    segment.mouseDown(MakeMouseEvent(segment, middle, kLeft, middle));
    segment.mouseUp(MakeMouseEvent(segment, {250.0f, -90.0f}, kLeft, middle));
    ASSERT_EQ(warps.size(), 1u);
    EXPECT_EQ(warps[0].mPosition, parent.localPointToGlobal(juce::Point<int>(113, 59)));
    EXPECT_TRUE(warps[0].mUsePosition);
    EXPECT_EQ(bendOwner.calls.back(), "released");
}

TEST_F(Points, AnIdleHandleOnHoverShowsOnlyItsDot)
{
    BendableSegment segment("b", nullptr, 0);
    segment.SetColour(juce::Colours::red);
    const juce::Image full = Testing::RenderComponent(segment);
    EXPECT_GT(full.getPixelAt(13, 9).getAlpha(), 200) << "the upper arrow";
    segment.SetDisplayOnHover(true);
    const juce::Image idle = Testing::RenderComponent(segment);
    EXPECT_EQ(idle.getPixelAt(13, 9).getAlpha(), 0);
    const juce::Colour dot(idle.getPixelAt(13, 19).getARGB());
    EXPECT_EQ(dot.getRed(), 255);
    EXPECT_NEAR(dot.getGreen(), 72, 1) << "brightened: 255 - 255 / 1.4";
}

TEST_F(Points, AMarkerDrawsOnlyTheWedgesLargerThanThePoint)
{
    RandomnessMarker marker("m", 0);
    marker.setSize(100, 100);
    marker.mPointSize = 20;
    marker.mHorizontalAmount = 0.15f;
    marker.mVerticalAmount = 0.19f;
    const auto drawsAt = [&marker](int inX, int inY)
    { return Testing::RenderComponent(marker).getPixelAt(inX, inY).getAlpha() > 0; };
    EXPECT_FALSE(drawsAt(50, 43));
    EXPECT_FALSE(drawsAt(43, 50)) << "amounts below the point size draw nothing";
    marker.mVerticalAmount = 0.6f;
    EXPECT_TRUE(drawsAt(50, 30));
    EXPECT_TRUE(drawsAt(50, 70)) << "the mirrored wedge";
    EXPECT_FALSE(drawsAt(30, 50)) << "no horizontal wedges";
    marker.mHorizontalAmount = 0.6f;
    EXPECT_TRUE(drawsAt(30, 50));
    EXPECT_TRUE(drawsAt(70, 50));
    bool self = true;
    bool children = true;
    marker.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children) << "a marker ignores clicks";
}

TEST_F(Points, TheLabelShowsOnlyOnceTextDisplayIsTurnedOn)
{
    DraggablePoint::Style style;
    style.mShape = 2; // no shape: only the label can draw
    owner.mPointStyle = style;
    DraggablePoint& point = AddPoint({50, 50});
    point.SetText("8");
    const auto drawn = [&point]
    {
        const juce::Image image = Testing::RenderComponent(point);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(drawn(), 0);
    point.SetTextDisplayed(true);
    EXPECT_GT(drawn(), 0);
}
