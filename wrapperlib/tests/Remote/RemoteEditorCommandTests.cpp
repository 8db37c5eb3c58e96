// The console's editor commands over a small built editor: repaint zones, mouse presses and hovers,
// clicks on components, playlists and text boxes, and signals sent to named slots.

#include "../VST3/ControllerTestSupport.h"
#include "ConsoleTestSupport.h"
#include "Remote/RemoteController.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// A component that records its presses and the runs of its slot "Open".
class Probe : public DeclarativeUI::SmartComponent
{
public:
    explicit Probe(const std::string& inName) : SmartComponent(inName)
    {
        RegisterSlot<void()>("Open", DeclarativeUI::e_void_void, [this] { ++mOpened; });
    }
    void mouseDown(const juce::MouseEvent& inEvent) override
    {
        mEvents.push_back("down");
        mHoveredDuring.push_back(IsHovered());
        SmartComponent::mouseDown(inEvent);
    }
    void mouseUp(const juce::MouseEvent& inEvent) override
    {
        mEvents.push_back("up");
        mHoveredDuring.push_back(IsHovered());
        SmartComponent::mouseUp(inEvent);
    }
    std::vector<std::string> mEvents;
    std::vector<bool> mHoveredDuring;
    int mOpened = 0;
};

// A component that its own click or its slot "Close" destroys, as a popup that closes itself.
class SelfClosing : public DeclarativeUI::SmartComponent
{
public:
    SelfClosing(const std::string& inName, const std::function<void()>& inClose)
        : SmartComponent(inName), mClose(inClose)
    {
        RegisterSlot<void()>("Close", DeclarativeUI::e_void_void, [this] { mClose(); });
    }
    void mouseUp(const juce::MouseEvent&) override { mClose(); }

private:
    const std::function<void()>& mClose;
};

class EditorConsoleController : public FakeConsoleController
{
public:
    DeclarativeUI::UIBuilder* GetMainUIBuilder() const override { return mBuilder; }
    DeclarativeUI::ViewComp* GetConsoleRootView() const override { return mRoot; }
    DeclarativeUI::UIBuilder* mBuilder = nullptr;
    DeclarativeUI::ViewComp* mRoot = nullptr;
};

class RemoteEditorCommands : public testing::Test
{
protected:
    RemoteEditorCommands()
    {
        auto& components = mBuilder.GetShared().GetComponents();
        components["MyButton"] = &mButton;
        components["Search"] = &mSearch;
        mController.mBuilder = &mBuilder;
        mController.mRoot = &mRoot;
    }
    std::string Run(const std::string& inLine) { return mConsole.RunCommand(inLine); }

    class NoPresets : public JuceVelmoraLib::IPresetManager
    {
    };
    // JUCE for this test alone: the tests after it find no message manager of its own.
    WrapperLib::Testing::ScopedTestMessageThread mMessageThread;
    NoPresets mPresets;
    Velmora::Testing::FakeMidiAssignmentManager mMidi;
    DeclarativeUI::ViewComp mRoot{"root"};
    Velmora::Testing::WithFakeParameters<DeclarativeUI::UIBuilder> mBuilder{mPresets, mMidi, &mRoot, 0};
    Probe mButton{"MyButton"};
    JuceVelmoraLib::TextBox mSearch{"Search", {}};
    EditorConsoleController mController;
    RemoteController mConsole{&mController, "console-editor-tests", false};
};

} // namespace

TEST_F(RemoteEditorCommands, SignalRunsTheNamedSlotOnceAndReportsUnknownSlots)
{
    EXPECT_EQ(Run("signal Open MyButton"), "OpenMyButton");
    EXPECT_EQ(mButton.mOpened, 1);
    EXPECT_EQ(Run("signal Open MyButton"), "OpenMyButton");
    EXPECT_EQ(mButton.mOpened, 2) << "the connection lasted only for the command";

    Velmora::Testing::LogCapture log;
    EXPECT_EQ(Run("signal Close MyButton"), "Error");
    EXPECT_TRUE(log.Contains("RemoteController.cpp:"));
    EXPECT_TRUE(log.Contains("[operator()] RemoteController - Couldn't connect signal __Internal_PreActionvoid"));
    EXPECT_TRUE(log.Contains("[SendSignal] RemoteController - Couldn't send signal to : MyButton"));
    EXPECT_EQ(Run("signal Open Nobody"), "Error while sending signal : Nobody");
    EXPECT_EQ(Run("signal Open"), "Error: incorrect number of arguments in command 'signal'.\n");
}

TEST_F(RemoteEditorCommands, ClicksMouseAndRepaintZonesAnswerAsTheConsoleExpects)
{
    struct Case
    {
        std::string mLine;
        std::string mReply;
    };
    const std::vector<Case> cases = {
        {"click playlist 12", "Error, should be a number between 0-9"},
        {"click playlist x", "Error: Wrong index"},
        {"click playlist 1", "Error: Couldn't get [Playlist Titles] (playlistsmenu) component "},
        {"click playlist", "Error: incorrect number of arguments in command 'playlist'"},
        {"click NoSuch", "Error: Component doesn't exists "},
        {"click MyButton", "MouseClick MyButton"},
        {"click textbox Search abc", "Search"},
        {"click textbox MyButton abc", "Error: Component MyButton doesn't exists"},
        {"click textbox Search \xC3(", "Error: the text is not UTF-8"},
        {"click smartfilled Tiles 99", "Error: Component Tiles doesn't exists"},
        {"mouse down x MyButton", "Simulated down"},
        {"mouse up x MyButton", "Simulated up"},
        {"mouse down MyButton", "Error: incorrect number of arguments in command 'mouse'.\n"},
        {"mouse press x MyButton", "Error:  Action not found press"},
        {"mouse hover true MyButton", "Simulated hover"},
        {"mouse down x Nobody", "Error: Component doesn't exist Nobody"},
        {"debug_repaint 1", ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Run(test.mLine), test.mReply) << test.mLine;
    EXPECT_EQ(mButton.mEvents, (std::vector<std::string>{"down", "up", "down", "up"}));
    EXPECT_TRUE(mButton.IsHovered()) << "the hover form takes the component from word 3";
    EXPECT_EQ(mSearch.GetEditor().getText(), "abc");
    EXPECT_TRUE(mRoot.IsRepaintHighlight());
    Run("debug_repaint yes");
    EXPECT_FALSE(mRoot.IsRepaintHighlight());
    EXPECT_EQ(Run("debug_repaint 0 --complete 1"), "0");
}

TEST_F(RemoteEditorCommands, AClickShowsTheHoverLookOnlyWhileItPresses)
{
    mButton.SetRepaintsOnMouseActivity(true);
    EXPECT_EQ(Run("click MyButton"), "MouseClick MyButton");
    EXPECT_EQ(mButton.mHoveredDuring, (std::vector<bool>{true, true}));
    EXPECT_FALSE(mButton.IsHovered()) << "the hover look ends with the click";
}

TEST_F(RemoteEditorCommands, AClickOrASignalThatClosesItsComponentLeavesItAlone)
{
    auto& components = mBuilder.GetShared().GetComponents();
    std::unique_ptr<SelfClosing> popup;
    const std::function<void()> close = [&]
    {
        components.erase("Popup");
        popup.reset();
    };
    const auto open = [&]
    {
        popup = std::make_unique<SelfClosing>("Popup", close);
        components["Popup"] = popup.get();
    };

    open();
    EXPECT_EQ(Run("click Popup"), "MouseClick Popup");
    EXPECT_EQ(popup, nullptr);
    open();
    EXPECT_EQ(Run("signal Close Popup"), "ClosePopup");
    EXPECT_EQ(popup, nullptr);
    EXPECT_EQ(Run("signal Open MyButton"), "OpenMyButton") << "the console's own signal outlives the popup";
    EXPECT_EQ(mButton.mOpened, 1);
}

TEST_F(RemoteEditorCommands, FilterTileClicksReachTheItemOrItsFirstChild)
{
    JuceVelmoraLib::SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 20;
    data.mElementsByRow = 2;
    JuceVelmoraLib::SmartFilledComponent tiles("Tiles", data);
    tiles.setBounds(0, 0, 200, 20);
    tiles.SetItems({"Bass", "Keys"}, false, false);
    ASSERT_EQ(tiles.GetItemCount(), 2u);
    Probe inner("Inner");
    tiles.GetItems()[0]->addAndMakeVisible(inner, 0);
    mBuilder.GetShared().GetComponents()["Tiles"] = &tiles;

    const std::string second = tiles.GetItems()[1]->getName().toStdString();
    struct Case
    {
        std::string mLine;
        std::string mReply;
    };
    const std::vector<Case> cases = {
        {"click smartfilled Tiles 1", "MouseClick " + second},
        {"click smartfilled Tiles 2", "Error: Component doesn't exists "},
        {"click smartfilled Tiles 99", "Error: Component doesn't exists "},
        {"click smartfilled Tiles x", "Error: Wrong indexx"},
        {"click smartfilled Tiles", "Error: incorrect number of arguments in command 'smartfilled'.\n"},
        {"click smartfilledchild Tiles 0", "MouseClick Inner"},
        {"click smartfilledchild Tiles 99", "Error: Component not found"},
        {"click smartfilledchild Tiles x", "Error: Wrong index x"},
        {"click smartfilledchild MyButton 0", "Error: Component MyButton doesn't exists"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Run(test.mLine), test.mReply) << test.mLine;
    EXPECT_EQ(inner.mEvents, (std::vector<std::string>{"down", "up"}));
    mBuilder.GetShared().GetComponents().erase("Tiles");
}

TEST(RemoteEditorCommandsWithoutEditor, AnswerThatTheBuilderIsNotReady)
{
    ConsoleFixture fixture;
    EXPECT_EQ(fixture.Run("click x"), "Error: UIBuilder not ready yet");
    EXPECT_EQ(fixture.Run("signal Open MyButton"), "Error: BaseController or UIBuilder not ready yet");
    EXPECT_EQ(fixture.Run("mouse down x MyButton"), "Error: Component doesn't exist MyButton");
    EXPECT_EQ(fixture.Run("debug_repaint 1"), "");
}
