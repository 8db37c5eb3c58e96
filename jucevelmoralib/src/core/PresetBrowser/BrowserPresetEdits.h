#pragma once

// The information panel's edits of stored presets for the preset browser: whether an edit may be
// applied, and applying it (the file first, renamed, moved to its bank and rewritten through a
// temporary, then its row and the tag files). It works through the browser's own operations, so a
// product's overrides of them apply. Message thread.

#include <string>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;
struct PresetInfoRecord;

class BrowserPresetEdits
{
public:
    explicit BrowserPresetEdits(PresetBrowserController& ioBrowser) : mBrowser(ioBrowser) {}
    BrowserPresetEdits(const BrowserPresetEdits&) = delete;
    BrowserPresetEdits& operator=(const BrowserPresetEdits&) = delete;

    // See PresetBrowserController::CheckPresetInfoChange and ApplyPresetInfo.
    bool Check(const PresetInfoRecord& inEdit, const PresetInfoRecord& inSelection, std::string& outError);
    bool Apply(const PresetInfoRecord& inEdit, const std::string& inKey, bool inRefreshCharacteristics);

private:
    PresetBrowserController& mBrowser;
};

} // namespace Velmora::JuceVelmoraLib
