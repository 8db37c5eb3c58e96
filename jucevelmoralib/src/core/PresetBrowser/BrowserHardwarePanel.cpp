#include "jucevelmoralib/src/core/PresetBrowser/BrowserHardwarePanel.h"

#include <utility>

namespace Velmora::JuceVelmoraLib {

void BrowserHardwarePanel::SetControllerName(std::string inName)
{
    mHardwareControllerName = std::move(inName);
}

void BrowserHardwarePanel::SetBrowseLabel(std::string inLabel)
{
    mBrowseLabel = std::move(inLabel);
}

} // namespace Velmora::JuceVelmoraLib
