// The generic screens of a controller's screen tree: buttons that toggle, pulse and long-press, and
// tab groups that show and hide screens.

#include "ControllerTestSupport.h"

#include "Midi/Controllers/Sorvik3/SV3Browser.h"
#include "Midi/Controllers/Sorvik3/SV3SysexButton.h"
#include "Midi/Controllers/Sorvik3/Screens/SV3Screen2L.h"
#include "Midi/Controllers/SysexButton.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexTabGroup.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/OutputHWManager.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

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

// Writes down every signal of a button in order.
void Record(SysexButton& ioButton, std::vector<std::string>& ioHeard)
{
    SignalOf<void()>(ioButton, "ToggleOn").connect([&ioHeard] { ioHeard.push_back("ToggleOn"); });
    SignalOf<void()>(ioButton, "ToggleOff").connect([&ioHeard] { ioHeard.push_back("ToggleOff"); });
    SignalOf<void(int)>(ioButton, "ToggleStatus")
        .connect([&ioHeard](int inOn) { ioHeard.push_back("ToggleStatus " + std::to_string(inOn)); });
    SignalOf<void(int)>(ioButton, "ButtonPressed")
        .connect([&ioHeard](int inOn) { ioHeard.push_back("ButtonPressed " + std::to_string(inOn)); });
    SignalOf<void()>(ioButton, "ButtonLongPressed").connect([&ioHeard] { ioHeard.push_back("ButtonLongPressed"); });
}

class SysexScreens : public testing::Test
{
protected:
    SysexScreens()
    {
        mHost.AddDisplay();
        mHost.mDescription.mName = "Test Keys";
        Resources::GetInstance().AddNewResourcesPath(mFolder.Path().string());
        std::filesystem::create_directories(mFolder / "controllers" / "browser");
        // The generic button, which no family tag makes.
        SysexUIBuilder::RegisterComponent(
            "test_button",
            [](const SysexUIBuilder::XmlNode& inNode, const std::string& inTitle, SysexShared& ioShared)
            {
                auto button = std::make_unique<SysexButton>(inTitle, std::nullopt);
                button->ParseAttributes(inNode, ioShared);
                return button;
            });
    }
    ~SysexScreens() override { SysexUIBuilder::RegisterComponent("test_button", {}); }

    // Builds a description of buttons and actions under an SV3 browser.
    bool Build(const std::string& inComponents, const std::string& inActions = {})
    {
        std::ofstream(mFolder / "controllers" / "browser" / "Test Keys-generated.xml")
            << "<rootnode><syxcomponents><sv3_browser title=\"Browser\">" + inComponents +
                   "</sv3_browser></syxcomponents><actions>" + inActions + "</actions></rootnode>";
        return mManager.BuildSysexBrowser("Test Keys", true) || mManager.BuildSysexBrowser("Test Keys", false);
    }
    template <class T = SysexComponent> T& Get(const std::string& inTitle)
    {
        return dynamic_cast<T&>(*mManager.GetSysexShared()->mComponents.at(inTitle));
    }
    SysexTabGroup& Group(const std::string& inTitle)
    {
        return dynamic_cast<SysexTabGroup&>(*mManager.GetSysexShared()->mActions.at(inTitle));
    }
    void Press(int inIndex, bool inPressed) { mManager.OnDisplayButton(inIndex, inPressed); }

    ManualControllerClock mClock;
    FakeHardwareHost mHost;
    TempFolder mFolder{"sysexscreens"};
    OutputHWManager mManager{&mHost};
};

TEST_F(SysexScreens, ReleasesToggleLatchingAndPulseMonostableButtons)
{
    ASSERT_TRUE(Build(R"(<sv3_button title="Latch" index="0"/><sv3_button title="Pulse" index="1" monostable="1"/>)"));
    std::vector<std::string> heard;
    Record(Get<SysexButton>("Latch"), heard);
    Press(0, true);
    EXPECT_FALSE(Get<SysexButton>("Latch").IsToggled());
    Press(0, false);
    EXPECT_TRUE(Get<SysexButton>("Latch").IsToggled());
    EXPECT_EQ(heard, (std::vector<std::string>{"ButtonPressed 1", "ToggleStatus 1", "ToggleOn", "ButtonPressed 0"}));

    heard.clear();
    Record(Get<SysexButton>("Pulse"), heard);
    Press(1, true);
    Press(1, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"ButtonPressed 1", "ToggleStatus 1", "ToggleOn", "ToggleStatus 0",
                                               "ToggleOff", "ButtonPressed 0"}));
    EXPECT_FALSE(Get<SysexButton>("Pulse").IsToggled());
}

TEST_F(SysexScreens, LongPressFiresOnceAfter500MsAndMayReplaceTheRelease)
{
    ASSERT_TRUE(Build(R"(<sv3_button title="Hold" index="3" action-on-long-press="true"/>
                         <sv3_button title="Plain" index="4"/>)"));
    std::vector<std::string> heard;
    Record(Get<SysexButton>("Hold"), heard);
    Press(3, true);
    mClock.Advance(499);
    EXPECT_EQ(heard, std::vector<std::string>{"ButtonPressed 1"});
    mClock.Advance(101);
    Press(3, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"ButtonPressed 1", "ButtonLongPressed", "ButtonPressed 0"}));
    EXPECT_FALSE(Get<SysexButton>("Hold").IsToggled());

    // Short: the release toggles and no long press follows.
    heard.clear();
    Press(3, true);
    mClock.Advance(300);
    Press(3, false);
    mClock.Advance(1000);
    EXPECT_EQ(heard, (std::vector<std::string>{"ButtonPressed 1", "ToggleStatus 1", "ToggleOn", "ButtonPressed 0"}));

    // Without the attribute a long press still lets the release toggle.
    heard.clear();
    Record(Get<SysexButton>("Plain"), heard);
    Press(4, true);
    mClock.Advance(600);
    Press(4, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"ButtonPressed 1", "ButtonLongPressed", "ToggleStatus 1", "ToggleOn",
                                               "ButtonPressed 0"}));
}

TEST_F(SysexScreens, PressSlotAndColourSlotsAndIndexMatching)
{
    ASSERT_TRUE(Build(R"(<test_button title="B" index="4294967298" color="FF102030"/>)"));
    auto& button = Get<SysexButton>("B");
    std::vector<std::string> heard;
    Record(button, heard);
    // Only the low 32 bits of the index are compared.
    Press(2, false);
    EXPECT_TRUE(button.IsToggled());
    heard.clear();
    SlotOf<void(int, int)>(button, "Press")(0, 5);
    EXPECT_EQ(heard, (std::vector<std::string>{"ToggleStatus 0", "ToggleOff"}));
    heard.clear();
    SlotOf<void(int, int)>(button, "Press")(1, -3);
    EXPECT_TRUE(button.IsToggled());
    EXPECT_TRUE(heard.empty());

    SlotOf<void(const std::string&)>(button, "SetColorActive")("FF00FF00");
    EXPECT_TRUE(button.HasColorActive());
    SlotOf<void(const std::string&)>(button, "SetColorActive")("");
    EXPECT_FALSE(button.HasColorActive());
    EXPECT_EQ(button.GetColorActive(), 0xFF00FF00u);
    // A text that is no colour throws to the slot's guard, which logs it; the colour stays.
    LogCapture log;
    EXPECT_NO_THROW(SlotOf<void(const std::string&)>(button, "SetColorActive")("nonsense"));
    EXPECT_TRUE(log.Contains("slot SetColorActive failed: "));
    EXPECT_EQ(button.GetColorActive(), 0xFF00FF00u);
}

TEST_F(SysexScreens, AnIndexBeyondTheEightButtonsFailsTheBuild)
{
    LogCapture log;
    EXPECT_FALSE(Build(R"(<sv3_button title="Eleventh" index="11"/>)"));
    EXPECT_TRUE(log.Contains("Condition failed  => [SV3SysexButton] Index assignment must be within 1..8 (inclusive)"));
    EXPECT_TRUE(
        log.Contains("\nin file : wrapperlib/src/Midi/Controllers/Sorvik3/SV3SysexButton:36\n(title=Eleventh)"));
    EXPECT_EQ(mManager.GetBrowser(), nullptr);
    EXPECT_TRUE(mHost.Displays().empty());
}

TEST_F(SysexScreens, SV3ButtonsDrawTheirStyleIconAndTexts)
{
    ASSERT_TRUE(Build(R"(<sv3_button title="Liked" index="0" text="Fav" icon-active="favorite-filled"/>
                         <sv3_button title="Long" index="1" text="Twelve chars" style="Active"/>
                         <sv3_button title="Unplugged" text="x"/>)"));
    auto& liked = Get<SV3SysexButton>("Liked");
    // Only an active icon: text mode, the icon shown while on.
    EXPECT_EQ(Hex(liked.ButtonMsg()), "01 00 01 00 01 01 00 02 00 00 05 46 61 76 00 06 00");
    liked.SetToggled(true, false);
    EXPECT_EQ(Hex(liked.ButtonMsg()), "01 00 01 00 01 01 00 02 00 00 03 12 00 05 46 61 76 00 06 00");
    // Names match exactly ("Active" is no style) and labels are cut to ten bytes.
    EXPECT_EQ(Hex(Get<SV3SysexButton>("Long").ButtonMsg()),
              "02 00 01 00 01 01 00 02 00 00 05 54 77 65 6C 76 65 20 63 68 61 00 06 00");
    // Without an index nothing is ever sent, not even when hidden.
    auto& unplugged = Get<SV3SysexButton>("Unplugged");
    EXPECT_TRUE(unplugged.ButtonMsg().empty());
    mHost.mWrites.clear();
    unplugged.SetVisible(false);
    unplugged.UpdateVisibility();
    EXPECT_TRUE(mHost.Displays().empty());
}

TEST_F(SysexScreens, TabGroupSwitchesByTheSetDifferences)
{
    ASSERT_TRUE(Build(R"(<sv3_button title="A" index="0"/><sv3_button title="Part 1" index="1"/>
                         <syxcomponent title="X"/><syxcomponent title="Y"/><syxcomponent title="Z"/>)",
                      R"(<tab_group title="Tabs"><default index="0"/>
                           <controller control="A"><component name="X"/><component name="Y"/></controller>
                           <controller control="Part 1" title="Second tab"><component name="Y"/><component name="Z"/></controller>
                         </tab_group>)"));
    SysexTabGroup& group = Group("Tabs");
    EXPECT_EQ(group.GetCurrentState(), 0u);
    EXPECT_TRUE(Get("X").IsVisible());
    EXPECT_TRUE(Get("Y").IsVisible());
    EXPECT_FALSE(Get("Z").IsVisible());
    EXPECT_TRUE(Get<SysexButton>("A").IsToggled());
    std::vector<int> states;
    SignalOf<void(int)>(group, "StateChanged").connect([&states](int inState) { states.push_back(inState); });
    std::vector<std::string> activated;
    SignalOf<void(int)>(group, "Activated_0")
        .connect([&](int inOn) { activated.push_back("0:" + std::to_string(inOn)); });
    SignalOf<void(int)>(group, "Activated_1")
        .connect([&](int inOn) { activated.push_back("1:" + std::to_string(inOn)); });

    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("controllers", CLog::kDebug);
    Press(1, true);
    Press(1, false);
    EXPECT_EQ(group.GetCurrentState(), 1u);
    EXPECT_FALSE(Get("X").IsVisible());
    EXPECT_TRUE(Get("Y").IsVisible());
    EXPECT_TRUE(Get("Z").IsVisible());
    EXPECT_FALSE(Get<SysexButton>("A").IsToggled());
    EXPECT_EQ(states, std::vector<int>{1});
    EXPECT_EQ(activated, (std::vector<std::string>{"0:0", "1:1"}));
    const auto count = [&log](const std::string& inText)
    {
        size_t n = 0;
        for (const std::string& message : log.Messages())
            n += message.find(inText) != std::string::npos ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count("Deactivating "), 1u);
    EXPECT_EQ(count("SysexTabGroup:87 [SetState] : Deactivating X"), 1u);
    EXPECT_EQ(count("Activating "), 1u);
    EXPECT_EQ(count("SysexTabGroup:98 [SetState] : Activating Z"), 1u);
    EXPECT_EQ(count("SysexTabGroup:202 [operator()] : controller button pressed => index=1"), 1u);
    EXPECT_EQ(count("SysexTabGroup:52 [SetState] : Set state [0 => 1]"), 1u);

    // The active button pressed again comes back on, silently, without a state change.
    std::vector<std::string> heard;
    Record(Get<SysexButton>("Part 1"), heard);
    Press(1, true);
    Press(1, false);
    EXPECT_TRUE(Get<SysexButton>("Part 1").IsToggled());
    EXPECT_EQ(heard, (std::vector<std::string>{"ButtonPressed 1", "ToggleStatus 0", "ToggleOff", "ButtonPressed 0"}));
    EXPECT_EQ(states, std::vector<int>{1});

    // Slot names: blanks become underscores, the title slot keeps its text.
    SlotOf<void()>(group, "SetActive_A")();
    EXPECT_EQ(group.GetCurrentState(), 0u);
    SlotOf<void()>(group, "SetActive_Part_1")();
    EXPECT_EQ(group.GetCurrentState(), 1u);
    SlotOf<void()>(group, "Prev")();
    SlotOf<void()>(group, "Prev")();
    EXPECT_EQ(group.GetCurrentState(), 0u);
    SlotOf<void()>(group, "SetActive_Second tab")();
    SlotOf<void()>(group, "Next")();
    EXPECT_EQ(group.GetCurrentState(), 1u);
    SlotOf<void(int)>(group, "SetActive")(2);
    EXPECT_TRUE(log.Contains("Tabs - Trying to set a state that doesn't exists : 2"));
    SlotOf<void(int)>(group, "SetActive")(-1);
    EXPECT_EQ(group.GetCurrentState(), 1u);
    SlotOf<void()>(group, "Reset")();
    EXPECT_EQ(group.GetCurrentState(), 0u);
}

TEST_F(SysexScreens, TabGroupWithAllOffIndexFallsBack)
{
    ASSERT_TRUE(Build(
        R"(<sv3_button title="A" index="0"/><sv3_button title="B" index="1"/><sv3_button title="Off" index="2"/>)",
        R"(<tab_group title="Tabs" all-off-idx="2"><default index="1"/>
                           <controller control="A"/><controller control="B"/><controller control="Off"/>
                         </tab_group>)"));
    EXPECT_EQ(Group("Tabs").GetCurrentState(), 1u);
    Press(1, true);
    Press(1, false);
    EXPECT_EQ(Group("Tabs").GetCurrentState(), 2u);
    EXPECT_FALSE(Get<SysexButton>("B").IsToggled());
    EXPECT_TRUE(Get<SysexButton>("Off").IsToggled());
}

TEST_F(SysexScreens, TabGroupDescriptionErrors)
{
    struct Case
    {
        const char* mName;
        std::string mActions;
        std::string mLogged;
    };
    // Each error names the place authors of screen descriptions know it by.
    const std::string kTabGroupSource = "wrapperlib/src/Midi/Controllers/SysexTabGroup";
    const std::vector<Case> cases = {
        {"unknown control", R"(<tab_group title="T"><controller control="Nobody"/></tab_group>)",
         "[SYXML] Cannot find reference to component named Nobody in XML(" + kTabGroupSource + ":195)"},
        {"not a button", R"(<tab_group title="T"><controller control="Label"/></tab_group>)",
         "[SYXML] Cannot point non-button component 'Label' to tab group 'T'(" + kTabGroupSource + ":217)"},
        {"unknown component",
         R"(<tab_group title="T"><controller control="A"><component name="Ghost"/></controller></tab_group>)",
         "[SYXML] Cannot find component named Ghost in tab_group T(" + kTabGroupSource + ":228)"},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        LogCapture log;
        EXPECT_FALSE(Build(R"(<sv3_button title="A" index="0"/><syxcomponent title="Label"/>)", entry.mActions));
        EXPECT_TRUE(log.Contains(entry.mLogged));
    }
    // Unknown children are logged and skipped; without states the default only logs.
    LogCapture log;
    EXPECT_TRUE(Build(R"(<sv3_button title="A" index="0"/>)", R"(<tab_group title="T"><tab/></tab_group>)"));
    EXPECT_TRUE(log.Contains("SysexTabGroup:162 [SetAttributes] : Unknown tag tab in tab_group T"));
    EXPECT_TRUE(log.Contains("T - Trying to set a state that doesn't exists : 0"));
}

TEST_F(SysexScreens, AScreenWithoutItsBrowserIsRefusedWhereItHasAlwaysBeenReported)
{
    ASSERT_EQ(mManager.GetBrowser(), nullptr);
    EXPECT_EQ(Velmora::Testing::ThrownTextAt([this] { SV3Screen2L("Page", mManager); }),
              "[SYXML] Controller browser not initialized  @ SysexScreen:10");
}

TEST_F(SysexScreens, AMalformedActiveColourFromAConnectionStopsAtTheEntryPoint)
{
    mHost.AddParam("HardwareSendSoftConnect");
    ASSERT_TRUE(Build(R"(<sv3_button title="B" index="0"/>)",
                      R"(<connect signal="LoadedPresetName" src="Browser" slot="SetColorActive" dest="B"/>)"));
    mHost.mLoaded.mId.mName = "not a colour";
    LogCapture log;
    EXPECT_NO_THROW(mManager.timerCallback(OutputHWManager::kLikedTimer));
    EXPECT_TRUE(log.Contains("Attribute color malformed not a colour"));
    // Without a browser controller the browser's slots fail there too.
    mHost.mBrowser.reset();
    EXPECT_NO_THROW(mManager.OnSoftConnect());
    EXPECT_NO_THROW(mManager.timerCallback(OutputHWManager::kLikedTimer));
}

} // namespace
