#include "jucevelmoralib/src/declarative/Skin/WindowTitleSettings.h"

#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/CSingleton.h"

namespace Velmora::JuceVelmoraLib {

WindowTitleSettings::WindowTitleSettings() : WindowTitleSettings(CSingleton<AColour>::GetInstance()) {}

WindowTitleSettings::WindowTitleSettings(const AColour& inColours)
{
    const AColour& colours = inColours;
    mTitleBgColour = colours.GetColour("window-title-bg");
    mTitleTextColour = colours.GetColour("window-title-text");
    mCloseButtonHoverColour = juce::Colour(0x00FFFFFFu);
    mTitleSeparatorColour = colours.GetColour("window-title-text-inactive");
}

} // namespace Velmora::JuceVelmoraLib
