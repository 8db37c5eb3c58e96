// The browser controller's side of the filter tiles: the forwards to the eight filter controllers'
// settings and bindings (BrowserFilterTiles), the chip row's binding, and the two passes that
// recompute the controllers' items and matching names.

#include "jucevelmoralib/src/core/PresetBrowser/LumaketController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueries.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserNames.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserPending.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <iterator>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kTimingCategory = "timing";

} // namespace

void PresetBrowserController::ConfigureFilterControllers()
{
    mFilterTiles.Configure(this);
}

void PresetBrowserController::setBrowserComponent(IPresetBrowserView* inBrowserView)
{
    mViewSide.Set(inBrowserView);

    // The chip row is bound first and stays when the tile rows' binding throws.
    if (ISmartFilledView* chips = inBrowserView->FindFilterView("Active Filters"))
    {
        PresetBrowserController* holder =
            mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
        mActiveFilters.Connect(this, dynamic_cast<LumaketController*>(holder), chips);
    }
    mFilterTiles.Bind(*inBrowserView);
    BuildBrowseTree();
    RefreshActiveFilters();
}

std::array<SmartFilledController*, 8> PresetBrowserController::AllFilterControllers()
{
    return mFilterTiles.All();
}

void PresetBrowserController::RefreshFilterViews()
{
    mFilterTiles.RefreshViews();
}

void PresetBrowserController::UpdateSmartFilledControllers(bool inRefilter)
{
    if (!mInitializationDone)
        return;
    CTiming timing(std::string("UpdateSmartFilledControllers") + (inRefilter ? " + Refilter" : ""), kTimingCategory,
                   CLog::kNotice, true);

    auto pending = std::make_shared<PendingItems>();
    pending->mRefilter = inRefilter;
    ForEachItemsQuery(
        [&](SmartFilledController& ioController, const SqlClause& inQuery, const std::optional<SqlClause>& inLookup,
            bool inDropStaleSelection) {
            pending->mUpdates.push_back({&ioController, inQuery, inLookup, inDropStaleSelection});
        });
    // A newer pass replaces one still coming in.
    mQueries->CancelPass();
    struct Statements
    {
        std::vector<SqlClause> mLookup;
        std::vector<SqlClause> mPlain;
    };
    std::vector<Statements> statements;
    for (const PendingItems::Update& update : pending->mUpdates)
    {
        Statements& added = statements.emplace_back();
        if (update.mLookup)
            update.mController->AppendItemQueries(*update.mLookup, added.mLookup);
        update.mController->AppendItemQueries(update.mQuery, added.mPlain);
    }
    // A category's look-ups, unless one of them reads more than a names statement would: then its
    // names statements. What both forms run (the designers' counts) is not bounded.
    const auto fetch = [](Database& ioDatabase, PrefetchedRows& ioRows, const Statements& inStatements,
                          const std::function<bool()>& inCancelled)
    {
        bool lookedUp = !inStatements.mLookup.empty();
        for (const SqlClause& statement : inStatements.mLookup)
        {
            if (std::find(inStatements.mPlain.begin(), inStatements.mPlain.end(), statement) !=
                inStatements.mPlain.end())
                ioRows.Fetch(ioDatabase, statement);
            else if (!(lookedUp = ioRows.FetchWithin(ioDatabase, statement, kLookupMostSteps)))
                break;
        }
        if (lookedUp || inCancelled())
            return;
        for (const SqlClause& statement : inStatements.mPlain)
            ioRows.Fetch(ioDatabase, statement);
    };
    if (!mQueries->UsesWorker())
    {
        // Without a model there is nothing to read: the categories' statements answer nothing.
        if (mModel)
            for (const Statements& category : statements)
                fetch(mModel->GetDatabase(), pending->mRows, category, [] { return false; });
        ApplyItemUpdates(*pending);
        return;
    }
    pending->mJob = mQueries->Worker().Submit(
        [weak = std::weak_ptr<PendingItems>(pending), statements = std::move(statements),
         fetch](Database& ioDatabase, const BrowserQueryWorker::Job& inJob)
        {
            const std::shared_ptr<PendingItems> target = weak.lock();
            if (target == nullptr)
                return;
            for (const Statements& category : statements)
            {
                if (inJob.IsCancelled())
                    return;
                fetch(ioDatabase, target->mRows, category, [&] { return inJob.IsCancelled(); });
            }
        });
    if (pending->mJob->WaitFor(mQueryWait))
    {
        ApplyItemUpdates(*pending);
        return;
    }
    mQueries->PendingPass() = std::move(pending);
    DriveTimer(kQueryResultsTimer, kQueryResultsIntervalMs);
}

void PresetBrowserController::ForEachItemsQuery(
    const std::function<void(SmartFilledController&, const SqlClause&, const std::optional<SqlClause>&, bool)>& inVisit)
{
    mQueries->ForEachItemsQuery(inVisit);
}

void PresetBrowserController::ApplyItemUpdates(PendingItems& ioPending, bool inAtTick)
{
    {
        const BrowserQueries::Replay replay = mQueries->Replaying(&ioPending.mRows);
        for (const PendingItems::Update& update : ioPending.mUpdates)
        {
            const bool lookedUp = update.mLookup && ioPending.mRows.Contains(*update.mLookup);
            update.mController->UpdateItems(lookedUp ? *update.mLookup : update.mQuery, update.mDropStaleSelection);
        }
    }
    if (!ioPending.mRefilter)
        return;
    // Taken in at a tick, after a pass longer than the wait: the list it asks for, no shorter, comes
    // in over the next ticks rather than lengthen this one, which took the items in, by a wait.
    struct WaitScope
    {
        std::chrono::microseconds& mWait;
        std::chrono::microseconds mKept;
        ~WaitScope() { mWait = mKept; }
    } wait{mQueryWait, mQueryWait};
    if (inAtTick)
        mQueryWait = {};
    filterPresetList(true, true);
}

void PresetBrowserController::UpdateSmartFilledMatchingNames()
{
    CTiming timing("Time to UpdateSmartFilledMatchingNames", kTimingCategory, CLog::kInfo, true);
    const bool anyWanted = mCharacteristicsFilter.mMatchingEnabled || mVariationsFilter.mMatchingEnabled ||
                           mArtistsFilter.mMatchingEnabled || mTypesFilter.mMatchingEnabled ||
                           mBanksFilter.mMatchingEnabled || mDesignersFilter.mMatchingEnabled;
    if (!anyWanted || !mModel)
        return;
    ForEachMatchingNamesQuery(
        [this](SmartFilledController& ioController, const SqlClause& inQuery, const std::optional<SqlClause>& inLookup)
        {
            std::vector<std::string> names;
            RunLookupOrStatement(inQuery, inLookup, ReadFilterItem, &names);
            ioController.SetMatchingNames(std::set<std::string>(names.begin(), names.end()));
        });
    RefreshHardwareBrowsing();
}

int32_t PresetBrowserController::RunLookupOrStatement(const SqlClause& inQuery,
                                                      const std::optional<SqlClause>& inLookup, RowCallback inCallback,
                                                      void* ioContext)
{
    return mQueries->RunLookupOrStatement(inQuery, inLookup, inCallback, ioContext);
}

bool PresetBrowserController::NarrowsPresets(const FilterClauses& inClauses, unsigned inParts)
{
    return BrowserQueries::Narrows(inClauses, inParts);
}

void PresetBrowserController::ForEachMatchingNamesQuery(
    const std::function<void(SmartFilledController&, const SqlClause&, const std::optional<SqlClause>&)>& inVisit)
{
    mQueries->ForEachMatchingNamesQuery(inVisit);
}

void PresetBrowserController::ApplyResultListPreferences()
{
    if (!mViewSide.HasView() || mPresetManager == nullptr)
        return;
    const auto stored = [&](std::string_view inKey, float& outValue)
    { return mPresetManager->GetBrowserPreference(inKey, outValue, 0); };
    float column = 0.0f;
    float favorites = 0.0f;
    float featured = 1.0f;
    if (!stored(BrowserNames::kPrefColumn2Type, column) || column < 0.0f)
        column = 0.0f;
    std::optional<bool> favoritesOn;
    if (stored(BrowserNames::kPrefFavorites, favorites))
        favoritesOn = favorites > 0.0f;
    if (!stored(BrowserNames::kPrefFeatured, featured))
        featured = 1.0f;
    mViewSide.ApplyHeaderPreferences(static_cast<int>(column), favoritesOn, featured > 0.0f);
}

void PresetBrowserController::SetGuiOpen(bool inOpen)
{
    mGuiOpen = inOpen;
    if (!inOpen || mGuiOpenedOnce)
        return;
    mGuiOpenedOnce = true;
    // A population that ended while no GUI was open has its completion run now.
    if (mLibraryStart.HasEnded(std::chrono::milliseconds(0)))
        CheckInitializationDone();
    RefreshFilterViews();
    RefreshBrowserView();
}

void PresetBrowserController::MarkFiltersForUpdate()
{
    mFilterTiles.MarkForUpdate();
}

PresetDataId PresetBrowserController::SwitchToFilterMode(bool inShowPage)
{
    mViewSide.CloseFilterPanel(inShowPage);
    return GetCurrentPresetId();
}

} // namespace Velmora::JuceVelmoraLib
