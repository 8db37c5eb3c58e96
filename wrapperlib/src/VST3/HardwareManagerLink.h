#pragma once

#include <memory>
#include <string_view>

namespace Velmora::JuceVelmoraLib {
class IPresetManager;
}

namespace Velmora::WrapperLib {

class BaseController;
class BaseControllerHardwareHost;
class IHardwareControllerHost;
class OutputHWManager;

// The edit controller's hardware-controller manager and the host face it reaches the controller
// through (message thread). It owns both: the face, made on first use, outlives the manager that
// uses it. Installing a manager moves the undo history's listener and the preset manager's pointer
// to it; the save light and the display follow the controller's calls. It works on the
// controller's public face.
class HardwareManagerLink
{
public:
    explicit HardwareManagerLink(BaseController& ioController) noexcept;
    ~HardwareManagerLink();
    HardwareManagerLink(const HardwareManagerLink&) = delete;
    HardwareManagerLink& operator=(const HardwareManagerLink&) = delete;

    // Null until a manager is installed.
    OutputHWManager* GetManager() const noexcept { return mManager.get(); }
    // Made on first use; kept until the link goes.
    IHardwareControllerHost* GetHost();
    // The old manager leaves the undo history's listeners; the new one shows the undo and redo
    // availability and joins them. The controller's preset manager, when of the plug-in's kind, is
    // handed the new one (or none).
    void SetManager(std::unique_ptr<OutputHWManager> inManager);
    // Hands the current manager to a preset manager of the plug-in's kind; others are left alone.
    void HandTo(JuceVelmoraLib::IPresetManager* ioPresets) const;
    // The manager's save flag: taken from the preset manager's modified mark (refresh), or raised
    // (set), then its save light updated; nothing without a manager.
    void RefreshSaveIndicator();
    void SetSaveIndicator();
    // The browsing page takes the preset manager's current preset (the end of every load); nothing
    // without a manager.
    void ShowLoadedPreset();
    // A connected controller shows its current screen again, when it needs it.
    void RefreshDisplay();
    // Kept by the manager and written to "Hardware Display"; nothing without one.
    void ShowText(std::string_view inText);

private:
    BaseController& mController;
    // Outlives the manager that uses it.
    std::unique_ptr<BaseControllerHardwareHost> mHost;
    std::unique_ptr<OutputHWManager> mManager;
};

} // namespace Velmora::WrapperLib
