#pragma once

#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Velmora::JuceVelmoraLib {
class IPresetManager;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::DeclarativeUI {
class BaseView;
} // namespace Velmora::DeclarativeUI

namespace Velmora::Debug {

// Observes the components of the built tree for the debug window.
class Inspector : public DeclarativeUI::ISmartComponentListener
{
public:
    Inspector() : ISmartComponentListener("Debug Inspector") {}
    void SetBaseView(DeclarativeUI::BaseView* inBaseView) noexcept { mBaseView = inBaseView; }
    DeclarativeUI::BaseView* GetBaseView() const noexcept { return mBaseView; }

private:
    DeclarativeUI::BaseView* mBaseView = nullptr;
};

// The developers' window over the editor's components; its close button runs the close action. The
// builder puts it on the desktop.
class DebugWindow : public juce::DocumentWindow
{
public:
    DebugWindow(JuceVelmoraLib::IPresetManager& inPresetManager, bool inDeveloper);
    ~DebugWindow() override;

    void SetCloseAction(std::function<void()> inAction) { mCloseAction = std::move(inAction); }
    void closeButtonPressed() override;

    Inspector& GetInspector() noexcept { return mInspector; }
    bool IsDeveloper() const noexcept { return mDeveloper; }
    JuceVelmoraLib::IPresetManager& GetPresetManager() const noexcept { return mPresetManager; }

private:
    JuceVelmoraLib::IPresetManager& mPresetManager;
    bool mDeveloper;
    Inspector mInspector;
    std::function<void()> mCloseAction;
};

} // namespace Velmora::Debug
