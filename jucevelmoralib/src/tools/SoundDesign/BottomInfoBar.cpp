#include "jucevelmoralib/src/tools/SoundDesign/BottomInfoBar.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include "basictools/CLog.h"
#include "basictools/CSingleton.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

BottomInfoBar::BottomInfoBar(SoundDesignerModeController& inController, std::atomic<double>& inProgress,
                             std::atomic<int>& inTaskState)
    : mLabel(juce::String(), juce::String()), mController(inController), mProgress(inProgress), mTaskState(inTaskState)
{
    mLabel.setText("Please select a Pack and press Validate", juce::dontSendNotification);
    mLabel.setJustificationType(juce::Justification::centred);
    mLabel.setFont(juce::Font(20.0f));
    addAndMakeVisible(mLabel);
    addAndMakeVisible(mCancelButton);
    mCancelButton.setButtonText("CANCEL");
    mCancelButton.setVisible(false);
    mCancelButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF03BCFA));
    mCancelButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF03BCFA));
    mCancelButton.setColour(juce::TextButton::textColourOnId, juce::Colour(0xFFFFFFFF));
    mCancelButton.setLookAndFeel(&mLookAndFeel);
    mCancelButton.addListener(this);
    mController.SetInfoBar(this);
}

BottomInfoBar::~BottomInfoBar()
{
    stopTimer();
    mController.ClearInfoBar(this);
    mCancelButton.setLookAndFeel(nullptr);
}

juce::Colour BottomInfoBar::LevelColour(int inLevel)
{
    switch (inLevel)
    {
    case 0:
        return juce::Colour(0xFFFF0000);
    case 1:
        return juce::Colour(0xFF008000);
    case 2:
        return juce::Colour(0xFFFF8C00);
    case 3:
        return juce::Colour(0xFF0000FF);
    default:
        return juce::Colour(0xFFDAA520);
    }
}

void BottomInfoBar::ShowMessage(int inLevel, const std::string& inText)
{
    if (inLevel < 0 || inLevel > 4)
        return;
    mLabel.setText(ToJuceText(inText), juce::dontSendNotification);
    mMessageColour = LevelColour(inLevel);
}

void BottomInfoBar::ShowHelp(const std::string& inText)
{
    mSavedColour = mMessageColour;
    mSavedText = mLabel.getText();
    ShowMessage(kStatusHelp, inText);
    mHelpShown = true;
    repaint();
}

void BottomInfoBar::HideHelp()
{
    mHelpShown = false;
    mLabel.setText(mSavedText, juce::dontSendNotification);
    mMessageColour = mSavedColour;
    repaint();
}

void BottomInfoBar::Wake()
{
    const int w = getWidth();
    const int h = getHeight();
    mCancelButton.setVisible(true);
    mLabel.setBounds(0, 0, static_cast<int>(w * 0.75), h);
    mCancelButton.setBounds(static_cast<int>(w * 0.75), 0, static_cast<int>(w * 0.25), h);
    mFade = 0.0f;
    stopTimer();
    startTimer(kTickMs);
}

int BottomInfoBar::ProgressBarWidth() const
{
    const double w = getWidth();
    const int most = juce::roundToInt(w * 0.75);
    const int wanted = juce::roundToInt(w * 0.75 * mProgress.load());
    return wanted < 0 ? 0 : std::min(most, wanted);
}

void BottomInfoBar::paint(juce::Graphics& ioGraphics)
{
    if (mTaskState.load() == Running)
    {
        ioGraphics.fillAll(juce::Colour(0xFF000000));
        ioGraphics.setColour(mProgressColour);
        ioGraphics.fillRect(0, 0, ProgressBarWidth(), getHeight());
        return;
    }
    juce::Colour base(mHelpShown ? 0xFFDAA520 : 0xFF000000);
    const juce::uint8 alpha =
        mFade <= 0.0f ? 0 : (mFade >= 1.0f ? 255 : static_cast<juce::uint8>(juce::roundToInt(mFade * 255.0f)));
    ioGraphics.fillAll(mMessageColour.overlaidWith(base.withAlpha(alpha)));
}

void BottomInfoBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    if (mTaskState.load() == Running)
    {
        mLabel.setBounds(0, 0, static_cast<int>(w * 0.75), h);
        mCancelButton.setBounds(static_cast<int>(0.75 * w), 0, static_cast<int>(w * 0.25), h);
    }
    else
        mLabel.setBounds(getLocalBounds());
}

void BottomInfoBar::buttonClicked(juce::Button* inButton)
{
    if (inButton != &mCancelButton)
        return;
    int running = Running;
    mTaskState.compare_exchange_strong(running, Stopped);
}

void BottomInfoBar::timerCallback()
{
    const auto [message, level] = mController.GetStatus();
    ShowMessage(level, message);
    const int state = mTaskState.load();
    if (state == Finished)
    {
        try
        {
            mController.NotifyTaskEnded();
        }
        catch (const std::exception& inError)
        {
            VLOG("common", CLog::kError, "Refreshing after a job failed: ", inError.what());
            mController.SetStatus(inError.what(), kStatusError);
        }
        int finished = Finished;
        mTaskState.compare_exchange_strong(finished, Idle);
    }
    else if (state != Running)
    {
        mCancelButton.setVisible(false);
        mLabel.setBounds(getLocalBounds());
        mFade += kFadeStep;
        if (mFade >= 0.75f)
        {
            mFade = 1.0f;
            // A stopping job has not ended yet: keep polling until it has been seen.
            if (state == Idle)
                stopTimer();
        }
    }
    repaint();
}

ToolbarSoundDesigner::ToolbarSoundDesigner(SoundDesignerModeController& inController)
    : mBankCombo(&inController), mController(inController)
{
    mRefreshButton.setButtonText("Refresh Validation");
    mRefreshButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF0000FF));
    mRefreshButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    mRefreshButton.setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
    mRefreshButton.addListener(this);
    addAndMakeVisible(mRefreshButton);
    addAndMakeVisible(mBankCombo);
    mBankCombo.addListener(this);
    mRefreshButton.setLookAndFeel(&mLookAndFeel);
    mBankCombo.setLookAndFeel(&CSingleton<ALookAndFeel>::GetInstance());
}

ToolbarSoundDesigner::~ToolbarSoundDesigner()
{
    mRefreshButton.setLookAndFeel(nullptr);
    mBankCombo.setLookAndFeel(nullptr);
}

void ToolbarSoundDesigner::paint(juce::Graphics& /*ioGraphics*/) {}

void ToolbarSoundDesigner::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mBankCombo.setBounds(0, 0, w / 2, h);
    mRefreshButton.setBounds(w / 2, 0, w / 2, h);
}

void ToolbarSoundDesigner::StartValidation()
{
    SoundDesignerModeController* controller = &mController;
    mController.RunTask([controller] { controller->ValidatePack(); }, true);
}

void ToolbarSoundDesigner::buttonClicked(juce::Button* inButton)
{
    if (inButton == &mRefreshButton && mController.mCurrentTab == 0)
        StartValidation();
}

void ToolbarSoundDesigner::comboBoxChanged(juce::ComboBox* inBox)
{
    if (inBox == &mBankCombo)
        ChooseSource(mBankCombo.getText().toStdString());
}

void ToolbarSoundDesigner::ChooseSource(const std::string& inText)
{
    // The running job reads the scope: a new scope waits for it to end.
    if (mController.IsWorkerBusy())
    {
        mController.SetStatus(kTaskRunningText, kStatusNotice);
        mController.RefreshInfoBar();
        return;
    }
    mController.SetStatus("Loading Pack " + inText, kStatusSuccess);
    if (inText == "From Selection")
        mController.SetScope(true, true, "Full Result List");
    else if (inText == "Full Result List")
        mController.SetScope(true, false, "Full Result List");
    else
        mController.SetScope(false, false, inText);
    try
    {
        if (mController.GetWorkingSet().empty())
            mController.SetStatus("No Preset in bank " + inText, kStatusError);
        else
            mController.SetStatus("Selected Pack " + inText, kStatusSuccess);
    }
    catch (const std::exception& inError)
    {
        VLOG("common", CLog::kError, "The presets to process could not be listed: ", inError.what());
        mController.SetStatus(inError.what(), kStatusError);
    }
    mController.NotifyPresetSourceChanged();
    mController.RefreshInfoBar();
    if (mController.mCurrentTab == 0)
        StartValidation();
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
