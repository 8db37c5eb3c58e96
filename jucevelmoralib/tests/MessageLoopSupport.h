#pragma once

// The message loop driven by hand, for tests that wait on JUCE's timers, posted calls, windows and
// OpenGL contexts.

#include "basictools/testing/DesktopLock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace juce {
// JUCE's Linux message loop step.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Velmora::Testing {

// Delivers the messages posted so far.
inline void RunPostedMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

// Runs the loop until the condition holds or the time is up; the condition's last answer. While
// the condition fails, the posted messages are delivered at least once: a loaded machine can
// deschedule the caller past a short limit before its first look at the clock.
inline bool PumpUntil(const std::function<bool()>& inCondition, std::chrono::milliseconds inLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + inLimit;
    while (!inCondition())
    {
        RunPostedMessages();
        if (inCondition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs the loop for the given time.
inline void PumpFor(std::chrono::milliseconds inDuration)
{
    PumpUntil([] { return false; }, inDuration);
}

// Where a window whose test follows the pointer goes: the display's bottom-right corner. Widgets
// driven with synthetic events in other test processes warp the display's real pointer back to
// their press point (unbounded drags), near the top-left corner; a window there would see it
// enter and leave at random.
inline juce::Point<int> TopLeftAwayFromPointerWarps(int inWidth, int inHeight)
{
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const juce::Rectangle<int> area = display != nullptr ? display->totalArea : juce::Rectangle<int>(1280, 1024);
    return {std::max(0, area.getRight() - inWidth - 10), std::max(0, area.getBottom() - inHeight - 10)};
}

} // namespace Velmora::Testing
