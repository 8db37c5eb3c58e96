#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseSchema.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"

#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "PresetBrowser/PresetBrowserModel.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = kDatabaseLogCategory;
constexpr int32_t kBusyTimeoutMs = 1000;

// Absolute, with links and dot elements resolved as far as the folder exists; no trailing separator.
std::string CanonicalFolder(const std::string& inFolder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path folder = fs::weakly_canonical(fs::absolute(inFolder, error), error);
    if (error)
        return inFolder;
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

uint32_t FindInstrumentKeyByTableName(std::string_view inName)
{
    for (uint32_t key = 0; key < kInstrumentCount; ++key)
        if (GetInstrumentNameFromKey(key, false) == inName)
            return key;
    return 0;
}

} // namespace

std::string GetPresetDatabasePath()
{
    const std::string folder = Resources::GetInstance().GetUserDataFolder();
    return folder.empty() ? std::string() : folder + "/" + std::string(kPresetDatabaseFileName);
}

PresetBrowserModel::PresetBrowserModel(const std::string& inDatabasePath, const std::string& inPresetsFolder,
                                       const std::vector<std::string>& inInstrumentNames)
    : mDatabase(inDatabasePath, kBusyTimeoutMs),
      mDatabasePath(inDatabasePath),
      mPresetsFolder(CanonicalFolder(inPresetsFolder))
{
    std::random_device device("/dev/urandom");
    mShuffle.seed(device());
    EnsureLayout();
    try
    {
        ResolveInstruments(inInstrumentNames);
    }
    catch (...)
    {
        // The entries before the invalid one are recorded, as they were met.
        WriteInstruments();
        throw;
    }
    WriteInstruments();
    mResultRows.reserve(kReservedRows);
    mListedPresetPaths.reserve(kReservedRows);
}

PresetBrowserModel::PresetBrowserModel(const std::string& inDatabasePath, const std::string& inPresetsFolder,
                                       const std::vector<std::string>& inInstrumentNames, Deferred)
    : mDatabase(inDatabasePath, kBusyTimeoutMs, Database::Deferred{}),
      mDatabasePath(inDatabasePath),
      mPresetsFolder(CanonicalFolder(inPresetsFolder))
{
    std::random_device device("/dev/urandom");
    mShuffle.seed(device());
    ResolveInstruments(inInstrumentNames);
    mResultRows.reserve(kReservedRows);
    mListedPresetPaths.reserve(kReservedRows);
}

void PresetBrowserModel::EnsureLayout()
{
    const int32_t version = mDatabase.GetUserVersion();
    if (version < kPresetDatabaseVersion)
    {
        if (version == 0)
            CreateTables();
        else if (mDatabase.EmptyDatabase())
            CreateTables();
    }

    // A count that gives no row (the count failed: layout unreadable, file busy) leaves 0 as well: the
    // layout is then tried, since a file that may have lost its tables must not stay without them.
    uint64_t tableCount = 0;
    mDatabase.execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", ReadSingleNumber, &tableCount);
    if (tableCount == 0)
        CreateTables();
    for (const std::string_view index : GetPresetBrowseIndexes())
        mDatabase.execute(index);
    ReadFeaturedUniqueness();
    ReadLikeCaseRule();
}

PresetBrowserModel::Layout PresetBrowserModel::ReadLayout(std::string& outWhy)
{
    std::string versionText;
    if (mDatabase.execute("PRAGMA user_version", ReadSingleText, &versionText) != 0)
    {
        outWhy = "its version cannot be read";
        return Layout::kUnreadable;
    }
    std::vector<std::string> tables;
    if (mDatabase.execute("SELECT name FROM sqlite_master WHERE type = 'table'", CollectFirstColumn, &tables) != 0)
    {
        outWhy = "its tables cannot be read";
        return Layout::kUnreadable;
    }
    const int32_t version = mDatabase.GetUserVersion();
    if (version == 0)
    {
        if (tables.empty())
            return Layout::kNew;
        outWhy = "it holds tables of no known layout";
        return Layout::kUnknown;
    }
    if (version > kPresetDatabaseVersion)
    {
        outWhy = "its layout " + std::to_string(version) + " is newer than this version knows";
        return Layout::kUnknown;
    }
    if (version < kPresetDatabaseVersion)
        return Layout::kOlder;
    const std::set<std::string> present(tables.begin(), tables.end());
    for (const PresetTableDefinition& table : GetPresetTables())
        if (!present.contains(std::string(table.mName)))
        {
            outWhy = "its table " + std::string(table.mName) + " is missing";
            return Layout::kUnknown;
        }
    return Layout::kCurrent;
}

bool PresetBrowserModel::FindsDamagedPages(std::string& outWhy)
{
    // The header and the layout read well also when pages of a table are damaged (a file two
    // processes wrote over each other, a disk fault); SQLite's quick check reads every page once.
    std::string verdict;
    const int32_t code = mDatabase.execute("PRAGMA quick_check(1)", ReadSingleText, &verdict);
    if (code == 0 && verdict == "ok")
        return false;
    // A busy or unreadable file is no verdict: only damage SQLite reports sets the file aside.
    if (code != 0 && mDatabase.GetTrouble() != DatabaseTrouble::kDamaged)
        return false;
    outWhy = verdict.empty() || code != 0 ? "SQLite finds it damaged" : "SQLite finds it damaged: " + verdict;
    return true;
}

PresetBrowserModel::Opening PresetBrowserModel::Prepare(bool inFolderWritable)
{
    namespace fs = std::filesystem;
    Opening opening;
    const auto endWith = [&](Opening::Outcome inOutcome, std::string inReason)
    {
        opening.mOutcome = inOutcome;
        opening.mReason = std::move(inReason);
        if (inOutcome == Opening::Outcome::kUnavailable || inOutcome == Opening::Outcome::kNoSpace ||
            inOutcome == Opening::Outcome::kDamagedReadOnly)
            mDatabase.Close();
        return opening;
    };
    const auto openFailure = [&](const DatabaseError& inError)
    {
        return ClassifyDatabaseFailure(inError.GetCode(), inError.GetSystemError()) == DatabaseTrouble::kOutOfSpace
                   ? endWith(Opening::Outcome::kNoSpace, inError.what())
                   : endWith(Opening::Outcome::kUnavailable, inError.what());
    };

    const DatabaseFileCheck check = InspectDatabaseFile(mDatabasePath);
    const bool fileDamaged =
        check.mState == DatabaseFileState::kNotADatabase || check.mState == DatabaseFileState::kTruncated;
    if (!inFolderWritable)
    {
        if (check.mState == DatabaseFileState::kMissing || check.mState == DatabaseFileState::kEmpty)
            return endWith(Opening::Outcome::kUnavailable, "there is no preset database in the folder");
        if (fileDamaged || check.mState == DatabaseFileState::kUnreadable ||
            check.mState == DatabaseFileState::kNotAFile)
            return endWith(Opening::Outcome::kDamagedReadOnly, check.Describe());
        try
        {
            mDatabase.Open(DatabaseAccess::kReadOnly);
        }
        catch (const DatabaseError& error)
        {
            return openFailure(error);
        }
        std::string why;
        if (const Layout layout = ReadLayout(why); layout != Layout::kCurrent)
            return endWith(Opening::Outcome::kDamagedReadOnly,
                           layout == Layout::kOlder ? "its layout is older than this version reads" : why);
        opening.mOutcome = Opening::Outcome::kReadOnly;
        return opening;
    }

    const auto setAside = [&](const std::string& inWhy)
    {
        std::error_code error;
        opening.mSetAside = SetDatabaseFileAside(mDatabasePath, error);
        opening.mReason = inWhy;
        if (opening.mSetAside.empty())
            VLOG(kCategory, CLog::kError, "The preset database ", mDatabasePath, " cannot be used (", inWhy,
                 ") nor moved aside: ", error.message());
        else
            VLOG(kCategory, CLog::kWarning, "The preset database ", mDatabasePath, " cannot be used (", inWhy,
                 "): kept as ", opening.mSetAside, ", a new one is built from the preset files");
        return !opening.mSetAside.empty();
    };
    if (check.mState == DatabaseFileState::kUnreadable)
        return endWith(Opening::Outcome::kUnavailable, check.Describe());
    if (fileDamaged && !setAside(check.Describe()))
        return endWith(Opening::Outcome::kUnavailable, opening.mReason);
    if (check.mState == DatabaseFileState::kNotAFile)
    {
        // A folder in the file's place would be met at every start: out of the way, and a new file.
        const FolderInTheWay folder = ClearFolderInTheWay(mDatabasePath, mDatabasePath + ".invalid");
        if (!folder.IsCleared())
            return endWith(Opening::Outcome::kUnavailable,
                           check.Describe() + (folder.mError ? ": " + folder.mError.message() : std::string()));
        opening.mSetAside = folder.mAside;
        opening.mSetAsideFolder = !folder.mAside.empty();
        opening.mReason = check.Describe();
        VLOG(kCategory, CLog::kWarning, "The preset database ", mDatabasePath, " was a folder: ",
             folder.mAside.empty() ? std::string("an empty one, removed") : "kept as " + folder.mAside,
             "; a new database is built from the preset files");
    }

    // The file's pages are looked over by the first instance of the process that opens it: one that
    // another instance here serves already stays as it is.
    const bool firstHere = !DatabaseFilesGuard().IsOpenHere(mDatabasePath);
    Layout layout = Layout::kNew;
    for (int attempt = 0;; ++attempt)
    {
        try
        {
            mDatabase.Open(DatabaseAccess::kReadWrite);
        }
        catch (const DatabaseError& error)
        {
            return openFailure(error);
        }
        if (!mDatabase.IsLoaded())
            return endWith(Opening::Outcome::kUnavailable, "the database library cannot be loaded");
        std::string why;
        layout = ReadLayout(why);
        bool unusable = layout == Layout::kUnreadable || layout == Layout::kUnknown;
        if (!unusable && firstHere && layout != Layout::kNew && !mDatabase.IsReadOnly())
            unusable = FindsDamagedPages(why);
        if (!unusable)
            break;
        if (mDatabase.IsReadOnly())
            return endWith(Opening::Outcome::kDamagedReadOnly, why);
        if (mDatabase.GetTrouble() == DatabaseTrouble::kOutOfSpace)
            return endWith(Opening::Outcome::kNoSpace, why);
        // A layout that could not be read for want of the file's lock (or of the disk for a moment) is
        // no verdict on the file: it stays as it is for the next start.
        if (layout == Layout::kUnreadable && mDatabase.GetTrouble() != DatabaseTrouble::kDamaged)
            return endWith(Opening::Outcome::kUnavailable, why);
        mDatabase.Close();
        if (attempt > 0 || !setAside(why))
            return endWith(Opening::Outcome::kUnavailable, why);
    }
    if (mDatabase.IsReadOnly())
    {
        if (layout != Layout::kCurrent)
            return endWith(Opening::Outcome::kDamagedReadOnly, "its layout is older than this version reads");
        opening.mOutcome = Opening::Outcome::kReadOnly;
        return opening;
    }
    if (layout == Layout::kNew)
        CreateTables();
    else if (layout == Layout::kOlder && mDatabase.EmptyDatabase())
        CreateTables();
    opening.mLayoutMade = layout == Layout::kNew || layout == Layout::kOlder;
    if (opening.mLayoutMade)
    {
        // A layout whose creation did not commit leaves no database to fill.
        std::string why;
        if (ReadLayout(why) != Layout::kCurrent)
            return endWith(mDatabase.GetTrouble() == DatabaseTrouble::kOutOfSpace ? Opening::Outcome::kNoSpace
                                                                                  : Opening::Outcome::kUnavailable,
                           "its layout could not be made");
    }
    for (const std::string_view index : GetPresetBrowseIndexes())
        mDatabase.execute(index);
    ReadFeaturedUniqueness();
    ReadLikeCaseRule();
    WriteInstruments();
    if (mDatabase.GetTrouble() == DatabaseTrouble::kOutOfSpace)
        return endWith(Opening::Outcome::kNoSpace, "the disk is full");
    opening.mOutcome = opening.mSetAside.empty() ? Opening::Outcome::kReady : Opening::Outcome::kRebuilt;
    return opening;
}

void PresetBrowserModel::ResolveInstruments(const std::vector<std::string>& inInstrumentNames)
{
    mInstrumentKeys.clear();
    mInstrumentRows.clear();
    for (const std::string& name : inInstrumentNames)
    {
        uint32_t key = GetInstrumentKeyFromName(name);
        if (key == 0)
            key = FindInstrumentKeyByTableName(name);
        if (key == 0)
        {
            VLOG(kCategory, CLog::kNotice, "No valid instrument id found for instrument: ", name);
            continue;
        }
        const InstrumentInfo& info = GetInstrumentInfo(key);
        if (name.empty())
            VELMORA_THROW_FILE("ERROR: Instrument name is not defined");
        if (info.mVersion == 0)
            VELMORA_THROW_FILE("ERROR: Instrument major version will never be 0");
        mInstrumentRows.push_back({key, name});
        mInstrumentKeys.push_back(std::to_string(key));
    }
}

void PresetBrowserModel::WriteInstruments()
{
    if (mInstrumentRows.empty())
        return;
    VLOG(kCategory, CLog::kNotice, "Adding Instruments : ");
    for (const auto& [key, name] : mInstrumentRows)
    {
        const InstrumentInfo& info = GetInstrumentInfo(key);
        const std::string_view* overridden = FindInTable(InstrumentDisplayNames, key);
        const std::string displayName =
            overridden != nullptr ? std::string(*overridden) : GetInstrumentNameFromKey(key, false);
        mDatabase.execute("INSERT OR REPLACE INTO Instruments (key_id, name, display_name, version, category_id) "
                          "VALUES (?, ?, ?, ?, ?)",
                          {SqlValue(key), SqlValue(name), SqlValue(displayName),
                           SqlValue(std::to_string(info.mVersion)), SqlValue(info.mCategory)});
    }
    VLOG(kCategory, CLog::kNotice, "-> success");
}

void PresetBrowserModel::CreateTables()
{
    ScopedTransaction transaction(mDatabase);
    try
    {
        for (const PresetTableDefinition& table : GetPresetTables())
        {
            VLOG(kCategory, CLog::kNotice, "Creating table ", table.mLabel, " : ");
            mDatabase.execute(table.mCreate);
            // A full disk fails every table after the first: the transaction rolls back.
            if (mDatabase.GetTrouble() == DatabaseTrouble::kOutOfSpace)
                return;
            VLOG(kCategory, CLog::kNotice, "-> success");
        }
        for (const std::string_view index : GetPresetIndexes())
            mDatabase.execute(index);
        mDatabase.SetUserVersion(kPresetDatabaseVersion);
        if (!transaction.Commit())
            VLOG(kCategory, CLog::kError, "Tables not created correctly :(");
    }
    catch (const std::runtime_error&)
    {
        VLOG(kCategory, CLog::kNotice, "-> fail");
        throw;
    }
}

int32_t PresetBrowserModel::FindPresetRow(const PresetDataId& inId, int32_t inHintRow) const
{
    auto matches = [&](const ResultRow& inRow)
    { return inRow.mId.mName == inId.mName && inRow.mId.mBank == inId.mBank; };
    if (inHintRow >= 0 && static_cast<size_t>(inHintRow) < mResultRows.size() &&
        matches(mResultRows[static_cast<size_t>(inHintRow)]))
        return inHintRow;
    for (size_t row = 0; row < mResultRows.size(); ++row)
        if (matches(mResultRows[row]))
            return static_cast<int32_t>(row);
    return -1;
}

std::string PresetBrowserModel::BuildSortColumn(int32_t inCode, bool inDescending)
{
    const std::string direction = inDescending ? " DESC " : " ASC ";
    switch (inCode)
    {
    case kSortPresetName:
        return "LOWER(pi.name)" + direction;
    case kSortType:
        return "LOWER(t.name)" + direction + ", LOWER(st.name)" + direction;
    case kSortSoundDesigner:
        return "LOWER(sd.name)" + direction;
    case kSortInstrument:
        return "(CASE WHEN pi.instrument_key_part1 != 0 THEN LOWER(v1.name) ELSE (CASE WHEN pi.instrument_key_part2 != "
               "0 THEN LOWER(v2.name) ELSE LOWER(i.name) END) END)" +
               direction;
    case kSortPack:
    {
        // The preset player's factory presets sort as one pack named after that product.
        const std::string factoryPack = GetInstrumentNameFromKey(kPresetPlayerInstrumentKey, false) + " Factory";
        return "(CASE WHEN pi.quillbay_factory > 0 THEN LOWER('" + EscapeSqlString(factoryPack) +
               "') ELSE LOWER(p.name) END)" + direction;
    }
    case kSortFeatured:
        return "f.featured_idx DESC, LOWER(pi.name)" + direction;
    default:
        return {};
    }
}

std::string PresetBrowserModel::BuildOrderByClause(bool inFavoritesFirst, bool inFeatured, int32_t inPrimary,
                                                   bool inPrimaryDescending, int32_t inSecondary,
                                                   bool inSecondaryDescending, bool inSearch)
{
    if (inFeatured && inPrimary == kSortPresetName)
        inPrimary = kSortFeatured;
    const std::string primary = BuildSortColumn(inPrimary, inPrimaryDescending);
    if (primary.empty())
        return {};
    if (inFeatured && inSecondary == kSortPresetName)
        inSecondary = kSortFeatured;
    const std::string secondary = BuildSortColumn(inSecondary, inSecondaryDescending);
    if (secondary.empty())
        return " ORDER BY " + primary;

    std::string clause = " ORDER BY is_allowed.value DESC, ";
    if (inSearch)
        clause += " cast(search_found as text) ASC, ";
    if (inFavoritesFirst)
        clause += " favorite DESC, ";
    return clause + primary + ", " + secondary;
}

SqlClause PresetBrowserModel::BuildSearchCondition(std::string_view inSearchText)
{
    if (inSearchText.empty())
        return {};
    // Bound, so a quote is a plain character; only ASCII letters are lowered, as SQL's LOWER does.
    std::string pattern = "%" + ToLowerCopy(inSearchText) + "%";
    return {", CASE WHEN LOWER(pi.name) LIKE ? THEN 1 WHEN LOWER(pi.comment) LIKE ? THEN 2 END search_found ",
            {SqlValue(pattern), SqlValue(std::move(pattern))}};
}

SqlClause PresetBrowserModel::BuildSearchColumn(std::string_view inSearchText) const
{
    SqlClause column = BuildSearchCondition(inSearchText);
    if (!column.empty() && mLikeIgnoresLoweredCase.load(std::memory_order_acquire))
        column.mText = ", CASE WHEN CAST(pi.name AS TEXT) LIKE ? THEN 1 WHEN CAST(pi.comment AS TEXT) LIKE ? THEN 2 "
                       "END search_found ";
    return column;
}

void PresetBrowserModel::ReadLikeCaseRule()
{
    // An ICU build lowers and folds other letters too, each in its own way: an A umlaut tells.
    const std::string capital = "\xC3\x84";
    const std::string small = "\xC3\xA4";
    const SqlValue values[] = {SqlValue(capital + "A"), SqlValue(capital + "a"), SqlValue(capital), SqlValue(small)};
    uint64_t asciiOnly = 0;
    mDatabase.execute("SELECT lower(?) = ? AND NOT (? LIKE ?) AND 'A' LIKE 'a' AND 'a' LIKE 'A'", values,
                      ReadSingleNumber, &asciiOnly);
    mLikeIgnoresLoweredCase.store(asciiOnly != 0, std::memory_order_release);
}

void PresetBrowserModel::ReadFeaturedUniqueness()
{
    uint64_t unique = 0;
    mDatabase.execute("SELECT count(*) FROM pragma_index_list('Featured') l WHERE l.\"unique\" = 1 AND l.partial = 0 "
                      "AND NOT EXISTS (SELECT 1 FROM pragma_index_info(l.name) c WHERE c.name IS NULL OR c.name NOT IN "
                      "('preset_key', 'instrument_key', 'featured_idx'))",
                      ReadSingleNumber, &unique);
    mDistinctFeaturedRows.store(unique != 0, std::memory_order_release);
}

SqlClause BuildSearchSelectHead(std::string_view inSearchText)
{
    SqlClause head = PresetBrowserModel::BuildSearchCondition(inSearchText);
    head.mText = std::string(kSelectDistinctPresetResults) + head.mText + std::string(kFromPresets);
    return head;
}

void AppendWhereOrAnd(std::ostream& ioStream, std::string_view inCondition)
{
    if (inCondition.empty())
        return;
    const bool started = ioStream.fail() || ioStream.tellp() != std::streampos(0);
    ioStream << (started ? " AND " : " WHERE ") << inCondition;
}

} // namespace Velmora::JuceVelmoraLib
