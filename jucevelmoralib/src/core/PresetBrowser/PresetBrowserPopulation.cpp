// The browser controller's population of the preset database from the preset files, as its callers
// ask for it; BrowserPopulation does the work.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/PresetBrowser/BrowserPopulation.h"

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

void PresetBrowserController::LoadKnownPresets(KnownPresets& outKnown, int inInstrumentKey)
{
    mPopulation->LoadKnownPresets(outKnown, inInstrumentKey);
}

bool PresetBrowserController::processPresetsFiles(const fs::path& inInstrumentFolder, KnownPresets& ioKnown,
                                                  const std::string& inBankFilter, bool inHidden)
{
    return processPresetsFiles(inInstrumentFolder, ioKnown, inBankFilter, inHidden, nullptr);
}

bool PresetBrowserController::processPresetsFiles(const fs::path& inInstrumentFolder, KnownPresets& ioKnown,
                                                  const std::string& inBankFilter, bool inHidden,
                                                  std::vector<PlaylistController::FoundPlaylist>* outPlaylists)
{
    return mPopulation->ProcessPresetsFiles(inInstrumentFolder, ioKnown, inBankFilter, inHidden, outPlaylists);
}

int PresetBrowserController::addPresetFromFile(const PresetDataId& inId, const std::string& inPath, NameTables& ioNames,
                                               int64_t inModificationTime, bool inUseTransaction, bool inHidden)
{
    return mPopulation->AddPresetFromFile(inId, inPath, ioNames, inModificationTime, inUseTransaction, inHidden);
}

void PresetBrowserController::updatePresetFromFile(const PresetDataId& inId, const std::string& inKey,
                                                   NameTables& ioNames, int64_t inModificationTime, bool inHidden)
{
    mPopulation->UpdatePresetFromFile(inId, inKey, ioNames, inModificationTime, inHidden);
}

void PresetBrowserController::RemoveMissingPresetFiles()
{
    mPopulation->RemoveMissingPresetFiles();
}

void PresetBrowserController::UpdateVariationsAndModes()
{
    mPopulation->UpdateVariationsAndModes();
}

void PresetBrowserController::MarkRenamedInstruments()
{
    mPopulation->MarkRenamedInstruments();
}

void PresetBrowserController::RepairRowsWithoutType()
{
    mPopulation->RepairRowsWithoutType();
}

void PresetBrowserController::ImportFeaturedPresets()
{
    mPopulation->ImportFeaturedPresets();
}

void PresetBrowserController::ImportDescriptions(const std::string& inPath)
{
    mPopulation->ImportDescriptions(inPath);
}

} // namespace Velmora::JuceVelmoraLib
