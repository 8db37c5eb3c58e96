#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

class IMessagePopup;

// What the user is told of the preset library while no editor shows it: the notices that wait for
// the editor's message popup are shown together, under the first one's title (message thread). Each
// text is told once: every instance of a process may meet the same damage, and one that ends leaves
// its notices to the next, which then meets it too.
class LibraryNotices
{
public:
    struct Notice
    {
        std::string mTitle;
        std::string mText;
        bool operator==(const Notice&) const = default;
    };

    // Keeps the notice unless its text waits already; true when none waited before, so that the
    // caller has the popup shown.
    bool Add(const std::string& inTitle, const std::string& inText);
    // Shows every waiting notice in the popup and forgets them; without a popup they are logged.
    void ShowIn(IMessagePopup* ioPopup);
    // "" while none waits.
    const std::string& GetWaitingText() const noexcept { return mWaitingLibraryText; }
    // An instance that ends before an editor showed its notices leaves them to the next instance of
    // the process: they tell of the library all its instances share (a host's scan makes one that
    // meets a damaged database and ends at once). Forgets them here.
    void LeaveToNextInstance();
    // What ended instances left, each text once, in their order.
    static std::vector<Notice> TakeLeftByEndedInstance();

private:
    std::vector<Notice> mWaiting;
    // Every waiting text, joined as the popup shows them.
    std::string mWaitingLibraryText;
};

} // namespace Velmora::WrapperLib
