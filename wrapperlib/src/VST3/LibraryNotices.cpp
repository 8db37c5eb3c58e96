// The preset library's notices on their way to the editor's message popup.

#include "VST3/LibraryNotices.h"

#include "VST3/IMessagePopup.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

// Instances of a process may live on more than one host thread.
std::mutex gLeftMutex;
std::vector<LibraryNotices::Notice> gLeft;

bool HoldsText(const std::vector<LibraryNotices::Notice>& inNotices, const std::string& inText)
{
    return std::any_of(inNotices.begin(), inNotices.end(),
                       [&](const LibraryNotices::Notice& inNotice) { return inNotice.mText == inText; });
}

} // namespace

bool LibraryNotices::Add(const std::string& inTitle, const std::string& inText)
{
    if (HoldsText(mWaiting, inText))
        return false;
    const bool waiting = !mWaiting.empty();
    mWaiting.push_back({inTitle, inText});
    mWaitingLibraryText += (waiting ? "\n\n" : "") + inText;
    return !waiting;
}

void LibraryNotices::LeaveToNextInstance()
{
    if (mWaiting.empty())
        return;
    const std::lock_guard lock(gLeftMutex);
    for (Notice& notice : std::exchange(mWaiting, {}))
        if (!HoldsText(gLeft, notice.mText))
            gLeft.push_back(std::move(notice));
    mWaitingLibraryText.clear();
}

std::vector<LibraryNotices::Notice> LibraryNotices::TakeLeftByEndedInstance()
{
    const std::lock_guard lock(gLeftMutex);
    return std::exchange(gLeft, {});
}

void LibraryNotices::ShowIn(IMessagePopup* ioPopup)
{
    const std::vector<Notice> shown = std::exchange(mWaiting, {});
    const std::string text = std::exchange(mWaitingLibraryText, {});
    if (ioPopup == nullptr)
    {
        VLOG("gui", CLog::kWarning, "No message popup to show: ", text);
        return;
    }
    ioPopup->SetPopupType(IMessagePopup::kErrorKind);
    ioPopup->SetTitleText(shown.empty() ? std::string() : shown.front().mTitle);
    if (ioPopup->SetTextComponent(text, true))
        ioPopup->SetMessage(text);
    ioPopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    ioPopup->SetButton(1, "", {}, false, false);
    ioPopup->Show();
}

} // namespace Velmora::WrapperLib
