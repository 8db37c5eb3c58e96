#include "Midi/Controllers/ControllerTimers.h"

#include "basictools/CLog.h"

#include <juce_events/juce_events.h>

#include <exception>

namespace Velmora::WrapperLib {

namespace {

ControllerTimers::Source* gSource = nullptr;

class JuceControllerTimers final : public ControllerTimers, private juce::MultiTimer
{
public:
    explicit JuceControllerTimers(Callback inCallback) : mCallback(std::move(inCallback)) {}
    ~JuceControllerTimers() override = default;

    void Start(int inTimerId, int inIntervalMs) override { startTimer(inTimerId, inIntervalMs); }
    void Stop(int inTimerId) override { stopTimer(inTimerId); }
    bool IsRunning(int inTimerId) const override { return isTimerRunning(inTimerId); }

private:
    // Nothing thrown by a controller page may reach JUCE's loop.
    void timerCallback(int inTimerId) override
    {
        try
        {
            mCallback(inTimerId);
        }
        catch (const std::exception& error)
        {
            VLOG("controllers", CLog::kError, "Hardware controller timer ", inTimerId, " failed: ", error.what());
        }
        catch (...)
        {
            VLOG("controllers", CLog::kError, "Hardware controller timer ", inTimerId, " failed");
        }
    }

    Callback mCallback;
};

} // namespace

std::unique_ptr<ControllerTimers> ControllerTimers::Make(Callback inCallback)
{
    if (gSource != nullptr)
        return gSource->Make(std::move(inCallback));
    return std::make_unique<JuceControllerTimers>(std::move(inCallback));
}

void ControllerTimers::SetSource(Source* inSource) noexcept
{
    gSource = inSource;
}

} // namespace Velmora::WrapperLib
