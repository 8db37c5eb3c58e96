#include "VST3/OutputMidiManager.h"

#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

OutputMidiManager::OutputMidiManager(std::unique_ptr<IMidiOutputPortFactory> inFactory)
    : mPortFactory(inFactory ? std::move(inFactory) : std::make_unique<JuceMidiOutputPortFactory>())
{
}

std::vector<std::string> OutputMidiManager::ScanDevices() const
{
    std::vector<std::string> devices = mDeviceLister ? mDeviceLister() : std::vector<std::string>{};
    for (const std::string& name : devices)
        VLOG("midi", CLog::kNotice, "Device found : ", name);
    return devices;
}

} // namespace Velmora::WrapperLib
