#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueries.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserPending.h"

#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

// Whole rows go to the message thread in batches of this many.
constexpr size_t kStreamedBatch = 256;

struct StreamedRows
{
    static constexpr size_t kBatch = kStreamedBatch;
    BrowserQueries::PendingFilter& mPending;
    const BrowserQueryWorker::Job& mJob;
    std::vector<ResultRow> mBatch;

    void Hand()
    {
        std::lock_guard lock(mPending.mMutex);
        std::move(mBatch.begin(), mBatch.end(), std::back_inserter(mPending.mArrived));
        mBatch.clear();
    }
    static int Read(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
    {
        auto& self = *static_cast<StreamedRows*>(ioContext);
        if (self.mJob.IsCancelled())
            return 1;
        ResultRow row;
        if (PresetBrowserModel::ReadResultRowValues(row, inColumns, inTexts))
            self.mBatch.push_back(std::move(row));
        if (self.mBatch.size() >= kBatch)
            self.Hand();
        return 0;
    }
};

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

void BrowserQueries::StreamRows(Database& ioDatabase, const SqlClause& inQuery, PendingFilter& ioPending,
                                const BrowserQueryWorker::Job& inJob)
{
    StreamedRows rows{ioPending, inJob, {}};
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

} // namespace Velmora::JuceVelmoraLib
