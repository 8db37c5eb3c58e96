#include "Midi/OutputHWManager.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/Preset/IPresetManager.h"

#include <stdexcept>

namespace Velmora::WrapperLib {

void OutputHWManager::RefreshBrowsingDisplay(JuceVelmoraLib::IPresetManager* inPresetManager, int32_t /*inValue*/)
{
    if (inPresetManager == nullptr || !inPresetManager->HasPresetBrowserController())
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // No hardware display to push the browser's state to.
}

void OutputHWManager::SendSoftConnect(bool inActive)
{
    VLOG("midi", CLog::kInfo, "active=", inActive ? 1 : 0);
    mSoftConnected = inActive;
}

bool OutputHWManager::SendControllerCommand(std::string_view inCommand, int32_t /*inMode*/)
{
    VLOG("midi", CLog::kDebug, "No hardware controller for command ", inCommand);
    return false;
}

void OutputHWManager::DisplayParameterChange(uint32_t /*inParamId*/, int /*inControlNumber*/, bool /*inHardwareMode*/,
                                             bool /*inApplied*/, float /*inValue*/)
{
    // No hardware display to show the value on.
}

} // namespace Velmora::WrapperLib
