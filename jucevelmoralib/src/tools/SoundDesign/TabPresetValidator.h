#pragma once

// The "Validation" tab: what the last validation found, in an errors and a warnings panel with one
// foldable group per kind and one line per finding; fixes, help texts and a CSV report.

#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"
#include "jucevelmoralib/src/tools/SoundDesign/SDLookAndFeel.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

class TabPresetValidator;
class GroupPresetToValidate;

// The chooser the tools ask for files with; tests script it through the file chooser seam.
struct SoundDesignerDialogs
{
    // The chosen path, none when cancelled.
    static void ChooseFileToSave(const std::string& inTitle, const std::string& inPattern,
                                 std::function<void(std::optional<std::string>)> inDone);
    // The same, starting at the given file.
    static void ChooseFileToSave(const std::string& inTitle, const std::string& inPattern, const juce::File& inStart,
                                 std::function<void(std::optional<std::string>)> inDone);
    // One existing file, or a folder; both start in the current working folder.
    static void ChooseFileToOpen(const std::string& inTitle, const std::string& inPattern,
                                 std::function<void(std::optional<std::string>)> inDone);
    static void ChooseFolder(const std::string& inTitle, std::function<void(std::optional<std::string>)> inDone);
};

// A kind's group title and report name; a kind without one is named by its number.
std::string GetKindDisplayName(int inKind);

// Loads its finding's preset on a double click: the file where the preset is now (repairs move it).
class CustomLabelListener : public juce::Label
{
public:
    CustomLabelListener(GroupPresetToValidate& inGroup, int inRow, std::string inPresetPath);
    void mouseDown(const juce::MouseEvent& inEvent) override;

    GroupPresetToValidate& mGroup;
    int mRow = 0;
    std::string mPresetPath;
};

class LinePresetToValidate : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr float kFixButtonWidth = 30.0f;

    LinePresetToValidate(GroupPresetToValidate& inGroup, const PresetCheckResult& inResult, int inRow);
    ~LinePresetToValidate() override;
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;

    PresetCheckResult mResult;
    CustomLabelListener mLabel;
    juce::TextButton mFixButton;

private:
    SDLookAndFeel mLookAndFeel;
    GroupPresetToValidate& mGroup;
    bool mFixable = false;
};

class GroupPresetToValidate : public juce::Component, public juce::ListBoxModel, public juce::Button::Listener
{
public:
    static constexpr int kFixAllWidth = 40;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kBottomMargin = 5;
    static constexpr int kRowHeight = 25;
    static constexpr int kFoldToggleSize = 12;

    GroupPresetToValidate(int inKind, const std::vector<PresetCheckResult>& inResults, bool inFixCandidate,
                          SoundDesignerModeController& inController, TabPresetValidator& inTab, float inWidth,
                          float inMaximumHeight);
    ~GroupPresetToValidate() override;

    void resized() override;
    int getNumRows() override { return static_cast<int>(mResults.size()); }
    void paintListBoxItem(int inRow, juce::Graphics& ioGraphics, int inWidth, int inHeight, bool inSelected) override;
    juce::Component* refreshComponentForRow(int inRow, bool inSelected, juce::Component* inExisting) override;
    void buttonClicked(juce::Button* inButton) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;

    PresetCheckError GetKind() const { return mKind; }
    bool IsFixable() const { return mFixable; }
    const std::vector<PresetCheckResult>& GetResults() const { return mResults; }
    SoundDesignerModeController& GetController() { return mController; }
    TabPresetValidator& GetTab() { return mTab; }

    juce::ListBox mList;
    juce::ToggleButton mFoldToggle;
    juce::TextButton mFixAllButton;
    juce::Label mTitle;
    std::string mHelpText;
    std::function<void()> mOnResize;
    int mExpandedHeight = 0;

private:
    SDLookAndFeel mLookAndFeel;
    TabPresetValidator& mTab;
    bool mFixable = false;
    SoundDesignerModeController& mController;
    std::vector<PresetCheckResult> mResults;
    PresetCheckError mKind;
};

class PresetValidatorContainer : public juce::Component
{
public:
    ~PresetValidatorContainer() override { Clear(); }
    void Clear();
    std::vector<std::unique_ptr<GroupPresetToValidate>> mGroups;
};

class TabPresetValidator : public juce::Component,
                           public juce::Button::Listener,
                           public ObserverSoundDesigner,
                           private juce::Timer
{
public:
    static constexpr int kFixAllTickMs = 100;

    TabPresetValidator(SoundDesignerModeController& inController, float inWidth, float inHeight);
    ~TabPresetValidator() override;

    void paint(juce::Graphics& ioGraphics) override;
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;
    void OnPresetSourceChanged() override {}
    void OnTaskEnded(int& ioCurrentTab) override;

    void FillContainerComponent(PresetValidatorContainer& ioContainer, const PresetCheckResultContainer& inResults);
    void LayOutPanel(bool inErrorsPanel, bool inAlone, bool inWide);
    void DeselectOtherGroups(GroupPresetToValidate* inGroup);
    // Asks for a file, then writes the report there.
    void ExportValidationResults();
    // The report itself; false (and a level-0 message) when the file cannot be written.
    bool WriteValidationReport(const std::string& inPath);

    // One finding's fix, run after the line's click has returned (the rebuild deletes the line).
    void RequestLineFix(const PresetCheckResult& inResult);
    void FixLine(PresetCheckResult inResult);
    // Fix All: one finding per 100 ms tick, on the message thread.
    void StartFixAll(const std::vector<PresetCheckResult>& inResults);
    bool IsFixAllRunning() const { return mFixAll.has_value(); }
    void FixAllTick() { timerCallback(); }

    // The width of the main display's user area (none without a display); a seam for tests.
    std::function<std::optional<int>()> mMainDisplayWidth;
    // The local date and time the report's first line names.
    std::function<std::string()> mClock;

    juce::GroupComponent mWarningsGroup;
    juce::GroupComponent mErrorsGroup;
    juce::Viewport mWarningsViewport;
    juce::Viewport mErrorsViewport;
    PresetValidatorContainer mWarningsContainer;
    PresetValidatorContainer mErrorsContainer;
    juce::TextButton mExportButton;

private:
    struct FixAllRun
    {
        std::vector<PresetCheckResult> mResults;
        size_t mNext = 0;
        bool mOk = true;
    };

    void timerCallback() override;
    void Rebuild();
    void EndFixAll(std::string inMessage, int inLevel);

    SDLookAndFeel mLookAndFeel;
    SoundDesignerModeController& mController;
    const juce::Colour mBackground = juce::Colour::fromString("FF27272d");
    std::optional<FixAllRun> mFixAll;
    bool mRebuildPending = false;
};

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
