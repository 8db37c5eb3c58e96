#include "jucevelmoralib/src/core/Store/LumaketController.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserNames.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"
#include "jucevelmoralib/src/core/Store/CatalogueSource.h"
#include "jucevelmoralib/src/core/Store/CatalogueUpdate.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <system_error>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kStoreLog = "lumaket";
constexpr const char* kDatabaseLog = "database";

const std::array<const char*, 4> kSortColumns = {"pi.name", "sd.name", "i.name", "t.name"};

} // namespace

std::filesystem::path LumaketController::DefaultTemporaryBase()
{
    // An installed bundle's resources are read-only: the store writes into the user's data.
    const std::string userData = Resources::GetInstance().GetUserDataFolder();
    return userData.empty() ? std::filesystem::path() : std::filesystem::path(userData) / "tmp";
}

LumaketController::LumaketController(std::string inDatabasePath, IPresetManager* inPresetManager,
                                     std::vector<std::string> inInstrumentNames, std::filesystem::path inTemporaryBase)
    : PresetBrowserController(std::move(inDatabasePath), inPresetManager, std::move(inInstrumentNames))
{
    if (!inTemporaryBase.empty())
    {
        try
        {
            std::filesystem::path candidate;
            do
                candidate = inTemporaryBase / GenerateUuid("%%%%-%%%%-%%%%-%%%%");
            while (std::filesystem::symlink_status(candidate).type() != std::filesystem::file_type::not_found);
            mTemporaryFolder = candidate;
        }
        catch (const std::filesystem::filesystem_error& inError)
        {
            VLOG(kStoreLog, CLog::kError,
                 "LumaketController: failed to get temporary directory path: ", inError.what());
        }
    }
    ConfigureStoreControllers();
}

LumaketController::~LumaketController()
{
    for (const int timer : {kStoreClosingTimer, kPreviewLoadTimer})
        DriveTimer(timer, 0);
    // The GUI may outlive the controller (a browser replaced, or the preset manager going first):
    // its views must not call back into it.
    if (mStoreView != nullptr)
        mStoreView->OnStoreControllerDestroyed();
    for (SmartFilledController* controller : std::initializer_list<SmartFilledController*>{
             &mPromotionsList, &mAllPacksList, &mLibraryList, &mFreeList, &mGenreFilter, &mSubgenreFilter})
    {
        for (ISmartFilledView* view : controller->GetViews())
            view->SetController(nullptr);
        controller->ClearViews();
    }
    RemoveTemporaryFolder();
}

void LumaketController::ConfigureStoreControllers()
{
    SmartFilledControllerSettings packs("Purchasable_Packs", "", "Banks", "p");
    packs.mGroupColumn = "instrument_id";
    packs.mGroupValue = InstrumentText();
    packs.mSorted = false;
    for (PurchasablePacksController* list : {&mPromotionsList, &mAllPacksList, &mLibraryList, &mFreeList})
        list->Configure(packs, this);
    mGenreFilter.Configure(SmartFilledControllerSettings("Genres", "sg.genre_id", "Genres", "g"), this);
    mSubgenreFilter.Configure(SmartFilledControllerSettings("SubGenres", "ppg.subgenre_id", "Sub-Genres", "sg"), this);
    mPromotionsList.SetListKind(kPacksOnOffer);
    mAllPacksList.SetListKind(kAllPacks);
    mLibraryList.SetListKind(kLibraryPacks);
    mFreeList.SetListKind(kFreePacks);
}

int LumaketController::GetStoreTimerInterval(int inTimerId) const
{
    const auto found = mStoreTimerIntervals.find(inTimerId);
    return found != mStoreTimerIntervals.end() ? found->second : 0;
}

void LumaketController::StartStoreTimer(int inTimerId, int inIntervalMs)
{
    mStoreTimerIntervals[inTimerId] = inIntervalMs;
    DriveTimer(inTimerId, inIntervalMs);
}

//--- Catalogue.

void LumaketController::UpdateCatalogue(const std::vector<PresetPackInfo>& inPacks)
{
    if (GetModel() == nullptr)
        return;
    JuceVelmoraLib::UpdateCatalogue(GetModel()->GetDatabase(), Instrument(), inPacks);
}

void LumaketController::UpdateCatalogueFrom(ICatalogueSource& ioSource)
{
    const std::optional<std::vector<PresetPackInfo>> packs = ioSource.ReadCatalogue();
    if (!packs)
        return;
    mIconsRoot = ioSource.GetIconsRoot();
    UpdateCatalogue(*packs);
    ReloadPackLists(false);
}

//--- Look-ups.

std::string LumaketController::GetPresetComment(const std::string& inFilePath)
{
    if (GetModel() == nullptr)
        return {};
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(inFilePath, error);
    if (error)
        return {};
    const SqlClause where = GetModel()->PresetPathCondition("file_path", canonical.string());
    std::string comment;
    GetModel()->GetDatabase().execute("SELECT comment FROM `Preset_Id` WHERE " + where.mText, where.mValues,
                                      ReadSingleText, &comment);
    return comment;
}

std::optional<std::string> LumaketController::GetGenreOfSubgenre(const std::string& inSubgenre)
{
    if (GetModel() == nullptr)
        return std::nullopt;
    std::string genre;
    GetModel()->GetDatabase().execute("SELECT Genres.name FROM Genres JOIN Subgenres ON "
                                      "Genres.key_id=Subgenres.genre_id WHERE Subgenres.name=?",
                                      {SqlValue(inSubgenre)}, ReadSingleText, &genre);
    if (genre.empty())
        return std::nullopt;
    return genre;
}

std::vector<std::string> LumaketController::GetSubgenresOfGenre(const std::string& inGenre)
{
    std::vector<std::string> names;
    if (GetModel() != nullptr)
        GetModel()->GetDatabase().execute("SELECT Subgenres.name FROM Subgenres JOIN Genres ON "
                                          "Genres.key_id=Subgenres.genre_id WHERE Genres.name=?",
                                          {SqlValue(inGenre)}, CollectFirstColumn, &names);
    return names;
}

void LumaketController::RemoveStoreFilter(const std::string& inLabel)
{
    for (SmartFilledController* filter :
         {static_cast<SmartFilledController*>(&mGenreFilter), static_cast<SmartFilledController*>(&mSubgenreFilter)})
        if (filter->GetSelection().count(inLabel) > 0)
            filter->SelectItem(inLabel, true, true, true);
}

void LumaketController::RemoveStorePackOfPreset(const std::string& inPresetName)
{
    if (GetModel() == nullptr || mActivePackList == nullptr)
        return;
    std::string pack;
    GetModel()->GetDatabase().execute(
        "SELECT pack.name FROM `Purchasable_Packs` pack JOIN `Purchasable_Packs_Presets` preset ON "
        "preset.product_id=pack.product_id WHERE preset.name=? AND pack.instrument_id=?",
        {SqlValue(inPresetName), SqlValue(static_cast<int64_t>(Instrument()))}, ReadSingleText, &pack);
    if (pack.empty() || mActivePackList->GetSelection().count(pack) == 0)
        return;
    mActivePackList->SelectItem(pack, true, true, true);
    if (mStoreView != nullptr)
        mStoreView->ResetPackPage();
}

//--- The store's lifecycle.

void LumaketController::RegisterStoreView(IStoreView* inView)
{
    mStoreView = inView;
    if (mStoreView == nullptr)
        return;
    const auto bind = [](SmartFilledController& ioController, ISmartFilledView* inList)
    {
        if (inList == nullptr)
            return;
        inList->SetController(&ioController);
        ioController.AddView(inList);
    };
    bind(mPromotionsList, mStoreView->FindStoreList("Sound Banks Promos List"));
    bind(mAllPacksList, mStoreView->FindStoreList("Sound Banks List"));
    if (IPresetBrowserView* browser = GetBrowserView())
        bind(mAllPacksList, browser->FindFilterView("Home Store Preview Banks List"));
    bind(mLibraryList, mStoreView->FindStoreList("My Library List"));
    bind(mFreeList, mStoreView->FindStoreList("Free Banks List"));
    bind(mGenreFilter, mStoreView->FindStoreList("Store Genres Filter"));
    bind(mSubgenreFilter, mStoreView->FindStoreList("Store Subgenres Filter"));
}

void LumaketController::ForgetStoreView(const IStoreView* inView)
{
    if (mStoreView != inView)
        return;
    mStoreView = nullptr;
    for (SmartFilledController* controller : std::initializer_list<SmartFilledController*>{
             &mPromotionsList, &mAllPacksList, &mLibraryList, &mFreeList, &mGenreFilter, &mSubgenreFilter})
        controller->ClearViews();
}

void LumaketController::ClearStoreBindings()
{
    mViewInitialised = false;
    mStoreView = nullptr;
    mPackPage = nullptr;
    for (SmartFilledController* controller : std::initializer_list<SmartFilledController*>{
             &mPromotionsList, &mAllPacksList, &mLibraryList, &mFreeList, &mGenreFilter, &mSubgenreFilter})
        controller->ClearViews();
}

std::pair<std::string, SqlClause> LumaketController::BuildSearchParts(const std::string& inSearchText)
{
    if (inSearchText.empty())
        return {};
    const SqlValue pattern = MakeLikePattern(inSearchText);
    SqlClause rank;
    rank.mText = ", CASE";
    int rankValue = 1;
    for (const char* column : {"name", "baseline", "sound_designer", "description", "parents"})
    {
        rank.mText += std::string(" WHEN LOWER(pp.") + column + ") LIKE ? THEN " + std::to_string(rankValue++);
        rank.mValues.push_back(pattern);
    }
    rank.mText += " END search_found ";
    return {" WHERE search_found ", rank};
}

void LumaketController::Requery(SmartFilledController& ioController, const SqlClause& inWhere,
                                const std::string& inAlias, const SqlClause& inRank, bool inPrune)
{
    ioController.UpdateItems(ioController.BuildNamesQuery("", inWhere, inAlias, inRank, ""), inPrune);
    ioController.RefreshViews();
}

void LumaketController::ReloadPackLists(bool inForce)
{
    if (Database* database = GetModel() != nullptr ? &GetModel()->GetDatabase() : nullptr)
    {
        mShortInfoReloading = true;
        mShortInfo.clear();
        uint64_t count = 0;
        database->execute("SELECT COUNT(*) FROM `Purchasable_Packs` WHERE instrument_id = " + InstrumentText(),
                          ReadSingleNumber, &count);
        mShortInfo.reserve(static_cast<size_t>(std::min<uint64_t>(count, 1u << 20)));
        database->execute("SELECT name, price, base_price, is_free, is_currently_free, preset_count, icons_folder, "
                          "product_id, baseline, discount, is_new FROM `Purchasable_Packs` WHERE instrument_id = " +
                              InstrumentText(),
                          ReadPackSummaryRow, &mShortInfo);
        database->execute("SELECT COUNT(preset.key_id), pack.name FROM Preset_Id preset INNER JOIN Packs pack ON "
                          "pack.key_id = preset.pack INNER JOIN Purchasable_Packs pp ON pp.name = pack.name WHERE "
                          "pack.factory = 1 GROUP BY preset.pack",
                          ReadInstalledPresetCountRow, &mShortInfo);
        mShortInfoReloading = false;
    }

    bool showing = false;
    if (mStoreView != nullptr)
    {
        mStoreView->EmitStoreInitializing(IsPopulating() ? 1 : 0);
        showing = mStoreView->IsShowing();
    }

    const auto [condition, rank] = BuildSearchParts(mSearchText);
    const std::string order = mSearchText.empty() ? std::string() : std::string(" search_found ASC");
    for (PurchasablePacksController* list : {&mAllPacksList, &mLibraryList, &mFreeList})
        list->SetOrderPrefix(order);

    if (mStoreView != nullptr)
        for (ISmartFilledView* view : mFreeList.GetViews())
            mStoreView->HideFreeCaption(view);

    SqlClause genreCondition;
    std::string genreJoins;
    mGenreFilter.BuildSelectionCondition(" OR ", genreCondition, genreJoins);
    std::ostringstream withGenres;
    withGenres << condition;
    AppendWhereOrAnd(withGenres, genreCondition.mText);
    const SqlClause byGenre{withGenres.str(), {}};
    const SqlClause bySearch{condition, {}};

    Requery(mAllPacksList, byGenre, "pp", rank, false);

    if (!mStoreOpenedOnce)
    {
        if (mStoreView != nullptr)
            mStoreView->UpdateNewPacksBadges();
        return;
    }
    if (IsPopulating())
    {
        if (mStoreView != nullptr)
        {
            mStoreView->EmitShowPromos(0);
            mStoreView->EmitShowCollection(0);
            mStoreView->EmitCollectionTitle("LATEST BANKS");
        }
        return;
    }
    if (!showing && !inForce)
    {
        RefreshPackPresetList();
        return;
    }
    Requery(mPromotionsList, byGenre, "pp", rank, true);
    Requery(mLibraryList, bySearch, "pp", rank, true);
    Requery(mFreeList, bySearch, "pp", rank, true);
    Requery(mGenreFilter, bySearch, "g", rank, true);
    Requery(mSubgenreFilter, bySearch, "sg", rank, true);

    if (mStoreView != nullptr)
    {
        const bool searching = !mSearchText.empty();
        const bool filtered = !mGenreFilter.GetSelection().empty() || !mSubgenreFilter.GetSelection().empty();
        const bool anyPack = !mAllPacksList.GetItems().empty();
        mStoreView->EmitShowPromos(!searching && !filtered && !mPromotionsList.GetItems().empty() ? 1 : 0);
        mStoreView->EmitShowCollection((searching ? anyPack : (filtered || anyPack)) ? 1 : 0);
        mStoreView->EmitCollectionTitle(searching ? "SEARCH RESULTS" : "LATEST BANKS");
        mStoreView->UpdateNoResultsMessage(searching && !anyPack, mSearchText);
    }
    RefreshPackPresetList();
}

PresetPackShortInfo LumaketController::GetPresetPackShortInfo(const std::string& inName)
{
    if (mShortInfoReloading)
    {
        VLOG(kDatabaseLog, CLog::kWarning, "GetPresetPackShortInfo during update for pack ", inName);
        return {};
    }
    if (const auto found = mShortInfo.find(inName); found != mShortInfo.end())
        return found->second;
    VLOG(kDatabaseLog, CLog::kWarning, "No short info found for the preset pack ", inName);
    return {};
}

void LumaketController::CreateTemporaryFolder()
{
    if (mTemporaryFolder.empty())
        return;
    std::error_code error;
    if (std::filesystem::symlink_status(mTemporaryFolder, error).type() == std::filesystem::file_type::not_found)
        std::filesystem::create_directories(mTemporaryFolder, error);
    if (error)
        VLOG("init", CLog::kError, "LumaketController: failed to create temporary directory: ", error.message());
}

void LumaketController::RemoveTemporaryFolder()
{
    if (mTemporaryFolder.empty())
        return;
    std::error_code error;
    if (std::filesystem::exists(mTemporaryFolder, error))
        std::filesystem::remove_all(mTemporaryFolder, error);
    if (error)
        VLOG("exit", CLog::kError, "LumaketController: failed to delete temporary directory: ", error.message());
}

std::string LumaketController::WriteRememberedCopy()
{
    IPresetManager* manager = GetPresetManager();
    std::error_code error;
    if (manager == nullptr || mTemporaryFolder.empty() || !std::filesystem::is_directory(mTemporaryFolder, error))
        return {};
    const std::filesystem::path path = mTemporaryFolder / ("remembered-" + GenerateUuid("%%%%%%%%") + ".preset");
    if (!WritePresetFile(path.string(), manager->GetCurrentPresetData()))
    {
        VLOG(kStoreLog, CLog::kError, "LumaketController: the current preset could not be kept in ", path.string());
        std::filesystem::remove(path, error);
        return {};
    }
    return path.string();
}

void LumaketController::SetStoreShown(bool inShown)
{
    if (!inShown)
    {
        StartStoreTimer(kStoreClosingTimer, kStoreClosingDelayMs);
        return;
    }
    StartStoreTimer(kStoreClosingTimer, 0);
    mStoreShown = true;
    IPresetManager* manager = GetPresetManager();
    if (!mStoreOpenedOnce)
    {
        mStoreOpenedOnce = true;
        CreateTemporaryFolder();
        if (manager != nullptr)
            manager->UpdatePurchasablePacks();
    }
    ReloadPackLists(true);

    mRememberedIsCopy = false;
    mRememberedPreset.clear();
    if (manager != nullptr && manager->IsPresetModified())
    {
        mRememberedPreset = WriteRememberedCopy();
        mRememberedIsCopy = !mRememberedPreset.empty();
    }
    if (!mRememberedIsCopy && GetModel() != nullptr)
        mRememberedPreset = GetModel()->mCurrentPresetPath;

    if (GetModel() != nullptr)
    {
        uint64_t count = 0;
        GetModel()->GetDatabase().execute("SELECT COUNT(DISTINCT pp.product_id) FROM Purchasable_Packs pp",
                                          ReadSingleNumber, &count);
        if (GetBrowserView() != nullptr && manager != nullptr)
            manager->SetNamedValue(BrowserNames::kPrefPacksViewedCount, false, 0, static_cast<float>(count));
        if (mStoreView != nullptr)
            mStoreView->EmitStoreInitializing(count == 0 ? 1 : 0);
    }
    if (mActivePackList != nullptr && !mActivePackList->GetSelection().empty())
        mActivePackList->ClearSelection(true);
    if (manager != nullptr)
        manager->RecordUsageEvent("Store", "Open", 1);
}

void LumaketController::CloseStore()
{
    StartStoreTimer(kStoreClosingTimer, 0);
    ResetCurrentPack();
    mStoreShown = false;
    mSearchText.clear();
    if (mStoreView != nullptr)
        mStoreView->ClearSearchBar();
    if (mActivePackList != nullptr && !mActivePackList->GetSelection().empty())
        mActivePackList->ClearSelection(true);
    filterPresetList(true, true);

    IPresetManager* manager = GetPresetManager();
    bool handedToLoader = false;
    if (manager != nullptr && !mRememberedPreset.empty())
    {
        const std::string loadedPack = manager->mCurrentPresetId.mBank;
        const std::vector<std::string>& listed = mBanksFilter.GetItems();
        const bool keep =
            std::find(listed.begin(), listed.end(), loadedPack) != listed.end() && !IsExistingBank(loadedPack);
        if (!keep)
        {
            PresetLoader::PresetToLoadInfo request;
            request.mPresetPath = mRememberedPreset;
            request.mSlot = 0;
            request.mInstrumentKey = Instrument();
            request.mReadOptions = 2;
            request.mLoadAsModified = mRememberedIsCopy;
            ResetCurrentPreset();
            RequestRememberedLoad(request);
            handedToLoader = true;
        }
    }
    // The loader reads a requested copy later, on its own thread: that copy stays, and goes with the
    // temporary folder. Only the one file the store wrote, and only inside its own folder.
    if (mRememberedIsCopy && !handedToLoader && !mTemporaryFolder.empty() &&
        std::filesystem::path(mRememberedPreset).parent_path() == mTemporaryFolder)
    {
        std::error_code ignored;
        std::filesystem::remove(mRememberedPreset, ignored);
    }
    mRememberedPreset.clear();
    mRememberedIsCopy = false;
    SetAllPacksNewFlag(0);
}

void LumaketController::RequestRememberedLoad(const PresetLoader::PresetToLoadInfo& inRequest)
{
    if (IPresetManager* manager = GetPresetManager())
        manager->RequestPresetLoad(inRequest);
}

void LumaketController::timerCallback(int inTimerId)
{
    if (inTimerId == kStoreClosingTimer)
    {
        CloseStore();
        return;
    }
    if (inTimerId == kPreviewLoadTimer)
    {
        StartStoreTimer(kPreviewLoadTimer, 0);
        IStorePresetList* list = mStoreView != nullptr ? mStoreView->GetPresetList() : nullptr;
        if (list == nullptr)
            return;
        const int row = list->GetCurrentRow();
        if (row < 0 || row >= list->GetRowCount())
            return;
        const std::string path = list->GetRow(row).file_path;
        if (path.empty())
            return;
        list->SelectRow(row, true);
        LoadPresetFromPath(false, 0, path, 3, 0);
        return;
    }
    PresetBrowserController::timerCallback(inTimerId);
}

std::string LumaketController::GetVisibilityCondition(bool inPlain)
{
    const std::string plain = PresetBrowserController::GetVisibilityCondition(inPlain);
    if (inPlain || !mStoreShown || mTemporaryFolder.empty())
        return plain;
    std::error_code error;
    if (!std::filesystem::exists(mTemporaryFolder, error))
    {
        if (error)
            VLOG(kStoreLog, CLog::kError, "LumaketController: temporary directory error: ", error.message());
        return plain;
    }
    const std::filesystem::path canonical = std::filesystem::canonical(mTemporaryFolder, error);
    if (error)
    {
        VLOG(kStoreLog, CLog::kError, "LumaketController: temporary directory error: ", error.message());
        return plain;
    }
    // The folder's own name is ours; escaping keeps a quote in the user's path harmless, and the
    // wildcards of the path are matched literally. Rows below the presets folder hold the path relative
    // to it, older ones the whole path.
    std::string condition = "(pi.hide_in_browser = 0 OR pi.file_path LIKE '" +
                            EscapeSqlString(EscapeLikeWildcards(canonical.string())) + "%' ESCAPE '\\'";
    if (const std::string relative = GetModel() != nullptr ? GetModel()->StoredPresetPath(canonical.string()) : "";
        !relative.empty() && relative.front() != '/')
        condition += " OR pi.file_path LIKE '" + EscapeSqlString(EscapeLikeWildcards(relative)) + "%' ESCAPE '\\'";
    return condition + ")";
}

void LumaketController::SetAllPacksNewFlag(int inValue)
{
    if (GetModel() != nullptr)
        GetModel()->GetDatabase().execute("UPDATE `Purchasable_Packs` SET is_new=" + std::to_string(inValue));
    if (mStoreView != nullptr)
        mStoreView->UpdateNewPacksBadges();
}

void LumaketController::ReloadBrowserPanel(bool inReselectCurrent, bool inReportSelection)
{
    PresetBrowserController::ReloadBrowserPanel(inReselectCurrent, inReportSelection);
    ReloadPackLists(false);
}

//--- Pack selection.

void LumaketController::ResetCurrentPack()
{
    if (!mPackShown)
        return;
    mPackShown = false;
    mCurrentPack = PresetPackInfo();
    mCurrentPackName.clear();
    if (mPackPage != nullptr)
        mPackPage->UpdatePriceAndCount();
}

void LumaketController::OnFilterSelectionChanged(SmartFilledController& inController)
{
    auto* list = dynamic_cast<PurchasablePacksController*>(&inController);
    const bool isStoreList =
        list == &mPromotionsList || list == &mAllPacksList || list == &mLibraryList || list == &mFreeList;
    if (!isStoreList)
    {
        if (&inController == &mGenreFilter || &inController == &mSubgenreFilter)
            ReloadPackLists(false);
        else
            filterPresetList(true, true);
        return;
    }
    const CTiming timing("[Lumaket] PurchasablePackSelected", "timing", CLog::kInfo, true);
    if (list->GetSelection().empty())
    {
        RefreshPackPresetList();
        ResetCurrentPack();
        return;
    }
    if (mActivePackList != nullptr && mActivePackList != list)
        mActivePackList->ClearSelection(false);
    mActivePackList = list;
    if (!mStoreShown)
    {
        list->ClearSelection(false);
        return;
    }
    const std::string name = *list->GetSelection().begin();
    if (name != mCurrentPackName)
    {
        mCurrentPackName = name;
        if (IPresetManager* manager = GetPresetManager())
            manager->RecordUsageEvent("Store", "Selected", nlohmann::json(name), 1);
        {
            const CTiming packTiming("[Lumaket] InitCurrentPresetPackInfo", "timing", CLog::kInfo, true);
            mCurrentPack = PresetPackInfo();
            if (GetModel() != nullptr)
            {
                Database& database = GetModel()->GetDatabase();
                database.execute("SELECT name, description, price, base_price, is_free, preset_count, icons_folder, "
                                 "product_id, parents, baseline, is_currently_free, discount, owned, "
                                 "sound_designer, issued_on FROM `Purchasable_Packs` WHERE name=? AND "
                                 "instrument_id = " +
                                     InstrumentText(),
                                 {SqlValue(name)}, ReadPackDetailsRow, &mCurrentPack);
                database.execute("SELECT DISTINCT name FROM `Purchasable_Packs_Preview` WHERE product_id=" +
                                     std::to_string(mCurrentPack.product_id),
                                 CollectFirstColumn, &mCurrentPack.preview_preset_names);
            }
        }
        if (!mPackShown)
        {
            mPackShown = true;
            if (mPackPage != nullptr)
                mPackPage->UpdatePriceAndCount();
        }
    }
    RefreshPackPresetList();
    if (mStoreView != nullptr)
    {
        mStoreView->ResetPackPage();
        mStoreView->SelectFirstPreset();
    }
    OpenCurrentPackDemoSong();
}

void LumaketController::RefreshPackPresetList()
{
    if (IsPopulating() || mActivePackList == nullptr)
        return;
    IStorePresetList* list = mStoreView != nullptr ? mStoreView->GetPresetList() : nullptr;
    if (mActivePackList->GetSelection().empty())
    {
        if (list != nullptr)
            list->SetRows({});
        return;
    }
    SqlClause packCondition;
    std::string joins;
    mActivePackList->BuildSelectionCondition(" OR ", packCondition, joins);
    std::ostringstream where;
    AppendWhereOrAnd(where, packCondition.mText);
    AppendWhereOrAnd(where, GetVisibilityCondition(false));
    const SqlClause head = BuildSearchSelectHead("");
    const size_t column = static_cast<size_t>(mSortColumn) < kSortColumns.size() ? static_cast<size_t>(mSortColumn) : 0;
    SqlClause query{head.mText + std::string(kPresetResultJoins) + InstrumentText() + joins + where.str() +
                        " ORDER BY " + kSortColumns[column] + " " + (mSortAscending ? "ASC" : "DESC"),
                    head.mValues};
    std::vector<StoreResultListRow> rows;
    StorePresetRows context{this, &rows};
    if (GetModel() != nullptr)
    {
        GetModel()->GetDatabase().execute(query, ReadStorePresetRow, &context);
        for (StoreResultListRow& row : rows)
            row.file_path = GetModel()->FullPresetPath(row.file_path);
    }
    if (list != nullptr)
        list->SetRows(std::move(rows));
}

void LumaketController::OpenCurrentPackDemoSong()
{
    std::string url;
    if (GetModel() != nullptr)
        GetModel()->GetDatabase().execute("SELECT d.url FROM Purchasable_Packs_DemoSongs p JOIN Demo_Songs d ON "
                                          "p.song_id = d.key_id WHERE p.product_id = " +
                                              std::to_string(mCurrentPack.product_id) + " LIMIT 1;",
                                          ReadSingleText, &url);
    if (IPresetManager* manager = GetPresetManager())
        manager->SetDemoSongUrl(url);
}

void LumaketController::OpenPackByName(const std::string& inName)
{
    if (mStoreView == nullptr)
        return;
    ReloadPackLists(false);
    mStoreView->EmitOpenStore();
    for (PurchasablePacksController* list : {&mAllPacksList, &mLibraryList, &mPromotionsList, &mFreeList})
    {
        const std::vector<std::string>& items = list->GetItems();
        if (std::find(items.begin(), items.end(), inName) != items.end())
        {
            list->SetSelectedItems({inName}, true);
            return;
        }
    }
}

void LumaketController::StepPackPage(int inDirection)
{
    IStorePresetList* list = mStoreView != nullptr ? mStoreView->GetPresetList() : nullptr;
    if (list == nullptr)
        return;
    int current = list->GetCurrentRow();
    if (current < 0)
        current = list->GetFirstSelectedRow();
    int target = -1;
    if (inDirection > 0)
        target = current < 0 ? 0 : (current + 1 < list->GetRowCount() ? current + 1 : -1);
    else if (current > 0)
        target = current - 1;
    if (target < 0)
        return;
    list->SelectRow(target, false);
    mStoreView->onRowHovered(target);
    StartStoreTimer(kPreviewLoadTimer, kPreviewLoadDelayMs);
}

int32_t LumaketController::SelectNextPreset(bool inWrap)
{
    if (!mStoreShown)
        return PresetBrowserController::SelectNextPreset(inWrap);
    StepPackPage(1);
    return -1;
}

int32_t LumaketController::SelectPreviousPreset(bool inWrap)
{
    if (!mStoreShown)
        return PresetBrowserController::SelectPreviousPreset(inWrap);
    StepPackPage(-1);
    return -1;
}

} // namespace Velmora::JuceVelmoraLib
