#pragma once

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;

// Drives the browser controller's timers from JUCE's message loop. The controller keeps the timer
// through its driver, so the timer stops with the controller and goes with it. Message thread.
void DriveTimersFromMessageLoop(PresetBrowserController& ioController);

} // namespace Velmora::JuceVelmoraLib
