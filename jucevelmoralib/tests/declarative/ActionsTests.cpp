// The "actions" node: connections by signal and slot names, action creation and registration, tab
// groups, discrete converters and the parameter-change notifier.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/TabbedGroups.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

class NoPresets : public JuceVelmoraLib::IPresetManager
{
};

// Notes every value its slot "Set" receives; emits "Changed" and "Index".
template <class Base> class Recording : public Base
{
public:
    template <class... Args>
    explicit Recording(std::vector<std::string>& ioLog, Args&&... inArgs)
        : Base(std::forward<Args>(inArgs)...), mLog(ioLog)
    {
        this->template RegisterSignal<void(int)>("Changed", e_void_int, &changed);
        this->template RegisterSlot<void(int)>(
            "Set", e_void_int, [this](int inValue) { mLog.push_back(Name() + "=" + std::to_string(inValue)); });
        this->template RegisterSlot<void(const std::string&)>(
            "SetText", e_void_string, [this](const std::string& inText) { mLog.push_back(Name() + "=" + inText); });
    }
    std::string Name() const
    {
        if constexpr (std::is_base_of_v<juce::Component, Base>)
            return this->getName().toStdString();
        else
            return this->GetListenerName();
    }
    boost::signals2::signal<void(int)> changed;

private:
    std::vector<std::string>& mLog;
};

class ActionWithSlots : public ISmartComponentListener, public Signals, public Slots
{
public:
    using ISmartComponentListener::ISmartComponentListener;
};
using Receiver = Recording<SmartComponent>;
using ReceivingAction = Recording<ActionWithSlots>;

// "receiver" makes an action with the slots; "listener" one that has none.
class ActionBuilder : public Testing::WithFakeParameters<UIBuilder>
{
public:
    using WithFakeParameters::WithFakeParameters;
    std::vector<std::string>* log = nullptr;

protected:
    std::unique_ptr<ISmartComponentListener> CreateProductAction(const XmlNode& inNode,
                                                                 const std::string& inTitle) override
    {
        if (xml_tools::NameOf(inNode) == "receiver")
            return std::make_unique<ReceivingAction>(*log, inTitle);
        if (xml_tools::NameOf(inNode) == "listener")
            return std::make_unique<ActionWithSlots>(inTitle);
        return nullptr;
    }
};

class Actions : public ::testing::Test
{
protected:
    explicit Actions(int32_t inSlot = 0) : builder(presets, midi, &root, inSlot)
    {
        builder.log = &log;
        builder.GetShared().SetSyntaxVersion(2);
    }

    template <class Component = Receiver> Component& Add(const std::string& inName)
    {
        auto& component = *owned.emplace_back(std::make_unique<Component>(log, inName));
        builder.GetShared().GetComponents()[inName] = &component;
        return static_cast<Component&>(component);
    }

    ButtonBase& AddButton(const std::string& inName)
    {
        auto& button = *buttons.emplace_back(std::make_unique<JuceVelmoraLib::Button>(inName, true));
        builder.GetShared().GetComponents()[inName] = &button;
        return button;
    }

    void Build(const std::string& inXml)
    {
        documents.push_back(xml_tools::ParseString("<actions>" + inXml + "</actions>"));
        builder.BuildActionsNode(*documents.back().GetFirstElement());
    }

    template <class T = ISmartComponentListener> T* Action(const std::string& inTitle)
    {
        const auto found = builder.GetShared().GetActions().find(inTitle);
        return found == builder.GetShared().GetActions().end() ? nullptr : dynamic_cast<T*>(found->second);
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        std::sort(taken.begin(), taken.end());
        return taken;
    }

    std::vector<std::string> log;
    NoPresets presets;
    Testing::FakeMidiAssignmentManager midi;
    Receiver root{log, "root"};
    std::vector<std::unique_ptr<SmartComponent>> owned;
    std::vector<std::unique_ptr<ButtonBase>> buttons;
    std::vector<xml_tools::XmlDocumentHolder> documents;
    ActionBuilder builder;
};

class SecondSlotActions : public Actions
{
protected:
    SecondSlotActions() : Actions(1) {}
};

TEST_F(Actions, ConnectReachesItsDestinations)
{
    auto& source = Add("Source");
    Add("Env1");
    Add("FilterEnv");
    Add("EnvAmount");
    Add("Osc");
    Build(R"(<receiver title="EnvAction"/><listener title="Quiet"/>)");

    Build(R"(<connect signal="Changed" src="Source" slot="Set" dest="Osc"/>)");
    source.changed(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Osc=1"}));

    // subname: Env is a part of names; actions with the slot are matched the same way.
    Build(R"(<connect signal="Changed" src="Source" slot="Set" dest="Env" subname="1"/>)");
    source.changed(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Env1=2", "EnvAction=2", "EnvAmount=2", "FilterEnv=2", "Osc=2"}));
}

TEST_F(Actions, WildcardReachesEveryHolderOfTheSlotAndFailsOnComponentsWithout)
{
    auto& source = Add("Source");
    Add("A");
    Build(R"(<receiver title="Act"/><listener title="Quiet"/>)");
    // "*" reaches the root view too; an action without the slot is passed over.
    Build(R"(<connect signal="Changed" src="Source" slot="Set" dest="*"/>)");
    source.changed(3);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A=3", "Act=3", "Source=3", "root=3"}));

    auto& plain = *owned.emplace_back(std::make_unique<SmartComponent>("Plain"));
    builder.GetShared().GetComponents()["Plain"] = &plain;
    EXPECT_EQ(ThrownText([&] { Build(R"(<connect signal="Changed" src="Source" slot="Set" dest="*"/>)"); }),
              "Cannot connect signal Changed from component  (Source) to slot Set for component (*)");
}

TEST_F(Actions, SubnameReadsConstantsRounded)
{
    auto& source = Add("Source");
    Add("Env1");
    builder.GetShared().GetDoubleConstants()["YES"] = 0.6;
    builder.GetShared().GetDoubleConstants()["NO"] = 0.4;
    Build(R"(<connect signal="Changed" src="Source" slot="Set" dest="Env" subname="${YES}"/>)");
    source.changed(4);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Env1=4"}));
    EXPECT_EQ(
        ThrownText([&] { Build(R"(<connect signal="Changed" src="Source" slot="Set" dest="Env" subname="NO"/>)"); }),
        "'Env' not found in components and actions.");
}

TEST_F(Actions, MultiConnectPairsEverySourceWithEveryDestination)
{
    auto& a = Add("A");
    auto& b = Add("B");
    Add("C");
    Build(R"(<multi_connect signal="Changed" slot="Set" self_connection="0">
               <src name="A"/><src name="B"/><dest name="A"/><dest name="C"/></multi_connect>)");
    a.changed(1);
    b.changed(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A=2", "C=1", "C=2"}));

    // Without "self_connection" a source also reaches itself.
    auto& d = Add("D");
    Build(R"(<multi_connect signal="Changed" slot="Set"><src name="D"/><dest name="D"/></multi_connect>)");
    d.changed(5);
    EXPECT_EQ(Take(), (std::vector<std::string>{"D=5"}));
}

TEST_F(Actions, FailuresNameWhatIsWrong)
{
    Add("A");
    Add("C");
    builder.GetShared().GetDoubleConstants()["N"] = 1;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<connect signal="Changed" src="A" slot="SetText" dest="C"/>)",
         "Cannot connect signal Changed from component  (A) to slot SetText for component (C)"},
        {R"(<connect slot="Set" dest="C"/>)", "connect: no signal and src for slot Set of C"},
        {R"(<connect signal="Changed" src="A" dest="C"/>)", "Attribute (slot) required not defined"},
        {R"(<multi_connect signal="Changed" slot="SetText"><src name="A"/><dest name="C"/></multi_connect>)",
         "[multi_connect] Cannot connect signal Changed from component  (A) to slot SetText for component (C)"},
        {R"(<multi_connect signal="Changed" slot="Set"><src name="A"/><other name="C"/></multi_connect>)",
         "[multi_connect] Unknown node other, or missing name attribute"},
        {R"(<multi_connect signal="Changed" slot="Set"><src/></multi_connect>)",
         "[multi_connect] Unknown node src, or missing name attribute"},
        {R"(<multi_connect signal="Changed" slot="Set"><src name="A"/></multi_connect>)",
         "[multi_connect] Missing sources or destinations"},
        {R"(<multi_connect signal="Changed" slot="Set"><src name="Z"/><dest name="C"/></multi_connect>)",
         "[multi_connect] Connector src (Z) not found on component or listener"},
        {R"(<signal-dispatcher title="T"/>)", "Actions - Node not existing signal-dispatcher title = T"},
        {R"(<receiver title="A"/>)", "Name already used for component A."},
        {R"(<receiver title="T"/><listener title="T"/>)", "ComponentListener T already found."},
    };
    for (const auto& [xml, expected] : cases)
    {
        SCOPED_TRACE(xml);
        builder.GetShared().GetActions().clear();
        EXPECT_NE(ThrownText([&, &xml = xml] { Build(xml); }).find(expected), std::string::npos)
            << ThrownText([&, &xml = xml] { Build(xml); });
    }
}

// The table's hash alone chooses the row: a tag of another text with the hash of "tabbed_group" is
// created as a tab group (and timed under its own text).
TEST_F(Actions, ATagWithTheHashOfATableTagIsCreatedByThatRow)
{
    static_assert(UIBuilder::HashTag("tabbed_grovO") == UIBuilder::HashTag("tabbed_group"));
    Build(R"(<tabbed_grovO title="G"/>)");
    EXPECT_NE(Action<TabbedGroup>("G"), nullptr);
}

TEST_F(Actions, NestedActionsAreBuiltAndEveryOtherTagTimed)
{
    builder.GetShared().mRecordUsedTags = true;
    Build(R"(<actions><receiver title="R"/></actions><tuto_action title="Tuto"/><accessibilitylayer title="L"/>)");
    EXPECT_NE(Action("R"), nullptr);
    EXPECT_NE(Action<Tutorials::TutorialAction>("Tuto"), nullptr);
    EXPECT_EQ(builder.GetTutorialAction(), Action<Tutorials::TutorialAction>("Tuto"));
    EXPECT_EQ(builder.GetShared().mUsedTags,
              (std::set<std::string, std::less<>>{"accessibilitylayer", "receiver", "tuto_action"}));
}

TEST_F(Actions, ATutorialActionWithoutItsDisplayLogsInsteadOfThrowing)
{
    Build(R"(<tuto_action title="Tutorial"/>)");
    auto* tutorial = Action<Tutorials::TutorialAction>("Tutorial");
    ASSERT_NE(tutorial, nullptr);
    EXPECT_NE(
        ThrownText([&] { tutorial->FindDisplayComponents(); }).find("TutoFocusComponent Tutorial_Focus not found ."),
        std::string::npos);
    Testing::LogCapture log;
    EXPECT_NO_THROW(tutorial->onAllGUILoaded());
    EXPECT_TRUE(log.Contains("Tutorials - TutoFocusComponent Tutorial_Focus not found ."));
}

TEST_F(SecondSlotActions, FirstSlotOnlySourcesConnectNothing)
{
    auto& a = Add("A");
    Add("C");
    // As written: a name that only becomes such through a constant is looked up like any other.
    Build(R"(<connect signal="Changed" src="Tutorial" slot="Set" dest="C"/>)");
    builder.GetShared().GetStringConstants()["T"] = "Tutorial";
    EXPECT_NE(ThrownText([&] { Build(R"(<connect signal="Changed" src="${T}" slot="Set" dest="C"/>)"); })
                  .find("'Tutorial' not found in components and actions."),
              std::string::npos);

    Build(
        R"(<multi_connect signal="Changed" slot="Set"><src name="A"/><src name="Tutorial"/><dest name="C"/></multi_connect>)");
    a.changed(7);
    EXPECT_EQ(Take(), (std::vector<std::string>{"C=7"}));
}

// ---- Tab groups ----

TEST_F(Actions, TabGroupsDeclareTabsAndTheirFirstSelection)
{
    AddButton("B1");
    AddButton("B2");
    auto& p1 = Add("P1");
    auto& p2 = Add("P2");
    auto& shared = Add("Shared");
    Build(R"(<tabbed_group title="G">
               <controller control="B1" component="P1,Shared,"/>
               <controller control="B2" component="P2,Shared"/>
               <default component="Shared"/></tabbed_group>)");
    auto* group = Action<TabbedGroup>("G");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetConnections().size(), 2u);
    // The component both tabs show selects both in turn; the second stays selected.
    EXPECT_FALSE(p1.isVisible());
    EXPECT_TRUE(p2.isVisible());
    EXPECT_TRUE(shared.isVisible());
    EXPECT_TRUE(buttons[1]->GetToggleState());
    EXPECT_FALSE(buttons[0]->GetToggleState());

    // The "SetActivePage_n" slots select with notification.
    int notified = -1;
    SignalInfo info;
    ASSERT_TRUE(group->GetSignal("SwitchVisible", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)->connect([&](int inIndex) { notified = inIndex; });
    ASSERT_TRUE(group->GetSlot("SetActivePage_0", info));
    boost::any_cast<std::function<void()>>(info.value)();
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(buttons[0]->GetToggleState());
    EXPECT_TRUE(p1.isVisible());
    EXPECT_TRUE(shared.isVisible());
    EXPECT_FALSE(p2.isVisible());
}

TEST_F(Actions, TabGroupDefaults)
{
    AddButton("B1");
    AddButton("B2");
    Add("P1");
    Add("P2");
    Add("Off");
    // Which button ends on (-1: none) and whether the off component shows.
    struct Case
    {
        std::string xml;
        int32_t on;
        bool offShown;
    };
    const std::vector<Case> cases = {
        {R"(<controller control="B1" component="P1"/><controller control="B2" component="P2"/><default idx=" 1 "/>)", 1,
         true},
        // Off at show: the index is not applied at build time; the first tab stays selected.
        {R"(<controller control="B1" component="P1"/><controller control="B2" component="P2"/><default idx="1"/>)", 0,
         true},
        // A one-tab group whose default is its off component starts off; any other starts on.
        {R"(<controller control="B1" component="P1" component_off="Off"/><default component="Off"/>)", -1, true},
        {R"(<controller control="B1" component="P1" component_off="Off"/><default component="P2"/>)", 0, false},
        // Without "idx" the index is -1, which a one-tab group takes as off; an empty group ignores it.
        {R"(<controller control="B1" component="P1"/><default/>)", -1, true},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        owned.back()->setVisible(true);
        const std::string title = "G" + std::to_string(n++);
        const std::string option = n == 2 ? R"( set-active-on-show="0")" : "";
        Build("<tabbed_group title=\"" + title + "\"" + option + ">" + c.xml + "</tabbed_group>");
        EXPECT_EQ(buttons[0]->GetToggleState(), c.on == 0);
        EXPECT_EQ(buttons[1]->GetToggleState(), c.on == 1);
        EXPECT_EQ(owned.back()->isVisible(), c.offShown);
    }
    // A group without connections refuses any index.
    EXPECT_EQ(ThrownText([&] { Build(R"(<tabbed_group title="E"><default idx="3"/></tabbed_group>)"); }),
              "Idx 3 not valid for tabbed button group E");
    // The leading decimal integer, as atoi reads it: "0x" is tab 0.
    EXPECT_NO_THROW(Build(
        R"(<tabbed_group title="X"><controller control="B1" component="P1"/><default idx="0x"/></tabbed_group>)"));
}

TEST_F(Actions, TabGroupFailures)
{
    AddButton("B1");
    Add("P1");
    Add("P2");
    Add("Off");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<controller control="P1"/>)", "Controller (P1) on group G should be a ButtonBase object (button, ibutton)"},
        {R"(<controller control="Nope"/>)", "Widget (Nope) not found on node G"},
        {R"(<controller component="P1, P2"/>)", "Mandatory component  P2 not found."},
        {R"(<controller component="P1,,P2"/>)", "Mandatory component  not found."},
        {R"(<controller component="P1" component_off="Off"/><controller component="P2"/>)",
         "Cannot add another connection when using a tabbed group controlled by one toggle for component G"},
        {R"(<controller component="P1"/><controller component="P2"/><default/>)",
         "Idx -1 not valid for tabbed button group G"},
        {R"(<controller component="P1"/><default component="Nope"/>)", "Widget (Nope) not found on node G"},
    };
    for (const auto& [xml, expected] : cases)
    {
        SCOPED_TRACE(xml);
        builder.GetShared().GetActions().clear();
        const std::string text =
            ThrownText([&, &xml = xml] { Build("<tabbed_group title=\"G\">" + xml + "</tabbed_group>"); });
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_EQ(Action("G"), nullptr);
    }
    EXPECT_EQ(ThrownText([&] { Build(R"(<tabbed_group title="X" bring-to-front="1" close-instead-of-open="1"/>)"); }),
              "Attributes bring-to-front and close-instead-of-open are exclusives");
}

// ---- Converters and the notifier ----

TEST_F(Actions, DiscreteConvertersMapIndexesToValues)
{
    auto& source = Add("Source");
    Add("C");
    builder.GetShared().GetDoubleConstants()["CHOICE"] = 2;
    Build(
        R"(<discrete_signal_converter title="Conv" type="string" signal="Changed" src="Source" slot="SetText" dest="C">
               <child string="a"/><child string="b"/></discrete_signal_converter>
             <discrete_constant_converter title="Const" type="int" constant="CHOICE" slot="Set" dest="C">
               <child int="10"/><child int="20"/><child int="30"/></discrete_constant_converter>)");
    // The constant converter emits as soon as its output is connected.
    EXPECT_EQ(Take(), (std::vector<std::string>{"C=30"}));
    source.changed(1);
    source.changed(5);
    EXPECT_EQ(Take(), (std::vector<std::string>{"C=b"}));

    // An action that is a signal source works like a component; "connect" reaches a converter later.
    Build(
        R"(<receiver title="R"/><discrete_signal_converter title="Late" type="double"><child double="0.5"/></discrete_signal_converter>
             <connect signal="Changed" src="R" slot="Convert" dest="Late"/>)");
    ASSERT_NE(Action("Late"), nullptr);
    Action<ReceivingAction>("R")->changed(0);

    builder.generator.mParams[7] = Testing::FakeParameter("Choice", {"x"});
    Build(R"(<discrete_param_converter title="P" param="7" type="int"><child int="1"/></discrete_param_converter>)");
    EXPECT_NE(Action("P"), nullptr);
}

TEST_F(Actions, ConverterFailures)
{
    Add("Source");
    Add("C");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<discrete_signal_converter title="K" type="string" signal="Missing" src="Source"/>)",
         "this signal is not registered: Missing"},
        {R"(<discrete_signal_converter title="K" type="string" slot="Set" dest="C"/>)",
         "Cannot connect discrete converter (K) to slot Set for component (C)"},
        {R"(<discrete_signal_converter title="K" type="float"/>)",
         "[discrete_<signal/param>_converter] Unknown type float"},
        {R"(<discrete_constant_converter title="K" type="int"/>)", "Attribute (constant) required not defined"},
        {R"(<discrete_param_converter title="K" type="int"/>)",
         "Actions - Node not existing discrete_param_converter title = K"},
    };
    for (const auto& [xml, expected] : cases)
    {
        SCOPED_TRACE(xml);
        const std::string text = ThrownText([&, &xml = xml] { Build(xml); });
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_EQ(Action("K"), nullptr);
    }
}

TEST_F(Actions, NotifierIntervalReading)
{
    builder.GetShared().GetDoubleConstants()["HALF"] = 125.45;
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"", 1500},
        {R"(timer-interval="250.9")", 250},
        {R"(timer-interval="HALF*2")", 250},
        {R"(timer-interval="0")", 0},
        // No upper limit is set; a value beyond 32 bits is held to them instead of wrapping.
        {R"(timer-interval="1e12")", 2147483647}};
    int n = 0;
    for (const auto& [attribute, interval] : cases)
    {
        const std::string title = "N" + std::to_string(n++);
        Build("<param_changed_notifier title=\"" + title + "\" " + attribute + "/>");
        EXPECT_EQ(Action<ParamChangedNotifier>(title)->GetInterval(), interval) << attribute;
    }
}

TEST_F(Actions, NotifierSignalsOncePerBurst)
{
    builder.generator.mParams[3] = Testing::FakeParameter("Cutoff");
    Add("C");
    Build(R"(<param_changed_notifier title="N" param="3"/>)");
    auto* notifier = Action<ParamChangedNotifier>("N");
    ASSERT_NE(notifier, nullptr);
    std::vector<int> signalled;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&]
    {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    SignalInfo info;
    ASSERT_TRUE(notifier->GetSignal("oneParamChanged", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.value)->connect([&] { signalled.push_back(elapsed()); });
    std::vector<int> changedAt;
    const auto change = [&]
    {
        changedAt.push_back(elapsed());
        notifier->OnParamChanged(3);
    };
    // The first change of a burst signals at once, inside the call.
    change();
    ASSERT_EQ(signalled.size(), 1u);
    // Changes within the interval (1.5 s) of the one before belong to the same burst.
    for (int i = 0; i < 2; ++i)
    {
        const int next = changedAt.back() + 500;
        Testing::PumpUntil([&] { return elapsed() >= next; }, std::chrono::seconds(10));
        change();
    }
    EXPECT_EQ(signalled.size(), 1u);
    EXPECT_TRUE(notifier->IsPending());
    // The burst ends an interval after its last change, not its first (then it would end 500 ms
    // after the last); the end itself signals nothing. The toolkit's timers count a restarted delay
    // from their own last wake-up, so they may fire up to a tenth of a second early, more on a
    // loaded machine.
    ASSERT_TRUE(Testing::PumpUntil([&] { return !notifier->IsPending(); }, std::chrono::seconds(10)));
    EXPECT_GE(elapsed() - changedAt.back(), 1000);
    EXPECT_EQ(signalled.size(), 1u);
    // The next change starts a new burst.
    change();
    ASSERT_EQ(signalled.size(), 2u);
    EXPECT_GE(signalled[1], changedAt.back());
}

} // namespace
