// The screen tree of a hardware controller: its components, the browser root and the builder of
// screen descriptions.

#include "ControllerTestSupport.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/OutputHWManager.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace {

// Counts its draws and the events it was offered.
class CountingComponent : public SysexComponent
{
public:
    using SysexComponent::SysexComponent;
    void DisplayImpl() override { ++mDraws; }
    bool HandleControllerEvent(const ControllerEvent& inEvent) override
    {
        mEvents.push_back(inEvent.kind);
        return false;
    }
    int mDraws = 0;
    std::vector<uint32_t> mEvents;
};

// The smallest family browser: its state is a number.
class TestBrowser : public MidiControllerBrowser
{
public:
    using MidiControllerBrowser::MidiControllerBrowser;
    int64_t GetState() const override { return mState; }
    void SetState(int64_t inState, bool /*inFromUndo*/) override
    {
        const int64_t old = mState;
        mState = inState;
        ChangeState(old, inState, false);
    }
    int64_t GetStatesCount() const override { return 8; }
    int64_t mState = 0;
};

class SysexTree : public testing::Test
{
protected:
    SysexTree()
    {
        mHost.AddDisplay();
        mHost.AddParam("HardwareSendSoftConnect");
        Resources::GetInstance().AddNewResourcesPath(mFolder.Path().string());
        std::filesystem::create_directories(mFolder / "controllers" / "browser");
        SysexUIBuilder::RegisterComponent(
            "test_browser", [](const SysexUIBuilder::XmlNode&, const std::string& inTitle, SysexShared& ioShared)
            { return std::make_unique<TestBrowser>(inTitle, *ioShared.mManager); });
        SysexUIBuilder::RegisterComponent("counting",
                                          [](const SysexUIBuilder::XmlNode&, const std::string& inTitle, SysexShared&)
                                          { return std::make_unique<CountingComponent>(inTitle); });
        mHost.mDescription.mName = "Test Keys";
    }
    ~SysexTree() override
    {
        SysexUIBuilder::RegisterComponent("test_browser", {});
        SysexUIBuilder::RegisterComponent("counting", {});
    }

    void Describe(const std::string& inName, const std::string& inText)
    {
        std::ofstream(mFolder / "controllers" / "browser" / (inName + "-generated.xml")) << inText;
    }

    // A description of the controller "Test Keys" with these components and actions.
    bool Build(OutputHWManager& ioManager, const std::string& inComponents, const std::string& inActions = {},
               const std::string& inConstants = {})
    {
        Describe("Test Keys", "<rootnode><constants>" + inConstants + "</constants><syxcomponents>" + inComponents +
                                  "</syxcomponents><actions>" + inActions + "</actions></rootnode>");
        return ioManager.BuildSysexBrowser("Test Keys", true) || ioManager.BuildSysexBrowser("Test Keys", false);
    }

    std::vector<std::string> Titles(const OutputHWManager& inManager) const
    {
        std::vector<std::string> titles;
        for (const auto& [title, component] : inManager.GetSysexShared()->mComponents)
            titles.push_back(title);
        return titles;
    }

    ManualControllerClock mClock;
    FakeHardwareHost mHost;
    TempFolder mFolder{"sysex"};
};

TEST_F(SysexTree, DisplaysWithin66MsAreDrawnOnceMoreWhenTheTimerFires)
{
    CountingComponent component("Screen");
    component.SetReady();
    component.Display(false);
    EXPECT_EQ(component.mDraws, 1);
    mClock.Advance(10);
    component.Display(false);
    EXPECT_EQ(component.mDraws, 1);
    mClock.Advance(56);
    EXPECT_EQ(component.mDraws, 2);
    mClock.Advance(10);
    component.Display(false);
    EXPECT_EQ(component.mDraws, 3);
    // A burst without a second call draws only once.
    mClock.Advance(200);
    EXPECT_EQ(component.mDraws, 3);
}

TEST_F(SysexTree, VisibilityFollowsTheAncestors)
{
    CountingComponent parent("Parent");
    auto* child = static_cast<CountingComponent*>(parent.AddChild(std::make_unique<CountingComponent>("Child")));
    auto* unready = static_cast<CountingComponent*>(parent.AddChild(std::make_unique<CountingComponent>("Unready")));
    parent.SetReady();
    child->SetReady();
    std::vector<std::string> heard;
    for (CountingComponent* component : {&parent, child, unready})
    {
        SignalOf<void()>(*component, "Shown")
            .connect([&heard, component] { heard.push_back(component->GetTitle() + " shown"); });
        SignalOf<void(int)>(*component, "VisibilityChanged")
            .connect([&heard, component](int inOn)
                     { heard.push_back(component->GetTitle() + " " + std::to_string(inOn)); });
    }
    SlotOf<void(int)>(parent, "HideComponent")(1);
    child->Display(true);
    EXPECT_EQ(child->mDraws, 0);

    heard.clear();
    SlotOf<void(int)>(parent, "ShowComponent")(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"Parent 1", "Parent shown", "Child 1", "Child shown"}));
    EXPECT_EQ(child->mDraws, 1);
    EXPECT_EQ(unready->mDraws, 0);
    // 0 to HideComponent shows: nothing changes here.
    heard.clear();
    SlotOf<void(int)>(parent, "HideComponent")(0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(SysexTree, MessagesClimbToTheBrowserIntoTheHardwareDisplay)
{
    OutputHWManager manager(&mHost);
    TestBrowser browser("Browser", manager);
    auto* screen = browser.AddChild(std::make_unique<CountingComponent>("Screen"));
    screen->SendMessage({0x10, 0x20});
    EXPECT_EQ(mHost.Displays(), (std::vector<std::vector<uint8_t>>{{0x10, 0x20}}));

    // Outside a browser the message stops at the top.
    CountingComponent orphan("Orphan");
    orphan.SendMessage({0x30});
    EXPECT_EQ(mHost.Displays().size(), 1u);
}

TEST_F(SysexTree, UndoStateWalksTheHistoryBackToTheTopState)
{
    OutputHWManager manager(&mHost);
    TestBrowser browser("Browser", manager);
    std::vector<int> states;
    browser.mStateChanged.connect([&states](int inState) { states.push_back(inState); });
    const auto change = SlotOf<void(int)>(browser, "ChangeState");
    const auto undo = SlotOf<void()>(browser, "UndoState");
    change(3);
    change(5);
    change(5);
    undo();
    EXPECT_EQ(browser.GetState(), 3);
    undo();
    EXPECT_EQ(browser.GetState(), 0);
    EXPECT_EQ(states, (std::vector<int>{3, 5, 3, 0}));
    EXPECT_TRUE(browser.GetStateHistory().empty());
    // At the top with nothing browsed, undo lets the controller go.
    mHost.mWrites.clear();
    EXPECT_TRUE(browser.UndoState());
    EXPECT_EQ(mHost.Writes("HardwareSendSoftConnect"), std::vector<float>{0.0f});
    change(2);
    browser.SetState(0, false);
    EXPECT_FALSE(browser.UndoState() && browser.GetState() != 0);
}

// Choosing the part a preset goes into on the screen tree selects that part in the macro manager,
// as the compact controller's part states do; without a macro manager nothing is selected.
TEST_F(SysexTree, AHotSwappedSlotIsSelectedWhereTheMacroManagerIs)
{
    OutputHWManager manager(&mHost);
    TestBrowser browser("Browser", manager);
    const auto hotswap = SlotOf<void(int)>(browser, "SetHotswappedSlot");
    hotswap(2);
    EXPECT_EQ(mHost.mCalls, std::vector<std::string>{"SelectSlot 2 2"});

    mHost.mCalls.clear();
    mHost.mHasMacroManager = false;
    hotswap(1);
    EXPECT_TRUE(mHost.mCalls.empty());

    // Without a browser the selection throws to the slot's guard, which logs it.
    LogCapture log;
    mHost.mHasMacroManager = true;
    mHost.mBrowser.reset();
    EXPECT_NO_THROW(hotswap(1));
    EXPECT_TRUE(log.Contains("slot SetHotswappedSlot failed: "));
}

TEST_F(SysexTree, DescriptionBuildsTheTreeWithLoopsConditionsAndConnections)
{
    OutputHWManager manager(&mHost);
    const std::string components = R"(
        <test_browser title="Browser">
          <for src="IDX" from="1" to="3"><syxcomponent title="Row_IDX" text="Line IDX"/></for>
          <if constant="2"><syxcomponent title="Two"/></if>
          <if constant="2" positive_or_negative="true"><syxcomponent title="Positive"/></if>
          <if constant="0.9" positive_or_negative="true"><syxcomponent title="Truncated"/></if>
          <if constant="ONE"><counting title="Counter" text="GREETING" color="FF102030"/></if>
        </test_browser>)";
    const std::string actions = R"(
        <connect signal="LoadedPresetName" src="Browser" slot="SetText" dest="Counter"/>
        <multi_connect signal="Shown" slot="ResetColor"><src name="Row_1"/><dest name="Row_1"/></multi_connect>)";
    ASSERT_TRUE(Build(manager, components, actions,
                      R"(<double name="ONE" value="0.5 * 2"/><string name="GREETING" value="hello"/>)"));
    ASSERT_NE(manager.GetBrowser(), nullptr);
    EXPECT_EQ(Titles(manager), (std::vector<std::string>{"Browser", "Counter", "Positive", "Row_1", "Row_2", "Row_3"}));
    auto* counter = static_cast<CountingComponent*>(manager.GetSysexShared()->mComponents.at("Counter"));
    EXPECT_EQ(counter->GetText(), "hello");
    EXPECT_EQ(counter->GetColour(), 0xFF102030u);
    EXPECT_EQ(manager.GetSysexShared()->mComponents.at("Row_2")->GetText(), "Line 2");
    manager.GetBrowser()->mLoadedPresetName("Warm Pad");
    EXPECT_EQ(counter->GetText(), "Warm Pad");
}

TEST_F(SysexTree, BuildFailuresLeaveNoTree)
{
    struct Case
    {
        const char* mName;
        std::string mComponents;
        std::string mActions;
        std::string mConstants;
        std::string mLogged;
    };
    const std::vector<Case> cases = {
        {"duplicate title",
         R"(<test_browser title="Browser"><syxcomponent title="Dup"/></test_browser><syxcomponent title="Dup"/>)", "",
         "", "[SYXML] Component Dup already found."},
        {"no browser", R"(<syxcomponent title="Alone"/>)", "", "", ": Midi Controller Browser not created"},
        {"unknown tag", R"(<test_browser title="Browser"/><sv3_nothing title="X"/>)", "", "",
         "[SYXML] Cannot create component with tag sv3_nothing: tag not recognized"},
        {"predefined constant", R"(<test_browser title="Browser"/>)", "", R"(<double name="IS_QUILLBAY" value="1"/>)",
         "Double constant IS_QUILLBAYalready exists !"},
        {"xmlfile constant", R"(<test_browser title="Browser"/>)", "", R"(<xmlfile name="a"/>)",
         "[SYXML] No support for xmlfile in constants node."},
        {"missing destination", R"(<test_browser title="Browser"/>)",
         R"(<connect signal="StateChanged" src="Browser" slot="SetText" dest="Nobody"/>)", "",
         "[SYXML] 'Nobody' not found in components and actions."},
        {"refused connection", R"(<test_browser title="Browser"/><syxcomponent title="Label"/>)",
         R"(<connect signal="StateChanged" src="Browser" slot="SetText" dest="Label"/>)", "",
         "[SYXML] Cannot connect signal StateChanged from component  (Browser) to slot SetText for component (Label)"},
        {"unsupported action", R"(<test_browser title="Browser"/>)", R"(<radio_group title="Tabs"/>)", "",
         "[SYXML] Unsupported action radio_group title = Tabs"},
        {"if beyond the numbers",
         R"(<test_browser title="Browser"><if constant="1)" + std::string(400, '0') +
             R"("><syxcomponent title="X"/></if></test_browser>)",
         "", "", "Number out of range in expression"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        OutputHWManager manager(&mHost);
        LogCapture log;
        EXPECT_FALSE(Build(manager, entry.mComponents, entry.mActions, entry.mConstants));
        EXPECT_TRUE(log.Contains(entry.mLogged)) << (log.Messages().empty() ? "" : log.Messages().back());
        EXPECT_EQ(manager.GetScreenTreeRoot(), nullptr);
        EXPECT_EQ(manager.GetBrowser(), nullptr);
    }
}

TEST_F(SysexTree, ControllersWithoutADescriptionOrWithUnsafeNamesBuildNothing)
{
    OutputHWManager manager(&mHost);
    EXPECT_TRUE(manager.BuildSysexBrowser("No Such Keys", false));
    EXPECT_EQ(manager.GetScreenTreeRoot(), nullptr);
    Describe("Escape", R"(<rootnode><syxcomponents><test_browser title="B"/></syxcomponents></rootnode>)");
    std::filesystem::create_directories(mFolder / "controllers" / "browser" / "sub");
    EXPECT_TRUE(manager.BuildSysexBrowser("sub/../Escape", false));
    EXPECT_EQ(manager.GetScreenTreeRoot(), nullptr);
    EXPECT_TRUE(manager.BuildSysexBrowser("Escape", false));
    EXPECT_NE(manager.GetBrowser(), nullptr);
    // The same name again changes nothing.
    TestBrowser* first = static_cast<TestBrowser*>(manager.GetBrowser());
    EXPECT_TRUE(manager.BuildSysexBrowser("Escape", false));
    EXPECT_EQ(manager.GetBrowser(), first);
}

TEST_F(SysexTree, ALargeDescriptionIsReadWhole)
{
    OutputHWManager manager(&mHost);
    const std::string padding(size_t{3} << 20, ' ');
    Describe("Test Keys", R"(<rootnode><syxcomponents><test_browser title="B"/></syxcomponents></rootnode>)" + padding);
    EXPECT_TRUE(manager.BuildSysexBrowser("Test Keys", false));
    ASSERT_NE(manager.GetScreenTreeRoot(), nullptr);
    EXPECT_NE(manager.GetBrowser(), nullptr);
}

TEST_F(SysexTree, HiddenRootHidesTheWholeTree)
{
    OutputHWManager manager(&mHost);
    Describe(
        "Test Keys",
        R"(<rootnode><syxcomponents hide="true"><test_browser title="B"><counting title="C"/></test_browser></syxcomponents></rootnode>)");
    ASSERT_TRUE(manager.BuildSysexBrowser("Test Keys", false));
    auto* counter = static_cast<CountingComponent*>(manager.GetSysexShared()->mComponents.at("C"));
    EXPECT_FALSE(counter->IsEffectivelyVisible());
    manager.OnDisplayButton(0, true);
    EXPECT_TRUE(counter->mEvents.empty());
}

TEST_F(SysexTree, EventsGoDepthFirstAndTheBrowserTakesSoftConnect)
{
    OutputHWManager manager(&mHost);
    ASSERT_TRUE(Build(
        manager,
        R"(<test_browser title="B"><counting title="First"/><counting title="Second" hide="1"/></test_browser>)"));
    auto* first = static_cast<CountingComponent*>(manager.GetSysexShared()->mComponents.at("First"));
    auto* second = static_cast<CountingComponent*>(manager.GetSysexShared()->mComponents.at("Second"));
    manager.OnBrowseEncoderTurn(1, 0.0f);
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("controllers", CLog::kDebug);
    manager.OnSoftConnect();
    // Logged under the operation, not under the guard's lambda.
    EXPECT_TRUE(log.Contains(" [OnSoftConnect] Received soft connect event"));
    EXPECT_EQ(first->mEvents, std::vector<uint32_t>{ControllerEvent::kEncoderTurn});
    EXPECT_TRUE(second->mEvents.empty());
    // Not consumed by the tree: the ordinary browsing.
    EXPECT_EQ(mHost.mCalls, std::vector<std::string>{"BrowsePreset 1"});
}

TEST_F(SysexTree, ASlotsExceptionStopsAtTheManagersEntryPoint)
{
    OutputHWManager manager(&mHost);
    ASSERT_TRUE(Build(manager, R"(<test_browser title="B"><counting title="Swatch"/></test_browser>)",
                      R"(<connect signal="LoadedPresetName" src="B" slot="SetColor" dest="Swatch"/>)"));
    mHost.mLoaded.mId.mName = "not a colour";
    LogCapture log;
    EXPECT_NO_THROW(manager.timerCallback(OutputHWManager::kLikedTimer));
    EXPECT_TRUE(log.Contains("Attribute color malformed not a colour"));
}

} // namespace
