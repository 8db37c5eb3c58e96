#pragma once

#include "jucevelmoralib/src/Preset/PresetDataId.h"
#include "jucevelmoralib/src/PresetBrowser/Database.h"

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib
{

// The path of the preset database: "db.db3" in the per-user program-data folder (a bundle holding
// the presets may be read-only and shared). Empty when that folder cannot be made.
std::string GetPresetDatabasePath();

// One row of the browser's result list.
struct ResultRow
{
    PresetDataId mId;
    int64_t mPresetKey = 0;
    std::string mFilePath;
    uint32_t mFlags = 0;
};

// Sort column codes of BuildSortColumn.
enum PresetSortColumn : int32_t
{
    kSortNone = 0,
    kSortPresetName = 1,
    kSortType = 2,
    kSortSoundDesigner = 3,
    kSortInstrument = 4,
    kSortPack = 5,
    kSortFeatured = 6,
};

// What the browser controller chooses and passes to the ORDER BY builder.
struct BrowsingSettings
{
    int32_t mBrowseMode = 0;
    bool mFavoritesFirst = false;
    bool mFeaturedFirst = false;
    int32_t mPrimarySort = kSortPresetName;
    bool mPrimaryDescending = false;
    int32_t mSecondarySort = kSortSoundDesigner;
    bool mSecondaryDescending = false;
    bool mBrowserFlag = false;
};

// The SQL side of the preset browser: owns the one connection to the preset database and the
// browser's in-memory state, which the browser controller reads and writes directly. Construction
// opens the file, makes sure the current layout exists and records the product's instruments.
class PresetBrowserModel
{
public:
    static constexpr size_t kReservedRows = 10000;

    // inPresetsFolder is the folder of the preset files; inInstrumentNames the instruments the product
    // declares. Throws DatabaseError when the file cannot be opened, CException for an invalid entry.
    PresetBrowserModel(const std::string& inDatabasePath, const std::string& inPresetsFolder,
                       const std::vector<std::string>& inInstrumentNames);
    PresetBrowserModel(const PresetBrowserModel&) = delete;
    PresetBrowserModel& operator=(const PresetBrowserModel&) = delete;

    // Creates every table and index and writes the version, in one transaction.
    void CreateTables();

    // The row whose preset has the identity's name and bank, trying inHintRow first; -1 when none.
    int32_t FindPresetRow(const PresetDataId& inId, int32_t inHintRow) const;

    // Clause builders. The clauses name the aliases of the query fragments.
    static std::string BuildSortColumn(int32_t inCode, bool inDescending);
    static std::string BuildOrderByClause(bool inFavoritesFirst, bool inFeatured, int32_t inPrimary,
                                          bool inPrimaryDescending, int32_t inSecondary, bool inSecondaryDescending,
                                          bool inSearch);
    // The select-list item ranking a search hit (1: name, 2: comment), the pattern bound; empty for an
    // empty text. "%" and "_" typed by the user keep their LIKE meaning.
    static SqlClause BuildSearchCondition(std::string_view inSearchText);

    Database& GetDatabase() noexcept { return mDatabase; }

    std::string mSearchText;
    BrowsingSettings mBrowsing;
    PresetDataId mCurrentPreset;
    int32_t mCurrentRow = -1;
    std::vector<int32_t> mSelectedRows;
    int32_t mPendingRow = -1;
    std::vector<ResultRow> mResultRows;
    std::vector<std::string> mInstrumentKeys;
    std::string mCurrentPresetPath;

private:
    Database mDatabase;

public:
    const std::string mDatabasePath;
    // Canonical, without a trailing separator.
    const std::string mPresetsFolder;
    std::vector<std::string> mListedPresetPaths;
    std::mt19937 mShuffle;

private:
    void AddInstruments(const std::vector<std::string>& inInstrumentNames);
};

// The head of the search query: the result columns, the search rank and " FROM Preset_Id pi ".
SqlClause BuildSearchSelectHead(std::string_view inSearchText);

// Writes a condition into a WHERE clause under construction: " WHERE " first, " AND " after (also
// when the stream already held text or has failed); nothing for an empty condition.
void AppendWhereOrAnd(std::ostream& ioStream, std::string_view inCondition);

// The range's texts, each through the converter, joined by the separator; empty for an empty range.
template <class Range, class Converter>
std::string JoinStrings(const char* inSeparator, const Range& inRange, Converter inConverter)
{
    std::string joined;
    bool first = true;
    for (const auto& text : inRange)
    {
        if (!first)
            joined += inSeparator;
        first = false;
        joined += inConverter(text);
    }
    return joined;
}

} // namespace Velmora::JuceVelmoraLib
