#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueries.h"

#include "basictools/CLog.h"
#include "basictools/PrefaultMemory.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserPending.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kTimingCategory = "timing";

// Whole rows go to the message thread in batches of this many.
constexpr size_t kStreamedBatch = 256;

struct StreamedRows
{
    static constexpr size_t kBatch = kStreamedBatch;
    BrowserQueries::PendingFilter& mPending;
    const BrowserQueryWorker::Job& mJob;
    std::string_view mPresetsFolder;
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
            PrefaultMemory(reinterpret_cast<const void*>(mRoom + mHanded * sizeof(ResultRow)),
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
        if (!PresetBrowserModel::ReadResultRowValues(self.mBatch.emplace_back(), inColumns, inTexts,
                                                     self.mPresetsFolder))
            self.mBatch.pop_back();
        if (self.mBatch.size() >= kBatch)
            self.Hand();
        return 0;
    }
};

bool IsNamePart(char inChar)
{
    return std::isalnum(static_cast<unsigned char>(inChar)) != 0 || inChar == '_' || inChar == '.';
}

// Every use of the column in the condition is only checked, no index of it read ("+column").
void CheckOnly(std::string& ioCondition, std::string_view inColumn)
{
    for (size_t at = 0; (at = ioCondition.find(inColumn, at)) != std::string::npos; at += inColumn.size())
    {
        const size_t end = at + inColumn.size();
        if ((at > 0 && (IsNamePart(ioCondition[at - 1]) || ioCondition[at - 1] == '+')) ||
            (end < ioCondition.size() && IsNamePart(ioCondition[end])))
            continue;
        ioCondition.insert(at++, "+");
    }
}

// With characteristics chosen, their links pick far fewer presets than the instrument's index or a
// type's, which the planner, knowing no sizes, reads first: every preset of the instrument (400 ms
// at a million presets where the links take 60) or of the type, each one joined and searched before
// its links are looked at (80 ms a statement, 20 from the links). The instrument and the type are
// then only checked. Only where the rows' order cannot follow the plan: names gathered into sets, a
// list grouped by preset key.
void LetCharacteristicsLead(BrowserQueries::FilterClauses& ioClauses)
{
    if (ioClauses.mCharacteristicsClause.mText.empty())
        return;
    CheckOnly(ioClauses.mInstrumentCondition, "pi.instrument_key");
    CheckOnly(ioClauses.mTypeClause, "type_v2");
    CheckOnly(ioClauses.mTypeClause, "subtype_v2");
}

// Each selected characteristic joins one row per preset: grouped by preset, only presets carrying
// all of them pass. Empty when the result list is not grouped.
std::string AllCharacteristicsGrouping(const PresetBrowserController& inBrowser)
{
    const size_t characteristics = inBrowser.mCharacteristicsFilter.GetSelection().size();
    if (!inBrowser.mCharacteristicsFilter.mEnabled || characteristics == 0)
        return {};
    return " GROUP BY pi.key_id HAVING COUNT(pi.key_id) = " + std::to_string(characteristics) + " ";
}

// The base conditions with the chosen clauses, as one WHERE text with its values.
SqlClause MakeWhere(const std::string& inConditions, const PresetBrowserController::FilterClauses& inClauses,
                    unsigned inParts)
{
    std::ostringstream where;
    where << inConditions;
    std::vector<SqlValue> values = inClauses.mConditionValues;
    BrowserQueries::AppendClauses(where, values, inClauses, inParts);
    return {where.str(), std::move(values)};
}

} // namespace

void BrowserQueries::Release()
{
    mWorker.reset();
    mDisposal.reset();
    mPendingFilter.reset();
    mPendingItems.reset();
}

uint64_t BrowserQueries::LargestPresetKey() const
{
    // The largest key stands for the library's size: one step down the table's tree, whatever its size.
    uint64_t largest = 0;
    if (PresetBrowserModel* model = mBrowser.GetModel())
        model->GetDatabase().execute("SELECT max(key_id) FROM Preset_Id", ReadSingleNumber, &largest);
    return largest;
}

bool BrowserQueries::UsesWorker() const
{
    return LargestPresetKey() >= static_cast<uint64_t>(PresetBrowserController::kWorkerLibrarySize);
}

BrowserQueryWorker& BrowserQueries::Worker()
{
    if (mWorker == nullptr)
        mWorker = std::make_unique<BrowserQueryWorker>(mBrowser.GetModel()->GetDatabase());
    return *mWorker;
}

BrowserDisposal& BrowserQueries::Disposal()
{
    if (mDisposal == nullptr)
        mDisposal = std::make_unique<BrowserDisposal>();
    return *mDisposal;
}

int32_t BrowserQueries::Run(const SqlClause& inQuery, RowCallback inCallback, void* ioContext) const
{
    if (mPrefetched != nullptr)
        if (const std::optional<int32_t> replayed = mPrefetched->Replay(inQuery, inCallback, ioContext))
            return *replayed;
    PresetBrowserModel* model = mBrowser.GetModel();
    return model ? model->GetDatabase().execute(inQuery, inCallback, ioContext) : 0;
}

int32_t BrowserQueries::RunLookupOrStatement(const SqlClause& inQuery, const std::optional<SqlClause>& inLookup,
                                             RowCallback inCallback, void* ioContext) const
{
    if (inLookup)
    {
        if (mPrefetched != nullptr && mPrefetched->Contains(*inLookup))
            return Run(*inLookup, inCallback, ioContext);
        if (PresetBrowserModel* model = mBrowser.GetModel(); mPrefetched == nullptr && model)
            if (const int32_t result = model->GetDatabase().executeBounded(
                    *inLookup, PresetBrowserController::kLookupMostSteps, inCallback, ioContext);
                result != Database::kStopped)
                return result;
    }
    return Run(inQuery, inCallback, ioContext);
}

template <class Pending> void BrowserQueries::Cancel(std::shared_ptr<Pending>& ioPending)
{
    if (ioPending == nullptr)
        return;
    if (mWorker != nullptr)
        mWorker->Cancel(*ioPending->mJob);
    ioPending.reset();
}

void BrowserQueries::CancelList()
{
    Cancel(mPendingFilter);
}

void BrowserQueries::CancelPass()
{
    Cancel(mPendingItems);
}

void BrowserQueries::StreamRows(Database& ioDatabase, const SqlClause& inQuery, std::string_view inPresetsFolder,
                                PendingFilter& ioPending, const BrowserQueryWorker::Job& inJob, uintptr_t inRoom,
                                size_t inRoomRows)
{
    StreamedRows rows{ioPending, inJob, inPresetsFolder, {}, inRoom, inRoomRows};
    rows.mBatch.reserve(StreamedRows::kBatch);
    ioDatabase.execute(inQuery, &StreamedRows::Read, &rows);
    rows.Hand();
}

size_t BrowserQueries::TakeArrivedRows(PendingFilter& ioPending,
                                       std::optional<std::chrono::steady_clock::duration> inBudget)
{
    PresetBrowserModel& model = *mBrowser.GetModel();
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

bool BrowserQueries::HasArrivedRows(PendingFilter& ioPending)
{
    if (ioPending.mTakingNext < ioPending.mTaking.size())
        return true;
    std::lock_guard lock(ioPending.mMutex);
    return !ioPending.mArrived.empty();
}

void BrowserQueries::AppendClauses(std::ostream& ioWhere, std::vector<SqlValue>& ioValues,
                                   const FilterClauses& inClauses, unsigned inParts)
{
    using enum PresetBrowserValues::FilterClausePart;
    const std::pair<PresetBrowserController::FilterClausePart, const std::string*> parts[] = {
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

bool BrowserQueries::Narrows(const FilterClauses& inClauses, unsigned inParts)
{
    using enum PresetBrowserValues::FilterClausePart;
    const std::pair<unsigned, const std::string*> selections[] = {
        {kBankPart, &inClauses.mBankClause},
        {kTypePart, &inClauses.mTypeClause},
        {kCharacteristicsPart, &inClauses.mCharacteristicsClause.mText},
        {kVariationPart, &inClauses.mVariationClause},
        {kArtistPart, &inClauses.mArtistClause},
        {kDesignerPart, &inClauses.mDesignerClause}};
    return std::any_of(std::begin(selections), std::end(selections),
                       [&](const auto& inPart) { return (inParts & inPart.first) != 0 && !inPart.second->empty(); });
}

BrowserQueries::FilterQuery BrowserQueries::BuildResultQuery()
{
    using enum PresetBrowserValues::FilterClausePart;
    FilterQuery built;
    PresetBrowserModel* const model = mBrowser.GetModel();
    if (!model)
        return built;
    const BrowsingSettings& browsing = model->mBrowsing;
    const std::string& searchText = model->mSearchText;

    std::ostringstream conditions;
    FilterClauses clauses;
    mBrowser.BuildFilterClauses(searchText, conditions, clauses, false);
    const std::string grouping = AllCharacteristicsGrouping(mBrowser);
    const bool grouped = !grouping.empty();
    // Grouped by preset key, the rows come to the ORDER BY in key order, whichever index is read.
    if (grouped)
        LetCharacteristicsLead(clauses);

    std::ostringstream where;
    where << conditions.str();
    std::vector<SqlValue> whereValues = clauses.mConditionValues;
    AppendClauses(where, whereValues, clauses, kEveryPart);
    where << grouping;
    if (mBrowser.mHasVariationKey)
        AppendWhereOrAnd(where, " pi.instrument_variation_key_id = " + std::to_string(mBrowser.mVariationKey));

    const SqlClause searchColumn = model->BuildSearchColumn(searchText);
    const std::string joins =
        std::string(kPresetResultJoins) + std::to_string(mBrowser.mProductInstrumentKey) + clauses.mExtraJoins;
    // Without the tags' or the characteristics' joins every join finds one row at most, the featured
    // rows of a preset differing in their index: the rows are distinct as they come, and comparing
    // each with the one before took a fifth of the statement at a million presets.
    const bool distinctRows = clauses.mExtraJoins == kJoinAllowedFlag && model->HasDistinctFeaturedRows();
    built.mResults.mText =
        clauses.mWithPrefix + std::string(distinctRows ? kSelectPresetResults : kSelectDistinctPresetResults) +
        searchColumn.mText + std::string(kFromPresets) + joins + where.str() +
        PresetBrowserModel::BuildOrderByClause(browsing.mFavoritesFirst, browsing.mFeaturedFirst, browsing.mSortKey,
                                               browsing.mSortDescending, browsing.mSecondarySortKey,
                                               browsing.mSecondarySortDescending, !searchText.empty());
    built.mResults.mValues = searchColumn.mValues;
    built.mResults.mValues.insert(built.mResults.mValues.end(), whereValues.begin(), whereValues.end());
    built.mWhere = {where.str(), whereValues};

    // The instruments under every filter but the instrument, artist and designer ones. DISTINCT
    // changes no triple, it only spares the transfer of one row per preset.
    std::ostringstream instrumentWhere;
    instrumentWhere << conditions.str();
    std::vector<SqlValue> instrumentValues = clauses.mConditionValues;
    AppendClauses(instrumentWhere, instrumentValues, clauses,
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
    if (!Narrows(clauses, kInstrumentParts))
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

void BrowserQueries::ForEachItemsQuery(
    const std::function<void(SmartFilledController&, const SqlClause&, const std::optional<SqlClause>&, bool)>& inVisit)
{
    using enum PresetBrowserValues::FilterClausePart;
    std::ostringstream conditions;
    FilterClauses clauses;
    mBrowser.BuildFilterClauses(std::string(), conditions, clauses, true);
    const SqlClause withInstruments = MakeWhere(conditions.str(), clauses, kInstrumentPart);
    const SqlClause baseOnly = MakeWhere(conditions.str(), clauses, 0);
    const std::string& extra = clauses.mExtraJoins;
    const std::string& prefix = clauses.mWithPrefix;

    struct Update
    {
        SmartFilledController* mController;
        std::string mJoins;
        const SqlClause* mWhere;
        const char* mAlias;
        bool mDropStaleSelection;
    };
    const std::string packs(kJoinPacks);
    const std::string variations(kJoinVariations);
    const Update updates[] = {
        {&mBrowser.mTypesFilter, std::string(kJoinTypes) + packs + variations, &withInstruments, "t", true},
        {&mBrowser.mSubtypesFilter, std::string(kJoinTypes) + std::string(kJoinSubtypes) + packs, &baseOnly, "st",
         true},
        {&mBrowser.mCharacteristicsFilter, packs + variations, &withInstruments, "c", false},
        {&mBrowser.mVariationsFilter, variations + packs, &withInstruments, "v", true},
        {&mBrowser.mDesignersFilter, std::string(kJoinSoundDesigners) + packs + variations, &withInstruments, "sd",
         true},
        {&mBrowser.mArtistsFilter, std::string(kJoinArtists) + packs + variations, &withInstruments, "a", true},
        {&mBrowser.mBanksFilter, packs + variations, &withInstruments, "p", false},
        {&mBrowser.mSoundBanksFilter, packs + variations, &withInstruments, "p", false},
    };
    // The look-ups give the names in the order in which the names statements meet them reading the
    // presets by key, which is how they read one instrument's presets, or all; over several
    // instruments they read them instrument by instrument. Without a condition that picks presets
    // through an index, the characteristics' statement reads their links first.
    const bool lookUp = prefix.empty();
    const NamesOrder order = clauses.mInstrumentCondition != "(0=0)" || mBrowser.mHasVariationKey
                                 ? NamesOrder::kFirstPreset
                                 : NamesOrder::kFirstLink;
    for (const Update& update : updates)
    {
        const std::string joins = update.mJoins + extra;
        SmartFilledController& controller = *update.mController;
        const SqlClause query = controller.BuildNamesQuery(joins, *update.mWhere, update.mAlias, {}, prefix);
        inVisit(controller, query,
                lookUp ? controller.BuildNamesLookup(joins, *update.mWhere, {}, prefix, order) : std::nullopt,
                update.mDropStaleSelection);
    }
}

void BrowserQueries::ForEachMatchingNamesQuery(
    const std::function<void(SmartFilledController&, const SqlClause&, const std::optional<SqlClause>&)>& inVisit)
{
    using enum PresetBrowserValues::FilterClausePart;
    const bool anyWanted = mBrowser.mCharacteristicsFilter.mMatchingEnabled ||
                           mBrowser.mVariationsFilter.mMatchingEnabled || mBrowser.mArtistsFilter.mMatchingEnabled ||
                           mBrowser.mTypesFilter.mMatchingEnabled || mBrowser.mBanksFilter.mMatchingEnabled ||
                           mBrowser.mDesignersFilter.mMatchingEnabled;
    PresetBrowserModel* const model = mBrowser.GetModel();
    if (!anyWanted || !model)
        return;

    const std::string& searchText = model->mSearchText;
    std::ostringstream conditions;
    FilterClauses clauses;
    mBrowser.BuildFilterClauses(searchText, conditions, clauses, false);
    // Each statement's names are a set, whatever order the presets come in.
    LetCharacteristicsLead(clauses);
    const std::string joins =
        std::string(kPresetResultJoins) + std::to_string(mBrowser.mProductInstrumentKey) + clauses.mExtraJoins;
    const SqlClause searchColumn = model->BuildSearchColumn(searchText);
    const std::string grouping = AllCharacteristicsGrouping(mBrowser);

    // Without a category's selection most names of a large library lead to presets, and a look-up
    // finds each one's first soon.
    const auto narrowed = [&](unsigned inParts) { return Narrows(clauses, inParts); };
    // Every category leaves out its own clause; the artists also leave out the designers'.
    const auto match =
        [&](SmartFilledController& ioController, const SqlClause& inWhere, const char* inAlias, bool inLookUp)
    {
        inVisit(ioController, ioController.BuildNamesQuery(joins, inWhere, inAlias, searchColumn, clauses.mWithPrefix),
                inLookUp
                    ? ioController.BuildNamesLookup(joins, inWhere, searchColumn, clauses.mWithPrefix, NamesOrder::kAny)
                    : std::nullopt);
    };
    const auto wanted = [](const SmartFilledController& inController)
    { return inController.mEnabled && inController.mMatchingEnabled; };
    if (wanted(mBrowser.mCharacteristicsFilter))
    {
        VLOG(kTimingCategory, CLog::kInfo, "Update Characteristics.");
        match(mBrowser.mCharacteristicsFilter, mBrowser.GetLastWhereClause(), "c", !narrowed(kEveryPart));
    }
    struct Category
    {
        SmartFilledController* mController;
        const char* mLogText;
        unsigned mOwnParts;
        const char* mAlias;
    };
    const Category categories[] = {
        {&mBrowser.mVariationsFilter, "Update Variations.", kVariationPart, "v"},
        {&mBrowser.mTypesFilter, "Update Types & Subtypes.", kTypePart, "t"},
        {&mBrowser.mBanksFilter, "Update Packs.", kBankPart, "p"},
        {&mBrowser.mDesignersFilter, "Update Designers.", kDesignerPart, "sd"},
        {&mBrowser.mArtistsFilter, "Update Artists.", kArtistPart | kDesignerPart, "a"},
    };
    for (const Category& category : categories)
    {
        if (!wanted(*category.mController))
            continue;
        VLOG(kTimingCategory, CLog::kInfo, category.mLogText);
        const unsigned parts = kEveryPart & ~category.mOwnParts;
        SqlClause where = MakeWhere(conditions.str(), clauses, parts);
        // A name stays active only where choosing it lists presets: under the result list's all-of
        // rule for the characteristics, not under any one of them.
        where.mText += grouping;
        const bool lookUp = grouping.empty() && !narrowed(parts);
        // The subtypes share the types' text: the type clause also carries the subtype selection.
        if (category.mController == &mBrowser.mTypesFilter && mBrowser.mSubtypesFilter.mEnabled)
            match(mBrowser.mSubtypesFilter, where, "st", lookUp);
        match(*category.mController, where, category.mAlias, lookUp);
    }
}

} // namespace Velmora::JuceVelmoraLib
