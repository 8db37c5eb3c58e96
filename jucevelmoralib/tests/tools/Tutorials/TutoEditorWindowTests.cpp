#include "jucevelmoralib/src/tools/Tutorials/TutoEditorWindow.h"

#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Velmora;
using namespace Velmora::Tutorials;

TEST(TutoEditorWindow, PlacedOnThreeQuartersOfTheDisplay)
{
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        {{0, 0, 1440, 900}, {180, 57, 1080, 720}},
        {{0, 0, 1920, 1080}, {240, 68, 1440, 864}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& [area, placed] : cases)
        EXPECT_EQ(TutoEditor::TutoEditorWindow::PlacementFor(area), placed) << area.toString();
}

TEST(TutoEditorWindow, OpensDirectlyAndMovesSteps)
{
    Testing::TempFolder folder("tutowindow");
    const auto path = (folder / "01_T.xml").string();
    std::ofstream(path)
        << R"(<rootnode><screen cond="next" title="1"/><screen cond="next" title="2"/><screen cond="next" title="3"/></rootnode>)";
    Testing::DesktopLock desktop;
    auto window = TutoEditor::OpenTutoEditorWindow(nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_NE(window, nullptr);
    bool closed = false;
    window->mOnClose = [&] { closed = true; };
    EXPECT_EQ(window->getName(), "Tutorial Editor");
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isAlwaysOnTop());
    auto& content = window->GetContent();
    EXPECT_FALSE(content.GetMoveUpButton().isVisible()) << "nothing open yet";
    EXPECT_FALSE(content.GetStepEditor().isVisible());

    window->GetController().LoadTutoFromPath(path);
    EXPECT_TRUE(content.GetMoveUpButton().isVisible());
    EXPECT_TRUE(content.GetStepEditor().isVisible());
    EXPECT_EQ(content.GetStepEditor().GetTitleEditor().getText(), "1");
    ASSERT_EQ(content.GetStepList().getNumChildComponents(), 3);
    content.GetStepItem(1)->triggerClick();
    EXPECT_TRUE(Testing::PumpUntil([&] { return window->GetController().GetCurrentStep() == std::optional<size_t>(1); },
                                   std::chrono::milliseconds(2000)));
    content.GetMoveUpButton().triggerClick();
    EXPECT_TRUE(Testing::PumpUntil([&] { return window->GetController().GetCurrentStep() == std::optional<size_t>(0); },
                                   std::chrono::milliseconds(2000)));
    std::vector<std::string> titles;
    for (const auto& step : window->GetController().GetSteps())
        titles.push_back(step.mTitle);
    EXPECT_EQ(titles, (std::vector<std::string>{"2", "1", "3"}));
    window->closeButtonPressed();
    EXPECT_TRUE(Testing::PumpUntil([&] { return closed; }, std::chrono::milliseconds(2000)))
        << "after the click has returned";
    window.reset();
}

// The left third holds the toolbar, the step list and its three buttons, the right two thirds the step
// editor; every change of the model rebuilds the items.
TEST(TutoEditorContent, LaysOutTheStepListAndRebuildsItsItems)
{
    Testing::TempFolder folder("tutocontent");
    const auto path = (folder / "01_T.xml").string();
    std::ofstream(path) << R"(<rootnode></rootnode>)";
    TutoEditorController controller;
    TutoEditor::ContentWindow content(controller);
    content.setBounds(0, 0, 900, 600);
    EXPECT_FALSE(content.GetNewStepButton().isVisible()) << "nothing open yet";
    controller.LoadTutoFromPath(path);
    EXPECT_EQ(content.GetStepList().getNumChildComponents(), 0);
    EXPECT_TRUE(content.GetStepEditor().isVisible()) << "a tutorial is open";
    content.GetNewStepButton().triggerClick();
    EXPECT_TRUE(Testing::PumpUntil([&] { return controller.GetSteps().size() == 1; }, std::chrono::milliseconds(2000)));
    ASSERT_EQ(content.GetStepList().getNumChildComponents(), 1);
    auto* item = content.GetStepItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetNumberLabel().getText(), "Step 1: ");
    EXPECT_EQ(item->GetTitleLabel().getText(), "No Title");
    EXPECT_TRUE(item->IsSelected());
    EXPECT_EQ(item->getName(), "Step 1");

    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        {&content.GetToolbar(), {0, 0, 300, 30}},
        {&content.GetStepListViewport(), {0, 30, 280, 540}},
        {item, {20, 0, 240, 35}},
        {&content.GetNewStepButton(), {20, 570, 80, 30}},
        {&content.GetMoveUpButton(), {100, 570, 80, 30}},
        {&content.GetMoveDownButton(), {180, 570, 80, 30}},
        {&content.GetStepEditor(), {300, 0, 600, 600}},
    };
    for (const auto& [component, bounds] : placed)
        EXPECT_EQ(component->getBounds(), bounds) << component->getName();
    EXPECT_EQ(content.GetStepList().getHeight(), 35);

    juce::Image picture(juce::Image::ARGB, 900, 600, true);
    juce::Graphics graphics(picture);
    content.paint(graphics);
    EXPECT_EQ(picture.getPixelAt(290, 300).getARGB(), 0xFF1B1B20u) << "the window's background";
}

namespace {

class ToolbarHook : public Testing::PopupFixture
{
};

} // namespace

TEST_F(ToolbarHook, ThePresetToolbarOpensTheEditorOverItsGui)
{
    Testing::TempFolder folder("tutohook");
    const auto path = (folder / "01_T.xml").string();
    std::ofstream(path) << R"(<rootnode><screen cond="next" title="1"/></rootnode>)";
    Build(R"(<smartcomponent title="Osc" x="0" y="0" w="20" h="20"/>)"
          R"(<tuto_zones_selection title="Tuto Zones" x="0" y="0" w="100" h="100"/>)");
    TutorialAction::Settings settings;
    settings.mTutorialsFolder = folder.Path().string();
    TutorialAction action("Tutorial", Shared(), std::move(settings));
    Shared().GetActions()["Tutorial"] = &action;

    // The toolbar's hook is the editor's maker unless a test puts another in.
    const auto maker = JuceVelmoraLib::BrowserToolbarPreset::SetTutoEditorWindowMaker({});
    JuceVelmoraLib::BrowserToolbarPreset::SetTutoEditorWindowMaker(maker);
    ASSERT_TRUE(maker);
    Testing::DesktopLock desktop;
    std::unique_ptr<JuceVelmoraLib::ToolbarToolWindow> made = maker(presets, &builder, false);
    auto* window = dynamic_cast<TutoEditor::TutoEditorWindow*>(made.get());
    ASSERT_NE(window, nullptr);
    auto& controller = window->GetController();
    EXPECT_EQ(window->mComponentsListener, &controller);
    EXPECT_EQ(controller.GetZoneSelection(), &Get<TutoZoneSelection>("Tuto Zones"));
    EXPECT_EQ(controller.GetPresetManager(), &presets);
    EXPECT_EQ(controller.GetTutorialsFolder(), JuceVelmoraLib::GetPresetsFolder() + "/" +
                                                   JuceVelmoraLib::GetInstrumentNameFromKey(13, true) + "/Tutorials")
        << "the tutorial presets, which Export All copies";

    // With the toolbar's observer set, a press on the GUI reaches the controller.
    builder.SetComponentsObserver(window->mComponentsListener);
    controller.SetTutorialPaths({path});
    controller.LoadTutoFromPath(path);
    EXPECT_EQ(controller.GetTutoIndex(), std::optional<size_t>(0));
    controller.SetEditMode(1);
    Click(Get<DeclarativeUI::SmartComponent>("Osc"));
    EXPECT_EQ(controller.GetSteps()[0].mComponents, (std::vector<std::string>{"Osc"}));
    builder.SetComponentsObserver(nullptr);
    made.reset();
    Shared().GetActions().erase("Tutorial");
}
