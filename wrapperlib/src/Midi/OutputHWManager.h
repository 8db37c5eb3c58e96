#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class IPresetManager;
}

namespace Velmora::WrapperLib {

// The hardware controller's side of the plug-in: its displays, soft connection and commands. No
// hardware device is reachable here, so each operation keeps its state and tells no device; what
// the edit controller relies on (the browser check, the soft-connect mark, the command by name)
// holds. Message thread.
class OutputHWManager
{
public:
    OutputHWManager() = default;
    virtual ~OutputHWManager() = default;
    OutputHWManager(const OutputHWManager&) = delete;
    OutputHWManager& operator=(const OutputHWManager&) = delete;

    // Pushes the browser's state to the hardware's browsing display. std::runtime_error "The preset
    // Browser Controller hasn't been created yet" without a browser controller (or a preset manager).
    virtual void RefreshBrowsingDisplay(JuceVelmoraLib::IPresetManager* inPresetManager, int32_t inValue);
    // Logs "active=" and the flag, and keeps it.
    virtual void SendSoftConnect(bool inActive);
    bool IsSoftConnected() const noexcept { return mSoftConnected; }
    // Sends the named command of the connected controller; false when no device takes it.
    virtual bool SendControllerCommand(std::string_view inCommand, int32_t inMode);
    // A hardware control moved the parameter (inHardwareMode: its assignment has takeover mode 4;
    // inApplied false when the value was not set): shown on the controller's display.
    virtual void DisplayParameterChange(uint32_t inParamId, int inControlNumber, bool inHardwareMode, bool inApplied,
                                        float inValue);

    // The save indicator shown on the hardware.
    uint8_t mSaveIndicator = 0;

private:
    bool mSoftConnected = false;
};

} // namespace Velmora::WrapperLib
