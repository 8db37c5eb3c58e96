#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::JuceVelmoraLib {

// The process's shared look-and-feel (CSingleton<ALookAndFeel>), installed as JUCE's default by
// the first controller and destroyed when the last running controller shuts the GUI down. Until
// the skin exists it is JUCE's own look.
class ALookAndFeel : public juce::LookAndFeel_V4
{
};

} // namespace Velmora::JuceVelmoraLib
