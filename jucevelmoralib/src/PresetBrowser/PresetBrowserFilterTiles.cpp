// The browser controller's side of the filter tiles: the eight filter controllers' settings, the
// binding of the browser view's tile rows, and the two passes that recompute the controllers' items
// and matching names.

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/PresetBrowser/LumaketController.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "jucevelmoralib/src/Preset/IPresetManager.h"
#include "jucevelmoralib/src/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserPending.h"
#include "jucevelmoralib/src/PresetBrowser/PresetQueryFragments.h"

#include <chrono>
#include <future>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kTimingCategory = "timing";

SmartFilledControllerSettings BankSettings()
{
    SmartFilledControllerSettings settings("Packs", "pack", "Banks", "p");
    settings.mSorted = false;
    return settings;
}

// The base conditions with the chosen clauses, as one WHERE text with its values.
SqlClause MakeWhere(const std::string& inConditions, const PresetBrowserController::FilterClauses& inClauses,
                    unsigned inParts)
{
    std::ostringstream where;
    where << inConditions;
    std::vector<SqlValue> values = inClauses.mConditionValues;
    PresetBrowserController::AppendFilterClauses(where, values, inClauses, inParts);
    return {where.str(), std::move(values)};
}

} // namespace

void PresetBrowserController::ConfigureFilterControllers()
{
    mBanksFilter.Configure(BankSettings(), this);
    mTypesFilter.Configure({"Types_V2", "type_v2", "Types", "t"}, this);
    mSubtypesFilter.Configure({"Subtypes_V2", "subtype_v2", "Subtypes", "st"}, this);
    mSubtypesFilter.mEmptyNameActive = false;
    SmartFilledControllerSettings characteristics("Characteristics", "", "Styles", "c");
    characteristics.mMultiSelect = true;
    mCharacteristicsFilter.Configure(characteristics, this);
    mVariationsFilter.Configure({"Variations", "instrument_variation_key_id", "Instruments", "v"}, this);
    mVariationsFilter.mUseDisplayName = true;
    const InstrumentVariationInfo* variations = FindInstrumentVariations(kProductInstrumentKey);
    mVariationsFilter.mEnabled = variations != nullptr && variations->mSeparateEntries;
    mArtistsFilter.Configure({"Artists", "artist", "Artists", "a"}, this);
    SmartFilledControllerSettings designers("Sound_Designers", "sound_designer", "Sound Designers", "sd");
    designers.mSorted = false;
    mDesignersFilter.Configure(designers, this);
    mSoundBanksFilter.Configure(BankSettings(), this);
}

void PresetBrowserController::setBrowserComponent(IPresetBrowserView* inBrowserView)
{
    if (inBrowserView == nullptr)
        throw std::runtime_error("Failed to load preset browser");
    mPresetBrowserView = inBrowserView;

    // Every tile row's look-up comes before its first binding, so a throw leaves no tile row bound;
    // the chip row is bound first and stays.
    const auto find = [&](const char* inName) { return inBrowserView->FindFilterView(inName); };
    if (ISmartFilledView* chips = find("Active Filters"))
    {
        PresetBrowserController* holder =
            mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
        mActiveFilters.Connect(this, dynamic_cast<LumaketController*>(holder), chips);
    }
    ISmartFilledView* listPacks = find("List Packs Filter");
    ISmartFilledView* gridPacks = find("Grid Packs Filter");
    if (listPacks == nullptr && gridPacks == nullptr)
        throw CException("SmartFilledComponent named \"List Packs Filter\" or \"Grid Packs Filter\" not found",
                         "setBrowserComponent", __LINE__);
    ISmartFilledView* listTypes = find("List Types Filter");
    ISmartFilledView* gridTypes = find("Grid Types Filter");
    if (listTypes == nullptr && gridTypes == nullptr)
        throw CException("SmartFilledComponent named \"List Types Filter\" or \"Grid Types Filter\" not found",
                         "setBrowserComponent", __LINE__);
    struct Binding
    {
        ISmartFilledView* mView;
        SmartFilledController* mController;
        const char* mGroup; // characteristics: the group view's group
        bool mHome;
    };
    const Binding bindings[] = {
        {listPacks, &mBanksFilter, nullptr, false},
        {gridPacks, &mBanksFilter, nullptr, false},
        {listTypes, &mTypesFilter, nullptr, false},
        {gridTypes, &mTypesFilter, nullptr, false},
        {find("List Subtypes Filter"), &mSubtypesFilter, nullptr, false},
        {find("List Designers Filter"), &mDesignersFilter, nullptr, false},
        {find("Grid Designers Filter"), &mDesignersFilter, nullptr, false},
        {find("List Artists Filter"), &mArtistsFilter, nullptr, false},
        {find("List Characteristics Styles Filter"), &mCharacteristicsFilter, "Styles", false},
        {find("Grid Characteristics Styles Filter"), &mCharacteristicsFilter, "Styles", false},
        {find("List Characteristics Genres Filter"), &mCharacteristicsFilter, "Genres", false},
        {find("Grid Characteristics Genres Filter"), &mCharacteristicsFilter, "Genres", false},
        {find("List Characteristics Characteristics Filter"), &mCharacteristicsFilter, "Characteristics", false},
        {find("Grid Characteristics Characteristics Filter"), &mCharacteristicsFilter, "Characteristics", false},
        {find("Browser Sound Banks Filter"), &mSoundBanksFilter, nullptr, false},
        {find("Home Instruments Filter"), &mVariationsFilter, nullptr, true},
        {find("Home Types Filter"), &mTypesFilter, nullptr, true},
        {find("Home Designers Filter"), &mDesignersFilter, nullptr, true},
        {find("Home Banks Filter"), &mBanksFilter, nullptr, true},
    };
    for (const Binding& binding : bindings)
    {
        ISmartFilledView* view = binding.mView;
        if (view == nullptr)
            continue;
        if (binding.mGroup == nullptr)
        {
            view->SetOnlyActiveTiles(true);
            for (int tile = 0, count = view->GetTileCount(); tile < count; ++tile)
                view->UpdateTile(tile);
            view->ResizeToPreferredSize();
        }
        view->SetController(binding.mController);
        if (binding.mGroup != nullptr)
        {
            mCharacteristicsFilter.AddGroupView({binding.mGroup, view});
        }
        else if (!binding.mHome)
        {
            binding.mController->AddView(view);
        }
        else
        {
            binding.mController->SetHomeView(view);
            if (binding.mController == &mBanksFilter)
                mBanksFilter.RefreshHomeView();
            else
                view->SetItems(binding.mController->GetItems(), false, true);
        }
    }
    BuildBrowseTree();
    RefreshActiveFilters();
}

std::array<SmartFilledController*, 8> PresetBrowserController::AllFilterControllers()
{
    return {&mCharacteristicsFilter, &mTypesFilter, &mSubtypesFilter, &mVariationsFilter,
            &mDesignersFilter,       &mBanksFilter, &mArtistsFilter,  &mSoundBanksFilter};
}

void PresetBrowserController::RefreshFilterViews()
{
    for (SmartFilledController* controller : AllFilterControllers())
        controller->SetExpanded(controller->IsExpanded());
}

void PresetBrowserController::ForgetFilterViews()
{
    for (SmartFilledController* controller : AllFilterControllers())
        controller->ClearViews();
}

void PresetBrowserController::UpdateSmartFilledControllers(bool inRefilter)
{
    if (!mInitializationDone)
        return;
    CTiming timing(std::string("UpdateSmartFilledControllers") + (inRefilter ? " + Refilter" : ""), kTimingCategory,
                   CLog::kNotice, true);

    std::ostringstream conditions;
    FilterClauses clauses;
    BuildFilterClauses(std::string(), conditions, clauses, true);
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
        {&mTypesFilter, std::string(kJoinTypes) + packs + variations, &withInstruments, "t", true},
        {&mSubtypesFilter, std::string(kJoinTypes) + std::string(kJoinSubtypes) + packs, &baseOnly, "st", true},
        {&mCharacteristicsFilter, packs + variations, &withInstruments, "c", false},
        {&mVariationsFilter, variations + packs, &withInstruments, "v", true},
        {&mDesignersFilter, std::string(kJoinSoundDesigners) + packs + variations, &withInstruments, "sd", true},
        {&mArtistsFilter, std::string(kJoinArtists) + packs + variations, &withInstruments, "a", true},
        {&mBanksFilter, packs + variations, &withInstruments, "p", false},
        {&mSoundBanksFilter, packs + variations, &withInstruments, "p", false},
    };
    auto pending = std::make_shared<PendingItems>();
    pending->mRefilter = inRefilter;
    for (const Update& update : updates)
        pending->mUpdates.push_back(
            {update.mController,
             update.mController->BuildNamesQuery(update.mJoins + extra, *update.mWhere, update.mAlias, {}, prefix),
             update.mDropStaleSelection});
    // A newer pass replaces one still coming in.
    CancelPendingItems();
    if (!UsesQueryWorker())
    {
        ApplyItemUpdates(*pending);
        return;
    }
    std::vector<SqlClause> statements;
    for (const PendingItems::Update& update : pending->mUpdates)
        update.mController->AppendItemQueries(update.mQuery, statements);
    pending->mJob = QueryWorker().Submit(
        [weak = std::weak_ptr<PendingItems>(pending), statements = std::move(statements)](
            Database& ioDatabase, const BrowserQueryWorker::Job& inJob)
        {
            const std::shared_ptr<PendingItems> target = weak.lock();
            if (target == nullptr)
                return;
            for (const SqlClause& statement : statements)
            {
                if (inJob.IsCancelled())
                    return;
                target->mRows.Fetch(ioDatabase, statement);
            }
        });
    if (pending->mJob->WaitFor(mQueryWait))
    {
        ApplyItemUpdates(*pending);
        return;
    }
    mPendingItems = std::move(pending);
    DriveTimer(kQueryResultsTimer, kQueryResultsIntervalMs);
}

void PresetBrowserController::CancelPendingItems()
{
    CancelPending(mPendingItems);
}

void PresetBrowserController::ApplyItemUpdates(PendingItems& ioPending, bool inAtTick)
{
    {
        struct PrefetchScope
        {
            const PrefetchedRows*& mSlot;
            ~PrefetchScope() { mSlot = nullptr; }
        } prefetch{mPrefetched};
        mPrefetched = ioPending.mJob != nullptr ? &ioPending.mRows : nullptr;
        for (const PendingItems::Update& update : ioPending.mUpdates)
            update.mController->UpdateItems(update.mQuery, update.mDropStaleSelection);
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
        [this](SmartFilledController& ioController, const SqlClause& inQuery)
        {
            std::vector<std::string> names;
            RunBrowserQuery(inQuery, ReadFilterItem, &names);
            ioController.SetMatchingNames(std::set<std::string>(names.begin(), names.end()));
        });
    RefreshHardwareBrowsing();
}

void PresetBrowserController::ForEachMatchingNamesQuery(
    const std::function<void(SmartFilledController&, const SqlClause&)>& inVisit)
{
    const bool anyWanted = mCharacteristicsFilter.mMatchingEnabled || mVariationsFilter.mMatchingEnabled ||
                           mArtistsFilter.mMatchingEnabled || mTypesFilter.mMatchingEnabled ||
                           mBanksFilter.mMatchingEnabled || mDesignersFilter.mMatchingEnabled;
    if (!anyWanted || !mModel)
        return;

    const std::string& searchText = mModel->mSearchText;
    std::ostringstream conditions;
    FilterClauses clauses;
    BuildFilterClauses(searchText, conditions, clauses, false);
    const std::string joins =
        std::string(kPresetResultJoins) + std::to_string(mProductInstrumentKey) + clauses.mExtraJoins;
    const SqlClause searchColumn = PresetBrowserModel::BuildSearchCondition(searchText);

    // Every category leaves out its own clause; the artists also leave out the designers'.
    const auto match = [&](SmartFilledController& ioController, const SqlClause& inWhere, const char* inAlias) {
        inVisit(ioController, ioController.BuildNamesQuery(joins, inWhere, inAlias, searchColumn, clauses.mWithPrefix));
    };
    const auto wanted = [](const SmartFilledController& inController) {
        return inController.mEnabled && inController.mMatchingEnabled;
    };
    if (wanted(mCharacteristicsFilter))
    {
        VLOG(kTimingCategory, CLog::kInfo, "Update Characteristics.");
        match(mCharacteristicsFilter, mLastWhereClause, "c");
    }
    struct Category
    {
        SmartFilledController* mController;
        const char* mLogText;
        unsigned mOwnParts;
        const char* mAlias;
    };
    const Category categories[] = {
        {&mVariationsFilter, "Update Variations.", kVariationPart, "v"},
        {&mTypesFilter, "Update Types & Subtypes.", kTypePart, "t"},
        {&mBanksFilter, "Update Packs.", kBankPart, "p"},
        {&mDesignersFilter, "Update Designers.", kDesignerPart, "sd"},
        {&mArtistsFilter, "Update Artists.", kArtistPart | kDesignerPart, "a"},
    };
    for (const Category& category : categories)
    {
        if (!wanted(*category.mController))
            continue;
        VLOG(kTimingCategory, CLog::kInfo, category.mLogText);
        const SqlClause where = MakeWhere(conditions.str(), clauses, kEveryPart & ~category.mOwnParts);
        // The subtypes share the types' text: the type clause also carries the subtype selection.
        if (category.mController == &mTypesFilter && mSubtypesFilter.mEnabled)
            match(mSubtypesFilter, where, "st");
        match(*category.mController, where, category.mAlias);
    }
}

void PresetBrowserController::ApplyResultListPreferences()
{
    if (mPresetBrowserView == nullptr || mPresetManager == nullptr)
        return;
    const auto stored = [&](std::string_view inKey, float& outValue)
    { return mPresetManager->GetBrowserPreference(inKey, outValue, 0); };
    float column = 0.0f;
    float favorites = 0.0f;
    float featured = 1.0f;
    if (!stored("Pref_presetbrowserresultlist_column2_type", column) || column < 0.0f)
        column = 0.0f;
    std::optional<bool> favoritesOn;
    if (stored("Pref_presetbrowserresultlist_favorites", favorites))
        favoritesOn = favorites > 0.0f;
    if (!stored("Pref_presetbrowserresultlist_featured", featured))
        featured = 1.0f;
    mPresetBrowserView->ApplyHeaderPreferences(static_cast<int>(column), favoritesOn, featured > 0.0f);
}

void PresetBrowserController::SetGuiOpen(bool inOpen)
{
    mGuiOpen = inOpen;
    if (!inOpen || mGuiOpenedOnce)
        return;
    mGuiOpenedOnce = true;
    // A population that ended while no GUI was open has its completion run now.
    if (mPopulationTask.valid() && mPopulationTask.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        CheckInitializationDone();
    RefreshFilterViews();
    RefreshBrowserView();
}

void PresetBrowserController::MarkFiltersForUpdate()
{
    for (SmartFilledController* filter : {static_cast<SmartFilledController*>(&mCharacteristicsFilter),
                                          static_cast<SmartFilledController*>(&mVariationsFilter),
                                          static_cast<SmartFilledController*>(&mArtistsFilter),
                                          static_cast<SmartFilledController*>(&mTypesFilter),
                                          static_cast<SmartFilledController*>(&mBanksFilter),
                                          static_cast<SmartFilledController*>(&mDesignersFilter)})
        filter->mMatchingEnabled = true;
}

PresetDataId PresetBrowserController::SwitchToFilterMode(bool inShowPage)
{
    if (mPresetBrowserView != nullptr)
    {
        mPresetBrowserView->CloseFilterPanel();
        if (inShowPage)
            mPresetBrowserView->ShowExplorePage();
    }
    return GetCurrentPresetId();
}

} // namespace Velmora::JuceVelmoraLib
