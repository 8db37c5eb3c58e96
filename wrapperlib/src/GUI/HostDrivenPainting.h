#pragma once

namespace Velmora::WrapperLib {

// Painting of the plug-in's windows while a host's run loop drives its JUCE (Linux).
//
// JUCE's X11 windows paint what was marked dirty on a display-rate timer of their own (100 times a
// second when the display names no rate), which wakes the host's thread even when nothing moves.
// While a host's run loop drives JUCE, every message, timer, display event and host call reaches
// the plug-in through that loop or a host call, so the plug-in paints what those marked dirty
// right after each callback (a host call's within a frame, from the loop), at most once a frame,
// and the windows' own timer only ticks at a slow idle rate as a safety net. Without a host's run loop (the plug-in's
// own thread) JUCE paints as it always does. Message thread, except where said.
class HostDrivenPainting
{
public:
    // The rate the windows' own timer ticks at while a host's run loop drives them.
    static constexpr double kIdleTickHz = 1.0;

    // A host's run loop is about to drive the plug-in's windows: those created from now on tick
    // at the idle rate. Counted: each call is matched by one Unslow.
    static void Slow();
    // The last run loop is gone: the displays get their own rates back.
    static void Unslow();
    // Whether windows created now tick at the idle rate.
    static bool IsSlowed();

    // After a callback of the host's run loop: first dispatches the display events that an Xlib
    // call outside JUCE's display callback (a sync in a host call, a paint's check for its
    // completion) read into Xlib's queue, where the descriptor no longer tells the loop about
    // them; then paints what is pending in every window of the plug-in and sends it to the
    // display. A frame after a paint the loop is woken once more, for what the paint itself
    // marked dirty. Nothing unless a host's thread drives JUCE and the caller is that thread.
    static void PaintPending();
    // After a host call, on any thread: what the call marked dirty is painted by the loop a
    // moment later, at most a frame after the last paint (on another thread, which holds the
    // message lock, through one wake of the message thread, at most one waiting); display events
    // that the call left in Xlib's queue wake the loop at once, to be dispatched outside the call.
    static void PaintPendingAfterHostCall();

    // The step PaintPending runs, for a thread that drives JUCE's loop itself; message thread.
    // Returns whether it sent a paint to the display.
    static bool DispatchQueuedEventsAndPaint();
    // Whether display events wait in Xlib's queue, read off the connection but not dispatched.
    static bool HasQueuedDisplayEvents();

    // The shortest time between two paints, and how long after a paint the loop is woken again.
    static constexpr int kFrameMs = 10;
};

} // namespace Velmora::WrapperLib
