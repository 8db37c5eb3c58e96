// The browser's result list: the query built from the browse settings, the filters and the search
// text, and the selection of a result row by path.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserPending.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kLogCategory = "database";
constexpr int kMultiPartInstrumentKey = 26; // its presets count only in multi-part mode

// The key as a number; nothing for a text that is not a whole decimal number, which is never pasted.
std::optional<int> ParseInstrumentKey(const std::string& inKey)
{
    int value = 0;
    const auto [end, error] = std::from_chars(inKey.data(), inKey.data() + inKey.size(), value);
    if (error != std::errc() || end != inKey.data() + inKey.size() || inKey.empty())
        return std::nullopt;
    return value;
}

int ParseColumn(const char* inText)
{
    int value = 0;
    if (inText != nullptr)
        std::from_chars(inText, inText + std::char_traits<char>::length(inText), value);
    return value;
}

int ReadInstrumentTriple(void* ioSet, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns >= 3)
        static_cast<std::set<PresetBrowserController::InstrumentTriple>*>(ioSet)->insert(
            {ParseColumn(inTexts[0]), ParseColumn(inTexts[1]), ParseColumn(inTexts[2])});
    return 0;
}

struct FilteringGuard
{
    bool& mFlag;
    ~FilteringGuard() { mFlag = false; }
};

} // namespace

std::string PresetBrowserController::GetVisibilityCondition(bool /*inBaseOnly*/)
{
    return std::string(kVisiblePresetCondition);
}

std::pair<std::string, std::string> PresetBrowserController::BuildInstrumentScope(
    const std::vector<std::string>& inKeys, bool inSkipSuperseded)
{
    const std::pair<std::string, std::string> everything{std::string(), "(0=0)"};
    std::string anyList;
    std::string multiList;
    size_t kept = 0;
    int single = 0;
    for (const std::string& text : inKeys)
    {
        const std::optional<int> key = ParseInstrumentKey(text);
        if (!key)
        {
            VLOG(kLogCategory, CLog::kError, "Instrument key is not a number: ", text);
            continue;
        }
        if (inSkipSuperseded && *key >= 0 && GetInstrumentSuccessor(static_cast<uint32_t>(*key)) != 0)
            continue;
        std::string& list = *key == kMultiPartInstrumentKey ? multiList : anyList;
        list += (list.empty() ? "" : "),(") + std::to_string(*key);
        single = *key;
        ++kept;
    }
    if (kept == 0)
        return everything;
    if (inKeys.size() == 1)
    {
        if (single == kMultiPartInstrumentKey)
            return {std::string(), "(pi.mode=1 AND pi.instrument_key=" + std::to_string(single) + ")"};
        return {std::string(), "(pi.instrument_key=" + std::to_string(single) + ")"};
    }

    std::string prefix;
    std::string condition = "((";
    if (!anyList.empty())
    {
        prefix = "WITH insts_any AS (VALUES (" + anyList + ")) ";
        condition += " (pi.instrument_key IN insts_any) ";
    }
    if (!multiList.empty())
    {
        prefix += (prefix.empty() ? "WITH " : ", ") + std::string("insts_multi AS (VALUES (") + multiList + ")) ";
        if (condition.size() > 2)
            condition += "OR";
        condition += " (pi.mode=1 AND pi.instrument_key IN insts_multi) ";
    }
    condition += "))";
    return {std::move(prefix), std::move(condition)};
}

void PresetBrowserController::BuildFilterClauses(const std::string& inSearchText, std::ostringstream& ioConditions,
                                                 FilterClauses& outClauses, bool inBaseOnly)
{
    outClauses.mSearchClause.clear();
    if (inBaseOnly)
    {
        outClauses.mTypeClause.clear();
    }
    else
    {
        mCharacteristicsFilter.BuildSelectionCondition(" AND ", outClauses.mCharacteristicsClause,
                                                       outClauses.mExtraJoins);
        const std::pair<SmartFilledController*, std::string*> keyed[] = {
            {&mBanksFilter, &outClauses.mBankClause},
            {&mTypesFilter, &outClauses.mTypeClause},
            {&mVariationsFilter, &outClauses.mVariationClause},
            {&mArtistsFilter, &outClauses.mArtistClause},
            {&mDesignersFilter, &outClauses.mDesignerClause}};
        for (const auto& [controller, clause] : keyed)
        {
            // Their conditions are keys read back as numbers: nothing to bind.
            SqlClause condition;
            controller->BuildSelectionCondition(" OR ", condition, outClauses.mExtraJoins);
            *clause = std::move(condition.mText);
        }
    }

    auto [prefix, condition] =
        BuildInstrumentScope(mModel ? mModel->mInstrumentKeys : std::vector<std::string>(), true);
    outClauses.mWithPrefix = std::move(prefix);
    outClauses.mInstrumentCondition = std::move(condition);
    outClauses.mExtraJoins += kJoinAllowedFlag;
    if (!inSearchText.empty())
        outClauses.mSearchClause = " search_found ";

    AppendWhereOrAnd(ioConditions, GetVisibilityCondition(inBaseOnly));
    const int32_t scope = mModel ? mModel->mBrowsing.mBrowseMode : kBrowseAll;
    if (!inBaseOnly)
    {
        switch (scope)
        {
        case kBrowseLiked:
            AppendWhereOrAnd(ioConditions, " (pi.favorite = 1) ");
            break;
        case kBrowseTag:
            // Bound: a tag name is the user's text.
            AppendWhereOrAnd(ioConditions, " (tags.name = ?) ");
            outClauses.mConditionValues.emplace_back(GetCurrentTagName());
            break;
        case kBrowseUserBanks:
            AppendWhereOrAnd(ioConditions, " (p.factory = 0) ");
            break;
        default:
            break;
        }
    }
    if (mHasVariationKey)
        AppendWhereOrAnd(ioConditions, "pi.instrument_variation_key_id = " + std::to_string(mVariationKey));
    if (!inBaseOnly && scope == kBrowseTag)
        outClauses.mExtraJoins += kJoinTags;
    ExtendFilterClauses(ioConditions, outClauses.mInstrumentCondition, outClauses.mVariationClause);
}

void PresetBrowserController::filterPresetList(bool inRunQuery, bool inReselectCurrent)
{
    if (mIsFiltering)
        return;
    mIsFiltering = true;
    FilteringGuard guard{mIsFiltering};
    const bool severalSelected = mModel && mModel->mSelectedRows.size() > 1;
    if (inRunQuery && mModel && !RunFilterQuery(inReselectCurrent, severalSelected))
    {
        // The view shows the list emptied; it reloads once the rows are all in.
        RefreshBrowserView();
        return;
    }
    ReloadResultView(inReselectCurrent, severalSelected);
}

uint64_t PresetBrowserController::LargestPresetKey()
{
    // The largest key stands for the library's size: one step down the table's tree, whatever its size.
    uint64_t largest = 0;
    if (mModel)
        mModel->GetDatabase().execute("SELECT max(key_id) FROM Preset_Id", ReadSingleNumber, &largest);
    return largest;
}

bool PresetBrowserController::UsesQueryWorker()
{
    return LargestPresetKey() >= static_cast<uint64_t>(kWorkerLibrarySize);
}

BrowserQueryWorker& PresetBrowserController::QueryWorker()
{
    if (mQueryWorker == nullptr)
        mQueryWorker = std::make_unique<BrowserQueryWorker>(mModel->GetDatabase());
    return *mQueryWorker;
}

BrowserDisposal& PresetBrowserController::Disposal()
{
    if (mDisposal == nullptr)
        mDisposal = std::make_unique<BrowserDisposal>();
    return *mDisposal;
}

void PresetBrowserController::CancelPendingFilter()
{
    CancelPending(mPendingFilter);
}

int32_t PresetBrowserController::RunBrowserQuery(const SqlClause& inQuery, RowCallback inCallback, void* ioContext)
{
    if (mPrefetched != nullptr)
        if (const std::optional<int32_t> replayed = mPrefetched->Replay(inQuery, inCallback, ioContext))
            return *replayed;
    return mModel ? mModel->GetDatabase().execute(inQuery, inCallback, ioContext) : 0;
}

namespace {

// The worker's reader of result rows: whole rows go to the message thread in batches, so that it
// never waits on the worker for long.
constexpr size_t kStreamedBatch = 256;

struct StreamedRows
{
    static constexpr size_t kBatch = kStreamedBatch;
    PresetBrowserController::PendingFilter& mPending;
    const BrowserQueryWorker::Job& mJob;
    std::vector<ResultRow> mBatch;
    // The address of the room the model's list reserved for the rows, which the message thread
    // fills in their order, and how many went before these. Only an address: a list replaced
    // meanwhile has let go of it, and mapping its pages changes nothing there.
    uintptr_t mRoom = 0;
    size_t mRoomRows = 0;
    size_t mHanded = 0;

    void Hand()
    {
        // A list's first write to each page of its room cost the message thread more than the rest
        // of its taking of the rows (0.6 s of a million): the worker has them mapped beforehand.
        if (mRoom != 0 && mHanded < mRoomRows)
            MapRoomForWriting(reinterpret_cast<const void*>(mRoom + mHanded * sizeof(ResultRow)),
                              std::min(mBatch.size(), mRoomRows - mHanded) * sizeof(ResultRow));
        mHanded += mBatch.size();
        {
            // Where the message thread took all before, the batch goes over whole.
            std::lock_guard lock(mPending.mMutex);
            if (mPending.mArrived.empty())
                mPending.mArrived.swap(mBatch);
            else
                std::move(mBatch.begin(), mBatch.end(), std::back_inserter(mPending.mArrived));
        }
        mBatch.clear();
        mBatch.reserve(kBatch);
    }
    static int Read(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
    {
        auto& self = *static_cast<StreamedRows*>(ioContext);
        if (self.mJob.IsCancelled())
            return 1;
        // Read in place: a row moved in and its shell let go cost a tenth of the reading.
        if (!PresetBrowserModel::ReadResultRowValues(self.mBatch.emplace_back(), inColumns, inTexts))
            self.mBatch.pop_back();
        if (self.mBatch.size() >= kBatch)
            self.Hand();
        return 0;
    }
};

} // namespace

size_t PresetBrowserController::TakeArrivedRows(PendingFilter& ioPending,
                                                std::optional<std::chrono::steady_clock::duration> inBudget)
{
    PresetBrowserModel& model = *mModel;
    std::vector<ResultRow>& taking = ioPending.mTaking;
    const auto start = std::chrono::steady_clock::now();
    size_t taken = 0;
    for (;;)
    {
        if (ioPending.mTakingNext == taking.size())
        {
            // What was taken is left as empty shells; their room goes back to the worker for the rows
            // to come, and the rows that came meanwhile are taken next.
            taking.clear();
            ioPending.mTakingNext = 0;
            std::lock_guard lock(ioPending.mMutex);
            taking.swap(ioPending.mArrived);
            if (taking.empty())
                return taken;
        }
        for (; ioPending.mTakingNext < taking.size(); ++ioPending.mTakingNext, ++taken)
        {
            // A tick's share is bounded: what is left waits for the next one, where it is.
            if (inBudget && taken % kStreamedBatch == 0 && taken > 0 &&
                std::chrono::steady_clock::now() - start > *inBudget)
                return taken;
            ResultRow& row = taking[ioPending.mTakingNext];
            if (!row.mAllowed)
                model.mListedPresetPaths.push_back(row.mFilePath);
            model.mResultRows.push_back(std::move(row));
        }
    }
}

bool PresetBrowserController::HasArrivedRows(PendingFilter& ioPending)
{
    if (ioPending.mTakingNext < ioPending.mTaking.size())
        return true;
    std::lock_guard lock(ioPending.mMutex);
    return !ioPending.mArrived.empty();
}

void PresetBrowserController::OnQueryResultsTimer()
{
    if (mPendingFilter != nullptr && !mIsFiltering)
    {
        mIsFiltering = true;
        FilteringGuard guard{mIsFiltering};
        const bool done = mPendingFilter->mJob->IsDone();
        const size_t taken = TakeArrivedRows(*mPendingFilter, mQueryTickBudget);
        if (done && !HasArrivedRows(*mPendingFilter))
        {
            std::shared_ptr<PendingFilter> pending = std::move(mPendingFilter);
            CompleteFilterQuery(pending->mQuery, &pending->mTail);
            ReloadResultView(pending->mReselectCurrent, pending->mSelectionChanged);
            // What is left of it goes on a thread of its own, as an old list does: the shells of the
            // rows last taken, as many as came in one go, took 10 ms to free at a million presets.
            Disposal().Dispose(std::move(pending));
        }
        // A shuffled list shows once it is whole, in its final order.
        else if (taken > 0 && !mShuffleResults)
            RefreshBrowserView();
    }
    if (mPendingItems != nullptr && mPendingItems->mJob->IsDone())
    {
        const std::shared_ptr<PendingItems> pending = std::move(mPendingItems);
        ApplyItemUpdates(*pending, true);
    }
    if (!HasPendingQueries())
        DriveTimer(kQueryResultsTimer, 0);
}

void PresetBrowserController::AppendFilterClauses(std::ostream& ioWhere, std::vector<SqlValue>& ioValues,
                                                  const FilterClauses& inClauses, unsigned inParts)
{
    const std::pair<FilterClausePart, const std::string*> parts[] = {
        {kBankPart, &inClauses.mBankClause},
        {kTypePart, &inClauses.mTypeClause},
        {kCharacteristicsPart, &inClauses.mCharacteristicsClause.mText},
        {kInstrumentPart, &inClauses.mInstrumentCondition},
        {kVariationPart, &inClauses.mVariationClause},
        {kArtistPart, &inClauses.mArtistClause},
        {kDesignerPart, &inClauses.mDesignerClause},
        {kSearchPart, &inClauses.mSearchClause}};
    for (const auto& [part, clause] : parts)
    {
        if ((inParts & part) == 0)
            continue;
        AppendWhereOrAnd(ioWhere, *clause);
        if (part == kCharacteristicsPart)
            ioValues.insert(ioValues.end(), inClauses.mCharacteristicsClause.mValues.begin(),
                            inClauses.mCharacteristicsClause.mValues.end());
    }
}

PresetBrowserController::FilterQuery PresetBrowserController::BuildFilterQuery()
{
    FilterQuery built;
    if (!mModel)
        return built;
    const BrowsingSettings& browsing = mModel->mBrowsing;
    const std::string& searchText = mModel->mSearchText;

    std::ostringstream conditions;
    FilterClauses clauses;
    BuildFilterClauses(searchText, conditions, clauses, false);

    std::ostringstream where;
    where << conditions.str();
    std::vector<SqlValue> whereValues = clauses.mConditionValues;
    AppendFilterClauses(where, whereValues, clauses, kEveryPart);
    // Each selected characteristic joins one row per preset: only presets carrying all of them pass.
    if (const size_t selected = mCharacteristicsFilter.GetSelection().size();
        mCharacteristicsFilter.mEnabled && selected > 0)
        where << " GROUP BY pi.key_id HAVING COUNT(pi.key_id) = " << selected << " ";
    if (mHasVariationKey)
        AppendWhereOrAnd(where, " pi.instrument_variation_key_id = " + std::to_string(mVariationKey));

    const SqlClause searchColumn = PresetBrowserModel::BuildSearchCondition(searchText);
    const std::string joins =
        std::string(kPresetResultJoins) + std::to_string(mProductInstrumentKey) + clauses.mExtraJoins;
    // Without the tags' or the characteristics' joins every join finds one row at most, the featured
    // rows of a preset differing in their index: the rows are distinct as they come, and comparing
    // each with the one before took a fifth of the statement at a million presets.
    const bool distinctRows = clauses.mExtraJoins == kJoinAllowedFlag && mModel->HasDistinctFeaturedRows();
    built.mResults.mText =
        clauses.mWithPrefix + std::string(distinctRows ? kSelectPresetResults : kSelectDistinctPresetResults) +
        searchColumn.mText + std::string(kFromPresets) + joins + where.str() +
        PresetBrowserModel::BuildOrderByClause(browsing.mFavoritesFirst, browsing.mFeaturedFirst, browsing.mPrimarySort,
                                               browsing.mPrimaryDescending, browsing.mSecondarySort,
                                               browsing.mSecondaryDescending, !searchText.empty());
    built.mResults.mValues = searchColumn.mValues;
    built.mResults.mValues.insert(built.mResults.mValues.end(), whereValues.begin(), whereValues.end());
    built.mWhere = {where.str(), whereValues};

    // The instruments under every filter but the instrument, artist and designer ones. DISTINCT
    // changes no triple, it only spares the transfer of one row per preset.
    std::ostringstream instrumentWhere;
    instrumentWhere << conditions.str();
    std::vector<SqlValue> instrumentValues = clauses.mConditionValues;
    AppendFilterClauses(instrumentWhere, instrumentValues, clauses,
                        kBankPart | kTypePart | kCharacteristicsPart | kVariationPart | kSearchPart);
    built.mInstruments.mText = clauses.mWithPrefix + "SELECT DISTINCT" +
                               std::string(kSelectPresetInstruments.substr(6)) + searchColumn.mText +
                               std::string(kFromPresets) + joins + instrumentWhere.str();
    built.mInstruments.mValues = searchColumn.mValues;
    built.mInstruments.mValues.insert(built.mInstruments.mValues.end(), instrumentValues.begin(),
                                      instrumentValues.end());
    // The same triples from the presets' variation and part keys, each kept when one of its presets
    // passes. The keys come by skipping through their index from one value to the next, a few steps
    // each, where reading it whole takes millions at a million presets. Each variation's part keys
    // end on a missing (NULL) one, which is a key of its own and whose presets the check finds, or not,
    // through the same index.
    constexpr unsigned kInstrumentParts = kBankPart | kTypePart | kCharacteristicsPart | kVariationPart;
    static const std::string kDistinctVariationParts =
        "WITH RECURSIVE nmv1(v) AS (SELECT min(instrument_variation_key_id) FROM Preset_Id UNION ALL SELECT (SELECT "
        "min(instrument_variation_key_id) FROM Preset_Id WHERE instrument_variation_key_id > nmv1.v) FROM nmv1 WHERE "
        "nmv1.v IS NOT NULL), "
        "nmp1(v, p1) AS (SELECT v, (SELECT min(instrument_key_part1) FROM Preset_Id WHERE "
        "instrument_variation_key_id = nmv1.v) FROM nmv1 WHERE nmv1.v IS NOT NULL UNION ALL SELECT v, (SELECT "
        "min(instrument_key_part1) FROM Preset_Id WHERE instrument_variation_key_id = nmp1.v AND "
        "instrument_key_part1 > nmp1.p1) FROM nmp1 WHERE nmp1.p1 IS NOT NULL), "
        "nmp2(v, p1, p2) AS (SELECT v, p1, (SELECT min(instrument_key_part2) FROM Preset_Id WHERE "
        "instrument_variation_key_id = nmp1.v AND instrument_key_part1 IS nmp1.p1) FROM nmp1 UNION ALL SELECT v, p1, "
        "(SELECT min(instrument_key_part2) FROM Preset_Id WHERE instrument_variation_key_id = nmp2.v AND "
        "instrument_key_part1 IS nmp2.p1 AND instrument_key_part2 > nmp2.p2) FROM nmp2 WHERE nmp2.p2 IS NOT NULL) "
        "SELECT v AS variation, p1 AS part1, p2 AS part2 FROM nmp2";
    if (!NarrowsPresets(clauses, kInstrumentParts))
        built.mInstrumentsLookup =
            SqlClause{clauses.mWithPrefix + "SELECT DISTINCT nmv.instrument_id, nmc.part1, nmc.part2 FROM (" +
                          kDistinctVariationParts +
                          ") nmc JOIN Variations nmv ON nmv.key_id = nmc.variation WHERE EXISTS (SELECT 1" +
                          searchColumn.mText + std::string(kFromPresets) + joins + instrumentWhere.str() +
                          (instrumentWhere.str().empty() ? " WHERE " : " AND ") +
                          "pi.instrument_variation_key_id = nmc.variation AND pi.instrument_key_part1 IS nmc.part1 AND "
                          "pi.instrument_key_part2 IS nmc.part2)",
                      built.mInstruments.mValues};
    return built;
}

bool PresetBrowserController::RunFilterQuery(bool inReselectCurrent, bool inSelectionChanged)
{
    PresetBrowserModel& model = *mModel;
    // With the store page open, the list is built over all presets in the plain order; the user's
    // settings come back once the list and its counts are read.
    struct StoreSettings
    {
        PresetBrowserModel& mModel;
        std::optional<BrowsingSettings> mSaved;
        std::string mSearchText;
        ~StoreSettings()
        {
            if (mSaved)
            {
                mModel.mBrowsing = *mSaved;
                mModel.mSearchText = mSearchText;
            }
        }
    } store{model, std::nullopt, {}};
    if (const PresetBrowserController* holder =
            mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
        holder != nullptr && holder->IsStorePageOpen())
    {
        store.mSaved = model.mBrowsing;
        store.mSearchText = model.mSearchText;
        model.mBrowsing.mBrowseMode = kBrowseAll;
        model.mBrowsing.mFavoritesFirst = false;
        model.mBrowsing.mFeaturedFirst = false;
    }
    CTiming timing("Time to filterPresetList", "timing", CLog::kInfo, true);
    FilterQuery query = BuildFilterQuery();
    VLOG(kLogCategory, CLog::kDebug, "[Filter Query] ", query.mResults.Render());

    // A newer list replaces one still coming in.
    CancelPendingFilter();
    // The lists start empty with the room the old ones had, as clearing them would leave it: a list
    // that grows to 100,000 rows a push at a time would move its rows again and again. One that
    // streams in from the worker gets room for every preset of the library (no more rows can come):
    // growing at a tick would move all the rows in so far at once, hundreds of milliseconds of the
    // message thread at a million presets. Room not written to takes no memory.
    const uint64_t largestKey = LargestPresetKey();
    const bool worker = largestKey >= static_cast<uint64_t>(kWorkerLibrarySize);
    std::vector<ResultRow> oldRows;
    std::vector<std::string> oldPaths;
    oldRows.swap(model.mResultRows);
    oldPaths.swap(model.mListedPresetPaths);
    model.mResultRows.reserve(
        worker ? std::max<size_t>(oldRows.capacity(), std::min<uint64_t>(largestKey, kMostReservedRows))
               : oldRows.capacity());
    model.mListedPresetPaths.reserve(oldPaths.capacity());
    model.mPendingRow = -1;
    if (!worker)
    {
        model.GetDatabase().execute(query.mResults, PresetBrowserModel::ReadResultRow, &model);
        CompleteFilterQuery(query, nullptr);
        return true;
    }

    auto pending = std::make_shared<PendingFilter>();
    pending->mReselectCurrent = inReselectCurrent;
    pending->mSelectionChanged = inSelectionChanged;
    // The names statements read the WHERE part of this list.
    mLastWhereClause = query.mWhere;
    struct TailStatement
    {
        SqlClause mPlain;
        std::optional<SqlClause> mLookup;
    };
    std::vector<TailStatement> tail;
    ForEachMatchingNamesQuery(
        [&](SmartFilledController&, const SqlClause& inQuery, const std::optional<SqlClause>& inLookup) {
            tail.push_back({inQuery, inLookup});
        });
    tail.push_back({query.mInstruments, query.mInstrumentsLookup});
    pending->mQuery = std::move(query);
    // The old list goes on a thread of its own: freeing 100,000 rows would hold the message thread
    // for several milliseconds, and a million of them the worker, before the new query, for hundreds.
    if (!oldRows.empty())
        Disposal().Dispose(std::move(oldRows));
    if (!oldPaths.empty())
        Disposal().Dispose(std::move(oldPaths));
    // The worker holds the record only while it runs: a cancelled record goes once the worker let go.
    pending->mJob = QueryWorker().Submit(
        [weak = std::weak_ptr<PendingFilter>(pending), results = pending->mQuery.mResults, tail = std::move(tail),
         room = reinterpret_cast<uintptr_t>(model.mResultRows.data()),
         roomRows = model.mResultRows.capacity()](Database& ioDatabase, const BrowserQueryWorker::Job& inJob)
        {
            const std::shared_ptr<PendingFilter> target = weak.lock();
            if (target == nullptr)
                return;
            StreamedRows rows{*target, inJob, {}, room, roomRows};
            rows.mBatch.reserve(StreamedRows::kBatch);
            ioDatabase.execute(results, &StreamedRows::Read, &rows);
            rows.Hand();
            for (const TailStatement& statement : tail)
            {
                if (inJob.IsCancelled())
                    return;
                if (statement.mLookup && (target->mTail.FetchWithin(ioDatabase, *statement.mLookup, kLookupMostSteps) ||
                                          inJob.IsCancelled()))
                    continue;
                target->mTail.Fetch(ioDatabase, statement.mPlain);
            }
        });
    if (pending->mJob->WaitFor(mQueryWait))
    {
        TakeArrivedRows(*pending, std::nullopt);
        CompleteFilterQuery(pending->mQuery, &pending->mTail);
        return true;
    }
    mPendingFilter = std::move(pending);
    DriveTimer(kQueryResultsTimer, kQueryResultsIntervalMs);
    return false;
}

void PresetBrowserController::CompleteFilterQuery(FilterQuery& ioQuery, const PrefetchedRows* inPrefetched)
{
    PresetBrowserModel& model = *mModel;
    if (mShuffleResults)
    {
        auto& rows = model.mResultRows;
        for (size_t i = 0; i + 1 < rows.size(); ++i)
        {
            std::uniform_int_distribution<size_t> draw(0, rows.size() - 1 - i);
            if (const size_t step = draw(model.mShuffle); step != 0)
                std::swap(rows[i], rows[i + step]);
        }
    }

    mLastWhereClause = ioQuery.mWhere;
    BindLoadedPresetIfNoneCurrent();
    struct PrefetchScope
    {
        const PrefetchedRows*& mSlot;
        ~PrefetchScope() { mSlot = nullptr; }
    } prefetch{mPrefetched};
    mPrefetched = inPrefetched;
    UpdateSmartFilledMatchingNames();
    std::set<InstrumentTriple> found;
    RunLookupOrStatement(ioQuery.mInstruments, ioQuery.mInstrumentsLookup, ReadInstrumentTriple, &found);
    OnResultInstrumentsListed(found);
}

void PresetBrowserController::BindLoadedPresetIfNoneCurrent()
{
    // The preset an instance starts with is loaded before the database has listed a row, and from
    // its name rather than a file, so its report found none; once a list holds it, it is current,
    // and stepping goes to its neighbours. Without a path it is found as stepping finds presets.
    PresetBrowserModel& model = *mModel;
    if (!model.mCurrentPreset.mName.empty() || mPresetManager == nullptr)
        return;
    const PresetDataId& loaded = mPresetManager->mCurrentPresetId;
    if (loaded.mName.empty() || loaded.GetPlaylistPreset() != 0)
        return;
    const std::string path = GetCanonicalPath(mPresetManager->mCurrentPresetFilePath, false);
    const auto& rows = model.mResultRows;
    for (size_t row = 0; row < rows.size(); ++row)
    {
        const ResultRow& result = rows[row];
        const bool same = path.empty() ? result.mId.mName == loaded.mName && result.mId.mBank == loaded.mBank &&
                                             result.mId.mFactory == loaded.mFactory
                                       : result.mFilePath == path;
        if (same && !result.mFilePath.empty())
        {
            model.SetCurrentPreset(loaded, result.mFilePath, static_cast<int32_t>(row));
            return;
        }
    }
}

bool PresetBrowserController::SelectResultByPath(const std::string& inPath)
{
    if (mModel)
    {
        const auto& rows = mModel->mResultRows;
        for (size_t row = 0; row < rows.size(); ++row)
        {
            if (rows[row].mFilePath != inPath)
                continue;
            mModel->SetCurrentPreset(rows[row].mId, rows[row].mFilePath, static_cast<int32_t>(row));
            SelectResultRow(static_cast<int32_t>(row));
            return true;
        }
    }
    ResetCurrentPreset();
    return false;
}

void PresetBrowserController::ResetCurrentPreset()
{
    if (mModel)
        mModel->SetCurrentPreset(PresetDataId(), std::string(), -1);
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->RefreshResultCounts();
}

} // namespace Velmora::JuceVelmoraLib
