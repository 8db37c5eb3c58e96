// Point questions about single presets and banks, and the name completions of the search bar and the
// remote console (see BrowserLookups).

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLookups.h"

namespace Velmora::JuceVelmoraLib {

SqlValue MakeLikePattern(const std::string& inText)
{
    return SqlValue("%" + ToLowerCopy(inText) + "%");
}

PresetDataId PresetBrowserController::GetPresetInfoByKey(int inKey)
{
    return mLookups->GetPresetInfoByKey(inKey);
}

PresetDataId PresetBrowserController::GetPresetInfoByPath(const std::string& inPath)
{
    return mLookups->GetPresetInfoByPath(inPath);
}

std::string PresetBrowserController::GetPresetFilePath(const PresetDataId& inId, bool inMatchFactory)
{
    return mLookups->GetPresetFilePath(inId, inMatchFactory);
}

std::string PresetBrowserController::FindPresetFilePath(const PresetDataId& inId, bool inMatchFactory)
{
    return mLookups->FindPresetFilePath(inId, inMatchFactory);
}

bool PresetBrowserController::PresetExists(const PresetDataId& inId, bool inCompareFactory)
{
    return mLookups->PresetExists(inId, inCompareFactory);
}

bool PresetBrowserController::PresetNameExists(const std::string& inName)
{
    return mLookups->PresetNameExists(inName);
}

bool PresetBrowserController::BankNameExists(const std::string& inName)
{
    return mLookups->BankNameExists(inName);
}

void PresetBrowserController::FindPresetFiles(std::vector<std::pair<std::string, unsigned>>& outFiles,
                                              const std::string& inName, const std::string& inBank, unsigned inKey)
{
    mLookups->FindPresetFiles(outFiles, inName, inBank, inKey);
}

void PresetBrowserController::CompletePresetNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                                  const std::string& inBank, unsigned inKey)
{
    mLookups->CompletePresetNames(outNames, inPrefix, inBank, inKey);
}

void PresetBrowserController::CompleteBankNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                                const std::string& inPresetName, unsigned inKey)
{
    mLookups->CompleteBankNames(outNames, inPrefix, inPresetName, inKey);
}

void PresetBrowserController::CompleteInstrumentNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                                      const std::string& inPresetName, const std::string& inBank)
{
    mLookups->CompleteInstrumentNames(outNames, inPrefix, inPresetName, inBank);
}

SqlClause PresetBrowserController::BuildNameCompletionQuery(NameCompletionTable inTable,
                                                            const SqlValue& inPattern) const
{
    return mLookups->BuildNameCompletionQuery(inTable, inPattern);
}

} // namespace Velmora::JuceVelmoraLib
