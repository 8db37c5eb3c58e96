#pragma once

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Velmora::Tutorials {

class TutoEditorController;

namespace TutoEditor {

// The tutorial editor's coloured buttons: flat rectangles with a one-pixel outline, rounded only at the
// ends away from a joined neighbour. Each panel owns one; it never touches the shared skin tables.
class TELookAndFeel : public JuceVelmoraLib::ALookAndFeel
{
public:
    TELookAndFeel();
    ~TELookAndFeel() override;

    void drawButtonBackground(juce::Graphics& ioGraphics, juce::Button& ioButton, const juce::Colour& inBackground,
                              bool inHighlighted, bool inDown) override;
};

// The first 50 characters of a step title, line feeds removed.
juce::String StepItemTitle(const std::string& inTitle);

// One row of the editor's step list: "Step n: " and the title's start, outlined when current, lit under
// the mouse; a click selects the step, "Remove" removes it. Rebuilt with the list after every change.
class TutoStepItem : public juce::ToggleButton, private juce::Button::Listener
{
public:
    TutoStepItem(const juce::String& inName, TutoEditorController* inController, int inStepNumber, bool inSelected,
                 int inDisplayNumber, const std::string& inTitle);
    ~TutoStepItem() override;

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void paint(juce::Graphics& ioGraphics) override;
    void resized() override;

    juce::Label& GetNumberLabel() noexcept { return mNumberLabel; }
    juce::Label& GetTitleLabel() noexcept { return mTitleLabel; }
    juce::TextButton& GetRemoveButton() noexcept { return mRemoveButton; }
    int GetStepNumber() const noexcept { return mStepNumber; }
    bool IsSelected() const noexcept { return mIsSelected; }

private:
    void buttonClicked(juce::Button* inButton) override;

    TELookAndFeel mLookAndFeel;
    TutoEditorController* mController;
    juce::Label mNumberLabel;
    juce::Label mTitleLabel;
    juce::TextButton mRemoveButton;
    int mStepNumber;
    juce::Colour mBackgroundColour{0xFF27272Du};
    juce::Colour mSelectedColour{0xFF007491u};
    juce::Colour mHoverColour{0xFF47474Du};
    bool mIsHovered = false;
    bool mIsSelected;
};

} // namespace TutoEditor

} // namespace Velmora::Tutorials
