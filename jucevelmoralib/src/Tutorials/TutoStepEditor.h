#pragma once

#include "jucevelmoralib/src/Tutorials/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Velmora::Tutorials {

// The editor's right-hand side, for the current step: its title (checked character by character) and
// the spell check of its texts.
class TutoStepEditor : public juce::Component, public TutoCompObserver, private juce::Button::Listener
{
public:
    explicit TutoStepEditor(TutoEditorController& ioController);
    ~TutoStepEditor() override;

    void Refresh() override;
    void resized() override;
    // "Check Spell": one warning line per misspelled word of the step's texts.
    void CheckSpell();

    juce::TextEditor& GetTitleEditor() noexcept { return mTitleEditor; }
    juce::TextButton& GetCheckSpellButton() noexcept { return mCheckSpellButton; }
    const std::vector<std::unique_ptr<juce::Label>>& GetWarningLabels() const noexcept { return mWarningLabels; }

private:
    void buttonClicked(juce::Button* inButton) override;
    void TitleChanged();

    TutoEditorController& mController;
    juce::TextEditor mTitleEditor;
    juce::Label mSpellLabel{{}, "Spell warnings:"};
    juce::TextButton mCheckSpellButton{"Check Spell"};
    juce::Component mWarnings;
    std::vector<std::unique_ptr<juce::Label>> mWarningLabels;
};

} // namespace Velmora::Tutorials
