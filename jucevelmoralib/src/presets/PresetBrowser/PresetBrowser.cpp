#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserNames.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBar.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kNoController = "The preset Browser Controller hasn't been created yet";

// The controller's sort keys.
enum SortKey : int32_t
{
    kByName = 1,
    kByType = 2,
    kByDesigner = 3,
    kByInstrument = 4,
    kByBank = 5,
    kByFeatured = 6,
};

int32_t ThirdColumnKey(int inChoice)
{
    static constexpr int32_t keys[] = {kByDesigner, kByBank, kByInstrument};
    return inChoice >= 0 && inChoice < 3 ? keys[inChoice] : 0;
}

bool IsThirdColumnKey(int32_t inKey)
{
    return inKey == kByDesigner || inKey == kByInstrument || inKey == kByBank;
}

// The primary key goes to the secondary place, with its direction.
void DemotePrimary(BrowsingSettings& ioBrowsing)
{
    ioBrowsing.mSecondarySortKey = ioBrowsing.mSortKey;
    ioBrowsing.mSecondarySortDescending = ioBrowsing.mSortDescending;
}

} // namespace

PresetBrowser::PresetBrowser(const std::string& inName, IPresetManager& ioManager)
    : SmartComponent(inName),
      ISmartComponentListener(inName + "_Listener"),
      mPresetManager(ioManager),
      mController(ioManager.GetPresetBrowserController()),
      mUrlOpener(&DeclarativeUI::ViewComp::OpenWithDesktop)
{
    if (mController == nullptr)
        throw std::runtime_error(kNoController);
    // Only a filter shown by its visibility slot narrows to the matching names.
    ClearPendingFilterUpdates();
    using namespace DeclarativeUI;
    for (const BrowserNames::NamedSignature& signal : BrowserNames::kSignals)
    {
        const std::string name(signal.mName);
        switch (signal.mType)
        {
        case e_void_int:
            RegisterSignal(name, e_void_int, &mIntSignals[name]);
            break;
        case e_void_string:
            RegisterSignal(name, e_void_string, &mStringSignals[name]);
            break;
        case e_void_string_int:
            RegisterSignal(name, e_void_string_int, &mStringIntSignals[name]);
            break;
        default:
            RegisterSignal(name, e_void_void, &mVoidSignals[name]);
            break;
        }
    }
    RegisterSlots();
}

PresetBrowser::~PresetBrowser()
{
    if (mResultList != nullptr)
        mResultList->RemoveListener(static_cast<PresetsResultList::IListener*>(this));
    if (mHeader != nullptr)
        mHeader->RemoveListener(static_cast<PresetsResultListHeader::IListener*>(this));
    if (mBound && mController->GetBrowserView() == this)
    {
        mController->ClearPresetBrowserView();
        mController->SetBrowserPanelRefresh({});
        mController->SetGuiOpen(false);
        // The tiles and chips bound by name go with this panel.
        mController->SetBrowserAttached(false);
    }
}

void PresetBrowser::Fire(std::string_view inName)
{
    if (auto found = mVoidSignals.find(inName); found != mVoidSignals.end())
        found->second();
}

void PresetBrowser::FireInt(std::string_view inName, int inValue)
{
    if (auto found = mIntSignals.find(inName); found != mIntSignals.end())
        found->second(inValue);
}

void PresetBrowser::FireString(std::string_view inName, const std::string& inValue)
{
    if (auto found = mStringSignals.find(inName); found != mStringSignals.end())
        found->second(inValue);
}

void PresetBrowser::FireStringInt(std::string_view inName, const std::string& inValue, int inNumber)
{
    if (auto found = mStringIntSignals.find(inName); found != mStringIntSignals.end())
        found->second(inValue, inNumber);
}

void PresetBrowser::RegisterSlots()
{
    using namespace DeclarativeUI;
    const auto onVoid = [this](const char* inName, std::function<void()> inBody)
    { RegisterSlot<void()>(inName, e_void_void, std::move(inBody)); };
    const auto onInt = [this](const char* inName, std::function<void(int)> inBody)
    { RegisterSlot<void(int)>(inName, e_void_int, std::move(inBody)); };
    const auto onString = [this](const char* inName, std::function<void(const std::string&)> inBody)
    { RegisterSlot<void(const std::string&)>(inName, e_void_string, std::move(inBody)); };

    RegisterSlot<void(const std::string&, int)>("SetSelectedPreset", e_void_string_int,
                                                [this](const std::string&, int inRow)
                                                {
                                                    mController->SwitchToFilterMode(true);
                                                    mController->LoadResult(inRow);
                                                });
    onVoid("ClearAllFilters",
           [this]
           {
               mController->SwitchToFilterMode(false);
               // The controller's clearing tells this panel (OnFiltersCleared) itself.
               mController->ClearAllFilters(true);
               ScrollResultListToTop();
               mController->Announce("Clear all filters");
           });
    onVoid("UpdateSearchBar",
           [this]
           {
               mController->SetSearchText(mSearchBar != nullptr ? mSearchBar->GetText() : std::string());
               mController->filterPresetList(true, true);
               if (mResultList != nullptr)
                   mResultList->SetMarkedRow(-1);
           });
    onVoid("UpdateResultListToCurrentPreset",
           [this]
           {
               if (mSelectionInProgress)
                   return;
               SyncToCurrentPreset();
               FireStringInt("NewPresetToDisplay", {}, 0);
           });
    onString("SelectPackInBrowser", [this](const std::string& inBank) { SelectPack(inBank, true); });
    onString("SelectVariation", [this](const std::string& inName) { mController->SelectVariation(inName); });
    onVoid("ScrollToCurrentPresetOnResultList", [this] { SelectPresetRow(mController->GetCurrentResultRow(), true); });
    onInt("SetRandomPresetMode",
          [this](int inValue)
          {
              mController->mShuffleResults = inValue > 0;
              mController->filterPresetList(true, true);
          });
    onVoid("SwitchToFilterModePreset", [this] { mController->SwitchToFilterMode(true); });
    onVoid("SetHomeMode",
           [this]
           {
               CloseFilterPanels();
               mController->SetBrowsingMode(PresetBrowserController::kBrowseAll, true);
           });
    onVoid("SetExploreMode",
           [this]
           {
               CloseFilterPanels();
               if (mHomePageButton != nullptr && mHomePageButton->IsToggled())
                   return;
               mController->SetBrowsingMode(PresetBrowserController::kBrowseAll,
                                            mSoundBanksButton != nullptr && mSoundBanksButton->IsToggled());
           });
    onVoid("SetLikedMode",
           [this]
           {
               CloseFilterPanels();
               mController->SetBrowsingMode(PresetBrowserController::kBrowseLiked, true);
           });
    onVoid("SetTagsMode",
           [this]
           {
               CloseFilterPanels();
               mController->SetBrowsingMode(PresetBrowserController::kBrowseTag, true);
           });
    onInt("ToggleUserMode", [this](int inOn) { ToggleUserMode(inOn); });
    onVoid("SelectFirstPreset",
           [this]
           {
               mController->SwitchToFilterMode(true);
               mController->LoadResult(0);
           });
    onVoid("FocusResultList",
           [this]
           {
               mController->filterPresetList(true, true);
               if (mResultList != nullptr)
                   mResultList->TakeFocus();
           });
    onInt("FocusSearchBar",
          [this](int inEdit)
          {
              if (mHomeFocusHold || (mHomePageButton != nullptr && mHomePageButton->IsToggled()))
              {
                  mHomeFocusHold = false;
                  return;
              }
              CloseFilterPanels();
              if (mSearchBar != nullptr && mSearchBar->isShowing())
              {
                  if (auto* box = dynamic_cast<TextBox*>(mSearchBar); box != nullptr && inEdit != 0)
                      box->StartEditing();
                  else
                      mSearchBar->grabKeyboardFocus();
              }
          });
    onInt("HandleTabSwitch", [this](int inTab) { HandleTabSwitch(inTab); });
    const struct
    {
        const char* mSlot;
        SmartFilledController* mFilter;
        Button* PresetBrowser::*mButton;
    } filters[] = {
        {"SetVariationsFilterVisible", &mController->mVariationsFilter, nullptr},
        {"SetTypesFilterVisible", &mController->mTypesFilter, &PresetBrowser::mTypesFilterButton},
        {"SetCharacteristicsFilterVisible", &mController->mCharacteristicsFilter,
         &PresetBrowser::mCharacteristicsFilterButton},
        {"SetPacksFilterVisible", &mController->mBanksFilter, &PresetBrowser::mPacksFilterButton},
        {"SetDesignersFilterVisible", &mController->mDesignersFilter, nullptr},
        {"SetArtistsFilterVisible", &mController->mArtistsFilter, &PresetBrowser::mArtistsFilterButton},
    };
    for (const auto& filter : filters)
        onInt(filter.mSlot, [this, controller = filter.mFilter, button = filter.mButton](int inVisible)
              { SetFilterVisible(*controller, button != nullptr ? this->*button : nullptr, inVisible != 0); });
    onString("SetCurrentTag", [this](const std::string& inTag) { SetCurrentTag(inTag); });
    onString("SelectMidiController",
             [this](const std::string& inName)
             {
                 if (IPresetManager* manager = mController->GetPresetManager())
                     manager->SelectMidiController(inName);
             });
}

void PresetBrowser::ClearPendingFilterUpdates()
{
    for (SmartFilledController* filter : {static_cast<SmartFilledController*>(&mController->mBanksFilter),
                                          static_cast<SmartFilledController*>(&mController->mTypesFilter),
                                          static_cast<SmartFilledController*>(&mController->mCharacteristicsFilter),
                                          static_cast<SmartFilledController*>(&mController->mVariationsFilter),
                                          static_cast<SmartFilledController*>(&mController->mArtistsFilter),
                                          static_cast<SmartFilledController*>(&mController->mDesignersFilter)})
        filter->mMatchingEnabled = false;
    mController->UpdateSmartFilledMatchingNames();
}

Button* PresetBrowser::FindButton(const std::string& inName, bool inListen)
{
    auto* button = dynamic_cast<Button*>(GetChild(inName, true));
    if (button != nullptr && inListen)
        button->AddListener(static_cast<ISmartComponentListener*>(this));
    return button;
}

void PresetBrowser::UpdateAfterChildrenLoading()
{
    for (const char* name : {"filter_button", "sort_button"})
        if (SmartComponent* child = GetChild(name, true))
            child->AddListener(static_cast<ISmartComponentListener*>(this));
    // Another panel already serves the controller: this one stays unbound, its header reset only.
    if (mController->IsGuiOpen())
    {
        ResetHeaderChoices(dynamic_cast<PresetBrowserResultListHeader*>(GetChild("PRL Header", true)));
        return;
    }
    mClearSearchButton = FindButton("clear_searchbar_button", true);
    mResultList = dynamic_cast<PresetBrowserResultList*>(GetChild("PRL Body", true));
    if (mResultList == nullptr)
        throw std::runtime_error("Failed to load mandatory component PRL Body");
    mResultList->AddListener(static_cast<PresetsResultList::IListener*>(this));
    mHeader = dynamic_cast<PresetBrowserResultListHeader*>(GetChild("PRL Header", true));
    if (mHeader != nullptr)
        mHeader->AddListener(static_cast<PresetsResultListHeader::IListener*>(this));
    mMessageButton = FindButton("PRL Message", true);
    mSearchBar = GetChild("searchbar", true);
    mLikedSoundsButton = FindButton("Liked Sounds Button", false);
    if (mLikedSoundsButton != nullptr)
    {
        mLikedSoundsButton->setTitle("Liked presets");
        mLikedSoundsButton->setDescription("Opens the liked presets tab");
        mLikedSoundsButton->setHelpText({});
    }
    mCurrentTagTitle = GetChild("Browse Panel Title Current Tag", true);
    mGridFilterPanel = GetChild("Grid Filter Panel", true);
    mAnimatedFilterPanel = GetChild("Animated Filter Panel", true);
    for (SmartComponent* panel : {mGridFilterPanel, mAnimatedFilterPanel})
        if (panel != nullptr)
            panel->AddListener(static_cast<ISmartComponentListener*>(this));
    mVariationsFilterButton = FindButton("Variations Filter Button", false);
    mTypesFilterButton = FindButton("Types Filter Button", false);
    mCharacteristicsFilterButton = FindButton("Characteristics Filter Button", false);
    mPacksFilterButton = FindButton("Packs Filter Button", false);
    mArtistsFilterButton = FindButton("Artists Filter Button", false);
    mAllSoundsButton = FindButton("All Sounds Button", false);
    mSoundBanksButton = FindButton("Browser Sound Banks Button", false);
    mHomePageButton = FindButton("Home Page Button", false);
    mUserFilterButton = FindButton("User Filter Button", false);
    mHomePanel = GetChild("Home Panel", true);
    for (Button* button :
         {mTypesFilterButton, mVariationsFilterButton, mCharacteristicsFilterButton, mPacksFilterButton})
        if (button != nullptr)
            mFilterButtons.insert(button);
    if (mArtistsFilterButton != nullptr && mPresetManager.IsSoundDesignMode())
        mFilterButtons.insert(mArtistsFilterButton);

    mController->setBrowserComponent(this);
    mController->SetBrowserPanelRefresh([this](bool inReselectCurrent, bool inReportSelection)
                                        { ReloadResultList(inReselectCurrent, inReportSelection); });
    mBound = true;
    mController->ApplyResultListPreferences();
    // The start-up completion (the first listing of every filter and of the results) waits for a view.
    mController->SetBrowserAttached(true);
    mController->SetGuiOpen(true);
    SyncToCurrentPreset();
    ResetHeaderChoices(mHeader);
}

void PresetBrowser::ResetHeaderChoices(PresetBrowserResultListHeader* ioHeader)
{
    if (ioHeader == nullptr)
        return;
    for (size_t c = 0; c < std::min<size_t>(2, ioHeader->GetColumns().size()); ++c)
    {
        SResultListColumn& column = ioHeader->GetColumns()[c];
        column.mSelectedOption = 0;
        if (!column.mOptions.empty())
            column.mLabel = column.mOptions.front();
    }
}

void PresetBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    mMissingFilesPopup = &DeclarativeUI::GetRequiredComponentAs<MessagePopup>(ioShared, "MessagePopup");
    if (const auto shot = ioShared.GetComponents().find("Info Beauty Shot");
        shot != ioShared.GetComponents().end() && shot->second != nullptr)
        shot->second->SetImageAttribute("bg-image", "__SHARED__/images/kr8_images/bmp/__SIZE__/instruments/Tessary.png",
                                        true);
    mPresetManager.SetBrowserParameter(1.0f);
    mController->MarkFiltersForUpdate();
    if (mRefreshFilterNamesOnBuild)
        ClearPendingFilterUpdates();
    FireString("ChangeMidiController", mController->GetHardwareControllerName());
    FireInt("ShowLinkMidiControllerBtn", mController->GetMidiLinkButtonState());
    FireInt("ChangeMidiFocusBtnState", mController->GetMidiFocusButtonState());
}

//--- Rows and the current preset --------------------------------------------------------------------

std::vector<SBrowserRow> PresetBrowser::BuildResultRows() const
{
    std::vector<SBrowserRow> rows;
    PresetBrowserModel* model = mController->GetModel();
    if (model == nullptr)
        return rows;
    const int third = mHeader != nullptr && mHeader->GetColumns().size() >= 3
                          ? static_cast<int>(mHeader->GetColumns()[2].mSelectedOption)
                          : 0;
    rows.reserve(model->mResultRows.size());
    for (const ResultRow& result : model->mResultRows)
    {
        const PresetDataId& id = result.mId;
        SBrowserRow row;
        row.name = id.mName;
        row.typeText = model->FormatTypeAndSubtype(id);
        row.thirdText = third == 1   ? id.mBank
                        : third == 2 ? mController->GetInstrumentNameOfPreset(id)
                                     : id.mSoundDesigner;
        row.isTwoPart = id.mMode == 1 && (id.mInstrumentKey == 60 || id.mInstrumentKey == 1) &&
                        id.GetInstrumentPart1() != 0 && id.GetInstrumentPart2() != 0;
        row.isFavorite = id.mLiked;
        row.isFeatured = result.mFeatured;
        row.isLoadable = mController->IsResultLoadable(result);
        rows.push_back(std::move(row));
    }
    return rows;
}

void PresetBrowser::RefreshResultList(bool inSync)
{
    ReloadResultList(inSync, false);
}

void PresetBrowser::ReloadResultList(bool inReselectCurrent, bool inReportSelection)
{
    if (mResultList == nullptr)
        return;
    mResultList->SetRows(BuildResultRows());
    if (inReselectCurrent)
        SyncToCurrentPreset();
    else if (!RestoreSelectedPresets() && inReportSelection)
        OnSelectionChanged(mResultList->GetSelection());
}

bool PresetBrowser::RestoreSelectedPresets()
{
    const PresetBrowserModel* model = mController->GetModel();
    if (model == nullptr)
        return false;
    std::unordered_map<int32_t, size_t> order;
    for (size_t i = 0; i < mSelectedPresetKeys.size(); ++i)
        order.emplace(mSelectedPresetKeys[i], i);
    std::vector<std::pair<size_t, int>> found;
    const std::vector<ResultRow>& results = model->mResultRows;
    for (size_t row = 0; row < results.size() && !order.empty(); ++row)
        if (const auto key = order.find(results[row].mPresetKey); key != order.end())
        {
            found.emplace_back(key->second, static_cast<int>(row));
            order.erase(key);
        }
    std::sort(found.begin(), found.end());
    std::vector<int> rows;
    rows.reserve(found.size());
    for (const auto& [place, row] : found)
        rows.push_back(row);
    if (rows == mResultList->GetSelection())
        return false;
    mRestoringSelection = true;
    mResultList->SetSelectedRows(rows, false);
    mRestoringSelection = false;
    return true;
}

void PresetBrowser::SyncToCurrentPreset()
{
    PresetBrowserModel* model = mController->GetModel();
    if (mPresetManager.GetPresetBrowserController() == nullptr)
        throw std::runtime_error(kNoController);
    if (model == nullptr)
        return;
    const PresetDataId current = mController->GetCurrentPresetId();
    const std::string path = model->mCurrentPresetPath;
    const int count = static_cast<int>(model->mResultRows.size());
    int row = -1;
    // A playlist's own copy is not the preset the results list, nor is a preset restored from the
    // host's state that has been changed since.
    const bool changedStatePreset = current.mFromState && mPresetManager.IsPresetModified();
    if (current.GetPlaylistPreset() == 0 && !changedStatePreset && !path.empty())
    {
        const int remembered = model->mCurrentRow;
        if (remembered >= 0 && remembered < count &&
            model->mResultRows[static_cast<size_t>(remembered)].mFilePath == path)
            row = remembered;
        else
        {
            const auto& banks = mController->mBanksFilter.GetSelection();
            if (banks.empty() || banks.count(current.mBank) > 0)
                for (int i = 0; i < count && row < 0; ++i)
                    if (model->mResultRows[static_cast<size_t>(i)].mFilePath == path)
                        row = i;
        }
    }
    ShowResultCounts(0);
    SelectPresetRow(row, mController->ShouldScrollToSelection());
    if (row != -1)
        model->SetCurrentPreset(current, path, row);
}

void PresetBrowser::SelectPresetRow(int inRow, bool inScroll)
{
    if (mResultList == nullptr)
        return;
    mResultList->SetSelectedRows(inRow < 0 ? std::vector<int>{} : std::vector<int>{inRow}, inScroll);
    RefreshResultCounts();
}

void PresetBrowser::RestoreResultRows(const std::vector<int32_t>& inRows)
{
    if (mResultList == nullptr)
        return;
    // The list stays where it is: the rows may lie far apart.
    mResultList->SetSelectedRows(std::vector<int>(inRows.begin(), inRows.end()), false);
    RefreshResultCounts();
}

void PresetBrowser::RefreshResultCounts()
{
    if (mResultList != nullptr)
        ShowResultCounts(static_cast<int>(mResultList->GetSelection().size()));
}

void PresetBrowser::ShowResultCounts(int inSelectedCount)
{
    if (mHeader == nullptr || mController == nullptr)
        return;
    if (mController->IsDatabaseOpening())
        mHeader->ShowLoading();
    else
        mHeader->SetCounts(inSelectedCount, mController->GetResultCount());
}

//--- Header and list hooks ---------------------------------------------------------------------------

void PresetBrowser::OnColumnChosen(int inColumn, int inChoice, bool inFromUser)
{
    PresetBrowserModel* model = mController->GetModel();
    if (inColumn != 2 || model == nullptr)
        return;
    BrowsingSettings& browsing = model->mBrowsing;
    if (IsThirdColumnKey(browsing.mSortKey))
        browsing.mSortKey = ThirdColumnKey(inChoice);
    else if (IsThirdColumnKey(browsing.mSecondarySortKey))
        browsing.mSecondarySortKey = ThirdColumnKey(inChoice);
    mPresetManager.SetBrowserPreference(BrowserNames::kPrefColumn2Type, false, 0, static_cast<float>(inChoice));
    mController->filterPresetList(inFromUser, true);
}

void PresetBrowser::OnSortChanged(int inColumn, int inChoice, bool inAscending)
{
    PresetBrowserModel* model = mController->GetModel();
    if (model == nullptr)
        return;
    BrowsingSettings& browsing = model->mBrowsing;
    if (inColumn == 0)
    {
        if (browsing.mSortKey != kByName && browsing.mSortKey != kByFeatured)
            DemotePrimary(browsing);
        browsing.mSortKey = kByName;
    }
    else
    {
        const int32_t key = inColumn == 1 ? kByType : ThirdColumnKey(inChoice);
        if (browsing.mSortKey == kByName || browsing.mSortKey == kByFeatured)
            DemotePrimary(browsing);
        browsing.mSortKey = key;
    }
    browsing.mSortDescending = !inAscending;
    if (mHeader != nullptr)
    {
        if (browsing.mFeaturedFirst && mHeader->GetFeaturedButton() != nullptr)
        {
            mHeader->GetFeaturedButton()->SetToggled(false);
            OnFeaturedToggled(false, false);
        }
        // The liked-first order ends below: its heart toggle, and the stored choice, go out with it.
        if (browsing.mFavoritesFirst && mHeader->GetFavoritesButton() != nullptr)
        {
            mHeader->GetFavoritesButton()->SetToggled(false);
            OnFavoritesToggled(false, false);
        }
        if (mController->mShuffleResults)
        {
            if (mHeader->GetRandomButton() != nullptr)
                mHeader->GetRandomButton()->SetToggled(false);
            mController->mShuffleResults = false;
        }
    }
    browsing.mFavoritesFirst = false;
    mController->filterPresetList(true, true);
}

void PresetBrowser::OnFavoritesToggled(bool inOn, bool inFromUser)
{
    if (PresetBrowserModel* model = mController->GetModel())
        model->mBrowsing.mFavoritesFirst = inOn;
    mController->filterPresetList(inFromUser, true);
    if (inOn)
        ScrollResultListToTop();
    mPresetManager.SetBrowserPreference(BrowserNames::kPrefFavorites, false, 0, inOn ? 1.0f : 0.0f);
}

void PresetBrowser::OnFeaturedToggled(bool inOn, bool inFromUser)
{
    PresetBrowserModel* model = mController->GetModel();
    if (model != nullptr)
    {
        BrowsingSettings& browsing = model->mBrowsing;
        if (inOn)
        {
            if (browsing.mSortKey != kByName && browsing.mSortKey != kByFeatured)
            {
                DemotePrimary(browsing);
                browsing.mSortKey = kByName;
                browsing.mSortDescending = false;
            }
            browsing.mFeaturedFirst = true;
            if (mHeader != nullptr)
                mHeader->SelectColumn(static_cast<size_t>(-1));
        }
        else
            browsing.mFeaturedFirst = false;
    }
    mController->filterPresetList(inFromUser, true);
    if (inOn)
        ScrollResultListToTop();
    mPresetManager.SetBrowserPreference(BrowserNames::kPrefFeatured, false, 0, inOn ? 1.0f : 0.0f);
}

void PresetBrowser::OnRowClicked(int inRow, int inCommand)
{
    if (inCommand == ResultList::kDoubleClick)
        return;
    mController->LoadResult(inRow);
    const PresetBrowserModel* model = mController->GetModel();
    mPresetManager.RecordUsageEvent(
        "Preset", "Clicked", mPresetManager.GetPresetInfoAsJson(model ? model->mCurrentPreset : PresetDataId(), false),
        1);
    // Suggestions a typing pause opened after the focus had left the field would stay over the list.
    if (auto* bar = dynamic_cast<SmartSearchBarPresetBrowser*>(mSearchBar))
        bar->HideDialog();
}

void PresetBrowser::OnSelectionChanged(const std::vector<int>& inRows)
{
    if (PresetBrowserModel* model = mController->GetModel())
    {
        model->mSelectedRows.assign(inRows.begin(), inRows.end());
        if (!mRestoringSelection)
        {
            mSelectedPresetKeys.clear();
            for (const int row : inRows)
                if (row >= 0 && static_cast<size_t>(row) < model->mResultRows.size())
                    mSelectedPresetKeys.push_back(model->mResultRows[static_cast<size_t>(row)].mPresetKey);
        }
    }
    ShowResultCounts(static_cast<int>(inRows.size()));
    FireStringInt("NewPresetToDisplay", {}, 0);
    mSelectionInProgress = true;
    Fire("ResultListSelectionChanged");
    mSelectionInProgress = false;
}

void PresetBrowser::OnFavoritesChanged(const std::unordered_map<int, SBrowserRow>& inRows)
{
    PresetBrowserModel* model = mController->GetModel();
    if (model == nullptr)
        return;
    std::vector<std::string> keys;
    bool value = false;
    for (const auto& [index, row] : inRows)
    {
        if (index < 0 || static_cast<size_t>(index) >= model->mResultRows.size())
            continue;
        const ResultRow& result = model->mResultRows[static_cast<size_t>(index)];
        const std::string key = std::to_string(result.mPresetKey);
        // The current row keeps its number while a query leaves the current preset out of the list:
        // the row there is another preset's.
        const bool isCurrent = index == model->mCurrentRow && result.mFilePath == model->mCurrentPresetPath;
        const bool liked = result.mId.mLiked;
        if (!mController->SetFavorite(key, row.isFavorite, isCurrent, index, false))
        {
            // The file keeps the like it had: so do the database and the heart the list already set.
            if (mResultList != nullptr && index < mResultList->GetNumRows())
            {
                mResultList->GetMutableRows()[static_cast<size_t>(index)].isFavorite = liked;
                mResultList->repaint();
            }
            continue;
        }
        keys.push_back(key);
        value = row.isFavorite;
    }
    if (!keys.empty())
        model->SetFavorite(keys, value);
    if (model->mBrowsing.mFavoritesFirst || model->mBrowsing.mBrowseScope == PresetBrowserController::kBrowseLiked)
        mController->filterPresetList(true, true);
}

//--- Clicks, keys and panels --------------------------------------------------------------------------

void PresetBrowser::onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == nullptr)
        return;
    if (inComponent->getName() == "filter_button")
        mController->filterPresetList(true, true);
    else if (inComponent == mClearSearchButton && mResultList != nullptr)
    {
        if (auto* box = dynamic_cast<TextBox*>(mSearchBar))
            box->SetEditing(false);
        mResultList->grabKeyboardFocus();
    }
}

bool PresetBrowser::onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent* inComponent)
{
    if (inComponent == nullptr || (inComponent != mGridFilterPanel && inComponent != mAnimatedFilterPanel))
        return false;
    for (Button* button : {mTypesFilterButton, mVariationsFilterButton, mCharacteristicsFilterButton,
                           mPacksFilterButton, mArtistsFilterButton})
        if (button != nullptr && button->IsToggled())
        {
            button->grabKeyboardFocus();
            break;
        }
    CloseFilterPanels();
    return true;
}

void PresetBrowser::CloseFilterPanels()
{
    ShowBanksPanel(false);
    Fire("CloseFilterPanels");
    FireInt("ShowHideResultButton", 0);
}

void PresetBrowser::ShowBanksPanel(bool inShow)
{
    FireInt("ShowHideBanksPanel", inShow ? 1 : 0);
    FireInt("ShowHideSearchAndFiltersPanel", inShow ? 0 : 1);
}

bool PresetBrowser::IsHomePageShown() const
{
    return mHomePageButton != nullptr && mHomePanel != nullptr && mHomePanel->isShowing() &&
           mHomePageButton->IsToggled();
}

void PresetBrowser::RefreshVisibilityFlag()
{
    mHomeFocusHold = IsHomePageShown();
    Fire("OpenGuiPageExplore");
}

void PresetBrowser::ScrollResultListToTop()
{
    if (mResultList == nullptr)
        return;
    if (ZoomableComponent* container = mResultList->GetScrollContainer())
        container->GetViewport().setViewPosition(container->GetViewport().getViewPositionX(), 0);
}

void PresetBrowser::SetFilterVisible(SmartFilledController& ioFilter, Button* inButton, bool inVisible)
{
    if (inVisible)
    {
        // Only the shown category is left pending.
        ClearPendingFilterUpdates();
        ioFilter.mMatchingEnabled = true;
        ioFilter.RefreshViews();
        return;
    }
    // Only a button on screen can take the focus (a tab button reports its state once the GUI is built).
    if (inButton != nullptr && inButton->isShowing())
        inButton->grabKeyboardFocus();
    ioFilter.mMatchingEnabled = false;
}

void PresetBrowser::ToggleUserMode(int inOn)
{
    CloseFilterPanels();
    mController->SetBrowsingMode(
        inOn != 0 ? PresetBrowserController::kBrowseUserBanks : PresetBrowserController::kBrowseAll, true);
    if (mUserFilterButton == nullptr)
        return;
    mUserFilterButton->setTitle(
        inOn != 0 ? "User Filter: On. Currently filters only the user's presets. Press Enter to filter all presets."
                  : "User Filter: Off. Currently filters all presets. Press Enter to filter only the user's presets.");
    mUserFilterButton->setDescription({});
    mUserFilterButton->setHelpText({});
    if (auto* handler = mUserFilterButton->getAccessibilityHandler())
        handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
}

void PresetBrowser::SetCurrentTag(const std::string& inTag)
{
    if (mCurrentTagTitle == nullptr)
        return;
    mCurrentTagTitle->SetText(inTag == "Liked" ? inTag + " Presets" : inTag);
    mCurrentTagTitle->UpdateRelativePosition();
    if (mController->GetBrowsingMode() == PresetBrowserController::kBrowseTag)
        mController->filterPresetList(true, true);
    mController->RefreshTagViews();
}

void PresetBrowser::HandleTabSwitch(int inTab)
{
    const bool withHome = mHomePageButton != nullptr;
    const auto showList = [this](bool inShow)
    {
        for (SmartComponent* part : {static_cast<SmartComponent*>(mResultList), mSearchBar})
            if (part != nullptr)
                part->setVisible(inShow);
        for (Button* button : mFilterButtons)
            button->setVisible(inShow);
    };
    if (withHome && inTab == 0)
    {
        showList(false);
        if (mSearchBar != nullptr)
            mSearchBar->setVisible(true);
    }
    else if (inTab == (withHome ? 2 : 1) && mSoundBanksButton != nullptr)
        showList(false);
    else
        showList(true);
}

void PresetBrowser::ShowBankHeader(const std::string& inBank)
{
    if (mController == nullptr || inBank.empty())
        return;
    FireString("SetBankName", inBank);
    FireString("SetBankImage", mController->mBanksFilter.GetItemImagePath(inBank));
}

void PresetBrowser::SelectPack(const std::string& inBank, bool inShowBanks)
{
    mController->SwitchToFilterMode(true);
    SmartFilledController& packs = mController->mBanksFilter;
    if (packs.GetItems().empty())
        return;
    mController->SetBrowsingMode(PresetBrowserController::kBrowseAll, false);
    mController->ClearAllFilters(false);
    if (inShowBanks)
        CloseFilterPanels();
    // No bank leaves the cleared selection: an empty name would stay selected and match no preset's bank.
    if (!inBank.empty())
        packs.SelectItem(inBank, false, true, true);
    ShowBanksPanel(inShowBanks && !inBank.empty());
    ShowBankHeader(inBank);
    if (mResultList != nullptr)
    {
        mResultList->UpdateAccessibleTitle(inBank, false);
        mResultList->TakeFocus();
    }
}

void PresetBrowser::ShowBank(const std::string& inBank, bool /*inFlag*/)
{
    mController->mBanksFilter.SelectItem(inBank, false, true, true);
}

void PresetBrowser::OnFiltersCleared()
{
    // Emptied without the bar's own change handling, which would start another search.
    if (auto* bar = dynamic_cast<SmartSearchBar*>(mSearchBar))
        bar->ClearWithoutSearch();
    else if (auto* box = dynamic_cast<TextBox*>(mSearchBar))
        box->SetTextBoxText({});
    mController->RefreshActiveFilters();
    ShowBanksPanel(false);
}

//--- Missing files ------------------------------------------------------------------------------------

void PresetBrowser::DisplayMissingFilePopup()
{
    if (mMissingFilesPopup == nullptr)
        return;
    const std::string text(kMissingFilesText);
    mMissingFilesPopup->SetPopupType(IMessagePopup::kErrorKind);
    mMissingFilesPopup->SetMessage(text);
    mMissingFilesPopup->SetButton(
        1, "Reinstall", [this] { return Reinstall(); }, true, true);
    mMissingFilesPopup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    mMissingFilesPopup->Show();
}

bool PresetBrowser::Reinstall()
{
    return DeclarativeUI::ViewComp::OpenResourcesUrl(mPresetManager, mUrlOpener);
}

//--- The controller's view ----------------------------------------------------------------------------

ISmartFilledView* PresetBrowser::FindFilterView(const std::string& inName)
{
    return dynamic_cast<ISmartFilledView*>(GetChild(inName, true));
}

void PresetBrowser::ApplyHeaderPreferences(int inThirdColumn, std::optional<bool> inFavorites, bool inFeatured)
{
    if (mHeader != nullptr)
        mHeader->RestoreChoices(inThirdColumn, inFavorites, inFeatured);
}

void PresetBrowser::ShowExplorePage()
{
    Fire("OpenGuiPageExplore");
}

bool PresetBrowser::IsCommandKeyDown() const
{
    return juce::ModifierKeys::getCurrentModifiers().isCommandDown();
}

void PresetBrowser::FocusFirstResultRow()
{
    if (mResultList != nullptr)
        mResultList->SelectFirstRowAndFocus();
}

void PresetBrowser::FocusResultList()
{
    if (mResultList != nullptr && mResultList->isShowing())
        mResultList->grabKeyboardFocus();
}

void PresetBrowser::MarkResultRowsLiked(const std::string& inName, const std::string& inType,
                                        const std::string& inSubtype, bool inLiked)
{
    if (mResultList != nullptr)
        mResultList->SetFavoriteByPreset(inName, inType, inSubtype, inLiked);
}

void PresetBrowser::RefreshBrowsingState()
{
    // What the hardware chose shows in the tiles and the chips; the list keeps the row it highlighted.
    mController->RefreshFilterViews();
    mController->RefreshActiveFilters();
    RefreshResultList(false);
    if (const int pending = mController->GetPendingRow(); pending >= 0)
        SelectPresetRow(pending, true);
    else
        SyncToCurrentPreset();
}

bool PresetBrowser::PressButtonIfOff(const std::string& inName)
{
    return BrowserToolbarPreset::PressIfOff(FindButton(inName, false));
}

void PresetBrowser::HoverButton(const std::string& inName, bool inHovered)
{
    Button* button = FindButton(inName, false);
    if (button == nullptr)
        return;
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, button, button,
                                 juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false);
    button->SimulateHover(inHovered, &event);
    button->SetHighlighted(inHovered);
    button->repaint();
}

bool PresetBrowser::IsButtonShownAndOn(const std::string& inName) const
{
    const auto* button = dynamic_cast<const Button*>(const_cast<PresetBrowser*>(this)->GetChild(inName, true));
    return button != nullptr && button->isShowing() && button->IsToggled();
}

bool PresetBrowser::IsComponentShown(const std::string& inName) const
{
    const SmartComponent* child = const_cast<PresetBrowser*>(this)->GetChild(inName, true);
    return child != nullptr && child->isShowing();
}

bool PresetBrowser::HasTagsList() const
{
    return const_cast<PresetBrowser*>(this)->GetChild("Tags List", true) != nullptr;
}

void PresetBrowser::ClearTagsListSelection()
{
    if (auto* tags = dynamic_cast<TagsController::IView*>(GetChild("Tags List", true)))
    {
        tags->SetHighlightedIndex(-1);
        tags->RefreshItemStates();
    }
}

void PresetBrowser::SelectTagsListEntry(int inIndex)
{
    // The list shows the tags controller's tags in their order.
    auto* tags = dynamic_cast<TagsController*>(mController->GetTagsSide());
    if (tags == nullptr || inIndex < 0 || static_cast<size_t>(inIndex) >= tags->GetTags().size())
        return;
    const std::string name = tags->GetTags()[static_cast<size_t>(inIndex)].name;
    tags->SetCurrentTag(name, false);
}

void PresetBrowser::StartSearchEditing()
{
    CloseFilterPanels();
    if (auto* box = dynamic_cast<TextBox*>(mSearchBar))
        box->StartEditing();
    else if (mSearchBar != nullptr)
        mSearchBar->grabKeyboardFocus();
}

void PresetBrowser::ShowHardwareIndicator(int32_t inIndicator)
{
    FireInt("ShowLinkMidiControllerBtn", inIndicator);
}

} // namespace Velmora::JuceVelmoraLib
