#pragma once

#include <string>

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

private:
    // The first waiting notice's title, every waiting text.
    std::string mWaitingLibraryTitle;
    std::string mWaitingLibraryText;
};

} // namespace Velmora::WrapperLib
