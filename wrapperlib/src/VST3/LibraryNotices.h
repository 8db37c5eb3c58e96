#pragma once

#include <string>
#include <utility>

namespace Velmora::WrapperLib {

class IMessagePopup;

// What the user is told of the preset library while no editor shows it: the notices that wait for
// the editor's message popup are shown together, under the first one's title (message thread).
class LibraryNotices
{
public:
    // Keeps the notice; true when none waited before, so that the caller has the popup shown.
    bool Add(const std::string& inTitle, const std::string& inText);
    // Shows every waiting notice in the popup and forgets them; without a popup they are logged.
    void ShowIn(IMessagePopup* ioPopup);
    // "" while none waits.
    const std::string& GetWaitingText() const noexcept { return mWaitingLibraryText; }
    // An instance that ends before an editor showed its notices leaves them to the next instance of
    // the process: they tell of the library all its instances share (a host's scan makes one that
    // meets a damaged database and ends at once). Forgets them here.
    void LeaveToNextInstance();
    // What an ended instance left, as a title and a text; empty texts when nothing.
    static std::pair<std::string, std::string> TakeLeftByEndedInstance();

private:
    // The first waiting notice's title, every waiting text.
    std::string mWaitingLibraryTitle;
    std::string mWaitingLibraryText;
};

} // namespace Velmora::WrapperLib
