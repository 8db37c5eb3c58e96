#pragma once

// The sound-designer tools' own fixed style for buttons and scroll bars, and the bank chooser of
// their toolbar.

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

class SoundDesignerModeController;

class SDLookAndFeel : public BaseLookAndFeel
{
public:
    SDLookAndFeel();
    ~SDLookAndFeel() override;

    void drawScrollbar(juce::Graphics& ioGraphics, juce::ScrollBar& ioBar, int inX, int inY, int inWidth, int inHeight,
                       bool inVertical, int inThumbStart, int inThumbSize, bool inMouseOver, bool inMouseDown) override;
    void drawButtonBackground(juce::Graphics& ioGraphics, juce::Button& ioButton, const juce::Colour& inBackground,
                              bool inHighlighted, bool inDown) override;
    void drawToggleButton(juce::Graphics& ioGraphics, juce::ToggleButton& ioButton, bool inHighlighted,
                          bool inDown) override;

    // The geometry the drawing uses, for its checks.
    static int SlotIndent(int inWidth, int inHeight) { return std::min(inWidth, inHeight) > 15 ? 1 : 0; }
    static juce::Path ToggleTriangle(float inSize);
};

// Lists the packs of the product's presets, refreshed at every press, then "Full Result List" and
// "From Selection".
class ComboBoxSoundDesigner : public juce::ComboBox
{
public:
    explicit ComboBoxSoundDesigner(SoundDesignerModeController* inController);
    ~ComboBoxSoundDesigner() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    // Fills the items as a press does; false (and a level-0 message) without a browser controller.
    bool FillItems();
    // Shows the popup; replaceable so that tests need no menu on screen.
    std::function<void()> mShowPopup;

private:
    SoundDesignerModeController* mController = nullptr;
};

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
