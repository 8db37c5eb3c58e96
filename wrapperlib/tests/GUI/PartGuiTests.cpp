// A part's GUI inside the main GUI: built from its instrument's file with its toolbars and settings
// panel moved into the main GUI's places, torn down with every piece handed back, and opened for a
// part with the editor's signals in order.

#include "../VST3/ControllerTestSupport.h"
#include "../VST3/InstrumentFixture.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "Params/InstrumentTable.h"
#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace {

constexpr uint32_t kPartInstrument = 9484;
// A key of the product table whose name the part's GUI file carries.
constexpr uint32_t kPartKey = 2;

class PartController : public TestController
{
public:
    using BaseController::mGUIXML;
    using BaseController::mResourcesVersion;
};

// Records the slot view's signals as "name" or "name:argument".
class EditorSignals : public DeclarativeUI::Slots
{
public:
    explicit EditorSignals(DeclarativeUI::Signals& ioSource)
    {
        using namespace DeclarativeUI;
        RegisterSlot<void()>("SlotLoaded", e_void_void, [this] { heard.push_back("SlotLoaded"); });
        RegisterSlot<void()>("CurrentGuiBuildInvalid", e_void_void,
                             [this] { heard.push_back("CurrentGuiBuildInvalid"); });
        RegisterSlot<void(int)>("CurrentSlotEdited", e_void_int,
                                [this](int inPart) { heard.push_back("CurrentSlotEdited:" + std::to_string(inPart)); });
        RegisterSlot<void(const std::string&)>("CurrentGuiVariation", e_void_string,
                                               [this](const std::string& inPath)
                                               { heard.push_back("CurrentGuiVariation:" + inPath); });
        for (const char* name : {"SlotLoaded", "CurrentGuiBuildInvalid", "CurrentSlotEdited", "CurrentGuiVariation"})
            EXPECT_TRUE(SignalConnector(ioSource, *this).CheckConnection(name, name));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(heard);
        return taken;
    }
    std::vector<std::string> heard;
};

// A main GUI with the places of part 1 and a part GUI whose top toolbar is toolbarWidth wide.
class PartGui : public testing::Test
{
protected:
    PartGui()
    {
        DefineInstrument(kPartInstrument, {TestParam::Host("Cutoff").Default(0.5f),
                                           TestParam::Internal("GUI Visible").Default(0.0f).Items(2)});
        for (uint32_t slot : {0u, 1u})
        {
            SlotData data = mController->MakeSlotData(slot, 0);
            BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kPartInstrument);
        }
        mPresets = MakeTestPresetManager(*mController, mFolder.Path().string());
        mController->SetPresetManager(mPresets.get());
        mController->mResourcesVersion = std::string(kInstrumentVersion);
        mController->GetSlot(0).mPreferences.SetPreferencesFolder(mFolder.Path().string());
        Resources::GetInstance().AddNewResourcesPath(mFolder.Path().string());

        const auto main = mFolder.Path() / "Main_gui.xml";
        std::ofstream(main) << R"(<rootnode><components title="GUI" x="0" y="0" w="800" h="600">
            <component title="Slot 1 View" x="0" y="0" w="400" h="300"/>
            <component title="Slot 1 Toolbar_Specific" x="0" y="300" w="200" h="40"/>
            <component title="Slot 1 Toolbar_bottom_Specific" x="0" y="340" w="200" h="40"/>
            <component title="Settings Slot 1 Content" x="0" y="380" w="300" h="50"/>
            <button title="Close Instrument View 1" x="300" y="300" w="40" h="20"/>
            </components></rootnode>)";
        mController->mGUIXML = main.string();
    }

    ~PartGui() override { mController->SetPresetManager(nullptr); }

    void WritePart(const std::string& inName, int inToolbarWidth)
    {
        std::ofstream(mFolder.Path() / (inName + "_gui.xml"))
            << R"(<rootnode><constants><color name="BROWSER_SPEC_COLOR_1" value="#FF102030"/>
               <color name="BROWSER_SPEC_COLOR_2" value="#FF405060"/></constants>
               <components x="0" y="0" w="360" h="280">
               <component title="toolbarfile" x="0" y="0" w="360" h="40">
                 <component title="Toolbar_Specific" x="0" y="0" w=")"
            << inToolbarWidth << R"(" h="20"><button title="Part Button" x="10" y="0" w="50" h="20"/></component>
               </component>
               <component title="bottomtoolbarfile" x="0" y="40" w="360" h="40">
                 <component title="Toolbar_bottom_BG" x="0" y="0" w="360" h="40">
                   <component title="Toolbar_bottom_Specific" x="0" y="0" w="100" h="40"/>
                 </component>
               </component>
               <component title="Settings_Content_Fixed" x="0" y="80" w="360" h="100">
                 <component title="settingsPanel" x="0" y="0" w="360" h="70"/>
               </component>
               </components></rootnode>)";
    }

    // Part 1 of the current preset plays kPartKey, whose GUI file exists; the browser controller too.
    void PreparePart(const std::string& inName)
    {
        WritePart(inName, 200);
        mPresets->SetPresetBrowserController(
            std::make_unique<JuceVelmoraLib::PresetBrowserController>("", nullptr, std::vector<std::string>{}));
        JuceVelmoraLib::PresetDataId part;
        part.mInstrumentKey = static_cast<int32_t>(kPartKey);
        mPresets->mCurrentParts = {part};
    }

    void Open()
    {
        JucedBaseView* view = mController->createView();
        ASSERT_NE(view, nullptr);
        mView = Steinberg::owned(static_cast<Steinberg::Vst::EditorView*>(view));
    }

    DeclarativeUI::SmartComponent& Main(const std::string& inName)
    {
        return *mController->GetUIBuilder(0)->GetComponent(inName);
    }

    float GuiVisible()
    {
        const std::optional<ParamId> id = mController->GetReservedInternalParamId(MandatoryInternal::kGuiVisible, 1);
        EXPECT_TRUE(id.has_value());
        return id ? mController->GetParamValue(*id) : -1.0f;
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<PartController> mController = MakeController<PartController>();
    TempFolder mFolder{"partgui"};
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets;
    Steinberg::IPtr<Steinberg::Vst::EditorView> mView;
    LogCapture mLog;
};

} // namespace

TEST_F(PartGui, TheToolbarTakesItsPlaceAndTheTeardownHandsEverythingBack)
{
    Open();
    DeclarativeUI::UIBuilder* mainBuilder = mController->GetUIBuilder(0);
    WritePart("PartA", 200);
    ASSERT_TRUE(mController->BuildGUI(1, "PartA", false, false)) << mController->GetUIBuilder(1)->GetLastError();
    EXPECT_EQ(mController->GetUIBuilder(0), mainBuilder) << "slot 0's builder untouched";
    DeclarativeUI::UIBuilder& part = *mController->GetUIBuilder(1);

    DeclarativeUI::SmartComponent& slotView = Main("Slot 1 View");
    ASSERT_EQ(slotView.GetChildEntries().size(), 1u);
    EXPECT_EQ(slotView.GetChildEntries()[0].mName, "Slot 1 View Comp");
    EXPECT_EQ(slotView.getWidth(), 360);
    EXPECT_EQ(slotView.getHeight(), 280);

    // Right-aligned and shrunk to its content: c = 60, h = 20, W = 200, H = 40.
    DeclarativeUI::SmartComponent& top = Main("Slot 1 Toolbar_Specific");
    DeclarativeUI::SmartComponent* toolbar = top.GetChild("Toolbar_Specific", false);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->getBounds(), juce::Rectangle<int>(200 - 60 - 5, 10, 60, 20));
    EXPECT_FALSE(part.GetComponent("toolbarfile")->isVisible());
    EXPECT_NE(Main("Slot 1 Toolbar_bottom_Specific").GetChild("Toolbar_bottom_Specific", false), nullptr);
    DeclarativeUI::SmartComponent* settings = Main("Settings Slot 1 Content").GetChild("settingsPanel", false);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Main("Settings Slot 1 Content").getHeight(), 70);
    EXPECT_EQ(settings->getWidth(), 300);

    auto& close = dynamic_cast<JuceVelmoraLib::Button&>(Main("Close Instrument View 1"));
    EXPECT_EQ(close.GetBackground().GetColour(), juce::Colour(0xFF102030u));
    EXPECT_TRUE(mController->IsGuiVisible(1));
    EXPECT_FLOAT_EQ(GuiVisible(), 1.0f);

    // A connection of the main view to a part component is cut with the part.
    DeclarativeUI::SmartComponent& button = *part.GetComponent("Part Button");
    button.RegisterSlot<void()>("Heard", DeclarativeUI::e_void_void, [] {});
    ASSERT_TRUE(
        DeclarativeUI::SignalConnector(*mController->GetViewComp(), button).CheckConnection("SlotLoaded", "Heard"));
    const size_t connections = mController->GetViewComp()->GetConnections().size();

    mController->DestroyGUI(1, true);
    EXPECT_EQ(mController->GetUIBuilder(1), nullptr);
    EXPECT_TRUE(slotView.GetChildEntries().empty());
    EXPECT_EQ(top.GetChild("Toolbar_Specific", false), nullptr);
    EXPECT_EQ(Main("Settings Slot 1 Content").GetChild("settingsPanel", false), nullptr);
    EXPECT_EQ(mController->GetViewComp()->GetConnections().size(), connections - 1);
    EXPECT_FALSE(mController->IsGuiVisible(1));
    EXPECT_FLOAT_EQ(GuiVisible(), 0.0f);
    EXPECT_EQ(mController->GetUIBuilder(0), mainBuilder);

    // Built again, then left to the rebuild of the main GUI and to termination to take apart.
    ASSERT_TRUE(mController->BuildGUI(1, "PartA", false, false));
    EXPECT_TRUE(mController->RebuildGUI());
    EXPECT_EQ(mController->GetUIBuilder(1), nullptr);
    ASSERT_TRUE(mController->BuildGUI(1, "PartA", false, false));
}

TEST_F(PartGui, AToolbarWiderThanItsPlaceIsReportedAndPlacedAnyway)
{
    Open();
    WritePart("PartB", 201);
    EXPECT_FALSE(mController->BuildGUI(1, "PartB", false, false));
    EXPECT_TRUE(mLog.Contains("Error when loading specific toolbar - w:201 must be < 200"));
    EXPECT_NE(Main("Slot 1 Toolbar_Specific").GetChild("Toolbar_Specific", false), nullptr);

    // Without the file, or a light view of a variation instrument.
    EXPECT_FALSE(mController->BuildGUI(1, "Missing", false, false));
    EXPECT_TRUE(mController->BuildGUI(1, GetInstrumentNameFromKey(1, true), true, false));
    mController->DestroyGUI(1, false);
    EXPECT_FLOAT_EQ(GuiVisible(), 1.0f) << "a teardown without notice leaves the parameter";
}

TEST_F(PartGui, WithoutTheEditorABuildFailsAndATeardownOnlyForgetsTheName)
{
    WritePart("PartA", 200);
    mController->GetSlot(1).mInstrumentUI = "PartA";
    EXPECT_FALSE(mController->BuildGUI(1, "PartA", false, false));
    mController->DestroyGUI(1, true);
    EXPECT_EQ(mController->GetSlot(1).mInstrumentUI, "");
    EXPECT_EQ(mController->GetUIBuilder(1), nullptr);
}

TEST_F(PartGui, OpeningAPartBuildsOnceAndRaisesTheSignalsInOrder)
{
    Open();
    const std::string name = GetInstrumentNameFromKey(kPartKey, true);
    PreparePart(name);
    EditorSignals signals(*mController->GetViewComp());

    for (uint32_t ignored : {0u, 3u, 2u})
        mController->OpenPartGUI(ignored);
    EXPECT_TRUE(signals.Take().empty()) << "parts 0 and 3, and a part the preset lacks";

    mController->OpenPartGUI(1);
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"CurrentSlotEdited:1", "CurrentGuiVariation:"}));
    EXPECT_TRUE(mController->IsPartGuiOpening());
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mController->IsPartGuiOpening(); }));
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"SlotLoaded", "CurrentGuiVariation:"}));
    EXPECT_EQ(mController->GetSlot(1).mInstrumentUI, name);
    DeclarativeUI::UIBuilder* built = mController->GetUIBuilder(1);
    ASSERT_NE(built, nullptr);

    mController->OpenPartGUI(1);
    EXPECT_FALSE(mController->IsPartGuiOpening());
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"CurrentSlotEdited:1", "SlotLoaded", "CurrentGuiVariation:"}));
    EXPECT_EQ(mController->GetUIBuilder(1), built) << "no rebuild";

    // A part whose GUI fails to build: torn down again and reported.
    mController->GetSlot(1).mInstrumentUI.clear();
    std::filesystem::remove(mFolder.Path() / (name + "_gui.xml"));
    mController->OpenPartGUI(1);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mController->IsPartGuiOpening(); }));
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"CurrentSlotEdited:1", "CurrentGuiVariation:", "SlotLoaded",
                                                        "CurrentGuiVariation:", "CurrentGuiBuildInvalid"}));
    EXPECT_TRUE(mLog.Contains("Building gui failed for " + name));
    EXPECT_EQ(mController->GetUIBuilder(1), nullptr);
}

// The host showing or hiding the editor shows or hides the part being edited inside it, and only
// that part.
TEST_F(PartGui, TheHostHidingTheEditorHidesTheCurrentPartWithIt)
{
    Open();
    const std::string name = GetInstrumentNameFromKey(kPartKey, true);
    PreparePart(name);
    mController->OpenPartGUI(1);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mController->IsPartGuiOpening(); }));
    ASSERT_NE(mController->GetUIBuilder(1), nullptr);
    ASSERT_FLOAT_EQ(GuiVisible(), 1.0f);

    mController->mInitialized = 1;
    struct Case
    {
        int mCurrentPart;
        bool mVisible;
        float mPartVisible;
    };
    for (const Case& entry : {Case{0, false, 1.0f}, Case{1, false, 0.0f}, Case{1, true, 1.0f}, Case{2, false, 1.0f}})
    {
        SCOPED_TRACE(testing::Message() << "part " << entry.mCurrentPart << ", shown " << entry.mVisible);
        mPresets->SetCurrentPart(entry.mCurrentPart);
        if (entry.mVisible)
            mController->editorAttached(mView.get());
        else
            mController->editorRemoved(mView.get());
        EXPECT_EQ(mController->IsGuiVisible(0), entry.mVisible);
        EXPECT_EQ(mController->IsGuiVisible(1), entry.mPartVisible != 0.0f);
        EXPECT_FLOAT_EQ(GuiVisible(), entry.mPartVisible);
        mPresets->SetCurrentPart(1);
        mController->editorAttached(mView.get());
    }
    mController->mInitialized = 0;
}

TEST_F(PartGui, APartAskedForWhileARebuildWaitsIsShownAfterIt)
{
    Open();
    const std::string name = GetInstrumentNameFromKey(kPartKey, true);
    PreparePart(name);
    EditorSignals signals(*mController->GetViewComp());

    mController->OpenPartGUI(1);
    mController->OpenPartGUI(1);
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"CurrentSlotEdited:1", "CurrentGuiVariation:"}))
        << "the second call waits for the first";
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mController->IsPartGuiOpening(); }));
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"SlotLoaded", "CurrentGuiVariation:", "CurrentSlotEdited:1",
                                                        "SlotLoaded", "CurrentGuiVariation:"}));
    EXPECT_NE(mController->GetUIBuilder(1), nullptr);
}

TEST_F(PartGui, OpeningWithoutTheBrowserControllerThrowsAfterTheFirstSignal)
{
    Open();
    JuceVelmoraLib::PresetDataId part;
    part.mInstrumentKey = static_cast<int32_t>(kPartKey);
    mPresets->mCurrentParts = {part};
    EditorSignals signals(*mController->GetViewComp());
    EXPECT_THROW(mController->OpenPartGUI(1), std::runtime_error);
    EXPECT_EQ(signals.Take(), std::vector<std::string>{"CurrentSlotEdited:1"});

    // Through the preset manager's part selection, a host's caller, the error stops and is logged.
    EXPECT_NO_THROW(mPresets->SelectCurrentSlot(1));
    EXPECT_EQ(signals.Take(), std::vector<std::string>{"CurrentSlotEdited:1"});
    EXPECT_TRUE(mLog.Contains("Part GUI opening failed: The preset Browser Controller hasn't been created yet"));
    EXPECT_EQ(mPresets->GetCurrentPart(), 1);
}

// --- The end of a load: the part mode, or the part GUIs built again ----------------------------

// With a part mode, the part that alone has an instrument becomes the mode; both or neither keep it,
// and so does a preset of one part, whose load still ends.
TEST_F(PartGui, TheEndOfALoadSetsThePartModeFromTheOnlyPartWithAnInstrument)
{
    mPresets->SetPresetBrowserController(
        std::make_unique<JuceVelmoraLib::PresetBrowserController>("", nullptr, std::vector<std::string>{}));
    struct Case
    {
        std::vector<int32_t> mPartKeys;
        int32_t mBefore;
        int32_t mAfter;
    };
    const std::vector<Case> cases = {
        {{2, 0}, 2, 1},    {{0, 2}, 1, 2}, {{2, 2}, 2, 2}, {{0, 0}, 1, 1},
        {{2, 0, 2}, 2, 1}, {{0, 2}, 0, 0}, {{2}, 2, 2},    {{}, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mPartKeys.size() << " parts, mode " << c.mBefore);
        mPresets->mCurrentParts.clear();
        for (const int32_t key : c.mPartKeys)
        {
            JuceVelmoraLib::PresetDataId part;
            part.mInstrumentKey = key;
            mPresets->mCurrentParts.push_back(part);
        }
        mPresets->mPartMode = c.mBefore;
        mController->SetPresetLoadingFlag(true);
        EXPECT_NO_THROW(mController->RefreshPendingSlots(0, 4, {}));
        EXPECT_EQ(mPresets->mPartMode, c.mAfter);
        EXPECT_FALSE(mController->IsPresetLoadingFlagSet()) << "the load ended";
    }
}

// Without a part mode the end of a load builds a shown part GUI again from its file; a part GUI
// that was never shown stays unbuilt, a part mode leaves the shown one as it is, and a rebuild that
// fails is torn down and reported without stopping the end of the load.
TEST_F(PartGui, TheEndOfALoadWithoutAPartModeBuildsTheShownPartGuiAgain)
{
    Open();
    const std::string name = GetInstrumentNameFromKey(kPartKey, true);
    PreparePart(name);
    mController->OpenPartGUI(1);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mController->IsPartGuiOpening(); }));
    const auto mark = [&]
    { mController->GetUIBuilder(1)->GetComponent("Part Button")->getProperties().set("old", true); };
    const auto marked = [&]
    { return mController->GetUIBuilder(1)->GetComponent("Part Button")->getProperties().contains("old"); };
    mark();

    mPresets->mPartMode = 1;
    mController->RefreshPendingSlots(0, 4, {});
    ASSERT_NE(mController->GetUIBuilder(1), nullptr);
    EXPECT_TRUE(marked()) << "a part mode rebuilds nothing";

    mPresets->mPartMode = 0;
    mController->RefreshPendingSlots(0, 4, {});
    ASSERT_NE(mController->GetUIBuilder(1), nullptr);
    EXPECT_FALSE(marked()) << "built again";
    EXPECT_EQ(mController->GetSlot(1).mInstrumentUI, name);
    EXPECT_NE(Main("Slot 1 Toolbar_Specific").GetChild("Toolbar_Specific", false), nullptr);
    EXPECT_EQ(mController->GetUIBuilder(2), nullptr) << "part 2 was never shown";

    // A file that no longer reads: the part is torn down, and the load still ends.
    std::ofstream(mFolder.Path() / (name + "_gui.xml")) << "<rootnode><components x=";
    mController->SetPresetLoadingFlag(true);
    EXPECT_NO_THROW(mController->RefreshPendingSlots(0, 4, {}));
    EXPECT_FALSE(mController->IsPresetLoadingFlagSet());
    EXPECT_TRUE(mLog.Contains("Building gui failed for " + name));
    EXPECT_EQ(mController->GetUIBuilder(1), nullptr);
    EXPECT_EQ(mController->GetSlot(1).mInstrumentUI, "");
}
