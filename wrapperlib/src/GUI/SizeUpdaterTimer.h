#pragma once

#include <juce_events/juce_events.h>

namespace Velmora::WrapperLib {

// What the size poller needs of the slot view it serves.
class ISizeUpdateTarget
{
public:
    virtual ~ISizeUpdateTarget() = default;
    // Fits the view's size to the screen and the content; called every poll.
    virtual void UpdateSize() = 0;
};

// The slot view's size polling: timer 0 polls every 100 ms, timer 1 holds polling back for a
// second after a layout so that a burst of layouts does not fight the poll. Owned by the slot view;
// message thread.
class SizeUpdaterTimer : public juce::MultiTimer
{
public:
    static constexpr int kPollTimer = 0;
    static constexpr int kPauseTimer = 1;
    static constexpr int kPollIntervalMs = 100;
    static constexpr int kPauseMs = 1000;

    explicit SizeUpdaterTimer(ISizeUpdateTarget& ioOwner) noexcept : mOwner(ioOwner) {}
    ~SizeUpdaterTimer() override;
    SizeUpdaterTimer(const SizeUpdaterTimer&) = delete;
    SizeUpdaterTimer& operator=(const SizeUpdaterTimer&) = delete;

    // A screen-fitted GUI waits a second before the first poll; any other polls at once.
    void Start(bool inScreenFitted);
    // After a layout: polling stops and resumes a second later (a running pause starts again).
    void PausePolling();

    // Timer 1 hands over to timer 0; timer 0 polls.
    void timerCallback(int inTimerId) override;

private:
    ISizeUpdateTarget& mOwner;
};

} // namespace Velmora::WrapperLib
