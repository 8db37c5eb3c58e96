#pragma once

// The browser controller's timers as this half knows them: it has no message loop, so the GUI half
// drives them through a driver told each new interval (0: stop). The status timer's interval asked
// for last is kept whether a driver listens or not. Message thread.

#include <functional>

namespace Velmora::JuceVelmoraLib {

class BrowserTimerDrive
{
public:
    using Driver = std::function<void(int inTimerId, int inIntervalMs)>;
    explicit BrowserTimerDrive(int inStatusTimerId) noexcept : mStatusTimerId(inStatusTimerId) {}
    void SetDriver(Driver inDriver) { mDriver = std::move(inDriver); }
    // The status timer's new interval, kept and told to the driver.
    void StartStatusTimer(int inIntervalMs);
    // Starts (an interval above 0) or stops another timer id of the same driver; nothing is kept.
    void Drive(int inTimerId, int inIntervalMs) const;
    bool IsStatusTimerRunning() const noexcept { return mStatusIntervalMs != 0; }
    int GetStatusInterval() const noexcept { return mStatusIntervalMs; }

private:
    int mStatusTimerId;
    Driver mDriver;
    int mStatusIntervalMs = 0;
};

} // namespace Velmora::JuceVelmoraLib
