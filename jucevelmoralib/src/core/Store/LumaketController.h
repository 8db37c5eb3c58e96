#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/Store/PresetPackInfo.h"
#include "jucevelmoralib/src/core/Store/StoreFilterControllers.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class ICatalogueSource;

// The store view's preset list as the controller drives it.
class IStorePresetList
{
public:
    virtual ~IStorePresetList() = default;
    virtual void SetRows(std::vector<StoreResultListRow> inRows) = 0;
    virtual int GetRowCount() const = 0;
    // -1 for none.
    virtual int GetCurrentRow() const = 0;
    virtual int GetFirstSelectedRow() const = 0;
    // The row of that index, the list's empty row outside the rows.
    virtual const StoreResultListRow& GetRow(int inIndex) const = 0;
    virtual void SelectRow(int inIndex, bool inNotify) = 0;
};

// The pack page as the controller drives it.
class IPackPage
{
public:
    virtual ~IPackPage() = default;
    virtual void UpdatePriceAndCount() = 0;
};

// The store view as its controller sees it: its signals, its children and its glue.
class IStoreView
{
public:
    virtual ~IStoreView() = default;
    virtual void EmitStoreInitializing(int inValue) = 0;
    virtual void EmitShowPromos(int inValue) = 0;
    virtual void EmitShowCollection(int inValue) = 0;
    virtual void EmitCollectionTitle(const std::string& inTitle) = 0;
    virtual void EmitOpenStore() = 0;
    // The view and all its parents visible and on the desktop.
    virtual bool IsShowing() const = 0;
    virtual void UpdateNewPacksBadges() = 0;
    virtual void UpdateNoResultsMessage(bool inNoResults, const std::string& inSearchText) = 0;
    virtual void ResetPackPage() = 0;
    virtual void SelectFirstPreset() = 0;
    virtual void onRowHovered(int inRow) = 0;
    // The pack tile list or filter of that name below the view; null when missing or of another kind.
    virtual ISmartFilledView* FindStoreList(const std::string& inName) = 0;
    // A pack tile list shows no "Free" caption for free packs any more.
    virtual void HideFreeCaption(ISmartFilledView* inList) = 0;
    virtual IStorePresetList* GetPresetList() = 0;
    // Empties the store's search bar without notification and raises its "IsEmpty" with 1; false
    // without one.
    virtual bool ClearSearchBar() = 0;
    // The controller is being destroyed: the view calls it no more.
    virtual void OnStoreControllerDestroyed() = 0;
};

// The preset-pack store's browser controller: the plain browser's duties, the catalogue's pack lists
// and genre filters, the pack page's data and the catalogue update. Message thread, except
// UpdateCatalogue (any thread, its own connection).
class LumaketController : public PresetBrowserController
{
public:
    static constexpr int kStoreClosingTimer = 1;
    static constexpr int kPreviewLoadTimer = 5;
    static constexpr int kStoreClosingDelayMs = 20;
    static constexpr int kPreviewLoadDelayMs = 1000;

    // The folder the store's temporary folder goes into: the user data folder's "tmp".
    LumaketController(std::string inDatabasePath, IPresetManager* inPresetManager,
                      std::vector<std::string> inInstrumentNames,
                      std::filesystem::path inTemporaryBase = DefaultTemporaryBase());
    ~LumaketController() override;

    static std::filesystem::path DefaultTemporaryBase();

    // The active filter chips undo the store's filters through these: a genre or subgenre chosen,
    // and the pack of the purchasable preset of that name (the store view then leaves its pack page).
    void RemoveStoreFilter(const std::string& inLabel);
    void RemoveStorePackOfPreset(const std::string& inPresetName);

    //--- Catalogue.
    void UpdateCatalogue(const std::vector<PresetPackInfo>& inPacks);
    // Reads the source and, when it hands over a catalogue, updates the tables and the lists; the
    // icons of its packs are then looked up below its icons folder.
    void UpdateCatalogueFrom(ICatalogueSource& ioSource);
    const std::filesystem::path& GetIconsRoot() const noexcept { return mIconsRoot; }
    void SetIconsRoot(std::filesystem::path inRoot) { mIconsRoot = std::move(inRoot); }

    //--- Look-ups.
    std::string GetPresetComment(const std::string& inFilePath);
    std::optional<std::string> GetGenreOfSubgenre(const std::string& inSubgenre);
    std::vector<std::string> GetSubgenresOfGenre(const std::string& inGenre);

    //--- The store's lifecycle.
    void RegisterStoreView(IStoreView* inView);
    void ForgetStoreView(const IStoreView* inView);
    // Before each GUI build: the new GUI's store view wires itself and its pack page again.
    void ClearStoreBindings();
    IStoreView* GetStoreView() const noexcept { return mStoreView; }
    void SetPackPage(IPackPage* inPage) noexcept { mPackPage = inPage; }
    IPackPage* GetPackPage() const noexcept { return mPackPage; }
    void SetStoreShown(bool inShown);
    void ReloadPackLists(bool inForce);
    PresetPackShortInfo GetPresetPackShortInfo(const std::string& inName);
    void SetAllPacksNewFlag(int inValue);
    void timerCallback(int inTimerId) override;
    std::string GetVisibilityCondition(bool inPlain) override;
    bool IsStorePageOpen() const override { return mStoreView != nullptr && mStoreShown; }
    // The browser view refreshes, then the pack lists follow the presets that changed.
    void ReloadBrowserPanel(bool inReselectCurrent, bool inReportSelection) override;

    //--- Pack selection and the pack page.
    void OnFilterSelectionChanged(SmartFilledController& inController);
    void RefreshPackPresetList();
    void OpenCurrentPackDemoSong();
    void OpenPackByName(const std::string& inName);
    int32_t SelectNextPreset(bool inWrap) override;
    int32_t SelectPreviousPreset(bool inWrap) override;

    //--- State.
    bool mViewInitialised = false;
    std::string mSearchText;
    int32_t mSortColumn = 0;
    bool mSortAscending = true;

    bool IsStoreShown() const noexcept { return mStoreShown; }
    bool WasStoreOpened() const noexcept { return mStoreOpenedOnce; }
    bool IsPackShown() const noexcept { return mPackShown; }
    const std::string& GetCurrentPackName() const noexcept { return mCurrentPackName; }
    const PresetPackInfo& GetCurrentPack() const noexcept { return mCurrentPack; }
    const std::string& GetRememberedPreset() const noexcept { return mRememberedPreset; }
    const std::filesystem::path& GetTemporaryFolder() const noexcept { return mTemporaryFolder; }
    const std::unordered_map<std::string, PresetPackShortInfo>& GetShortInfoTable() const { return mShortInfo; }
    // The interval each store timer was last given (0: stopped).
    int GetStoreTimerInterval(int inTimerId) const;

    PurchasablePacksController& GetPromotionsList() noexcept { return mPromotionsList; }
    PurchasablePacksController& GetAllPacksList() noexcept { return mAllPacksList; }
    PurchasablePacksController& GetLibraryList() noexcept { return mLibraryList; }
    PurchasablePacksController& GetFreeList() noexcept { return mFreeList; }
    FilterGenresController& GetGenreFilter() noexcept { return mGenreFilter; }
    FilterSubgenresController& GetSubgenreFilter() noexcept { return mSubgenreFilter; }
    PurchasablePacksController* GetActivePackList() const noexcept { return mActivePackList; }

    // The store's SQL pieces for a search text: (condition, rank column).
    static std::pair<std::string, SqlClause> BuildSearchParts(const std::string& inSearchText);

protected:
    // The remembered preset goes back into slot 0 through the preset manager's loader.
    virtual void RequestRememberedLoad(const PresetLoader::PresetToLoadInfo& inRequest);

private:
    void ConfigureStoreControllers();
    void Requery(SmartFilledController& ioController, const SqlClause& inWhere, const std::string& inAlias,
                 const SqlClause& inRank, bool inPrune);
    void ResetCurrentPack();
    void CloseStore();
    void CreateTemporaryFolder();
    void RemoveTemporaryFolder();
    void StartStoreTimer(int inTimerId, int inIntervalMs);
    // Previous (-1) or next (1) row of the pack page's list; the preset loads when the timer fires.
    void StepPackPage(int inDirection);
    // The file the preset manager's current state was written to, inside the temporary folder; empty
    // when it could not be written.
    std::string WriteRememberedCopy();
    unsigned Instrument() const noexcept { return mProductInstrumentKey; }
    std::string InstrumentText() const { return std::to_string(mProductInstrumentKey); }

    IStoreView* mStoreView = nullptr;
    IPackPage* mPackPage = nullptr;
    PurchasablePacksController mPromotionsList;
    PurchasablePacksController mAllPacksList;
    PurchasablePacksController mLibraryList;
    PurchasablePacksController mFreeList;
    FilterGenresController mGenreFilter;
    FilterSubgenresController mSubgenreFilter;
    PurchasablePacksController* mActivePackList = &mAllPacksList;
    bool mStoreShown = false;
    bool mStoreOpenedOnce = false;
    std::string mRememberedPreset;
    bool mRememberedIsCopy = false;
    std::string mCurrentPackName;
    PresetPackInfo mCurrentPack;
    bool mPackShown = false;
    std::unordered_map<std::string, PresetPackShortInfo> mShortInfo;
    std::filesystem::path mTemporaryFolder;
    std::filesystem::path mIconsRoot;
    bool mShortInfoReloading = false;
    std::unordered_map<int, int> mStoreTimerIntervals;
};

} // namespace Velmora::JuceVelmoraLib
