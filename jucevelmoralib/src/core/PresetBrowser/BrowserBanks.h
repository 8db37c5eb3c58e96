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
    // After the filters are listed again: a renamed bank stays selected under its new name (empty on
    // a deletion), and a name no listed bank carries leaves the bank filters' selections.
    void FollowInBankSelections(const std::string& inOldName, const std::string& inNewName);

    PresetBrowserController& mBrowser;
};

} // namespace Velmora::JuceVelmoraLib
