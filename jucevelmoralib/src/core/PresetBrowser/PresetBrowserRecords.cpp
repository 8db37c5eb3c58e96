// What other subsystems ask of the browser when they write preset files or need facts about stored
// presets: the row after a file write, copies into a bank, paths, counts and instrument names (see
// BrowserLookups); and the toolbar that is told the outcome of a load.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/PresetBrowser/BrowserLookups.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

unsigned PresetBrowserController::StorePresetInDatabase(const PresetDataId& inId, const std::string& inPath,
                                                        int64_t inSaveTime, bool inUseTransaction)
{
    return mLookups->StorePresetInDatabase(inId, inPath, inSaveTime, inUseTransaction);
}

void PresetBrowserController::LinkPresetCharacteristics(const CharacteristicLists& inCharacteristics,
                                                        const std::string& inKey, CharacteristicKeys& ioKeys,
                                                        bool inUseTransaction)
{
    mLookups->LinkPresetCharacteristics(inCharacteristics, inKey, ioKeys, inUseTransaction);
}

void PresetBrowserController::CopyPresetsToBank(const std::string& inBankName, const std::vector<std::string>& inPaths)
{
    mLookups->CopyPresetsToBank(inBankName, inPaths);
}

std::string PresetBrowserController::GetPresetFilePath(const PresetDataId& inId) const
{
    return mLookups->GetPresetFilePath(inId);
}

std::string PresetBrowserController::GetDefaultPresetFolder() const
{
    return mLookups->GetDefaultPresetFolder();
}

std::string PresetBrowserController::GetPresetPathByKey(const std::string& inKey)
{
    return mLookups->GetPresetPathByKey(inKey);
}

int PresetBrowserController::GetPresetCount()
{
    return mLookups->GetPresetCount();
}

int PresetBrowserController::GetInstrumentPresetCount()
{
    return mLookups->GetInstrumentPresetCount();
}

std::string PresetBrowserController::GetInstrumentName(unsigned inKey) const
{
    return mLookups->GetInstrumentName(inKey);
}

std::string PresetBrowserController::GetInstrumentNameOfPreset(const PresetDataId& inId) const
{
    return mLookups->GetInstrumentNameOfPreset(inId);
}

void PresetBrowserController::SetToolbar(IPresetToolbarView* inToolbar)
{
    if (inToolbar == nullptr)
        throw std::runtime_error("Failed to load toolbar browser");
    mToolbar = inToolbar;
}

void PresetBrowserController::OnPresetLoadStatus(int32_t inStatus)
{
    if (mToolbar != nullptr)
        mToolbar->OnPresetLoadStatus(static_cast<int>(inStatus));
}

bool PresetBrowserController::IsDatabaseValid() const
{
    return mModel != nullptr && mModel->GetDatabase().IsLoaded();
}

} // namespace Velmora::JuceVelmoraLib
