#pragma once

#include <functional>
#include <memory>

namespace Velmora::WrapperLib {

// The one-shot and periodic timers of the hardware-controller manager and of the screen tree's
// components, by id. JUCE's multi-timer by default; tests install a source whose clock they move
// by hand. Message thread.
class ControllerTimers
{
public:
    using Callback = std::function<void(int inTimerId)>;

    virtual ~ControllerTimers() = default;
    // Starting a running timer restarts it with the new interval.
    virtual void Start(int inTimerId, int inIntervalMs) = 0;
    virtual void Stop(int inTimerId) = 0;
    virtual bool IsRunning(int inTimerId) const = 0;

    // Where new timers come from. The installed source must outlive the timers it makes.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual std::unique_ptr<ControllerTimers> Make(Callback inCallback) = 0;
    };

    // Timers from the installed source, else JUCE's. The callback runs on the message thread; what
    // it throws is caught and logged there.
    static std::unique_ptr<ControllerTimers> Make(Callback inCallback);
    // Null goes back to JUCE's timers.
    static void SetSource(Source* inSource) noexcept;
};

} // namespace Velmora::WrapperLib
