#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/DataFolderPath.h"
#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/Preset/FactoryContent.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserBanks.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserFavorites.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLookups.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserPopulation.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserPresetEdits.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueries.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/LumaketController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kLogCategory = "database";
constexpr const char* kUpdateCounter = BrowserLibraryWatch::kUpdateCounterRow;
constexpr int kPopulatingIntervalMs = 1000;
constexpr int kIdleIntervalMs = 500;
constexpr int kWatchIntervalMs = 5000;

} // namespace

PresetBrowserController::PresetBrowserController(std::string inDatabasePath, IPresetManager* inPresetManager,
                                                 std::vector<std::string> inInstrumentNames)
    : mQueries(std::make_unique<BrowserQueries>(*this)),
      mLibraryStart(mStopPopulation, {mLibraryStatus, mRefreshPending, mWaitingForDatabaseUpdate}, LibraryStartOwner()),
      mDatabasePath(std::move(inDatabasePath)),
      mPresetManager(inPresetManager),
      mInstrumentNames(std::move(inInstrumentNames)),
      mPopulation(std::make_unique<BrowserPopulation>(*this, mStopPopulation, mRefreshPending, mSides)),
      mFavorites(std::make_unique<BrowserFavorites>(*this)),
      mBanks(std::make_unique<BrowserBanks>(*this)),
      mPresetEdits(std::make_unique<BrowserPresetEdits>(*this)),
      mLookups(std::make_unique<BrowserLookups>(*this)),
      mLibraryWatch(mPresetManager,
                    {mLibraryStart, mLibraryStatus, mRefreshPending, mWaitingForDatabaseUpdate, mTimerDrive},
                    LibraryWatchOwner())
{
}

BrowserLibraryStart::Owner PresetBrowserController::LibraryStartOwner()
{
    BrowserLibraryStart::Owner owner;
    owner.mModel = [this] { return mModel.get(); };
    owner.mDatabasePath = [this] { return mDatabasePath; };
    owner.mFolder = [this] { return GetLibraryFolder(); };
    owner.mInstallFactoryContent = [this]
    {
        return mInstallsFactoryContent ? InstallFactoryContent(mFactoryContentFolder, mLookups->GetPresetsRoot(),
                                                               BrowserLibraryStart::GiveWay)
                                       : FactoryInstallResult{};
    };
    owner.mSetUpdating = [this](bool inUpdating) { SetUpdatingDatabase(inUpdating); };
    owner.mAnnounce = [this] { mLibraryWatch.Announce(); };
    owner.mMigrateFavorites = [this] { mFavorites->MigrateToFiles(); };
    owner.mPopulate = [this] { populateDatabase(); };
    owner.mRunSteps = [this] { mPopulation->RunSteps(); };
    owner.mNow = [this] { return Now(); };
    return owner;
}

BrowserLibraryWatch::Owner PresetBrowserController::LibraryWatchOwner()
{
    BrowserLibraryWatch::Owner owner;
    owner.mTell = [this](Notice inNotice) { Tell(std::move(inNotice)); };
    owner.mEndTask = [this] { mSides.EndTask(); };
    owner.mRefresh = [this](size_t inStep) { return RefreshAfterCompletion(inStep); };
    owner.mUpdateFilters = [this] { UpdateSmartFilledControllers(false); };
    owner.mRefreshResults = [this] { RefreshResults(); };
    owner.mReadStatus = [this](const char* inRow) -> std::optional<std::string>
    {
        std::string value;
        uint64_t stamp = 0;
        if (mModel == nullptr || mModel->GetStatus(inRow, value, stamp) != 0)
            return std::nullopt;
        return value;
    };
    owner.mDatabaseFilled = [this]
    {
        SetUpdatingDatabase(false);
        if (mPresetManager != nullptr)
            mPresetManager->NotifyPresetDatabaseChanged();
    };
    owner.mOpened = [this]
    {
        // An opening the instance's end stopped found nothing wrong with the library.
        if (mStopPopulation.load())
            return;
        // A database that serves brings its rows and their counts with the refresh of what it holds.
        if (!IsDatabaseValid())
            mViewSide.RefreshResultCounts();
        mToolbarSide.ShowLibraryOpened();
    };
    return owner;
}

PresetBrowserController::~PresetBrowserController()
{
    StartTimer(0);
    if (HasPendingQueries())
        DriveTimer(kQueryResultsTimer, 0);
    // The worker's query under way stops; nothing it read is taken any more. What was handed over
    // to be let go goes before the controller does.
    mQueries->Release();
    mLibraryStart.Stop();
    mSides.Release();
}

void PresetBrowserController::EndLibraryStart()
{
    mLibraryStart.Stop();
    mLibraryWatch.ReportOpening();
}

int64_t PresetBrowserController::Now() const
{
    return mClock ? mClock() : NowSeconds();
}

void PresetBrowserController::SetUpdatingDatabase(bool inUpdating)
{
    mIsUpdatingDatabase.store(inUpdating);
    // The model's single-preset writes read their own copy.
    if (mModel != nullptr)
        mModel->mPopulating.store(inUpdating);
}

void PresetBrowserController::StartTimer(int inIntervalMs)
{
    mTimerDrive.StartStatusTimer(inIntervalMs);
}

void PresetBrowserController::Initialize(bool inStartDatabaseUpdate, bool inPopulateInBackground,
                                         bool inMigrateFavorites)
{
    // A task still running works on the playlist side it started with and clears the flags as it
    // ends: it ends before either is replaced.
    if (mLibraryStart.HasTask())
    {
        mLibraryStart.WaitForEnd();
        mSides.EndTask();
    }
    SetUpdatingDatabase(inPopulateInBackground);
    if (mModel == nullptr)
    {
        // The database's folder is written into: a path that names none (empty, relative, the root)
        // gets no database at all, rather than one in the host's working folder.
        const std::string folder = std::filesystem::path(mDatabasePath).parent_path().string();
        try
        {
            if (!DataFolderPath::From(folder))
                throw std::runtime_error("its folder \"" + folder + "\" is no folder of its own");
            mModel = std::make_unique<PresetBrowserModel>(mDatabasePath, folder, mInstrumentNames,
                                                          PresetBrowserModel::Deferred{});
            mModel->mPopulating.store(mIsUpdatingDatabase.load());
        }
        catch (const std::exception& error)
        {
            VLOG(kLogCategory, CLog::kError, "Cannot open the preset database ", mDatabasePath, ": ", error.what());
            SetUpdatingDatabase(false);
            mLibraryStatus.SetState(LibraryState::kUnavailable);
            mSides.SetPlaylists(CreatePlaylistController(), false);
            mPlaylistStepping.ApplyHeldMidiSelections(false);
            return;
        }
    }
    // The playlist side works on the model: it is made once the model exists.
    mSides.SetPlaylists(CreatePlaylistController(), false);
    if (inPopulateInBackground)
    {
        // Opening, checking and filling the file all happen on the task: the host's thread waits for
        // none of it, nor for another instance that holds the file.
        mSides.BeginTask();
        mLibraryStatus.SetState(LibraryState::kPreparing);
        mLibraryWatch.ExpectOpening();
        // Until the completion has read the playlists the task opened.
        mPlaylistStepping.HoldMidiSelections();
        mLibraryStart.Launch(
            [this, inStartDatabaseUpdate, inMigrateFavorites]
            {
                // Cleared on every path: an error that escapes still travels in the result to the timer.
                struct ClearOnExit
                {
                    PresetBrowserController& mController;
                    ~ClearOnExit() { mController.SetUpdatingDatabase(false); }
                } clear{*this};
                mLibraryStart.Start(inStartDatabaseUpdate, true, inMigrateFavorites);
                mLibraryWatch.Announce(true);
            });
        StartTimer(kPopulatingIntervalMs);
    }
    else
    {
        const bool populated = mLibraryStart.Start(inStartDatabaseUpdate, false, inMigrateFavorites);
        mLibraryWatch.ReportOpening();
        mPlaylistStepping.ApplyHeldMidiSelections(mLibraryStatus.GetState() != LibraryState::kUnavailable);
        // Without a database there is nothing to watch.
        if (inStartDatabaseUpdate && !populated && mLibraryStatus.GetState() != LibraryState::kUnavailable)
            StartTimer(kIdleIntervalMs);
    }
    // After a population run here: the filters read the descriptions it imported.
    ConfigureFilterControllers();
    // Hardware browsing may start before any browser view is built.
    BuildBrowseTree();
}

void PresetBrowserController::populateDatabase()
{
    mLibraryStart.Populate();
}

void PresetBrowserController::IncrementUpdateCounter()
{
    if (mModel == nullptr)
        return;
    std::string value;
    uint64_t stamp = 0;
    if (mModel->GetStatus(kUpdateCounter, value, stamp) == 0)
    {
        // An unsigned decimal number, from its leading digits.
        const std::optional<uint64_t> number = CNumber<unsigned long>::Strto(value).Checked();
        mModel->SetStatus(kUpdateCounter, number ? std::to_string(*number + 1) : "0");
    }
    mModel->GetDatabase().Checkpoint(0);
}

bool PresetBrowserController::LoadPresetFromPath(bool inAsync, int32_t inSlot, const std::string& inPath,
                                                 int32_t inReadOptions, int32_t /*inExtra*/)
{
    if ((inSlot == 0 && inPath.empty()) || mPresetManager == nullptr)
        return false;
    CTiming timing("LoadPresetFromPath", "timing", CLog::kNotice, true);
    if (mPresetManager->IsChangingPresetInfo())
    {
        VLOG("preset", CLog::kWarning, "Do not load the preset when we changed its info through the info panel");
        return false;
    }
    // A path that names nothing is one below the presets folder, as playlists store them.
    std::string path = inPath;
    if (std::error_code error; !path.empty() && !std::filesystem::exists(path, error))
        path = mLookups->GetPresetsRoot() + (path.front() == '/' ? "" : "/") + path;
    PresetLoader::PresetToLoadInfo request;
    request.mPresetPath = path;
    request.mSlot = static_cast<uint32_t>(inSlot);
    request.mInstrumentKey = mProductInstrumentKey;
    request.mReadOptions = inReadOptions & ~2;
    request.mAsync = inAsync;
    // A whole preset is no playlist entry, nor the one a restored state named.
    if (inSlot == 0)
        mPlaylistStepping.DropPendingPosition();
    if (inSlot == 0 && GetPlaylistController())
        GetPlaylistController()->SelectEntryAt(-1, true);
    // The hook sees the path as the caller named it (a result row's own path).
    OnPresetLoadRequested(inPath);
    mPresetManager->RequestPresetLoad(request);
    return true;
}

int32_t PresetBrowserController::GetResultCount() const
{
    return mSelection.GetResultCount();
}

int32_t PresetBrowserController::GetCurrentResultRow() const
{
    return mSelection.GetCurrentResultRow();
}

std::string PresetBrowserController::GetCurrentPresetName() const
{
    return mSelection.GetCurrentPresetName();
}

PresetDataId PresetBrowserController::GetCurrentPresetRecord() const
{
    return mSelection.GetCurrentPresetRecord();
}

std::vector<std::string> PresetBrowserController::GetInstrumentKeys() const
{
    return mModel ? mModel->mInstrumentKeys : std::vector<std::string>();
}

bool PresetBrowserController::DeletePreset(const std::string& inKey, const std::string& inPath)
{
    try
    {
        // The population holds its own transaction while it runs. A row that stays keeps its file: the
        // list would otherwise show a preset that cannot load.
        if (mModel != nullptr && !inKey.empty() &&
            !mModel->RemovePresetFromDatabase(inKey, !mIsUpdatingDatabase.load()))
            throw std::runtime_error("the database row could not be removed");
        std::error_code error;
        std::filesystem::remove(inPath, error);
        if (error)
            throw std::filesystem::filesystem_error("remove", inPath, error);
        return true;
    }
    catch (const std::exception& inError)
    {
        VLOG_AT("preset", CLog::kError, "Failed to remove preset ", inKey, " with error : ", inError.what());
    }
    return false;
}

void PresetBrowserController::PurgeUnusedEntries(bool inUseTransaction)
{
    if (mModel == nullptr)
        return;
    // table, key column, referenced column, referencing table, extra condition: our own names only.
    struct Purge
    {
        const char* mTable;
        const char* mKeyColumn;
        const char* mColumn;
        const char* mReferencing;
        const char* mCondition;
    };
    static constexpr Purge kPurges[] = {
        {"Packs", "key_id", "pack", "Preset_Id", "factory = 0"},
        {"Types", "key_id", "type", "Preset_Id", nullptr},
        {"Types_V2", "key_id", "type_v2", "Preset_Id", nullptr},
        {"Subtypes_V2", "key_id", "subtype_v2", "Preset_Id", nullptr},
        {"Sound_designers", "key_id", "sound_designer", "Preset_Id", nullptr},
        {"Artists", "key_id", "artist", "Preset_Id", nullptr},
        {"Characteristics", "key_id", "characteristic_key", "Preset_Characteristics", nullptr},
        {"Characteristics_Types", "key_id", "type_key", "Characteristics", nullptr},
        {"Preset_Tags_V2", "tag_key", "key_id", "Tags_V2", nullptr},
        {"Preset_Tags_V2", "preset_key", "key_id", "Preset_Id", nullptr},
        {"Featured", "preset_key", "key_id", "Preset_Id", nullptr},
        {"Playlist_Presets", "preset_key", "key_id", "Preset_Id", nullptr},
        {"Preset_Metadata", "preset_key", "key_id", "Preset_Id", nullptr},
        {"Preset_Characteristics", "preset_key", "key_id", "Preset_Id", nullptr},
        {"Preset_ProductIds", "preset_key", "key_id", "Preset_Id", nullptr},
        {"Variations", "instrument_id", "key_id", "Instruments", nullptr},
    };
    // The texts are made once: every population and every edit of a preset's names purges.
    static const std::vector<std::string> kStatements = []
    {
        std::vector<std::string> statements;
        for (const Purge& purge : kPurges)
        {
            std::string sql = std::string("DELETE FROM ") + purge.mTable + " WHERE " + purge.mKeyColumn +
                              " NOT IN (SELECT DISTINCT " + purge.mColumn + " FROM " + purge.mReferencing + ")";
            if (purge.mCondition != nullptr)
                sql += std::string(" AND ") + purge.mCondition;
            statements.push_back(std::move(sql));
        }
        return statements;
    }();
    Database& database = mModel->GetDatabase();
    std::optional<ScopedTransaction> transaction;
    if (inUseTransaction && !mIsUpdatingDatabase.load())
        transaction.emplace(database);
    for (const std::string& sql : kStatements)
        database.execute(sql);
    if (transaction)
        transaction->Commit();
}

bool PresetBrowserController::RefreshAfterCompletion(size_t inStep)
{
    switch (inStep)
    {
    case 0:
        // The file opened on the task: what the views read of it before is read again.
        ConfigureFilterControllers();
        return true;
    case 1:
        if (GetPlaylistController() != nullptr)
            GetPlaylistController()->ReloadPlaylists();
        // The playlists can answer now: what MIDI selected and the host restored meanwhile is applied.
        mPlaylistStepping.ApplyHeldMidiSelections(GetLibraryState() != LibraryState::kUnavailable);
        return true;
    case 2:
        if (mPresetManager != nullptr)
            mPresetManager->NotifyPresetDatabaseChanged();
        return true;
    default:
        // The tags' reload also rebuilds the favourites branch; without a tag list only the branch is.
        if (GetTagsSide() != nullptr)
            GetTagsSide()->Reload();
        else
            BuildFavoritesBranch();
        return false;
    }
}

void PresetBrowserController::CheckInitializationDone()
{
    if (mInitializationDone)
        return;
    mInitializationDone = true;
    if (mLibraryStart.HasEnded(std::chrono::milliseconds(0)))
        mLibraryWatch.Complete();
    else
        UpdateSmartFilledControllers(true);
}

void PresetBrowserController::SetBrowserAttached(bool inAttached)
{
    mBrowserAttached = inAttached;
    if (inAttached)
    {
        CheckInitializationDone();
        return;
    }
    // The editor goes: no view pointer may outlive it.
    mViewSide.Clear();
    mActiveFilters.Connect(this, dynamic_cast<LumaketController*>(this), nullptr);
    mFilterTiles.ForgetViews();
}

void PresetBrowserController::timerCallback(int inTimerId)
{
    if (inTimerId == kQueryResultsTimer)
    {
        try
        {
            OnQueryResultsTimer();
        }
        catch (const std::exception& inError)
        {
            VLOG("database", CLog::kError, "The browser's results could not be completed: ", inError.what());
        }
        return;
    }
    if (inTimerId != kStatusTimer)
        return;
    StartTimer(kWatchIntervalMs);
    try
    {
        mLibraryWatch.OnStatusTimer();
    }
    catch (...)
    {
        LogControllerException("timerCallback", std::current_exception());
    }
}

void PresetBrowserController::Init(int32_t /*inFirst*/, bool inPopulate, int32_t /*inThird*/)
{
    // Nothing to populate until the database exists; the flag tells that the task was asked for.
    mPopulationStarted = inPopulate;
}

void PresetBrowserController::SetMode(int32_t inMode, bool /*inFlag*/)
{
    if (inMode >= 0 && inMode <= 2)
        mMode = inMode;
}

void PresetBrowserController::ReloadBrowserPanel(bool inReselectCurrent, bool inReportSelection)
{
    if (mBrowserPanelRefresh)
        mBrowserPanelRefresh(inReselectCurrent, inReportSelection);
}

void PresetBrowserController::SetPlaylistController(std::unique_ptr<PlaylistController> inController)
{
    mSides.SetPlaylists(std::move(inController), mLibraryStart.HasTask());
}

void PresetBrowserController::ClearPlaylistSelection()
{
    mPlaylistStepping.DropPendingPosition();
    PlaylistController* playlist = GetPlaylistController();
    if (playlist == nullptr || (playlist->GetLoadedEntryIndex() < 0 && playlist->GetCurrentEntryUuid().empty()))
        return;
    playlist->SelectEntryAt(-1, true);
    playlist->NotifyCurrentEntryChanged();
}

void PresetBrowserController::RefreshTagViews()
{
    if (GetTagsSide() != nullptr)
        GetTagsSide()->RefreshViews();
}

void PresetBrowserController::DriveTimer(int inTimerId, int inIntervalMs)
{
    mTimerDrive.Drive(inTimerId, inIntervalMs);
}

void PresetBrowserController::RefreshAllFilterControllers()
{
    if (GetBrowsingMode() == kBrowseAll)
        UpdateSmartFilledControllers(true);
}

CharacteristicLists PresetBrowserController::GetCharacteristicsChoices()
{
    CharacteristicLists choices;
    GetCharacteristicsByType(choices);
    return choices;
}

std::unique_ptr<PresetBrowserController::PlaylistController> PresetBrowserController::CreatePlaylistController()
{
    return mPlaylistControllerMaker ? mPlaylistControllerMaker(*this) : nullptr;
}

std::string PresetBrowserController::GetCurrentTagName() const
{
    return GetTagsSide() != nullptr ? GetTagsSide()->GetCurrentTag() : std::string();
}

void PresetBrowserController::SetSubtypesAllOption(bool inOffersAll, bool inHidden)
{
    mSubtypesFilter.SetAllOption(inOffersAll, inHidden);
}

void PresetBrowserController::RefreshResults()
{
    filterPresetList(true, true);
}

void PresetBrowserController::RefreshResultsNow()
{
    filterPresetList(true, true);
}

void PresetBrowserController::BuildFavoritesBranch()
{
    mHardwareSession.BuildFavoritesBranch();
}

void PresetBrowserController::BuildPlaylistsBranch()
{
    mHardwareSession.BuildPlaylistsBranch();
}

void PresetBrowserController::RefreshMidiEventView()
{
    EmitFlashMidiLed(1);
}

void PresetBrowserController::RefreshHiddenView()
{
    RefreshBrowsingState();
}

void PresetBrowserController::SaveFromHardware(int32_t /*inMode*/)
{
    SaveFromKeyboard(false);
}

void PresetBrowserController::ReloadResultView(bool inReselectCurrent, bool inSelectionChanged)
{
    ReloadBrowserPanel(inReselectCurrent, inSelectionChanged);
}

void PresetBrowserController::SelectPlaylistAt(int32_t inIndex)
{
    mPlaylistStepping.SelectFromMidi(BrowserPlaylistStepping::MidiSelection::kPlaylist, inIndex);
}

void PresetBrowserController::SelectSongAt(int32_t inIndex)
{
    mPlaylistStepping.SelectFromMidi(BrowserPlaylistStepping::MidiSelection::kSong, inIndex);
}

void PresetBrowserController::SelectPresetAt(int32_t inIndex)
{
    mPlaylistStepping.SelectFromMidi(BrowserPlaylistStepping::MidiSelection::kPreset, inIndex);
}

} // namespace Velmora::JuceVelmoraLib
