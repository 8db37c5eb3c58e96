// Animated layouts over a component with three children, ticked by hand on a clock the test sets.

#include "jucevelmoralib/src/declarative/AnimatedLayout.h"
#include "jucevelmoralib/src/declarative/TabbedGroups.h"

#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;
using namespace std::chrono_literals;

namespace {

class AnimatedLayouts : public Testing::ActionFixture
{
protected:
    AnimatedLayouts()
    {
        auto layoutOwned = std::make_unique<SmartComponent>("L");
        layout = layoutOwned.get();
        layout->setBounds(0, 0, 50, 100);
        root.AddSmartChild(std::move(layoutOwned));
        builder.GetShared().GetComponents()["L"] = layout;
        int y = 0;
        for (const auto& [name, height] : std::vector<std::pair<const char*, int>>{{"A", 20}, {"B", 30}, {"C", 50}})
        {
            auto childOwned = std::make_unique<SmartComponent>(name);
            auto* child = childOwned.get();
            child->setBounds(0, y, 50, height);
            y += height;
            layout->AddSmartChild(std::move(childOwned));
            child->setVisible(true);
            items.push_back(child);
            builder.GetShared().GetComponents()[name] = child;
        }
    }

    template <class Action> Action& Build(const std::string& inXml)
    {
        auto& action = BuildAction<Action>(inXml);
        if constexpr (std::is_base_of_v<AnimatedLayoutBase, Action>)
            action.SetClock([this] { return now; });
        return action;
    }

    void Tick(AnimatedLayoutBase& ioLayout, std::chrono::milliseconds inStep)
    {
        now += inStep;
        ioLayout.timerCallback();
    }

    SmartComponent* layout = nullptr;
    std::vector<SmartComponent*> items;
    std::chrono::steady_clock::time_point now{};
};

const char* const kItems = R"(<smartcomponent title="A" time-ms="100" nb-step="4"/><smartcomponent title="B"/>
    <smartcomponent title="C"/>)";

TEST_F(AnimatedLayouts, ItemsSlideToTheirPlacesAndLandExactly)
{
    auto& lay = Build<AnimatedLayout>(R"(<animated-layout title="a" component="L">)" + std::string(kItems) +
                                      "</animated-layout>");
    EXPECT_EQ(lay.GetTimeMs(), 100);
    EXPECT_EQ(lay.GetStepCount(), 4);
    lay.onAllGUILoaded();
    ASSERT_TRUE(lay.GetMoves().empty());

    items[1]->setVisible(false);
    ASSERT_EQ(lay.GetMoves().size(), 1u);
    EXPECT_TRUE(lay.isTimerRunning());
    // Shrinking waits for the end of the move.
    EXPECT_EQ(layout->getHeight(), 100);
    Tick(lay, 0ms);
    EXPECT_EQ(items[2]->getY(), 50);
    Tick(lay, 60ms);
    EXPECT_EQ(items[2]->getY(), 32);
    Tick(lay, 100ms);
    EXPECT_EQ(items[2]->getY(), 20);
    EXPECT_EQ(layout->getHeight(), 70);
    EXPECT_TRUE(lay.GetMoves().empty());
    EXPECT_FALSE(lay.isTimerRunning());

    // Growing is immediate; the item after the shown one slides.
    items[1]->setVisible(true);
    EXPECT_EQ(layout->getHeight(), 100);
    EXPECT_EQ(items[2]->getY(), 20);
    Tick(lay, 0ms);
    Tick(lay, 101ms);
    EXPECT_EQ(items[2]->getY(), 50);

    // The first item is placed at once.
    items[0]->setTopLeftPosition(0, 5);
    SignalInfo info;
    ASSERT_TRUE(lay.GetSlot("resizelayout", info));
    boost::any_cast<std::function<void()>>(info.value)();
    EXPECT_EQ(items[0]->getY(), 0);
    EXPECT_TRUE(lay.GetMoves().empty());
}

// A resize of the layout's component slides the items; each one's placement record is the place it
// slides to, so a later layout of the parent puts it there and not back where the slide began.
TEST_F(AnimatedLayouts, AResizedItemIsRecordedWhereItLands)
{
    // Toolkit children of a component with a reference size: their placement records are kept.
    for (SmartComponent* item : items)
        layout->addAndMakeVisible(item);
    layout->UpdateDrawableBounds();
    auto& lay = Build<AnimatedLayout>(R"(<animated-layout title="a" component="L" fixed-height="1">)" +
                                      std::string(kItems) + "</animated-layout>");
    lay.onAllGUILoaded();
    ASSERT_TRUE(lay.GetMoves().empty());
    layout->setSize(50, 200);
    ASSERT_EQ(lay.GetMoves().size(), 2u) << "B and C slide down";
    const auto recordedTops = [&]
    {
        std::vector<long> tops;
        for (const ChildEntry& entry : layout->GetChildEntries())
            tops.push_back(std::lround(entry.mRelative.y * layout->getHeight()));
        return tops;
    };
    EXPECT_EQ(items[1]->getY(), 20) << "the slide has only begun";
    EXPECT_EQ(recordedTops(), (std::vector<long>{0, 40, 100}));
    Tick(lay, 0ms);
    Tick(lay, 101ms);
    EXPECT_EQ(items[2]->getY(), 100);
    EXPECT_EQ(recordedTops(), (std::vector<long>{0, 40, 100}));
}

TEST_F(AnimatedLayouts, WithATabGroupAHideWaitsForTheMovesToEnd)
{
    documents.push_back(xml_tools::ParseString(R"(<actions><tabbed_group title="g">
        <controller component="B"/><controller component="C"/></tabbed_group></actions>)"));
    builder.BuildActionsNode(*documents.back().GetFirstElement());
    auto& lay = Build<AnimatedLayout>(R"(<animated-layout title="a" component="L" tabbed-group="g">)" +
                                      std::string(kItems) + "</animated-layout>");
    lay.onAllGUILoaded();
    EXPECT_EQ(layout->getHeight(), 50);
    dynamic_cast<TabbedGroup*>(builder.GetShared().GetActions().at("g"))->SetActive(1, false);
    // Refused for now: still shown while C slides up.
    EXPECT_TRUE(items[1]->isVisible());
    EXPECT_FALSE(items[1]->GetWantedVisible());
    EXPECT_TRUE(items[2]->isVisible());
    Tick(lay, 0ms);
    Tick(lay, 101ms);
    EXPECT_EQ(items[2]->getY(), 20);
    EXPECT_FALSE(items[1]->isVisible());
    EXPECT_EQ(layout->getHeight(), 70);
}

TEST_F(AnimatedLayouts, AnAnimatorTogglesBetweenItsTwoPlacesAndTurnsBack)
{
    layout->setSize(400, 100);
    items[0]->setBounds(8, 0, 50, 20);
    auto& animator = Build<ComponentAnimator>(R"(<component-animator title="an" component="L" horizontal="1">
        <smartcomponent title="A" time-ms="100" nb-step="2" initial-pos-x="0" final-pos-x="0.5" final-pos-y="0"/>
        </component-animator>)");
    SignalInfo info;
    ASSERT_TRUE(animator.GetSlot("animate", info));
    const auto animate = boost::any_cast<std::function<void()>>(info.value);
    animate();
    Tick(animator, 0ms);
    EXPECT_EQ(items[0]->getX(), 0);
    Tick(animator, 50ms);
    EXPECT_EQ(items[0]->getX(), 100);
    Tick(animator, 60ms);
    EXPECT_EQ(items[0]->getX(), 200);
    EXPECT_FALSE(animator.isTimerRunning());

    // Back towards the start; half-way, a new request turns back from where it is.
    animate();
    Tick(animator, 0ms);
    Tick(animator, 50ms);
    EXPECT_EQ(items[0]->getX(), 100);
    animate();
    Tick(animator, 0ms);
    EXPECT_EQ(items[0]->getX(), 100);
    Tick(animator, 60ms);
    EXPECT_EQ(items[0]->getX(), 200);

    // 11 pixels from the start counts as elsewhere: first to the end, then to the start.
    Tick(animator, 1ms);
    items[0]->setTopLeftPosition(11, 0);
    animate();
    Tick(animator, 0ms);
    EXPECT_EQ(items[0]->getX(), 200);
    Tick(animator, 101ms);
    EXPECT_EQ(items[0]->getX(), 0);
}

TEST_F(AnimatedLayouts, AMoveStandsWhereDistanceTimesElapsedOverDurationPutsIt)
{
    // 0 to 200 over 100 ms: at 29, 57 and 58 ms a fraction of the time taken first lands a pixel short.
    layout->setSize(400, 100);
    items[0]->setBounds(0, 0, 50, 20);
    auto& animator = Build<ComponentAnimator>(R"(<component-animator title="an" component="L" horizontal="1">
        <smartcomponent title="A" time-ms="100" nb-step="2" initial-pos-x="0" final-pos-x="0.5"/>
        </component-animator>)");
    SignalInfo info;
    ASSERT_TRUE(animator.GetSlot("animate", info));
    boost::any_cast<std::function<void()>>(info.value)();
    Tick(animator, 0ms);
    for (const auto& [step, x] :
         std::vector<std::pair<std::chrono::milliseconds, int>>{{29ms, 58}, {28ms, 114}, {1ms, 116}})
    {
        Tick(animator, step);
        EXPECT_EQ(items[0]->getX(), x);
    }
}

TEST_F(AnimatedLayouts, CreationReadsOnlySmartComponentsAndWholeTimings)
{
    EXPECT_EQ(ThrownText(
                  [&]
                  { Build<AnimatedLayout>(R"(<animated-layout title="x" component="L"><group/></animated-layout>)"); }),
              "[LAYOUT] Unknown node group");
    EXPECT_EQ(ThrownText(
                  [&] {
                      Build<ComponentAnimator>(
                          R"(<component-animator title="x" component="L"><group/></component-animator>)");
                  }),
              "[ComponentAnimator] Unknown node group");
    // The layout reads its nodes first: an unknown node other than the ones it skips, or a missing
    // layout component, fails there.
    EXPECT_EQ(ThrownText(
                  [&] {
                      Build<ComponentAnimator>(
                          R"(<component-animator title="x" component="L"><knob/></component-animator>)");
                  }),
              "[LAYOUT] Unknown node knob");
    EXPECT_EQ(ThrownText(
                  [&]
                  { Build<AnimatedLayout>(R"(<animated-layout title="x" component="M"><group/></animated-layout>)"); }),
              "The layout component M has not been found.");
    auto& defaults = Build<AnimatedLayout>(R"(<animated-layout title="d" component="L">
        <smartcomponent title="A" time-ms="100"/><smartcomponent title="B" nb-step="7"/></animated-layout>)");
    EXPECT_EQ(defaults.GetTimeMs(), 500);
    EXPECT_EQ(defaults.GetStepCount(), 10);
}

} // namespace
