#pragma once

// Liking presets for the preset browser: in the file (a factory preset's editable record), the row
// when asked, the result rows and the views at once; the current preset liked or toggled as the
// toolbar, the keyboard and the hardware ask; once, the database's older flags moved into the files.
// It works through the browser's own operations, so a product's overrides of them apply. Message
// thread, except the migration.

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class PresetBrowserController;
struct PresetData;

class BrowserFavorites
{
public:
    explicit BrowserFavorites(PresetBrowserController& ioBrowser) : mBrowser(ioBrowser) {}
    BrowserFavorites(const BrowserFavorites&) = delete;
    BrowserFavorites& operator=(const BrowserFavorites&) = delete;

    // See PresetBrowserController::SetFavorite.
    bool SetFavorite(const std::string& inKey, bool inLiked, bool inIsCurrent, int32_t inRow, bool inWriteDatabase);
    void SetCurrentPresetLiked(bool inLiked);
    // The new liked state; false without a current preset.
    bool ToggleCurrentPresetLiked();
    // Once per library: the favourite flags the database holds are written into the product's preset
    // files, then a marker file records that it was done; a flag that could not be written leaves
    // the marker out, so that the next start tries again. The library's start, on its thread.
    void MigrateToFiles();

private:
    PresetBrowserController& mBrowser;
};

// Writes a preset's liked flag where it is kept: a factory preset's editable record, else the file.
bool WriteLikedState(IPresetManager& ioManager, const std::string& inPath, const PresetData& inPreset);

} // namespace Velmora::JuceVelmoraLib
