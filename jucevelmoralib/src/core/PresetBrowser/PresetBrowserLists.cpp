// The browser's smaller questions: banks, types, presets of a bank, type or set of characteristics,
// and the characteristics by type (see BrowserLookups).

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/PresetBrowser/BrowserLookups.h"

namespace Velmora::JuceVelmoraLib {

bool PresetBrowserController::IsEffectProduct() const
{
    return mLookups->IsEffectProduct();
}

std::vector<std::string> PresetBrowserController::GetBankNames(int inKind)
{
    return mLookups->GetBankNames(inKind);
}

std::vector<std::string> PresetBrowserController::GetVisibleBankNames(int inFactorySelector, int inModeSelector,
                                                                      int inInstrumentKey)
{
    return mLookups->GetVisibleBankNames(inFactorySelector, inModeSelector, inInstrumentKey);
}

std::vector<std::string> PresetBrowserController::GetTypeNames(int inModeSelector, const std::string& inBankName,
                                                               int inFactorySelector, int inInstrumentKey)
{
    return mLookups->GetTypeNames(inModeSelector, inBankName, inFactorySelector, inInstrumentKey);
}

bool PresetBrowserController::IsExistingBank(const std::string& inName)
{
    return mLookups->IsExistingBank(inName);
}

std::vector<PresetDataId> PresetBrowserController::GetPresets(int inModeSelector, int inInstrumentKey)
{
    return mLookups->GetPresets(inModeSelector, inInstrumentKey);
}

std::vector<PresetDataId> PresetBrowserController::GetPresetsByTypesAndPacks(
    int inModeSelector, const std::string& inBankName, int inFactorySelector, const std::string& inTypeName,
    int inInstrumentKey, const std::string& inSubtypeName, const std::vector<std::string>& inCharacteristics,
    bool inUseInstrumentList)
{
    return mLookups->GetPresetsByTypesAndPacks(inModeSelector, inBankName, inFactorySelector, inTypeName,
                                               inInstrumentKey, inSubtypeName, inCharacteristics, inUseInstrumentList);
}

void PresetBrowserController::GetCharacteristicsByType(std::map<std::string, std::vector<std::string>>& outByType)
{
    mLookups->GetCharacteristicsByType(outByType);
}

void PresetBrowserController::GetAllCharacteristicNames(std::vector<std::string>& outNames)
{
    mLookups->GetAllCharacteristicNames(outNames);
}

} // namespace Velmora::JuceVelmoraLib
