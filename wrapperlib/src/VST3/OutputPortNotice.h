#pragma once

#include <string>

namespace Velmora::WrapperLib {

class BaseController;

// The hardware controller's output port as the user meets it (message thread): opening it, the
// Retry/Cancel notice when it does not open and the current controller's description asks for it
// (in a host of kind other than 7 and 11; now, or once the editor exists), the retry 200 ms later
// and the port's release 50 ms later, each only while the controller lives. It works on the
// controller's public face and keeps nothing.
class OutputPortNotice
{
public:
    explicit OutputPortNotice(BaseController& ioController) noexcept : mController(ioController) {}
    OutputPortNotice(const OutputPortNotice&) = delete;
    OutputPortNotice& operator=(const OutputPortNotice&) = delete;

    void TryOpenMidiPort(const std::string& inPortName);
    // The notice; nothing without the editor's message popup or the MIDI output manager.
    void ShowMidiPortNotice(const std::string& inPortName);
    void ReleaseMidiController();

private:
    BaseController& mController;
};

} // namespace Velmora::WrapperLib
