// The editor as a host opens it: the controller's createView over the slot view kept across openings,
// the editor view's platform answers, sizes and keys, the slot view's signals and size rules, and the
// controller's editor notifications.

#include "../Midi/ControllerTestSupport.h"
#include "../VST3/ControllerTestSupport.h"
#include "../VST3/InstrumentFixture.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "GUI/MacroContentPanel.h"
#include "Midi/OutputHWManager.h"
#include "Params/InstrumentTable.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerConstants.h"
#include "VST3/NKSInterfaces.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/Store/LumaketController.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"
#include "jucevelmoralib/src/tools/Debug/DebugWindow.h"
#include "jucevelmoralib/src/widgets/status/Tooltips.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/widgets/lists/ListTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace {

constexpr uint32_t kEditorInstrument = 9471;

class EditorController : public TestController
{
public:
    using BaseController::mGUIXML;
    using BaseController::mNKSHostInterface;
    using BaseController::mResourcesVersion;

    // Whether the controller was busy each time a builder for slot 0 was made.
    std::vector<bool> mBusyAtBuild;
    void CreateUIBuilder(int inSlotIndex, const std::string& inName, DeclarativeUI::SmartComponent* inView) override
    {
        if (inSlotIndex == 0)
            mBusyAtBuild.push_back(IsBusy());
        TestController::CreateUIBuilder(inSlotIndex, inName, inView);
    }
};

// The host's end of the vendor-specific messages: each message's index and payload.
class RecordingNKSHost : public nks::INKSHost
{
public:
    Steinberg::int32 PLUGIN_API vendorSpecific(Steinberg::int32 inIndex, Steinberg::int64 inValue, void* inPointer,
                                               float /*inOption*/) override
    {
        const auto* bytes = static_cast<const uint8_t*>(inPointer);
        mMessages.push_back({static_cast<uint32_t>(inIndex), std::vector<uint8_t>(bytes, bytes + inValue)});
        return 1;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** outObject) override
    {
        *outObject = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> mMessages;
};

// One step in the controller's history, named as given.
void AddUndoStep(BaseController& ioController, const std::string& inName)
{
    ioController.GetUndoSystem().AddChange([] { return true; }, [] { return true; }, inName);
}

size_t CountLines(const LogCapture& inLog, std::string_view inText)
{
    const auto lines = inLog.Lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [&](const std::string& inLine)
                                             { return inLine.find(inText) != std::string::npos; }));
}

// A controller of a small instrument with a preset manager and a GUI description of 800 x 600, and
// the editor view it opens.
class EditorRig
{
public:
    EditorRig()
    {
        DefineInstrument(kEditorInstrument, {TestParam::Host("Cutoff").Default(0.5f),
                                             TestParam::Internal("GUI Size").Default(0.0f).Items(3),
                                             TestParam::Internal("GUI Visible").Default(0.0f).Items(2),
                                             TestParam::Internal("PluginHostType").Default(0.0f)});
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kEditorInstrument);
        JuceVelmoraLib::PresetManager::Options options;
        options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
        options.mIsMessageThread = [] { return IsOnMessageThread(); };
        options.mMarkerFolder = mFolder.Path().string();
        mPresets = std::make_unique<JuceVelmoraLib::PresetManager>(mController.get(), std::move(options));
        mController->SetPresetManager(mPresets.get());
        mController->mResourcesVersion = std::string(kInstrumentVersion);
        mController->mGUIXML = WriteGui("<rootnode><components title=\"GUI\" x=\"0\" y=\"0\" w=\"800\" h=\"600\" "
                                        "bg-color=\"#203040\"/></rootnode>");
        mController->GetSlot(0).mPreferences.SetPreferencesFolder(mFolder.Path().string());
    }

    ~EditorRig()
    {
        mView = nullptr;
        mController->SetPresetManager(nullptr);
    }

    EditorRig(const EditorRig&) = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    std::string WriteGui(const std::string& inText)
    {
        const auto path = mFolder.Path() / "Editor_gui.xml";
        std::ofstream(path) << inText;
        return path.string();
    }

    JucedBaseView* Open()
    {
        JucedBaseView* view = mController->createView();
        mView = Steinberg::owned(static_cast<Steinberg::Vst::EditorView*>(view));
        return view;
    }

    Steinberg::IPtr<EditorController> mController = MakeController<EditorController>();
    TempFolder mFolder;
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets;
    Steinberg::IPtr<Steinberg::Vst::EditorView> mView;
};

// The test's thread is the message thread before the rig's controller exists and after it is gone.
struct WithTestMessageThread
{
    ScopedTestMessageThread mMessageThread;
};

class EditorFixture : public testing::Test, private WithTestMessageThread, protected EditorRig
{
};

TEST_F(EditorFixture, OpensOverTheSlotViewAndLoadsTheDescriptionOnce)
{
    LogCapture log;
    // The builder's "[XML] Parse file OK." is an info line.
    CLog::GetInstance().SetCategoryLevel("timing", CLog::kInfo);
    JucedBaseView* first = Open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mController->GetPlugView(), first);
    JucedViewComp* slot = mController->GetViewComp();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getName(), "JUCED_VIEW_COMP");
    EXPECT_EQ(first->GetJucedViewComp(), slot);
    EXPECT_TRUE(first->IsGuiLoaded());

    Steinberg::ViewRect size;
    ASSERT_EQ(first->getSize(&size), Steinberg::kResultOk);
    EXPECT_EQ(size.getWidth(), 800);
    EXPECT_EQ(size.getHeight(), 600);
    EXPECT_EQ(first->getWidth(), 800);
    EXPECT_EQ(first->getHeight(), 600);

    // Closed (the host releases its view) and opened again: the same tree, no second parse.
    mView = nullptr;
    EXPECT_EQ(mController->GetPlugView(), nullptr);
    EXPECT_EQ(slot->GetBaseView(), nullptr);
    EXPECT_EQ(slot->GetSizeUpdater(), nullptr);
    JucedBaseView* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mController->GetViewComp(), slot);
    EXPECT_EQ(second->GetJucedViewComp(), slot);
    EXPECT_EQ(CountLines(log, "[XML] Parse file OK."), 1u);

    // A rebuild parses again and puts the new tree into the open view.
    EXPECT_TRUE(mController->RebuildGUI());
    EXPECT_EQ(CountLines(log, "[XML] Parse file OK."), 2u);
    EXPECT_NE(mController->GetViewComp(), nullptr);
    EXPECT_EQ(second->GetJucedViewComp(), mController->GetViewComp());
    EXPECT_EQ(mController->GetViewComp()->GetBaseView(), second);
}

// A host may ask for a second view before it lets the first go: the new one takes the editor over,
// the older one keeps nothing of it, and its end leaves the open editor to the controller.
TEST_F(EditorFixture, ASecondViewTakesTheEditorOverAndTheFirstsEndLeavesItOpen)
{
    JucedBaseView* first = Open();
    ASSERT_NE(first, nullptr);
    Steinberg::IPtr<Steinberg::Vst::EditorView> firstHeld = mView;
    JucedBaseView* second = Open();
    ASSERT_NE(second, nullptr);
    JucedViewComp* slot = mController->GetViewComp();
    EXPECT_EQ(mController->GetPlugView(), second);
    EXPECT_EQ(slot->GetBaseView(), second);
    EXPECT_EQ(first->GetJucedViewComp(), nullptr);
    EXPECT_EQ(first->GetBuilder(), nullptr);
    Steinberg::ViewRect size;
    EXPECT_EQ(first->getSize(&size), Steinberg::kResultFalse);
    // The older view's notifications say nothing about the editor on screen.
    mController->mInitialized = 1;
    mController->editorAttached(second);
    first->removed();
    first->PollWindowState();
    EXPECT_TRUE(mController->IsGuiVisible());
    mController->mInitialized = 0;

    // Its own rebuild (a skin author's key) takes nothing back.
    EXPECT_EQ(first->Rebuild(), 0);
    EXPECT_EQ(slot->GetBaseView(), second);
    EXPECT_EQ(first->GetJucedViewComp(), nullptr);

    // A rebuild replaces the builder the older view was made with.
    EXPECT_TRUE(mController->RebuildGUI());
    LogCapture log;
    firstHeld = nullptr;
    EXPECT_EQ(mController->GetPlugView(), second);
    EXPECT_EQ(mController->GetViewComp()->GetBaseView(), second);
    EXPECT_TRUE(mController->GetViewComp()->isVisible());
    EXPECT_TRUE(mController->RebuildGUI());
    mView = nullptr;
    EXPECT_EQ(mController->GetPlugView(), nullptr);
    EXPECT_FALSE(log.Contains("mPlugView already destroyed and null"));
}

TEST_F(EditorFixture, TheGuiBuildsTimingsReachThePerformanceManager)
{
    // A performance dump shows where opening the editor spent its time, the description's phases too.
    ASSERT_NE(Open(), nullptr);
    auto& measures = mController->GetPerformanceManager();
    for (const char* phase : {"UIBuilder::BuildUI", "UIBuilder::BuildSharedComponentsNode", "BuildComponentsNode",
                              "InitAfterAllGUILoaded", "BaseController::createView"})
        EXPECT_TRUE(measures.FindMeasure(phase).has_value()) << phase;
}

TEST_F(EditorFixture, PlatformTypesSizesAndAttachRefusals)
{
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    struct Case
    {
        const char* mType;
        Steinberg::tresult mResult;
    };
    for (const Case& entry : {Case{"X11EmbedWindowID", Steinberg::kResultTrue}, Case{"NSView", Steinberg::kResultFalse},
                              Case{"HIView", Steinberg::kResultFalse}, Case{"HWND", Steinberg::kResultFalse},
                              Case{nullptr, Steinberg::kResultFalse}})
    {
        SCOPED_TRACE(entry.mType != nullptr ? entry.mType : "null");
        EXPECT_EQ(view->isPlatformTypeSupported(entry.mType), entry.mResult);
    }

    LogCapture log;
    EXPECT_EQ(view->attached(nullptr, "X11EmbedWindowID"), Steinberg::kResultFalse);
    EXPECT_TRUE(log.Contains("JucedBaseView::attached called with a null parent."));
    int parent = 0;
    EXPECT_EQ(view->attached(&parent, "NSView"), Steinberg::kResultFalse);
    EXPECT_TRUE(log.Contains("JucedBaseView::attached called with unsupported type NSView"));
    EXPECT_FALSE(view->isOnDesktop());

    EXPECT_EQ(view->canResize(), Steinberg::kResultFalse);
    Steinberg::ViewRect constraint(10, 20, 0, 0);
    ASSERT_EQ(view->checkSizeConstraint(&constraint), Steinberg::kResultOk);
    EXPECT_EQ(constraint.left, 10);
    EXPECT_EQ(constraint.top, 20);
    EXPECT_EQ(constraint.right, 810);
    EXPECT_EQ(constraint.bottom, 620);
    EXPECT_EQ(view->checkSizeConstraint(nullptr), Steinberg::kResultFalse);
    EXPECT_EQ(view->getSize(nullptr), Steinberg::kResultFalse);
}

// Records what the slot view's signals carry, connected by name as the GUI description does.
class SignalRecorder : public DeclarativeUI::Slots
{
public:
    explicit SignalRecorder(DeclarativeUI::Signals& ioSource) : mSource(ioSource) {}
    void Listen(const std::string& inSignal)
    {
        RegisterSlot<void()>(inSignal, DeclarativeUI::e_void_void, [this, inSignal] { mHeard.push_back(inSignal); });
        EXPECT_TRUE(DeclarativeUI::SignalConnector(mSource, *this).CheckConnection(inSignal, inSignal));
    }
    void ListenText(const std::string& inSignal)
    {
        RegisterSlot<void(const std::string&)>(inSignal, DeclarativeUI::e_void_string,
                                               [this, inSignal](const std::string& inText)
                                               { mHeard.push_back(inSignal + ":" + inText); });
        EXPECT_TRUE(DeclarativeUI::SignalConnector(mSource, *this).CheckConnection(inSignal, inSignal));
    }
    DeclarativeUI::Signals& mSource;
    std::vector<std::string> mHeard;
};

TEST_F(EditorFixture, EscapeClosesTheStoreFrontsOverlays)
{
    mController->CreatePresetBrowser((mFolder.Path() / "store.db").string(), {"Lead"}, true);
    std::string children;
    for (const char* name : {"Lumaket Overlay", "Lumaket Popup 1", "Lumaket Popup 2", "Lumaket Panel 1",
                             "Lumaket Panel 2", "Lumaket Page"})
        children += std::string("<smartcomponent title=\"") + name + "\" x=\"0\" y=\"0\" w=\"100\" h=\"40\"/>";
    mController->mGUIXML = WriteGui("<rootnode><components title=\"GUI\" x=\"0\" y=\"0\" w=\"800\" h=\"600\">"
                                    "<lumaket title=\"Lumaket\" x=\"0\" y=\"0\" w=\"800\" h=\"600\">" +
                                    children + "</lumaket></components></rootnode>");
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetBuilder(), nullptr);
    const auto& components = view->GetBuilder()->GetShared().GetComponents();
    const auto component = [&](const char* inName) -> DeclarativeUI::SmartComponent&
    {
        const auto found = components.find(inName);
        EXPECT_NE(found, components.end()) << inName;
        return *found->second;
    };
    const std::vector<const char*> overlays = {"Lumaket Overlay", "Lumaket Popup 1", "Lumaket Popup 2",
                                               "Lumaket Panel 1", "Lumaket Panel 2"};
    for (const char* name : overlays)
        component(name).setVisible(true);

    // Escape with a modifier is no Escape for the store.
    EXPECT_FALSE(view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 27)));
    for (const char* name : overlays)
        EXPECT_TRUE(component(name).isVisible()) << name;

    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, 0, 27)));
    for (const char* name : overlays)
        EXPECT_FALSE(component(name).isVisible()) << name;
    EXPECT_TRUE(component("Lumaket Page").isVisible()) << "the store's pages stay";
    EXPECT_TRUE(component("Lumaket").isVisible());
    // Again, with everything closed: nothing changes.
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, 0, 27)));
    EXPECT_FALSE(component("Lumaket Overlay").isVisible());
}

TEST_F(EditorFixture, ARebuiltEditorWiresItsNewStoreViewAndPackPage)
{
    mController->CreatePresetBrowser((mFolder.Path() / "store.db").string(), {"Lead"}, true);
    auto* store = dynamic_cast<JuceVelmoraLib::LumaketController*>(mPresets->GetPresetBrowserController());
    ASSERT_NE(store, nullptr);
    mController->mGUIXML = WriteGui("<rootnode><constants><string name=\"STORE_FONT\" value=\"Store Sans\"/>"
                                    "<string name=\"STORE_BOLD_FONT\" value=\"Store Sans Bold\"/>"
                                    "<string name=\"STORE_TEXT_COLOR\" value=\"FF808890\"/>"
                                    "<string name=\"STORE_BRIGHT_TEXT_COLOR\" value=\"FFF0F0F0\"/></constants>"
                                    "<components title=\"GUI\" x=\"0\" y=\"0\" w=\"800\" h=\"600\">"
                                    "<lumaket title=\"Lumaket\" x=\"0\" y=\"0\" w=\"800\" h=\"600\">"
                                    "<pack-info-viewer title=\"Pack Info Viewer\" x=\"0\" y=\"0\" w=\"400\" h=\"300\"/>"
                                    "</lumaket></components></rootnode>");
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    const auto wired = [&]
    {
        const auto& components = view->GetBuilder()->GetShared().GetComponents();
        const auto storeView = components.find("Lumaket");
        const auto page = components.find("Pack Info Viewer");
        ASSERT_NE(storeView, components.end());
        ASSERT_NE(page, components.end());
        EXPECT_EQ(store->GetStoreView(), dynamic_cast<JuceVelmoraLib::IStoreView*>(storeView->second));
        EXPECT_EQ(store->GetPackPage(), dynamic_cast<JuceVelmoraLib::IPackPage*>(page->second));
        EXPECT_TRUE(store->mViewInitialised);
    };
    wired();
    // Each build's store view wires itself again; the old page is not kept.
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        EXPECT_EQ(view->Rebuild(), 1);
        wired();
    }
}

TEST_F(EditorFixture, KeysBecomeShortcutsByTheTablesRules)
{
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    JucedViewComp* slot = mController->GetViewComp();
    SignalRecorder recorder(*slot);
    recorder.Listen("KeyPressedEchap");

    const juce::KeyPress escape(juce::KeyPress::escapeKey, 0, 27);
    EXPECT_TRUE(view->keyPressed(escape));
    EXPECT_FALSE(view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 27)));
    EXPECT_EQ(recorder.mHeard, std::vector<std::string>{"KeyPressedEchap"});

    // Shift+R rebuilds only in the developers' "debug" mode.
    const juce::KeyPress shiftR('R', juce::ModifierKeys::shiftModifier, 'R');
    const std::filesystem::path marker =
        std::filesystem::path(Resources::GetInstance().GetProgramDataFolder()) / "Velmora" / "debugmode.txt";
    std::filesystem::remove(marker);
    EXPECT_FALSE(view->keyPressed(shiftR));
    std::filesystem::create_directories(marker.parent_path());
    std::ofstream(marker) << "1";
    EXPECT_TRUE(view->keyPressed(shiftR));
    std::filesystem::remove(marker);

    // Undo by key belongs to the stand-alone application; a plug-in host keeps Ctrl+Z.
    const juce::KeyPress ctrlZ('z', juce::ModifierKeys::ctrlModifier, 'z');
    AddUndoStep(*mController, std::string(200, 'x'));
    ASSERT_TRUE(mController->GetUndoSystem().CanUndo());
    EXPECT_FALSE(view->keyPressed(ctrlZ));
    EXPECT_TRUE(mController->GetUndoSystem().CanUndo());
}

// The shortcuts name the modifiers they need and no more: another one held as well keeps them.
TEST_F(EditorFixture, ShortcutsHoldWhateverElseIsHeld)
{
    Velmora::Testing::DesktopLock desktop;
    mController->mHostName = std::string(kStandaloneHostName);
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    DeclarativeUI::UIBuilder* builder = view->GetBuilder();
    ASSERT_NE(builder, nullptr);
    const int shift = juce::ModifierKeys::shiftModifier;
    const int alt = juce::ModifierKeys::altModifier;
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    const std::filesystem::path marker =
        std::filesystem::path(Resources::GetInstance().GetProgramDataFolder()) / "Velmora" / "debugmode.txt";
    std::filesystem::create_directories(marker.parent_path());
    std::ofstream(marker) << "1";
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('D', shift | alt, 'D')));
    EXPECT_NE(builder->GetDebugWindow(), nullptr);
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('D', shift | alt, 'D')));
    EXPECT_EQ(builder->GetDebugWindow(), nullptr);
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('R', shift | ctrl, 'R')));
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('R', shift | alt, 'R')));
    std::filesystem::remove(marker);

    AddUndoStep(*mController, "Cutoff");
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('z', ctrl | alt, 'z')));
    EXPECT_EQ(view->GetLastMessage(), "\"Cutoff\" Undone !");
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('y', ctrl | alt, 'y')));
    EXPECT_EQ(view->GetLastMessage(), "\"Cutoff\" Redone !");
}

// When the editor's window stops holding the keyboard, a shown tooltip goes 50 ms later.
TEST_F(EditorFixture, TheTooltipGoesWhenTheWindowLosesTheKeyboard)
{
    // The bubble's clock stands still until the test moves it: on a loaded machine the pump that
    // brings the window's look may run past the delay and the bubble's own timer, which would hide
    // the bubble before the test saw the hide asked for.
    using DeclarativeUI::Tooltip;
    uint32_t now = 1000;
    Tooltip::SetClock([&] { return now; });
    struct ClockReset
    {
        ~ClockReset() { Tooltip::SetClock({}); }
    } clockReset;
    mController->mGUIXML = WriteGui(R"(<rootnode><sharedcomponents><text_tooltip/></sharedcomponents>)"
                                    R"(<components title="GUI" x="0" y="0" w="800" h="600">)"
                                    R"(<smartcomponent title="Tipped" x="0" y="0" w="100" h="40" tooltip="Cutoff"/>)"
                                    R"(</components></rootnode>)");
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    auto* tooltips = dynamic_cast<DeclarativeUI::TextTooltipManager*>(view->GetBuilder()->GetTextTooltipManager());
    ASSERT_NE(tooltips, nullptr);
    DeclarativeUI::SmartComponent* tipped = view->GetBuilder()->GetComponent("Tipped");
    ASSERT_NE(tipped, nullptr);

    // A view starts as the key window; its first look at the window finds it without the keyboard
    // (it is on no desktop), after a tooltip showed.
    ASSERT_TRUE(view->IsPollingWindowState());
    tooltips->OnMouseEnter(tipped);
    ASSERT_EQ(tooltips->GetTarget(), tipped);
    ASSERT_NE(tooltips->GetBubble(), nullptr);
    EXPECT_EQ(tooltips->GetBubble()->GetHideTime(), 0u);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !view->IsPollingWindowState(); }));
    EXPECT_FALSE(view->hasKeyboardFocus(true));
    EXPECT_EQ(tooltips->GetTarget(), nullptr);
    Tooltip& bubble = *tooltips->GetBubble();
    EXPECT_EQ(bubble.GetHideTime(), now + Tooltip::kHideDelayMs) << "hidden after its delay";
    ASSERT_TRUE(bubble.isVisible());
    now += Tooltip::kHideDelayMs - 1;
    bubble.timerCallback();
    EXPECT_TRUE(bubble.isVisible()) << "hidden before its delay";
    now += 1;
    bubble.timerCallback();
    EXPECT_FALSE(bubble.isVisible()) << "still shown after its delay";
    // Its fade's stand-in window goes before the editor does.
    EXPECT_TRUE(PumpMessagesUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
}

// A real window on the virtual display: the debug window goes on the desktop.
TEST_F(EditorFixture, ShiftDTogglesTheDebugWindowAndCtrlAlsoAsksForTheWidgetEditor)
{
    Velmora::Testing::DesktopLock desktop;
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    DeclarativeUI::UIBuilder* builder = view->GetBuilder();
    ASSERT_NE(builder, nullptr);
    const std::filesystem::path marker =
        std::filesystem::path(Resources::GetInstance().GetProgramDataFolder()) / "Velmora" / "debugmode.txt";
    const int shift = juce::ModifierKeys::shiftModifier;
    const juce::KeyPress shiftD('D', shift, 'D');
    std::filesystem::remove(marker);
    EXPECT_FALSE(view->keyPressed(shiftD));
    EXPECT_EQ(builder->GetDebugWindow(), nullptr);

    std::filesystem::create_directories(marker.parent_path());
    std::ofstream(marker) << "1";
    EXPECT_TRUE(view->keyPressed(shiftD));
    ASSERT_NE(builder->GetDebugWindow(), nullptr);
    EXPECT_EQ(builder->GetDebugWindow()->getName(), "Debug Tool Window");
    EXPECT_TRUE(builder->GetDebugWindow()->isOnDesktop());
    EXPECT_FALSE(builder->GetDebugWindow()->IsDeveloper());
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('d', shift, 'd')));
    EXPECT_EQ(builder->GetDebugWindow(), nullptr);

    // With Ctrl the window opens asking for the widget editor as well.
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('D', shift | juce::ModifierKeys::ctrlModifier, 'D')));
    ASSERT_NE(builder->GetDebugWindow(), nullptr);
    EXPECT_TRUE(builder->GetDebugWindow()->IsDeveloper());
    EXPECT_TRUE(view->keyPressed(shiftD));
    EXPECT_EQ(builder->GetDebugWindow(), nullptr);
    std::filesystem::remove(marker);
}

TEST_F(EditorFixture, StandaloneUndoShowsTheStepCutToTheMessageLimit)
{
    mController->mHostName = std::string(kStandaloneHostName);
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    AddUndoStep(*mController, std::string(200, 'x'));
    ASSERT_TRUE(mController->GetUndoSystem().CanUndo());
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 'z')));
    EXPECT_EQ(view->GetLastMessage(), "\"" + std::string(146, 'x') + "...\" Undone !");
    EXPECT_FALSE(mController->GetUndoSystem().CanUndo());
    EXPECT_TRUE(view->keyPressed(
        juce::KeyPress('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'Z')));
    EXPECT_EQ(view->GetLastMessage(), "\"" + std::string(146, 'x') + "...\" Redone !");
}

// A slot view whose display distance the test sets.
class MeasuredViewComp : public JucedViewComp
{
public:
    int GetDistanceToDisplayEdge() const override { return mDistance; }
    int mDistance = 300;
};

TEST(JucedViewComp, SignalsVariationsArrowsAndScreenFittedSizes)
{
    ScopedTestMessageThread messageThread;
    MeasuredViewComp slot;
    SignalRecorder recorder(slot);
    recorder.ListenText("CurrentGuiVariation");
    slot.EmitGuiVariation("Dark");
    slot.EmitGuiVariation("");
    EXPECT_EQ(recorder.mHeard, (std::vector<std::string>{"CurrentGuiVariation:images/instrument_splash/Dark.jpg",
                                                         "CurrentGuiVariation:"}));

    std::vector<std::string> arrows;
    slot.RegisterSlot<void(int)>("up", DeclarativeUI::e_void_int,
                                 [&](int inValue) { arrows.push_back("v" + std::to_string(inValue)); });
    slot.RegisterSlot<void(int)>("side", DeclarativeUI::e_void_int,
                                 [&](int inValue) { arrows.push_back("h" + std::to_string(inValue)); });
    EXPECT_TRUE(DeclarativeUI::SignalConnector(slot, slot).CheckConnection("UpOrDownArrowKeyPressed", "up"));
    EXPECT_TRUE(DeclarativeUI::SignalConnector(slot, slot).CheckConnection("LeftOrRightArrowKeyPressed", "side"));
    for (const int key :
         {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey})
        EXPECT_TRUE(slot.keyPressed(juce::KeyPress(key)));
    EXPECT_EQ(arrows, (std::vector<std::string>{"v1", "v0", "h0", "h1"}));
}

// The GUI description may connect these before any editor view shows the component: a click on a
// control wired to them then changes nothing.
TEST(JucedViewComp, PublishedSlotsWithoutAnEditorViewDoNothing)
{
    ScopedTestMessageThread messageThread;
    JucedViewComp slot;
    slot.setBounds(0, 0, 400, 300);
    for (const char* name : {"OpenAudioSettings", "OpenAbout", "Automap", "FocusSearchBar", "ZoomIn", "ZoomOut"})
    {
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(slot.GetSlot(name, info)) << name;
        EXPECT_EQ(info.type, DeclarativeUI::e_void_void) << name;
        boost::any_cast<std::function<void()>>(info.value)();
    }
    EXPECT_EQ(slot.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    EXPECT_EQ(slot.GetJucedBaseView(), nullptr);
}

// The audio settings button follows the stand-alone host: enabled while one listens, disabled once
// it lets go, and a press meanwhile waits for the next one.
TEST_F(EditorFixture, AudioSettingsAreEnabledOnlyWhileAStandaloneHostListens)
{
    struct Receiver : JuceVelmoraLib::IStandaloneHostReceiver
    {
        void OnHostNotification(int32_t inKind, const void*, size_t) override { mKinds.push_back(inKind); }
        std::vector<int32_t> mKinds;
    };
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    JucedViewComp* slot = view->GetJucedViewComp();
    ASSERT_NE(slot, nullptr);
    std::vector<int> enabled;
    slot->RegisterSlot<void(int)>("enabled", DeclarativeUI::e_void_int,
                                  [&](int inValue) { enabled.push_back(inValue); });
    ASSERT_TRUE(DeclarativeUI::SignalConnector(*slot, *slot).CheckConnection("SetAudioSettingsEnabled", "enabled"));

    Receiver first;
    view->SetListener(&first);
    view->SetListener(nullptr);
    EXPECT_EQ(enabled, (std::vector<int>{1, 0}));
    const auto openAudioSettings = [&]
    {
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(slot->GetSlot("OpenAudioSettings", info));
        boost::any_cast<std::function<void()>>(info.value)();
    };
    openAudioSettings();
    EXPECT_TRUE(first.mKinds.empty());
    Receiver second;
    view->SetListener(&second);
    EXPECT_EQ(enabled.back(), 1);
    // Event 0 opens the audio settings: the press made while no one listened.
    EXPECT_EQ(std::count(second.mKinds.begin(), second.mKinds.end(), 0), 1);
}

TEST_F(EditorFixture, ScreenFittedSlotViewKeepsAtLeast500AndPausesPollingAfterALayout)
{
    // A slot view of the test's own kind, put where the controller keeps it.
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    DeclarativeUI::UIBuilder* builder = view->GetBuilder();
    ASSERT_NE(builder, nullptr);
    builder->GetShared().mVendorCallbackHost = true;
    MeasuredViewComp slot;
    slot.SetSizeKeepingPosition(800, 900);
    view->SetViewComp(&slot);
    slot.SetBaseView(view);
    ASSERT_NE(slot.GetSizeUpdater(), nullptr);
    // Screen-fitted: the first poll waits a second.
    EXPECT_TRUE(slot.GetSizeUpdater()->isTimerRunning(JucedViewComp::kPauseTimer));

    slot.mDistance = 300;
    slot.UpdateSize();
    EXPECT_EQ(slot.getHeight(), 500);

    slot.GetSizeUpdater()->stopTimer(JucedViewComp::kPauseTimer);
    slot.GetSizeUpdater()->startTimer(JucedViewComp::kPollTimer, JucedViewComp::kPollMs);
    slot.LayoutChildren();
    EXPECT_FALSE(slot.GetSizeUpdater()->isTimerRunning(JucedViewComp::kPollTimer));
    EXPECT_TRUE(slot.GetSizeUpdater()->isTimerRunning(JucedViewComp::kPauseTimer));
    EXPECT_EQ(slot.GetSizeUpdater()->getTimerInterval(JucedViewComp::kPauseTimer), 1000);

    slot.SetBaseView(nullptr);
    EXPECT_EQ(slot.GetSizeUpdater(), nullptr);
    view->SetViewComp(mController->GetViewComp());
}

TEST_F(EditorFixture, VersionMismatchIsLoggedAndTheGuiStillShows)
{
    mController->mResourcesVersion = "2.13.4.6367";
    LogCapture log;
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(
        log.Contains("The instrument version (2.13.4.6366) does not match its resources version (2.13.4.6367)."));
    EXPECT_TRUE(log.Contains("- Make sure the VST paths matches the plugin folder defined in your DAW."));
    EXPECT_TRUE(view->IsGuiLoaded());
    // The wrapper library's tests keep the notice off the error panel.
    EXPECT_EQ(view->GetBuilder()->GetLastError(), "");
    const std::string message = EditorHost::VersionMismatchMessage("1", "2");
    EXPECT_EQ(message.find("To resolve this issue:\n- "), message.find("\n\n") + 2);
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 5);
}

// A GUI description that is missing or does not read: the host still gets its editor, which says
// what went wrong instead of crashing or showing an empty window.
TEST(EditorRig, ABrokenGuiDescriptionOpensTheEditorOnItsError)
{
    struct Case
    {
        const char* mName;
        std::optional<std::string> mText; // none: the path names no file
        bool mByName;                     // no path: the description is looked for by its name
        const char* mLogged;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, false, nullptr},
        {"not found by its name", std::nullopt, true, "[XML] File not found "},
        {"cut short", "<rootnode><components title=\"GUI\" x=\"0\" y=\"0\" w=\"8", false, nullptr},
        {"empty", "", false, nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        ScopedTestMessageThread messageThread;
        EditorRig rig;
        if (test.mByName)
            rig.mController->mGUIXML.clear();
        else if (test.mText)
            rig.mController->mGUIXML = rig.WriteGui(*test.mText);
        else
            rig.mController->mGUIXML = (rig.mFolder.Path() / "Gone_gui.xml").string();
        LogCapture log;
        CLog::GetInstance().SetCategoryLevel("description", CLog::kError);
        JucedBaseView* view = rig.Open();
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->IsGuiLoaded());
        ASSERT_NE(view->GetBuilder(), nullptr);
        EXPECT_FALSE(view->GetBuilder()->GetLastError().empty()) << "the error panel has nothing to say";
        if (!test.mByName)
            EXPECT_NE(view->GetBuilder()->GetLastError().find(rig.mController->mGUIXML), std::string::npos)
                << "the error names the file: " << view->GetBuilder()->GetLastError();
        if (test.mLogged != nullptr)
            EXPECT_TRUE(log.Contains(test.mLogged)) << test.mLogged;
    }
}

// A mini preset saved from the editor carries the plug-in's version.
TEST_F(EditorFixture, MiniPresetsAreWrittenWithThePluginsVersion)
{
    mController->mGUIXML = WriteGui(R"(<rootnode><components title="GUI" x="0" y="0" w="800" h="600"/>
        <actions><mini_preset_manager title="Mini"><param key="cut" name="Cutoff"/></mini_preset_manager></actions>
        </rootnode>)");
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    auto& actions = view->GetBuilder()->GetShared().GetActions();
    auto* mini = dynamic_cast<DeclarativeUI::Slots*>(actions["Mini"]);
    ASSERT_NE(mini, nullptr);
    const std::filesystem::path file =
        std::filesystem::path(Resources::GetInstance().GetUserDataFolder()) / "EditorMiniPresets" / "one.xml";
    std::filesystem::remove(file);
    DeclarativeUI::SignalInfo slot;
    ASSERT_TRUE(mini->GetSlot("SavePreset", slot));
    boost::any_cast<std::function<void(const std::string&)>>(slot.value)(file.string());
    std::ifstream written(file);
    std::stringstream text;
    text << written.rdbuf();
    EXPECT_NE(text.str().find(R"(<instrument_version value=")" + std::string(kInstrumentVersion) + R"("/>)"),
              std::string::npos)
        << text.str();
    std::filesystem::remove_all(file.parent_path());
}

TEST_F(EditorFixture, StoredGuiSizeAndQueuedTasksApplyWhenTheViewExists)
{
    Preferences& preferences = mController->GetSlot(0).mPreferences;
    preferences.SetFloatPref("GUI Size", 0.5f);
    ASSERT_TRUE(preferences.Save());
    std::vector<std::string> order;
    bool viewExisted = true;
    mController->DeferEditorTask(
        [&](BaseController& ioController)
        {
            viewExisted = viewExisted && ioController.GetPlugView() != nullptr;
            order.push_back("first");
        });
    mController->DeferEditorTask([&](BaseController&) { order.push_back("second"); });
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(viewExisted);
    EXPECT_EQ(mController->GetDeferredEditorTaskCount(), 0u);
    const std::optional<ParamId> size = mController->GetReservedInstrumentParamId(ReservedInternal::kGuiSize, 0);
    ASSERT_TRUE(size.has_value());
    EXPECT_FLOAT_EQ(mController->GetParamValue(*size), 0.5f);
}

// A task that fails neither holds back the tasks after it nor the key colours; it is tried again at
// each opening until it succeeds.
TEST_F(EditorFixture, AFailingQueuedTaskWaitsWithoutHoldingBackTheOthers)
{
    RecordingNKSHost host;
    mController->mNKSHostInterface = Steinberg::IPtr<Steinberg::FUnknown>(&host);
    int attempts = 0;
    bool ready = false;
    std::vector<std::string> order;
    mController->DeferEditorTask(
        [&](BaseController&)
        {
            ++attempts;
            if (!ready)
                throw std::runtime_error("not yet");
            order.push_back("late");
        });
    mController->DeferEditorTask([&](BaseController&) { order.push_back("second"); });
    LogCapture log;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(order, std::vector<std::string>{"second"});
    EXPECT_TRUE(mController->IsNKSColourTimerRunning());
    EXPECT_TRUE(log.Contains("Editor task failed, kept for the next editor: not yet"));
    EXPECT_EQ(mController->GetDeferredEditorTaskCount(), 1u);

    for (const bool nowReady : {false, true})
    {
        mView = nullptr;
        ready = nowReady;
        ASSERT_NE(Open(), nullptr);
        EXPECT_TRUE(mController->IsNKSColourTimerRunning());
    }
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "late"}));
    EXPECT_EQ(mController->GetDeferredEditorTaskCount(), 0u);
    mView = nullptr;
    mController->mNKSHostInterface = nullptr;
}

TEST_F(EditorFixture, TheWindowPollSleepsAtRestAndWakesForWhatChangesTheWindow)
{
    // On the desktop the root view takes the display's keyboard focus.
    Velmora::Testing::DesktopLock desktop;
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsPollingWindowState()) << "a first look once the view is made";
    ASSERT_TRUE(PumpMessagesUntil([&] { return !view->IsPollingWindowState(); }));
    EXPECT_FALSE(view->IsEditorVisible()) << "not on a desktop yet";

    // Each change of the window wakes one tick, which reads the new state and sleeps again.
    view->setVisible(true);
    view->addToDesktop(0);
    EXPECT_TRUE(view->IsPollingWindowState());
    ASSERT_TRUE(PumpMessagesUntil([&] { return !view->IsPollingWindowState(); }));
    EXPECT_TRUE(view->IsEditorVisible());
    EXPECT_TRUE(mController->IsGuiVisible());
    // At rest the poll sleeps. A window event the desktop sends late (its focus, on a loaded
    // machine) may still wake one tick, which ends: a poll that kept ticking never would.
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(PumpMessagesUntil([&] { return !view->IsPollingWindowState(); }, std::chrono::seconds(1)))
        << "nothing changed: the poll sleeps";

    view->setVisible(false);
    EXPECT_TRUE(view->IsPollingWindowState());
    ASSERT_TRUE(PumpMessagesUntil([&] { return !view->IsPollingWindowState(); }));
    EXPECT_FALSE(view->IsEditorVisible());
    EXPECT_FALSE(mController->IsGuiVisible());
    view->removeFromDesktop();
}

TEST_F(EditorFixture, AnNKSHostGetsEveryKeyColourShortlyAfterTheEditorOpens)
{
    RecordingNKSHost host;
    mController->mNKSHostInterface = Steinberg::IPtr<Steinberg::FUnknown>(&host);
    mController->GetNKSHostNotifier().SetHostInterface(&host);
    ASSERT_TRUE(mController->HostTakesVendorMessages());
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(host.mMessages.empty()) << "the colours wait for the timer";
    // Without split or keyboard-mode parameters every key gets the no-colour code.
    ASSERT_TRUE(PumpMessagesUntil([&] { return host.mMessages.size() >= 128; }, std::chrono::seconds(3)));
    for (size_t note = 0; note < host.mMessages.size(); ++note)
    {
        EXPECT_EQ(host.mMessages[note].first, 0x4B490000u | 20u);
        EXPECT_EQ(host.mMessages[note].second, (std::vector<uint8_t>{static_cast<uint8_t>(note), 16}));
    }
    mView = nullptr;
    mController->GetNKSHostNotifier().SetHostInterface(nullptr);
    mController->mNKSHostInterface = nullptr;
}

TEST_F(EditorFixture, NoColoursForAHostWithoutVendorMessages)
{
    ASSERT_FALSE(mController->HostTakesVendorMessages());
    RecordingNKSHost host;
    // Only the notifier knows a host here: the controller was told of none.
    mController->GetNKSHostNotifier().SetHostInterface(&host);
    ASSERT_NE(Open(), nullptr);
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(700));
    EXPECT_TRUE(host.mMessages.empty());
    mView = nullptr;
    mController->GetNKSHostNotifier().SetHostInterface(nullptr);
}

TEST_F(EditorFixture, AltLWritesTheSessionsLogToTheProductsLogFile)
{
    const std::string folder = Resources::GetInstance().GetUserDataFolder();
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path file =
        std::filesystem::path(folder) / (GetInstrumentNameFromKey(kProductInstrumentKey, true) + "_Log.txt");
    std::filesystem::remove(file);
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('l', juce::ModifierKeys::altModifier, 'l')));
    EXPECT_EQ(view->GetLastMessage(), "Logs activated on this session.");
    // Without a desktop "sdk.log.conf" the defaults stay and the lines go to the product's file.
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    VLOG("gui", CLog::kError, "a line of the session");
    CLog::GetInstance().Reset();
    std::ifstream written(file);
    std::stringstream text;
    text << written.rdbuf();
    EXPECT_NE(text.str().find("a line of the session"), std::string::npos) << text.str();
    std::filesystem::remove(file);
}

TEST_F(EditorFixture, AltCtrlLAndAltCtrlSAreThePresetBrowsersShortcuts)
{
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    // The search key is the view's even before a browser exists.
    {
        LogCapture log;
        EXPECT_TRUE(view->keyPressed(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f')));
        EXPECT_TRUE(log.Lines().empty());
    }
    mPresets->SetPresetBrowserController(
        std::make_unique<JuceVelmoraLib::PresetBrowserController>("", mPresets.get(), std::vector<std::string>{}));
    const juce::KeyPress altCtrlL('l', juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier, 'l');
    EXPECT_TRUE(view->keyPressed(altCtrlL));
    // Alt+Ctrl+S is the browser's save command (with Shift, "save as"); plain Ctrl+S is not the view's.
    const int altCtrl = juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier;
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('s', altCtrl, 's')));
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('S', altCtrl | juce::ModifierKeys::shiftModifier, 'S')));
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('s', juce::ModifierKeys::ctrlModifier, 's')));
    // It is not the session-log key.
    EXPECT_NE(view->GetLastMessage(), "Logs activated on this session.");
}

// Ctrl+F and Alt+Ctrl+digit reach the browser panel of the editor's own GUI: the search field edits
// what it holds, and a digit makes that entry of the tag list the tag browsed.
TEST_F(EditorFixture, CtrlFEditsTheBrowsersSearchAndAltCtrlDigitsBrowseATagOfTheList)
{
    mController->CreatePresetBrowser((mFolder.Path() / "presets.db").string(), {"Tessary V2"}, false);
    const std::string look = Velmora::Testing::ListLookAttributes();
    mController->mGUIXML =
        WriteGui("<rootnode><components title=\"GUI\" x=\"0\" y=\"0\" w=\"800\" h=\"600\">" +
                 Velmora::Testing::MessagePopupXml() +
                 "<presetbrowser title=\"Browser\" x=\"0\" y=\"0\" w=\"800\" h=\"600\">"
                 "<smartfilledcomponent title=\"List Packs Filter\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" item-h=\"20\"/>"
                 "<smartfilledcomponent title=\"List Types Filter\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" item-h=\"20\"/>"
                 "<presetbrowserresultlistheader title=\"PRL Header\" x=\"0\" y=\"0\" w=\"100\" h=\"10\" " +
                 look +
                 ">"
                 "<button title=\"PRL Header Favorites Button\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>"
                 "<button title=\"PRL Header Featured Button\" x=\"10\" y=\"0\" w=\"5\" h=\"5\"/>"
                 "</presetbrowserresultlistheader>"
                 "<presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"10\" w=\"100\" h=\"80\" " +
                 look +
                 "/>"
                 "<textbox title=\"searchbar\" x=\"0\" y=\"90\" w=\"50\" h=\"10\" editable=\"1\"/>"
                 "<tagslistcomponent title=\"Tags List\" x=\"0\" y=\"100\" w=\"200\" h=\"10\" item-h=\"20\"/>"
                 "</presetbrowser></components></rootnode>");
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    JuceVelmoraLib::PresetBrowserController* browser = mPresets->GetPresetBrowserController();
    ASSERT_NE(browser->GetBrowserView(), nullptr);
    auto* tags = dynamic_cast<JuceVelmoraLib::TagsController*>(browser->GetTagsSide());
    ASSERT_NE(tags, nullptr);
    tags->GetMenuTags();
    ASSERT_GE(tags->GetTags().size(), 3u);

    auto* search =
        dynamic_cast<JuceVelmoraLib::TextBox*>(view->GetBuilder()->GetShared().GetComponents().at("searchbar"));
    ASSERT_NE(search, nullptr);
    search->SetTextBoxText("Pad");
    EXPECT_FALSE(view->keyPressed(
        juce::KeyPress('f', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'F')));
    EXPECT_EQ(search->GetEditor().getHighlightedText(), "");
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f')));
    EXPECT_EQ(search->GetEditor().getHighlightedText(), "Pad") << "the caret takes the whole search";

    const int altCtrl = juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier;
    const struct
    {
        juce::KeyPress mKey;
        bool mConsumed;
        size_t mTag; // index in the list; beyond it: the tag stays
    } cases[] = {
        {juce::KeyPress('2', altCtrl, '2'), true, 1},
        {juce::KeyPress(juce::KeyPress::numberPad3, altCtrl, '3'), true, 2},
        // Beyond the list: browsing tags, the tag kept.
        {juce::KeyPress('9', altCtrl, '9'), true, 2},
        {juce::KeyPress('0', altCtrl, '0'), false, 2},
        {juce::KeyPress('1', juce::ModifierKeys::ctrlModifier, '1'), false, 2},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(view->keyPressed(c.mKey), c.mConsumed) << c.mKey.getTextDescription();
        EXPECT_EQ(browser->GetBrowsingMode(), JuceVelmoraLib::PresetBrowserController::kBrowseTag);
        EXPECT_EQ(browser->GetCurrentTagName(), tags->GetTags()[c.mTag].name) << c.mKey.getTextDescription();
    }
    // The panel goes before the browser controller it is bound to, as in the controller's shut-down.
    mController->mGUIXML =
        WriteGui("<rootnode><components title=\"GUI\" x=\"0\" y=\"0\" w=\"800\" h=\"600\"/></rootnode>");
    EXPECT_TRUE(mController->RebuildGUI());
    EXPECT_EQ(browser->GetBrowserView(), nullptr);
}

// Counts the keyboard focus a root view gains, as it gains it.
class FocusGains : public DeclarativeUI::ISmartComponentListener
{
public:
    explicit FocusGains(DeclarativeUI::SmartComponent& ioRoot) : ISmartComponentListener("FocusGains")
    {
        ioRoot.AddListener(this);
    }
    void onSmartComponentFocusGained(DeclarativeUI::SmartComponent*) override { ++mGains; }

    int mGains = 0;
};

TEST_F(EditorFixture, TheRootViewTakesTheKeyboardFocusOnceItShows)
{
    Velmora::Testing::DesktopLock desktop;
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    BaseControllerMessageListener& listener = mController->GetMessageListener();
    // Loaded but not on screen: the timer keeps trying.
    EXPECT_TRUE(listener.IsTimerRunning(BaseControllerMessageListener::kEditorFocusTimer));
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(120));
    EXPECT_TRUE(listener.IsTimerRunning(BaseControllerMessageListener::kEditorFocusTimer));

    JucedViewComp* root = mController->GetViewComp();
    FocusGains focus(*root);
    view->addToDesktop(0);
    view->setVisible(true);
    root->setWantsKeyboardFocus(true);
    // The focus comes once the display has mapped the window and told the toolkit so, and the timer's
    // next try takes it: on a loaded machine, with the display shared by other test programs, that can
    // take several seconds. The timer stops as its own try succeeds; a menu of another test program may
    // take the focus after that, so what counts is that the root had it.
    EXPECT_TRUE(
        PumpMessagesUntil([&] { return !listener.IsTimerRunning(BaseControllerMessageListener::kEditorFocusTimer); },
                          std::chrono::seconds(20)));
    EXPECT_GE(focus.mGains, 1);
    view->removeFromDesktop();
}

TEST_F(EditorFixture, TwoEditorsOnScreenEachTakeTheFocusAndThenLeaveIt)
{
    Velmora::Testing::DesktopLock desktop;
    EditorRig other;
    JucedBaseView* firstView = Open();
    JucedBaseView* secondView = other.Open();
    ASSERT_NE(firstView, nullptr);
    ASSERT_NE(secondView, nullptr);
    BaseControllerMessageListener& first = mController->GetMessageListener();
    BaseControllerMessageListener& second = other.mController->GetMessageListener();
    FocusGains firstFocus(*mController->GetViewComp());
    FocusGains secondFocus(*other.mController->GetViewComp());
    for (JucedBaseView* view : {firstView, secondView})
    {
        view->addToDesktop(0);
        view->setVisible(true);
    }
    mController->GetViewComp()->setWantsKeyboardFocus(true);
    other.mController->GetViewComp()->setWantsKeyboardFocus(true);
    // Each editor's step stops once it has taken the focus; neither takes it back from the other later.
    const auto asking = [](BaseControllerMessageListener& inListener)
    { return inListener.IsTimerRunning(BaseControllerMessageListener::kEditorFocusTimer); };
    EXPECT_TRUE(PumpMessagesUntil([&] { return !asking(first) && !asking(second); }, std::chrono::seconds(20)));
    EXPECT_GE(firstFocus.mGains, 1);
    EXPECT_GE(secondFocus.mGains, 1);
    const int gains = firstFocus.mGains + secondFocus.mGains;
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(firstFocus.mGains + secondFocus.mGains, gains);
    firstView->removeFromDesktop();
    secondView->removeFromDesktop();
}

TEST_F(EditorFixture, TheViewsOwnRebuildMarksTheGuiBusyWhileItLoads)
{
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    mController->mBusyAtBuild.clear();
    // The rebuild the view schedules for itself, and the controller's.
    EXPECT_EQ(view->Rebuild(), 1);
    EXPECT_FALSE(mController->IsBusy());
    EXPECT_TRUE(mController->RebuildGUI());
    EXPECT_FALSE(mController->IsBusy());
    EXPECT_EQ(mController->mBusyAtBuild, (std::vector<bool>{true, true}));

    // A load in progress keeps its own marks: the view neither sets nor clears them.
    mController->mPresetLoading = true;
    EXPECT_EQ(view->Rebuild(), 1);
    mController->mPresetLoading = false;
    EXPECT_FALSE(mController->IsBusy());
}

// The wrapper's own builder makes the macro content panel of a GUI description.
TEST_F(EditorFixture, TheWrappersBuilderMakesTheMacroContentPanel)
{
    mController->mGUIXML = WriteGui(R"(<rootnode><components title="GUI" x="0" y="0" w="800" h="600">)"
                                    R"(<macro-content-panel title="Macros" x="0" y="0" w="200" h="100"/>)"
                                    R"(</components></rootnode>)");
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetBuilder(), nullptr);
    EXPECT_EQ(view->GetBuilder()->GetLastError(), "");
    EXPECT_NE(dynamic_cast<MacroContentPanel*>(view->GetBuilder()->GetComponent("Macros")), nullptr);
}

// A hardware host whose controller's port the test opens, and a manager that counts its redraws.
class PortHost : public FakeHardwareHost
{
public:
    bool HasPortName() const override { return mPortOpen; }
    bool mPortOpen = false;
};

class RedrawCountingHardware : public OutputHWManager
{
public:
    RedrawCountingHardware(IHardwareControllerHost* inHost, int& ioRedraws)
        : OutputHWManager(inHost), mRedraws(ioRedraws)
    {
    }
    bool RefreshControllerDisplay(bool inFlag) override
    {
        ++mRedraws;
        return inFlag;
    }

private:
    int& mRedraws;
};

// A rebuilt GUI has a connected controller's display drawn again; without a port nothing is sent.
TEST_F(EditorFixture, ARebuildRedrawsAConnectedControllersDisplay)
{
    PortHost host;
    int redraws = 0;
    mController->SetOutputHWManager(std::make_unique<RedrawCountingHardware>(&host, redraws));
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    redraws = 0;
    EXPECT_EQ(view->Rebuild(), 1);
    EXPECT_EQ(redraws, 0);
    host.mPortOpen = true;
    EXPECT_EQ(view->Rebuild(), 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(mController->RebuildGUI());
    EXPECT_EQ(redraws, 2);
    mController->SetOutputHWManager(nullptr);
}

TEST_F(EditorFixture, EditorNotificationsFollowTheViewsLife)
{
    mController->mInitialized = 1;
    JucedBaseView* view = Open();
    ASSERT_NE(view, nullptr);
    const std::optional<ParamId> visible = mController->GetReservedInternalParamId(MandatoryInternal::kGuiVisible, 0);
    ASSERT_TRUE(visible.has_value());
    mController->editorAttached(view);
    EXPECT_TRUE(mController->IsGuiVisible());
    EXPECT_FLOAT_EQ(mController->GetParamValue(*visible), 1.0f);
    mController->editorRemoved(view);
    EXPECT_FALSE(mController->IsGuiVisible());
    EXPECT_FLOAT_EQ(mController->GetParamValue(*visible), 0.0f);

    LogCapture log;
    mView = nullptr;
    EXPECT_EQ(mController->GetPlugView(), nullptr);
    EXPECT_FALSE(log.Contains("mPlugView already destroyed and null"));
    mController->editorDestroyed(nullptr);
    EXPECT_TRUE(log.Contains("mPlugView already destroyed and null"));
    mController->mInitialized = 0;
}

} // namespace
