#include "jucevelmoralib/src/PresetBrowser/PresetBrowserTimer.h"

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace Velmora::JuceVelmoraLib {

namespace {

class MessageLoopTimer final : private juce::MultiTimer
{
public:
    explicit MessageLoopTimer(PresetBrowserController& ioController) : mController(ioController) {}

    void Set(int inTimerId, int inIntervalMs)
    {
        if (inIntervalMs > 0)
            startTimer(inTimerId, inIntervalMs);
        else
            stopTimer(inTimerId);
    }

private:
    void timerCallback(int inTimerId) override { mController.timerCallback(inTimerId); }

    PresetBrowserController& mController;
};

} // namespace

void DriveTimersFromMessageLoop(PresetBrowserController& ioController)
{
    auto timer = std::make_shared<MessageLoopTimer>(ioController);
    ioController.SetTimerDriver([timer](int inTimerId, int inIntervalMs) { timer->Set(inTimerId, inIntervalMs); });
}

} // namespace Velmora::JuceVelmoraLib
