#pragma once

#include "Params/ParamId.h"

#include <memory>

namespace Velmora::WrapperLib {

class BaseController;
class OutputMidiManager;

// The edit controller's side of the MIDI output to hardware controllers (message thread): it owns
// the output manager, joins it to the parameters its descriptions name, to the MIDI configuration
// and to the bridge's queues, lets it go at shut-down, and echoes an assigned controller's move. It
// works on the controller's public face.
class MidiOutputLink
{
public:
    explicit MidiOutputLink(BaseController& ioController) noexcept;
    ~MidiOutputLink();
    MidiOutputLink(const MidiOutputLink&) = delete;
    MidiOutputLink& operator=(const MidiOutputLink&) = delete;

    // Null until initialisation makes one.
    OutputMidiManager* GetManager() const noexcept { return mManager.get(); }
    // Joins the manager to the controller's parameters and to the bridge, replacing the old one.
    void SetManager(std::unique_ptr<OutputMidiManager> inManager);
    // The manager reads the controller descriptions of the MIDI assignments file, adds the layout's
    // RPN/NRPN actions, listens to their parameters and binds the control actions. A bad description
    // file is logged and leaves the manager without descriptions.
    void LoadControllerDescriptions();
    // Shut-down: the current controller's close actions, no more listening, then the manager goes.
    void Release();
    // After an assigned controller moved a parameter: the editors refresh when the current
    // controller's description asks for it, and the hardware display echoes the value.
    void EchoAssignedChange(ParamId inTarget, int inCC, bool inHardwareMode, bool inApplied, float inValue);

private:
    // Gives the manager its hooks into the parameters and the bridge its pointer.
    void Connect();

    BaseController& mController;
    std::unique_ptr<OutputMidiManager> mManager;
};

} // namespace Velmora::WrapperLib
