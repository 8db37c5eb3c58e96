#pragma once

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The path of the preset database: "db.db3" in the per-user program-data folder (a bundle holding
// the presets may be read-only and shared). Empty when that folder cannot be made.
std::string GetPresetDatabasePath();

// One row of the browser's result list.
struct ResultRow
{
    PresetDataId mId;
    int32_t mPresetKey = 0;
    std::string mFilePath;
    bool mAllowed = false;
    bool mFeatured = false;
    bool mQuillbayFactory = false; // a factory preset of the preset-player product
};

// The keys and texts UpdatePreset writes; an empty text keeps the stored value.
struct PresetRowUpdate
{
    std::string mSaveTime;
    std::string mSoundDesignerKey;
    std::string mArtistKey;
    bool mSetFavorite = false;
    bool mFavorite = false;
    bool mSetComment = false;
    std::string mComment;
    std::string mTypeKey;
    std::string mSubtypeKey;
    std::string mPackKey;
    std::string mVariationKey;
    std::string mName;
    std::string mFilePath;
    std::string mMode;
    int32_t mInstrumentKey = 0;
    int32_t mPart1InstrumentKey = 0;
    int32_t mPart2InstrumentKey = 0;
    int32_t mPart1VariationKey = 0;
    int32_t mPart2VariationKey = 0;
    bool mHidden = false;
    std::string mInstrumentVersion;
    std::string mPart1Version;
    std::string mPart2Version;
    bool mSetMetadata = false;
    std::map<std::string, std::string> mMetadata;
};

// Absolute with links and dot elements resolved; strict: the file must exist; else the existing head
// resolved and the rest normalised, by Boost.Filesystem's rules. The path unchanged on any file-system
// error.
std::string GetCanonicalPath(const std::string& inPath, bool inStrict);

// Seconds since the epoch: now, and a file's last write (now when it cannot be read).
int64_t NowSeconds();
int64_t FileTimeOrNow(const std::string& inPath);

// The name tables in memory, for the population task to find keys without a query per preset.
struct NameTables
{
    std::map<std::pair<std::string, bool>, int32_t> mPacks; // (name, factory)
    std::map<std::string, int32_t> mSoundDesigners;
    std::map<std::string, int32_t> mArtists;
    std::map<std::string, int32_t> mTypes;
    std::map<std::string, int32_t> mLegacyTypes;
    std::map<std::pair<std::string, int32_t>, int32_t> mSubtypes;            // (name, type key)
    std::map<std::pair<std::string, std::string>, int32_t> mCharacteristics; // (name, type name)
    // (instrument key, variation index) -> variation key; filled as rows are written.
    std::map<std::pair<uint32_t, int32_t>, int32_t> mVariations;
};

// The keys of a preset row's names; 0 where a name has no row.
struct PresetRowKeys
{
    int32_t mPack = 0;
    int32_t mSoundDesigner = 0;
    int32_t mArtist = 0;
    int32_t mType = 0;
    int32_t mLegacyType = 0;
    int32_t mSubtype = 0;
    int32_t mVariation = 0;
    int32_t mPart1Variation = 0;
    int32_t mPart2Variation = 0;
};

// What UpdatePreset writes to make a row say what the identity says.
PresetRowUpdate MakePresetRowUpdate(const PresetDataId& inId, const PresetRowKeys& inKeys, const std::string& inPath,
                                    uint64_t inSaveTime, bool inHidden);
using CharacteristicKeys = std::map<std::pair<std::string, std::string>, int32_t>;
using CharacteristicLists = std::map<std::string, std::vector<std::string>>;
// Appends the value to the list under the key, a new key getting a list of its own.
void AddToStringListMap(const std::string& inValue, const std::string& inKey, CharacteristicLists& ioMap);
// Rows of (characteristic name, type name), NULLs left out: each name joins its type's list of the
// map given as the user data.
int ReadCharacteristicNameRow(void* ioByType, int inColumns, char** inTexts, char** inNames);

// Rows that nothing refers to any more, as the system removes them. A closed set: the statement's
// table and column names come from here, never from a caller's text.
enum class UnreferencedRows
{
    kVariationsOfMissingInstruments,
    kPacks,
    kSoundDesigners,
    kArtists,
    kTypes,
    kSubtypes,
    kCharacteristics,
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
    int32_t mBrowseScope = 0;
    bool mFavoritesFirst = false;
    bool mFeaturedFirst = false;
    int32_t mSortKey = kSortPresetName;
    bool mSortDescending = false;
    int32_t mSecondarySortKey = kSortSoundDesigner;
    bool mSecondarySortDescending = false;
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
    // The file is left alone: Prepare opens it, on the thread that then alone uses it until the
    // database is published. Throws CException for an invalid entry.
    struct Deferred
    {
    };
    PresetBrowserModel(const std::string& inDatabasePath, const std::string& inPresetsFolder,
                       const std::vector<std::string>& inInstrumentNames, Deferred);
    PresetBrowserModel(const PresetBrowserModel&) = delete;
    PresetBrowserModel& operator=(const PresetBrowserModel&) = delete;

    // What Prepare made of the file.
    struct Opening
    {
        enum class Outcome
        {
            kReady,           // the file as it was, in the current layout
            kRebuilt,         // it could not serve: it was set aside and a new one made, to be filled
            kReadOnly,        // the folder (or the file) cannot be written: read as it is
            kDamagedReadOnly, // it cannot serve and cannot be replaced
            kNoSpace,         // it could not be made or completed for want of space
            kUnavailable,     // it cannot be opened at all
        };
        Outcome mOutcome = Outcome::kUnavailable;
        // The damaged file's new name (kRebuilt).
        std::string mSetAside;
        // What was set aside was a folder in the file's place.
        bool mSetAsideFolder = false;
        // Why the file could not serve as it was, for the log.
        std::string mReason;
        // The layout was made here (a new file, a set-aside one, an older layout emptied).
        bool mLayoutMade = false;
    };
    // Opens the file of a deferred model and brings it to the current layout: a file that is not a
    // database, is cut short, cannot be read or holds a layout this version does not know is set
    // aside (kept under a dated name) and a new one made; a folder in its place is moved out of the
    // way (ClearFolderInTheWay, to "db.db3.invalid"). The header and the list of tables are what
    // is checked, never every page. A folder that cannot be written opens the file read-only and
    // changes nothing. Does not publish the database.
    Opening Prepare(bool inFolderWritable);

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
    // The same ranks for the browser's own statements. Where the library's LIKE ignores the case of
    // exactly the letters its LOWER lowers (ASCII: no ICU), the names and comments are not lowered
    // first, which took half of a search at a million presets; the cast keeps a value stored as a
    // blob matching, as LOWER's text of it does.
    SqlClause BuildSearchColumn(std::string_view inSearchText) const;
    // Whether no two featured rows of the file can share preset, instrument and index (a unique index
    // on those columns or fewer of them): the result rows are then distinct without being compared.
    // Read on the message thread, written by the start-up task (an editor may ask before it ends).
    bool HasDistinctFeaturedRows() const noexcept { return mDistinctFeaturedRows.load(std::memory_order_acquire); }

    Database& GetDatabase() noexcept { return mDatabase; }

    // Tags, playlists and songs. Keys cross as decimal texts; an empty text is no row. A key text that
    // is not a decimal number runs nothing and is logged. No operation opens a transaction.
    struct TagInfo
    {
        std::string mName;
        std::string mDisplayName;
        std::string mColor;
        bool operator==(const TagInfo&) const = default;
    };
    std::vector<TagInfo> GetTagInfos(bool inOnlyShownInMenu);
    std::vector<std::string> GetTagsOfPreset(const std::string& inPresetPath);
    std::set<std::string> GetTagsOfPresets(const std::vector<std::string>& inPresetPaths);
    std::string GetTagKey(const std::string& inName);
    std::string GetTagNameFromDisplayName(const std::string& inDisplayName);
    void SetTagDisplayName(const std::string& inKey, const std::string& inDisplayName);
    void InsertTag(const std::string& inName, const std::string& inDisplayName, int32_t inIndex, bool inShownInMenu,
                   const std::string& inColor);
    void UpdateTag(const std::string& inKey, const std::string& inName, const std::string& inDisplayName,
                   int32_t inIndex, bool inShownInMenu, const std::string& inColor);
    void SetTagShownInMenu(const std::string& inKey, bool inShownInMenu);

    std::vector<std::string> GetPlaylistNames(const std::string& inInstrumentKey);
    void InsertPlaylist(const std::string& inName, const std::string& inInstrumentKey, int32_t inIndex);
    void TouchPlaylist(const std::string& inName);
    std::string GetPlaylistLastChange(const std::string& inKey);
    void RenamePlaylist(const std::string& inKey, const std::string& inNewName);
    std::string GetPlaylistKey(const std::string& inName, const std::string& inInstrumentKey);
    void SetPlaylistIndex(const std::string& inKey, int32_t inIndex);
    // The playlist row, then its songs, then its presets.
    void DeletePlaylist(const std::string& inKey);

    bool PlaylistSongExists(const std::string& inPlaylistName, const std::string& inInstrumentKey,
                            const std::string& inSongName);
    void InsertPlaylistSong(const std::string& inPlaylistKey, const std::string& inSongName, int32_t inIndex);
    void RenamePlaylistSong(const std::string& inPlaylistKey, const std::string& inOldName,
                            const std::string& inNewName);
    void SetPlaylistSongIndex(const std::string& inPlaylistKey, const std::string& inSongName, int32_t inIndex);
    std::string GetPlaylistSongKey(const std::string& inPlaylistKey, const std::string& inSongName);
    void DeletePlaylistSong(const std::string& inPlaylistKey, const std::string& inSongName);

    // Status: named values with the second they were written. Both give the result code.
    int32_t SetStatus(const std::string& inName, const std::string& inValue);
    int32_t GetStatus(const std::string& inName, std::string& outValue, uint64_t& outTimestamp);

    // Name tables. Get-or-add gives the key, 0 for an empty name or no row; look-ups give the key as
    // decimal text, empty for none.
    int32_t GetOrAddPack(const std::string& inName, bool inFactory);
    int32_t GetOrAddSoundDesigner(const std::string& inName);
    int32_t GetOrAddArtist(const std::string& inName);
    int32_t GetOrAddType(const std::string& inName);
    // An empty subtype name is the type's own "no subtype" row; a type without a row gives 0.
    int32_t GetOrAddSubtype(const std::string& inSubtype, const std::string& inType);
    std::string GetTypeKey(const std::string& inName);
    std::string GetSubtypeKey(const std::string& inSubtype, const std::string& inType);
    std::string GetPackKey(const std::string& inName, bool inFactory);
    std::string GetCharacteristicTypeKey(const std::string& inName);

    // The subtypes of a type in the instrument's vocabulary, ordered ignoring case.
    std::vector<std::string> GetSubtypesOfType(const std::string& inType, uint32_t inInstrumentKey);
    // Preset rows. A path is made canonical where it enters (links resolved as far as they exist), so
    // a preset reached through a linked folder keeps its one row. AddOrUpdatePreset gives the key, 0
    // when no row was written.
    int32_t AddOrUpdatePreset(const PresetDataId& inId, const std::string& inFilePath, uint64_t inSaveTime);
    int32_t InsertPreset(const PresetDataId& inId, const std::string& inFilePath, uint64_t inSaveTime);
    // The same with the name keys already found (the population task keeps them in memory).
    int32_t InsertPreset(const PresetDataId& inId, const PresetRowKeys& inKeys, const std::string& inFilePath,
                         uint64_t inSaveTime);
    void UpdatePreset(const std::string& inKey, const PresetRowUpdate& inUpdate);
    // Replaces the preset's links type by type from the keys in ioKeys; a name without a key (left at 0
    // there) stops it, and the links written before stay. Adds no names and begins no transaction: the
    // caller puts the names into the vocabulary first and owns the transaction.
    void LinkPresetToCharacteristics(const CharacteristicLists& inByType, const std::string& inKey,
                                     CharacteristicKeys& ioKeys);
    void SetPresetProductIds(const std::string& inKey, const std::vector<int32_t>& inProductIds);
    void SetPresetMetadata(const std::string& inKey, const std::map<std::string, std::string>& inMetadata);
    // Also removes the preset's tag, featured and playlist rows: a reused key must not inherit them.
    // False when a statement or the commit failed: the row may still be there (in its own transaction,
    // nothing changed), so its file must stay.
    bool RemovePresetFromDatabase(const std::string& inKey, bool inTransaction);
    void SetFavorite(const std::vector<std::string>& inKeys, bool inFavorite);
    void UpdatePresetFilePath(const std::string& inOldPath, const std::string& inNewPath);
    int32_t RenamePresetFile(const std::string& inOldPath, const std::string& inName, const std::string& inNewPath);
    std::string GetPresetKeyFromPath(const std::string& inPath);
    // The key of the row of this path (taken as it is) and whether the browser hides it; none when
    // no row has the path.
    struct KeyAndHidden
    {
        std::string mKey;
        bool mHidden = false;
    };
    std::optional<KeyAndHidden> GetPresetKeyByPath(const std::string& inPath);
    std::string FindPresetFilePath(const PresetDataId& inId, bool inMatchFactory);
    std::vector<std::string> GetPresetPaths(const std::vector<int32_t>& inRows) const;
    // Row readers for Database::execute: the result query with the model as context, the identity
    // query with a std::vector<PresetDataId> as context.
    static int ReadResultRow(void* ioModel, int inColumns, char** inTexts, char** inNames);
    // One row of the result query as ReadResultRow reads it, its path made whole below the presets
    // folder; false for a row of another query.
    static bool ReadResultRowValues(ResultRow& outRow, int inColumns, char** inTexts, std::string_view inPresetsFolder);
    static int ReadPresetIdentityRow(void* ioIds, int inColumns, char** inTexts, char** inNames);
    void SetCurrentPreset(const PresetDataId& inId, const std::string& inPath, int32_t inRow);
    // The path below the database's folder ("/Factory/X" keeping the separator, "Factory/X" without),
    // compared element by element; empty for a path outside the folder.
    std::string ToRelativePresetPath(const std::string& inPath, bool inKeepSeparator) const;

    // The path column: a file below the presets folder is kept relative to it ("Tessary V2/Factory/
    // Bank/Name"), so that a library copied or moved elsewhere keeps its rows and lists each preset
    // once; a file outside it (reached through a linked folder) by its canonical absolute path. Rows
    // of older versions hold absolute paths, which are read as before. Every path crosses the model's
    // faces whole: only these three turn one form into the other.
    // The form a path is stored in; strict: links resolved only when the file exists, as a new row's.
    std::string StoredPresetPath(const std::string& inPath, bool inStrict = false) const;
    // A stored path made whole (an absolute one stays as it is).
    static std::string FullPresetPath(std::string_view inPresetsFolder, std::string_view inStored);
    std::string FullPresetPath(std::string_view inStored) const { return FullPresetPath(mPresetsFolder, inStored); }
    // "<column> IN (?, ?)" with both forms a row may hold the path in (one for a file outside the
    // folder), so that a look-up finds the rows of older versions too.
    SqlClause PresetPathCondition(std::string_view inColumn, const std::string& inPath) const;

    // Set by the browser controller while its population task runs: writes from the message thread
    // then open no transaction of their own (the task holds the file's write lock).
    std::atomic<bool> mPopulating{false};

    // Bulk inserts for the population task, inside its transaction; an empty set runs nothing.
    void InsertPacks(const std::set<std::pair<std::string, bool>>& inPacks);
    void InsertSoundDesigners(const std::set<std::string>& inNames);
    // Removes the empty name from the caller's set first.
    void InsertArtists(std::set<std::string>& ioNames);
    void InsertTypes(const std::set<std::string>& inNames);
    void InsertLegacyTypes(const std::set<std::string>& inNames);
    // (subtype, type); a pair whose type has no row is skipped and logged.
    void InsertSubtypes(const std::set<std::pair<std::string, std::string>>& inSubtypes);
    void InsertInstruments(const std::set<uint32_t>& inKeys);
    void InsertCharacteristics(const std::map<std::string, std::set<std::string>>& inByType);
    void InsertCharacteristicsOfPreset(const CharacteristicLists& inByType);

    // One Instruments row from the built-in catalogue; key 0 does nothing.
    void UpsertInstrument(uint32_t inKey);
    // The key of the (index, instrument) variation row; with inWrite the row is written or renamed
    // (0 after a first write). 1 for an index outside the instrument's variation names.
    int32_t GetOrUpdateVariation(int32_t inIndex, uint32_t inInstrumentKey, bool inWrite);

    int32_t DeleteUnreferenced(UnreferencedRows inRows);
    NameTables LoadNameTables();
    CharacteristicKeys LoadCharacteristicKeys();

    // The text of the result list's type column.
    std::string FormatTypeAndSubtype(const PresetDataId& inId) const;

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
    enum class Layout
    {
        kNew, // no table and no version: a file to fill
        kCurrent,
        kOlder,      // a known older layout: emptied and made again
        kUnknown,    // a layout this version does not know
        kUnreadable, // SQLite cannot read the layout
    };
    // Whether SQLite finds pages of the file damaged (the first thing it finds into outWhy).
    bool FindsDamagedPages(std::string& outWhy);
    Layout ReadLayout(std::string& outWhy);
    // The checks and creations of the eager constructor, which never sets a file aside.
    void EnsureLayout();
    // The declared instruments' keys, before anything is read; their rows are written afterwards.
    void ResolveInstruments(const std::vector<std::string>& inInstrumentNames);
    void WriteInstruments();
    void ReadFeaturedUniqueness();
    std::atomic<bool> mDistinctFeaturedRows{false};
    void ReadLikeCaseRule();
    std::atomic<bool> mLikeIgnoresLoweredCase{false};
    std::vector<std::pair<uint32_t, std::string>> mInstrumentRows;
    // The key text as a number; nothing (and an error logged) when it is not a decimal integer.
    static std::optional<int64_t> KeyNumber(std::string_view inKey);
    std::string ReadText(std::string_view inSql, std::initializer_list<SqlValue> inValues);
};

// The built-in type names of the product's vocabulary, in its order.
std::vector<std::string> GetTypeVocabularyNames();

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
