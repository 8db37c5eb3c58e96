#include "VST3/AccessibilityAnnouncement.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include "VST3/BaseController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::WrapperLib {

namespace {

// Message thread only.
AnnouncementSink& Sink()
{
    static AnnouncementSink sink;
    return sink;
}

} // namespace

void SetAnnouncementSink(AnnouncementSink inSink)
{
    Sink() = std::move(inSink);
}

void PostAccessibilityAnnouncement(const std::string& inText)
{
    if (!BaseController::IsAccessibilityEnabled())
        return;
    if (Sink())
    {
        Sink()(inText);
        return;
    }
    juce::AccessibilityHandler::postAnnouncement(JuceVelmoraLib::ToJuceText(inText),
                                                 juce::AccessibilityHandler::AnnouncementPriority::medium);
}

} // namespace Velmora::WrapperLib
