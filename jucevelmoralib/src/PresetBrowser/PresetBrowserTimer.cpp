#include "jucevelmoralib/src/PresetBrowser/PresetBrowserTimer.h"

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace Velmora::JuceVelmoraLib {

namespace {

// The status timer at a second or more ticks on whole multiples of its interval of the process's
// millisecond counter, so that the watches of every instance in a process come due together and
// JUCE's timer thread and the message thread wake once for all of them, not once for each.
class MessageLoopTimer final : private juce::MultiTimer
{
public:
    explicit MessageLoopTimer(PresetBrowserController& ioController) : mController(ioController) {}

    void Set(int inTimerId, int inIntervalMs)
    {
        const bool aligned = inTimerId == PresetBrowserController::kStatusTimer && inIntervalMs >= kAlignedFromMs;
        if (inTimerId == PresetBrowserController::kStatusTimer)
            mStatusInterval = aligned ? inIntervalMs : 0;
        if (inIntervalMs <= 0)
            stopTimer(inTimerId);
        else if (aligned)
            StartAligned();
        else
            startTimer(inTimerId, inIntervalMs);
    }

private:
    static constexpr int kAlignedFromMs = 1000;

    // The wait from inNow to the next multiple of inInterval, a whole interval more when that is
    // under a tenth of it (a tick a moment early must not bring a second one right after).
    static int UntilNextMultiple(juce::uint32 inNow, int inInterval) noexcept
    {
        const auto interval = static_cast<juce::uint32>(inInterval);
        const auto wait = static_cast<int>(interval - inNow % interval);
        return wait < inInterval / 10 ? wait + inInterval : wait;
    }

    void StartAligned()
    {
        startTimer(PresetBrowserController::kStatusTimer,
                   UntilNextMultiple(juce::Time::getMillisecondCounter(), mStatusInterval));
    }

    void timerCallback(int inTimerId) override
    {
        // The next tick is set from this one's time: late ticks do not carry the phase away.
        if (inTimerId == PresetBrowserController::kStatusTimer && mStatusInterval != 0)
            StartAligned();
        mController.timerCallback(inTimerId);
    }

    PresetBrowserController& mController;
    int mStatusInterval = 0;
};

} // namespace

void DriveTimersFromMessageLoop(PresetBrowserController& ioController)
{
    auto timer = std::make_shared<MessageLoopTimer>(ioController);
    ioController.SetTimerDriver([timer](int inTimerId, int inIntervalMs) { timer->Set(inTimerId, inIntervalMs); });
}

} // namespace Velmora::JuceVelmoraLib
