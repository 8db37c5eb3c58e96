// The preset library's notices on their way to the editor's message popup.

#include "VST3/LibraryNotices.h"

#include "VST3/IMessagePopup.h"

#include "basictools/CLog.h"

#include <mutex>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

// Instances of a process may live on more than one host thread.
std::mutex gLeftMutex;
std::pair<std::string, std::string> gLeft;

} // namespace

bool LibraryNotices::Add(const std::string& inTitle, const std::string& inText)
{
    const bool waiting = !mWaitingLibraryText.empty();
    if (!waiting)
        mWaitingLibraryTitle = inTitle;
    mWaitingLibraryText += (waiting ? "\n\n" : "") + inText;
    return !waiting;
}

void LibraryNotices::LeaveToNextInstance()
{
    if (mWaitingLibraryText.empty())
        return;
    const std::lock_guard lock(gLeftMutex);
    if (gLeft.second.empty())
        gLeft.first = mWaitingLibraryTitle;
    gLeft.second += (gLeft.second.empty() ? "" : "\n\n") + std::exchange(mWaitingLibraryText, {});
}

std::pair<std::string, std::string> LibraryNotices::TakeLeftByEndedInstance()
{
    const std::lock_guard lock(gLeftMutex);
    return std::exchange(gLeft, {});
}

void LibraryNotices::ShowIn(IMessagePopup* ioPopup)
{
    if (ioPopup == nullptr)
    {
        VLOG("gui", CLog::kWarning, "No message popup to show: ", mWaitingLibraryText);
        mWaitingLibraryText.clear();
        return;
    }
    const std::string text = std::exchange(mWaitingLibraryText, {});
    ioPopup->SetPopupType(IMessagePopup::kErrorKind);
    ioPopup->SetTitleText(mWaitingLibraryTitle);
    if (ioPopup->SetTextComponent(text, true))
        ioPopup->SetMessage(text);
    ioPopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    ioPopup->SetButton(1, "", {}, false, false);
    ioPopup->Show();
}

} // namespace Velmora::WrapperLib
