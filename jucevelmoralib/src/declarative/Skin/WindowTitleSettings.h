#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {

class AColour;

// The title bar of an editor window: the defaults a window starts from before its XML attributes
// ("window-title", "title-height", "show-close-button", "title-bg-color", "title-text-color",
// "close-button-hover-color", "title-separator-color", "title-text-x", "close-button-size")
// override them. Three colours come from the current skin; a skin lacking one gives red.
struct WindowTitleSettings
{
    // From the process's skin colours (CSingleton<AColour>).
    WindowTitleSettings();
    explicit WindowTitleSettings(const AColour& inColours);

    std::string mWindowTitle;
    int32_t mTitleHeight = 26;
    bool mShowCloseButton = true;
    juce::Colour mTitleBgColour;
    juce::Colour mTitleTextColour;
    juce::Colour mCloseButtonHoverColour;
    juce::Colour mTitleSeparatorColour;
    float mTitleTextX = -1.0f;
    int32_t mCloseButtonSize = 0;
};

} // namespace Velmora::JuceVelmoraLib
