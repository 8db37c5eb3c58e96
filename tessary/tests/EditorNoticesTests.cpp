// The product's instance as a host drives it, with the bundle's own descriptions and engine: its
// editor embedded in a host window on the virtual display shows the unsupported sample-rate notice,
// the missing-files popup and the about panel, its switches show the parameters they open over, and
// the engine's lag is the latency the host reads, whatever blocks it sends; the widget
// editor's live preview builds the product's parameter-bound widgets with the controller's builder.

#include "BundleTestSupport.h"
#include "controller/gui/TessaryController.h"

#include "../../wrapperlib/tests/VST3/ControllerTestSupport.h"

#include "GUI/JucedBaseView.h"
#include "VST3/BaseController.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"

#include "basictools/Resources.h"
#include "basictools/testing/DesktopLock.h"
#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"
#include "jucevelmoralib/src/tools/Debug/WidgetEditorPanel.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Last: Xlib's macros must not meet JUCE's headers.
#include "jucevelmoralib/tests/WindowManagerAtoms.h"

using namespace Steinberg;
using namespace Velmora;
using Velmora::WrapperLib::Testing::PumpMessagesUntil;
using Velmora::WrapperLib::Testing::RecordingComponentHandler;

namespace {

class VirtualDisplay : public testing::Environment
{
public:
    void SetUp() override { mAtoms = std::make_unique<Velmora::Testing::WindowManagerAtoms>(); }
    void TearDown() override { mAtoms.reset(); }

private:
    std::unique_ptr<Velmora::Testing::WindowManagerAtoms> mAtoms;
};

[[maybe_unused]] testing::Environment* const kVirtualDisplay = testing::AddGlobalTestEnvironment(new VirtualDisplay);

constexpr int32 kLatencyRestart = Vst::kLatencyChanged;

// One host block of silence and no events on a stereo output.
class SilentBlock
{
public:
    Vst::ProcessData& Data(int32 inSamples)
    {
        for (std::vector<float>& channel : mChannels)
            channel.assign(static_cast<size_t>(inSamples), 0.0f);
        mPointers = {mChannels[0].data(), mChannels[1].data()};
        mBus.numChannels = 2;
        mBus.channelBuffers32 = mPointers.data();
        mData.processMode = Vst::kRealtime;
        mData.symbolicSampleSize = Vst::kSample32;
        mData.numSamples = inSamples;
        mData.numOutputs = 1;
        mData.outputs = &mBus;
        return mData;
    }

private:
    std::array<std::vector<float>, 2> mChannels;
    std::array<float*, 2> mPointers{};
    Vst::AudioBusBuffers mBus{};
    Vst::ProcessData mData{};
};

class ProductInstance : public testing::Test
{
protected:
    ProductInstance()
    {
        // The editor draws with the software renderer here: the OpenGL run is the test host's.
        setenv("VELMORA_EDITOR_OPENGL", "0", 1);
        const std::filesystem::path resources =
            std::filesystem::path(Tessary::Testing::kBundlePath) / "Contents" / "Resources";
        Resources::GetInstance().AddNewResourcesPath(resources.string());
        FUnknown* made = Tessary::TessaryController::CreateInstance(nullptr);
        controller = IPtr<WrapperLib::BaseController>(
            dynamic_cast<WrapperLib::BaseController*>(static_cast<Vst::IEditController*>(made)), false);
        // The test program is no bundle: the instance reads the bundle's descriptions by their name.
        controller->LoadResources("Tessary");
        initialised = controller->initialize(nullptr) == kResultOk;
        controller->setComponentHandler(handler);
    }

    ~ProductInstance() override
    {
        CloseEditor();
        controller->setActive(false);
        controller->setComponentHandler(nullptr);
        controller->terminate();
        unsetenv("VELMORA_EDITOR_OPENGL");
    }

    tresult SetUp(double inRate, int32 inMaxBlock)
    {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, inMaxBlock, inRate};
        return controller->setupProcessing(setup);
    }

    // createView, then attached to a window of the host's on the display, as a Linux host embeds it.
    WrapperLib::JucedBaseView* OpenEditor()
    {
        IPlugView* made = controller->createView(Vst::ViewType::kEditor);
        if (made == nullptr)
            return nullptr;
        view = owned(made);
        // The editor takes the display's keyboard focus once it shows.
        desktop.emplace();
        hostWindow.setSize(640, 400);
        hostWindow.setOpaque(true);
        hostWindow.addToDesktop(0);
        hostWindow.setVisible(true);
        EXPECT_EQ(view->attached(hostWindow.getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
        PumpMessagesUntil([this] { return Editor()->isShowing(); });
        return Editor();
    }

    void CloseEditor()
    {
        if (view)
        {
            view->removed();
            view = nullptr;
        }
        if (hostWindow.isOnDesktop())
            hostWindow.removeFromDesktop();
        desktop.reset();
    }

    WrapperLib::JucedBaseView* Editor() const { return static_cast<WrapperLib::JucedBaseView*>(view.get()); }

    DeclarativeUI::SmartComponent& Component(const std::string& inName) const
    {
        DeclarativeUI::UIBuilder* builder = controller->GetUIBuilder(0);
        DeclarativeUI::SmartComponent* component = builder != nullptr ? builder->GetComponent(inName) : nullptr;
        if (component == nullptr)
            throw std::runtime_error("no component " + inName);
        return *component;
    }

    std::string Text(const std::string& inName) const { return Component(inName).GetText(); }

    // A press and release inside the component, as the pointer makes them.
    void Click(const std::string& inName) const
    {
        DeclarativeUI::SmartComponent& component = Component(inName);
        const juce::Point<float> at{4.0f, 4.0f};
        const auto event = [&]
        {
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                    juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                    0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time(), at, juce::Time(), 1,
                                    false);
        };
        component.SimulateHover(true);
        component.mouseDown(event());
        component.mouseUp(event());
        component.SimulateHover(false);
    }

    WrapperLib::Testing::ScopedTestMessageThread messageThread;
    IPtr<WrapperLib::BaseController> controller;
    IPtr<RecordingComponentHandler> handler{new RecordingComponentHandler(), false};
    bool initialised = false;
    std::optional<Velmora::Testing::DesktopLock> desktop; // while the editor is open
    juce::Component hostWindow;
    IPtr<IPlugView> view;
    SilentBlock block;
};

// A rate below the engines' range: the notice waits for the editor and shows in it, and the host is
// asked to read the latency again; a supported rate closes it.
TEST_F(ProductInstance, AnUnsupportedRateShowsItsNoticeInTheEditorAndRestartsTheLatency)
{
    ASSERT_TRUE(initialised);
    const float lowest = controller->GetMinSampleRate();
    const float highest = controller->GetMaxSampleRate();
    ASSERT_GT(lowest, 1000.0f);
    ASSERT_EQ(SetUp(lowest / 2.0, 512), kResultOk);
    EXPECT_FALSE(controller->IsSampleRateSupported());
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(50));
    // No editor yet: only the host hears of it.
    EXPECT_EQ(handler->CountOf("restart " + std::to_string(kLatencyRestart)), 1u);

    ASSERT_NE(OpenEditor(), nullptr);
    DeclarativeUI::SmartComponent& popup = Component("MessagePopup");
    EXPECT_TRUE(popup.isShowing());
    EXPECT_EQ(Text("MessagePopup Title"), "Unsupported Sample Rate");
    EXPECT_EQ(Text("MessagePopup Message"), "This sample rate is not supported. Please select a sample rate between " +
                                                std::to_string(static_cast<int64_t>(lowest)) + " Hz and " +
                                                std::to_string(static_cast<int64_t>(highest)) + " Hz.");
    EXPECT_EQ(Text("MessagePopup Buttons 1"), "Ok");
    EXPECT_EQ(handler->CountOf("restart " + std::to_string(kLatencyRestart)), 2u);

    ASSERT_EQ(SetUp(lowest, 512), kResultOk);
    EXPECT_TRUE(controller->IsSampleRateSupported());
    EXPECT_FALSE(popup.isVisible()) << "a supported rate closes the notice";

    // The host moves to a rate above the range while the editor is open: the notice comes back in
    // it, the host hears of it once more, and the musician's Ok closes it.
    const size_t restarts = handler->CountOf("restart " + std::to_string(kLatencyRestart));
    ASSERT_EQ(SetUp(static_cast<double>(highest) * 2.0, 512), kResultOk);
    EXPECT_FALSE(controller->IsSampleRateSupported());
    ASSERT_TRUE(PumpMessagesUntil([&] { return popup.isShowing(); }));
    EXPECT_EQ(Text("MessagePopup Title"), "Unsupported Sample Rate");
    EXPECT_EQ(Text("MessagePopup Message"), "This sample rate is not supported. Please select a sample rate between " +
                                                std::to_string(static_cast<int64_t>(lowest)) + " Hz and " +
                                                std::to_string(static_cast<int64_t>(highest)) + " Hz.");
    EXPECT_EQ(handler->CountOf("restart " + std::to_string(kLatencyRestart)), restarts + 1);
    Click("MessagePopup Buttons 1");
    PumpMessagesUntil([&] { return !popup.isVisible(); });
    EXPECT_FALSE(popup.isVisible()) << "Ok closes the notice";
    EXPECT_FALSE(controller->IsSampleRateSupported()) << "the rate itself is still the host's";
}

// A report of missing files before the editor exists: the editor's preset browser shows its popup
// once the editor opens, with the way to reinstall.
TEST_F(ProductInstance, MissingFilesReportedBeforeTheEditorShowInItsPresetBrowserPopup)
{
    ASSERT_TRUE(initialised);
    controller->DisplayMissingFilePopup();
    EXPECT_EQ(controller->GetDeferredEditorTaskCount(), 1u);
    ASSERT_NE(OpenEditor(), nullptr);
    EXPECT_EQ(controller->GetDeferredEditorTaskCount(), 0u);
    auto& browser = dynamic_cast<JuceVelmoraLib::PresetBrowser&>(Component("Preset Browser"));
    ASSERT_EQ(static_cast<DeclarativeUI::SmartComponent*>(browser.GetMissingFilesPopup()), &Component("MessagePopup"));
    EXPECT_TRUE(Component("MessagePopup").isShowing());
    EXPECT_EQ(Text("MessagePopup Message"), std::string(JuceVelmoraLib::PresetBrowser::kMissingFilesText));
    EXPECT_EQ(Text("MessagePopup Buttons 1"), "Ok");
    EXPECT_EQ(Text("MessagePopup Buttons 2"), "Reinstall");
}

// The view a mapping tab change updates is the editor's root view, reached through the real preset
// manager and controller: none before the editor exists, the root view once it is made; its update
// repaints the editor, which stays open.
TEST_F(ProductInstance, ThePresetManagerReachesTheEditorsRootViewOnceItExists)
{
    ASSERT_TRUE(initialised);
    JuceVelmoraLib::IPresetManager* manager = controller->GetPresetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetControllerView(), nullptr);
    ASSERT_NE(OpenEditor(), nullptr);
    JuceVelmoraLib::IControllerView* view = manager->GetControllerView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, controller->GetControllerView());
    view->UpdateView();
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(Editor()->isShowing());
}

// The browser page opens on its first filter tab, and the category of the shown tab is the only one
// whose tiles narrow to the names that still lead to presets: a click on another tab moves it, and a
// return to the page starts again on the first tab.
TEST_F(ProductInstance, TheShownFilterTabIsTheOnlyCategoryThatNarrows)
{
    ASSERT_TRUE(initialised);
    ASSERT_NE(OpenEditor(), nullptr);
    JuceVelmoraLib::PresetBrowserController* presets = controller->GetPresetManager()->GetPresetBrowserController();
    ASSERT_NE(presets, nullptr);
    const std::pair<const char*, const JuceVelmoraLib::SmartFilledController*> categories[] = {
        {"Types", &presets->mTypesFilter},
        {"Characteristics", &presets->mCharacteristicsFilter},
        {"Packs", &presets->mBanksFilter},
    };
    const JuceVelmoraLib::SmartFilledController* others[] = {&presets->mVariationsFilter, &presets->mArtistsFilter,
                                                             &presets->mDesignersFilter};
    const struct
    {
        std::vector<std::string> mClicks;
        std::string mShown;
    } steps[] = {
        {{"Page Browser Button"}, "Types"},
        {{"Packs Filter Button"}, "Packs"},
        {{"Characteristics Filter Button"}, "Characteristics"},
        {{"Characteristics Filter Button"}, "Characteristics"},
        {{"Page Synth Button", "Page Browser Button"}, "Types"},
    };
    for (const auto& step : steps)
    {
        for (const std::string& click : step.mClicks)
            Click(click);
        const std::string context = "after a click on " + step.mClicks.back();
        for (const auto& [name, filter] : categories)
        {
            const bool shown = step.mShown == name;
            EXPECT_EQ(filter->mMatchingEnabled, shown) << name << " " << context;
            EXPECT_EQ(
                dynamic_cast<JuceVelmoraLib::Button&>(Component(std::string(name) + " Filter Button")).IsToggled(),
                shown)
                << name << " " << context;
            EXPECT_EQ(Component("Side " + std::string(name) + " Filter View").isShowing(), shown)
                << name << " " << context;
        }
        for (const JuceVelmoraLib::SmartFilledController* filter : others)
            EXPECT_FALSE(filter->mMatchingEnabled) << context;
    }
}

// A switch opened over a parameter that the host had switched on shows on, and its click switches
// the parameter off in one gesture the host records.
TEST_F(ProductInstance, ASwitchShowsTheParameterItOpensOver)
{
    ASSERT_TRUE(initialised);
    const std::optional<uint32_t> sync = controller->FindParamIdByName("LFO1_Sync", 0);
    ASSERT_TRUE(sync);
    ASSERT_EQ(controller->setParamNormalized(*sync, 1.0), kResultOk);
    ASSERT_NE(OpenEditor(), nullptr);
    auto& button = dynamic_cast<DeclarativeUI::ButtonBase&>(Component("LFO1_Sync Switch"));
    EXPECT_TRUE(button.IsToggled());
    handler->mCalls.clear();
    Click("LFO1_Sync Switch");
    EXPECT_FALSE(button.IsToggled());
    EXPECT_EQ(controller->getParamNormalized(*sync), 0.0);
    const std::string id = std::to_string(*sync);
    std::vector<std::string> calls;
    for (const std::string& call : handler->mCalls)
        if (call.ends_with(" " + id) || call.starts_with("perform " + id + " "))
            calls.push_back(call);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin " + id, "perform " + id + " 0.00", "end " + id}));
}

// The host's about box is the editor's about panel; the check alone shows nothing.
TEST_F(ProductInstance, TheAboutBoxOpensTheEditorsAboutPanel)
{
    ASSERT_TRUE(initialised);
    auto* second = static_cast<Vst::IEditController2*>(nullptr);
    ASSERT_EQ(controller->queryInterface(Vst::IEditController2::iid, reinterpret_cast<void**>(&second)), kResultOk);
    IPtr<Vst::IEditController2> faces(second, false);
    // Without an editor there is nothing to show, and nothing fails.
    EXPECT_EQ(faces->openAboutBox(false), kResultOk);

    ASSERT_NE(OpenEditor(), nullptr);
    DeclarativeUI::SmartComponent& about = Component("AboutPanel");
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(faces->openAboutBox(true), kResultOk);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(faces->openAboutBox(false), kResultOk);
    EXPECT_TRUE(about.isShowing());
    EXPECT_EQ(Text("AboutPanel_Name"), "Tessary V2");
}

// A host that sizes the editor to a rectangle no screen has (its editor does not resize): the view
// stays within a screen's size instead of taking gigabytes for its picture, and follows a real size
// again afterwards.
TEST_F(ProductInstance, ASizeNoScreenHasKeepsTheEditorWithinAScreensSize)
{
    ASSERT_TRUE(initialised);
    ASSERT_NE(OpenEditor(), nullptr);
    ViewRect own;
    ASSERT_EQ(view->getSize(&own), kResultOk);
    for (ViewRect wrong : {ViewRect(0, 0, 100000, 100000), ViewRect(0, 0, -500, 70000), ViewRect(10, 10, 5, 5)})
    {
        SCOPED_TRACE(std::to_string(wrong.getWidth()) + " x " + std::to_string(wrong.getHeight()));
        EXPECT_EQ(view->onSize(&wrong), kResultOk);
        EXPECT_GE(Editor()->getWidth(), 0);
        EXPECT_LE(Editor()->getWidth(), 8192);
        EXPECT_GE(Editor()->getHeight(), 0);
        EXPECT_LE(Editor()->getHeight(), 8192);
    }
    EXPECT_EQ(view->onSize(&own), kResultOk);
    EXPECT_EQ(Editor()->getWidth(), own.getWidth());
    EXPECT_EQ(Editor()->getHeight(), own.getHeight());
    ViewRect again;
    ASSERT_EQ(view->getSize(&again), kResultOk);
    EXPECT_EQ(again.getWidth(), own.getWidth());
    EXPECT_EQ(again.getHeight(), own.getHeight());
}

// The largest block a host declares is no promise: whatever it declares, the latency it reads after
// initialisation and after each set-up is one engine block, and no block pattern it then sends (a
// shorter block under the declared size, as at an export's start, blocks of any size) changes it or
// asks the host to read it again.
TEST_F(ProductInstance, TheLatencyIsOneEngineBlockWhateverTheHostDeclaresOrSends)
{
    ASSERT_TRUE(initialised);
    const WrapperLib::PlugInHandler* engine = controller->GetPlugInsManager()->GetSlotHandler(0);
    ASSERT_NE(engine, nullptr);
    const uint32 engineBlock = engine->GetRebufferizer().GetBlockSize();
    ASSERT_GT(engineBlock, 1u);
    EXPECT_EQ(controller->getLatencySamples(), engineBlock) << "before the set-up";
    const auto whole = static_cast<int32>(engineBlock);
    struct Case
    {
        const char* mName;
        int32 mDeclared;
        std::vector<int32> mBlocks;
    };
    const Case cases[] = {
        {"whole multiples, then a shorter one", 16 * whole, {16 * whole, 12 * whole, 4 * whole, whole - 1, 16 * whole}},
        {"the engine block, then others", whole, {whole, whole / 2, whole, 1, whole}},
        {"no multiple", 1000, {1000, 1000, 999, 1}},
        {"past the largest block of the engines", 8192, {8192, 4096, 100}},
    };
    const std::string restart = "restart " + std::to_string(kLatencyRestart);
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        ASSERT_EQ(SetUp(48000.0, entry.mDeclared), kResultOk);
        ASSERT_EQ(controller->setActive(true), kResultOk);
        EXPECT_EQ(controller->getLatencySamples(), engineBlock);
        for (const int32 samples : entry.mBlocks)
        {
            ASSERT_EQ(controller->process(block.Data(samples)), kResultOk);
            EXPECT_EQ(controller->getLatencySamples(), engineBlock) << "after a block of " << samples;
        }
        PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(60));
        EXPECT_EQ(controller->getLatencySamples(), engineBlock);
        controller->setActive(false);
    }
    EXPECT_EQ(handler->CountOf(restart), 0u) << "no block changed the latency";
}

// The widget editor's preview of a knob bound to one of the product's parameters, as the debug tool
// builds it over the open editor: the controller's own kind of builder, asked through the preset
// manager, makes the knob and binds it; the previewer owns that builder, and the editor's is left.
TEST_F(ProductInstance, TheWidgetPreviewBuildsAParameterBoundKnobWithTheControllersBuilder)
{
    ASSERT_TRUE(initialised);
    ASSERT_NE(OpenEditor(), nullptr);
    DeclarativeUI::UIBuilder* editorBuilder = controller->GetUIBuilder(0);
    ASSERT_NE(editorBuilder, nullptr);
    JuceVelmoraLib::Debug::WidgetEditorHost host;
    host.mPresetManager = controller->GetPresetManager();
    host.mPluginName = "Tessary";
    DeclarativeUI::SmartComponent target("widget-previewer");
    target.setSize(300, 200);
    JuceVelmoraLib::Debug::WidgetPreviewer previewer(host, &target);

    previewer.BuildPreview(R"(<softknob title="Preview Knob" param="KeyTrack" x="10" y="10" w="48" h="48"/>)", {}, {});
    EXPECT_NE(target.GetText(), JuceVelmoraLib::Debug::WidgetPreviewer::kNotAvailable);
    ASSERT_NE(previewer.GetPreviewBuilder(), nullptr);
    EXPECT_NE(previewer.GetPreviewBuilder(), editorBuilder);
    EXPECT_EQ(controller->GetUIBuilder(0), editorBuilder);
    DeclarativeUI::SmartComponent* knob = previewer.GetPreviewBuilder()->GetComponent("Preview Knob");
    ASSERT_NE(knob, nullptr);
    EXPECT_TRUE(target.isParentOf(knob));
    EXPECT_EQ(knob->getBounds().getCentre(), target.getLocalBounds().getCentre());
    auto* bound = dynamic_cast<DeclarativeUI::IViewControlled*>(knob);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetParamName(), "KeyTrack");

    // A product widget that its builder refuses (no row count): the build fails, and the previewer
    // says the preview is not available instead of showing half a widget.
    Velmora::Testing::LogCapture log;
    previewer.BuildPreview(R"(<modulations-dest-panel title="Preview Panel" x="0" y="0" w="80" h="40"/>)", {}, {});
    EXPECT_EQ(target.GetText(), JuceVelmoraLib::Debug::WidgetPreviewer::kNotAvailable);
    EXPECT_EQ(previewer.GetPreviewBuilder(), nullptr);
    EXPECT_TRUE(target.GetChildEntries().empty());
    EXPECT_TRUE(log.Contains("nb-src-max"));
}

} // namespace
