#pragma once

// What the MIDI-assignment and macro views do around their menus, which open through PickFromMenu
// (declarative/AsyncModal).

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::JuceVelmoraLib {

// A mouse exit of the main mouse source: the button that opened a menu drops its hover look.
void SendMouseExit(juce::Component& ioComponent);

} // namespace Velmora::JuceVelmoraLib
