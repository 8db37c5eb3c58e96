#pragma once

#include "jucevelmoralib/src/tools/Debug/DebugController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Velmora::JuceVelmoraLib {
class IPresetManager;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::Debug {

// The developers' window over the editor's components, showing the debug controller; its close button
// runs the close action. The builder puts it on the desktop.
class DebugWindow : public juce::DocumentWindow
{
public:
    DebugWindow(JuceVelmoraLib::IPresetManager& inPresetManager, bool inDeveloper);
    ~DebugWindow() override;

    void SetCloseAction(std::function<void()> inAction) { mCloseAction = std::move(inAction); }
    void closeButtonPressed() override;

    JuceVelmoraLib::Debug::DebugController& GetController() noexcept { return mController; }
    bool IsDeveloper() const noexcept { return mDeveloper; }
    JuceVelmoraLib::IPresetManager& GetPresetManager() const noexcept { return mPresetManager; }

private:
    JuceVelmoraLib::IPresetManager& mPresetManager;
    bool mDeveloper;
    JuceVelmoraLib::Debug::DebugController mController;
    std::function<void()> mCloseAction;
};

} // namespace Velmora::Debug
