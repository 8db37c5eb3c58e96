#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/core/Store/LumaketController.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/ResultList.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class SmartSearchBar;
class StoreResultList;
class StoreResultListHeader;
class ZoomableComponent;

// The root of the store screen: it wires its named children to the catalogue controller, relays the
// preset list's clicks and hovers, carries the store's signals and slots and keeps the new-pack
// badges. Message thread.
class Lumaket : public DeclarativeUI::SmartComponent,
                public DeclarativeUI::ISmartComponentListener,
                public ResultList::IListener,
                public ResultListHeader::IListener,
                public IStoreView
{
public:
    // The creator of "lumaket"; throws CException without a store controller.
    static std::unique_ptr<Lumaket> Create(const std::string& inName, IPresetManager& ioManager);

    Lumaket(const std::string& inName, LumaketController& ioController);
    ~Lumaket() override;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    // ResultList and header listeners.
    void OnRowClicked(int inRow, int inKind) override;
    void OnRowHovered(int inRow) override { onRowHovered(inRow); }
    void OnSortChanged(int inColumn, int inOption, bool inAscending) override;

    // IStoreView.
    void EmitStoreInitializing(int inValue) override { mStoreInitializing(inValue); }
    void EmitShowPromos(int inValue) override { mShowPromos(inValue); }
    void EmitShowCollection(int inValue) override { mShowCollection(inValue); }
    void EmitCollectionTitle(const std::string& inTitle) override { mCollectionTitle(inTitle); }
    void EmitOpenStore() override { mOpenStore(); }
    bool IsShowing() const override { return isShowing(); }
    void UpdateNewPacksBadges() override;
    void UpdateNoResultsMessage(bool inNoResults, const std::string& inSearchText) override;
    void ResetPackPage() override;
    void SelectFirstPreset() override;
    void onRowHovered(int inRow) override;
    ISmartFilledView* FindStoreList(const std::string& inName) override;
    void HideFreeCaption(ISmartFilledView* inList) override;
    IStorePresetList* GetPresetList() override;
    bool ClearSearchBar() override;
    void OnStoreControllerDestroyed() override { mControllerGone = true; }

    void SelectPresetByName(const std::string& inPresetPath);

    // What Escape closes, named children below the view: the first overlay panel and the two
    // popups always, the two other panels when they are visible.
    static constexpr const char* kOverlayPanel = "Lumaket Overlay";
    static constexpr const char* kPopups[2] = {"Lumaket Popup 1", "Lumaket Popup 2"};
    static constexpr const char* kPanels[2] = {"Lumaket Panel 1", "Lumaket Panel 2"};
    void CloseOverlays();

    // The badge's count text: the number below 100, "99+" from there.
    static std::string BadgeText(uint64_t inCount);

    StoreResultList* GetStoreResultList() const noexcept { return mPresetList; }

private:
    // Slots.
    void LumaketOpened(int inOpened);
    void LumaketFreeTabOpened();
    void FilterBanks(const std::string& inText);
    void OpenPackPage(const std::string& inName);
    void StopPlayingAudioDemo();

    static const DeclarativeUI::SlotRow<Lumaket> kSlots[];

    void ShowComment(const std::string& inComment);
    void SetBadges(std::initializer_list<DeclarativeUI::SmartComponent*> inBadges, const std::string& inQuery);

    LumaketController& mController;
    bool mControllerGone = false;
    DeclarativeUI::SmartComponent* mHomePage = nullptr;
    DeclarativeUI::SmartComponent* mBrowsePage = nullptr;
    DeclarativeUI::SmartComponent* mLibraryPage = nullptr;
    DeclarativeUI::SmartComponent* mPackPageFrame = nullptr;
    DeclarativeUI::SmartComponent* mLeftPanelBadge = nullptr;
    DeclarativeUI::SmartComponent* mFreeTabBadge = nullptr;
    DeclarativeUI::SmartComponent* mToolbarBadge = nullptr;
    SmartSearchBar* mSearchBar = nullptr;
    DeclarativeUI::SmartComponent* mCommentContainer = nullptr;
    DeclarativeUI::SmartComponent* mPresetComment = nullptr;
    StoreResultList* mPresetList = nullptr;
    StoreResultListHeader* mPresetHeader = nullptr;
    ZoomableComponent* mPacksViewport = nullptr;

    boost::signals2::signal<void(int)> mStoreInitializing;
    boost::signals2::signal<void()> mShowPackPage;
    boost::signals2::signal<void()> mClosePackPage;
    boost::signals2::signal<void(int)> mShowPromos;
    boost::signals2::signal<void(int)> mShowCollection;
    boost::signals2::signal<void(const std::string&)> mCollectionTitle;
    boost::signals2::signal<void()> mOpenStore;
    boost::signals2::signal<void()> mCloseStore;
    boost::signals2::signal<void(int)> mShowNoResults;
    boost::signals2::signal<void(const std::string&)> mNoResultsMessage;
};

} // namespace Velmora::JuceVelmoraLib
