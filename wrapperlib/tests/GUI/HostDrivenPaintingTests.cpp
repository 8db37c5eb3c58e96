// The slow paint timer of the plug-in's windows while a host's run loop drives them: the displays'
// rates while slowed and after, what a window made meanwhile does before its idle tick, and the
// display events a sync leaves in Xlib's queue.

// Before Xlib's macros (None, Bool), which GoogleTest's own names would meet.
#include <gtest/gtest.h>

// JUCE's window system and the X symbols it loads, for the sync a host's call makes.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "GUI/HostDrivenPainting.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include <optional>
#include <vector>

namespace Velmora::WrapperLib {
namespace {

std::vector<std::optional<double>> Rates()
{
    std::vector<std::optional<double>> rates;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        rates.push_back(display.verticalFrequencyHz);
    return rates;
}

TEST(HostDrivenPainting, DisplaysTickAtTheIdleRateUntilTheLastRunLoopGoes)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const std::vector<std::optional<double>> own = Rates();
    ASSERT_FALSE(own.empty());
    const std::vector<std::optional<double>> idle(own.size(), HostDrivenPainting::kIdleTickHz);

    HostDrivenPainting::Slow();
    HostDrivenPainting::Slow();
    EXPECT_TRUE(HostDrivenPainting::IsSlowed());
    EXPECT_EQ(Rates(), idle);
    HostDrivenPainting::Unslow();
    EXPECT_TRUE(HostDrivenPainting::IsSlowed()) << "the second run loop still drives the windows";
    EXPECT_EQ(Rates(), idle);
    HostDrivenPainting::Unslow();
    EXPECT_FALSE(HostDrivenPainting::IsSlowed());
    EXPECT_EQ(Rates(), own);
    // One too many does not slow or restore anything.
    HostDrivenPainting::Unslow();
    EXPECT_FALSE(HostDrivenPainting::IsSlowed());
    EXPECT_EQ(Rates(), own);
}

// JUCE's window reads its timer's rate from the display list when it is made: a window made while
// slowed leaves what it has to paint for its idle tick (or for the host-driven paint), one made at
// the display's own rate paints at once. A JUCE whose windows stopped reading the rate fails here.
TEST(HostDrivenPainting, AWindowMadeWhileSlowedPaintsOnlyAtItsIdleTick)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Testing::DesktopLock desktop;
    struct Counting : juce::Component
    {
        void paint(juce::Graphics& ioGraphics) override
        {
            ++mPaints;
            ioGraphics.fillAll(juce::Colours::darkgrey);
        }
        int mPaints = 0;
    };
    const auto paintsSoon = [](bool inSlowed)
    {
        if (inSlowed)
            HostDrivenPainting::Slow();
        Counting window;
        window.setOpaque(true);
        window.setBounds(juce::Rectangle<int>(60, 40).withPosition(Testing::TopLeftAwayFromPointerWarps(60, 40)));
        window.addToDesktop(0);
        window.setVisible(true);
        window.repaint();
        // Well before a one-second tick, well after a hundredth of a second one.
        Testing::PumpFor(std::chrono::milliseconds(400));
        const int paints = window.mPaints;
        window.removeFromDesktop();
        if (inSlowed)
            HostDrivenPainting::Unslow();
        return paints;
    };
    EXPECT_GT(paintsSoon(false), 0);
    EXPECT_EQ(paintsSoon(true), 0);
}

struct CountingWindow : juce::Component
{
    void paint(juce::Graphics& ioGraphics) override
    {
        ++mPaints;
        ioGraphics.fillAll(juce::Colours::darkgrey);
    }
    ::Window Handle() const
    {
        return static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(getPeer()->getNativeHandle()));
    }
    int mPaints = 0;
};

// Two instances' windows: when one instance's editor over the other one's goes, the server tells
// the other window what to paint again. JUCE syncs with the display when a window is made, raised or
// destroyed, in the host's call that opens or closes an editor, outside its display callback: the
// sync reads those events into Xlib's queue, the descriptor stays quiet, and neither the host's
// loop nor the windows' idle tick brings them. Only the paint after the host's callback does.
TEST(HostDrivenPainting, EventsASyncLeftInXlibsQueueArePaintedAfterTheCallback)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Testing::DesktopLock desktop;
    HostDrivenPainting::Slow();
    CountingWindow first;
    CountingWindow second;
    const juce::Point<int> place = Testing::TopLeftAwayFromPointerWarps(180, 60);
    for (CountingWindow* window : {&second, &first})
    {
        window->setOpaque(true);
        // Side by side: the server only tells a window what it shows of itself.
        window->setBounds(
            juce::Rectangle<int>(80, 60).withPosition(place + juce::Point<int>(window == &first ? 100 : 0, 0)));
        window->addToDesktop(0);
        window->setVisible(true);
    }
    juce::XWindowSystem* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    ASSERT_NE(windows, nullptr);
    ::Display* display = windows->getDisplay();
    ASSERT_NE(display, nullptr);
    // JUCE listens to the root window for every top-level window any client makes, maps or destroys:
    // on a display shared with other test processes those events keep arriving and its loop drains
    // the queue with them. This process stops listening while it proves that nothing else would.
    juce::X11Symbols* x11 = juce::X11Symbols::getInstance();
    const ::Window root = x11->xRootWindow(display, x11->xDefaultScreen(display));
    const auto listenToRoot = [&](long inMask)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x11->xSelectInput(display, root, inMask);
        x11->xSync(display, False);
    };
    listenToRoot(NoEventMask);
    // Both shown once, as the callbacks of their opening paint them.
    ASSERT_TRUE(Testing::PumpUntil(
        [&]
        {
            HostDrivenPainting::DispatchQueuedEventsAndPaint();
            return first.mPaints > 0 && second.mPaints > 0 && !HostDrivenPainting::HasQueuedDisplayEvents();
        },
        std::chrono::seconds(5)));
    Testing::PumpFor(std::chrono::milliseconds(100));
    HostDrivenPainting::DispatchQueuedEventsAndPaint();

    // The second window is shown again (as when the editor over it goes) and a sync follows. Another
    // event of this process's windows arriving on the descriptor meanwhile (a late one of their
    // making, on a loaded server) lets JUCE's loop dispatch the queue: such a round proves nothing
    // and is run again.
    bool stayedQueued = false;
    for (int round = 0; round < 5 && !stayedQueued; ++round)
    {
        const int before = second.mPaints;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xClearArea(display, second.Handle(), 0, 0, 0, 0, True);
            juce::X11Symbols::getInstance()->xSync(display, False);
        }
        ASSERT_TRUE(HostDrivenPainting::HasQueuedDisplayEvents());
        // JUCE's own loop: the descriptor has nothing to read, the idle tick nothing marked to paint.
        Testing::PumpFor(std::chrono::milliseconds(300));
        stayedQueued = HostDrivenPainting::HasQueuedDisplayEvents();
        if (!stayedQueued)
            continue;
        EXPECT_EQ(second.mPaints, before) << "the queued events were dispatched without the paint after the callback";
        EXPECT_TRUE(HostDrivenPainting::DispatchQueuedEventsAndPaint());
        EXPECT_GT(second.mPaints, before);
        EXPECT_FALSE(HostDrivenPainting::HasQueuedDisplayEvents());
    }
    EXPECT_TRUE(stayedQueued) << "JUCE's loop dispatched the queued events in every round";

    listenToRoot(SubstructureNotifyMask);
    first.removeFromDesktop();
    second.removeFromDesktop();
    HostDrivenPainting::Unslow();
}

} // namespace
} // namespace Velmora::WrapperLib
