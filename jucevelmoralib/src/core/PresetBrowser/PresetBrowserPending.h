#pragma once

// The browser controller's queries that its worker runs: what the worker fills (under the record's
// mutex while it runs, alone once its job is done) and what the message thread completes them with.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueryWorker.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserValues.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class SmartFilledController;

struct PresetBrowserValues::PendingFilter
{
    std::shared_ptr<BrowserQueryWorker::Job> mJob;
    FilterQuery mQuery;
    bool mReselectCurrent = false;
    bool mSelectionChanged = false;
    // Rows read so far and not yet taken by the message thread.
    std::mutex mMutex;
    std::vector<ResultRow> mArrived;
    // Message thread only: the arrived rows it took out from under the mutex, taken into the model
    // from mTakingNext on.
    std::vector<ResultRow> mTaking;
    size_t mTakingNext = 0;
    // The matching names' and instruments' statements, read after the rows.
    PrefetchedRows mTail;
};

struct PresetBrowserValues::PendingItems
{
    struct Update
    {
        SmartFilledController* mController = nullptr;
        SqlClause mQuery;
        // The same names by look-up, when the category has that form: taken when its rows came.
        std::optional<SqlClause> mLookup;
        bool mDropStaleSelection = false;
    };
    std::shared_ptr<BrowserQueryWorker::Job> mJob;
    std::vector<Update> mUpdates;
    bool mRefilter = false;
    PrefetchedRows mRows;
};

} // namespace Velmora::JuceVelmoraLib
