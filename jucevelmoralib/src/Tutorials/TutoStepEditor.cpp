#include "jucevelmoralib/src/Tutorials/TutoStepEditor.h"

#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <algorithm>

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
        box->addItem("SwitchOn", TutoEditor::kSwitchOnSlot);
        box->addItem("SwitchOff", TutoEditor::kSwitchOffSlot);
        box->setSelectedId(TutoEditor::kSwitchOnSlot, juce::dontSendNotification);
        box->addListener(this);
        addChildComponent(*box);
        mSignalButtons[row] = std::move(button);
        mSlotBoxes[row] = std::move(box);
    }
    addAndMakeVisible(mTitleEditor);
    addAndMakeVisible(mSpellLabel);
    addAndMakeVisible(mCheckSpellButton);
    addAndMakeVisible(mWarnings);
    mCheckSpellButton.addListener(this);
    mTitleEditor.onTextChange = [this] { TitleChanged(); };
    mController.AddObserver(this);
}

TutoStepEditor::~TutoStepEditor()
{
    mController.RemoveObserver(this);
    mAddTextButton.setLookAndFeel(nullptr);
    mAddTextButton.removeListener(this);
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
    RefreshSignalRows();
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
            view->GetTextEditor().setText(juce::String::fromUTF8(items[i].mText.c_str()), true);
            view->GetStyleBox().setSelectedId(items[i].mStyleId, juce::sendNotificationAsync);
            mSubsteps.addAndMakeVisible(*view);
            mSubstepViews.push_back(std::move(view));
        }
    }
    resized();
    std::string title = current && *current < steps.size() ? steps[*current].mTitle : std::string();
    title.erase(std::remove(title.begin(), title.end(), '\n'), title.end());
    // Setting the text runs the title check, as typing does.
    mTitleEditor.setText(juce::String::fromUTF8(title.c_str()), true);
    RefreshSignalRows();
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
    std::vector<std::string> texts;
    if (const auto current = mController.GetCurrentStep(); current && *current < mController.GetSteps().size())
        for (const auto& item : mController.GetSteps()[*current].mBodyItems)
            if (item.mStyleId != static_cast<int32_t>(TutoTextKind::Image))
                texts.push_back(item.mText);
    warnings = BuildSpellWarnings(mController.GetSpellChecker(), texts);
    mWarningLabels.clear();
    for (const auto& warning : warnings)
    {
        auto label = std::make_unique<juce::Label>(juce::String(), juce::String::fromUTF8(warning.c_str()));
        label->setFont(juce::Font(16.0f));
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
    else
        for (auto& [row, button] : mSignalButtons)
            if (button.get() == inButton)
                SignalRowClicked(row);
}

void TutoStepEditor::resized()
{
    const int margin = 10;
    mTitleEditor.setBounds(margin, margin, std::max(0, getWidth() - 2 * margin), 30);
    const int width = getWidth();
    const int height = getHeight();
    const int substepsTop = 50 + 5 + 60;
    const int substepsHeight =
        std::max(0, static_cast<int>(static_cast<float>(height) * 0.8333333f) - (50 + 5 + 2 * margin + 60 + 30));
    mSubstepsViewport.setBounds(2 * margin, substepsTop, std::max(0, width - 3 * margin), substepsHeight);
    mSubsteps.setSize(std::max(0, width - 4 * margin), 65 * static_cast<int>(mSubstepViews.size()));
    for (size_t i = 0; i < mSubstepViews.size(); ++i)
        mSubstepViews[i]->setBounds(0, 65 * static_cast<int>(i), mSubsteps.getWidth(), 60);
    mAddTextButton.setBounds(0, height - 30, width / 6, 30);
    for (int row = 0; row < TutoEditor::kSignalRowCount; ++row)
    {
        const int x = 2 * margin + row * (margin + width / 8);
        mSignalButtons[row]->setBounds(x, 50, width / 8, 30);
        mSlotBoxes[row]->setBounds(x, 80, width / 8, 30);
    }
    const int spellTop = std::max(0, getHeight() - 140);
    mSpellLabel.setBounds(0, spellTop, 120, 20);
    mCheckSpellButton.setBounds(130, spellTop, 120, 20);
    mWarnings.setBounds(0, spellTop + 20, std::max(0, getWidth() - 2 * margin), 16 * static_cast<int>(mWarningLabels.size()));
    for (size_t i = 0; i < mWarningLabels.size(); ++i)
        mWarningLabels[i]->setBounds(0, 16 * static_cast<int>(i), mWarnings.getWidth(), 16);
}

} // namespace Velmora::Tutorials
