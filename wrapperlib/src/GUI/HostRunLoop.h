#pragma once

#include <pluginterfaces/gui/iplugview.h>

namespace Velmora::WrapperLib {

// The host's Linux run loop driving the plug-in's JUCE while an editor is open.
//
// A Linux host hands its run loop to an editor through the view's frame. While one is attached,
// JUCE's file descriptors are registered with it as one event handler (again whenever JUCE's set
// changes), and a timer tick drains JUCE's queue until the host's thread has taken JUCE over. The
// first callback on the host's thread stops the plug-in's own message thread and makes the host's
// thread JUCE's message thread, as JUCE's own VST3 client does; the tick then stops, since the
// descriptors bring every message, timer and display event. After each callback the plug-in's
// windows paint what it marked dirty (HostDrivenPainting). When the last run loop goes, the
// plug-in's thread takes over again. Without a run loop
// (a frame that offers none) the plug-in's thread keeps running. Process-wide; message thread.
class HostRunLoop
{
public:
    // The tick of the timer registered with the host.
    static constexpr Steinberg::Linux::TimerInterval kTickMs = 10;

    // The frame's run loop, now attached; null when the frame offers none.
    static Steinberg::Linux::IRunLoop* Attach(Steinberg::IPlugFrame* inFrame);
    // Forgets one attachment of the loop; the last one out hands JUCE back to the plug-in's thread.
    static void Detach(Steinberg::Linux::IRunLoop* inLoop);
    // How many frames' run loops are attached.
    static int AttachedCount();
};

} // namespace Velmora::WrapperLib
