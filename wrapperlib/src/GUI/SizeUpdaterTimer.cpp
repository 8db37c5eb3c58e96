#include "GUI/SizeUpdaterTimer.h"

#include "VST3/MessageThread.h"

namespace Velmora::WrapperLib {

SizeUpdaterTimer::~SizeUpdaterTimer()
{
    stopTimer(kPollTimer);
    stopTimer(kPauseTimer);
}

void SizeUpdaterTimer::Start(bool inScreenFitted)
{
    if (inScreenFitted)
        startTimer(kPauseTimer, kPauseMs);
    else
        startTimer(kPollTimer, kPollIntervalMs);
}

void SizeUpdaterTimer::PausePolling()
{
    stopTimer(kPollTimer);
    startTimer(kPauseTimer, kPauseMs);
}

void SizeUpdaterTimer::timerCallback(int inTimerId)
{
    if (inTimerId == kPauseTimer)
    {
        stopTimer(kPauseTimer);
        startTimer(kPollTimer, kPollIntervalMs);
    }
    else if (inTimerId == kPollTimer)
    {
        GuardBoundary("SizeUpdaterTimer::timerCallback", 0,
                      [&]
                      {
                          mOwner.UpdateSize();
                          return 0;
                      });
    }
}

} // namespace Velmora::WrapperLib
