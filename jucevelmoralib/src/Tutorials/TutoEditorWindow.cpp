#include "jucevelmoralib/src/Tutorials/TutoEditorWindow.h"

#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelmoralib/src/Preset/PresetFiles.h"
#include "jucevelmoralib/src/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/Tutorials/TutorialAction.h"

namespace Velmora::Tutorials::TutoEditor {

ContentWindow::ContentWindow(TutoEditorController& ioController)
    : mController(ioController), mToolbar(ioController, this), mStepEditor(ioController)
{
    addChildComponent(mStepEditor);
    mStepList.setModel(this);
    addAndMakeVisible(mStepList);
    addAndMakeVisible(mToolbar);
    mNewStepButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    mNewStepButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF008000));
    for (auto* button : {&mMoveUpButton, &mMoveDownButton})
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF00008B));
    mStepList.setRowHeight(35);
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
    mStepList.setModel(nullptr);
    for (auto* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        button->setLookAndFeel(nullptr);
}

void ContentWindow::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackgroundColour);
}

void ContentWindow::resized()
{
    const int third = getWidth() / 3;
    const int buttonsTop = getHeight() - 30;
    mToolbar.setBounds(0, 0, third, 30);
    mStepList.setBounds(0, 30, third, std::max(0, buttonsTop - 40));
    mStepEditor.setBounds(third, 0, getWidth() - third, getHeight());
    const int buttonWidth = std::max(0, (third - 20) / 3);
    mNewStepButton.setBounds(0, buttonsTop, buttonWidth, 30);
    mMoveUpButton.setBounds(buttonWidth + 10, buttonsTop, buttonWidth, 30);
    mMoveDownButton.setBounds(2 * (buttonWidth + 10), buttonsTop, buttonWidth, 30);
}

void ContentWindow::Refresh()
{
    const bool loaded = mController.IsLoaded();
    mNewStepButton.setVisible(loaded);
    mMoveUpButton.setVisible(loaded);
    mMoveDownButton.setVisible(loaded);
    mStepEditor.setVisible(loaded && mController.GetCurrentStep().has_value());
    mStepList.updateContent();
    if (const auto current = mController.GetCurrentStep())
        mStepList.selectRow(static_cast<int>(*current), false, true);
    repaint();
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

int ContentWindow::getNumRows()
{
    return static_cast<int>(mController.GetSteps().size());
}

void ContentWindow::paintListBoxItem(int inRow, juce::Graphics& ioGraphics, int inWidth, int inHeight,
                                     bool inSelected)
{
    const auto& steps = mController.GetSteps();
    if (inRow < 0 || static_cast<size_t>(inRow) >= steps.size())
        return;
    if (inSelected)
        ioGraphics.fillAll(juce::Colour(0xFF9AC8FF));
    ioGraphics.setColour(juce::Colours::black);
    const auto& step = steps[static_cast<size_t>(inRow)];
    ioGraphics.drawText(juce::String(static_cast<int>(step.mIndex) + 1) + ". " + juce::String::fromUTF8(step.mTitle.c_str()),
                        4, 0, inWidth - 8, inHeight, juce::Justification::centredLeft);
}

juce::Component* ContentWindow::refreshComponentForRow(int inRow, bool, juce::Component* ioExisting)
{
    // Every change rebuilds the rows: an item's look is fixed when it is made.
    const auto& steps = mController.GetSteps();
    delete ioExisting;
    if (inRow < 0 || static_cast<size_t>(inRow) >= steps.size())
        return nullptr;
    const auto& step = steps[static_cast<size_t>(inRow)];
    const int number = inRow + 1;
    return new TutoStepItem("Step " + juce::String(number), &mController, static_cast<int>(step.mIndex),
                            mController.GetCurrentStep() == std::optional<size_t>(static_cast<size_t>(inRow)), number,
                            step.mTitle);
}

void ContentWindow::selectedRowsChanged(int inLastRowSelected)
{
    if (inLastRowSelected >= 0 && mController.GetCurrentStep() != std::optional<size_t>(inLastRowSelected))
        mController.SelectStep(static_cast<size_t>(inLastRowSelected));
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
    TutorialAction* action = nullptr;
    TutoZoneSelection* zones = nullptr;
    DeclarativeUI::SShared* shared = inBuilder != nullptr ? &inBuilder->GetShared() : nullptr;
    if (shared != nullptr)
    {
        for (const auto& [name, listener] : shared->GetActions())
            if (action == nullptr)
                action = dynamic_cast<TutorialAction*>(listener);
        for (const auto& [name, component] : shared->GetComponents())
            if (zones == nullptr)
                zones = dynamic_cast<TutoZoneSelection*>(component);
    }
    return std::make_unique<TutoEditorWindow>(&ioManager, action, zones, shared, true, inDebugMode);
}

} // namespace Velmora::Tutorials::TutoEditor
