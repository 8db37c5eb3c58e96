#pragma once

// A one-line field with a list of suggestions under it, for the name of an instrument parameter: a
// press fills the candidates once "Check" found one shared instrument, typing filters them
// (case-insensitive substring), Down moves into the list, a click or Return takes an entry.

#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

// The suggestion window: its own temporary desktop window, placed by the editor.
class TypeaheadPopupMenu : public juce::Component, public juce::ListBoxModel
{
public:
    explicit TypeaheadPopupMenu(std::string inHintText);
    ~TypeaheadPopupMenu() override;

    void paint(juce::Graphics& /*ioGraphics*/) override {}
    void resized() override;
    int getNumRows() override { return static_cast<int>(mItems.size()); }
    void paintListBoxItem(int inRow, juce::Graphics& ioGraphics, int inWidth, int inHeight, bool inSelected) override;
    void listBoxItemClicked(int inRow, const juce::MouseEvent& inEvent) override;
    void returnKeyPressed(int inLastRowSelected) override;
    void SetItems(std::vector<std::string> inItems);

    std::function<void(std::string)> mChooseCallback;
    juce::ListBox mList;
    std::vector<std::string> mItems;
    const std::string mHintText;
};

class TypeaheadEditor : public juce::Component,
                        public juce::TextEditor::Listener,
                        public juce::KeyListener,
                        public juce::Timer,
                        public ObserverSoundDesigner
{
public:
    static constexpr size_t kMaxVisibleRows = 15;
    static constexpr int kTimerMs = 200;
    static constexpr const char* kHintText = "Press Check ! The instrument must be the same for all presets";

    explicit TypeaheadEditor(SoundDesignerModeController& inController);
    ~TypeaheadEditor() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void focusLost(FocusChangeType inCause) override;
    void resized() override;
    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress& inKey, juce::Component* inOrigin) override;
    void timerCallback() override;
    void OnPresetSourceChanged() override {}
    // On the utilities tab after a job, loads the first preset to process unless it is the current one.
    void OnTaskEnded(int& ioCurrentTab) override;

    // Refilters and opens, moves or closes the popup.
    void ShowMenu();
    std::string GetText() const { return mTextField.getText().toStdString(); }
    bool IsPopupOpen() const { return mPopup != nullptr; }

    std::vector<std::string> mMatches;
    std::unique_ptr<TypeaheadPopupMenu> mPopup;
    std::vector<std::string> mCandidates;
    juce::TextEditor mTextField;
    const std::string mHintText = kHintText;
    // 0 every part of the current instrument, n only part n.
    int32_t mPartFilter = 1;
    // Whether the application is in front; X11 says no until one of its windows is active.
    std::function<bool()> mIsForeground;

private:
    void DropPopup();
    void ClosePopup();
    void Choose(std::string inItem);

    SoundDesignerModeController& mController;
    // Popups closed from inside their own callbacks go once those have returned.
    std::vector<std::unique_ptr<TypeaheadPopupMenu>> mClosedPopups;
};

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
