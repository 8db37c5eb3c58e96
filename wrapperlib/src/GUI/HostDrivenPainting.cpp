// JUCE's X11 declarations (its window system and the X symbols it loads) come with its header only
// when asked for, and only in a unit of their own: the X headers' macros clash with ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "GUI/HostDrivenPainting.h"

#include "VST3/MessageThread.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

struct SlowState
{
    int mCount = 0;
    // The displays' own rates, given back when the last run loop goes.
    std::vector<std::optional<double>> mRates;
};

SlowState& GetSlowState()
{
    static SlowState state;
    return state;
}

juce::Array<juce::Displays::Display>& DisplayList()
{
    // The rate a window's timer takes is read from the desktop's display list when the window is
    // made; the list is the desktop's own (not const) and JUCE reads nothing else from the rate.
    return const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays()).displays;
}

std::atomic<bool> sWakePosted{false};
bool sPainting = false;

// Wakes the host's loop once, a frame after a paint: what the paint itself marked dirty (a
// component that repaints while painting) is painted by the callback that brings the wake.
class FrameWake : public juce::Timer
{
public:
    void timerCallback() override
    {
        // The wake is all: the run loop paints after every callback.
        stopTimer();
    }
};

std::unique_ptr<FrameWake>& GetFrameWake()
{
    static std::unique_ptr<FrameWake> wake;
    return wake;
}

bool QueuedDisplayEvents(juce::XWindowSystem& ioWindows)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued(ioWindows.getDisplay(), QueuedAlready) > 0;
}

juce::XWindowSystem* DisplayWindows()
{
    juce::XWindowSystem* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    return windows != nullptr && windows->getDisplay() != nullptr ? windows : nullptr;
}

// Whether a host's thread drives the plug-in's JUCE and the caller is that thread.
bool OnHostDrivenMessageThread()
{
    if (!PluginMessageThread::IsHostDriven())
        return false;
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

void PostWake()
{
    if (sWakePosted.exchange(true))
        return;
    if (!PostToMessageThread([] { sWakePosted.store(false); }))
        sWakePosted.store(false);
}

// The time of the last paint sent to the display, in JUCE's milliseconds.
double sLastPaintMs = -1.0e9;

enum class Painted
{
    kNothing,
    kSent,
    // Within a frame of the last paint: the frame's wake paints.
    kDeferred
};

// Paints what is pending in every window, at most once a frame, as the windows' own timer would.
Painted PaintWindows(juce::XWindowSystem& ioWindows)
{
    if (juce::Time::getMillisecondCounterHiRes() - sLastPaintMs < HostDrivenPainting::kFrameMs)
        return Painted::kDeferred;
    bool sent = false;
    for (int index = juce::ComponentPeer::getNumPeers(); --index >= 0;)
    {
        juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(index);
        if (peer == nullptr)
            continue;
        const auto window = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
        // A paint still on its way holds the next one back until the display has taken it.
        ioWindows.processPendingPaintsForWindow(window);
        const int before = ioWindows.getNumPaintsPendingForWindow(window);
        peer->performAnyPendingRepaintsNow();
        sent = sent || ioWindows.getNumPaintsPendingForWindow(window) > before;
    }
    // The pixels are only queued in the connection: nothing else would send them before the next
    // event.
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xFlush(ioWindows.getDisplay());
    }
    if (!sent)
        return Painted::kNothing;
    sLastPaintMs = juce::Time::getMillisecondCounterHiRes();
    return Painted::kSent;
}

// Two rounds' outcome: a paint sent in either was sent (a later round within its frame only defers
// what is left, and both wake the loop a frame after the paint).
Painted Combined(Painted inFirst, Painted inSecond)
{
    if (inFirst == Painted::kSent || inSecond == Painted::kSent)
        return Painted::kSent;
    return inSecond == Painted::kNothing ? inFirst : inSecond;
}

// A frame after a paint (or when one waits for its frame) the loop comes back once.
void WakeNextFrame(Painted inPainted)
{
    if (inPainted == Painted::kNothing || juce::ComponentPeer::getNumPeers() == 0)
        return;
    std::unique_ptr<FrameWake>& wake = GetFrameWake();
    if (wake == nullptr)
        wake = std::make_unique<FrameWake>();
    if (wake->isTimerRunning())
        return;
    const double since = juce::Time::getMillisecondCounterHiRes() - sLastPaintMs;
    wake->startTimer(
        std::clamp(HostDrivenPainting::kFrameMs - static_cast<int>(since), 1, HostDrivenPainting::kFrameMs));
}

// Dispatches the display events waiting in Xlib's queue and paints.
Painted DispatchQueuedEventsAndPaintWindows()
{
    juce::XWindowSystem* windows = DisplayWindows();
    if (sPainting || windows == nullptr)
        return Painted::kNothing;
    // A paint that asks for another paint waits for the frame's wake.
    struct Painting
    {
        Painting() { sPainting = true; }
        ~Painting() { sPainting = false; }
    } painting;
    const int connection = juce::X11Symbols::getInstance()->xConnectionNumber(windows->getDisplay());
    Painted painted = Painted::kNothing;
    // A paint's check for its completion reads the connection too: what it left in the queue is
    // dispatched in the next round. Bounded, so a flood of events cannot hold the host's thread.
    for (int round = 0; round < 4; ++round)
    {
        if (QueuedDisplayEvents(*windows))
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
        else if (round > 0)
            break;
        if (juce::ComponentPeer::getNumPeers() > 0)
            painted = Combined(painted, PaintWindows(*windows));
        // The display may have gone with the last window's events.
        windows = DisplayWindows();
        if (windows == nullptr)
            break;
    }
    // Still more: the loop comes back for them.
    if (windows != nullptr && QueuedDisplayEvents(*windows))
        PostWake();
    return painted;
}

} // namespace

void HostDrivenPainting::Slow()
{
    SlowState& state = GetSlowState();
    if (state.mCount++ > 0)
        return;
    state.mRates.clear();
    for (auto& display : DisplayList())
    {
        state.mRates.push_back(display.verticalFrequencyHz);
        display.verticalFrequencyHz = kIdleTickHz;
    }
}

void HostDrivenPainting::Unslow()
{
    SlowState& state = GetSlowState();
    if (state.mCount == 0 || --state.mCount > 0)
        return;
    auto& displays = DisplayList();
    // A display list read again meanwhile has its own rates already.
    if (static_cast<size_t>(displays.size()) == state.mRates.size())
        for (int index = 0; index < displays.size(); ++index)
            if (displays.getReference(index).verticalFrequencyHz == std::optional<double>(kIdleTickHz))
                displays.getReference(index).verticalFrequencyHz = state.mRates[static_cast<size_t>(index)];
    state.mRates.clear();
    // The wake's timer must not outlive the JUCE it runs on.
    GetFrameWake().reset();
}

bool HostDrivenPainting::IsSlowed()
{
    return GetSlowState().mCount > 0;
}

bool HostDrivenPainting::HasQueuedDisplayEvents()
{
    juce::XWindowSystem* windows = DisplayWindows();
    return windows != nullptr && QueuedDisplayEvents(*windows);
}

bool HostDrivenPainting::DispatchQueuedEventsAndPaint()
{
    return DispatchQueuedEventsAndPaintWindows() == Painted::kSent;
}

void HostDrivenPainting::PaintPending()
{
    if (!OnHostDrivenMessageThread())
        return;
    WakeNextFrame(DispatchQueuedEventsAndPaintWindows());
}

void HostDrivenPainting::PaintPendingAfterHostCall()
{
    if (!PluginMessageThread::IsHostDriven() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    if (!OnHostDrivenMessageThread())
    {
        // Another thread's call under the message lock: the message thread paints once it has the
        // lock back, woken by one message (the run loop paints after every callback).
        if (juce::ComponentPeer::getNumPeers() > 0)
            PostWake();
        return;
    }
    juce::XWindowSystem* windows = DisplayWindows();
    if (windows == nullptr || juce::ComponentPeer::getNumPeers() == 0)
        return;
    // Painted by the frame's wake, in the host's loop rather than inside its call: a host that
    // writes many values in a row (automation) pays for one paint a frame, after its writes.
    WakeNextFrame(Painted::kDeferred);
    // A sync in the call (a window made, raised or destroyed) reads the connection: the events it
    // left in Xlib's queue would wait for the next event on the descriptor. They are dispatched
    // after the host's call, in the callback that brings the wake.
    if (QueuedDisplayEvents(*windows))
        PostWake();
}

} // namespace Velmora::WrapperLib
