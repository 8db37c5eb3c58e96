#include "jucevelmoralib/src/tools/Tutorials/TutoStepEditor.h"

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"

#include <algorithm>
#include <cmath>

namespace Velmora::Tutorials {

namespace TutoEditor {

SubstepComponent::SubstepComponent(TutoEditorController& ioController, int inIndex)
    : mIndex(inIndex), mController(ioController)
{
    setName("Substep " + juce::String(inIndex));
    mTextEditor.setMultiLine(true, true);
    mTextEditor.setReturnKeyStartsNewLine(true);
    mTextEditor.onTextChange = [this] { mController.SetBodyItemText(mIndex, mTextEditor.getText().toStdString()); };
    // The offered styles: every kind but the title, with the kind as the item id.
    for (int32_t kind = 1; kind < kTutoTextKindCount; ++kind)
        mStyleBox.addItem(juce::String(std::string(kTutoTextKindWords[static_cast<size_t>(kind)])), kind);
    mStyleBox.setSelectedId(1, juce::dontSendNotification);
    mStyleBox.addListener(this);
    mRemoveButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkred);
    mRemoveButton.setLookAndFeel(&mLookAndFeel);
    mRemoveButton.addListener(this);
    addAndMakeVisible(mTextEditor);
    addAndMakeVisible(mStyleBox);
    addAndMakeVisible(mRemoveButton);
}

SubstepComponent::~SubstepComponent()
{
    mRemoveButton.removeListener(this);
    mStyleBox.removeListener(this);
    mRemoveButton.setLookAndFeel(nullptr);
}

void SubstepComponent::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    mTextEditor.setBounds(0, 0, 7 * width / 8, height);
    mStyleBox.setBounds(7 * width / 8, height / 4, width / 16, height / 2);
    mRemoveButton.setBounds(15 * width / 16, height / 4, width / 16, height / 2);
}

void SubstepComponent::buttonClicked(juce::Button* inButton)
{
    // The controller's observers rebuild the substeps, deleting this one: nothing of it is used after.
    if (inButton == &mRemoveButton)
        mController.RemoveBodyItem(mIndex);
}

void SubstepComponent::comboBoxChanged(juce::ComboBox* inBox)
{
    if (inBox == &mStyleBox)
        mController.SetBodyItemStyle(mIndex, mStyleBox.getSelectedId());
}

} // namespace TutoEditor

TutoStepEditor::TutoStepEditor(TutoEditorController& ioController) : mController(ioController)
{
    addAndMakeVisible(mTitleLabel);
    addAndMakeVisible(mPresetLabel);
    addAndMakeVisible(mSavePresetButton);
    mSavePresetButton.addListener(this);
    mSubstepsViewport.setViewedComponent(&mSubsteps, false);
    mSubstepsViewport.setScrollBarThickness(5);
    addAndMakeVisible(mSubstepsViewport);
    mAddTextButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    mAddTextButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF008000));
    mAddTextButton.setLookAndFeel(&mLookAndFeel);
    mAddTextButton.addListener(this);
    addAndMakeVisible(mAddTextButton);
    for (int row = 0; row < TutoEditor::kSignalRowCount; ++row)
    {
        auto button = std::make_unique<juce::TextButton>("Select Component");
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF006400));
        button->setClickingTogglesState(true);
        button->setLookAndFeel(&mLookAndFeel);
        button->addListener(this);
        addAndMakeVisible(*button);
        auto box = std::make_unique<juce::ComboBox>();
        for (const int32_t slot : {TutoEditor::kSwitchOnSlot, TutoEditor::kSwitchOffSlot})
            box->addItem(juce::String(std::string(DeclarativeUI::Vocabulary::SwitchName(slot))), slot);
        box->setSelectedId(TutoEditor::kSwitchOnSlot, juce::dontSendNotification);
        box->addListener(this);
        addChildComponent(*box);
        mSignalButtons[row] = std::move(button);
        mSlotBoxes[row] = std::move(box);
    }
    for (auto* tool : {&mComponentSelectionButton, &mZonesButton})
    {
        tool->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF00008B));
        tool->setClickingTogglesState(true);
        tool->setLookAndFeel(&mLookAndFeel);
        tool->addListener(this);
        addAndMakeVisible(*tool);
    }
    addAndMakeVisible(mTitleEditor);
    addAndMakeVisible(mSpellLabel);
    addAndMakeVisible(mCheckSpellButton);
    mWarningsViewport.setViewedComponent(&mWarnings, false);
    mWarningsViewport.setScrollBarsShown(true, false);
    mWarningsViewport.setScrollBarThickness(4);
    addAndMakeVisible(mWarningsViewport);
    mCheckSpellButton.addListener(this);
    mTitleEditor.onTextChange = [this] { TitleChanged(); };
    mController.AddObserver(this);
}

TutoStepEditor::~TutoStepEditor()
{
    mController.RemoveObserver(this);
    // The containers' children go first: they still point at the controller and the look.
    mWarningLabels.clear();
    mSubstepViews.clear();
    mAddTextButton.setLookAndFeel(nullptr);
    mAddTextButton.removeListener(this);
    for (auto* tool : {&mComponentSelectionButton, &mZonesButton})
    {
        tool->removeListener(this);
        tool->setLookAndFeel(nullptr);
    }
    mSavePresetButton.removeListener(this);
    mCheckSpellButton.removeListener(this);
    for (auto& [row, button] : mSignalButtons)
    {
        button->removeListener(this);
        button->setLookAndFeel(nullptr);
    }
    for (auto& [row, box] : mSlotBoxes)
        box->removeListener(this);
}

void TutoStepEditor::RefreshSignalRows()
{
    for (int row = 0; row < TutoEditor::kSignalRowCount; ++row)
    {
        auto& button = *mSignalButtons[row];
        auto& box = *mSlotBoxes[row];
        auto* component = mController.GetSignalRowComponent(row);
        if (component == nullptr)
        {
            button.setButtonText("Select Component");
            box.setVisible(false);
            continue;
        }
        button.setButtonText(component->getName());
        const auto& rows = mController.GetSignalRows();
        const auto found = rows.find(row);
        box.setVisible(true);
        box.setSelectedId(found != rows.end() ? found->second.mSlot : TutoEditor::kSwitchOnSlot,
                          juce::sendNotificationAsync);
    }
}

void TutoStepEditor::SignalRowClicked(int inRow)
{
    for (auto& [row, button] : mSignalButtons)
        if (row != inRow)
            button->setToggleState(false, juce::dontSendNotification);
    const int mode = mController.GetEditMode();
    mController.SetEditMode(mode != 3 ? 3 : (mController.GetSelectedSignalRow() == inRow ? 0 : 3));
    mController.SetSelectedSignalRow(inRow);
    mController.UpdateHighlights();
    mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
    CommitZones();
    RefreshSignalRows();
}

void TutoStepEditor::ComponentSelectionClicked()
{
    mController.SetEditMode(mController.GetEditMode() != 1 ? 1 : 0);
    mController.SetSelectedSignalRow(0);
    mController.UpdateHighlights();
    for (auto& [row, button] : mSignalButtons)
        button->setToggleState(false, juce::dontSendNotification);
    RefreshSignalRows();
    CommitZones();
}

void TutoStepEditor::ZonesClicked()
{
    const bool editing = mZonesButton.getToggleState();
    mController.SetEditMode(mController.GetEditMode() != 2 ? 2 : 0);
    mController.SetSelectedSignalRow(0);
    mController.UpdateHighlights();
    if (!editing)
    {
        CommitZones();
        return;
    }
    mZonesButton.setButtonText("Save Zones");
    mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
    for (auto& [row, button] : mSignalButtons)
        button->setToggleState(false, juce::dontSendNotification);
    RefreshSignalRows();
}

void TutoStepEditor::CommitZones()
{
    mController.StoreZonesOfSelection();
    mZonesButton.setButtonText("Zones Selection");
    mZonesButton.setToggleState(false, juce::dontSendNotification);
}

void TutoStepEditor::SavePresetClicked()
{
    if (!mController.IsLoaded() || !mController.GetCurrentStep())
        return;
    if (!mController.SaveCurrentStateAsStepPreset())
        mPresetLabel.setText("Saving the preset failed", juce::dontSendNotification);
    else
        Refresh();
}

void TutoStepEditor::comboBoxChanged(juce::ComboBox* inBox)
{
    for (auto& [row, box] : mSlotBoxes)
    {
        if (box.get() != inBox)
            continue;
        auto* component = mController.GetSignalRowComponent(row);
        const int id = box->getSelectedId();
        const juce::String text = box->getText();
        if (component == nullptr || id == 0 || text.isEmpty())
            return;
        const std::string name = component->getName().toStdString();
        mController.RemoveSignal(name);
        mController.SetSignalSlot(name, text == "SwitchOff" ? TutoEditor::kSwitchOffSlot : TutoEditor::kSwitchOnSlot);
        return;
    }
}

void TutoStepEditor::Refresh()
{
    const auto current = mController.GetCurrentStep();
    const auto& steps = mController.GetSteps();
    while (!mSubstepViews.empty())
        mSubstepViews.pop_back();
    if (current && *current < steps.size())
    {
        const auto& items = steps[*current].mBodyItems;
        for (size_t i = 0; i < items.size(); ++i)
        {
            auto view = std::make_unique<TutoEditor::SubstepComponent>(mController, static_cast<int>(i));
            view->GetTextEditor().setText(JuceVelmoraLib::ToJuceText(items[i].mText), true);
            view->GetStyleBox().setSelectedId(items[i].mStyleId, juce::sendNotificationAsync);
            mSubsteps.addAndMakeVisible(*view);
            mSubstepViews.push_back(std::move(view));
        }
    }
    resized();
    const bool hasStep = current && *current < steps.size();
    std::string title = hasStep ? steps[*current].mTitle : std::string();
    std::erase_if(title, [](char inCharacter) { return inCharacter == '\n' || inCharacter == '\r'; });
    // Setting the text runs the title check, as typing does.
    mTitleEditor.setText(JuceVelmoraLib::ToJuceText(title), true);
    mTitleLabel.setText("Step " + juce::String(hasStep ? static_cast<int>(*current) + 1 : 1) + " title ",
                        juce::dontSendNotification);
    const std::string preset = hasStep ? steps[*current].mPreset : std::string();
    mPresetLabel.setText(preset.empty() ? juce::String() : "Preload preset: " + JuceVelmoraLib::ToJuceText(preset),
                         juce::dontSendNotification);
    RefreshSignalRows();
}

void TutoStepEditor::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackgroundColour);
}

void TutoStepEditor::TitleChanged()
{
    const std::string text = mTitleEditor.getText().toStdString();
    if (!mController.SetCurrentStepTitle(text))
        mTitleEditor.setText(kWrongTitleText, false);
}

void TutoStepEditor::CheckSpell()
{
    auto& warnings = mController.GetSpellWarnings();
    warnings.clear();
    // What the substep views hold now, pictures' paths included.
    std::vector<std::string> texts;
    for (const auto& view : mSubstepViews)
        texts.push_back(view->GetTextEditor().getText().toStdString());
    warnings = BuildSpellWarnings(mController.GetSpellChecker(), texts);
    mWarningLabels.clear();
    for (const auto& warning : warnings)
    {
        auto label = std::make_unique<juce::Label>(juce::String(), JuceVelmoraLib::ToJuceText(warning));
        label->setFont(juce::Font(static_cast<float>(mWarningLineHeight)));
        mWarnings.addAndMakeVisible(*label);
        mWarningLabels.push_back(std::move(label));
    }
    resized();
    repaint();
}

void TutoStepEditor::buttonClicked(juce::Button* inButton)
{
    if (inButton == &mCheckSpellButton)
        CheckSpell();
    else if (inButton == &mAddTextButton)
    {
        mController.AddBodyItem();
        Refresh();
    }
    else if (inButton == &mSavePresetButton)
        SavePresetClicked();
    else if (inButton == &mComponentSelectionButton)
        ComponentSelectionClicked();
    else if (inButton == &mZonesButton)
        ZonesClicked();
    else
        for (auto& [row, button] : mSignalButtons)
            if (button.get() == inButton)
                SignalRowClicked(row);
}

void TutoStepEditor::resized()
{
    const int m = mMargin;
    const int width = getWidth();
    const int height = getHeight();
    mBottomButtonWidth = width / 6;
    const auto textWidth = [](const juce::Label& inLabel)
    { return static_cast<int>(std::ceil(inLabel.getFont().getStringWidthFloat(inLabel.getText()))); };
    const int titleWidth = textWidth(mTitleLabel) + m;
    mTitleLabel.setBounds(m, 0, titleWidth, mRowHeight);
    mTitleEditor.setBounds(2 * m + titleWidth, 0, mWideWidth, mRowHeight);
    mPresetLabel.setBounds((width - mWideWidth) / 2, 0, mWideWidth, mRowHeight);
    mSavePresetButton.setBounds(width - mWideWidth, 0, mWideWidth, mRowHeight);
    for (int row = 0; row < TutoEditor::kSignalRowCount; ++row)
    {
        const int x = 2 * m + row * (m + width / 8);
        mSignalButtons[row]->setBounds(x, 2 * m + 30, width / 8, 30);
        mSlotBoxes[row]->setBounds(x, 80, width / 8, 30);
    }
    const int substepsTop = 50 + mSubstepGap + 60;
    // Five sixths in single precision, truncated.
    const int substepsHeight =
        static_cast<int>(static_cast<float>(height) * 0.8333333f) - (50 + mSubstepGap + 2 * m + 60 + mBottomRowHeight);
    mSubstepsViewport.setBounds(2 * m, substepsTop, std::max(0, width - 3 * m), std::max(0, substepsHeight));
    const int substepPitch = mSubstepHeight + mSubstepGap;
    mSubsteps.setSize(std::max(0, width - 4 * m), substepPitch * static_cast<int>(mSubstepViews.size()));
    for (size_t i = 0; i < mSubstepViews.size(); ++i)
        mSubstepViews[i]->setBounds(0, substepPitch * static_cast<int>(i), mSubsteps.getWidth(), mSubstepHeight);
    const int bottom = substepsTop + substepsHeight;
    const int spellWidth = textWidth(mSpellLabel);
    mSpellLabel.setBounds(0, bottom + m, spellWidth, 20);
    mCheckSpellButton.setBounds(m + spellWidth, bottom + m, spellWidth, 20);
    mWarningsViewport.setBounds(0, bottom + m + 20, std::max(0, width - 2 * m),
                                std::max(0, height - bottom - 2 * m - mBottomRowHeight - 20));
    mWarnings.setSize(width, mWarningLineHeight * static_cast<int>(mWarningLabels.size()));
    for (size_t i = 0; i < mWarningLabels.size(); ++i)
        mWarningLabels[i]->setBounds(0, mWarningLineHeight * static_cast<int>(i), std::max(0, width - 4 * m),
                                     mWarningLineHeight);
    const int bottomTop = height - mBottomRowHeight;
    mAddTextButton.setBounds(0, bottomTop, mBottomButtonWidth, mBottomRowHeight);
    mComponentSelectionButton.setBounds(width - 2 * mBottomButtonWidth, bottomTop, mBottomButtonWidth,
                                        mBottomRowHeight);
    mZonesButton.setBounds(width - mBottomButtonWidth, bottomTop, mBottomButtonWidth, mBottomRowHeight);
}

} // namespace Velmora::Tutorials
