#pragma once

#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace Velmora::Tutorials {

namespace TutoEditor {

// One body item of the current step: its text, its style and "Remove". Named "Substep " + index.
class SubstepComponent : public juce::Component, private juce::Button::Listener, private juce::ComboBox::Listener
{
public:
    SubstepComponent(TutoEditorController& ioController, int inIndex);
    ~SubstepComponent() override;

    void resized() override;

    juce::TextEditor& GetTextEditor() noexcept { return mTextEditor; }
    juce::ComboBox& GetStyleBox() noexcept { return mStyleBox; }
    juce::TextButton& GetRemoveButton() noexcept { return mRemoveButton; }
    int GetIndex() const noexcept { return mIndex; }

private:
    void buttonClicked(juce::Button* inButton) override;
    void comboBoxChanged(juce::ComboBox* inBox) override;

    TELookAndFeel mLookAndFeel;
    int mIndex;
    juce::TextEditor mTextEditor;
    juce::ComboBox mStyleBox;
    juce::TextButton mRemoveButton{"Remove"};
    TutoEditorController& mController;
};

} // namespace TutoEditor

// The editor's right-hand side, for the current step: its title (checked character by character), its
// preloaded preset, its texts, its signal rows, the component and zone tools and the spell check.
class TutoStepEditor : public juce::Component,
                       public TutoCompObserver,
                       private juce::Button::Listener,
                       private juce::ComboBox::Listener
{
public:
    explicit TutoStepEditor(TutoEditorController& ioController);
    ~TutoStepEditor() override;

    void Refresh() override;
    void paint(juce::Graphics& ioGraphics) override;
    void resized() override;
    // "Check Spell": one warning line per misspelled word of the step's texts.
    void CheckSpell();

    juce::TextEditor& GetTitleEditor() noexcept { return mTitleEditor; }
    juce::TextButton& GetCheckSpellButton() noexcept { return mCheckSpellButton; }
    juce::TextButton& GetAddTextButton() noexcept { return mAddTextButton; }
    juce::TextButton& GetSavePresetButton() noexcept { return mSavePresetButton; }
    juce::TextButton& GetComponentSelectionButton() noexcept { return mComponentSelectionButton; }
    juce::TextButton& GetZonesButton() noexcept { return mZonesButton; }
    juce::Label& GetTitleLabel() noexcept { return mTitleLabel; }
    juce::Label& GetPresetLabel() noexcept { return mPresetLabel; }
    juce::Label& GetSpellLabel() noexcept { return mSpellLabel; }
    juce::Viewport& GetSubstepsViewport() noexcept { return mSubstepsViewport; }
    juce::Viewport& GetWarningsViewport() noexcept { return mWarningsViewport; }
    juce::TextButton& GetSignalButton(int inRow) { return *mSignalButtons.at(inRow); }
    juce::ComboBox& GetSlotBox(int inRow) { return *mSlotBoxes.at(inRow); }
    // Each row's button shows its destination, "Select Component" without one; the slot box only then.
    void RefreshSignalRows();
    const std::vector<std::unique_ptr<TutoEditor::SubstepComponent>>& GetSubsteps() const noexcept
    {
        return mSubstepViews;
    }
    const std::vector<std::unique_ptr<juce::Label>>& GetWarningLabels() const noexcept { return mWarningLabels; }

private:
    void buttonClicked(juce::Button* inButton) override;
    void comboBoxChanged(juce::ComboBox* inBox) override;
    void SignalRowClicked(int inRow);
    void ComponentSelectionClicked();
    void ZonesClicked();
    void SavePresetClicked();
    // The zone tool's zones go into the current step; the zones button then offers "Zones Selection".
    void CommitZones();
    void TitleChanged();

    TutoEditor::TELookAndFeel mLookAndFeel;
    TutoEditorController& mController;
    juce::Label mTitleLabel{{}, "Step Title "};
    juce::TextEditor mTitleEditor;
    juce::Label mPresetLabel;
    juce::TextButton mSavePresetButton{"Save current state as preloaded preset"};
    juce::Component mSubsteps;
    juce::Viewport mSubstepsViewport;
    std::vector<std::unique_ptr<TutoEditor::SubstepComponent>> mSubstepViews;
    juce::TextButton mAddTextButton{"Add Text"};
    std::map<int, std::unique_ptr<juce::TextButton>> mSignalButtons;
    std::map<int, std::unique_ptr<juce::ComboBox>> mSlotBoxes;
    juce::Component mWarnings;
    juce::Viewport mWarningsViewport;
    juce::Label mSpellLabel{{}, "Spell warnings:"};
    juce::TextButton mComponentSelectionButton{"Component Selection"};
    juce::TextButton mZonesButton{"Zones Editor"};
    juce::TextButton mCheckSpellButton{"Check Spell"};
    std::vector<std::unique_ptr<juce::Label>> mWarningLabels;
    // The three bottom buttons' width: a sixth of the editor's once laid out.
    int mBottomButtonWidth = 50;
    const juce::Colour mBackgroundColour{0xFF27272Du};
    const int mBottomRowHeight = 30;
    const int mWideWidth = 250;
    const int mRowHeight = 30;
    // Also the warning labels' font height.
    const int mWarningLineHeight = 16;
    const int mSubstepHeight = 60;
    const int mSubstepGap = 5;
    const int mMargin = 10;
};

} // namespace Velmora::Tutorials
