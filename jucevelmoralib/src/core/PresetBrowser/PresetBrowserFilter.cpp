// The browser's result list: the query built from the browse settings, the filters and the search
// text, and the selection of a result row by path.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueries.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserPending.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"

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
    return WholeNumber<int>::Value(inKey);
}

// A column as atoi reads it; NULL gives 0.
int ParseColumn(const char* inText)
{
    return inText != nullptr ? CNumber<int>::Ato(inText) : 0;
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
    const int32_t scope = mModel ? mModel->mBrowsing.mBrowseScope : kBrowseAll;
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
        ReloadBrowserPanel(inReselectCurrent, false);
        return;
    }
    ReloadResultView(inReselectCurrent, severalSelected);
}

int32_t PresetBrowserController::RunBrowserQuery(const SqlClause& inQuery, RowCallback inCallback, void* ioContext)
{
    return mQueries->Run(inQuery, inCallback, ioContext);
}

bool PresetBrowserController::HasPendingQueries() const noexcept
{
    return mQueries->HasPending();
}

void PresetBrowserController::OnQueryResultsTimer()
{
    std::shared_ptr<PendingFilter>& pendingList = mQueries->PendingList();
    if (pendingList != nullptr && !mIsFiltering)
    {
        mIsFiltering = true;
        FilteringGuard guard{mIsFiltering};
        const bool done = pendingList->mJob->IsDone();
        const size_t taken = mQueries->TakeArrivedRows(*pendingList, mQueryTickBudget);
        if (done && !BrowserQueries::HasArrivedRows(*pendingList))
        {
            std::shared_ptr<PendingFilter> pending = std::move(pendingList);
            CompleteFilterQuery(pending->mQuery, &pending->mTail);
            ReloadResultView(pending->mReselectCurrent, pending->mSelectionChanged);
            // What is left of it goes on a thread of its own, as an old list does: the shells of the
            // rows last taken, as many as came in one go, took 10 ms to free at a million presets.
            mQueries->Disposal().Dispose(std::move(pending));
        }
        // A shuffled list shows once it is whole, in its final order.
        else if (taken > 0 && !mShuffleResults)
            ReloadBrowserPanel(pendingList->mReselectCurrent, false);
    }
    if (std::shared_ptr<PendingItems>& pendingPass = mQueries->PendingPass();
        pendingPass != nullptr && pendingPass->mJob->IsDone())
    {
        const std::shared_ptr<PendingItems> pending = std::move(pendingPass);
        ApplyItemUpdates(*pending, true);
    }
    if (!HasPendingQueries())
        DriveTimer(kQueryResultsTimer, 0);
}

void PresetBrowserController::AppendFilterClauses(std::ostream& ioWhere, std::vector<SqlValue>& ioValues,
                                                  const FilterClauses& inClauses, unsigned inParts)
{
    BrowserQueries::AppendClauses(ioWhere, ioValues, inClauses, inParts);
}

PresetBrowserController::FilterQuery PresetBrowserController::BuildFilterQuery()
{
    return mQueries->BuildResultQuery();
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
        model.mBrowsing.mBrowseScope = kBrowseAll;
        model.mBrowsing.mFavoritesFirst = false;
        model.mBrowsing.mFeaturedFirst = false;
    }
    CTiming timing("Time to filterPresetList", "timing", CLog::kInfo, true);
    FilterQuery query = BuildFilterQuery();
    VLOG(kLogCategory, CLog::kDebug, "[Filter Query] ", query.mResults.Render());

    // A newer list replaces one still coming in.
    mQueries->CancelList();
    // The lists start empty with the room the old ones had, as clearing them would leave it: a list
    // that grows to 100,000 rows a push at a time would move its rows again and again. One that
    // streams in from the worker gets room for every preset of the library (no more rows can come):
    // growing at a tick would move all the rows in so far at once, hundreds of milliseconds of the
    // message thread at a million presets. Room not written to takes no memory.
    const uint64_t largestKey = mQueries->LargestPresetKey();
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
        mQueries->Disposal().Dispose(std::move(oldRows));
    if (!oldPaths.empty())
        mQueries->Disposal().Dispose(std::move(oldPaths));
    // The worker holds the record only while it runs: a cancelled record goes once the worker let go.
    pending->mJob = mQueries->Worker().Submit(
        [weak = std::weak_ptr<PendingFilter>(pending), results = pending->mQuery.mResults, tail = std::move(tail),
         folder = std::string_view(model.mPresetsFolder), room = reinterpret_cast<uintptr_t>(model.mResultRows.data()),
         roomRows = model.mResultRows.capacity()](Database& ioDatabase, const BrowserQueryWorker::Job& inJob)
        {
            const std::shared_ptr<PendingFilter> target = weak.lock();
            if (target == nullptr)
                return;
            BrowserQueries::StreamRows(ioDatabase, results, folder, *target, inJob, room, roomRows);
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
        mQueries->TakeArrivedRows(*pending, std::nullopt);
        CompleteFilterQuery(pending->mQuery, &pending->mTail);
        return true;
    }
    mQueries->PendingList() = std::move(pending);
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
    mSelection.BindLoadedPresetIfNoneCurrent();
    const BrowserQueries::Replay replay = mQueries->Replaying(inPrefetched);
    UpdateSmartFilledMatchingNames();
    std::set<InstrumentTriple> found;
    RunLookupOrStatement(ioQuery.mInstruments, ioQuery.mInstrumentsLookup, ReadInstrumentTriple, &found);
    OnResultInstrumentsListed(found);
}

bool PresetBrowserController::SelectResultByPath(const std::string& inPath)
{
    return mSelection.SelectResultByPath(inPath);
}

void PresetBrowserController::ResetCurrentPreset()
{
    if (mModel)
        mModel->SetCurrentPreset(PresetDataId(), std::string(), -1);
    mViewSide.RefreshResultCounts();
}

} // namespace Velmora::JuceVelmoraLib
