// Named layouts and relative placement built from action descriptions over a parent and its
// children, checked by the bounds and visibility they give.

#include "jucevelmoralib/src/declarative/Positionner.h"
#include "jucevelmoralib/src/declarative/RelativePositionner.h"

#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

class Positioning : public Testing::ActionFixture
{
protected:
    Positioning()
    {
        parent.setBounds(0, 0, 200, 100);
        Register(parent);
    }

    SmartComponent& Add(const std::string& inName, juce::Rectangle<int> inBounds)
    {
        auto& child = *children.emplace_back(std::make_unique<SmartComponent>(inName));
        child.setBounds(inBounds);
        parent.addAndMakeVisible(child);
        Register(child);
        return child;
    }

    void Register(SmartComponent& ioComponent)
    {
        builder.GetShared().GetComponents()[ioComponent.getName().toStdString()] = &ioComponent;
    }

    template <class Action> Action& Build(const std::string& inXml) { return BuildAction<Action>(inXml); }

    template <class... Args> static void CallSlot(Slots& ioSlots, const std::string& inName, Args... inArgs)
    {
        SignalInfo info;
        ASSERT_TRUE(ioSlots.GetSlot(inName, info)) << inName;
        boost::any_cast<std::function<void(Args...)>>(info.value)(inArgs...);
    }

    SmartComponent parent{"Parent"};
    std::vector<std::unique_ptr<SmartComponent>> children;
};

// ---- Named layouts ----

const char* const kLayouts = R"(<positionner title="p" parent="Parent">
    <layout name="A"><component name="K" center-x="100" y="PH / 2"/><component name="M" hide="1"/></layout>
    <layout name="B"><component name="K" x="0" y="0"/></layout>
    <layouts><item name="A"/><item name="B"/><item name="A"/></layouts></positionner>)";

TEST_F(Positioning, LayoutsPlaceByFractionsOfTheParent)
{
    auto& k = Add("K", {10, 10, 50, 20});
    auto& m = Add("M", {30, 40, 10, 10});
    Add("N", {5, 5, 10, 10});
    auto& positionner = Build<Positionner>(kLayouts);
    EXPECT_FLOAT_EQ(positionner.GetLayouts()[0].mComponents[0].mX, 0.375f);
    EXPECT_FLOAT_EQ(positionner.GetLayouts()[0].mComponents[0].mY, 0.5f);

    parent.setSize(300, 100);
    CallSlot(positionner, "UseLayout", 0);
    EXPECT_EQ(k.getBounds(), juce::Rectangle<int>(112, 50, 50, 20));
    EXPECT_FALSE(m.isVisible());
    // A component without a position keeps its build-time place as a fraction.
    EXPECT_EQ(m.getPosition(), juce::Point<int>(45, 40));

    CallSlot(positionner, "UseLayout", 1);
    EXPECT_EQ(k.getPosition(), juce::Point<int>(0, 0));
    CallSlot(positionner, "UseLayout", 2);
    EXPECT_EQ(k.getPosition(), juce::Point<int>(112, 50));
    for (int index : {-1, 3})
    {
        CallSlot(positionner, "UseLayout", index);
        EXPECT_EQ(k.getPosition(), juce::Point<int>(112, 50)) << index;
    }
    // A component no layout names is never touched.
    EXPECT_EQ(children[2]->getBounds(), juce::Rectangle<int>(5, 5, 10, 10));
}

// The editor changes size by resizing its root: the panel's own child placement must keep the place
// the chosen layout gave, not the one of the description.
TEST_F(Positioning, AChosenLayoutOutlastsAResizeOfTheEditor)
{
    auto& panel = Add("Panel", {0, 0, 200, 100});
    auto owned = std::make_unique<SmartComponent>("K");
    owned->setBounds(10, 10, 50, 20);
    auto* k = panel.AddSmartChild(std::move(owned));
    panel.addAndMakeVisible(*k);
    Register(*k);
    auto& positionner = Build<Positionner>(R"(<positionner title="p" parent="Panel">
        <layout name="A"><component name="K" x="100" y="PH / 2"/></layout>
        <layouts><item name="A"/></layouts></positionner>)");
    CallSlot(positionner, "UseLayout", 0);
    ASSERT_EQ(k->getBounds(), juce::Rectangle<int>(100, 50, 50, 20));
    for (const auto& [size, expected] : {std::pair{juce::Point<int>(300, 150), juce::Rectangle<int>(150, 75, 75, 30)},
                                         std::pair{juce::Point<int>(100, 50), juce::Rectangle<int>(50, 25, 25, 10)}})
    {
        panel.setSize(size.x, size.y);
        EXPECT_EQ(k->getBounds(), expected) << size.x;
    }
}

std::string Controlled()
{
    std::string xml = kLayouts;
    const std::string parent = R"(parent="Parent")";
    return xml.replace(xml.find(parent), parent.size(), parent + R"( param="7")");
}

TEST_F(Positioning, AControlledPositionnerFollowsItsParameter)
{
    auto& k = Add("K", {10, 10, 50, 20});
    Add("M", {30, 40, 10, 10});
    builder.generator.mParams[7] = Testing::FakeParameter("Layout", {"a", "b", "c"}, 0.5f);
    auto& positionner = Build<PositionnerControlled>(Controlled());
    SignalInfo info;
    EXPECT_FALSE(positionner.GetSlot("UseLayout", info));
    positionner.onAllGUILoaded();
    EXPECT_EQ(k.getPosition(), juce::Point<int>(0, 0));
    builder.generator.mParams[7].mValue = 1.0f;
    positionner.OnParamChanged(7);
    EXPECT_EQ(k.getPosition(), juce::Point<int>(75, 50));
    parent.setSize(400, 100);
    EXPECT_EQ(k.getPosition(), juce::Point<int>(150, 50));
}

TEST_F(Positioning, PositionnerCreationFailures)
{
    Add("K", {10, 10, 50, 20});
    builder.generator.mParams[7] = Testing::FakeParameter("Layout", {"a", "b", "c", "d"});
    builder.generator.mParams[8] = Testing::FakeParameter("Continuous");
    const std::string order = R"(<layouts><item name="A"/><item name="A"/><item name="A"/></layouts>)";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<positionner title="p" parent="Nope"/>)", "p: Component Nope not found."},
        {R"(<positionner title="p" parent="Parent"><layout name="A"/><layout name="A"/></positionner>)",
         "[Positionner] p - layout A already found"},
        {R"(<positionner title="p" parent="Parent"><layout name="A"><component name="K"/><component name="K"/></layout></positionner>)",
         "[Positionner] p - layout A - component K already found"},
        {R"(<positionner title="p" parent="Parent"><layout name="A"><component name="Z"/></layout></positionner>)",
         "Component Z not found for Positionner p"},
        {R"(<positionner title="p" parent="Parent"><layout name="A"/><layouts><item name="B"/></layouts></positionner>)",
         "[Positionner] p - layout B not found"},
        {R"(<positionner title="p" parent="Parent" param="8"><layout name="A"/>)" + order + "</positionner>",
         "[Positionner] p : associated parameter should be discrete"},
        {R"(<positionner title="p" parent="Parent" param="7"><layout name="A"/>)" + order + "</positionner>",
         "[Positionner] p : expected 4 layouts children"},
    };
    for (const auto& [xml, expected] : cases)
        EXPECT_EQ(ThrownText([&, &xml = xml] { Build<ISmartComponentListener>(xml); }), expected) << xml;
    EXPECT_NE(ThrownText([&] { Build<ISmartComponentListener>(R"(<positionner title="p" parent="Parent"/>)"); })
                  .find("layouts"),
              std::string::npos);
}

// ---- Relative placement ----

TEST_F(Positioning, ATargetFollowsTheFirstConditionThatApplies)
{
    auto& target = Add("T", {0, 0, 10, 40});
    auto& reference = Add("R", {50, 60, 30, 20});
    auto& panel = Add("Panel", {0, 0, 5, 5});
    panel.setVisible(false);
    auto& action = Build<RelativePositionner>(R"(<relative-positionner title="r" comp="T">
        <condition reference_comp="R" if_comp="Panel" direction="top" offset="0.5"/>
        <condition reference_comp="R" direction="left" offset="1.5" adapt_size="1"/></relative-positionner>)");
    action.onAllGUILoaded();
    // Left of the reference, shifted by 1.5 of its own width, as high as the reference.
    EXPECT_EQ(target.getBounds(), juce::Rectangle<int>(50 - 10 + 15, 60, 10, 20));

    panel.setVisible(true);
    // Above the reference, lowered by half its own height.
    EXPECT_EQ(target.getBounds(), juce::Rectangle<int>(55, 60 - 20 + 10, 10, 20));

    // Following the reference's visibility; a hidden target is not moved.
    reference.setVisible(false);
    EXPECT_FALSE(target.isVisible());
    reference.setTopLeftPosition(0, 0);
    EXPECT_EQ(target.getPosition(), juce::Point<int>(55, 50));
    reference.setVisible(true);
    EXPECT_EQ(target.getBounds(), juce::Rectangle<int>(55, -10, 10, 20));
}

// A target that is its own reference, or two positionners that follow each other, are told of their own
// moves: each pass ends.
TEST_F(Positioning, PositionnersFollowingThemselvesOrEachOtherStop)
{
    auto& self = Add("S", {0, 0, 10, 10});
    auto& a = Add("A", {0, 0, 10, 10});
    auto& b = Add("B", {40, 0, 10, 10});
    auto& own = Build<RelativePositionner>(R"(<relative-positionner title="own" comp="S">
        <condition reference_comp="S" direction="right" offset="0.5"/></relative-positionner>)");
    Build<RelativePositionner>(R"(<relative-positionner title="ab" comp="A" reference_comp="B" direction="left"/>)");
    auto& ba = Build<RelativePositionner>(
        R"(<relative-positionner title="ba" comp="B" reference_comp="A" direction="bottom"/>)");
    own.Reposition();
    EXPECT_TRUE(self.isVisible());
    ba.Reposition();
    b.setVisible(false);
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
}

TEST_F(Positioning, DirectionsOffsetsAndVisibility)
{
    struct Case
    {
        std::string attributes;
        juce::Rectangle<int> expected;
    };
    const std::vector<Case> cases = {
        {R"(direction="bottom")", {7, 80, 10, 40}},
        {R"(direction="bottom" adapt_size="1")", {50, 80, 30, 40}},
        {R"(direction="right" offset="-0.25")", {78, 3, 10, 40}},
        {R"(direction="right" offset=" 0.5 ")", {85, 3, 10, 40}},
        // The leading number as atof reads it: "abc" is 0, "0.5*2" is 0.5.
        {R"(direction="right" offset="abc")", {80, 3, 10, 40}},
        {R"(direction="right" offset="0.5*2")", {85, 3, 10, 40}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].attributes);
        children.clear();
        auto& target = Add("T", {7, 3, 10, 40});
        Add("R", {50, 60, 30, 20});
        auto& action = Build<RelativePositionner>("<relative-positionner title=\"r" + std::to_string(i) +
                                                  "\" comp=\"T\" reference_comp=\"R\" " + cases[i].attributes + "/>");
        CallSlot(action, "reposition");
        EXPECT_EQ(target.getBounds(), cases[i].expected);
    }
}

// Every geometry notice of a reference re-places the target, the one sent between a resize and a move too.
TEST_F(Positioning, EveryGeometryNoticeOfAReferenceReplacesTheTarget)
{
    auto& target = Add("T", {7, 3, 10, 40});
    auto& reference = Add("R", {50, 60, 30, 20});
    auto& action = Build<RelativePositionner>(R"(<relative-positionner title="r" comp="T" reference_comp="R"
        direction="bottom"/>)");
    action.onSmartComponentUserEvent1(&reference);
    EXPECT_EQ(target.getBounds(), juce::Rectangle<int>(7, 80, 10, 40));
}

TEST_F(Positioning, RelativePlacementStopsWhenAReferenceGoes)
{
    auto& target = Add("T", {7, 3, 10, 40});
    Add("R", {50, 60, 30, 20});
    auto& action = Build<RelativePositionner>(R"(<relative-positionner title="r" comp="T" reference_comp="R"
        direction="bottom" adapt_visibility="0"/>)");
    children[1]->setVisible(false);
    action.Reposition();
    EXPECT_TRUE(target.isVisible());
    EXPECT_EQ(target.getY(), 80);
    children.erase(children.begin() + 1);
    EXPECT_TRUE(action.IsStopped());
    target.setTopLeftPosition(0, 0);
    action.Reposition();
    EXPECT_EQ(target.getPosition(), juce::Point<int>(0, 0));

    // Only a target: one condition without a reference, which does nothing.
    auto& alone = Build<RelativePositionner>(R"(<relative-positionner title="a" comp="T"/>)");
    ASSERT_EQ(alone.GetConditions().size(), 1u);
    alone.Reposition();
    EXPECT_EQ(target.getPosition(), juce::Point<int>(0, 0));
}

// The editor zooms by resizing its root, and every panel places its children again: a glued target
// keeps its side of the reference at every size, whichever of the two its panel places first.
TEST_F(Positioning, AGluedTargetKeepsItsPlaceAtEveryZoomSize)
{
    root.setSize(200, 100);
    const auto panel = [](const std::string& inName, bool inTargetFirst)
    {
        const std::string reference = R"(<smartcomponent title="R)" + inName + R"(" x="20" y="10" w="40" h="20"/>)";
        const std::string target = R"(<smartcomponent title="T)" + inName + R"(" x="0" y="30" w="10" h="20"/>)";
        return R"(<smartcomponent title=")" + inName + R"(" x="0" y="0" w="PW" h="PH"><components>)" +
               (inTargetFirst ? target + reference : reference + target) + "</components></smartcomponent>";
    };
    documents.push_back(
        xml_tools::ParseString("<components>" + panel("First", true) + panel("Second", false) + "</components>"));
    builder.BuildComponentsNode(*documents.back().GetFirstElement(), root, 0);
    for (const std::string name : {"First", "Second"})
    {
        SCOPED_TRACE(name);
        auto& action = Build<RelativePositionner>(R"(<relative-positionner title="glue)" + name + R"(" comp="T)" +
                                                  name + R"(" reference_comp="R)" + name + R"(" direction="right"/>)");
        root.setSize(200, 100);
        action.onAllGUILoaded();
        const SmartComponent* target = builder.GetComponent("T" + name);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(target->getBounds(), juce::Rectangle<int>(60, 30, 10, 20));
        for (const auto& [size, expected] :
             {std::pair{juce::Point<int>(400, 200), juce::Rectangle<int>(120, 60, 20, 40)},
              std::pair{juce::Point<int>(100, 50), juce::Rectangle<int>(30, 15, 5, 10)},
              std::pair{juce::Point<int>(200, 100), juce::Rectangle<int>(60, 30, 10, 20)}})
        {
            root.setSize(size.x, size.y);
            EXPECT_EQ(target->getBounds(), expected) << size.x;
        }
    }
}

TEST_F(Positioning, RelativePositionnerCreationFailures)
{
    Add("T", {7, 3, 10, 40});
    Add("R", {50, 60, 30, 20});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<relative-positionner title="r" comp="Z"/>)", "Component Z not found for Positionner r"},
        {R"(<relative-positionner title="r" comp="T" reference_comp="Z"/>)", "Component Z not found for Positionner r"},
        {R"(<relative-positionner title="r" comp="T" reference_comp="R" direction="Top"/>)",
         "Direction Top unknown for Positionner r"},
        {R"(<relative-positionner title="r" comp="T"><condition offset="1"/></relative-positionner>)",
         "reference_comp is mandatory for repositionner r"},
    };
    for (const auto& [xml, expected] : cases)
        EXPECT_EQ(ThrownText([&, &xml = xml] { Build<ISmartComponentListener>(xml); }), expected) << xml;
    EXPECT_NE(ThrownText([&] { Build<ISmartComponentListener>(R"(<relative-positionner title="r"/>)"); }).find("comp"),
              std::string::npos);
}

} // namespace
