// JUCE's X11 declarations (its window system and the X symbols it loads) come with its header only
// when asked for, and only in a unit of their own: the X headers' macros clash with ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "GUI/HostDrivenPainting.h"

#include "VST3/MessageThread.h"

#include <atomic>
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
}

bool HostDrivenPainting::IsSlowed()
{
    return GetSlowState().mCount > 0;
}

void HostDrivenPainting::PaintPending()
{
    if (sPainting || !PluginMessageThread::IsHostDriven())
        return;
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || !manager->isThisTheMessageThread() || juce::ComponentPeer::getNumPeers() == 0)
        return;
    juce::XWindowSystem* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windows == nullptr || windows->getDisplay() == nullptr)
        return;
    // A paint that asks for another paint waits for the next callback.
    struct Painting
    {
        Painting() { sPainting = true; }
        ~Painting() { sPainting = false; }
    } painting;
    for (int index = juce::ComponentPeer::getNumPeers(); --index >= 0;)
    {
        juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(index);
        if (peer == nullptr)
            continue;
        // A paint still on its way holds the next one back until the display has taken it.
        windows->processPendingPaintsForWindow(
            static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle())));
        peer->performAnyPendingRepaintsNow();
    }
    // The pixels are only queued in the connection: nothing else would send them before the next
    // event.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xFlush(windows->getDisplay());
}

void HostDrivenPainting::PaintPendingAfterHostCall()
{
    if (!PluginMessageThread::IsHostDriven())
        return;
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return;
    if (manager->isThisTheMessageThread())
    {
        PaintPending();
        return;
    }
    // Another thread's call under the message lock: the message thread paints once it has the
    // lock back, woken by one message (the run loop paints after every callback).
    if (juce::ComponentPeer::getNumPeers() == 0 || sWakePosted.exchange(true))
        return;
    if (!PostToMessageThread([] { sWakePosted.store(false); }))
        sWakePosted.store(false);
}

} // namespace Velmora::WrapperLib
