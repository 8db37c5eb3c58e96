#pragma once

// How the preset browser's statements are built and run: the result, item and matching-names
// statements from the browser's settings, filters and hooks; their run on the calling thread's
// connection, or, in a library of kWorkerLibrarySize presets or more, on the browser's worker, whose
// result rows stream in to be taken at the message thread's pace; the rows the worker fetched ahead,
// replayed for what is being completed; the list and the item pass still coming in; and the thread
// that frees what they leave.
// Message thread, except the worker's readers.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueryWorker.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserValues.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;
class SmartFilledController;

class BrowserQueries
{
public:
    using PendingFilter = PresetBrowserValues::PendingFilter;
    using PendingItems = PresetBrowserValues::PendingItems;
    using FilterClauses = PresetBrowserValues::FilterClauses;
    using FilterQuery = PresetBrowserValues::FilterQuery;

    // The statements are built from the browser's settings, filters and hooks, and read its model
    // once it has one.
    explicit BrowserQueries(PresetBrowserController& ioBrowser) noexcept : mBrowser(ioBrowser) {}
    ~BrowserQueries() { Release(); }
    BrowserQueries(const BrowserQueries&) = delete;
    BrowserQueries& operator=(const BrowserQueries&) = delete;

    // The worker's query under way stops and nothing it read is taken any more; what was handed
    // over to be let go goes, then the records still coming in.
    void Release();

    // The largest preset key, 0 for none: what stands for the library's size.
    uint64_t LargestPresetKey() const;
    bool UsesWorker() const;
    // Both made on first use; the worker on the model's database.
    BrowserQueryWorker& Worker();
    BrowserDisposal& Disposal();

    // The statement through the reader: from the rows replayed (see Replaying) when they hold it,
    // else on this thread's connection; 0 without a model.
    int32_t Run(const SqlClause& inQuery, RowCallback inCallback, void* ioContext) const;
    // See PresetBrowserController::RunLookupOrStatement.
    int32_t RunLookupOrStatement(const SqlClause& inQuery, const std::optional<SqlClause>& inLookup,
                                 RowCallback inCallback, void* ioContext) const;
    // While it lives, the statements run read the rows fetched ahead first.
    class Replay
    {
    public:
        Replay(const Replay&) = delete;
        Replay& operator=(const Replay&) = delete;
        ~Replay() { mSlot = nullptr; }

    private:
        friend class BrowserQueries;
        Replay(const PrefetchedRows*& ioSlot, const PrefetchedRows* inRows) noexcept : mSlot(ioSlot) { mSlot = inRows; }
        const PrefetchedRows*& mSlot;
    };
    [[nodiscard]] Replay Replaying(const PrefetchedRows* inRows) noexcept { return Replay(mPrefetched, inRows); }

    //--- The statements (see the browser's methods of the same names).
    // The result query, the instruments query and the WHERE part, as filterPresetList runs them.
    FilterQuery BuildResultQuery();
    void ForEachItemsQuery(const std::function<void(SmartFilledController&, const SqlClause&,
                                                    const std::optional<SqlClause>&, bool)>& inVisit);
    void ForEachMatchingNamesQuery(
        const std::function<void(SmartFilledController&, const SqlClause&, const std::optional<SqlClause>&)>& inVisit);
    // The chosen clauses appended in the result query's order; bound values go to ioValues.
    static void AppendClauses(std::ostream& ioWhere, std::vector<SqlValue>& ioValues, const FilterClauses& inClauses,
                              unsigned inParts);
    // Whether the chosen clauses hold a category's selection.
    static bool Narrows(const FilterClauses& inClauses, unsigned inParts);

    //--- The records of the worker's list and item pass still coming in; empty for none.
    std::shared_ptr<PendingFilter>& PendingList() noexcept { return mPendingFilter; }
    std::shared_ptr<PendingItems>& PendingPass() noexcept { return mPendingItems; }
    bool HasPending() const noexcept { return mPendingFilter != nullptr || mPendingItems != nullptr; }
    // The record's job will not run, or stops; the record is let go.
    void CancelList();
    void CancelPass();
    // The worker's reader of the result list: the rows go to the record in batches, so that the
    // message thread never waits on the worker for long. inRoom is the address of the room the
    // model's list reserved for inRoomRows rows, which the message thread fills in their order: the
    // reader has the pages of each batch's room mapped before it hands the batch over. Worker thread.
    static void StreamRows(Database& ioDatabase, const SqlClause& inQuery, std::string_view inPresetsFolder,
                           PendingFilter& ioPending, const BrowserQueryWorker::Job& inJob, uintptr_t inRoom,
                           size_t inRoomRows);
    // The rows that came in, into the model, within the budget when there is one; how many.
    size_t TakeArrivedRows(PendingFilter& ioPending, std::optional<std::chrono::steady_clock::duration> inBudget);
    static bool HasArrivedRows(PendingFilter& ioPending);

private:
    template <class Pending> void Cancel(std::shared_ptr<Pending>& ioPending);

    PresetBrowserController& mBrowser;
    std::unique_ptr<BrowserQueryWorker> mWorker;
    // Old lists and finished records go there; what they hold needs nothing of the browser's.
    std::unique_ptr<BrowserDisposal> mDisposal;
    std::shared_ptr<PendingFilter> mPendingFilter;
    std::shared_ptr<PendingItems> mPendingItems;
    const PrefetchedRows* mPrefetched = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
