#include "jucevelmoralib/src/Tutorials/TutoStepEditor.h"

#include <algorithm>

namespace Velmora::Tutorials {

TutoStepEditor::TutoStepEditor(TutoEditorController& ioController) : mController(ioController)
{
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
}

void TutoStepEditor::Refresh()
{
    const auto current = mController.GetCurrentStep();
    const auto& steps = mController.GetSteps();
    std::string title = current && *current < steps.size() ? steps[*current].mTitle : std::string();
    title.erase(std::remove(title.begin(), title.end(), '\n'), title.end());
    // Setting the text runs the title check, as typing does.
    mTitleEditor.setText(juce::String::fromUTF8(title.c_str()), true);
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
}

void TutoStepEditor::resized()
{
    const int margin = 10;
    mTitleEditor.setBounds(margin, margin, std::max(0, getWidth() - 2 * margin), 30);
    const int spellTop = std::max(0, getHeight() - 140);
    mSpellLabel.setBounds(0, spellTop, 120, 20);
    mCheckSpellButton.setBounds(130, spellTop, 120, 20);
    mWarnings.setBounds(0, spellTop + 20, std::max(0, getWidth() - 2 * margin), 16 * static_cast<int>(mWarningLabels.size()));
    for (size_t i = 0; i < mWarningLabels.size(); ++i)
        mWarningLabels[i]->setBounds(0, 16 * static_cast<int>(i), mWarnings.getWidth(), 16);
}

} // namespace Velmora::Tutorials
