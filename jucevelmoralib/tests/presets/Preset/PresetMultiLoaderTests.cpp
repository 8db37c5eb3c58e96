// The multi-part loader built from its tag: groups of singles holding the same preset, what it tells
// the GUI about the current group, and loads into a whole group as one undo step.

#include "jucevelmoralib/src/presets/Preset/PresetMultiLoaderComponent.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/presets/Preset/PresetLoaderComponent.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/presets/Preset/PresetPickerTestSupport.h"
#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"
#include "jucevelmoralib/tests/widgets/SavePopupTestSupport.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

namespace Velmora::JuceVelmoraLib::Testing {
namespace {

// Two parameters per voice, "Voice<n>_Cutoff" and "Voice<n>_Gain", each holding a tenth of its id;
// writes are noted by name.
class VoiceWrapper : public IPresetParamWrapper
{
public:
    explicit VoiceWrapper(std::vector<std::string>& ioApplied) : mApplied(ioApplied) {}
    void ApplyParamFromPreset(const PresetData&, uint32_t inId) override { mApplied.push_back(GetParamName(inId)); }
    void StoreParamInPreset(PresetData& ioPreset, uint32_t inId) override
    {
        ioPreset.mFloatValues[GetParamName(inId)] = static_cast<float>(inId) / 10.0f;
    }
    std::string GetParamDisplayName(uint32_t inId) const override { return GetParamName(inId); }
    std::string GetParamName(uint32_t inId) const override
    {
        return "Voice" + std::to_string(inId / 2) + (inId % 2 == 0 ? "_Cutoff" : "_Gain");
    }
    int32_t GetParamGroup(uint32_t) const override { return 0; }
    std::vector<uint32_t> GetParamIds(uint32_t, int32_t) const override { return {0, 1, 2, 3, 4, 5, 6, 7}; }
    std::string GetInstrumentVersion(int32_t) const override { return "2.0"; }

private:
    std::vector<std::string>& mApplied;
};

// Writes are noted with the value the preset gives them.
class ValueWrapper : public VoiceWrapper
{
public:
    explicit ValueWrapper(std::vector<std::string>& ioApplied) : VoiceWrapper(ioApplied), mWrites(ioApplied) {}
    void ApplyParamFromPreset(const PresetData& inPreset, uint32_t inId) override
    {
        const auto value = inPreset.mFloatValues.find(GetParamName(inId));
        std::ostringstream text;
        text << GetParamName(inId) << "=" << (value != inPreset.mFloatValues.end() ? value->second : -1.0f);
        mWrites.push_back(text.str());
    }

private:
    std::vector<std::string>& mWrites;
};

class GroupManager : public IPresetManager
{
public:
    void SetPresetLoading(bool inLoading, int, const std::function<void()>&) override
    {
        mLoadingChanges.push_back(inLoading);
    }
    bool LoadPresetPartIntoSlot(IPresetParamWrapper&, int inSource, int inDestination, int, int) override
    {
        mLoads.push_back("part " + std::to_string(inSource) + " -> " + std::to_string(inDestination));
        return true;
    }
    std::vector<bool> mLoadingChanges;
    bool LoadSinglePresetIntoSlot(const PresetDataId& inId, int inPart, int inChild) override
    {
        mLoads.push_back(inId.mName + " " + std::to_string(inPart) + " -> " + std::to_string(inChild));
        return !mReadsPresets || IPresetManager::LoadSinglePresetIntoSlot(inId, inPart, inChild);
    }
    // Loads read the preset from its file, as the plug-in's do.
    bool mReadsPresets = false;
    IUndoSystem* GetUndoSystem() override { return &mUndo; }
    std::vector<std::string> mLoads;
    Velmora::Testing::FakeUndoRecorder mUndo;
};

PresetDataId Named(const std::string& inName)
{
    PresetDataId id(inName, "Mine", 0);
    id.mInstrumentKey = 13;
    return id;
}

class PresetMultiLoaderTest : public ::testing::Test
{
protected:
    PresetMultiLoaderTest() { root.setSize(300, 400); }

    // Four singles; the group label of single labelLess is left out (0: none left out).
    PresetMultiLoaderComponent& Build(int inLabelLess = 0, int inCount = 4, const std::string& inAttributes = "",
                                      const std::string& inMoreChildren = "")
    {
        std::string xml = R"(<presetmultiloader title="Multi" x="0" y="0" w="300" h=")" +
                          std::to_string(20 * (inCount + 1)) + R"(" nb-child=")" + std::to_string(inCount) + "\" " +
                          inAttributes + ">";
        for (int n = 1; n <= inCount; ++n)
        {
            const std::string y = std::to_string(n * 20);
            xml += R"(<presetloader title="PresetMultiLoader_Preset_Single)" + std::to_string(n) + R"(" x="0" y=")" +
                   y + R"(" w="80" h="12"/>)";
            if (n != inLabelLess)
                xml += R"(<label title="PresetMultiLoader_SC_Group)" + std::to_string(n) + R"(" x="90" y=")" + y +
                       R"(" w="20" h="12"/>)";
        }
        xml += inMoreChildren + "</presetmultiloader>" + SavePopupXml();
        Velmora::Testing::BuildUnder(builder, root, documents, xml);
        auto* multi = dynamic_cast<PresetMultiLoaderComponent*>(builder.GetComponent("Multi"));
        EXPECT_NE(multi, nullptr);
        return *multi;
    }
    void SetParts(const std::vector<std::string>& inNames)
    {
        manager.mCurrentPresetId = Named("Layers");
        manager.mCurrentPresetId.mMode = 1;
        manager.mCurrentParts.clear();
        for (const std::string& name : inNames)
            manager.mCurrentParts.push_back(Named(name));
    }
    // Four voices over a preset library of its own in a temporary folder, holding instrument 13, with a
    // save button on the third voice; each voice's sound is the wrapper's values.
    PresetMultiLoaderComponent& BuildSavingTheThirdVoice(const std::string& inFolderName)
    {
        libraryFolder.emplace(inFolderName);
        auto controller = std::make_unique<PresetBrowserController>((*libraryFolder / "db.db3").string(), &manager,
                                                                    std::vector<std::string>{"Tessary V2"});
        PresetBrowserController& browser = *controller;
        manager.SetPresetBrowserController(std::move(controller));
        browser.Initialize(false, false, false);
        browser.GetModel()->UpsertInstrument(13);
        SetParts({"A", "B", "A", "C"});
        manager.SetPresetParamWrapper(std::make_unique<VoiceWrapper>(voiceWrites));
        return Build(0, 4, "",
                     R"(<ibutton title="PresetMultiLoader_Button_save3" x="120" y="60" w="20" h="12" text="S"/>)");
    }
    static std::vector<std::string> Labels(const PresetMultiLoaderComponent& inMulti)
    {
        std::vector<std::string> labels;
        for (const auto& single : inMulti.GetSingles())
            labels.push_back(single.mGroupLabel != nullptr ? single.mGroupLabel->GetNormalDrawable().GetText() : "-");
        return labels;
    }

    // Before the manager, whose browser and wrapper use them until it goes.
    std::optional<Velmora::Testing::TempFolder> libraryFolder;
    std::vector<std::string> voiceWrites;
    GroupManager manager;
    Velmora::Testing::FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root{"root"};
    Velmora::Testing::PopupBuilder builder{manager, midi, &root, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    Velmora::Testing::SignalRecorder recorder;
};

TEST_F(PresetMultiLoaderTest, SinglesHoldingOnePresetFormOneGroup)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build();
    EXPECT_EQ(Labels(multi), (std::vector<std::string>{"1", "2", "1", "3"}));
    EXPECT_EQ(multi.GetCurrentGroup(), 0);

    std::vector<std::pair<int, int>> states;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(multi.GetSignal("Children_State_Changed", info));
    boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.value)
        ->connect([&](int inIndex, int inState) { states.emplace_back(inIndex, inState); });
    recorder.Connect(multi, "CurrentGroupChanged_Id");
    recorder.Connect(multi, "CurrentGroupChanged_PresetName");
    multi.OnCurrentPresetChanged();
    EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 1}, {3, 0}}));
    EXPECT_EQ(recorder.mSeen,
              (std::vector<std::string>{"CurrentGroupChanged_PresetName A", "CurrentGroupChanged_Id 1"}));
}

TEST_F(PresetMultiLoaderTest, ASingleWithoutGroupLabelHasAGroupOfItsOwn)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build(3);
    std::vector<int> groups;
    for (const auto& single : multi.GetSingles())
        groups.push_back(single.mGroupId);
    EXPECT_EQ(groups, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(PresetMultiLoaderTest, ASinglePresetPutsEverySingleInGroupOne)
{
    manager.mCurrentPresetId = Named("Solo");
    PresetMultiLoaderComponent& multi = Build();
    EXPECT_EQ(Labels(multi), (std::vector<std::string>{"1", "1", "1", "1"}));
    for (const auto& single : multi.GetSingles())
    {
        EXPECT_FALSE(single.mLoader->isEnabled()) << "no part list: nothing to pick";
        EXPECT_FALSE(single.mGroupLabel->isVisible());
        EXPECT_EQ(single.mPresetId.mName, "Solo");
    }
}

TEST_F(PresetMultiLoaderTest, AGroupLoadIsOneStepOverEverySingleOfTheGroup)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build();
    PresetLoaderComponent& third = *multi.GetSingles()[2].mLoader;
    third.mPopupMenu.mSelectedPresetId = Named("X");
    third.mPopupMenu.mSelectedPart = 0;
    third.SetSelection(Named("X"), true);
    EXPECT_EQ(manager.mLoads, (std::vector<std::string>{"X 0 -> 0", "X 0 -> 2"}));
    EXPECT_EQ(manager.mUndo.mCalls, (std::vector<std::string>{"begin Group 1 Load : X 1", "end 0"}));
    EXPECT_EQ(manager.mCurrentParts[0].mName, "X");
    EXPECT_EQ(manager.mCurrentParts[1].mName, "B");
    EXPECT_EQ(manager.mCurrentParts[2].mName, "X");
    EXPECT_TRUE(manager.IsPresetModified());

    // A whole multi-part preset from the filter rows cannot go into one part.
    PresetDataId whole = Named("Whole");
    whole.mMode = 1;
    third.mPopupMenu.mSelectedPart = -1;
    third.SetSelection(whole, true);
    EXPECT_EQ(manager.mLoads.size(), 2u);
}

TEST_F(PresetMultiLoaderTest, GroupsAreSteppedOverAndWrapAround)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build();
    const std::pair<int, int> steps[] = {{1, 1}, {1, 2}, {1, 0}, {-1, 2}, {-1, 1}, {0, 1}};
    for (const auto& [direction, group] : steps)
    {
        multi.ChangeCurrentGroup(direction);
        EXPECT_EQ(multi.GetCurrentGroup(), group) << direction;
    }
}

// The voices' on/off buttons, clicked: the group being edited is one with a voice switched on, and a
// group stays editable while any of its voices is on.
TEST_F(PresetMultiLoaderTest, TheEditedGroupIsOneWithAVoiceSwitchedOn)
{
    SetParts({"A", "B", "A", "C"});
    std::string toggles;
    for (int n = 1; n <= 4; ++n)
        toggles += R"(<ibutton title="PresetMultiLoader_Button_Single)" + std::to_string(n) + R"(" x="120" y=")" +
                   std::to_string(n * 20) + R"(" w="20" h="12"/>)";
    PresetMultiLoaderComponent& multi = Build(0, 4, "", toggles);
    std::vector<std::pair<int, int>> states;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(multi.GetSignal("Children_State_Changed", info));
    boost::any_cast<boost::signals2::signal<void(int, int)>*>(info.value)
        ->connect([&](int inIndex, int inState) { states.emplace_back(inIndex, inState); });
    recorder.Connect(multi, "CurrentGroupChanged_Id");
    for (const auto& single : multi.GetSingles())
        ASSERT_NE(single.mSingleButton, nullptr);
    const auto click = [&](int inSingle)
    {
        PopupClicks::Click(*multi.GetSingles()[static_cast<size_t>(inSingle)].mSingleButton);
        return recorder.mSeen.empty() ? std::string() : recorder.mSeen.back();
    };
    struct Step
    {
        int single;
        const char* shown;
        const char* what;
    };
    const Step steps[] = {
        {1, "CurrentGroupChanged_Id 2", "the only group with a voice on"},
        {2, "CurrentGroupChanged_Id 2", "the edited group is still on"},
        {1, "CurrentGroupChanged_Id 1", "on through its second voice, past the end"},
    };
    for (const Step& step : steps)
        EXPECT_EQ(click(step.single), step.shown) << step.what;
    EXPECT_EQ(multi.GetCurrentGroup(), 0);
    states.erase(states.begin(), states.end() - 4);
    EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 1}, {3, 0}}));
}

TEST_F(PresetMultiLoaderTest, SteppingMovesAlongTheLoadersRowsAndOverMultiPartPresetsWhole)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build();
    PresetPopupMenu& menu = multi.GetSingles()[1].mLoader->mPopupMenu;
    PresetDataId layers = Named("Layers");
    layers.mMode = 1;
    menu.mRows = {{Named("A"), 0}, {Named("B"), 0}};
    for (int part = 0; part < 12; ++part)
        menu.mRows.push_back({layers, part});
    menu.mRows.push_back({Named("D"), 0});
    menu.mMode = 0;
    menu.mInstrumentKey = 13;

    const auto step = [&](bool inNext) { multi.StepSingle(1, inNext); };
    step(true);
    EXPECT_EQ(manager.mLoads.back(), "Layers 0 -> 1");
    step(true);
    EXPECT_EQ(manager.mLoads.back(), "D 0 -> 1") << "the twelve parts count as one preset";
    step(true);
    EXPECT_EQ(manager.mLoads.size(), 2u) << "the last row has no next";
    step(false);
    EXPECT_EQ(manager.mLoads.back(), "Layers 0 -> 1") << "a multi-part preset is left backwards from its last part";
}

TEST_F(PresetMultiLoaderTest, MissingPartsFailTheBuild)
{
    EXPECT_EQ(Velmora::Testing::ErrorTextOf(
                  [&]
                  {
                      Velmora::Testing::BuildUnder(
                          builder, root, documents,
                          R"(<presetmultiloader title="M" x="0" y="0" w="10" h="10" nb-child="1"/>)" + SavePopupXml());
                  }),
              "The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single1");
    EXPECT_EQ(Velmora::Testing::ErrorTextOf(
                  [&]
                  {
                      Velmora::Testing::BuildUnder(builder, root, documents,
                                                   R"(<presetmultiloader title="N" x="0" y="0" w="10" h="10"/>)");
                  }),
              "Attribute (nb-child) required not defined");
}

// Reset buttons need the shared message popup: a skin without one, or with another widget of its
// name, is told which loader needs it and why.
TEST_F(PresetMultiLoaderTest, ResetButtonsWithoutAMessagePopupFailTheBuild)
{
    // One GUI per case: its loader is what is built afresh.
    const std::string loader = R"( x="0" y="0" w="100" h="20" nb-child="1">)"
                               R"(<presetloader title="PresetMultiLoader_Preset_Single1" x="0" y="0" w="80" h="12"/>)"
                               R"(<ibutton title="PresetMultiLoader_Button_reset1" x="80" y="0" w="20" h="12"/>)"
                               R"(</presetmultiloader>)";
    const std::pair<std::string, std::string> cases[] = {
        {"", "[PresetMultiLoaderComponent] Mandatory component MessagePopup not found. Required if you have Reset "
             "buttons."},
        {R"(<label title="MessagePopup" x="0" y="0" w="10" h="10"/>)",
         "[PresetMultiLoaderComponent] Mandatory component MessagePopup has wrong type. Required if you have Reset "
         "buttons."},
    };
    for (const auto& [shared, text] : cases)
    {
        const std::string xml = loader + shared + SavePopupXml("", false);
        Velmora::Testing::PopupBuilder fresh{manager, midi, &root, 0};
        DeclarativeUI::SmartComponent under("under");
        under.setSize(300, 400);
        EXPECT_EQ(
            Velmora::Testing::ErrorTextOf(
                [&] { Velmora::Testing::BuildUnder(fresh, under, documents, "<presetmultiloader title=\"M\"" + xml); }),
            text);
    }
}

// The singles' word and the reset preset's name are read as written: a text constant's name stays.
TEST_F(PresetMultiLoaderTest, ItsTextsAreReadAsWritten)
{
    builder.GetShared().GetStringConstants()["VOICE"] = "voice";
    builder.GetShared().GetStringConstants()["INIT"] = "Init";
    const PresetMultiLoaderComponent& multi = Build(0, 4, R"(single-type="VOICE" reset-preset-name="INIT")");
    EXPECT_EQ(multi.mSingleType, "VOICE");
    EXPECT_EQ(multi.mResetPresetName, "INIT");
}

TEST_F(PresetMultiLoaderTest, MovesToNewGroupsKeepOnlyTheLastSuffix)
{
    SetParts(std::vector<std::string>(12, "A"));
    std::vector<std::string> applied;
    manager.SetPresetParamWrapper(std::make_unique<VoiceWrapper>(applied));
    PresetMultiLoaderComponent& multi = Build(0, 12);
    multi.AssignGroupId(0, 10);
    EXPECT_EQ(multi.GetSingles()[0].mPresetId.mName, "A (10)");
    EXPECT_TRUE(multi.GetSingles()[0].mRenamed);
    multi.AssignGroupId(1, 10);
    ASSERT_EQ(multi.GetSingles()[1].mPresetId.mName, "A (10)") << "joins the group and its preset";
    multi.AssignGroupId(0, 11);
    EXPECT_EQ(multi.GetSingles()[0].mPresetId.mName, "A (11)") << "the five-character suffix goes whole";
    EXPECT_EQ(manager.mCurrentParts[0].mName, "A (11)");

    // A name the user changed meanwhile loses nothing.
    multi.SetSingleName("Mine", 0);
    manager.mCurrentParts[1].mName = "Mine";
    multi.OnCurrentPresetChanged();
    ASSERT_EQ(multi.GetSingles()[0].mPresetId.mName, "Mine");
    multi.AssignGroupId(0, 9);
    EXPECT_EQ(multi.GetSingles()[0].mPresetId.mName, "Mine (9)");
}

TEST_F(PresetMultiLoaderTest, ADismissedGroupMenuRecordsNothing)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build();
    JuceVelmoraLib::MenuPickRunner previous;
    std::function<void(int)> pick;
    std::string shown;
    previous = JuceVelmoraLib::SetMenuPickRunner(
        [&](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
        {
            shown = Describe(inMenu);
            pick = std::move(inDone);
        });
    PopupClicks::Click(*multi.GetSingles()[1].mGroupLabel);
    JuceVelmoraLib::SetMenuPickRunner(std::move(previous));
    EXPECT_EQ(shown, "0:Assign To 1:G1: A 2:G2: B 3:G3: C - 4:Create New group");
    ASSERT_TRUE(pick);
    pick(0);
    EXPECT_TRUE(manager.mUndo.mCalls.empty());
    multi.AssignGroupId(1, 1);
    EXPECT_TRUE(manager.mUndo.mCalls.empty()) << "the group it is in already";
    EXPECT_EQ(multi.GetSingles()[1].mGroupId, 1);
}

// The item of the toolkit's own menu window under the root that shows the text.
juce::Component* MenuItemShowing(juce::Component& inRoot, const juce::String& inText)
{
    std::function<juce::Component*(juce::Component&)> find = [&](juce::Component& inParent) -> juce::Component*
    {
        for (juce::Component* child : inParent.getChildren())
        {
            if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == inText)
                return child;
            if (juce::Component* found = find(*child))
                return found;
        }
        return nullptr;
    };
    for (juce::Component* child : inRoot.getChildren())
        if (child->getName() == "menu")
            return find(*child);
    return nullptr;
}

// Every group id in use (each voice alone in its group): "Create New group" is still a pick of the
// toolkit's menu, and it keeps the voice apart from the group whose preset it shares, through the
// next refresh and back through the undo.
TEST_F(PresetMultiLoaderTest, CreateNewGroupIsPickedWithEveryGroupInUse)
{
    Velmora::Testing::DesktopLock lock;
    SetParts({"A", "B", "C", "D"});
    PresetMultiLoaderComponent& multi = Build();
    PresetLoaderComponent& second = *multi.GetSingles()[1].mLoader;
    second.mPopupMenu.mSelectedPresetId = Named("A");
    second.mPopupMenu.mSelectedPart = 0;
    second.SetSelection(Named("A"), true);
    ASSERT_EQ(Labels(multi), (std::vector<std::string>{"1", "2", "3", "4"}));
    ASSERT_EQ(manager.mCurrentParts[1].mName, "A");
    manager.mUndo.mCalls.clear();

    root.addToDesktop(0);
    root.setVisible(true);
    JuceVelmoraLib::MenuPickRunner previous = JuceVelmoraLib::SetMenuPickRunner(
        [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options& inOptions, std::function<void(int)> inDone)
        { inMenu.showMenuAsync(inOptions.withParentComponent(&root), std::move(inDone)); });
    PopupClicks::Click(*multi.GetSingles()[1].mGroupLabel);
    JuceVelmoraLib::SetMenuPickRunner(std::move(previous));
    juce::Component* create = MenuItemShowing(root, "Create New group");
    ASSERT_NE(create, nullptr) << "the menu's window shows the item";
    EXPECT_TRUE(create->getAccessibilityHandler()->getActions().invoke(juce::AccessibilityActionType::press))
        << "the menu lets it be picked";
    Velmora::Testing::RunPostedMessages();
    juce::PopupMenu::dismissAllActiveMenus();
    Velmora::Testing::RunPostedMessages();
    root.removeFromDesktop();

    EXPECT_EQ(second.GetShownText(), "A (1)");
    EXPECT_EQ(manager.mCurrentParts[1].mName, "A (1)");
    EXPECT_EQ(manager.mUndo.mCalls, std::vector<std::string>{"change Assign Voice 2 to Group : 2 --> 2"});
    manager.NotifyListeners(IPresetManager::kEventCurrentPresetChanged);
    EXPECT_EQ(Labels(multi), (std::vector<std::string>{"1", "2", "3", "4"})) << "it stays in a group of its own";

    manager.mUndo.mBusy = true;
    EXPECT_TRUE(manager.mUndo.UndoLast());
    EXPECT_EQ(manager.mCurrentParts[1].mName, "A");
    EXPECT_TRUE(manager.mUndo.RedoLast());
    EXPECT_EQ(manager.mCurrentParts[1].mName, "A (1)");

    // A voice whose preset no other group holds is in a group of its own already: nothing to record.
    manager.mUndo.mBusy = false;
    manager.mUndo.mCalls.clear();
    multi.CreateGroupFor(2);
    EXPECT_TRUE(manager.mUndo.mCalls.empty());
    EXPECT_EQ(manager.mCurrentParts[2].mName, "C");
}

TEST_F(PresetMultiLoaderTest, AMoveIntoAGroupCopiesItsVoiceAndUndoesAndRedoes)
{
    SetParts({"A", "B", "A", "C"});
    std::vector<std::string> applied;
    manager.SetPresetParamWrapper(std::make_unique<ValueWrapper>(applied));
    PresetMultiLoaderComponent& multi = Build();
    multi.AssignGroupId(3, 0);
    EXPECT_EQ(manager.mUndo.mCalls, std::vector<std::string>{"change Assign Voice 4 to Group : 3 --> 1"});
    EXPECT_EQ(multi.GetSingles()[3].mGroupId, 0);
    EXPECT_EQ(multi.GetSingles()[3].mPresetId.mName, "A");
    EXPECT_EQ(manager.mLoads, std::vector<std::string>{"part 0 -> 3"});
    EXPECT_EQ(manager.mLoadingChanges, (std::vector<bool>{true, false}));

    // The undo gives the voice back its own preset and sound, which the join overwrote.
    manager.mUndo.mBusy = true;
    applied.clear();
    manager.mLoadingChanges.clear();
    EXPECT_TRUE(manager.mUndo.UndoLast());
    EXPECT_EQ(multi.GetSingles()[3].mGroupId, 2);
    EXPECT_EQ(Labels(multi), (std::vector<std::string>{"1", "2", "1", "3"}));
    EXPECT_EQ(multi.GetSingles()[3].mLoader->GetShownText(), "C");
    EXPECT_EQ(manager.mCurrentParts[3].mName, "C");
    EXPECT_EQ(applied, (std::vector<std::string>{"Voice3_Cutoff=0.6", "Voice3_Gain=0.7"}));
    EXPECT_EQ(manager.mLoadingChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(manager.mUndo.RedoLast());
    EXPECT_EQ(multi.GetSingles()[3].mGroupId, 0);
    EXPECT_EQ(multi.GetSingles()[3].mLoader->GetShownText(), "A");
    EXPECT_EQ(manager.mUndo.mChanges.size(), 1u) << "undo and redo record nothing themselves";
}

// Leaving a group for a new one renames the voice; its undo takes the voice back under its old name
// with its own sound, not a copy of its former group mate's.
TEST_F(PresetMultiLoaderTest, AMoveToANewGroupUndoesToTheVoiceAsItWas)
{
    SetParts({"A", "B", "A", "C"});
    std::vector<std::string> applied;
    manager.SetPresetParamWrapper(std::make_unique<ValueWrapper>(applied));
    PresetMultiLoaderComponent& multi = Build();
    multi.AssignGroupId(2, 3);
    EXPECT_EQ(Labels(multi), (std::vector<std::string>{"1", "2", "4", "3"}));
    EXPECT_EQ(multi.GetSingles()[2].mLoader->GetShownText(), "A (3)");
    EXPECT_TRUE(manager.mLoads.empty()) << "a new group copies no sound";

    manager.mUndo.mBusy = true;
    EXPECT_TRUE(manager.mUndo.UndoLast());
    EXPECT_EQ(Labels(multi), (std::vector<std::string>{"1", "2", "1", "3"}));
    EXPECT_EQ(multi.GetSingles()[2].mLoader->GetShownText(), "A");
    EXPECT_EQ(manager.mCurrentParts[2].mName, "A");
    EXPECT_TRUE(manager.mLoads.empty()) << "the group mate's sound is not copied over it";
    EXPECT_EQ(applied, (std::vector<std::string>{"Voice2_Cutoff=0.4", "Voice2_Gain=0.5"}));
    EXPECT_TRUE(manager.mUndo.RedoLast());
    EXPECT_EQ(multi.GetSingles()[2].mLoader->GetShownText(), "A (3)") << "one suffix, not two";
}

TEST_F(PresetMultiLoaderTest, AMoveWithoutWrapperFailsBeforeTheLoadingPhase)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build();
    EXPECT_THROW(multi.AssignGroupId(3, 0), CException);
    EXPECT_TRUE(manager.mLoadingChanges.empty()) << "the loading state never stays raised";
    EXPECT_THROW(multi.ResetSingle(1), CException);
    EXPECT_TRUE(manager.mLoadingChanges.empty());
    EXPECT_EQ(multi.GetSingles()[1].mLoader->mPopupMenu.mSelectedPresetId.mName, "B") << "nothing was cleared";
}

TEST_F(PresetMultiLoaderTest, AResetWithoutFactoryPresetKeepsTheIdentity)
{
    SetParts({"A", "B", "A", "C"});
    std::vector<std::string> applied;
    manager.SetPresetParamWrapper(std::make_unique<VoiceWrapper>(applied));
    PresetMultiLoaderComponent& multi = Build();
    recorder.Connect(multi, "SingleWasReset");
    EXPECT_TRUE(multi.ResetSingle(1));
    EXPECT_EQ(applied, (std::vector<std::string>{"Voice1_Cutoff", "Voice1_Gain"}));
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"SingleWasReset 1"});
    EXPECT_EQ(multi.GetSingles()[1].mPresetId.mName, "B");
    EXPECT_EQ(manager.mCurrentParts[1].mName, "B");
    EXPECT_EQ(multi.GetSingles()[1].mLoader->GetShownText(), "");
    EXPECT_EQ(manager.mLoadingChanges, (std::vector<bool>{true, false}));
}

TEST_F(PresetMultiLoaderTest, AResetWithAFactoryPresetLoadsItAsOneUndoStep)
{
    SetParts({"A", "B", "A", "C"});
    std::vector<std::string> applied;
    manager.SetPresetParamWrapper(std::make_unique<VoiceWrapper>(applied));
    PresetMultiLoaderComponent& multi = Build(0, 4, R"(reset-preset-name="Init")");
    recorder.Connect(multi, "SingleWasReset");
    EXPECT_TRUE(multi.ResetSingle(1));
    EXPECT_EQ(manager.mLoads, std::vector<std::string>{"Init 0 -> 1"});
    ASSERT_EQ(manager.mUndo.mCalls.size(), 2u);
    EXPECT_TRUE(manager.mUndo.mCalls[0].starts_with("begin Single 2 Load : Init")) << manager.mUndo.mCalls[0];
    EXPECT_EQ(manager.mUndo.mCalls[1], "end 0");
    EXPECT_TRUE(applied.empty()) << "the factory preset writes the values, not the reset";
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"SingleWasReset 1"});
    EXPECT_EQ(multi.GetSingles()[1].mLoader->GetShownText(), "B") << "the part list's identity is shown again";
}

// Writes down the part events of the manager.
class PartEvents : public IPresetManager::IListener
{
public:
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override {}
    void OnPresetPartChanged(const PresetDataId& inId, int inSlot, int inPart) override
    {
        mSeen.push_back(inId.mName + " " + std::to_string(inSlot) + " " + std::to_string(inPart));
    }
    std::vector<std::string> mSeen;
};

TEST_F(PresetMultiLoaderTest, AModifiedSingleMarksItsGroupOnceAndTellsTheListeners)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build();
    PartEvents events;
    manager.AddListener(&events);
    recorder.Connect(multi, "CurrentGroupChanged_PresetName");
    const auto modified = Velmora::Testing::SlotOf<void(int)>(multi, "presetmodified");

    modified(2);
    EXPECT_TRUE(manager.IsPresetModified());
    EXPECT_EQ(events.mSeen, std::vector<std::string>{"Layers 2 -1"});
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"CurrentGroupChanged_PresetName A*"});
    EXPECT_EQ(multi.GetSingles()[0].mLoader->GetShownText(), "A*") << "the whole group is marked";
    EXPECT_EQ(multi.GetSingles()[2].mLoader->GetShownText(), "A*");

    modified(2);
    EXPECT_EQ(recorder.mSeen.size(), 1u) << "a marked name is not sent again";
    EXPECT_EQ(multi.GetSingles()[2].mLoader->GetShownText(), "A*") << "one mark only";
    modified(3);
    EXPECT_EQ(recorder.mSeen.size(), 1u) << "a single outside the current group changes no group name";
    manager.RemoveListener(&events);
}

TEST_F(PresetMultiLoaderTest, TheResetButtonAsksFirstAndOnlyResetResets)
{
    SetParts({"A", "B", "A", "C"});
    std::vector<std::string> applied;
    manager.SetPresetParamWrapper(std::make_unique<VoiceWrapper>(applied));
    PresetMultiLoaderComponent& multi =
        Build(0, 4, R"(single-type="voice")",
              R"(<ibutton title="PresetMultiLoader_Button_reset2" x="120" y="40" w="20" h="12" text="R"/>)");
    recorder.Connect(multi, "SingleWasReset");
    auto* message = dynamic_cast<MessagePopup*>(builder.GetComponent("MessagePopup"));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(multi.GetSingles()[1].mResetButton, nullptr);

    PopupClicks::Click(*multi.GetSingles()[1].mResetButton);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->mMessage->GetNormalDrawable().GetText(), "Are you sure you want to reset this voice?");
    EXPECT_TRUE(recorder.mSeen.empty()) << "nothing is reset before the answer";
    PopupClicks::Click(*message->mButtons[1].mButton);
    EXPECT_TRUE(recorder.mSeen.empty()) << "Cancel resets nothing";
    EXPECT_TRUE(applied.empty());

    PopupClicks::Click(*multi.GetSingles()[1].mResetButton);
    PopupClicks::Click(*message->mButtons[0].mButton);
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"SingleWasReset 1"});
    EXPECT_EQ(applied, (std::vector<std::string>{"Voice1_Cutoff", "Voice1_Gain"}));
}

TEST_F(PresetMultiLoaderTest, APartEventOfItsSlotRefreshesThatSinglesName)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build();
    recorder.Connect(multi, "CurrentGroupChanged_PresetName");
    manager.SetPresetModified(true);
    struct Case
    {
        const char* what;
        int slot;
        int part;
        bool refreshed;
    };
    const Case cases[] = {
        {"no single part", 0, -1, false},
        {"another slot", 1, 2, false},
        {"a single of the current group", 0, 2, true},
    };
    for (const auto& c : cases)
    {
        manager.mNotifiedSlot = c.slot;
        manager.mNotifiedPart = c.part;
        manager.NotifyListeners(IPresetManager::kEventPresetPartChanged);
        EXPECT_EQ(multi.GetSingles()[2].mLoader->GetShownText(), c.refreshed ? "A*" : "A") << c.what;
        EXPECT_EQ(recorder.mSeen.size(), c.refreshed ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(multi.GetSingles()[0].mLoader->GetShownText(), "A*") << "its group is marked with it";
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"CurrentGroupChanged_PresetName A*"});
}

TEST_F(PresetMultiLoaderTest, ASavedSingleIsWrittenAsASinglePresetAndLoadedIntoItsGroup)
{
    PresetMultiLoaderComponent& multi = BuildSavingTheThirdVoice("multisave");
    ASSERT_NE(multi.GetSingles()[2].mSaveButton, nullptr);
    PopupClicks::Click(*multi.GetSingles()[2].mSaveButton);

    PresetDataId id = Named("Lush");
    id.mBank = "Mine";
    id.mMode = 1;
    multi.OnSavePreset(id, true);
    const std::optional<PresetData> saved = manager.ReadPresetOfId(id);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->mId.mMode, 0) << "a single preset";
    EXPECT_TRUE(saved->mChildren.empty());
    EXPECT_EQ(saved->mId.mInstrumentVersion, "2.0");
    // The third voice's sound, moved to the first voice's place, where a single preset keeps it.
    EXPECT_FLOAT_EQ(saved->mFloatValues.at("Voice0_Cutoff"), 0.4f);
    EXPECT_FLOAT_EQ(saved->mFloatValues.at("Voice0_Gain"), 0.5f);
    EXPECT_FALSE(saved->mFloatValues.contains("Voice2_Cutoff"));
    EXPECT_EQ(multi.GetSingles()[2].mLoader->GetShownText(), "Lush");
    EXPECT_EQ(manager.mLoads, (std::vector<std::string>{"Lush 0 -> 0", "Lush 0 -> 2"})) << "its whole group";

    PresetDataId nameless = Named("");
    multi.OnSavePreset(nameless, true);
    EXPECT_EQ(manager.mLoads.size(), 2u) << "nothing saved without a name";
}

// A voice reset to the empty preset shows no name, but saving it still saves that voice's sound as a
// preset of the instrument.
TEST_F(PresetMultiLoaderTest, AResetVoiceIsSavedWithItsOwnSoundAndInstrument)
{
    PresetMultiLoaderComponent& multi = BuildSavingTheThirdVoice("multiresetsave");
    auto* popup = dynamic_cast<PresetSavePopup*>(builder.GetComponent("PresetSavePopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(multi.ResetSingle(2));
    ASSERT_EQ(multi.GetSingles()[2].mLoader->GetShownText(), "");

    PopupClicks::Click(*multi.GetSingles()[2].mSaveButton);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->mTitle->GetNormalDrawable().GetText(), "Save As (Voice 3)");
    popup->mPresetNameEditor->SetTextBoxText("Fresh");
    popup->mAuthorEditor->SetTextBoxText("Jo");
    PopupClicks::Click(*popup->mOkButton);

    PresetDataId id("Fresh", "User", 0);
    id.mInstrumentKey = 13;
    const std::optional<PresetData> saved = manager.ReadPresetOfId(id);
    ASSERT_TRUE(saved.has_value()) << "saved as a preset of the instrument";
    EXPECT_EQ(saved->mId.mInstrumentKey, 13);
    EXPECT_FLOAT_EQ(saved->mFloatValues.at("Voice0_Cutoff"), 0.4f) << "the third voice's sound";
    EXPECT_FALSE(saved->mFloatValues.contains("Voice2_Cutoff"));
    EXPECT_EQ(multi.GetSingles()[2].mLoader->GetShownText(), "Fresh");
}

// A preset whose file has gone from the disk since it was listed loads nothing: the voices that picked
// it keep showing what they play, and the multi-part preset keeps its parts.
TEST_F(PresetMultiLoaderTest, APresetGoneFromTheDiskLeavesTheVoicesAsTheyWere)
{
    PresetMultiLoaderComponent& multi = BuildSavingTheThirdVoice("multiunreadable");
    manager.mReadsPresets = true;
    auto* popup = dynamic_cast<PresetSavePopup*>(builder.GetComponent("PresetSavePopup"));
    ASSERT_NE(popup, nullptr);
    PopupClicks::Click(*multi.GetSingles()[2].mSaveButton);
    popup->mPresetNameEditor->SetTextBoxText("Lush");
    popup->mAuthorEditor->SetTextBoxText("Jo");
    PopupClicks::Click(*popup->mOkButton);
    PresetDataId lush("Lush", "User", 0);
    lush.mInstrumentKey = 13;
    const std::string path = manager.GetPresetBrowserController()->GetPresetFilePath(lush);
    ASSERT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(multi.GetSingles()[0].mLoader->GetShownText(), "Lush") << "read from the disk into its group";

    std::filesystem::remove(path);
    manager.SetPresetModified(false);
    PresetLoaderComponent& second = *multi.GetSingles()[1].mLoader;
    second.mPopupMenu.mSelectedPresetId = lush;
    second.mPopupMenu.mSelectedPart = 0;
    second.SetSelection(lush, true);
    EXPECT_EQ(second.GetShownText(), "B");
    EXPECT_EQ(multi.GetSingles()[1].mPresetId.mName, "B");
    EXPECT_EQ(manager.mCurrentParts[1].mName, "B");
    EXPECT_FALSE(manager.IsPresetModified()) << "nothing changed";
}

// The loader rebuilt away while the save popup it opened is still open: closing the popup afterwards
// must not report to it.
TEST_F(PresetMultiLoaderTest, ALoaderGoneWhileItsSavePopupIsOpenIsNotToldOfTheClose)
{
    Velmora::Testing::TempFolder folder{"multigone"};
    manager.SetPresetBrowserController(std::make_unique<PresetBrowserController>(
        (folder / "db.db3").string(), &manager, std::vector<std::string>{"Tessary V2"}));
    manager.GetPresetBrowserController()->Initialize(false, false, false);
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi =
        Build(0, 4, "", R"(<ibutton title="PresetMultiLoader_Button_save3" x="120" y="60" w="20" h="12" text="S"/>)");
    ASSERT_NE(multi.GetSingles()[2].mSaveButton, nullptr);
    PopupClicks::Click(*multi.GetSingles()[2].mSaveButton);
    auto* popup = dynamic_cast<PresetSavePopup*>(builder.GetComponent("PresetSavePopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->GetListener(), &multi);
    root.DeleteChildEntry(&multi);
    EXPECT_EQ(popup->GetListener(), nullptr);
    popup->Hide();
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PresetMultiLoaderTest, RenamingReachesTheWholeGroupAsUndoableChanges)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build();
    multi.SetSingleName("Lush", 2);
    EXPECT_EQ(manager.mCurrentParts[0].mName, "Lush");
    EXPECT_EQ(manager.mCurrentParts[2].mName, "Lush");
    EXPECT_EQ(manager.mCurrentParts[1].mName, "B");
    EXPECT_EQ(manager.mUndo.mCalls,
              (std::vector<std::string>{"change Single 3 rename : A --> Lush", "change Single 3 rename : A --> Lush"}));
    manager.mUndo.mCalls.clear();
    multi.SetSingleName("Lush", 2);
    EXPECT_TRUE(manager.mUndo.mCalls.empty()) << "the same name records nothing";
}

// A renamed group keeps its name through the next write of the singles, and its name shown is the new one.
TEST_F(PresetMultiLoaderTest, ARenameOutlivesTheNextLoadAndNamesTheGroup)
{
    SetParts({"A", "B", "A", "C"});
    PresetMultiLoaderComponent& multi = Build();
    recorder.Connect(multi, "CurrentGroupChanged_PresetName");
    manager.SetPresetModified(true);
    multi.SetSingleName("Lush", 2);
    ASSERT_FALSE(recorder.mSeen.empty());
    EXPECT_EQ(recorder.mSeen.back(), "CurrentGroupChanged_PresetName Lush*");
    EXPECT_EQ(multi.GetSingles()[0].mLoader->GetShownText(), "Lush*");

    // A load into another group writes every single back to the manager.
    PresetLoaderComponent& other = *multi.GetSingles()[1].mLoader;
    other.SetSelection(Named("Pad"), false);
    multi.LoadPresetIntoGroup(other.getName().toStdString());
    std::vector<std::string> names;
    for (const PresetDataId& part : manager.mCurrentParts)
        names.push_back(part.mName);
    EXPECT_EQ(names, (std::vector<std::string>{"Lush", "Pad", "Lush", "C"}));
    EXPECT_EQ(recorder.mSeen.back(), "CurrentGroupChanged_PresetName Lush*");

    // Renamed again while its loaders already show the modified mark.
    ASSERT_EQ(multi.GetSingles()[0].mLoader->GetShownText(), "Lush*");
    multi.SetSingleName("Warm", 0);
    EXPECT_EQ(recorder.mSeen.back(), "CurrentGroupChanged_PresetName Warm*");
    EXPECT_EQ(multi.GetSingles()[2].mLoader->GetShownText(), "Warm*");
}

} // namespace
} // namespace Velmora::JuceVelmoraLib::Testing
