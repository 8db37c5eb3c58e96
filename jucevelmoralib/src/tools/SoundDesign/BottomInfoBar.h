#pragma once

// The sound-designer window's bars: the toolbar chooses what is validated and starts the validation;
// the info bar shows the controller's message in its level's colour, the progress and CANCEL, and is
// where the observers learn that a worker job ended.

#include "jucevelmoralib/src/tools/SoundDesign/SDLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <string>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

class SoundDesignerModeController;

class BottomInfoBar : public juce::Component, public juce::Button::Listener, public juce::Timer
{
public:
    static constexpr float kFadeStep = 0.0075f;
    static constexpr int kTickMs = 3;

    BottomInfoBar(SoundDesignerModeController& inController, std::atomic<double>& inProgress,
                  std::atomic<int>& inTaskState);
    ~BottomInfoBar() override;

    // Levels 0 to 4 choose the colour; other levels change nothing.
    void ShowMessage(int inLevel, const std::string& inText);
    void ShowHelp(const std::string& inText);
    void HideHelp();
    // A new message or job: CANCEL shown, the fade restarted, the timer polling every 3 ms.
    void Wake();

    void paint(juce::Graphics& ioGraphics) override;
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;
    void timerCallback() override;

    // Width of the progress bar drawn for the current progress.
    int ProgressBarWidth() const;
    static juce::Colour LevelColour(int inLevel);

    juce::Label mLabel;
    juce::TextButton mCancelButton;
    juce::Colour mMessageColour{0xFF000000};
    juce::Colour mSavedColour{0xFF000000};
    juce::String mSavedText;
    bool mHelpShown = false;
    float mFade = 0.0f;
    const juce::Colour mProgressColour = juce::Colour::fromString("FF03bcfa");

private:
    SDLookAndFeel mLookAndFeel;
    SoundDesignerModeController& mController;
    std::atomic<double>& mProgress;
    std::atomic<int>& mTaskState;
};

class ToolbarSoundDesigner : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    explicit ToolbarSoundDesigner(SoundDesignerModeController& inController);
    ~ToolbarSoundDesigner() override;

    void paint(juce::Graphics& ioGraphics) override;
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;
    void comboBoxChanged(juce::ComboBox* inBox) override;
    // The choice of the combo's text t, as comboBoxChanged makes it.
    void ChooseSource(const std::string& inText);

    SDLookAndFeel mLookAndFeel;
    ComboBoxSoundDesigner mBankCombo;
    juce::TextButton mRefreshButton;

private:
    void StartValidation();

    SoundDesignerModeController& mController;
};

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
