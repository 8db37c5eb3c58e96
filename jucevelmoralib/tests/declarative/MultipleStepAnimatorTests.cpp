// The multiple-step animator over one component in a 200 x 100 root, ticked by hand on a clock the
// test sets; places are read through the components' transforms.

#include "jucevelmoralib/src/declarative/MultipleStepComponentAnimator.h"

#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"
#include "jucevelmoralib/tests/declarative/AnimationTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;
using namespace std::chrono_literals;

namespace {

// Two steps: right along the top, then down.
const char* const kSteps = R"(<smartcomponent title="A">
    <step initial-pos-x="0" initial-pos-y="0" initial-width="0.1" initial-height="0.1" final-pos-x="0.5"
          final-pos-y="0" final-width="0.1" final-height="0.1" time-ms="100"/>
    <step initial-pos-x="0.5" initial-pos-y="0" initial-width="0.1" initial-height="0.1" final-pos-x="0.5"
          final-pos-y="0.5" final-width="0.1" final-height="0.1" time-ms="100"/>
    <step final-pos-x="1"/></smartcomponent>)";

class MultiStepAnimators : public Testing::ActionFixture
{
protected:
    MultiStepAnimators()
    {
        builder.generator.mParams[7] = Testing::FakeParameter("Disable");
        builder.generator.mParams[8] = Testing::FakeParameter("Position");
        root.setSize(400, 200);
        panel = Add(std::make_unique<SmartComponent>("R"), &root, {0, 0, 200, 100});
        a = Add(std::make_unique<SmartComponent>("A"), panel, {0, 0, 20, 10});
    }

    // Placed before it is added: the parent keeps its place as fractions of its own size.
    SmartComponent* Add(std::unique_ptr<SmartComponent> inComponent, SmartComponent* inParent,
                        juce::Rectangle<int> inBounds = {})
    {
        inComponent->setBounds(inBounds);
        inParent->addAndMakeVisible(inComponent.get());
        SmartComponent* component = inParent->AddSmartChild(std::move(inComponent));
        builder.GetShared().GetComponents()[component->getName().toStdString()] = component;
        return component;
    }

    MultipleStepComponentAnimator& Build(const std::string& inAttributes = {}, const std::string& inChildren = kSteps)
    {
        auto& animator =
            BuildAction<MultipleStepComponentAnimator>(R"(<ms-component-animator title="ms" component="R" )" +
                                                       inAttributes + ">" + inChildren + "</ms-component-animator>");
        animator.SetClock([this] { return now; });
        log.Record(animator, {"mscompanim_ended"}, {"mscompanim_isrunning", "mscompanim_direction"});
        return animator;
    }

    void Tick(MultipleStepComponentAnimator& ioAnimator, std::chrono::milliseconds inStep)
    {
        now += inStep;
        ioAnimator.timerCallback();
    }

    juce::Rectangle<int> Place() const { return a->getBoundsInParent(); }

    SmartComponent* panel = nullptr;
    SmartComponent* a = nullptr;
    Testing::SignalLog log;
    std::chrono::steady_clock::time_point now{};
};

TEST_F(MultiStepAnimators, StepsPlayOneAfterTheOtherThroughTheTransform)
{
    auto& animator = Build();
    Testing::CallSlot<void()>(animator, "animateVoid");
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"mscompanim_direction 1", "mscompanim_isrunning 1"}));
    EXPECT_NE(a->getCachedComponentImage(), nullptr);
    Tick(animator, 50ms);
    EXPECT_EQ(Place(), juce::Rectangle<int>(50, 0, 20, 10));
    // The bounds never change.
    EXPECT_EQ(a->getBounds(), juce::Rectangle<int>(0, 0, 20, 10));
    Tick(animator, 60ms);
    EXPECT_EQ(Place(), juce::Rectangle<int>(100, 0, 20, 10));
    EXPECT_EQ(animator.GetCurrentStep(a), 1);
    Tick(animator, 0ms);
    Tick(animator, 101ms);
    EXPECT_EQ(Place(), juce::Rectangle<int>(100, 50, 20, 10));
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"mscompanim_isrunning 1", "mscompanim_isrunning 1", "mscompanim_isrunning 1",
                                        "mscompanim_isrunning 1", "mscompanim_isrunning 0", "mscompanim_ended"}));
    EXPECT_FALSE(animator.isTimerRunning());
    EXPECT_EQ(a->getCachedComponentImage(), nullptr);

    // The root grows: the component is put on its current step for the new size.
    panel->setSize(400, 200);
    EXPECT_EQ(Place(), juce::Rectangle<int>(200, 100, 40, 20));
    EXPECT_EQ(a->getBounds(), juce::Rectangle<int>(0, 0, 40, 20));
}

TEST_F(MultiStepAnimators, AForwardRequestDuringABackwardRunTurnsBackInPlace)
{
    auto& animator = Build();
    animator.Animate(1);
    Tick(animator, 101ms);
    Tick(animator, 0ms);
    Tick(animator, 101ms);
    ASSERT_FALSE(animator.isTimerRunning());
    log.Take();

    Testing::CallSlot<void(int)>(animator, "animate", 0);
    Tick(animator, 50ms);
    EXPECT_EQ(Place(), juce::Rectangle<int>(100, 25, 20, 10));
    Testing::CallSlot<void(int)>(animator, "animate", 1);
    EXPECT_EQ(Place(), juce::Rectangle<int>(100, 25, 20, 10));
    Tick(animator, 60ms);
    EXPECT_EQ(Place(), juce::Rectangle<int>(100, 50, 20, 10));
    EXPECT_FALSE(animator.isTimerRunning());
    const auto seen = log.Take();
    EXPECT_EQ(seen.front(), "mscompanim_direction 0");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "mscompanim_direction 1"), 1);
    EXPECT_EQ(seen.back(), "mscompanim_ended");
}

TEST_F(MultiStepAnimators, DisabledRequestsJumpToTheEndAtOnce)
{
    auto& animator = Build(R"(param="7")");
    builder.generator.mParams[7].mValue = 1.0f;
    animator.OnParamChanged(7);
    ASSERT_TRUE(animator.IsDisabled());
    Testing::CallSlot<void(int)>(animator, "animate", 1);
    EXPECT_EQ(Place(), juce::Rectangle<int>(100, 50, 20, 10));
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"mscompanim_direction 1", "mscompanim_isrunning 0", "mscompanim_ended"}));
    EXPECT_FALSE(animator.isTimerRunning());
}

TEST_F(MultiStepAnimators, APositionAtOneWhenBuiltPutsTheComponentsAtTheirEnd)
{
    builder.generator.mParams[8].mValue = 1.0f;
    auto& animator = Build({}, std::string(R"(<multiple_params param="7" title="AnimDisable"/>
        <multiple_params param="8" title="AnimPosition"/>)") +
                                   kSteps);
    animator.onAllGUILoaded();
    EXPECT_EQ(Place(), juce::Rectangle<int>(100, 50, 20, 10));
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"mscompanim_direction 1", "mscompanim_isrunning 0", "mscompanim_ended"}));
    EXPECT_FALSE(animator.IsDisabled());
    // Back to 0: the component runs back.
    builder.generator.mParams[8].mValue = 0.0f;
    animator.OnParamChanged(8);
    EXPECT_TRUE(animator.isTimerRunning());
    EXPECT_EQ(log.Take().front(), "mscompanim_direction 0");
}

TEST_F(MultiStepAnimators, AnInterruptionLeavesTheComponentWhereItStands)
{
    auto& animator = Build();
    animator.Animate(1);
    Tick(animator, 50ms);
    log.Take();
    Testing::CallSlot<void()>(animator, "interuptVoid");
    EXPECT_EQ(Place(), juce::Rectangle<int>(50, 0, 20, 10));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"mscompanim_isrunning 0"}));
    EXPECT_TRUE(animator.GetRuns().empty());
    // It no longer paints a stale snapshot.
    EXPECT_EQ(a->getCachedComponentImage(), nullptr);
}

TEST_F(MultiStepAnimators, OneWayNegativeAndDegenerateCases)
{
    auto* empty = Add(std::make_unique<SmartComponent>("Z"), panel);
    Add(std::make_unique<SmartComponent>("B"), panel);
    auto& animator = Build(R"(is-one-way="1")", std::string(kSteps) + R"(<smartcomponent title="B" init-step="2"/>
        <smartcomponent title="Z"><step final-pos-x="0.5" final-width="0.1" final-height="0.1" time-ms="0"/>
        </smartcomponent>)");
    animator.onAllGUILoaded();
    Testing::CallSlot<void(int)>(animator, "animate", 0);
    EXPECT_TRUE(animator.GetRuns().empty());
    EXPECT_EQ(log.Take().front(), "mscompanim_direction 0");
    // A negative value starts nothing new and is emitted as it is.
    Testing::CallSlot<void(int)>(animator, "animate", -3);
    EXPECT_EQ(log.Take().front(), "mscompanim_direction -3");
    EXPECT_FALSE(animator.isTimerRunning());
    // A zero-sized component is not scaled; time 0 reaches the target in one tick.
    Testing::CallSlot<void(int)>(animator, "animate", 5);
    EXPECT_TRUE(empty->getTransform().isIdentity());
    EXPECT_EQ(log.Take().front(), "mscompanim_direction 1");
    // A deleted component leaves the runs.
    root.DeleteChildEntry(panel);
    EXPECT_TRUE(animator.GetRuns().empty());
    EXPECT_FALSE(animator.isTimerRunning());
    animator.Animate(1);
}

// A step onto a rectangle of no width or height (the attributes' default) makes the component vanish
// through a transform that can still be inverted, so points still convert through it.
TEST_F(MultiStepAnimators, AStepOntoNoSizeShrinksThroughAnInvertibleTransform)
{
    auto& animator = Build({}, R"(<smartcomponent title="A"><step final-pos-x="0.5" time-ms="0"/></smartcomponent>)");
    Testing::CallSlot<void()>(animator, "animateVoid");
    const juce::AffineTransform transform = a->getTransform();
    EXPECT_FALSE(transform.isSingularity());
    const juce::Rectangle<float> shown = a->getLocalBounds().toFloat().transformedBy(transform);
    EXPECT_LT(shown.getWidth(), 0.01f);
    EXPECT_LT(shown.getHeight(), 0.01f);
    EXPECT_TRUE(std::isfinite(a->getLocalPoint(panel, juce::Point<float>(10.0f, 10.0f)).x));
}

TEST_F(MultiStepAnimators, AnInitialStepMayComeFromTheNodesStyle)
{
    const auto styles = xml_tools::ParseString(R"(<s init-step="1"/>)");
    builder.GetShared().GetStyles()["S"] = styles.GetFirstElement();
    std::string children(kSteps);
    children.replace(children.find(R"(title="A")"), 9, R"(title="A" predefined-style="S")");
    auto& animator = Build({}, children);
    animator.onAllGUILoaded();
    EXPECT_EQ(animator.GetCurrentStep(a), 1);
    // The second step's start: half-way along the top.
    EXPECT_EQ(Place(), juce::Rectangle<int>(100, 0, 20, 10));
}

// The initial step is read whole: a value past 32 bits names no step, not its low bits' step.
TEST_F(MultiStepAnimators, AnInitialStepPastThirtyTwoBitsIsNoStep)
{
    std::string children(kSteps);
    children.replace(children.find(R"(title="A")"), 9, R"(title="A" init-step="4294967297")");
    auto& animator = Build({}, children);
    const juce::Rectangle<int> before = Place();
    const int current = animator.GetCurrentStep(a);
    animator.onAllGUILoaded();
    EXPECT_EQ(animator.GetCurrentStep(a), current);
    EXPECT_EQ(Place(), before);
}

TEST_F(MultiStepAnimators, CreationNamesWhatIsMissing)
{
    EXPECT_EQ(
        ThrownText(
            [&]
            { BuildAction<MultipleStepComponentAnimator>(R"(<ms-component-animator title="x" component="nope"/>)"); }),
        "The Animator root component nope has not been found.");
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      BuildAction<MultipleStepComponentAnimator>(
                          R"(<ms-component-animator title="y"><smartcomponent title="zz"/></ms-component-animator>)");
                  }),
              "[MultipleStepComponentAnimator] Unknown component zz");
    // Without "component" the root is the builder's own.
    auto& own = BuildAction<MultipleStepComponentAnimator>(R"(<ms-component-animator title="z"/>)");
    EXPECT_TRUE(own.GetRuns().empty());
}

} // namespace
