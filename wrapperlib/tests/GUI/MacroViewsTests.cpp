// The parameter selector and the macro panel over a real mapping manager, headless with scripted
// menus.

#include "GUI/MacroContentPanel.h"
#include "GUI/ParamSelector.h"
#include "Macros/MappingTestSupport.h"
#include "VST3/ControllerTestSupport.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/Midi/AssignmentMenus.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/curves/BasicMultiPointEnvelopEditor.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/presets/Midi/ScriptedAssignmentMenus.h"

#include "basictools/CException.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

namespace Velmora::WrapperLib::Testing {
namespace {

using JuceVelmoraLib::BasicMultiPointEnvelopEditor;
using JuceVelmoraLib::Button;
using Velmora::Testing::ResourcesFolderScope;
using Velmora::Testing::TempFolder;

juce::MouseEvent MakeMouseEvent(juce::Component& ioComponent,
                                juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, inMods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &ioComponent, &ioComponent,
                            juce::Time(), {5.0f, 5.0f}, juce::Time(), 1, false);
}

using ScriptedMenus = Velmora::Testing::ScriptedAssignmentMenus;

class MacroViews : public ::testing::Test
{
protected:
    static constexpr size_t kMappings = 7;

    void SetUp() override
    {
        WriteFile(mFolder / "mapping.pref.xml", MappingFile());
        mKey = ReadInstrument(mFolder, Contents());
        for (uint32_t slot = 0; slot < 3; ++slot)
            mController.AddInstrument(slot, mKey);
        InitializeThreeSlots(mManager, &mPresetManager, mKey);
    }

    virtual std::string Contents() const { return MacroInstrumentContents(2, kMappings); }
    virtual std::string MappingFile() const { return DefaultMacrosMappingFile(); }

    ParamId Id(const std::string& inName, uint32_t inSlot = 0) const { return mController.Id(inName, inSlot); }

    DeclarativeUI::ISlider* Slider(DeclarativeUI::SmartComponent& ioParent, const std::string& inName)
    {
        // Bound by the panel later: a mapping of its own until then, as a slider without "param" needs.
        DeclarativeUI::ISliderAttribute attributes;
        attributes.mHasOwnMapping = true;
        auto sliderOwned =
            std::make_unique<DeclarativeUI::ISlider>(inName, attributes, &mParams, std::vector<uint32_t>{kNoParamId});
        auto* slider = sliderOwned.get();
        ioParent.AddSmartChild(std::move(sliderOwned));
        return slider;
    }

    // The panel's parts for inRows rows; inSkipMinOf leaves out that row's minimum knob.
    void BuildPanelParts(MacroContentPanel& ioPanel, size_t inRows, size_t inSkipMinOf = 0)
    {
        for (size_t n = 1; n <= inRows; ++n)
        {
            const std::string number = std::to_string(n);
            auto buttonOwned = std::make_unique<Button>("Macro Container " + number, true);
            auto* button = buttonOwned.get();
            ioPanel.AddSmartChild(std::move(buttonOwned));
            if (n != inSkipMinOf)
                Slider(*button, "Macro Min " + number + " Knob");
            Slider(*button, "Macro Max " + number + " Knob");
            Slider(ioPanel, "Macro Envelope " + number + " Macro View");
            ioPanel.AddSmartChild(
                std::make_unique<BasicMultiPointEnvelopEditor>("Macro Envelope " + number + " Editor", &mParams));
        }
        mMacroPanel.AddSmartChild(std::make_unique<Button>("Panel Macro Add Destination", true));
        mShared.GetComponents()["macroPanel"] = &mMacroPanel;
    }

    // JUCE for this test alone, made before its components: a menu's look would otherwise leave a
    // message manager to the tests after it.
    ScopedTestMessageThread mMessageThread;
    TempFolder mFolder{"macroviews"};
    ResourcesFolderScope mResources{mFolder.Path()};
    FakeMappingController mController;
    UndoPresetManager mPresetManager;
    ParamMappingMgr mManager{mController, mController, mController};
    uint32_t mKey = 0;
    Velmora::Testing::FakeParameterGenerator mParams;
    DeclarativeUI::SmartComponent mMacroPanel{"macroPanel"};
    DeclarativeUI::SShared mShared{nullptr, 0};
};

//--- The selector ------------------------------------------------------------------------------------------

TEST_F(MacroViews, TheSelectorsArrowSitsAtTheRightEdge)
{
    ParamSelector::SAttributes attributes;
    attributes.mArrowColour = juce::Colour(0xFFFFFFFFu);
    ParamSelector selector("sel", mManager, "Knob1", attributes);
    selector.setBounds(0, 0, 100, 20);
    selector.LayoutChildren();
    const juce::Rectangle<float> arrow = selector.GetArrowPath().getBounds();
    EXPECT_EQ(arrow, juce::Rectangle<float>(91.0f, 9.0f, 8.0f, 3.0f)) << "apex (95, 12)";
    EXPECT_TRUE(selector.GetArrowPath().contains(95.0f, 11.5f));

    // No arrow colour: no arrow.
    ParamSelector plain("plain", mManager, "Knob1", {});
    plain.setBounds(0, 0, 100, 20);
    plain.LayoutChildren();
    EXPECT_TRUE(plain.GetArrowPath().isEmpty());
}

TEST_F(MacroViews, WithPartOneDisplayedTheMenuOffersMainAndPartOneOnly)
{
    ScriptedMenus menus;
    ParamSelector selector("sel", mManager, "Knob1", {});
    selector.setBounds(0, 0, 100, 20);
    selector.mouseDown(MakeMouseEvent(selector));
    ASSERT_EQ(menus.mShown.size(), 1u);
    EXPECT_EQ(menus.LastItems().size(), 5u) << "Main, Part 1, Part 2, - and Assign";

    mController.SetFloat("MapControllerTab", 0.34f, ChangeSource::kController);
    ASSERT_EQ(mManager.GetDisplayedSlot(), 1u);
    selector.mouseDown(MakeMouseEvent(selector));
    const std::vector<std::string> top = menus.LastItems();
    ASSERT_GE(top.size(), 3u);
    // An empty sub-menu shows disabled ("!").
    EXPECT_EQ(top[0], "Main>2");
    EXPECT_NE(top[1].find("Part 1>"), std::string::npos) << top[1];
    EXPECT_EQ(top[2], "-");
    EXPECT_EQ(std::count_if(top.begin(), top.end(),
                            [](const std::string& inText) { return inText.find("Part 2") != std::string::npos; }),
              0);
}

TEST_F(MacroViews, ChoosingADestinationPointsTheMappingAndMinusResetsIt)
{
    ScriptedMenus menus;
    ParamSelector selector("sel", mManager, "Knob1", {});
    selector.setBounds(0, 0, 100, 20);
    menus.mAnswer = 1;
    selector.mouseDown(MakeMouseEvent(selector));
    EXPECT_EQ(selector.GetText(), "Cutoff");

    menus.mAnswer = -1;
    selector.mouseDown(MakeMouseEvent(selector));
    EXPECT_EQ(selector.GetText(), "-");
    selector.mouseDown(MakeMouseEvent(selector));
    const std::vector<std::string> items = menus.LastItems();
    EXPECT_NE(std::find(items.begin(), items.end(), "*-"), items.end()) << "the current text ticks its item";

    // A disabled selector takes no click.
    selector.setEnabled(false);
    selector.mouseDown(MakeMouseEvent(selector));
    EXPECT_EQ(menus.mShown.size(), 3u);
}

// The menu's window hangs on the desktop, not under the selector: it must be handed the selector's
// look, or it shows JUCE's default one.
TEST_F(MacroViews, TheMenuOpensInTheSelectorsLook)
{
    Velmora::Testing::DesktopLock desktopLock; // before any window, let go after them
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    juce::LookAndFeel_V4 look;
    ParamSelector selector("sel", mManager, "Knob1", {});
    selector.setLookAndFeel(&look);
    selector.setBounds(0, 0, 100, 20);
    selector.addToDesktop(0);
    selector.setVisible(true);
    selector.mouseDown(MakeMouseEvent(selector));
    juce::Component* window = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (juce::Component* shown = juce::Desktop::getInstance().getComponent(i); shown->getName() == "menu")
            window = shown;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(&window->getLookAndFeel(), &look);
    juce::PopupMenu::dismissAllActiveMenus();
    Velmora::Testing::RunPostedMessages();
    selector.removeFromDesktop();
    selector.setLookAndFeel(nullptr);
}

// Macros with more mappings than a preset's usual few.
class MacroViewsLongMacros : public MacroViews
{
protected:
    std::string Contents() const override { return MacroInstrumentContents(2, 40); }
};

// The manager's updates reach the widgets the GUI connects to the selector: whether it shows a
// destination, and whether its macro drives anything at all.
TEST_F(MacroViewsLongMacros, TheSelectorPassesTheManagersUpdatesToItsConnectedWidgets)
{
    const ParamId macro = Id("Macro 2");
    ParamSelector::SAttributes attributes;
    attributes.mMappingIndex = 1;
    ParamSelector selector("sel", mManager, "Macro 2", attributes);
    const std::vector<IMappedSelector*>& recorded = mManager.GetMappingSet(0).mappedSelectors.at(macro);
    ASSERT_NE(std::find(recorded.begin(), recorded.end(), &selector), recorded.end());
    Velmora::Testing::SignalRecorder signals;
    signals.Connect(selector, "SetParamDefined");
    signals.Connect(selector, "SetAssociatedMacroDefined");
    struct Step
    {
        const char* mName;
        int64_t mIndex;
        const char* mTarget; // nullptr: none
        const char* mText;
        std::vector<std::string> mSeen;
    };
    const Step steps[] = {
        {"its own mapping points", 1, "Resonance", "Resonance", {"SetParamDefined 1"}},
        {"another mapping of the macro points", 0, "Cutoff", "Resonance", {}},
        {"its own mapping is cleared", 1, nullptr, "", {"SetParamDefined 0", "SetAssociatedMacroDefined 1"}},
        {"the macro's last mapping is cleared", 0, nullptr, "", {"SetAssociatedMacroDefined 0"}},
        {"a mapping past the thirty-second points", 35, "Cutoff", "", {}},
        {"then another mapping is cleared", 2, nullptr, "", {"SetAssociatedMacroDefined 1"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mName);
        signals.mSeen.clear();
        ASSERT_TRUE(mManager.SetMappedParameterModel(macro, step.mTarget ? Id(step.mTarget) : kNoParamId, step.mIndex));
        EXPECT_EQ(selector.GetText(), step.mText);
        EXPECT_EQ(signals.mSeen, step.mSeen);
    }
}

//--- The macro panel -----------------------------------------------------------------------------------------

TEST_F(MacroViews, AMissingMinimumKnobNamesTheMemberAfterTheRowsBefore)
{
    MacroContentPanel panel("panel", mManager);
    BuildPanelParts(panel, kMappings, 3);
    try
    {
        panel.InitAfterAllGUILoaded(mShared);
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(error.GetText(), "Error in MacroContentPanel mMinSlider");
        EXPECT_EQ(error.GetLocation(), "wrapperlib/src/Macros/MacroContentPanel");
        EXPECT_EQ(error.GetLine(), 87);
    }
    EXPECT_EQ(panel.GetRows().size(), 3u) << "rows 1 and 2 built, row 3 started";
    EXPECT_FALSE(panel.IsInitialised());

    // Without "macroPanel" among the named components.
    MacroContentPanel other("other", mManager);
    BuildPanelParts(other, kMappings);
    mShared.GetComponents().erase("macroPanel");
    try
    {
        other.InitAfterAllGUILoaded(mShared);
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(error.GetText(), "Error in MacroContentPanel parent");
        EXPECT_EQ(error.GetLine(), 103);
    }
}

// The toolbar's macro slider is enabled while its macro's family holds a destination (as the mapping
// parameters' values say) or "MIDI Assign" is above 0.
TEST_F(MacroViews, AMacrosSliderIsEnabledByItsMappingsOrByMidiAssign)
{
    MacroContentPanel panel("panel", mManager);
    BuildPanelParts(panel, kMappings);
    DeclarativeUI::ISlider* toolbar = Slider(mMacroPanel, "Toolbar_Macros 1 Slider");
    mShared.GetComponents()["Toolbar_Macros 1 Slider"] = toolbar;
    panel.InitAfterAllGUILoaded(mShared);
    ASSERT_TRUE(panel.IsInitialised());
    const struct
    {
        const char* mWhat;
        int32_t mTarget;
        float mMidiAssign;
        bool mEnabled;
    } cases[] = {
        {"nothing mapped", -1, 0.0f, false},
        {"a destination", static_cast<int32_t>(Id("Resonance")), 0.0f, true},
        {"MIDI Assign above 0", -1, 0.25f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        mController.SetTarget("Macro1_Mapped2", c.mTarget);
        mController.SetFloat("MIDI Assign", c.mMidiAssign, ChangeSource::kController);
        panel.UpdateMacroControlsEnabled();
        EXPECT_EQ(toolbar->isEnabled(), c.mEnabled);
    }
}

TEST_F(MacroViews, RowsShowTheDestinationsWithTheirPartPrefix)
{
    MacroContentPanel panel("panel", mManager);
    BuildPanelParts(panel, kMappings);
    panel.InitAfterAllGUILoaded(mShared);
    ASSERT_TRUE(panel.IsInitialised());
    ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Macro 1"), Id("Resonance"), 0));
    ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Macro 1"), Id("Cutoff", 2), 1));
    panel.Refresh();
    EXPECT_EQ(panel.GetRows()[0].mButton->GetText(), "Resonance");
    EXPECT_EQ(panel.GetRows()[1].mButton->GetText(), "Cutoff") << "a single preset has no prefix";
    EXPECT_FALSE(panel.GetRows()[2].mButton->isVisible()) << "no destination";
    EXPECT_EQ(panel.GetRows().size(), kMappings);
    // The rows' knobs and the envelope follow the mapping.
    EXPECT_EQ(panel.GetRows()[0].mMinSlider->GetParamIdFromIdx(0), Id("Min1_0"));
    EXPECT_EQ(panel.GetRows()[1].mMacroEnv->GetParamIdFromIdx(0), Id("EnvX1_1"));
    EXPECT_EQ(panel.GetRows()[1].mMacroEnv->GetParamIdFromIdx(2), Id("EnvCount1_1"));

    JuceVelmoraLib::PresetDataId& preset = mPresetManager.mCurrentPresetId;
    preset.mMode = 1;
    preset.mInstrumentKey = 60;
    preset.SetInstrumentPart1(mKey);
    preset.SetInstrumentPart2(mKey);
    panel.Refresh();
    EXPECT_EQ(panel.GetRows()[1].mButton->GetText(), "P2 Cutoff");
    EXPECT_EQ(panel.GetRows()[0].mButton->GetText(), "Resonance") << "slot 0 never has a prefix";

    // A destination beyond the slots is logged and still takes its slot's prefix.
    Velmora::Testing::LogCapture log;
    mController.SetTarget("Macro1_Mapped1", 3000005);
    panel.Refresh();
    EXPECT_TRUE(log.Contains("out of range param id 3000005. Deduced slot id :3"));
    EXPECT_EQ(panel.GetRows()[1].mButton->GetText().rfind("P3 ", 0), 0u) << panel.GetRows()[1].mButton->GetText();
}

// "Delete" from a row's menu removes that row's mapping alone when the row is not selected, and
// says so in the GUI's informational log.
TEST_F(MacroViews, TheRowMenusDeleteRemovesItsMappingAndSaysSo)
{
    MacroContentPanel panel("panel", mManager);
    BuildPanelParts(panel, kMappings);
    panel.InitAfterAllGUILoaded(mShared);
    ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Macro 1"), Id("Resonance"), 0));
    ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Macro 1"), Id("Cutoff"), 1));
    panel.Refresh();
    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kInfo);
    panel.ApplyRowMenuItem(1, 1);
    EXPECT_TRUE(log.Contains("Right-Click - Delete Mapping 2"));
    EXPECT_EQ(mController.Target("Macro1_Mapped1"), -1);
    EXPECT_EQ(mController.Target("Macro1_Mapped0"), static_cast<int32_t>(Id("Resonance"))) << "only its own row";
}

TEST_F(MacroViews, ShiftClickExtendsTheSelectionFromTheAnchor)
{
    MacroContentPanel panel("panel", mManager);
    BuildPanelParts(panel, kMappings);
    panel.InitAfterAllGUILoaded(mShared);
    const std::vector<MacroDestinationRow>& rows = panel.GetRows();
    auto click = [&](size_t inRow, juce::ModifierKeys inMods)
    {
        // A toggle button flips before its listeners hear of the click.
        if (!inMods.isShiftDown())
            rows[inRow].mButton->SetToggled(!rows[inRow].mButton->IsToggled());
        panel.onSmartComponentClicked(rows[inRow].mButton, MakeMouseEvent(*rows[inRow].mButton, inMods));
    };
    auto toggled = [&]
    {
        std::string states;
        for (const MacroDestinationRow& row : rows)
            states += row.mButton->IsToggled() ? '1' : '0';
        return states;
    };
    click(3, {});
    EXPECT_EQ(toggled(), "0001000");
    EXPECT_EQ(panel.GetAnchorRow(), 3);
    click(6, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(toggled(), "0001111") << "rows from the anchor to the clicked one";
    click(4, juce::ModifierKeys::commandModifier);
    EXPECT_EQ(toggled(), "0001011") << "Command toggles one row";
    click(1, {});
    EXPECT_EQ(toggled(), "0100000") << "a plain click keeps its own row only";
}

} // namespace
} // namespace Velmora::WrapperLib::Testing

namespace Velmora::WrapperLib::Testing {
namespace {

// A deleted part empties the rows; the parts that remain still reach the panel, so the
// add-destination button goes on switching assign mode, and a row button finds no row.
TEST_F(MacroViews, ADeletedPartEmptiesTheRowsAndTheAddDestinationButtonStillWorks)
{
    auto panel = std::make_unique<MacroContentPanel>("panel", mManager);
    BuildPanelParts(*panel, kMappings);
    panel->InitAfterAllGUILoaded(mShared);
    ASSERT_EQ(panel->GetRows().size(), kMappings);
    Button* second = panel->GetRows()[1].mButton;
    auto* add = dynamic_cast<Button*>(mMacroPanel.GetChild("Panel Macro Add Destination", true));
    ASSERT_NE(add, nullptr);
    panel->DeleteChildEntry(panel->GetRows()[0].mButton);
    EXPECT_TRUE(panel->GetRows().empty());
    EXPECT_EQ(add->GetListeners().count(panel.get()), 1u);
    second->SetToggled(true);
    panel->onSmartComponentClicked(second, MakeMouseEvent(*second));
    EXPECT_EQ(mManager.ReadPublishedAssignTarget(), kNoParamId) << "no row: nothing published";
    Velmora::Testing::SignalRecorder signals;
    signals.Connect(*panel, "OpenEditViewPanel");
    panel->onSmartComponentClicked(add, MakeMouseEvent(*add));
    EXPECT_EQ(signals.mSeen, std::vector<std::string>{"OpenEditViewPanel 0"}) << "assign mode entered";
    // The panel gone first: nothing reaches it any more.
    panel.reset();
    EXPECT_EQ(mManager.GetMacroPanel(), nullptr);
    EXPECT_TRUE(add->GetListeners().empty());
}

} // namespace
} // namespace Velmora::WrapperLib::Testing

namespace Velmora::WrapperLib::Testing {
namespace {

TEST_F(MacroViews, OnlyAMacrosOwnSelectorOpensItsEditingView)
{
    struct Panel : NeutralMacroPanelView
    {
        void OpenEditViewPanel(int inSlot) override { mCalls.push_back("edit " + std::to_string(inSlot)); }
        void OpenMacroPanel() override { mCalls.push_back("open"); }
        std::vector<std::string> mCalls;
    } panel;
    mManager.SetMacroPanel(&panel);
    ScriptedMenus menus;
    ParamSelector::SAttributes attributes;
    ParamSelector own("own", mManager, "Macro 2", attributes);
    own.setBounds(0, 0, 100, 20);
    own.mouseDown(MakeMouseEvent(own));
    EXPECT_TRUE(menus.mShown.empty()) << "no menu for the macro itself";
    EXPECT_EQ(panel.mCalls, (std::vector<std::string>{"edit 0", "open"}));
    EXPECT_EQ(mManager.GetEditedMacroIndex(), std::optional<size_t>(1));

    attributes.mMappingIndex = 2;
    ParamSelector mapping("mapping", mManager, "Macro 2", attributes);
    mapping.setBounds(0, 0, 100, 20);
    mapping.mouseDown(MakeMouseEvent(mapping));
    EXPECT_EQ(menus.mShown.size(), 1u) << "a mapping's selector never takes the shortcut";
    mManager.SetMacroPanel(nullptr);
}

} // namespace
} // namespace Velmora::WrapperLib::Testing

namespace Velmora::WrapperLib::Testing {
namespace {

class MacroViewsAssignMode : public MacroViews
{
protected:
    std::string Contents() const override { return AssignModeInstrumentContents(2); }
    std::string MappingFile() const override { return AssignModeMappingFile(); }
};

// A selector's click while assign mode is on ends the mode; the panel is asked to close unless a
// plain parameter waits as the target, or the click takes the macro shortcut.
TEST_F(MacroViewsAssignMode, AClickEndsAssignModeAndTellsThePanelWhatToShow)
{
    MacroContentPanel panel("panel", mManager);
    ASSERT_EQ(mManager.GetMacroPanel(), &panel);
    Velmora::Testing::SignalRecorder signals;
    for (const char* name : {"OpenEditViewPanel", "OpenMacroPanel", "CloseMacroPanel"})
        signals.Connect(panel, name);
    ScriptedMenus menus;
    struct Case
    {
        const char* mName;
        const char* mParam;
        const char* mTarget; // nullptr: none
        std::vector<std::string> mSeen;
        bool mMenu;
    };
    const Case cases[] = {
        {"no target", "Knob1", nullptr, {"CloseMacroPanel"}, true},
        {"a macro as the target", "Knob1", "Macro 1", {"CloseMacroPanel"}, true},
        {"a parameter as the target", "Knob1", "Cutoff", {}, false},
        {"a macro's own selector", "Macro 2", nullptr, {"OpenEditViewPanel 0", "OpenMacroPanel"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ParamSelector selector("sel", mManager, c.mParam, {});
        selector.setBounds(0, 0, 100, 20);
        mManager.SetAssignMode(true);
        ASSERT_TRUE(mManager.IsAssignMode());
        mManager.SetAssignTarget(c.mTarget ? Id(c.mTarget) : kNoParamId);
        signals.mSeen.clear();
        const size_t shown = menus.mShown.size();
        selector.mouseDown(MakeMouseEvent(selector));
        EXPECT_FALSE(mManager.IsAssignMode());
        EXPECT_EQ(signals.mSeen, c.mSeen);
        EXPECT_EQ(menus.mShown.size() - shown, c.mMenu ? 1u : 0u);
    }
}

} // namespace
} // namespace Velmora::WrapperLib::Testing
