#pragma once

// The preset browser's lists and look-ups over its database: banks, types and presets of a bank, type
// or set of characteristics, the characteristics by type, point questions about single presets and
// banks, the name completions of the search bar and the remote console, and the records, paths and
// counts other subsystems ask for when they write preset files. Every name, path and prefix is bound;
// each statement runs on the calling thread's connection, so any thread may ask (the row writers and
// the copy into a bank excepted: see the browser's operations of the same names). It works through
// the browser's own operations, so a product's overrides of them apply.

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserValues.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;
class PresetBrowserModel;
using CharacteristicKeys = std::map<std::pair<std::string, std::string>, int32_t>;
using CharacteristicLists = std::map<std::string, std::vector<std::string>>;

class BrowserLookups
{
public:
    using NameCompletionTable = PresetBrowserValues::NameCompletionTable;

    explicit BrowserLookups(PresetBrowserController& ioBrowser) : mBrowser(ioBrowser) {}
    BrowserLookups(const BrowserLookups&) = delete;
    BrowserLookups& operator=(const BrowserLookups&) = delete;

    //--- Lists (see the browser's operations of the same names).
    bool IsEffectProduct() const;
    std::vector<std::string> GetBankNames(int inKind);
    std::vector<std::string> GetVisibleBankNames(int inFactorySelector, int inModeSelector, int inInstrumentKey);
    std::vector<std::string> GetTypeNames(int inModeSelector, const std::string& inBankName, int inFactorySelector,
                                          int inInstrumentKey);
    bool IsExistingBank(const std::string& inName);
    std::vector<PresetDataId> GetPresets(int inModeSelector, int inInstrumentKey);
    std::vector<PresetDataId> GetPresetsByTypesAndPacks(int inModeSelector, const std::string& inBankName,
                                                        int inFactorySelector, const std::string& inTypeName,
                                                        int inInstrumentKey, const std::string& inSubtypeName,
                                                        const std::vector<std::string>& inCharacteristics,
                                                        bool inUseInstrumentList);
    void GetCharacteristicsByType(std::map<std::string, std::vector<std::string>>& outByType);
    void GetAllCharacteristicNames(std::vector<std::string>& outNames);

    //--- Look-ups and name completion.
    // The identity of the row matching the condition (the last of several), with its variation index,
    // characteristics and metadata; a blank identity when none matches.
    PresetDataId GetPresetInfo(const SqlClause& inCondition);
    PresetDataId GetPresetInfoByKey(int inKey);
    PresetDataId GetPresetInfoByPath(const std::string& inPath);
    std::string FindPresetFilePath(const PresetDataId& inId, bool inMatchFactory);
    std::string GetPresetFilePath(const PresetDataId& inId, bool inMatchFactory);
    bool PresetExists(const PresetDataId& inId, bool inCompareFactory);
    bool PresetNameExists(const std::string& inName);
    bool BankNameExists(const std::string& inName);
    void FindPresetFiles(std::vector<std::pair<std::string, unsigned>>& outFiles, const std::string& inName,
                         const std::string& inBank, unsigned inKey);
    void CompletePresetNames(std::vector<std::string>& outNames, const std::string& inPrefix, const std::string& inBank,
                             unsigned inKey);
    void CompleteBankNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                           const std::string& inPresetName, unsigned inKey);
    void CompleteInstrumentNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                 const std::string& inPresetName, const std::string& inBank);
    SqlClause BuildNameCompletionQuery(NameCompletionTable inTable, const SqlValue& inPattern) const;

    //--- Records, paths and counts.
    unsigned StorePresetInDatabase(const PresetDataId& inId, const std::string& inPath, int64_t inSaveTime,
                                   bool inUseTransaction);
    void LinkPresetCharacteristics(const CharacteristicLists& inCharacteristics, const std::string& inKey,
                                   CharacteristicKeys& ioKeys, bool inUseTransaction);
    void CopyPresetsToBank(const std::string& inBankName, const std::vector<std::string>& inPaths);
    std::string GetPresetFilePath(const PresetDataId& inId) const;
    // The model's presets folder, else the product's.
    std::string GetPresetsRoot() const;
    std::string GetDefaultPresetFolder() const;
    std::string GetPresetPathByKey(const std::string& inKey);
    int GetPresetCount();
    int GetInstrumentPresetCount();
    std::string GetInstrumentName(unsigned inKey) const;
    std::string GetInstrumentNameOfPreset(const PresetDataId& inId) const;

private:
    PresetBrowserModel* Model() const;
    std::optional<int> VariationKey() const;
    std::string PresetListOrder() const;
    // (WITH prefix, condition) of a preset list's instrument key.
    std::pair<std::string, std::string> PresetListInstruments(int inInstrumentKey, bool inUseInstrumentList);
    // Counts first to reserve, then reads the identities; inTail starts at its FROM.
    std::vector<PresetDataId> ReadPresetList(const std::string& inWithPrefix, const SqlClause& inTail,
                                             const char* inLogName);
    // The browser's instrument keys as a list of numbers joined by ", ".
    std::string GetScopeKeyList() const;
    bool IsInInstrumentScope(unsigned inKey) const;
    void AppendBankAndInstrument(SqlClause& ioQuery, std::string_view inNameCondition, const std::string& inName,
                                 unsigned inKey) const;
    void CompleteNames(std::vector<std::string>& outNames, std::string_view inHead, const std::string& inPrefix,
                       std::string_view inNameCondition, const std::string& inName, unsigned inKey,
                       std::string_view inOrder);

    PresetBrowserController& mBrowser;
};

} // namespace Velmora::JuceVelmoraLib
