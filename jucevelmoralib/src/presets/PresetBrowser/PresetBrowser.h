#pragma once

// The preset browser panel: binds the result list, its header and the page and filter buttons that
// the GUI XML gives it, turns the controller's results into the list's rows, keeps the current
// preset selected, forwards clicks, likes and sorting to the controller and publishes the browser's
// named signals and slots. Message thread only.

#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetsResultList.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class Button;
class IPresetManager;
class MessagePopup;
class PresetBrowserController;

class PresetBrowser : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener,
                      public PresetsResultListHeader::IListener,
                      public PresetsResultList::IListener,
                      public IPresetBrowserView
{
public:
    // Opens a web address; the desktop's opener by default.
    using UrlOpener = std::function<bool(const std::string&)>;
    static constexpr std::string_view kMissingFilesText =
        "Some files are missing\nSoftware can be used but you might miss some content.";

    // Throws std::runtime_error without a browser controller in the preset manager.
    PresetBrowser(const std::string& inName, IPresetManager& ioManager);
    ~PresetBrowser() override;

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    //--- The controller's and the toolbar's calls.
    // The rows again from the controller's results; then the current preset's row selected (inSync),
    // or the presets of the selection found again among the new rows, by identity.
    void RefreshResultList(bool inSync);
    void SyncToCurrentPreset();
    void SelectPresetRow(int inRow, bool inScroll);
    void SelectPack(const std::string& inBank, bool inShowBanks);
    void OnFiltersCleared();
    void DisplayMissingFilePopup();
    void CloseFilterPanels() override;
    virtual void ShowBanksPanel(bool inShow);
    bool IsHomePageShown() const override;

    //--- Listeners.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    bool onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent* inComponent) override;
    void OnColumnChosen(int inColumn, int inChoice, bool inFromUser) override;
    void OnSortChanged(int inColumn, int inChoice, bool inAscending) override;
    void OnFavoritesToggled(bool inOn, bool inFromUser) override;
    void OnFeaturedToggled(bool inOn, bool inFromUser) override;
    void OnRowClicked(int inRow, int inCommand) override;
    void OnSelectionChanged(const std::vector<int>& inRows) override;
    void OnFavoritesChanged(const std::unordered_map<int, SBrowserRow>& inRows) override;

    //--- The controller's view of the panel.
    ISmartFilledView* FindFilterView(const std::string& inName) override;
    // A filter click shows the results button while the filter panel stays open.
    void EmitFilterClicked(bool inKeepOpen) override { FireInt("ShowHideResultButton", inKeepOpen ? 1 : 0); }
    bool IsCommandKeyDown() const override;
    bool HasResultList() const override { return mResultList != nullptr; }
    void FocusFirstResultRow() override;
    void FocusResultList() override;
    void ApplyHeaderPreferences(int inThirdColumn, std::optional<bool> inFavorites, bool inFeatured) override;
    void ShowExplorePage() override;
    void SelectResultRow(int32_t inRow, bool inScroll) override { SelectPresetRow(inRow, inScroll); }
    void RestoreResultRows(const std::vector<int32_t>& inRows) override;
    void MarkResultRowsLiked(const std::string& inName, const std::string& inType, const std::string& inSubtype,
                             bool inLiked) override;
    void ScrollResultsToTop() override { ScrollResultListToTop(); }
    void RefreshResultCounts() override;
    void ShowBank(const std::string& inBank, bool inFlag) override;
    void OpenLibraryPage() override { Fire("OpenGuiPageLibrary"); }
    void OpenInstrumentPage() override { Fire("OpenGuiPageInstrument"); }
    // The home-page flag is read again; then "OpenGuiPageExplore".
    void RefreshVisibilityFlag() override;
    void RefreshBrowsingState() override;
    void ClearSearchAndActiveFilters() override { OnFiltersCleared(); }
    bool PressButtonIfOff(const std::string& inName) override;
    void HoverButton(const std::string& inName, bool inHovered) override;
    bool IsButtonShownAndOn(const std::string& inName) const override;
    bool IsComponentShown(const std::string& inName) const override;
    bool HasTagsList() const override;
    void ClearTagsListSelection() override;
    void SelectTagsListEntry(int inIndex) override;
    // Filter panels close and the "searchbar" edits (a plain component takes the focus).
    void StartSearchEditing() override;
    void ShowControllerName(const std::string& inName) override { FireString("ChangeMidiController", inName); }
    void ShowHardwareIndicator(int32_t inIndicator) override;
    void FlashMidiLed() override { Fire("FlashMidiLed"); }

    PresetBrowserResultList* GetResultList() const noexcept { return mResultList; }
    PresetBrowserResultListHeader* GetHeader() const noexcept { return mHeader; }
    MessagePopup* GetMissingFilesPopup() const noexcept { return mMissingFilesPopup; }
    void SetUrlOpener(UrlOpener inOpener) { mUrlOpener = std::move(inOpener); }
    // The reinstall button's action: the product's "ResourcesUrl" when it is a web address.
    bool Reinstall();

    // What the toolbar asks after each change of the current preset.
    void EmitNewPresetToDisplay() { FireStringInt("NewPresetToDisplay", {}, 0); }
    // "SetBankName" and "SetBankImage" of a bank shown alone (a picked pack, an import's first bank).
    void ShowBankHeader(const std::string& inBank);

private:
    std::vector<SBrowserRow> BuildResultRows() const;
    // The header's counts, or that the library is still being opened.
    void ShowResultCounts(int inSelectedCount);
    // The controller's refresh: RefreshResultList, then the selection reported to the listeners when
    // asked, unless selecting it already did.
    void ReloadResultList(bool inReselectCurrent, bool inReportSelection);
    // Selects the rows of the presets last selected, in their selection order; false when that
    // changes nothing.
    bool RestoreSelectedPresets();
    // The first two columns back to their first choice, titled by it.
    static void ResetHeaderChoices(PresetBrowserResultListHeader* ioHeader);
    bool mRefreshFilterNamesOnBuild = true;
    void RegisterSlots();
    void Fire(std::string_view inName);
    void FireInt(std::string_view inName, int inValue);
    void FireString(std::string_view inName, const std::string& inValue);
    void FireStringInt(std::string_view inName, const std::string& inValue, int inNumber);
    void ScrollResultListToTop();
    void SetFilterVisible(SmartFilledController& ioFilter, Button* inButton, bool inVisible);
    std::vector<SmartFilledController*> FilterControllers() const;
    // The six categories' pending matching-names updates dropped, then the (now idle) update run.
    void ClearPendingFilterUpdates();
    Button* FindButton(const std::string& inName, bool inListen);
    void ToggleUserMode(int inOn);
    void SetCurrentTag(const std::string& inTag);
    void HandleTabSwitch(int inTab);

    IPresetManager& mPresetManager;
    PresetBrowserController* mController;
    MessagePopup* mMissingFilesPopup = nullptr;
    Button* mMessageButton = nullptr;
    PresetBrowserResultList* mResultList = nullptr;
    PresetBrowserResultListHeader* mHeader = nullptr;
    Button* mClearSearchButton = nullptr;
    DeclarativeUI::SmartComponent* mSearchBar = nullptr;
    DeclarativeUI::SmartComponent* mCurrentTagTitle = nullptr;
    DeclarativeUI::SmartComponent* mGridFilterPanel = nullptr;
    DeclarativeUI::SmartComponent* mAnimatedFilterPanel = nullptr;
    Button* mVariationsFilterButton = nullptr;
    Button* mTypesFilterButton = nullptr;
    Button* mCharacteristicsFilterButton = nullptr;
    Button* mPacksFilterButton = nullptr;
    Button* mArtistsFilterButton = nullptr;
    Button* mLikedSoundsButton = nullptr;
    Button* mAllSoundsButton = nullptr;
    Button* mSoundBanksButton = nullptr;
    Button* mHomePageButton = nullptr;
    Button* mUserFilterButton = nullptr;
    DeclarativeUI::SmartComponent* mHomePanel = nullptr;
    std::unordered_set<Button*> mFilterButtons;
    bool mSelectionInProgress = false;
    // The database keys of the selected presets, as last chosen (not as restored): a preset still
    // to stream in, or gone from the results for a while, stays wanted.
    std::vector<int32_t> mSelectedPresetKeys;
    bool mRestoringSelection = false;
    bool mHomeFocusHold = false;
    bool mBound = false;
    UrlOpener mUrlOpener;

    std::map<std::string, boost::signals2::signal<void()>, std::less<>> mVoidSignals;
    std::map<std::string, boost::signals2::signal<void(int)>, std::less<>> mIntSignals;
    std::map<std::string, boost::signals2::signal<void(const std::string&)>, std::less<>> mStringSignals;
    std::map<std::string, boost::signals2::signal<void(const std::string&, int)>, std::less<>> mStringIntSignals;
};

} // namespace Velmora::JuceVelmoraLib
