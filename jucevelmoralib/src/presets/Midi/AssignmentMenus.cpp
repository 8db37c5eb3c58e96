#include "jucevelmoralib/src/presets/Midi/AssignmentMenus.h"

namespace Velmora::JuceVelmoraLib {

void SendMouseExit(juce::Component& ioComponent)
{
    ioComponent.mouseExit(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                           0.0f, 0.0f, &ioComponent, &ioComponent, juce::Time(), {}, juce::Time(), 1,
                                           false));
}

} // namespace Velmora::JuceVelmoraLib
