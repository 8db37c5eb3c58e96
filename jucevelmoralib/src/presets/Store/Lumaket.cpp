#include "jucevelmoralib/src/presets/Store/Lumaket.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBar.h"
#include "jucevelmoralib/src/presets/Store/PurchasablePacksFilter.h"
#include "jucevelmoralib/src/presets/Store/StoreResultList.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Lumaket/Lumaket.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_string;
using DeclarativeUI::e_void_void;
using DeclarativeUI::SmartComponent;

std::unique_ptr<Lumaket> Lumaket::Create(const std::string& inName, IPresetManager& ioManager)
{
    auto* controller = dynamic_cast<LumaketController*>(ioManager.GetPresetBrowserController());
    if (controller == nullptr)
        throw CException("Can't use the Lumaket if there's no LumaketController !", VELMORA_LOCATION, __LINE__);
    return std::make_unique<Lumaket>(inName, *controller);
}

const DeclarativeUI::SlotRow<Lumaket> Lumaket::kSlots[] = {
    {"LumaketOpened", &Lumaket::LumaketOpened},
    {"LumaketFreeTabOpened", &Lumaket::LumaketFreeTabOpened},
    {"FilterBanks", &Lumaket::FilterBanks},
    {"OpenPackPage", &Lumaket::OpenPackPage},
    {"StopPlayingAudioDemo", &Lumaket::StopPlayingAudioDemo},
};

Lumaket::Lumaket(const std::string& inName, LumaketController& ioController)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mController(ioController)
{
    RegisterSignal("StoreInitializing", e_void_int, &mStoreInitializing);
    RegisterSignal("ShowPackPage", e_void_void, &mShowPackPage);
    RegisterSignal("ClosePackPage", e_void_void, &mClosePackPage);
    RegisterSignal("ShowPromos", e_void_int, &mShowPromos);
    RegisterSignal("ShowCollection", e_void_int, &mShowCollection);
    RegisterSignal("CollectionTitle", e_void_string, &mCollectionTitle);
    RegisterSignal("OpenStore", e_void_void, &mOpenStore);
    RegisterSignal("CloseStore", e_void_void, &mCloseStore);
    RegisterSignal("ShowNoResults", e_void_int, &mShowNoResults);
    RegisterSignal("NoResultsMessage", e_void_string, &mNoResultsMessage);

    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void Lumaket::LumaketOpened(int inOpened)
{
    if (inOpened != 0)
        for (SmartComponent* badge : {mLeftPanelBadge, mToolbarBadge})
            if (badge != nullptr && badge->isVisible())
                badge->setVisible(false);
    mController.SetStoreShown(inOpened != 0);
}

void Lumaket::LumaketFreeTabOpened()
{
    if (mFreeTabBadge != nullptr && mFreeTabBadge->isVisible())
        mFreeTabBadge->setVisible(false);
}

void Lumaket::FilterBanks(const std::string& inText)
{
    mController.mSearchText = inText;
    mController.ReloadPackLists(false);
}

void Lumaket::OpenPackPage(const std::string& inName)
{
    mController.OpenPackByName(inName);
}

void Lumaket::StopPlayingAudioDemo()
{
    if (IPresetManager* manager = mController.GetPresetManager())
        manager->StopAudioDemo();
}

Lumaket::~Lumaket()
{
    if (mPresetList != nullptr)
        mPresetList->RemoveListener(static_cast<ResultList::IListener*>(this));
    if (mPresetHeader != nullptr)
        mPresetHeader->RemoveListener(static_cast<ResultListHeader::IListener*>(this));
    for (SmartComponent* badge : {mLeftPanelBadge, mFreeTabBadge, mToolbarBadge})
        if (badge != nullptr)
            badge->RemoveListener(this);
    if (mControllerGone)
        return;
    if (mController.GetStoreView() == this && mController.IsStoreShown())
        mController.SetAllPacksNewFlag(0);
    mController.ForgetStoreView(this);
}

void Lumaket::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    if (mController.mViewInitialised)
        return;
    mController.mViewInitialised = true;
    mController.SetPackPage(dynamic_cast<IPackPage*>(GetChild("Pack Info Viewer")));
    mHomePage = GetChild("Store Home Page");
    mBrowsePage = GetChild("Store Browse Page");
    mLibraryPage = GetChild("Store Library Page");
    mPackPageFrame = GetChild("Store Pack Page");
    const auto& components = ioShared.GetComponents();
    const auto named = [&](const char* inName) -> SmartComponent*
    {
        const auto found = components.find(inName);
        return found != components.end() ? found->second : nullptr;
    };
    mLeftPanelBadge = named("Left_Panel_Lumaket_New_Packs");
    mFreeTabBadge = named("Store_New_Free_Packs");
    mToolbarBadge = named("Toolbar_New_Packs");
    for (SmartComponent* badge : {mLeftPanelBadge, mFreeTabBadge, mToolbarBadge})
        if (badge != nullptr)
            badge->AddListener(this);
    mSearchBar = dynamic_cast<SmartSearchBar*>(named("SearchBar Lumaket"));
    mCommentContainer = GetChild("Lumaket Comments Container");
    mPresetComment = GetChild("Lumaket Preset Comments");
    mPresetList = dynamic_cast<StoreResultList*>(GetChild("Store PRL Body"));
    if (mPresetList != nullptr)
        mPresetList->AddListener(static_cast<ResultList::IListener*>(this));
    mPresetHeader = dynamic_cast<StoreResultListHeader*>(GetChild("Store PRL Header"));
    if (mPresetHeader != nullptr)
        mPresetHeader->AddListener(static_cast<ResultListHeader::IListener*>(this));
    mPacksViewport = dynamic_cast<ZoomableComponent*>(GetChild("Sound Banks Viewport"));
    if (mPacksViewport == nullptr)
        VLOG("browser", CLog::kWarning, "No ZoomableComponent named 'Sound Banks Viewport' found");
    mController.RegisterStoreView(this);
}

void Lumaket::onSmartComponentDeleted(SmartComponent* inComponent)
{
    for (SmartComponent** badge : {&mLeftPanelBadge, &mFreeTabBadge, &mToolbarBadge})
        if (*badge == inComponent)
            *badge = nullptr;
}

void Lumaket::ShowComment(const std::string& inComment)
{
    if (mPresetComment == nullptr)
        return;
    mPresetComment->SetText(inComment);
    mPresetComment->repaint();
    if (mCommentContainer != nullptr)
        mCommentContainer->setVisible(!inComment.empty());
}

void Lumaket::OnRowClicked(int inRow, int inKind)
{
    if (inKind == ResultList::kDoubleClick || mPresetList == nullptr)
        return;
    const StoreResultListRow row = mPresetList->GetRow(inRow);
    mController.LoadPresetFromPath(false, 0, row.file_path, 2, 1);
    if (mPresetComment != nullptr)
        ShowComment(mController.GetPresetComment(row.file_path));
}

void Lumaket::onRowHovered(int inRow)
{
    if (mPresetComment == nullptr || mPresetList == nullptr)
        return;
    std::string comment;
    if (inRow >= 0)
        comment = mController.GetPresetComment(mPresetList->GetRow(inRow).file_path);
    else if (!mPresetList->GetSelection().empty())
        comment = mController.GetPresetComment(mPresetList->GetRow(mPresetList->GetSelection().front()).file_path);
    ShowComment(comment);
}

void Lumaket::OnSortChanged(int inColumn, int /*inOption*/, bool inAscending)
{
    mController.mSortColumn = inColumn;
    mController.mSortAscending = inAscending;
    mController.RefreshPackPresetList();
}

void Lumaket::ResetPackPage()
{
    if (mPresetList != nullptr)
    {
        mPresetList->SetSelectedRows({}, true);
    }
    if (mPresetHeader != nullptr)
        mPresetHeader->SetSortDirection(0, true);
    if (mPresetComment != nullptr)
    {
        mPresetComment->SetText("");
        mPresetComment->repaint();
        if (mCommentContainer != nullptr)
            mCommentContainer->setVisible(false);
    }
    mShowPackPage();
}

void Lumaket::SelectFirstPreset()
{
    if (mPresetList == nullptr)
        return;
    if (mPresetList->isShowing())
        mPresetList->grabKeyboardFocus();
    if (mPresetList->GetRowCount() > 0)
    {
        mPresetList->SetSelectedRows({0}, true);
        OnRowClicked(0, ResultList::kSingleClick);
    }
}

void Lumaket::SelectPresetByName(const std::string& inPresetPath)
{
    if (mPresetList == nullptr)
        return;
    for (int row = 0; row < mPresetList->GetRowCount(); ++row)
        if (mPresetList->GetRow(row).file_path == inPresetPath)
        {
            mPresetList->SetSelectedRows({row}, true);
            OnRowClicked(row, ResultList::kSingleClick);
            return;
        }
}

void Lumaket::CloseOverlays()
{
    // Looked up at each call: Escape is rare and the panels may be rebuilt.
    if (SmartComponent* overlay = GetChild(kOverlayPanel))
        overlay->Hide();
    for (const char* name : kPopups)
        if (SmartComponent* popup = GetChild(name))
            popup->Hide();
    for (const char* name : kPanels)
        if (SmartComponent* panel = GetChild(name); panel != nullptr && panel->isVisible())
            panel->Hide();
}

void Lumaket::UpdateNoResultsMessage(bool inNoResults, const std::string& inSearchText)
{
    mShowNoResults(inNoResults ? 1 : 0);
    mNoResultsMessage(inNoResults ? "No results found for \"" + inSearchText + "\"" : std::string());
}

std::string Lumaket::BadgeText(uint64_t inCount)
{
    return inCount < 100 ? std::to_string(inCount) : std::string("99+");
}

void Lumaket::SetBadges(std::initializer_list<SmartComponent*> inBadges, const std::string& inQuery)
{
    uint64_t count = 0;
    if (PresetBrowserModel* model = mController.GetModel())
        model->GetDatabase().execute(inQuery, ReadSingleNumber, &count);
    for (SmartComponent* badge : inBadges)
    {
        if (badge == nullptr)
            continue;
        SmartComponent* countChild = badge->GetChild(badge->getName().toStdString() + "_Count", false);
        if (countChild == nullptr)
            continue;
        countChild->SetText(BadgeText(count));
        badge->setVisible(count > 0);
    }
}

void Lumaket::UpdateNewPacksBadges()
{
    if (!mController.mViewInitialised)
        return;
    const std::string query = "SELECT COUNT(DISTINCT pp.product_id) FROM Purchasable_Packs pp WHERE pp.is_new=1";
    SetBadges({mLeftPanelBadge, mToolbarBadge}, query);
    SetBadges({mFreeTabBadge}, query + " AND pp.is_free=1");
}

ISmartFilledView* Lumaket::FindStoreList(const std::string& inName)
{
    return dynamic_cast<ISmartFilledView*>(GetChild(inName));
}

void Lumaket::HideFreeCaption(ISmartFilledView* inList)
{
    if (auto* tiles = dynamic_cast<PurchasablePacksFilter*>(inList))
        tiles->SetShowFreeText(false);
}

IStorePresetList* Lumaket::GetPresetList()
{
    return mPresetList;
}

bool Lumaket::ClearSearchBar()
{
    if (mSearchBar == nullptr)
        return false;
    // The store is closing: the emptied bar starts no search of its own.
    mSearchBar->ClearWithoutSearch();
    return true;
}

} // namespace Velmora::JuceVelmoraLib
