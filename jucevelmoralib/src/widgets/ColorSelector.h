#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <boost/signals2/signal.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The developer's colour picker: a desktop window around the toolkit's colour selector, with a list
// of named colours of which one is being edited. Message thread only.
class ColorSelector : public juce::DocumentWindow, public DeclarativeUI::Signals, private juce::ChangeListener
{
public:
    static constexpr std::string_view kColorChanged = "ColorChanged";

    // On the desktop unless told otherwise (a display without a window manager refuses the window's
    // properties, and Xlib then ends the program).
    explicit ColorSelector(bool inOnDesktop = true);
    ~ColorSelector() override;

    juce::ColourSelector& GetSelector() noexcept { return mSelector; }
    const std::vector<std::pair<juce::Colour, std::string>>& GetColours() const noexcept { return mColours; }
    int GetCurrentIndex() const noexcept { return mCurrent; }

    // "Color Selector : " + the current entry's name.
    void UpdateTitle();
    void closeButtonPressed() override { setVisible(false); }

    // Delete steps to the previous entry, space to the next, cyclically; always handled.
    bool keyStateChanged(bool inIsKeyDown) override;
    void HandleHeldKeys(bool inDeleteDown, bool inSpaceDown);
    // Replaces the list and selects its first entry.
    void SetNamedColours(std::vector<std::pair<juce::Colour, std::string>> inColours);
    // The edited entry takes the selector's colour, the file is rewritten, "ColorChanged" is sent.
    void ColourChanged();
    // $HOME/Desktop/color.txt.
    static std::string ColourFilePath();
    // One "name : aarrggbb" line per entry, lower-case hexadecimal without leading zeros.
    static std::string ColourFileText(const std::vector<std::pair<juce::Colour, std::string>>& inColours);

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ColourChanged(); }
    void SelectCurrent();

    juce::ColourSelector mSelector;
    boost::signals2::signal<void()> mColorChanged;
    std::vector<std::pair<juce::Colour, std::string>> mColours;
    int mCurrent = 0;
};

} // namespace Velmora::JuceVelmoraLib
