// Tab groups built from small action descriptions over real buttons and plain pages, driven by
// clicks, slots, parameters and timer ticks, checked by visibility, bounds, parameter writes and
// the signals in order.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/TabbedGroups.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/BlurableComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

class NoPresets : public JuceVelmoraLib::IPresetManager
{
};

constexpr uint32_t kParam = 7;

class TabGroups : public ::testing::Test
{
protected:
    TabGroups() : builder(presets, midi, &root, 0)
    {
        builder.GetShared().SetSyntaxVersion(2);
        builder.generator.mStoreWrites = true;
    }

    JuceVelmoraLib::Button& AddButton(const std::string& inName)
    {
        auto& button = *buttons.emplace_back(std::make_unique<JuceVelmoraLib::Button>(inName, true));
        button.setBounds(0, 0, 20, 10);
        builder.GetShared().GetComponents()[inName] = &button;
        return button;
    }

    template <class Component = SmartComponent>
    Component& AddPage(const std::string& inName, int inWidth = 100, int inHeight = 50)
    {
        auto& page = *pages.emplace_back(std::make_unique<Component>(inName));
        page.setBounds(0, 0, inWidth, inHeight);
        root.addChildComponent(page);
        builder.GetShared().GetComponents()[inName] = &page;
        return static_cast<Component&>(page);
    }

    // Buttons B0..Bn-1 and pages P0..Pn-1, and the controllers pairing them.
    std::string Tabs(int inCount)
    {
        std::string xml;
        for (int i = 0; i < inCount; ++i)
        {
            const std::string n = std::to_string(i);
            AddButton("B" + n);
            AddPage("P" + n);
            xml += "<controller control=\"B" + n + "\" component=\"P" + n + "\"/>";
        }
        return xml;
    }

    void SetParameter(int inItems, float inValue)
    {
        Testing::FakeParameter parameter("Tab", std::vector<std::string>(static_cast<size_t>(inItems), "x"), inValue);
        builder.generator.mParams[kParam] = parameter;
    }

    template <class Group = TabbedGroup> Group& Build(const std::string& inXml)
    {
        documents.push_back(xml_tools::ParseString("<actions>" + inXml + "</actions>"));
        builder.BuildActionsNode(*documents.back().GetFirstElement());
        const std::string title(
            xml_tools::ValueOf(*documents.back().GetFirstElement()->first_node()->first_attribute("title")));
        auto* group = dynamic_cast<Group*>(builder.GetShared().GetActions().at(title));
        EXPECT_NE(group, nullptr);
        Record(*group);
        return *group;
    }

    // Notes every signal of the group as "name" or "name index".
    void Record(TabbedGroup& ioGroup)
    {
        for (const char* name : {"SwitchVisible", "SwitchVisibleByClick", "ChangeFinishedForComponent"})
        {
            SignalInfo info;
            ASSERT_TRUE(ioGroup.GetSignal(name, info));
            boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)
                ->connect([this, name](int inIndex)
                          { signals.push_back(std::string(name) + " " + std::to_string(inIndex)); });
        }
        SignalInfo info;
        ASSERT_TRUE(ioGroup.GetSignal("ChangeFinished", info));
        boost::any_cast<boost::signals2::signal<void()>*>(info.value)
            ->connect([this] { signals.push_back("ChangeFinished"); });
    }

    std::vector<std::string> TakeSignals()
    {
        std::vector<std::string> taken;
        taken.swap(signals);
        return taken;
    }

    template <class... Args> static void CallSlot(TabbedGroup& ioGroup, const std::string& inSlot, Args... inArgs)
    {
        SignalInfo info;
        ASSERT_TRUE(ioGroup.GetSlot(inSlot, info)) << inSlot;
        boost::any_cast<std::function<void(Args...)>>(info.value)(inArgs...);
    }

    static void Click(JuceVelmoraLib::Button& ioButton)
    {
        ioButton.SimulateHover(true);
        const auto event =
            Testing::MakeMouseEvent(ioButton, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f});
        ioButton.mouseDown(event);
        ioButton.mouseUp(event);
        ioButton.SimulateHover(false);
    }

    // Which pages P0..Pn-1 show, as a text of 0 and 1.
    std::string Shown(int inCount) const
    {
        std::string text;
        for (int i = 0; i < inCount; ++i)
            text += pages[static_cast<size_t>(i)]->isVisible() ? '1' : '0';
        return text;
    }

    std::string On() const
    {
        std::string text;
        for (const auto& button : buttons)
            text += button->IsToggled() ? '1' : '0';
        return text;
    }

    std::vector<float> Writes() const
    {
        std::vector<float> values;
        const std::string prefix = "value " + std::to_string(kParam) + " ";
        for (const auto& write : builder.generator.mWrites)
            if (write.rfind(prefix, 0) == 0)
                values.push_back(std::stof(write.substr(prefix.size())));
        return values;
    }

    NoPresets presets;
    Testing::FakeMidiAssignmentManager midi;
    SmartComponent root{"root"};
    std::vector<std::unique_ptr<JuceVelmoraLib::Button>> buttons;
    std::vector<std::unique_ptr<SmartComponent>> pages;
    std::vector<xml_tools::XmlDocumentHolder> documents;
    Testing::WithFakeParameters<UIBuilder> builder;
    std::vector<std::string> signals;
};

// ---- Plain groups ----

TEST_F(TabGroups, AClickSwitchesPagesAndSignalsInOrder)
{
    auto& group = Build(R"(<tabbed_group title="t">)" + Tabs(3) + "</tabbed_group>");
    EXPECT_EQ(Shown(3), "100");
    EXPECT_EQ(On(), "100");

    Click(*buttons[2]);
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"SwitchVisibleByClick 2", "SwitchVisible 2",
                                                       "ChangeFinishedForComponent 2", "ChangeFinished"}));
    EXPECT_EQ(Shown(3), "001");
    EXPECT_EQ(On(), "001");

    // Clicking the active button leaves it on, whatever the button did with the click.
    Click(*buttons[2]);
    EXPECT_EQ(On(), "001");
    EXPECT_EQ(Shown(3), "001");
    TakeSignals();

    // The previous tab comes back once.
    CallSlot(group, "SetActivePage_0");
    CallSlot(group, "SetActivePage_B2");
    EXPECT_EQ(group.GetPreviousIndex(), 0);
    CallSlot(group, "SetPrevious");
    EXPECT_EQ(On(), "100");
    EXPECT_EQ(group.GetPreviousIndex(), -1);
    TakeSignals();
    CallSlot(group, "SetPrevious");
    EXPECT_TRUE(TakeSignals().empty());
    EXPECT_EQ(On(), "100");
}

TEST_F(TabGroups, PagesAreShownAndHiddenThroughTheirOwnShowAndHide)
{
    AddButton("B0");
    AddButton("B1");
    auto& first = AddPage<Testing::CountingShowHide>("P0");
    auto& second = AddPage<Testing::CountingShowHide>("P1");
    Build(
        R"(<tabbed_group title="t"><controller control="B0" component="P0"/><controller control="B1" component="P1"/></tabbed_group>)");
    EXPECT_EQ(first.mShows, 1);
    EXPECT_EQ(second.mHides, 1);
    Click(*buttons[1]);
    EXPECT_EQ(first.mHides, 1);
    EXPECT_EQ(second.mShows, 1);
    EXPECT_EQ(Shown(2), "01");
}

TEST_F(TabGroups, SlotsLogBadIndicesAndOnlyTheBuildThrows)
{
    auto& group = Build(R"(<tabbed_group title="t">)" + Tabs(3) + "</tabbed_group>");
    Testing::LogCapture log;
    CallSlot(group, "SetActive", 5);
    CallSlot(group, "HidePage", 5);
    CallSlot(group, "ShowPage", -1);
    EXPECT_TRUE(log.Contains("Idx 5 not valid for tabbed button group t"));
    EXPECT_TRUE(log.Contains("Inavlid index for TabbedGroup::HidePage"));
    EXPECT_TRUE(log.Contains("inIdx = 5"));
    EXPECT_TRUE(log.Contains("mName = t"));
    EXPECT_TRUE(TakeSignals().empty());
    EXPECT_EQ(Shown(3), "100");
    EXPECT_EQ(On(), "100");
    EXPECT_EQ(ThrownText([&] { group.SetActive(5, false); }), "Idx 5 not valid for tabbed button group t");

    // "HidePage" hides a tab's button and pages and leaves the selection; "ShowPage" shows them.
    CallSlot(group, "HidePage", 0);
    EXPECT_FALSE(buttons[0]->isVisible());
    EXPECT_EQ(Shown(3), "000");
    EXPECT_EQ(On(), "100");
    CallSlot(group, "ShowPage", 2);
    EXPECT_EQ(Shown(3), "001");
    CallSlot(group, "AllVisible");
    EXPECT_EQ(Shown(3), "111");
    EXPECT_TRUE(buttons[0]->isVisible());
}

TEST_F(TabGroups, ModesDecideWhatTheActivePageDoes)
{
    struct Case
    {
        std::string attributes;
        std::string afterBuild;
        std::string afterSecond;
    };
    const std::vector<Case> cases = {
        {"", "100", "010"},
        {R"( close-instead-of-open="1")", "011", "101"},
        // Brought to the front, never hidden: the pages keep the visibility they had.
        {R"( bring-to-front="1")", "000", "000"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        buttons.clear();
        for (auto& page : pages)
            root.removeChildComponent(page.get());
        pages.clear();
        builder.GetShared().GetComponents().clear();
        auto& group = Build(R"(<tabbed_group title="t)" + std::to_string(n++) + "\"" + c.attributes + ">" + Tabs(3) +
                            "</tabbed_group>");
        EXPECT_EQ(Shown(3), c.afterBuild);
        group.SetActive(1, false);
        EXPECT_EQ(Shown(3), c.afterSecond);
        EXPECT_EQ(On(), "010");
        if (c.attributes.find("front") != std::string::npos)
        {
            EXPECT_EQ(root.getIndexOfChildComponent(pages[1].get()), root.getNumChildComponents() - 1);
        }
    }
}

TEST_F(TabGroups, AnAllOffIndexTakesOverWhenTheClickedButtonGoesOff)
{
    // A latching button turns itself off on a second click; the group then activates tab 0.
    auto& group = Build(R"(<tabbed_group title="t" all-off-idx="0">)" + Tabs(3) + "</tabbed_group>");
    Click(*buttons[1]);
    EXPECT_EQ(On(), "010");
    EXPECT_EQ(Shown(3), "010");
    Click(*buttons[1]);
    EXPECT_EQ(On(), "100");
    EXPECT_EQ(Shown(3), "100");
    // No other button was on when tab 2 came: the previous index is the all-off index.
    group.SetActive(0, false);
    buttons[0]->SetToggled(false);
    group.SetActive(2, false);
    EXPECT_EQ(group.GetPreviousIndex(), 0);
}

TEST_F(TabGroups, SelectionOnMouseEntry)
{
    Build(R"(<tabbed_group title="t" select-on-mouse-entry="1">)" + Tabs(2) + "</tabbed_group>");
    const auto event = Testing::MakeMouseEvent(*buttons[1], {1.0f, 1.0f});
    buttons[1]->mouseEnter(event);
    EXPECT_EQ(On(), "01");
    EXPECT_EQ(TakeSignals().front(), "SwitchVisibleByClick 1");
}

TEST_F(TabGroups, ASingleToggleShowsItsPagesOrItsOffComponent)
{
    AddButton("B0");
    auto& on = AddPage("On");
    auto& off = AddPage("Off");
    auto& group = Build(R"(<tabbed_group title="t">
        <controller control="B0" component="On" component_off="Off"/><default component="Off"/></tabbed_group>)");
    EXPECT_FALSE(buttons[0]->IsToggled());
    EXPECT_FALSE(on.isVisible());
    EXPECT_TRUE(off.isVisible());
    TakeSignals();

    const struct
    {
        const char* slot;
        bool on;
    } cases[] = {{"SetActivePage_1", true}, {"SetActivePage_0", false}, {"SetActivePage_B0", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        CallSlot(group, c.slot);
        EXPECT_EQ(buttons[0]->IsToggled(), c.on);
        EXPECT_EQ(on.isVisible(), c.on);
        EXPECT_EQ(off.isVisible(), !c.on);
        // No index signal in this mode.
        EXPECT_EQ(TakeSignals(), std::vector<std::string>{"ChangeFinished"});
    }
    CallSlot(group, "SetActive", 3);
    EXPECT_TRUE(on.isVisible());
    // "HidePage_1" hides what "SetActivePage_1" showed.
    CallSlot(group, "HidePage_1");
    EXPECT_FALSE(on.isVisible());

    // A click follows the button's own state.
    Click(*buttons[0]);
    EXPECT_EQ(buttons[0]->IsToggled(), on.isVisible());
    EXPECT_NE(on.isVisible(), off.isVisible());
}

TEST_F(TabGroups, ADeletedPageDropsTheConnections)
{
    auto& group = Build(R"(<tabbed_group title="t">)" + Tabs(2) + "</tabbed_group>");
    builder.GetShared().GetComponents().erase("P1");
    root.removeChildComponent(pages[1].get());
    pages[1].reset();
    EXPECT_TRUE(group.GetConnections().empty());
    Testing::LogCapture log;
    CallSlot(group, "SetActivePage_1");
    Click(*buttons[1]);
    EXPECT_TRUE(log.Contains("not valid for tabbed button group t"));
}

// ---- Groups driven by a parameter ----

TEST_F(TabGroups, AControlledGroupFollowsAndWritesItsParameter)
{
    SetParameter(3, 0.5f);
    auto& group = Build<TabbedGroupControlled>(R"(<tabbed_group title="t">)" + Tabs(3) +
                                               R"(<default param="7" idx="0"/></tabbed_group>)");
    // The "default" index only re-applies the parameter's page: 0.5 of 3 values is index 1.
    EXPECT_EQ(On(), "010");
    EXPECT_EQ(Shown(3), "010");
    TakeSignals();

    Click(*buttons[2]);
    EXPECT_EQ(On(), "001");
    EXPECT_EQ(Writes(), std::vector<float>{1.0f});
    EXPECT_EQ(builder.generator.mGestures, (std::vector<std::string>{"begin 7", "end 7"}));
    EXPECT_EQ(TakeSignals().front(), "SwitchVisibleByClick 2");

    // Parameter changes switch pages; slots that name an index re-apply the parameter's.
    builder.generator.mParams[kParam].mValue = 0.0f;
    group.OnParamChanged(kParam);
    EXPECT_EQ(On(), "100");
    CallSlot(group, "SetActive", 2);
    EXPECT_EQ(On(), "100");

    // "ActivateParameter" with the index it already has writes and emits nothing.
    builder.generator.mWrites.clear();
    TakeSignals();
    CallSlot(group, "ActivateParameter", 0);
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(TakeSignals().empty());
    CallSlot(group, "ActivateParameter", 2);
    CallSlot(group, "ActivateParameterIdx_1");
    EXPECT_EQ(Writes(), (std::vector<float>{1.0f, 0.5f}));
    EXPECT_EQ(On(), "010");
    builder.generator.mParams[kParam].mDefault = 1.0f;
    CallSlot(group, "ResetParameter");
    EXPECT_EQ(On(), "001");
    EXPECT_EQ(Writes().back(), 1.0f);
}

TEST_F(TabGroups, NoChangeAfterInitFreezesParameterChangesOnly)
{
    SetParameter(2, 0.0f);
    auto& group = Build<TabbedGroupControlled>(R"(<tabbed_group title="t" no-change-after-init="1">)" + Tabs(2) +
                                               R"(<default param="7"/></tabbed_group>)");
    TakeSignals();
    group.onAllGUILoaded();
    EXPECT_EQ(TakeSignals(), std::vector<std::string>{"SwitchVisible 0"});
    builder.generator.mParams[kParam].mValue = 1.0f;
    group.OnParamChanged(kParam);
    EXPECT_EQ(On(), "10");
    Click(*buttons[1]);
    EXPECT_EQ(On(), "01");
    CallSlot(group, "ActivateParameter", 0);
    EXPECT_EQ(On(), "10");
}

TEST_F(TabGroups, StrictBuildsCheckTheParameterAgainstTheTabs)
{
    builder.SetOptions(2);
    SetParameter(3, 0.0f);
    EXPECT_EQ(
        ThrownText([&] { Build(R"(<tabbed_group title="t">)" + Tabs(2) + R"(<default param="7"/></tabbed_group>)"); }),
        "There is not as many parameter id as buttons in the tabbed group 't'. comp: 2 param: 3");
    buttons.clear();
    pages.clear();
    AddButton("S");
    AddPage("SP");
    EXPECT_EQ(
        ThrownText(
            [&] {
                Build(
                    R"(<tabbed_group title="s"><controller control="S" component="SP"/><default param="7"/></tabbed_group>)");
            }),
        "Parameter used for tabbed group 's' with 2 elements should have 2 items instead of 3");
}

// ---- Sliding groups ----

class SlidingTabGroups : public TabGroups
{
protected:
    SlidingTabbedGroupControlled& BuildSliding(int inCount, const std::string& inAttributes, float inValue = 0.0f)
    {
        SetParameter(inCount, inValue);
        auto& group =
            Build<SlidingTabbedGroupControlled>(R"(<sliding_tabbed_group title="s")" + inAttributes + ">" +
                                                Tabs(inCount) + R"(<default param="7"/></sliding_tabbed_group>)");
        // The first activation places the pages at once.
        group.OnParamChanged(kParam);
        TakeSignals();
        return group;
    }

    void MoveTo(SlidingTabbedGroupControlled& ioGroup, int inIndex, int inCount)
    {
        builder.generator.mParams[kParam].mValue = static_cast<float>(inIndex) / static_cast<float>(inCount - 1);
        ioGroup.OnParamChanged(kParam);
    }

    std::string Positions(int inA, int inB) const
    {
        const auto at = [&](int i)
        {
            const auto position = pages[static_cast<size_t>(i)]->getPosition();
            return std::to_string(position.x) + "," + std::to_string(position.y);
        };
        return at(inA) + " " + at(inB);
    }
};

TEST_F(SlidingTabGroups, ASlideMovesFiveTicksSignalsAtTheSixthAndPlacesAtTheSeventh)
{
    auto& group = BuildSliding(3, R"( time-ms="300" horizontal-sliding="1")");
    EXPECT_EQ(group.GetStepCount(), 6);
    EXPECT_EQ(On(), "100");
    EXPECT_EQ(Shown(3), "100");

    MoveTo(group, 2, 3);
    ASSERT_TRUE(group.isTimerRunning());
    EXPECT_FALSE(group.IsBackward());
    // Forward and horizontal, linear: out at (x - 100, 0), in at (x, 0), x = 100 - 100 * step / 6.
    const char* expected[] = {"-17,0 83,0", "-34,0 66,0", "-50,0 50,0", "-67,0 33,0", "-84,0 16,0"};
    for (const char* positions : expected)
    {
        group.timerCallback();
        EXPECT_EQ(Positions(0, 2), positions);
        EXPECT_EQ(Shown(3), "101");
        EXPECT_TRUE(TakeSignals().empty());
    }
    group.timerCallback();
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"SwitchVisible 2", "ChangeFinishedForComponent 2"}));
    EXPECT_EQ(Shown(3), "001");
    EXPECT_TRUE(group.isTimerRunning());
    group.timerCallback();
    EXPECT_EQ(TakeSignals(), std::vector<std::string>{"ChangeFinished"});
    EXPECT_FALSE(group.isTimerRunning());
    EXPECT_EQ(pages[2]->getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(group.GetCurrentIndex(), 2);
    // Buttons are switched by clicks only.
    EXPECT_EQ(On(), "100");
}

TEST_F(SlidingTabGroups, DirectionAndRetargeting)
{
    struct Case
    {
        std::string attributes;
        int from;
        int to;
        bool backward;
    };
    const std::vector<Case> cases = {
        {R"( circular-order="1")", 3, 0, false},
        {R"( circular-order="1")", 0, 3, true},
        {R"( circular-order="0")", 2, 0, true},
        {"", 0, 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes + " " + std::to_string(c.from) + "->" + std::to_string(c.to));
        buttons.clear();
        pages.clear();
        builder.GetShared().GetComponents().clear();
        builder.GetShared().GetActions().clear();
        auto& group = BuildSliding(4, c.attributes + R"( time-ms="100")", static_cast<float>(c.from) / 3.0f);
        EXPECT_EQ(group.GetCurrentIndex(), c.from);
        MoveTo(group, c.to, 4);
        EXPECT_EQ(group.IsBackward(), c.backward);
        group.stopTimer();
    }

    // Vertical, backward: the outgoing page moves down, the incoming one enters from the top.
    buttons.clear();
    pages.clear();
    builder.GetShared().GetComponents().clear();
    builder.GetShared().GetActions().clear();
    auto& group = BuildSliding(3, R"( time-ms="200")", 1.0f);
    MoveTo(group, 0, 3);
    group.timerCallback();
    EXPECT_EQ(Positions(2, 0), "0,12 0,-38");
    // The same target again changes nothing; another one continues from the old target.
    MoveTo(group, 0, 3);
    EXPECT_EQ(group.GetTargetIndex(), 0);
    MoveTo(group, 1, 3);
    EXPECT_EQ(group.GetCurrentIndex(), 0);
    EXPECT_EQ(group.GetTargetIndex(), 1);
    EXPECT_FALSE(group.IsBackward());
    group.stopTimer();
}

TEST_F(SlidingTabGroups, ALongSlideTakesAStepForEachTickItsTimeHolds)
{
    const struct
    {
        const char* time;
        int32_t steps;
    } cases[] = {{"100000049", 2000000}, {"2147483647", 42949672}, {"1e30", 42949672}, {"-300", 1}};
    for (const auto& c : cases)
    {
        pages.clear();
        builder.GetShared().GetComponents().clear();
        builder.GetShared().GetActions().clear();
        auto& group = BuildSliding(2, std::string(R"( time-ms=")") + c.time + "\"");
        EXPECT_EQ(group.GetStepCount(), c.steps) << c.time;
    }
}

TEST_F(SlidingTabGroups, ShortSlidesTakeOneStepAndLostPagesStopTheTimer)
{
    auto& group = BuildSliding(2, R"( time-ms="20")");
    EXPECT_EQ(group.GetStepCount(), 1);
    MoveTo(group, 1, 2);
    group.timerCallback();
    EXPECT_EQ(TakeSignals(), (std::vector<std::string>{"SwitchVisible 1", "ChangeFinishedForComponent 1"}));
    group.timerCallback();
    EXPECT_EQ(Shown(2), "01");
    EXPECT_FALSE(group.isTimerRunning());

    MoveTo(group, 0, 2);
    ASSERT_TRUE(group.isTimerRunning());
    builder.GetShared().GetComponents().erase("P0");
    pages[0].reset();
    group.timerCallback();
    EXPECT_FALSE(group.isTimerRunning());
}

TEST_F(SlidingTabGroups, TheEasingNameIsTakenAsWritten)
{
    // Under the older syntax a text constant whose name occurs in it would turn InQuad into InCubic
    // (which gives 99 here).
    builder.GetShared().SetSyntaxVersion(1);
    builder.GetShared().GetStringConstants()["Quad"] = "Cubic";
    auto& group = BuildSliding(3, R"( time-ms="300" horizontal-sliding="1" easing="InQuad")");
    MoveTo(group, 2, 3);
    group.timerCallback();
    EXPECT_EQ(Positions(0, 2), "-3,0 97,0");
}

TEST_F(SlidingTabGroups, PagesThatBlurAreBlurredWhileSliding)
{
    SetParameter(2, 0.0f);
    AddButton("B0");
    AddButton("B1");
    auto& first = AddPage<JuceVelmoraLib::BlurableComponent>("P0");
    auto& second = AddPage<JuceVelmoraLib::BlurableComponent>("P1");
    auto& group = Build<SlidingTabbedGroupControlled>(
        R"(<sliding_tabbed_group title="s" time-ms="200" horizontal-sliding="1" easing="InQuad">
             <controller control="B0" component="P0"/><controller control="B1" component="P1"/>
             <default param="7"/></sliding_tabbed_group>)");
    group.OnParamChanged(kParam);
    first.setInterceptsMouseClicks(true, true);
    MoveTo(group, 1, 2);
    group.timerCallback();
    // Forward slides start from an eased value of 1: the speed of the first tick is 1 - 1/16.
    EXPECT_EQ(first.GetBlurDirection(), JuceVelmoraLib::BlurableComponent::kHorizontal);
    EXPECT_FLOAT_EQ(second.GetBlurAmount(), 100.0f * 0.04f * (1.0f - 1.0f / 16.0f));
    bool clicks = true;
    bool childClicks = true;
    first.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks || childClicks);
    group.timerCallback();
    group.timerCallback();
    group.timerCallback();
    EXPECT_EQ(first.GetBlurDirection(), JuceVelmoraLib::BlurableComponent::kNone);
    EXPECT_EQ(second.GetBlurDirection(), JuceVelmoraLib::BlurableComponent::kNone);
    first.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_TRUE(clicks && childClicks);
}

TEST_F(SlidingTabGroups, TwoPagesPerControllerFailOnceTheGuiIsLoaded)
{
    SetParameter(1, 0.0f);
    AddButton("B0");
    AddPage("P0");
    AddPage("P1");
    auto& group = Build<SlidingTabbedGroupControlled>(
        R"(<sliding_tabbed_group title="s"><controller control="B0" component="P0,P1"/><default param="7"/></sliding_tabbed_group>)");
    EXPECT_EQ(ThrownText([&] { group.onAllGUILoaded(); }),
              "SlidingTabbedGroupControlled can only deal with 1 component per controller. Name:s");
}

// ---- Resizable groups ----

TEST_F(TabGroups, AResizableGroupSizesItsBaseToTheShownPage)
{
    auto& base = AddPage("Base", 10, 10);
    AddButton("B0");
    AddButton("B1");
    AddPage("P0", 100, 50);
    AddPage("P1", 60, 80);
    const std::string tabs = R"(<controller control="B0" component="P0"/><controller control="B1" component="P1"/>)";
    auto& group =
        Build<ResizableTabbedGroup>(R"(<resizable_tabbed_group title="r" base-component="Base" resize-flags="3"
        base-w="5 * 2" base-h="20">)" +
                                    tabs + "</resizable_tabbed_group>");
    group.SetActive(1, false);
    EXPECT_EQ(base.getBounds(), juce::Rectangle<int>(0, 0, 70, 100));
    Click(*buttons[0]);
    EXPECT_EQ(base.getBounds(), juce::Rectangle<int>(0, 0, 110, 70));
    // The shown page's own resizes carry over; a hidden page's do not.
    pages[1]->setSize(120, 50);
    EXPECT_EQ(base.getWidth(), 130);
    pages[2]->setSize(30, 40);
    EXPECT_EQ(base.getWidth(), 130);

    // Default flags: only the height follows.
    auto& only = AddPage("Base2", 10, 10);
    auto& heights = Build<ResizableTabbedGroup>(R"(<resizable_tabbed_group title="h" base-component="Base2">)" + tabs +
                                                "</resizable_tabbed_group>");
    heights.SetActive(1, false);
    EXPECT_EQ(only.getBounds(), juce::Rectangle<int>(0, 0, 10, 40));
    EXPECT_EQ(heights.GetResizeFlags(), 2);

    // A page that is its own base grows once, not for ever.
    auto& self = Build<ResizableTabbedGroup>(R"(<resizable_tabbed_group title="s" base-component="P1" resize-flags="3"
        base-w="10" base-h="0">)" + tabs + "</resizable_tabbed_group>");
    self.SetActive(1, false);
    EXPECT_EQ(pages[2]->getWidth(), 40);

    // An unknown base is no error; the group then resizes nothing. The name is taken as written.
    builder.GetShared().GetStringConstants()["BASE"] = "Base";
    int n = 0;
    for (const char* name : {"Nope", "${BASE}"})
    {
        auto& none =
            Build<ResizableTabbedGroup>(R"(<resizable_tabbed_group title="n)" + std::to_string(n++) +
                                        R"(" base-component=")" + name + R"(">)" + tabs + "</resizable_tabbed_group>");
        EXPECT_EQ(none.GetBaseComponent(), nullptr) << name;
        none.SetActive(1, false);
    }
}

// A default named by its component selects through the group's own selection: a resizable group
// sizes its base to that page, a controlled group follows its parameter.
TEST_F(TabGroups, ADefaultComponentSelectsThroughTheGroupsOwnSelection)
{
    auto& base = AddPage("Base", 10, 10);
    AddButton("B0");
    AddButton("B1");
    AddPage("P0", 100, 50);
    AddPage("P1", 60, 80);
    const std::string tabs = R"(<controller control="B0" component="P0"/><controller control="B1" component="P1"/>)";
    Build<ResizableTabbedGroup>(R"(<resizable_tabbed_group title="r" base-component="Base" resize-flags="3">)" + tabs +
                                R"(<default component="P1"/></resizable_tabbed_group>)");
    EXPECT_EQ(base.getBounds(), juce::Rectangle<int>(0, 0, 60, 80));
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_FALSE(pages[1]->isVisible());

    SetParameter(2, 1.0f);
    AddButton("C0");
    AddButton("C1");
    auto& first = AddPage("Q0");
    auto& second = AddPage("Q1");
    Build<TabbedGroupControlled>(R"(<tabbed_group title="c"><controller control="C0" component="Q0"/>
        <controller control="C1" component="Q1"/><default component="Q0" param="7"/></tabbed_group>)");
    EXPECT_TRUE(second.isVisible());
    EXPECT_FALSE(first.isVisible());
}

TEST_F(TabGroups, AResizableToggleFollowsItsOffComponentAndAControlledOneItsParameter)
{
    auto& base = AddPage("Base", 10, 10);
    AddButton("B0");
    AddPage("On", 40, 30);
    AddPage("Off", 20, 15);
    auto& toggle = Build<ResizableTabbedGroup>(
        R"(<resizable_tabbed_group title="r" base-component="Base" resize-flags="3">
             <controller control="B0" component="On" component_off="Off"/><default component="Off"/></resizable_tabbed_group>)");
    EXPECT_EQ(base.getBounds(), juce::Rectangle<int>(0, 0, 20, 15));
    toggle.SetToggleState(true);
    EXPECT_EQ(base.getBounds(), juce::Rectangle<int>(0, 0, 40, 30));

    SetParameter(2, 1.0f);
    auto& other = AddPage("Base2", 10, 10);
    AddButton("C0");
    AddButton("C1");
    AddPage("Q0", 30, 30);
    AddPage("Q1", 50, 60);
    auto& controlled = Build<ResizableTabbedGroupControlled>(
        R"(<resizable_tabbed_group title="c" base-component="Base2" base-h="4">
             <controller control="C0" component="Q0"/><controller control="C1" component="Q1"/>
             <default param="7"/></resizable_tabbed_group>)");
    controlled.OnParamChanged(kParam);
    EXPECT_EQ(other.getHeight(), 64);
    EXPECT_TRUE(pages.back()->isVisible());

    // The base going away is forgotten alone.
    builder.GetShared().GetComponents().erase("Base2");
    root.removeChildComponent(&other);
    for (auto& page : pages)
        if (page.get() == &other)
            page.reset();
    EXPECT_EQ(controlled.GetBaseComponent(), nullptr);
    EXPECT_EQ(controlled.GetConnections().size(), 2u);
}

TEST_F(TabGroups, APlainResizableGroupTakesOnePagePerController)
{
    AddButton("B0");
    AddPage("P0");
    AddPage("P1");
    auto& group = Build<ResizableTabbedGroup>(
        R"(<resizable_tabbed_group title="r"><controller control="B0" component="P0,P1"/></resizable_tabbed_group>)");
    EXPECT_EQ(ThrownText([&] { group.onAllGUILoaded(); }),
              "ResizableTabbedGroup can only deal with 1 component per controller. Name:r");
}

} // namespace
