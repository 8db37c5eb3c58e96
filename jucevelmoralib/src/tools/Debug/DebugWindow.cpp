#include "jucevelmoralib/src/tools/Debug/DebugWindow.h"

namespace Velmora::Debug {

DebugWindow::DebugWindow(JuceVelmoraLib::IPresetManager& inPresetManager, bool inDeveloper)
    : juce::DocumentWindow("Debug Tool Window", juce::Colour(0xFF1B1B20u), juce::DocumentWindow::allButtons, false),
      mPresetManager(inPresetManager),
      mDeveloper(inDeveloper),
      mController(&inPresetManager, inDeveloper)
{
    // The controller is a member: the window must not delete it.
    setContentNonOwned(&mController, false);
    setAlwaysOnTop(false);
}

DebugWindow::~DebugWindow() { clearContentComponent(); }

void DebugWindow::closeButtonPressed()
{
    // The action destroys this window: nothing may run after it.
    if (mCloseAction)
        mCloseAction();
}

} // namespace Velmora::Debug
