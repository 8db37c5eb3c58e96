#pragma once

#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {
struct PresetData;
}

namespace Velmora::WrapperLib {

class BaseController;

// The message-thread side of the host's state (message kind 2): a restored record applied as the
// instrument's state, the MIDI controller the state saved and the record's MIDI configuration,
// under the restore's fade hold and the mapping manager's restore flag. The host's calls that read
// the record are HostStateFace's. It works on the controller's public face.
class HostStateRestore
{
public:
    explicit HostStateRestore(BaseController& ioController) noexcept : mController(ioController) {}
    HostStateRestore(const HostStateRestore&) = delete;
    HostStateRestore& operator=(const HostStateRestore&) = delete;

    // The record as state, the saved MIDI controller (outside the stand-alone application) and the
    // record's MIDI configuration, then slot 0's mappings read again.
    void Apply(JuceVelmoraLib::PresetData& ioRecord);
    // Set while Apply loads its record: the MIDI configuration follows the load there.
    bool IsApplyingRecord() const noexcept { return mApplyingRecord; }
    // The controller names older states saved, as the items name them now.
    static std::string NormaliseSavedControllerName(std::string_view inName);

private:
    BaseController& mController;
    bool mApplyingRecord = false;
};

} // namespace Velmora::WrapperLib
