#include "jucevelmoralib/src/tools/Tutorials/TutoStepEditor.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialReader.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

using namespace Velmora;
using namespace Velmora::Tutorials;

namespace {

class StepEditor : public ::testing::Test
{
protected:
    StepEditor()
    {
        const auto path = (folder / "01_T.xml").string();
        std::ofstream(path) << R"(<rootnode><screen cond="next" title="Intro" text="Teh cat, sat."/></rootnode>)";
        controller.LoadTutoFromPath(path);
        editor.setSize(900, 600);
    }
    Testing::TempFolder folder{"tutostep"};
    TutoEditorController controller;
    TutoStepEditor editor{controller};
};

} // namespace

TEST_F(StepEditor, TitlesWithWrongCharactersAreNotStored)
{
    editor.Refresh();
    EXPECT_EQ(editor.GetTitleEditor().getText(), "Intro");
    const std::pair<const char*, const char*> cases[] = {
        {"Intro 2", "Intro 2"}, {"Intro!", "Intro 2"}, {"", ""}, {"(A) & [B]", "(A) & [B]"}};
    for (const auto& [typed, stored] : cases)
    {
        editor.GetTitleEditor().setText(typed, true);
        // The editor tells its change through the message loop.
        Testing::RunPostedMessages();
        EXPECT_EQ(controller.GetSteps()[0].mTitle, stored) << typed;
        EXPECT_STREQ(controller.GetSteps()[0].mScreenNode->first_attribute("title")->value(), stored) << typed;
    }
    editor.GetTitleEditor().setText("Intro!", true);
    Testing::RunPostedMessages();
    EXPECT_EQ(editor.GetTitleEditor().getText(), "Wrong character in step name !");
}

TEST_F(StepEditor, CheckSpellListsMisspelledWords)
{
    editor.CheckSpell();
    EXPECT_TRUE(editor.GetWarningLabels().empty()) << "no dictionary, nothing checked";
    auto checker = SpellChecker::Create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
    if (checker == nullptr)
        GTEST_SKIP() << "hunspell-en-us is not installed";
    controller.SetSpellChecker(std::move(checker));
    editor.CheckSpell();
    ASSERT_EQ(editor.GetWarningLabels().size(), 1u);
    const auto line = editor.GetWarningLabels()[0]->getText().toStdString();
    EXPECT_EQ(line.rfind("Teh -> ", 0), 0u) << line;
    EXPECT_GT(line.size(), std::string("Teh -> ").size()) << "with suggestions";
    EXPECT_EQ(controller.GetSpellWarnings().size(), 1u);
}

// Every substep view's text is checked as it stands in the view, a picture's path too.
TEST_F(StepEditor, CheckSpellReadsEverySubstepView)
{
    const auto affix = (folder / "tiny.aff").string();
    const auto words = (folder / "tiny.dic").string();
    std::ofstream(affix) << "SET UTF-8\n";
    std::ofstream(words) << "3\ncat\nsat\nTeh\n";
    controller.SetSpellChecker(SpellChecker::Create(affix, words));
    controller.AddBodyItem();
    controller.SetBodyItemText(1, "photo.png");
    controller.SetBodyItemStyle(1, static_cast<int32_t>(TutoTextKind::Image));
    editor.Refresh();
    ASSERT_EQ(editor.GetSubsteps().size(), 2u);
    editor.GetSubsteps()[0]->GetTextEditor().setText("Teh dog, sat.", true);
    editor.CheckSpell();
    std::vector<std::string> flagged;
    for (const auto& warning : controller.GetSpellWarnings())
        flagged.push_back(warning.substr(0, warning.find(" -> ")));
    EXPECT_EQ(flagged, (std::vector<std::string>{"dog", "photo.png"}));
    EXPECT_EQ(editor.GetWarningLabels().size(), 2u);
}

TEST_F(StepEditor, SubstepsEditTheirBodyItems)
{
    editor.Refresh();
    const auto items = [&] { return controller.GetSteps()[0].mBodyItems; };
    ASSERT_EQ(items().size(), 1u);
    ASSERT_EQ(editor.GetSubsteps().size(), 1u);
    auto* first = editor.GetSubsteps()[0].get();
    EXPECT_EQ(first->getName(), "Substep 0");
    EXPECT_EQ(first->GetTextEditor().getText(), "Teh cat, sat.");
    EXPECT_EQ(first->GetStyleBox().getNumItems(), 10) << "every style but the title";
    EXPECT_EQ(first->GetStyleBox().getItemText(0), "header");
    EXPECT_EQ(first->GetStyleBox().getItemId(9), 10);

    editor.GetAddTextButton().triggerClick();
    ASSERT_TRUE(Testing::PumpUntil([&] { return editor.GetSubsteps().size() == 2; }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(items().back(), (TutoEditor::BodyItem{"", 1})) << "a new text is a header";
    auto* second = editor.GetSubsteps()[1].get();
    EXPECT_EQ(second->getName(), "Substep 1");
    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>(0, 65, 900 - 40, 60));
    second->GetTextEditor().setText("Turn it", true);
    second->GetStyleBox().setSelectedId(7, juce::sendNotificationSync);
    Testing::RunPostedMessages();
    EXPECT_EQ(items().back(), (TutoEditor::BodyItem{"Turn it", 7}));

    editor.GetSubsteps()[0]->GetRemoveButton().triggerClick();
    ASSERT_TRUE(Testing::PumpUntil([&] { return items().size() == 1; }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(items()[0], (TutoEditor::BodyItem{"Turn it", 7}));
    ASSERT_EQ(editor.GetSubsteps().size(), 1u) << "rebuilt from the model";
    EXPECT_EQ(editor.GetSubsteps()[0]->GetTextEditor().getText(), "Turn it");
    controller.RemoveBodyItem(5);
    EXPECT_EQ(items().size(), 1u) << "an index out of range changes nothing";
}

TEST(StepEditorSignals, RowsShowTheStepsDestinationsAndStoreSlots)
{
    Testing::TempFolder folder("tutosignals");
    const auto path = (folder / "01_T.xml").string();
    std::ofstream(path)
        << R"(<rootnode><screen cond="next" title="S"><signal dest="Osc" slot="SwitchOff"/>)"
           R"(<signal dest="Gone" slot="SwitchOn"/><signal dest="Lfo" slot="SwitchOn"/></screen></rootnode>)";
    DeclarativeUI::SmartComponent osc("Osc");
    DeclarativeUI::SmartComponent lfo("Lfo");
    DeclarativeUI::SShared shared(nullptr, 0);
    shared.GetComponents()["Osc"] = &osc;
    shared.GetComponents()["Lfo"] = &lfo;
    TutoEditorController controller;
    controller.SetShared(&shared);
    TutoStepEditor editor{controller};
    editor.setSize(800, 600);
    controller.LoadTutoFromPath(path);
    Testing::RunPostedMessages();

    // Rows follow the destinations' name order; an unresolved one takes no row.
    EXPECT_EQ(editor.GetSignalButton(0).getButtonText(), "Lfo");
    EXPECT_EQ(editor.GetSignalButton(1).getButtonText(), "Osc");
    EXPECT_EQ(editor.GetSignalButton(2).getButtonText(), "Select Component");
    EXPECT_TRUE(editor.GetSlotBox(1).isVisible());
    EXPECT_FALSE(editor.GetSlotBox(2).isVisible());
    EXPECT_EQ(editor.GetSlotBox(1).getSelectedId(), TutoEditor::kSwitchOffSlot);
    EXPECT_EQ(editor.GetSignalButton(1).getBounds(), juce::Rectangle<int>(20 + 10 + 100, 50, 100, 30));

    editor.GetSlotBox(0).setSelectedId(TutoEditor::kSwitchOffSlot, juce::sendNotificationSync);
    const auto& signals = controller.GetSteps()[0].mSignals;
    EXPECT_EQ(signals.at("Lfo"), TutoEditor::kSwitchOffSlot);
    EXPECT_EQ(signals.at("Gone"), TutoEditor::kSwitchOnSlot) << "unresolved destinations stay in the step";
    EXPECT_EQ(controller.GetSignalRows().at(0).mSlot, TutoEditor::kSwitchOffSlot);

    // A row's button enters signals mode for it; the same row again leaves it.
    const std::pair<int, int> clicks[] = {{2, 3}, {4, 3}, {4, 0}};
    for (const auto& [row, mode] : clicks)
    {
        editor.GetSignalButton(row).triggerClick();
        ASSERT_TRUE(Testing::PumpUntil([&, row = row] { return controller.GetSelectedSignalRow() == row; },
                                       std::chrono::milliseconds(2000)));
        Testing::RunPostedMessages();
        EXPECT_EQ(controller.GetEditMode(), mode) << row;
    }
}

namespace {

// Writes the current state as the preset manager would; refuses when told to.
class StatePresets : public JuceVelmoraLib::IPresetManager
{
public:
    explicit StatePresets(std::filesystem::path inFolder) : mFolder(std::move(inFolder)) {}
    bool SaveCurrentStateToTempPreset(std::string& outPath) override
    {
        if (mRefuse)
            return false;
        std::filesystem::create_directories(mFolder / "tmp");
        outPath = (mFolder / "tmp" / ("state" + std::to_string(++mSaves) + ".pref")).string();
        std::ofstream(outPath) << "state " << mSaves;
        return true;
    }
    std::filesystem::path mFolder;
    bool mRefuse = false;
    int mSaves = 0;
};

void Click(juce::Button& ioButton)
{
    ioButton.triggerClick();
    Testing::RunPostedMessages();
}

std::string Read(const std::filesystem::path& inPath)
{
    std::ifstream file(inPath);
    return {std::istreambuf_iterator<char>(file), {}};
}

class StepEditorTools : public ::testing::Test
{
protected:
    StepEditorTools()
    {
        const auto path = (folder / "01_T.xml").string();
        std::ofstream(path)
            << R"(<rootnode><screen cond="next" title="One"/><screen cond="next" title="Two" preset="Old/p">)"
               R"(<zone x="1" y="2" w="3" h="4"/></screen></rootnode>)";
        controller.SetZoneSelection(&zones);
        controller.SetPresetManager(&presets);
        // As the editor window sets them: the presets folder followed by "/<instrument>/Tutorials".
        controller.SetTutorialPresetFolders((folder / "presets" / "Inst" / "Tutorials").string(), "/Inst/Tutorials");
        std::filesystem::create_directories(folder / "presets" / "Inst");
        controller.LoadTutoFromPath(path);
        editor.setSize(900, 600);
    }
    Testing::TempFolder folder{"tutotools"};
    StatePresets presets{folder.Path()};
    TutoZoneSelection zones{"Zones"};
    TutoEditorController controller;
    TutoStepEditor editor{controller};
};

} // namespace

TEST_F(StepEditorTools, LaidOutInRowsAboveAndBelowTheTexts)
{
    editor.Refresh();
    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        {&editor.GetAddTextButton(), {0, 570, 150, 30}},
        {&editor.GetComponentSelectionButton(), {600, 570, 150, 30}},
        {&editor.GetZonesButton(), {750, 570, 150, 30}},
        {&editor.GetSignalButton(0), {20, 50, 112, 30}},
        {&editor.GetSignalButton(5), {630, 50, 112, 30}},
        {&editor.GetSlotBox(1), {142, 80, 112, 30}},
        {&editor.GetSubstepsViewport(), {20, 115, 870, 335}},
        {&editor.GetWarningsViewport(), {0, 480, 880, 80}},
        {&editor.GetPresetLabel(), {325, 0, 250, 30}},
        {&editor.GetSavePresetButton(), {650, 0, 250, 30}},
    };
    for (const auto& [component, bounds] : placed)
        EXPECT_EQ(component->getBounds(), bounds) << component->getName();
    EXPECT_EQ(editor.GetSpellLabel().getY(), 460);
    EXPECT_EQ(editor.GetTitleEditor().getX(), 2 * 10 + editor.GetTitleLabel().getWidth());
}

TEST_F(StepEditorTools, LabelsShowTheStepsPositionAndPreset)
{
    const std::tuple<size_t, const char*, const char*> cases[] = {{0, "Step 1 title ", ""},
                                                                  {1, "Step 2 title ", "Preload preset: Old/p"}};
    for (const auto& [position, title, preset] : cases)
    {
        controller.SelectStep(position);
        EXPECT_EQ(editor.GetTitleLabel().getText(), title);
        EXPECT_EQ(editor.GetPresetLabel().getText(), preset);
    }
}

TEST_F(StepEditorTools, SavedStateBecomesTheStepsPreset)
{
    controller.SelectStep(1);
    Click(editor.GetSavePresetButton());
    const auto target = folder / "presets" / "Inst" / "Tutorials" / "01_T_Step2";
    EXPECT_EQ(Read(target), "state 1");
    EXPECT_FALSE(std::filesystem::exists(folder / "tmp" / "state1.pref")) << "moved, not copied";
    const auto& step = controller.GetSteps()[1];
    EXPECT_EQ(step.mPreset, "/Inst/Tutorials/01_T_Step2");
    EXPECT_STREQ(step.mScreenNode->first_attribute("preset")->value(), "/Inst/Tutorials/01_T_Step2");
    EXPECT_EQ(editor.GetPresetLabel().getText(), "Preload preset: /Inst/Tutorials/01_T_Step2");
    // The tutorial reader keeps the saved step's preset, below the presets folder.
    ASSERT_TRUE(controller.WriteTutoFile());
    TutoFileList files{{"01_T", controller.GetTutoPath()}};
    std::vector<Tutorial> read;
    bool categories = false;
    std::vector<uint32_t> params;
    std::string news;
    DeclarativeUI::SShared shared(nullptr, 0);
    GetTutosAndParams(files, read, categories, params, news, shared, (folder / "presets").string());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].mActions.at(1).mPreset, "/Inst/Tutorials/01_T_Step2");

    // Saved again: the file is replaced; on the first step the attribute is added.
    Click(editor.GetSavePresetButton());
    EXPECT_EQ(Read(target), "state 2");
    controller.SelectStep(0);
    Click(editor.GetSavePresetButton());
    EXPECT_STREQ(controller.GetSteps()[0].mScreenNode->first_attribute("preset")->value(),
                 "/Inst/Tutorials/01_T_Step1");

    // Nothing written, or no folder to put it in: the step keeps its preset.
    presets.mRefuse = true;
    controller.SelectStep(1);
    Click(editor.GetSavePresetButton());
    EXPECT_EQ(controller.GetSteps()[1].mPreset, "/Inst/Tutorials/01_T_Step2");
    presets.mRefuse = false;
    controller.SetTutorialPresetFolders((folder / "missing" / "deeper").string(), "x");
    Click(editor.GetSavePresetButton());
    EXPECT_EQ(controller.GetSteps()[1].mPreset, "/Inst/Tutorials/01_T_Step2");
    EXPECT_EQ(editor.GetPresetLabel().getText(), "Saving the preset failed");
    EXPECT_FALSE(std::filesystem::exists(folder / "tmp" / "state4.pref")) << "the temporary file does not stay";
}

TEST_F(StepEditorTools, ToolButtonsSetTheEditModeAndCommitZones)
{
    controller.SelectStep(1);
    auto& components = editor.GetComponentSelectionButton();
    auto& zonesButton = editor.GetZonesButton();
    Click(components);
    EXPECT_EQ(controller.GetEditMode(), 1);
    EXPECT_TRUE(components.getToggleState());
    EXPECT_EQ(zonesButton.getButtonText(), "Zones Selection") << "choosing a tool commits the zones";

    Click(zonesButton);
    EXPECT_EQ(controller.GetEditMode(), 2);
    EXPECT_EQ(zonesButton.getButtonText(), "Save Zones");
    EXPECT_FALSE(components.getToggleState());
    EXPECT_TRUE(zones.isVisible());
    TutoZone drawn;
    drawn.mRect = drawn.mScaledRect = {5, 6, 7, 8};
    zones.SetZones({drawn});
    EXPECT_EQ(controller.GetSteps()[1].mZones.size(), 1u);
    EXPECT_EQ(controller.GetSteps()[1].mZones[0].mRect, juce::Rectangle<int>(1, 2, 3, 4)) << "not before saving";

    Click(zonesButton);
    EXPECT_EQ(controller.GetEditMode(), 0);
    EXPECT_FALSE(zones.isVisible());
    EXPECT_EQ(zonesButton.getButtonText(), "Zones Selection");
    ASSERT_EQ(controller.GetSteps()[1].mZones.size(), 1u);
    EXPECT_EQ(controller.GetSteps()[1].mZones[0].mRect, juce::Rectangle<int>(5, 6, 7, 8));

    Click(components);
    Click(editor.GetSignalButton(2));
    EXPECT_EQ(controller.GetEditMode(), 3);
    EXPECT_FALSE(components.getToggleState()) << "a signal row ends component selection";
}
