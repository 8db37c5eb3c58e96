#pragma once

#include <string>

namespace Velmora::JuceVelmoraLib {

// What the browser controller asks of the preset toolbar registered with it. The toolbar of the GUI
// half implements it; the controller lives in the JUCE-free half. Message thread.
class IPresetToolbarView
{
public:
    virtual ~IPresetToolbarView() = default;
    // The like button follows the current preset and the hardware is told again.
    virtual void RefreshFavorite() = 0;
    virtual void ShowLiked(bool inLiked) = 0;
    virtual void HidePopupContainer() = 0;
    // The popup container or the save popup is on screen.
    virtual bool IsPopupShown() const = 0;
    // The toolbar's save action for the slot (0: the whole preset).
    virtual void RequestSave(bool inSaveAs, int inSlot) = 0;
    // Clicks the toolbar's toggle button of that name when it is off; false when there is none.
    virtual bool PressButtonIfOff(const std::string& inName) = 0;
    // The outcome of a load request: 0 the file was read and applied, 1 it does not exist, 2 it was
    // refused.
    virtual void OnPresetLoadStatus(int inStatus) = 0;
    // The library's task has ended its opening of the database, which serves or not: once for each
    // opening, a toolbar built while it went on has waited for it.
    virtual void OnLibraryOpened() = 0;
};

} // namespace Velmora::JuceVelmoraLib
