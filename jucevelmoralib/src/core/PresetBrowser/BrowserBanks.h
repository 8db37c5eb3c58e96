#pragma once

// Renaming and deleting a whole bank for the preset browser: its folders and preset files, its
// image and description, its Packs row and the rows of its presets. It works through the browser's
// own operations, so a product's overrides of them apply. Message thread.

#include <string>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;

class BrowserBanks
{
public:
    explicit BrowserBanks(PresetBrowserController& ioBrowser) : mBrowser(ioBrowser) {}
    BrowserBanks(const BrowserBanks&) = delete;
    BrowserBanks& operator=(const BrowserBanks&) = delete;

    // See PresetBrowserController::RenameBank and DeleteBank.
    bool Rename(const std::string& inOldName, const std::string& inNewName);
    bool Delete(const std::string& inName);

private:
    PresetBrowserController& mBrowser;
};

} // namespace Velmora::JuceVelmoraLib
