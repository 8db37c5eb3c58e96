// Delayed calls on the message thread that run only while the controller lives (the output port's
// retry and release use them; OutputPortNotice).

#include "VST3/BaseController.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace Velmora::WrapperLib {

namespace {

using Clock = std::chrono::steady_clock;

// Runs the call on the message thread once the deadline has passed, only while the controller lives.
// The toolkit's timers count a new timer's delay from their own last wake-up, so they may fire up to
// a tenth of a second early: a call that comes early waits again for the rest.
void CallAtWhileAlive(std::weak_ptr<void> inAlive, BaseController* inController, Clock::time_point inDeadline,
                      std::function<void(BaseController&)> inCall)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(inDeadline - Clock::now()).count();
    juce::Timer::callAfterDelay(static_cast<int>(std::max<decltype(left)>(left, 1)),
                                [alive = std::move(inAlive), inController, inDeadline, call = std::move(inCall)]
                                {
                                    const std::shared_ptr<void> held = alive.lock();
                                    if (held == nullptr)
                                        return;
                                    if (Clock::now() < inDeadline)
                                        CallAtWhileAlive(alive, inController, inDeadline, call);
                                    else
                                        call(*inController);
                                });
}

void CallLaterWhileAlive(BaseController& ioController, int inDelayMs, std::function<void(BaseController&)> inCall)
{
    CallAtWhileAlive(ioController.GetAliveToken(), &ioController, Clock::now() + std::chrono::milliseconds(inDelayMs),
                     std::move(inCall));
}

} // namespace

void BaseController::CallLater(int inDelayMs, std::function<void(BaseController&)> inCall)
{
    CallLaterWhileAlive(*this, inDelayMs, std::move(inCall));
}

} // namespace Velmora::WrapperLib
