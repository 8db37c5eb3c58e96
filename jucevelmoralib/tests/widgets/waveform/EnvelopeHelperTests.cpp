// The envelope panels' helpers: a zoomed time ruler scrolled while a point is dragged past its
// edge, and the largest last-point position of a group of editors.

#include "jucevelmoralib/src/widgets/actions/EnvelopeHelpers.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/waveform/TimeRuler.h"
#include "jucevelmoralib/tests/widgets/actions/LinkActionTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using DeclarativeUI::SmartComponent;
using JuceVelmoraLib::DraggablePoint;
using JuceVelmoraLib::MouseBoundsScroll;
using JuceVelmoraLib::MultiEnvAutoZoom;
using JuceVelmoraLib::TimeRuler;
using Testing::CallSlot;
using Testing::SignalOf;
using Testing::ThrownText;

namespace {

// An envelope editor with one point; a drag of the point is recorded as the scrolling interface
// says, then told to the listeners.
class FakeEditor : public SmartComponent, public JuceVelmoraLib::IMouseBoundsScrollComp, public DraggablePoint::Owner
{
public:
    explicit FakeEditor(const std::string& inName, float inLast = 0.0f) : SmartComponent(inName), mLast(inLast)
    {
        addAndMakeVisible(mPoint);
    }
    DraggablePoint* GetPoint(int inIndex) override { return inIndex == 1 ? &mPoint : nullptr; }
    float GetLastPointPosition() const override { return mLast; }
    void PointDragged(DraggablePoint& ioPoint, int, juce::Point<int> inCentre, const juce::MouseEvent& inEvent) override
    {
        ioPoint.SetCentrePosition(inCentre);
        ++mDrags;
        mDraggedPointIndex = 1;
        mDraggedPointX = ioPoint.getBounds().getCentreX();
        mLastDragEvent = std::make_unique<juce::MouseEvent>(inEvent);
        for (auto* listener : std::vector(GetListeners().begin(), GetListeners().end()))
            listener->onSmartComponentMouseDrag(this, inEvent);
    }

    DraggablePoint mPoint{"Point", this, 1, {0, 0}, 10};
    float mLast;
    int mDrags = 0;
};

// The default last position, and no smart component.
class PlainOwner : public DraggablePoint::Owner
{
    void PointDragged(DraggablePoint&, int, juce::Point<int>, const juce::MouseEvent&) override {}
};

class Envelopes : public Testing::LinkActionFixture
{
protected:
    Envelopes()
    {
        strip.setBounds(0, 0, 400, 100);
        strip.addAndMakeVisible(ruler);
        ruler.setBounds(-600, 0, 1600, 20);
        ruler.SetVisibleWidth(400);
        // The ruler took its first size as its view width; the strip scrolls it from here.
        ruler.setTopLeftPosition(-600, 0);
        editor.setBounds(0, 0, 1600, 80);
        for (SmartComponent* component : std::initializer_list<SmartComponent*>{&ruler, &editor, &button})
            builder.GetShared().GetComponents()[component->getName().toStdString()] = component;
    }

    MouseBoundsScroll& MakeScroll()
    {
        return Build<MouseBoundsScroll>(R"(<mouseboundsscroll title="MBS" dragged-comp="Editor" time-ruler="Ruler"/>)");
    }

    SmartComponent strip{"Strip"};
    TimeRuler ruler{"Ruler"};
    FakeEditor editor{"Editor"};
    JuceVelmoraLib::Button button{"Plain", true};
};

} // namespace

TEST_F(Envelopes, TheStepFollowsThePointPastEitherEdge)
{
    auto& scroll = MakeScroll();
    editor.mDraggedPointIndex = 1;
    struct Case
    {
        int rulerX;
        int pointX;
        int step;
    };
    for (const Case& c :
         {Case{-600, 598, 7}, Case{-600, 1003, -8}, Case{-3, 1, 3}, Case{-1198, 1603, -2}, Case{-600, 800, 0}})
    {
        ruler.setTopLeftPosition(c.rulerX, 0);
        editor.mDraggedPointX = c.pointX;
        EXPECT_EQ(scroll.ComputeStep(), c.step) << c.rulerX << " " << c.pointX;
    }
    editor.mDraggedPointIndex = -1;
    ruler.setTopLeftPosition(-600, 0);
    editor.mDraggedPointX = 598;
    EXPECT_EQ(scroll.ComputeStep(), 2) << "no point, no margin";
}

TEST_F(Envelopes, ADragScrollsAtOnceAndEachTickReplaysItOverTheScrolledContent)
{
    auto& scroll = MakeScroll();
    editor.mPoint.setCentrePosition(598, 40);
    const juce::Point<float> at{5.0f, 5.0f};
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &editor.mPoint,
                                 &editor.mPoint, juce::Time(), at, juce::Time(), 1, false);
    editor.mPoint.mouseDown(press);
    editor.mPoint.mouseDrag(press);
    EXPECT_EQ(ruler.getX(), -593);
    EXPECT_EQ(ruler.GetScrollPosition(), 7);
    EXPECT_TRUE(scroll.IsScrolling());

    ruler.setTopLeftPosition(-600, 0);
    EXPECT_EQ(scroll.ComputeStep(), 7);
    scroll.timerCallback();
    EXPECT_EQ(editor.mPoint.getBounds().getCentreX(), 591) << "the drag origin moved left by the step";
    EXPECT_EQ(editor.mDraggedPointX, 591);
    EXPECT_EQ(ruler.getX(), -586);
    scroll.onSmartComponentMouseUp(&editor, press);
    EXPECT_FALSE(scroll.IsScrolling());

    scroll.onSmartComponentDeleted(&editor);
    ruler.setTopLeftPosition(-600, 0);
    scroll.timerCallback();
    EXPECT_EQ(ruler.getX(), -600) << "a deleted editor leaves ticks without effect";
}

TEST_F(Envelopes, APointHeldStillPastTheEdgeKeepsScrollingUnderThePointer)
{
    auto& scroll = MakeScroll();
    const auto eventAt = [&](juce::Point<float> inAt)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inAt, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &editor.mPoint,
                                &editor.mPoint, juce::Time(), inAt, juce::Time(), 1, false);
    };
    // Dragged 2 pixels past the strip's left edge, then held still: each tick moves the point back
    // along the content by the scroll made, and scrolls by the step again.
    editor.mPoint.setCentrePosition(598, 40);
    const auto held = eventAt({5.0f, 5.0f});
    editor.mPoint.mouseDown(held);
    editor.mPoint.mouseDrag(held);
    EXPECT_EQ(ruler.getX(), -593);
    for (int tick = 1; tick <= 3; ++tick)
    {
        scroll.timerCallback();
        EXPECT_EQ(ruler.getX(), -593 + 7 * tick) << tick;
        EXPECT_EQ(ruler.GetScrollPosition(), 7 + 7 * tick) << tick;
        EXPECT_EQ(editor.mDraggedPointX, 598 - 7 * tick) << tick;
    }
    editor.mPoint.mouseUp(held);
    scroll.onSmartComponentMouseUp(&editor, held);

    // The next drag, well inside the strip, starts from no scroll: its point does not jump.
    editor.mPoint.setCentrePosition(800, 40);
    const auto inside = eventAt({5.0f, 5.0f});
    editor.mPoint.mouseDown(inside);
    editor.mPoint.mouseDrag(inside);
    scroll.timerCallback();
    EXPECT_EQ(editor.mPoint.getBounds().getCentreX(), 800);
    EXPECT_EQ(ruler.getX(), -572);
    scroll.onSmartComponentMouseUp(&editor, inside);
}

TEST_F(Envelopes, CreationNamesWhatIsMissing)
{
    EXPECT_EQ(ThrownText([&] { Build<MouseBoundsScroll>(R"(<mouseboundsscroll title="M" time-ruler="Ruler"/>)"); }),
              "Attribute (dragged-comp) required not defined");
    EXPECT_EQ(
        ThrownText(
            [&]
            { Build<MouseBoundsScroll>(R"(<mouseboundsscroll title="M" dragged-comp="Nope" time-ruler="Ruler"/>)"); }),
        "Dragged Comp Nope not found for MouseBoundsScroll M");
    EXPECT_EQ(
        ThrownText(
            [&]
            { Build<MouseBoundsScroll>(R"(<mouseboundsscroll title="M" dragged-comp="Plain" time-ruler="Ruler"/>)"); }),
        "Dragged Comp Plain is not a IMouseDragAutoComp ");
    EXPECT_EQ(ThrownText(
                  [&] {
                      Build<MouseBoundsScroll>(
                          R"(<mouseboundsscroll title="M" dragged-comp="Editor" time-ruler="Plain"/>)");
                  }),
              "TimerRuler Plain is not a TimeRuler ");
}

TEST_F(Envelopes, TheZoomAnswersTheLargestLastPoint)
{
    FakeEditor a("A", 0.25f), b("B", 0.8f), c("C", 0.5f);
    for (FakeEditor* e : {&a, &b, &c})
        builder.GetShared().GetComponents()[e->getName().toStdString()] = e;
    auto& zoom = Build<MultiEnvAutoZoom>(
        R"(<multienvautozoom title="Z"><comp name="A"/><comp name="B"/><comp name="C"/><comp name="B"/></multienvautozoom>)");
    std::vector<double> answers;
    SignalOf<void(double)>(zoom, "SendLastPtPosition")->connect([&](double inValue) { answers.push_back(inValue); });
    CallSlot<void()>(zoom, "LastPtPositionAsked");
    PlainOwner plain;
    zoom.AddEditor(plain);
    CallSlot<void()>(zoom, "LastPtPositionAsked");
    EXPECT_EQ(answers, (std::vector<double>{0.800000011920929, 0.800000011920929}));

    EXPECT_EQ(ThrownText(
                  [&]
                  { Build<MultiEnvAutoZoom>(R"(<multienvautozoom title="Y"><editor name="A"/></multienvautozoom>)"); }),
              "[MultiEnvAutoZoom] Unknown node editor, or missing name attribute");
    EXPECT_EQ(
        ThrownText(
            [&] { Build<MultiEnvAutoZoom>(R"(<multienvautozoom title="Y"><comp name="${A}"/></multienvautozoom>)"); }),
        "The component ${A} has not been found.");
    EXPECT_EQ(
        ThrownText(
            [&] { Build<MultiEnvAutoZoom>(R"(<multienvautozoom title="Y"><comp name="Plain"/></multienvautozoom>)"); }),
        "[MultiEnvAutoZoom] Node comp is not a DraggablePoint::Owner");
}
