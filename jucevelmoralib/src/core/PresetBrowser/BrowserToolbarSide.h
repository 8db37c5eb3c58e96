#pragma once

// The preset toolbar registered with the browser: the one pointer to it, and the calls the browser
// makes of it (a load's outcome, the like button, a toggle button pressed, the save action). Each
// call does nothing while no toolbar is registered. The toolbar belongs to the GUI half, which
// registers it and forgets it before it goes. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/PresetToolbarView.h"

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {

class BrowserToolbarSide
{
public:
    BrowserToolbarSide() = default;
    BrowserToolbarSide(const BrowserToolbarSide&) = delete;
    BrowserToolbarSide& operator=(const BrowserToolbarSide&) = delete;

    // Throws std::runtime_error for none; the toolbar registered before stays then.
    void Set(IPresetToolbarView* inToolbar);
    IPresetToolbarView* Get() const noexcept { return mToolbar; }
    // A toolbar going away: forgotten when it is the one registered.
    void Forget(const IPresetToolbarView* inToolbar) noexcept;

    // 0 loaded, 1 no file, 2 refused.
    void ShowLoadStatus(int32_t inStatus);
    void ShowLiked(bool inLiked);
    void RefreshFavorite();
    // False without a toolbar or a toggle button of that name.
    bool PressButtonIfOff(const std::string& inButton);
    // The part, 0 for the whole preset.
    void RequestSave(bool inSaveAs, int32_t inPart);
    void ShowLibraryOpened();
    // False without a toolbar.
    bool IsPopupShown() const;

private:
    IPresetToolbarView* mToolbar = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
