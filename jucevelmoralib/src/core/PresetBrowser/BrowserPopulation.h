#pragma once

// The preset database filled from the preset files: the folder scan against the rows it knows, the
// row writers, the removal of rows whose files are gone, and the passes after the scan (renamed
// instruments, rows without a type, featured presets, variations, descriptions, tags). It works
// through the browser's own operations where a product may change them (the row a new file gets,
// what follows a population). Population thread (or the message thread of a test program); the
// playlist side also uses the scan.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct NameTables;

class BrowserPopulation
{
public:
    using KnownPresets = PresetBrowserController::KnownPresets;
    using PlaylistController = PresetBrowserController::PlaylistController;
    static constexpr int kAllInstruments = PresetBrowserController::kAllInstruments;

    // The stop flag the browser raises at its end, the flag that asks the message thread to show
    // what was added, and the sides whose playlist side files the copies found.
    BrowserPopulation(PresetBrowserController& ioBrowser, const std::atomic<bool>& inStop,
                      std::atomic<bool>& ioRefreshPending, const BrowserSides& inSides) noexcept
        : mBrowser(ioBrowser), mStop(inStop), mRefreshPending(ioRefreshPending), mSides(inSides)
    {
    }
    BrowserPopulation(const BrowserPopulation&) = delete;
    BrowserPopulation& operator=(const BrowserPopulation&) = delete;

    // See the browser's methods of the same names (the scan is processPresetsFiles, a new row
    // addPresetFromFile, a changed one updatePresetFromFile).
    void LoadKnownPresets(KnownPresets& outKnown, int inInstrumentKey);
    bool ProcessPresetsFiles(const std::filesystem::path& inInstrumentFolder, KnownPresets& ioKnown,
                             const std::string& inBankFilter, bool inHidden,
                             std::vector<PlaylistController::FoundPlaylist>* outPlaylists);
    int AddPresetFromFile(const PresetDataId& inId, const std::string& inPath, NameTables& ioNames,
                          int64_t inModificationTime, bool inUseTransaction, bool inHidden);
    void UpdatePresetFromFile(const PresetDataId& inId, const std::string& inKey, NameTables& ioNames,
                              int64_t inModificationTime, bool inHidden);
    void RemoveMissingPresetFiles();
    void UpdateVariationsAndModes();
    void MarkRenamedInstruments();
    void RepairRowsWithoutType();
    void ImportFeaturedPresets();
    void ImportDescriptions(const std::string& inPath);
    // Older projects of the resources become playlist files; a failure is logged and the population
    // goes on. The names of the playlists written.
    std::vector<std::string> ConvertLegacyProjects();
    // The population's steps between the stop check and the status rows; errors escape to the caller.
    void RunSteps();

private:
    PresetBrowserModel* Model() const { return mBrowser.GetModel(); }

    PresetBrowserController& mBrowser;
    const std::atomic<bool>& mStop;
    std::atomic<bool>& mRefreshPending;
    const BrowserSides& mSides;
};

} // namespace Velmora::JuceVelmoraLib
