#include "jucevelmoralib/src/core/PresetBrowser/BrowserTimerDrive.h"

namespace Velmora::JuceVelmoraLib {

void BrowserTimerDrive::StartStatusTimer(int inIntervalMs)
{
    mStatusIntervalMs = inIntervalMs;
    Drive(mStatusTimerId, inIntervalMs);
}

void BrowserTimerDrive::Drive(int inTimerId, int inIntervalMs) const
{
    if (mDriver)
        mDriver(inTimerId, inIntervalMs);
}

} // namespace Velmora::JuceVelmoraLib
