#include "jucevelmoralib/src/tools/Tutorials/TutoEditorLook.h"

#include "jucevelmoralib/src/declarative/Skin/ToolButtonLook.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"

#include <algorithm>
#include <cmath>

namespace Velmora::Tutorials::TutoEditor {

TELookAndFeel::TELookAndFeel() : ALookAndFeel(LocalInstance{}) {}

TELookAndFeel::~TELookAndFeel() = default;

void TELookAndFeel::drawButtonBackground(juce::Graphics& ioGraphics, juce::Button& ioButton,
                                         const juce::Colour& inBackground, bool inHighlighted, bool inDown)
{
    JuceVelmoraLib::DrawToolButtonBackground(ioGraphics, ioButton, inBackground, inHighlighted, inDown);
}

juce::String StepItemTitle(const std::string& inTitle)
{
    return JuceVelmoraLib::ToJuceText(inTitle).substring(0, 50).removeCharacters("\n");
}

TutoStepItem::TutoStepItem(const juce::String& inName, TutoEditorController* inController, int inStepNumber,
                           bool inSelected, int inDisplayNumber, const std::string& inTitle)
    : juce::ToggleButton(inName), mController(inController), mStepNumber(inStepNumber), mIsSelected(inSelected)
{
    mNumberLabel.setText("Step " + juce::String(inDisplayNumber) + ": ", juce::dontSendNotification);
    mTitleLabel.setText(StepItemTitle(inTitle), juce::dontSendNotification);
    mRemoveButton.setButtonText("Remove");
    mRemoveButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkred);
    mRemoveButton.setColour(juce::TextButton::buttonOnColourId, juce::Colours::darkred);
    mRemoveButton.setLookAndFeel(&mLookAndFeel);
    for (auto* label : {&mNumberLabel, &mTitleLabel})
    {
        addAndMakeVisible(label);
        // Clicks on the texts select the step.
        label->setInterceptsMouseClicks(false, true);
    }
    addAndMakeVisible(mRemoveButton);
    mRemoveButton.addListener(this);
    addListener(this);
}

TutoStepItem::~TutoStepItem()
{
    removeListener(this);
    mRemoveButton.removeListener(this);
    mRemoveButton.setLookAndFeel(nullptr);
}

void TutoStepItem::mouseEnter(const juce::MouseEvent&)
{
    mIsHovered = true;
    repaint();
}

void TutoStepItem::mouseExit(const juce::MouseEvent&)
{
    mIsHovered = false;
    repaint();
}

void TutoStepItem::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackgroundColour);
    if (mIsHovered)
    {
        ioGraphics.setColour(mHoverColour);
        ioGraphics.fillRect(getLocalBounds());
    }
    if (mIsSelected)
    {
        ioGraphics.setColour(mSelectedColour);
        ioGraphics.drawRect(getLocalBounds().toFloat(), 2.0f);
    }
}

void TutoStepItem::resized()
{
    const int width = getWidth();
    const int y = (getHeight() - 20) / 2;
    mNumberLabel.setBounds(20, y, 50, 20);
    mTitleLabel.setBounds(90, y, std::min(width / 2, 400), 20);
    mRemoveButton.setBounds(width - 70, y, 50, 20);
}

void TutoStepItem::buttonClicked(juce::Button* inButton)
{
    // The controller's observers rebuild the list, deleting this item: nothing of it is used after.
    if (mController == nullptr)
        return;
    if (inButton == this)
        mController->SelectStepNumber(static_cast<size_t>(mStepNumber));
    else if (inButton == &mRemoveButton)
        mController->RemoveStep(static_cast<size_t>(mStepNumber));
}

} // namespace Velmora::Tutorials::TutoEditor
