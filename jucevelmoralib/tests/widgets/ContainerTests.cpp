// The flex box, the dynamic list and the zoomable container, built from small GUI elements by the
// builder and driven through their slots and synthetic mouse events.

#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SimpleFilledComponent.h"
#include "jucevelmoralib/src/widgets/DynaList.h"
#include "jucevelmoralib/src/widgets/Flex.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/presets/PresetBrowser/BuiltGuiFixture.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;
using Testing::ThrownText;

namespace {

using Containers = Testing::BuiltGui<>;

// ---- flex box ----

TEST_F(Containers, AFlexRowPlacesItsChildrenAndAdaptsItsLength)
{
    Build(R"(<flex-horizontal title="f" x="0" y="0" w="300" h="20" adapt-to-children-length="1">
            <smartcomponent title="a" x="0" y="0" w="10" h="20"/>
            <smartcomponent title="b" x="0" y="0" w="20" h="20" flex-margin-left="5"/>
            <smartcomponent title="c" x="0" y="0" w="30" h="20"/>
        </flex-horizontal>)");
    auto& flex = Get<Flex>("f");
    EXPECT_EQ(flex.getWidth(), 300) << "no layout before the whole GUI is built";
    FinishBuild();
    EXPECT_EQ(builder.GetComponent("b")->getBounds(), juce::Rectangle<int>(15, 0, 20, 20));
    EXPECT_EQ(builder.GetComponent("c")->getX(), 35);
    EXPECT_EQ(flex.getWidth(), 66);
    // The parent keeps the new length on its next layout.
    root.LayoutChildren();
    EXPECT_EQ(flex.getWidth(), 66);

    builder.GetComponent("c")->setVisible(false);
    EXPECT_EQ(flex.getWidth(), 36);
    builder.GetComponent("a")->setVisible(false);
    builder.GetComponent("b")->setVisible(false);
    EXPECT_EQ(flex.getWidth(), 1) << "no visible child";
}

TEST_F(Containers, AFlexSubstitutesItsAdaptingExpressionOnce)
{
    // A text constant whose value names another stays as written, then reads as the numeric one.
    builder.GetShared().GetStringConstants()["ADAPT"] = "SIDE";
    builder.GetShared().GetStringConstants()["SIDE"] = "0";
    builder.GetShared().GetDoubleConstants()["SIDE"] = 1.0;
    Build(R"(<flex-horizontal title="f" x="0" y="0" w="300" h="20" adapt-to-children-length="ADAPT">
            <smartcomponent title="a" x="0" y="0" w="10" h="20"/>
        </flex-horizontal>)");
    FinishBuild();
    EXPECT_EQ(Get<Flex>("f").getWidth(), 11);
}

TEST_F(Containers, ANegativeFlexMarginPullsTheChildAndTheAdaptedLength)
{
    Build(R"(<flex-horizontal title="f" x="0" y="0" w="300" h="20" adapt-to-children-length="1" wrap="wrap">
            <smartcomponent title="a" x="0" y="0" w="10" h="10"/>
            <smartcomponent title="b" x="0" y="0" w="20" h="20" flex-margin-left="-4" flex-margin-bottom="-3"/>
        </flex-horizontal>)");
    FinishBuild();
    EXPECT_EQ(builder.GetComponent("b")->getX(), 6) << "a margin below zero overlaps the previous child";
    EXPECT_EQ(Get<Flex>("f").getHeight(), 1 + 20 - 3) << "wrapped: the largest bottom plus the bottom margin";
}

TEST_F(Containers, WithIgnoreVisibleStateAHiddenChildKeepsItsPlace)
{
    Build(
        R"(<flex-vertical title="f" x="0" y="0" w="50" h="200" ignore-visible-state="true" adapt-to-children-length="1">
            <smartcomponent title="a" x="0" y="0" w="50" h="10"/>
            <smartcomponent title="b" x="0" y="0" w="50" h="15"/>
        </flex-vertical>)");
    FinishBuild();
    auto& flex = Get<Flex>("f");
    EXPECT_EQ(flex.getHeight(), 26);
    builder.GetComponent("a")->setVisible(false);
    EXPECT_EQ(flex.getHeight(), 26);
    EXPECT_EQ(builder.GetComponent("b")->getY(), 10);
}

TEST_F(Containers, FlexWordsAndDefaults)
{
    EXPECT_EQ(ThrownText([&] { Build(R"(<flex-horizontal title="bad" x="0" y="0" w="10" h="10" wrap="nowrap"/>)"); }),
              "wrap: 'nowrap' doesn't exist.");
    EXPECT_EQ(ThrownText(
                  [&] { Build(R"(<flex-vertical title="bad2" x="0" y="0" w="10" h="10" vertical-align="middle"/>)"); }),
              "vertical-align: 'middle' doesn't exist.");
    Build(R"(<flex-horizontal title="f" x="0" y="0" w="10" h="10" wrap="wrapReverse" reverse="true"/>)");
    auto& flex = Get<Flex>("f");
    EXPECT_EQ(flex.mAnimationDuration, 200);
    EXPECT_EQ(flex.mEasing, Easing::EasingType::OutCubic);
    EXPECT_EQ(flex.mFlexBox.flexDirection, juce::FlexBox::Direction::rowReverse);
    EXPECT_EQ(flex.mFlexBox.flexWrap, juce::FlexBox::Wrap::wrapReverse);
    EXPECT_EQ(flex.mFlexBox.alignItems, juce::FlexBox::AlignItems::stretch);
    FinishBuild();
    EXPECT_FALSE(flex.IsFarItemLast());
    EXPECT_TRUE(flex.AdaptsHeight());

    Flex plain("p");
    EXPECT_EQ(plain.mAnimationDuration, 500);
    EXPECT_EQ(plain.mEasing, Easing::EasingType::OutQuad);
}

TEST_F(Containers, AHiddenFlexDoesNotLayOutUntilShown)
{
    Build(R"(<flex-horizontal title="f" x="0" y="0" w="300" h="20" adapt-to-children-length="1">
            <smartcomponent title="a" x="0" y="0" w="10" h="20"/>
        </flex-horizontal>)");
    auto& flex = Get<Flex>("f");
    flex.setVisible(false);
    FinishBuild();
    EXPECT_EQ(flex.getWidth(), 300);
    flex.setVisible(true);
    EXPECT_EQ(flex.getWidth(), 11);
}

TEST_F(Containers, AFilterTileThatGrowsWithItsNamesPushesTheNextChildDownAndKeepsItsHeight)
{
    Build(R"(<flex-vertical title="f" x="0" y="0" w="100" h="300">
            <simplefilledcomponent title="tiles" x="0" y="0" w="100" h="20" item-h="20" elem-by-row="2" padding="4"/>
            <smartcomponent title="after" x="0" y="0" w="100" h="10"/>
        </flex-vertical>)");
    FinishBuild();
    auto& tiles = Get<SimpleFilledComponent>("tiles");
    tiles.SetNames({"A", "B", "C", "D", "E"}, 0, true);
    const int grown = tiles.getHeight();
    ASSERT_GT(grown, 3 * 20) << "three rows";
    EXPECT_EQ(builder.GetComponent("after")->getY(), grown);
    // A later layout (a resize of the editor, the flex's own) keeps the rows' height.
    Get<Flex>("f").LayoutChildren();
    root.LayoutChildren();
    EXPECT_EQ(tiles.getHeight(), grown);
    EXPECT_EQ(builder.GetComponent("after")->getY(), grown);

    tiles.SetNames({"A"}, 0, true);
    EXPECT_LT(tiles.getHeight(), grown);
    EXPECT_EQ(builder.GetComponent("after")->getY(), tiles.getHeight());
}

// ---- dynamic list ----

class DynamicList : public Containers
{
protected:
    DynaList& MakeList(const std::string& inAttributes, int inRowHeight = 20)
    {
        Build(R"(<dynalist title="list" x="0" y="0" w="100" h="100" template-comp="Row" )" + inAttributes + R"(>
                <signals><connect src="Knob" signal="VisibilityChanged" dest="Row" slot="SetEnabled"/></signals>
                <smartcomponent title="Row" x="0" y="0" w="40" h=")" +
              std::to_string(inRowHeight) + R"(">
                    <smartcomponent title="Knob" x="5" y="5" w="10" h="10"/>
                </smartcomponent>
            </dynalist>)");
        return Get<DynaList>("list");
    }
};

TEST_F(DynamicList, RowsArePrefixedCopiesWithTheirOwnConnections)
{
    auto& list = MakeList(R"(initial-nb-elem="2")");
    FinishBuild();
    EXPECT_FALSE(list.GetTemplate()->isVisible());
    ASSERT_EQ(list.GetRows().size(), 2u);
    Testing::CallSlot<void(int)>(list, "Resize", 4);
    ASSERT_EQ(list.GetRows().size(), 4u);
    SmartComponent* row = list.GetRows()[3];
    EXPECT_EQ(row->getName(), "3Row");
    SmartComponent* knob = row->GetChild("3Knob", false);
    ASSERT_NE(knob, nullptr);

    // The row takes the list's width; the knob keeps its place along the height.
    EXPECT_EQ(row->getWidth(), 100);
    EXPECT_EQ(knob->getY(), 5);
    EXPECT_EQ(knob->getHeight(), 10);

    knob->setVisible(false);
    EXPECT_FALSE(row->isEnabled()) << "row 3's own knob reaches row 3";
    EXPECT_TRUE(list.GetRows()[2]->isEnabled());

    Testing::CallSlot<void()>(list, "DeleteBack");
    Testing::CallSlot<void()>(list, "EmplaceBack");
    EXPECT_EQ(list.GetRows().size(), 4u);
    EXPECT_EQ(list.GetRows()[3]->getName(), "3Row");
    EXPECT_TRUE(list.GetRows()[3]->isEnabled());
}

TEST_F(DynamicList, VerticalHeightIsPaddingAndRowsAtTheScale)
{
    VelmoraContext context;
    context.mUIScale = 1.5f;
    auto& list = MakeList(R"(padding="4")");
    list.SetContext(&context);
    FinishBuild();
    Testing::CallSlot<void(int)>(list, "Resize", 3);
    const int heights[] = {20, 30, 40};
    for (size_t i = 0; i < 3; ++i)
        list.GetRows()[i]->setSize(100, heights[i]);
    EXPECT_EQ(list.getHeight(), 6 + 26 + 36 + 46);
    // A row keeps the height it was given through the list's own layout.
    list.LayoutChildren();
    EXPECT_EQ(list.GetRows()[2]->getHeight(), 40);
    EXPECT_EQ(list.getHeight(), 114);

    list.GetRows()[1]->setVisible(false);
    EXPECT_EQ(list.getHeight(), 6 + 26 + 46);
    Testing::CallSlot<void(int)>(list, "Resize", 0);
    EXPECT_TRUE(list.GetRows().empty());
    EXPECT_EQ(list.getHeight(), 6) << "no row: the padding alone";
    Testing::CallSlot<void()>(list, "DeleteBack");
    EXPECT_EQ(list.getHeight(), 6);
}

TEST_F(DynamicList, TheGridWrapsAndAHiddenRowLeavesNoGap)
{
    auto& list = MakeList(R"(display="grid" padding="5" initial-nb-elem="3")");
    FinishBuild();
    const auto& rows = list.GetRows();
    // 100 wide: two 40-wide rows per line.
    EXPECT_EQ(rows[0]->getPosition(), juce::Point<int>(5, 5));
    EXPECT_EQ(rows[1]->getPosition(), juce::Point<int>(50, 5));
    EXPECT_EQ(rows[2]->getPosition(), juce::Point<int>(5, 30));
    EXPECT_EQ(list.getHeight(), 5 + 30 + 20);
    rows[1]->setVisible(false);
    EXPECT_EQ(rows[2]->getPosition(), juce::Point<int>(50, 5));
}

TEST_F(DynamicList, BuildErrors)
{
    EXPECT_EQ(ThrownText([&] { Build(R"(<dynalist title="l1" x="0" y="0" w="10" h="10"/>)"); }),
              "l1: Attribute (template-comp) required not defined");
    EXPECT_EQ(ThrownText([&] { Build(R"(<dynalist title="l2" x="0" y="0" w="10" h="10" template-comp="Row"/>)"); }),
              "l2: can't find template_comp 'Row'. Must be a direct child of l2.");
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Build(R"(<dynalist title="l3" x="0" y="0" w="10" h="10" template-comp="Row">
                        <signals><connect src="Row" signal="IsShown" dest="Row"/></signals></dynalist>)");
                  }),
              "connect: Attribute (slot) required not defined");
    Build(R"(<dynalist title="l4" x="0" y="0" w="10" h="10" template-comp="Row">
             <signals><connect src="Missing" signal="IsShown" dest="Row" slot="SetEnabled"/></signals>
             <smartcomponent title="Row" x="0" y="0" w="10" h="10"/></dynalist>)");
    EXPECT_EQ(ThrownText([&] { Get<DynaList>("l4").AddItem(); }), "l4: can't find signal src 0Missing");
    // The slots run inside signal emissions and toolkit callbacks: the same failure is logged there.
    Testing::LogCapture log;
    EXPECT_NO_THROW(Testing::CallSlot<void(int)>(Get<DynaList>("l4"), "Resize", 3));
    EXPECT_NO_THROW(Testing::CallSlot<void()>(Get<DynaList>("l4"), "EmplaceBack"));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("l4: slot Resize failed: l4: can't find signal src 1Missing"), std::string::npos)
        << log.Lines()[0];
    EXPECT_NE(log.Lines()[1].find("l4: slot EmplaceBack failed: l4: can't find signal src"), std::string::npos)
        << log.Lines()[1];
}

TEST_F(DynamicList, NestedListsAndComponentListsAreCopiedAsPlainContainers)
{
    Build(R"(<dynalist title="outer" x="0" y="0" w="100" h="100" template-comp="Row">
             <smartcomponent title="Row" x="0" y="0" w="100" h="20">
               <dynalist title="Inner" x="0" y="0" w="100" h="10" template-comp="Cell">
                 <smartcomponent title="Cell" x="0" y="0" w="10" h="10"/>
               </dynalist>
               <sclist title="Choices" x="0" y="0" w="10" h="10"/>
             </smartcomponent></dynalist>)");
    auto& outer = Get<DynaList>("outer");
    outer.AddItem();
    SmartComponent* row = outer.GetRows().front();
    auto* inner = row->GetChild("0Inner", false);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(dynamic_cast<Flex*>(inner), nullptr);
    EXPECT_EQ(dynamic_cast<DynaList*>(inner), nullptr);
    // The template's cell is copied, and the copy makes no rows of it.
    EXPECT_NE(inner->GetChild("0Cell", false), nullptr);
    EXPECT_EQ(inner->GetChildEntries().size(), 1u);
    const SmartComponent* choices = row->GetChild("0Choices", false);
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(typeid(*choices), typeid(SmartComponent));
}

// ---- zoomable container ----

class Zoomable : public Containers
{
protected:
    Zoomable()
    {
        previousWarp = SmartComponent::SetMouseWarp([this](const juce::MouseEvent&, juce::Point<int> inPosition, bool)
                                                    { warps.push_back(inPosition); });
    }
    ~Zoomable() override { SmartComponent::SetMouseWarp(std::move(previousWarp)); }

    ZoomableComponent& Make(const std::string& inAttributes, int inContentWidth = 100, int inContentHeight = 100)
    {
        Build(R"(<zoomablecomponent title="z" x="0" y="0" w="100" h="100" attached_comp="content" )" + inAttributes +
              R"(><smartcomponent title="content" check-bounds="false" x="0" y="0" w=")" +
              std::to_string(inContentWidth) + R"(" h=")" + std::to_string(inContentHeight) + R"("/>
              <button title="h_zoom_in" x="0" y="0" w="10" h="10"/><button title="h_zoom_out" x="10" y="0" w="10" h="10"/>
              </zoomablecomponent>)");
        FinishBuild();
        return Get<ZoomableComponent>("z");
    }

    static juce::MouseEvent Event(ZoomableComponent& ioZ, juce::Point<float> inAt, juce::Point<float> inDown,
                                  juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        return Testing::MakeMouseEvent(ioZ, inAt, inMods, inDown);
    }

    SmartComponent::MouseWarp previousWarp;
    std::vector<juce::Point<int>> warps;
};

TEST_F(Zoomable, ATenPixelDragWidensTheContentByATenthAroundThePress)
{
    auto& z = Make("");
    SmartComponent* content = z.GetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getParentComponent()->getParentComponent(), &z.GetViewport());
    const juce::Point<float> press(50.0f, 50.0f);
    const auto command =
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    z.mouseDown(Event(z, press, press, command));
    z.mouseDrag(Event(z, {50.0f, 60.0f}, press, command));
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(-5, 0, 110, 100));
    // The pressed point stays under the mouse: 55 of 110 is half, as 50 of 100 was.
    z.mouseDrag(Event(z, {50.0f, 0.0f}, press, command));
    EXPECT_EQ(content->getWidth(), 100) << "never narrower than the component";
    z.mouseUp(Event(z, {50.0f, 0.0f}, press, command));
    EXPECT_EQ(warps.size(), 1u);

    // Without the Command key a drag does not zoom.
    const int before = content->getWidth();
    z.mouseDown(Event(z, press, press));
    z.mouseDrag(Event(z, {50.0f, 80.0f}, press));
    EXPECT_EQ(content->getWidth(), before);
}

TEST_F(Zoomable, ScrollSlotsStayInsideTheContent)
{
    auto& z = Make("", 300, 200);
    auto& viewport = z.GetViewport();
    Testing::CallSlot<void(double, double)>(z, "ScrollToProportion", 2.0, -1.0);
    EXPECT_EQ(viewport.getViewPositionX() + viewport.getViewWidth(), 300) << "the right end";
    EXPECT_EQ(viewport.getViewPositionY(), 0) << "the top";
    Testing::CallSlot<void()>(z, "ScrollToTopLeft");
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 0));
    Testing::CallSlot<void()>(z, "ScrollToBottomRight");
    EXPECT_EQ(viewport.getViewPositionY() + viewport.getViewHeight(), 200);
    EXPECT_TRUE(z.IsScrolling());
    z.timerCallback(ZoomableComponent::kScrollingTimer);
    EXPECT_FALSE(z.IsScrolling());
    // The proportional position survives a layout.
    Testing::CallSlot<void(double, double)>(z, "ScrollToProportion", 0.5, 0.5);
    const juce::Point<int> kept = viewport.getViewPosition();
    z.LayoutChildren();
    EXPECT_EQ(viewport.getViewPosition(), kept);
}

TEST_F(Zoomable, ZoomButtonsStopAtTheComponentWidth)
{
    auto& z = Make("");
    auto& in = Get<Button>("h_zoom_in");
    const juce::Point<float> at(0.0f, 0.0f);
    z.onSmartComponentClicked(&in, Testing::MakeMouseEvent(in, at, juce::ModifierKeys::leftButtonModifier, at));
    EXPECT_EQ(z.GetContent()->getWidth(), 110);
    auto& out = Get<Button>("h_zoom_out");
    for (int i = 0; i < 3; ++i)
        z.onSmartComponentClicked(&out, Testing::MakeMouseEvent(out, at, juce::ModifierKeys::leftButtonModifier, at));
    EXPECT_EQ(z.GetContent()->getWidth(), 100);
}

TEST_F(Zoomable, EdgeReportsArmAndStopTheAutoScroll)
{
    auto& z = Make("", 100, 400);
    Testing::CallSlot<void(int)>(z, "ChildDraggedY", 95);
    EXPECT_EQ(z.GetAutoScrollStep(), 10);
    EXPECT_TRUE(z.isTimerRunning(ZoomableComponent::kAutoScrollTimer));
    z.timerCallback(ZoomableComponent::kAutoScrollTimer);
    EXPECT_EQ(z.GetViewport().getViewPositionY(), 10);
    EXPECT_EQ(z.getTimerInterval(ZoomableComponent::kAutoScrollTimer), 20);
    Testing::CallSlot<void(int)>(z, "ChildDraggedY", 95);
    EXPECT_EQ(z.GetAutoScrollStep(), 0);
    EXPECT_FALSE(z.isTimerRunning(ZoomableComponent::kAutoScrollTimer));
    Testing::CallSlot<void(int)>(z, "ChildDraggedY", 50);
    EXPECT_EQ(z.GetAutoScrollStep(), 0);
}

TEST_F(Zoomable, ScrollingToTheTargetBringsItIntoViewWithTheLeastMovement)
{
    struct Case
    {
        const char* what;
        std::string target; // "box" or "deep", made unique per case below; empty: none
        juce::Point<int> start;
        juce::Rectangle<int> box;
        juce::Point<int> expected;
    };
    const Case cases[] = {
        {"right of the view", "box", {0, 0}, {150, 20, 30, 30}, {80, 0}},
        {"above and left of the view", "box", {200, 200}, {10, 20, 30, 30}, {10, 20}},
        {"already in view", "box", {0, 0}, {10, 10, 20, 20}, {0, 0}},
        {"below, partly in view", "box", {0, 0}, {0, 90, 20, 30}, {0, 20}},
        {"larger than the view shows its start", "box", {0, 0}, {50, 60, 150, 150}, {50, 60}},
        {"nested inside a group", "deep", {0, 0}, {50, 50, 20, 20}, {70, 70}},
        {"no target", "", {30, 30}, {150, 150, 20, 20}, {30, 30}},
        {"an unknown target", "nobody", {30, 30}, {150, 150, 20, 20}, {30, 30}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = "zt" + std::to_string(++n);
        const auto bounds = [](const juce::Rectangle<int>& inBox)
        {
            return "x=\"" + std::to_string(inBox.getX()) + "\" y=\"" + std::to_string(inBox.getY()) + "\" w=\"" +
                   std::to_string(inBox.getWidth()) + "\" h=\"" + std::to_string(inBox.getHeight()) + "\"";
        };
        const std::string target = c.target.empty() ? std::string() : name + c.target;
        Build("<zoomablecomponent title=\"" + name + "\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" attached_comp=\"" + name +
              "c\" show-scrollbar=\"false\" target_comp=\"" + target + "\"><smartcomponent title=\"" + name +
              "c\" check-bounds=\"false\" x=\"0\" y=\"0\" w=\"300\" h=\"300\"><smartcomponent title=\"" + name +
              "box\" check-bounds=\"false\" " + bounds(c.box) + "/><smartcomponent title=\"" + name +
              "group\" check-bounds=\"false\" x=\"100\" y=\"100\" w=\"150\" h=\"150\"><smartcomponent title=\"" + name +
              "deep\" check-bounds=\"false\" " + bounds(c.box) +
              "/></smartcomponent></smartcomponent></zoomablecomponent>");
        FinishBuild();
        auto& z = Get<ZoomableComponent>(name);
        ASSERT_EQ(z.GetViewport().getViewWidth(), 100);
        z.GetViewport().SetViewPosition(c.start);
        z.ScrollToTarget();
        EXPECT_EQ(z.GetViewport().getViewPosition(), c.expected);
    }
}

TEST_F(Zoomable, BuildErrors)
{
    EXPECT_EQ(
        ThrownText([&] { Build(R"(<zoomablecomponent title="z1" x="0" y="0" w="10" h="10" attached_comp="none"/>)"); }),
        "ZoomableComponent z1 : undefined attached_comp none");
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Build(R"(<zoomablecomponent title="z2" x="0" y="0" w="10" h="10" attached_comp="c"
                        adapt-to-children-height="true" adapt-to-children-width="true"/>)");
                  }),
              "z2 : A zoomable comp can't adapt to children both width and height.");
    EXPECT_EQ(
        ThrownText(
            [&] {
                Build(
                    R"(<zoomablecomponent title="z3" x="0" y="0" w="10" h="10" attached_comp="c" controller_comp="x"/>)");
            }),
        "Zoomable z3 uses deprecated attribute controller_comp");
    EXPECT_EQ(
        ThrownText([&] { Build(R"(<zoomableheader title="h1" x="0" y="0" w="10" h="10" fixed-edge="middle"/>)"); }),
        "h1 : zoomable header fixed-edge attribute should be one of \"top\", \"bottom\", \"left\", \"right\".");
    EXPECT_EQ(ThrownText([&] { Build(R"(<zoomableheader title="h2" x="0" y="0" w="10" h="10"/>)"); }),
              "h2 : A zoomable header must have fixed-edge attribute.");
    Build(R"(<zoomableheader title="h3" x="0" y="0" w="10" h="10" fixed-edge="top"/>)");
    EXPECT_THROW(builder.GetComponent("h3")->InitAfterAllGUILoaded(builder.GetShared()), std::runtime_error);
}

TEST_F(Zoomable, ATopHeaderFollowsHorizontalScrollingOnly)
{
    Build(R"(<zoomablecomponent title="z" x="0" y="0" w="100" h="100" attached_comp="content" show-scrollbar="vertical">
             <smartcomponent title="content" check-bounds="false" x="0" y="0" w="300" h="300"/>
             <zoomableheader title="head" check-bounds="false" x="0" y="0" w="300" h="20" fixed-edge="top"/>
             </zoomablecomponent>)");
    FinishBuild();
    auto& z = Get<ZoomableComponent>("z");
    auto& head = Get<ZoomableHeader>("head");
    EXPECT_EQ(head.getParentComponent(), &z.GetViewport());
    z.GetViewport().SetViewPosition({40, 60});
    EXPECT_EQ(head.getPosition(), juce::Point<int>(-40, 0));
    z.LayoutChildren();
    EXPECT_EQ(z.GetViewport().getVerticalScrollBar().getY(), 20) << "the scrollbar starts below the header";
}

} // namespace
