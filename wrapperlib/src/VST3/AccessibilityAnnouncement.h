#pragma once

#include <functional>
#include <string>

namespace Velmora::WrapperLib {

// Speaks a short text through the screen reader with medium priority, only while accessibility
// announcements are switched on (BaseController::IsAccessibilityEnabled). Message thread.
void PostAccessibilityAnnouncement(const std::string& inText);

// Where announcements go: the toolkit's accessibility handler unless replaced (the toolkit speaks
// nothing on Linux). An empty sink restores the toolkit's.
using AnnouncementSink = std::function<void(const std::string&)>;
void SetAnnouncementSink(AnnouncementSink inSink);

} // namespace Velmora::WrapperLib
