#include "jucevelmoralib/src/tools/Tutorials/TutoEditorWindow.h"

#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"

namespace Velmora::Tutorials::TutoEditor {

ContentWindow::ContentWindow(TutoEditorController& ioController)
    : mController(ioController), mToolbar(ioController, this), mStepEditor(ioController)
{
    mStepListViewport.setScrollBarThickness(5);
    addAndMakeVisible(mStepList);
    addAndMakeVisible(mToolbar);
    addChildComponent(mStepEditor);
    addAndMakeVisible(mStepListViewport);
    mStepListViewport.setViewedComponent(&mStepList, false);
    mNewStepButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    mNewStepButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF008000));
    for (auto* button : {&mMoveUpButton, &mMoveDownButton})
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF00008B));
    for (auto* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
    {
        button->setLookAndFeel(&mLookAndFeel);
        addChildComponent(button);
        button->addListener(this);
    }
    mController.AddObserver(this);
}

ContentWindow::~ContentWindow()
{
    mController.RemoveObserver(this);
    mStepList.deleteAllChildren();
    for (auto* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        button->setLookAndFeel(nullptr);
}

void ContentWindow::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackgroundColour);
}

void ContentWindow::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int third = width / 3;
    mStepCount = static_cast<int>(mController.GetSteps().size());
    mToolbar.setBounds(0, 0, third, 30);
    mStepListViewport.setBounds(0, 30, third - 20, height - 60);
    mStepList.setBounds(0, 30, third - 40, 35 * mStepCount);
    for (int i = 0; i < mStepCount && i < mStepList.getNumChildComponents(); ++i)
        mStepList.getChildComponent(i)->setBounds(20, 35 * i, third - 60, 35);
    const int buttonWidth = width / 9 - 20;
    mNewStepButton.setBounds(20, height - 30, buttonWidth, 30);
    mMoveUpButton.setBounds(20 + buttonWidth, height - 30, buttonWidth, 30);
    mMoveDownButton.setBounds(20 + 2 * buttonWidth, height - 30, buttonWidth, 30);
    mStepEditor.setBounds(third, 0, (2 * width) / 3, height);
}

void ContentWindow::Refresh()
{
    // The item whose click brought us here is deleted too: it touches nothing of itself afterwards.
    mStepList.deleteAllChildren();
    const auto& steps = mController.GetSteps();
    const auto current = mController.GetCurrentStep();
    const bool hasCurrent = current && *current < steps.size();
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];
        const int number = static_cast<int>(i) + 1;
        auto* item = new TutoStepItem("Step " + juce::String(number), &mController, static_cast<int>(step.mIndex),
                                      hasCurrent && step.mIndex == steps[*current].mIndex, number, step.mTitle);
        mStepList.addAndMakeVisible(item);
    }
    const bool loaded = mController.IsLoaded();
    mStepEditor.setVisible(loaded);
    mNewStepButton.setVisible(loaded);
    mMoveUpButton.setVisible(loaded);
    mMoveDownButton.setVisible(loaded);
    resized();
}

TutoStepItem* ContentWindow::GetStepItem(int inIndex) const
{
    return dynamic_cast<TutoStepItem*>(mStepList.getChildComponent(inIndex));
}

void ContentWindow::buttonClicked(juce::Button* inButton)
{
    if (inButton == &mNewStepButton)
    {
        mController.AddStep();
        Refresh();
    }
    else if (inButton == &mMoveUpButton)
        mController.MoveStepUp();
    else if (inButton == &mMoveDownButton)
        mController.MoveStepDown();
}

TutoEditorWindow::TutoEditorWindow(JuceVelmoraLib::IPresetManager* inPresetManager, TutorialAction* inTutoAction,
                                   TutoZoneSelection* inZoneSelection, DeclarativeUI::SShared* inShared, bool inNotAlwaysOnTop,
                                   bool inDebugMode)
    : JuceVelmoraLib::ToolbarToolWindow("Tutorial Editor"),
      mController(std::make_unique<TutoEditorController>()),
      mDebugMode(inDebugMode)
{
    setBackgroundColour(juce::Colour(0xFFF0F0F0));
    setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, false);
    addToDesktop();
    mController->SetZoneSelection(inZoneSelection);
    if (inShared != nullptr)
        mController->InitAfterAllGUILoaded(*inShared);
    mController->LoadSpellChecker();
    if (inPresetManager != nullptr)
    {
        // Tutorial presets live below the presets folder, in "/<instrument>/Tutorials": the steps name them
        // by that text, which the presets folder is followed by.
        const std::string relative = "/" + JuceVelmoraLib::GetInstrumentNameFromKey(13, true) + "/" + "Tutorials";
        mController->SetPresetManager(inPresetManager);
        mController->SetTutorialPresetFolders(JuceVelmoraLib::GetPresetsFolder() + relative, relative);
    }
    mController->SetTutoAction(inTutoAction);
    mController->SetDebugMode(inDebugMode);
    mComponentsListener = mController.get();
    mContent = std::make_unique<ContentWindow>(*mController);
    setContentNonOwned(mContent.get(), false);
    setAlwaysOnTop(!inNotAlwaysOnTop);
    setResizable(true, true);
}

TutoEditorWindow::~TutoEditorWindow()
{
    mComponentsListener = nullptr;
    clearContentComponent();
    mContent.reset();
    mController.reset();
}

juce::Rectangle<int> TutoEditorWindow::PlacementFor(juce::Rectangle<int> inUserArea)
{
    const int width = inUserArea.getWidth();
    const int height = inUserArea.getHeight();
    return {width / 2 - (6 * width) / 16, height / 2 - (7 * height) / 16, (6 * width) / 8, (4 * height) / 5};
}

std::unique_ptr<TutoEditorWindow> OpenTutoEditorWindow(JuceVelmoraLib::IPresetManager* inPresetManager,
                                                       TutorialAction* inTutoAction, TutoZoneSelection* inZoneSelection,
                                                       DeclarativeUI::SShared* inShared, bool inDebugMode)
{
    auto window = std::make_unique<TutoEditorWindow>(inPresetManager, inTutoAction, inZoneSelection, inShared, true,
                                                     inDebugMode);
    juce::Rectangle<int> area(0, 0, 1280, 1024);
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    window->setBounds(TutoEditorWindow::PlacementFor(area));
    window->setUsingNativeTitleBar(true);
    window->setVisible(true);
    return window;
}

std::unique_ptr<JuceVelmoraLib::ToolbarToolWindow> MakeToolbarTutoEditorWindow(JuceVelmoraLib::IPresetManager& ioManager,
                                                                               DeclarativeUI::UIBuilder* inBuilder,
                                                                               bool inDebugMode)
{
    TutorialAction* action = inBuilder != nullptr ? inBuilder->GetTutorialAction() : nullptr;
    TutoZoneSelection* zones = nullptr;
    DeclarativeUI::SShared* shared = inBuilder != nullptr ? &inBuilder->GetShared() : nullptr;
    if (shared != nullptr)
    {
        for (const auto& [name, component] : shared->GetComponents())
            if (zones == nullptr)
                zones = dynamic_cast<TutoZoneSelection*>(component);
    }
    return std::make_unique<TutoEditorWindow>(&ioManager, action, zones, shared, true, inDebugMode);
}

} // namespace Velmora::Tutorials::TutoEditor
