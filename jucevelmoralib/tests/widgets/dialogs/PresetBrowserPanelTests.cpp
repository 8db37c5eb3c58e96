// The browser panel built from a small GUI description over a real browser controller.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserNames.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/presets/PresetBrowser/ActiveFiltersComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowser.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/dialogs/BrowserCombobox.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/tests/JuceAssertionCapture.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/widgets/SavePopupTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/lists/ListTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <utility>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class PanelManager : public JuceVelmoraLib::Testing::PreferenceKeeper
{
public:
    void RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json& inContent,
                          int) override
    {
        mEvents.push_back(std::string(inCategory) + "/" + std::string(inEvent) + "/" + inContent.dump());
    }
    bool GetProductInformation(nlohmann::json& outInfo, int32_t inRecord) override
    {
        if (inRecord != 13)
            return false;
        outInfo = mProductInfo;
        return true;
    }
    std::vector<std::string> mEvents;
    nlohmann::json mProductInfo = nlohmann::json::object();
};

class LoadRecorder : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    bool LoadPresetFromPath(bool, int32_t, const std::string& inPath, int32_t, int32_t) override
    {
        mLoads.push_back(inPath);
        return true;
    }
    bool IsResultLoadable(const ResultRow& inResult) const override
    {
        return !mUnloadable.contains(inResult.mId.mName);
    }
    void OnUnloadableRowCommand(int32_t inCommand, int32_t inRow) override
    {
        mUnloadableCommands.emplace_back(inCommand, inRow);
    }
    std::vector<std::string> mLoads;
    std::set<std::string> mUnloadable;
    std::vector<std::pair<int32_t, int32_t>> mUnloadableCommands;
};

std::string Look()
{
    return Velmora::Testing::ListLookAttributes();
}

std::string PanelXml(bool inWithBody = true)
{
    return Velmora::Testing::MessagePopupXml() +
           R"(<presetbrowser title="Browser" x="0" y="0" w="100" h="100">
                <smartfilledcomponent title="List Packs Filter" x="0" y="0" w="10" h="10" item-h="20"/>
                <smartfilledcomponent title="List Types Filter" x="0" y="0" w="10" h="10" item-h="20"/>
                <presetbrowserresultlistheader title="PRL Header" x="0" y="0" w="100" h="10" )" +
           Look() + R"(>
                  <button title="PRL Header Favorites Button" x="0" y="0" w="5" h="5"/>
                  <button title="PRL Header Featured Button" x="10" y="0" w="5" h="5"/>
                </presetbrowserresultlistheader>)" +
           (inWithBody ? R"(<presetbrowserresultlist title="PRL Body" x="0" y="10" w="100" h="80" )" + Look() + "/>"
                       : std::string()) +
           R"(<label title="Browse Panel Title Current Tag" x="0" y="90" w="50" h="10"/>
                <button title="User Filter Button" x="50" y="90" w="10" h="10"/>
              </presetbrowser>)";
}

class PanelFixture : public JuceVelmoraLib::Testing::DatabaseFixture
{
protected:
    PanelFixture()
    {
        auto controller =
            std::make_unique<LoadRecorder>(DatabasePath(), &mManager, std::vector<std::string>{"Tessary V2"});
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        mController->Initialize(false, false, false);
        mModel = mController->GetModel();
        mRoot.setSize(101, 100);
    }
    ~PanelFixture() override { mDocuments.clear(); }
    void Build(const std::string& inXml) { Velmora::Testing::BuildUnder(mBuilder, mRoot, mDocuments, inXml); }
    PresetBrowser& Panel() { return dynamic_cast<PresetBrowser&>(*mBuilder.GetComponent("Browser")); }
    // Results "Preset 0" ... of bank "Mine", bank "Other" from index 3.
    void SetResults(int inCount)
    {
        mModel->mResultRows.clear();
        for (int i = 0; i < inCount; ++i)
        {
            ResultRow row;
            row.mId = PresetDataId("Preset " + std::to_string(i), i < 3 ? "Mine" : "Other", 0);
            row.mId.mInstrumentKey = 13;
            row.mPresetKey = i + 1;
            row.mFilePath = "/presets/" + row.mId.mBank + "/" + row.mId.mName + ".tpreset";
            mModel->mResultRows.push_back(row);
        }
    }
    template <class Signature> std::function<Signature> Slot(const std::string& inName)
    {
        return Velmora::Testing::SlotOf<Signature>(Panel(), inName);
    }

    PanelManager mManager;
    LoadRecorder* mController = nullptr;
    PresetBrowserModel* mModel = nullptr;
    Velmora::Testing::FakeMidiAssignmentManager mMidi;
    DeclarativeUI::SmartComponent mRoot{"root"};
    Velmora::Testing::PopupBuilder mBuilder{mManager, mMidi, &mRoot, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> mDocuments;
};

} // namespace

TEST_F(PanelFixture, BindingNeedsItsResultList)
{
    EXPECT_EQ(Velmora::Testing::ErrorTextOf([&] { Build(PanelXml(false)); }),
              "Failed to load mandatory component PRL Body");
}

// The panel drops the categories' pending matching-names updates when made and again once the GUI is
// built, after the build marked them all; showing one filter leaves only that one pending, whatever
// was before; hiding it drops it.
TEST_F(PanelFixture, AShownFilterIsTheOnlyOnePendingForMatchingNames)
{
    const std::initializer_list<SmartFilledController*> all = {
        &mController->mBanksFilter,      &mController->mTypesFilter,   &mController->mCharacteristicsFilter,
        &mController->mVariationsFilter, &mController->mArtistsFilter, &mController->mDesignersFilter};
    for (SmartFilledController* filter : all)
        filter->mMatchingEnabled = true;
    // A filter button off screen, as a tab button on a hidden page.
    std::string xml = PanelXml();
    xml.insert(xml.find("</presetbrowser>"),
               R"(<button title="Packs Filter Button" x="60" y="90" w="10" h="10" hide="1"/>)");
    Build(xml);
    for (const SmartFilledController* filter : all)
        EXPECT_FALSE(filter->mMatchingEnabled) << filter->GetDisplayName();

    mController->mDesignersFilter.mMatchingEnabled = true;
    Slot<void(int)>("SetTypesFilterVisible")(1);
    EXPECT_TRUE(mController->mTypesFilter.mMatchingEnabled);
    EXPECT_FALSE(mController->mDesignersFilter.mMatchingEnabled);
    Slot<void(int)>("SetPacksFilterVisible")(1);
    EXPECT_TRUE(mController->mBanksFilter.mMatchingEnabled);
    EXPECT_FALSE(mController->mTypesFilter.mMatchingEnabled);
    {
        Velmora::Testing::JuceAssertionCapture assertions;
        Slot<void(int)>("SetPacksFilterVisible")(0);
        EXPECT_EQ(assertions.Failures(), std::vector<std::string>{}) << "no focus for a button off screen";
    }
    EXPECT_FALSE(mController->mBanksFilter.mMatchingEnabled);
    EXPECT_FALSE(mBuilder.GetComponent("Packs Filter Button")->hasKeyboardFocus(true));
}

// Tab on the active-filter strip, and an arrow past its first or last chip, close the filter panels.
TEST_F(PanelFixture, TheActiveFilterStripHandsTheKeysOnToTheSearch)
{
    std::string xml = PanelXml();
    xml.insert(xml.find("<smartfilledcomponent"),
               R"(<activefilterscomponent title="Active Filters" x="0" y="0" w="50" h="10" item-h="20"/>)");
    Build(xml);
    auto& strip = dynamic_cast<ActiveFiltersComponent&>(*mBuilder.GetComponent("Active Filters"));
    Velmora::Testing::SignalRecorder signals;
    signals.Connect(Panel(), "CloseFilterPanels");
    struct Case
    {
        int mKey;
        bool mHanded;
    } cases[] = {{juce::KeyPress::tabKey, true},
                 {juce::KeyPress::leftKey, true},
                 {juce::KeyPress::rightKey, true},
                 {'a', false}};
    size_t closes = 0;
    for (const Case& c : cases)
    {
        strip.keyPressed(juce::KeyPress(c.mKey));
        closes += c.mHanded ? 1 : 0;
        EXPECT_EQ(signals.mSeen.size(), closes) << c.mKey;
    }
}

// While another panel serves the controller, a new one binds nothing, not even its mandatory list.
TEST_F(PanelFixture, APanelBuiltWhileTheGuiIsOpenStaysUnbound)
{
    mController->SetGuiOpen(true);
    Build(PanelXml(false));
    EXPECT_EQ(Panel().GetResultList(), nullptr);
    EXPECT_EQ(mController->GetBrowserView(), nullptr);
}

TEST_F(PanelFixture, RegistersEveryBrowserSignalAndSlotOnce)
{
    Build(PanelXml());
    DeclarativeUI::SignalInfo info;
    for (const auto& signal : BrowserNames::kSignals)
    {
        ASSERT_TRUE(Panel().GetSignal(std::string(signal.mName), info)) << signal.mName;
        EXPECT_EQ(info.type, signal.mType) << signal.mName;
    }
    for (const auto& slot : BrowserNames::kSlots)
    {
        ASSERT_TRUE(Panel().GetSlot(std::string(slot.mName), info)) << slot.mName;
        EXPECT_EQ(info.type, slot.mType) << slot.mName;
    }
}

TEST_F(PanelFixture, KeepsTheCurrentPresetSelectedButNotAPlaylistCopy)
{
    Build(PanelXml());
    SetResults(5);
    mManager.mCurrentPresetId = mModel->mResultRows[4].mId;
    mModel->mCurrentPresetPath = "/presets/Other/Preset 4.tpreset";
    mModel->mCurrentRow = -1;
    Panel().RefreshResultList(true);
    auto& list = *Panel().GetResultList();
    EXPECT_EQ(list.GetNumRows(), 5);
    EXPECT_EQ(list.GetSelection(), std::vector<int>{4});
    EXPECT_EQ(mModel->mCurrentRow, 4);

    // Restored from the host's state: its row while unchanged, none once it is modified.
    mManager.mCurrentPresetId.mFromState = true;
    Panel().RefreshResultList(true);
    EXPECT_EQ(list.GetSelection(), std::vector<int>{4});
    mManager.SetPresetModified(true);
    Panel().RefreshResultList(true);
    EXPECT_TRUE(list.GetSelection().empty()) << "a changed state preset is not its file's row";
    mManager.SetPresetModified(false);
    mManager.mCurrentPresetId.mFromState = false;

    mManager.mCurrentPresetId.SetPlaylistPreset(2);
    Panel().RefreshResultList(true);
    EXPECT_TRUE(list.GetSelection().empty()) << "a playlist's copy is not among the results";
}

// Clearing the filters selects the current preset's row, then the presets that were selected with it.
TEST_F(PanelFixture, ClearingTheFiltersKeepsSeveralSelectedPresetsSelected)
{
    Build(PanelXml());
    SetResults(5);
    Panel().RefreshResultList(false);
    auto& list = *Panel().GetResultList();
    mModel->SetCurrentPreset(mModel->mResultRows[4].mId, mModel->mResultRows[4].mFilePath, 4);
    list.SetSelectedRows({3, 1}, false);
    ASSERT_EQ(mModel->mSelectedRows, (std::vector<int32_t>{3, 1}));

    mController->ClearAllFilters(false);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{3, 1}));
    EXPECT_EQ(mModel->mSelectedRows, (std::vector<int32_t>{3, 1}));

    list.SetSelectedRows({2}, false);
    mController->ClearAllFilters(false);
    EXPECT_EQ(list.GetSelection(), std::vector<int>{4}) << "one selected row gives way to the current one";
}

// The toolbar beside the panel: each change of the current preset selects its row again and tells the
// panel ("NewPresetToDisplay"); Ctrl with a digit belongs to the list's tag keys.
TEST_F(PanelFixture, TheToolbarReselectsTheCurrentPresetAndHandsTagKeysToTheList)
{
    std::string toolbar = R"(<browser_toolbar_preset title="Toolbar" x="0" y="0" w="100" h="30">)";
    for (const char* name : {"Toolbar_Preset_Preset", "Toolbar_Settings_Button", "Toolbar_Preset_Next",
                             "Toolbar_Preset_Previous", "Toolbar_Preset_Favorite"})
        toolbar += std::string(R"(<button title=")") + name + R"(" x="0" y="0" w="20" h="20"/>)";
    // The panel's description brings the message popup; the toolbar saves through its own popup,
    // which the root must hold.
    mRoot.setSize(120, 100);
    Build(PanelXml() + toolbar + "</browser_toolbar_preset>" + JuceVelmoraLib::Testing::SavePopupXml("", false));
    auto& bar = dynamic_cast<BrowserToolbarPreset&>(*mBuilder.GetComponent("Toolbar"));
    SetResults(5);
    Panel().RefreshResultList(false);
    auto& list = *Panel().GetResultList();
    ASSERT_TRUE(list.GetSelection().empty());

    std::vector<std::pair<std::string, int>> announced;
    auto* signal = Velmora::Testing::SignalOf<void(const std::string&, int)>(Panel(), "NewPresetToDisplay");
    ASSERT_NE(signal, nullptr);
    signal->connect([&](const std::string& inText, int inNumber) { announced.emplace_back(inText, inNumber); });

    mManager.mCurrentPresetId = mModel->mResultRows[3].mId;
    mModel->mCurrentPresetPath = "/presets/Other/Preset 3.tpreset";
    mModel->mCurrentRow = -1;
    bar.OnCurrentPresetUpdate();
    EXPECT_EQ(list.GetSelection(), std::vector<int>{3});
    // Selecting the row tells the panel too: the toolbar adds one announcement to what that gives.
    announced.clear();
    Panel().SyncToCurrentPreset();
    const size_t bySelection = announced.size();
    announced.clear();
    bar.OnCurrentPresetUpdate();
    EXPECT_EQ(announced.size(), bySelection + 1);
    EXPECT_EQ(announced.back(), std::make_pair(std::string(), 0));

    const juce::KeyPress ctrlTwo('2', juce::ModifierKeys::ctrlModifier, '2');
    EXPECT_TRUE(bar.keyPressed(ctrlTwo)) << "the list takes the key";
    const juce::KeyPress altCtrlTwo('2', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, '2');
    EXPECT_FALSE(bar.keyPressed(altCtrlTwo)) << "with Alt the key is not the list's";
}

TEST_F(PanelFixture, SortingAndFeaturedOrderMoveTheKeysAndStoreThePreference)
{
    Build(PanelXml());
    BrowsingSettings& browsing = mModel->mBrowsing;
    const struct
    {
        int mPrimary;
        int mColumn;
        int mChoice;
        int mWantPrimary;
        int mWantSecondary;
    } cases[] = {{5, 0, 0, 1, 5}, {6, 0, 0, 1, -1}, {1, 1, 0, 2, 1}, {1, 2, 1, 5, 1}, {3, 2, 2, 4, -1}};
    for (const auto& c : cases)
    {
        browsing.mSortKey = c.mPrimary;
        browsing.mSecondarySortKey = -1;
        Panel().OnSortChanged(c.mColumn, c.mChoice, true);
        EXPECT_EQ(browsing.mSortKey, c.mWantPrimary) << "column " << c.mColumn << " from " << c.mPrimary;
        EXPECT_EQ(browsing.mSecondarySortKey, c.mWantSecondary) << "column " << c.mColumn << " from " << c.mPrimary;
        EXPECT_FALSE(browsing.mSortDescending);
    }
    // The third column's type is stored under the name the settings files hold, whatever sorts.
    for (const int choice : {1, 2, 0})
    {
        Panel().OnColumnChosen(2, choice, true);
        EXPECT_EQ(mManager.mPreferences["Pref_presetbrowserresultlist_column2_type"], static_cast<float>(choice));
    }

    browsing.mSortKey = 3;
    Panel().OnFeaturedToggled(true, true);
    EXPECT_TRUE(browsing.mFeaturedFirst);
    EXPECT_EQ(browsing.mSortKey, 1);
    EXPECT_EQ(browsing.mSecondarySortKey, 3);
    EXPECT_EQ(mManager.mPreferences["Pref_presetbrowserresultlist_featured"], 1.0f);
    Panel().OnFeaturedToggled(false, true);
    EXPECT_EQ(mManager.mPreferences["Pref_presetbrowserresultlist_featured"], 0.0f);
    EXPECT_EQ(browsing.mSortKey, 1) << "switching it off restores nothing";

    // A column's order ends the liked-first order, and the heart toggle that shows it goes out too.
    Button& liked = *Panel().GetHeader()->GetFavoritesButton();
    const juce::Point<float> middle{2.0f, 2.0f};
    liked.SimulateHover(true);
    liked.mouseDown(Velmora::Testing::MakeMouseEvent(liked, middle, juce::ModifierKeys::leftButtonModifier, middle));
    liked.mouseUp(Velmora::Testing::MakeMouseEvent(liked, middle, juce::ModifierKeys::leftButtonModifier, middle));
    ASSERT_TRUE(liked.IsToggled());
    ASSERT_TRUE(browsing.mFavoritesFirst);
    Panel().OnSortChanged(1, 0, true);
    EXPECT_FALSE(browsing.mFavoritesFirst);
    EXPECT_FALSE(liked.IsToggled());
    EXPECT_EQ(mManager.mPreferences["Pref_presetbrowserresultlist_favorites"], 0.0f);
}

TEST_F(PanelFixture, ARowClickLoadsItAndRecordsTheClick)
{
    Build(PanelXml());
    SetResults(3);
    Panel().RefreshResultList(false);
    Panel().OnRowClicked(1, ResultList::kDoubleClick);
    EXPECT_TRUE(mController->mLoads.empty()) << "command 0 loads nothing";
    Panel().OnRowClicked(1, ResultList::kSingleClick);
    EXPECT_EQ(mController->mLoads, std::vector<std::string>{"/presets/Mine/Preset 1.tpreset"});
    ASSERT_EQ(mManager.mEvents.size(), 1u);
    // The usage description of a user preset: its path, name, type and instrument.
    const std::string& event = mManager.mEvents.front();
    EXPECT_TRUE(event.starts_with("Preset/Clicked/{")) << event;
    EXPECT_NE(event.find(R"("preset_name":"Preset 1")"), std::string::npos) << event;
    EXPECT_NE(event.find(R"("instrument_name":"Tessary V2")"), std::string::npos) << event;
    EXPECT_NE(event.find(R"(/User/Mine/Preset 1")"), std::string::npos) << event;
}

// The rows of presets the controller cannot load are left unselectable, and their clicks go to it.
TEST_F(PanelFixture, RowsTheControllerCannotLoadAreNotSelectedAndTheirClicksGoToIt)
{
    mController->mUnloadable = {"Preset 1"};
    Build(PanelXml());
    SetResults(3);
    Panel().RefreshResultList(false);
    auto& list = dynamic_cast<PresetsResultList&>(*mBuilder.GetComponent("PRL Body"));
    EXPECT_TRUE(list.CanSelectRow(0));
    EXPECT_FALSE(list.CanSelectRow(1));
    list.HandleRowCommand(ResultList::kSingleClick, 1, 0, {});
    EXPECT_EQ(mController->mUnloadableCommands,
              (std::vector<std::pair<int32_t, int32_t>>{{ResultList::kSingleClick, 1}}));
    EXPECT_TRUE(mController->mLoads.empty());
}

TEST_F(PanelFixture, TheBuiltPanelShowsTheHardwareControllersButtons)
{
    mController->SetHardwareControllerName("Pad Controller");
    mController->SetMidiLinkButtonState(1);
    mController->SetMidiFocusButtonState(2);
    Build(PanelXml());
    Velmora::Testing::SignalRecorder signals;
    for (const char* name : {"ChangeMidiController", "ShowLinkMidiControllerBtn", "ChangeMidiFocusBtnState"})
        signals.Connect(Panel(), name);
    Panel().InitAfterAllGUILoaded(mBuilder.GetShared());
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"ChangeMidiController Pad Controller",
                                                       "ShowLinkMidiControllerBtn 1", "ChangeMidiFocusBtnState 2"}));
}

TEST_F(PanelFixture, TheSearchBarsTextFiltersAndCountsAsASearchWhenNotEmpty)
{
    std::string xml = PanelXml();
    const std::string before = R"(<label title="Browse Panel Title Current Tag")";
    xml.replace(xml.find(before), 0, R"(<textbox title="searchbar" x="0" y="90" w="50" h="10" editable="1"/>)");
    Build(xml);
    auto& bar = dynamic_cast<TextBox&>(*mBuilder.GetComponent("searchbar"));
    const auto update = Slot<void()>("UpdateSearchBar");
    bar.SetTextBoxText("Pad");
    update();
    EXPECT_EQ(mModel->mSearchText, "Pad");
    EXPECT_EQ(mManager.mEvents, std::vector<std::string>{R"(Filter/Search/"Pad")"});
    bar.SetTextBoxText("");
    update();
    EXPECT_EQ(mModel->mSearchText, "");
    EXPECT_EQ(mManager.mEvents.size(), 1u) << "an emptied search is no search";
}

namespace {
class RefreshCountingTags : public JuceVelmoraLib::Testing::NeutralTagsSide
{
public:
    const std::string& GetCurrentTag() const noexcept override { return mTag; }
    void RefreshViews() override { ++mRefreshes; }
    std::string mTag;
    int mRefreshes = 0;
};
} // namespace

TEST_F(PanelFixture, UserModeAndCurrentTagSlots)
{
    auto tagsSide = std::make_unique<RefreshCountingTags>();
    RefreshCountingTags& tagViews = *tagsSide;
    mController->SetTagsSide(std::move(tagsSide));
    Build(PanelXml());
    Slot<void(int)>("ToggleUserMode")(1);
    EXPECT_EQ(mController->GetBrowsingMode(), PresetBrowserController::kBrowseUserBanks);
    Slot<void(int)>("ToggleUserMode")(0);
    EXPECT_EQ(mController->GetBrowsingMode(), PresetBrowserController::kBrowseAll);
    auto& user = *mBuilder.GetComponent("User Filter Button");
    EXPECT_EQ(user.getTitle().toStdString(),
              "User Filter: Off. Currently filters all presets. Press Enter to filter only the user's presets.");

    const struct
    {
        const char* mTag;
        const char* mTitle;
    } tags[] = {{"Liked", "Liked Presets"}, {"Warm", "Warm"}};
    for (const auto& t : tags)
    {
        Slot<void(const std::string&)>("SetCurrentTag")(t.mTag);
        EXPECT_EQ(mBuilder.GetComponent("Browse Panel Title Current Tag")->GetText(), t.mTitle);
    }
    EXPECT_EQ(tagViews.mRefreshes, 2) << "each new tag refreshes the tag views";
}

TEST_F(PanelFixture, MissingFilesPopupOffersReinstallOfAWebAddressOnly)
{
    Build(PanelXml());
    Panel().DisplayMissingFilePopup();
    MessagePopup* popup = Panel().GetMissingFilesPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(mBuilder.GetComponent("MessagePopup Message")->GetText(), std::string(PresetBrowser::kMissingFilesText));
    EXPECT_EQ(mBuilder.GetComponent("MessagePopup Buttons 1")->GetText(), "Ok");
    EXPECT_EQ(mBuilder.GetComponent("MessagePopup Buttons 2")->GetText(), "Reinstall");

    std::vector<std::string> opened;
    Panel().SetUrlOpener(
        [&](const std::string& inUrl)
        {
            opened.push_back(inUrl);
            return true;
        });
    const char* addresses[] = {"https://example.org/get", "file:///etc/passwd", ""};
    for (const char* address : addresses)
    {
        mManager.mProductInfo["ResourcesUrl"] = address;
        EXPECT_TRUE(Panel().Reinstall());
    }
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/get"});
}

TEST_F(PanelFixture, AMistypedMessagePopupFailsTheBuild)
{
    const std::string xml = PanelXml();
    const std::string wrong =
        R"(<label title="MessagePopup" x="0" y="0" w="5" h="5"/>)" + xml.substr(xml.find("<presetbrowser"));
    EXPECT_EQ(Velmora::Testing::ErrorTextOf([&] { Build(wrong); }), "Mandatory component MessagePopup has wrong type.");
}

TEST_F(PanelFixture, SlotsChangeTheBrowsingModeTheOrderOrTheLoadedRow)
{
    Build(PanelXml());
    using Mode = decltype(mController->GetBrowsingMode());
    const struct
    {
        const char* mSlot;
        int mArgument; // -1: a slot without one; for "SetSelectedPreset" the row
        Mode mMode;
        bool mShuffle;
        std::vector<std::string> mLoads;
    } cases[] = {
        {"SetLikedMode", -1, PresetBrowserController::kBrowseLiked, false, {}},
        {"SetTagsMode", -1, PresetBrowserController::kBrowseTag, false, {}},
        {"SetHomeMode", -1, PresetBrowserController::kBrowseAll, false, {}},
        {"SetRandomPresetMode", 1, PresetBrowserController::kBrowseAll, true, {}},
        {"SetRandomPresetMode", 0, PresetBrowserController::kBrowseAll, false, {}},
        {"SetSelectedPreset", 2, PresetBrowserController::kBrowseAll, false, {"/presets/Mine/Preset 2.tpreset"}},
        {"SetSelectedPreset", 9, PresetBrowserController::kBrowseAll, false, {}},
        {"SelectFirstPreset", -1, PresetBrowserController::kBrowseAll, false, {"/presets/Mine/Preset 0.tpreset"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mSlot) + " " + std::to_string(c.mArgument));
        SetResults(4);
        mController->mLoads.clear();
        if (std::string_view(c.mSlot) == "SetSelectedPreset")
            Slot<void(const std::string&, int)>(c.mSlot)("ignored", c.mArgument);
        else if (c.mArgument >= 0)
            Slot<void(int)>(c.mSlot)(c.mArgument);
        else
            Slot<void()>(c.mSlot)();
        EXPECT_EQ(mController->GetBrowsingMode(), c.mMode);
        EXPECT_EQ(mController->mShuffleResults, c.mShuffle);
        EXPECT_EQ(mController->mLoads, c.mLoads);
    }
}

// The panel with a search bar, a filter button and the page buttons given.
class PagesFixture : public PanelFixture
{
protected:
    static constexpr const char* kHome = R"(<button title="Home Page Button" x="20" y="0" w="5" h="5"/>)";
    static constexpr const char* kBanks = R"(<button title="Browser Sound Banks Button" x="30" y="0" w="5" h="5"/>)";
    void BuildWith(const std::string& inPageButtons)
    {
        std::string xml = PanelXml();
        xml.insert(xml.rfind("</presetbrowser>"), R"(<label title="searchbar" x="0" y="0" w="10" h="10"/>
            <button title="Types Filter Button" x="10" y="0" w="5" h="5"/>)" +
                                                      inPageButtons);
        Build(xml);
    }
    // Whether the list, the search bar and the filter button are visible, as "1" and "0".
    std::string Shown()
    {
        std::string text;
        for (const char* name : {"PRL Body", "searchbar", "Types Filter Button"})
            text += mBuilder.GetComponent(name)->isVisible() ? "1" : "0";
        return text;
    }
};

// With the home page on, explore only closes the filter panels; the tabs are home, all presets and
// sound banks, the home tab keeping the search bar alone.
TEST_F(PagesFixture, WithTheHomePageOnExploreOnlyClosesTheFilterPanels)
{
    BuildWith(std::string(kHome) + kBanks);
    Velmora::Testing::SignalRecorder closed;
    closed.Connect(Panel(), "CloseFilterPanels");
    Slot<void()>("SetLikedMode")();
    dynamic_cast<Button&>(*mBuilder.GetComponent("Home Page Button")).SetToggled(true);
    Slot<void()>("SetExploreMode")();
    EXPECT_EQ(mController->GetBrowsingMode(), PresetBrowserController::kBrowseLiked);
    EXPECT_EQ(closed.mSeen.size(), 2u);
    const struct
    {
        int mTab;
        const char* mShown;
    } tabs[] = {{0, "010"}, {1, "111"}, {2, "000"}, {1, "111"}};
    for (const auto& t : tabs)
    {
        Slot<void(int)>("HandleTabSwitch")(t.mTab);
        EXPECT_EQ(Shown(), t.mShown) << "tab " << t.mTab;
    }
}

// Without a home page the second tab is the sound banks', which hides the list only where that page
// exists.
TEST_F(PagesFixture, WithoutAHomePageTheSecondTabHidesTheListForTheSoundBanks)
{
    BuildWith(kBanks);
    Slot<void(int)>("HandleTabSwitch")(1);
    EXPECT_EQ(Shown(), "000");
    Slot<void(int)>("HandleTabSwitch")(0);
    EXPECT_EQ(Shown(), "111");
}

TEST_F(PagesFixture, WithoutAHomeOrSoundBanksPageEveryTabShowsTheList)
{
    BuildWith({});
    for (const int tab : {1, 0, 2})
    {
        Slot<void(int)>("HandleTabSwitch")(tab);
        EXPECT_EQ(Shown(), "111") << "tab " << tab;
    }
}

// A hardware command that opens the explore page while the home page is on screen holds the search
// bar's next focus request once: that request only ends the hold, the next one focuses.
TEST_F(PagesFixture, TheHomePagesFocusHoldIsConsumedByOneSearchFocusRequest)
{
    BuildWith(std::string(kHome) + R"(<label title="Home Panel" x="40" y="0" w="5" h="5"/>)");
    mRoot.addToDesktop(0);
    mRoot.setVisible(true);
    auto& home = dynamic_cast<Button&>(*mBuilder.GetComponent("Home Page Button"));
    home.SetToggled(true);
    ASSERT_TRUE(Panel().IsHomePageShown());
    Panel().RefreshVisibilityFlag();
    home.SetToggled(false);
    Velmora::Testing::SignalRecorder closed;
    closed.Connect(Panel(), "CloseFilterPanels");

    Slot<void(int)>("FocusSearchBar")(0);
    EXPECT_TRUE(closed.mSeen.empty()) << "the held request does nothing";
    Slot<void(int)>("FocusSearchBar")(0);
    EXPECT_EQ(closed.mSeen.size(), 1u);
    // With the home page on, a request ends there too.
    home.SetToggled(true);
    Slot<void(int)>("FocusSearchBar")(0);
    EXPECT_EQ(closed.mSeen.size(), 1u);
    mRoot.removeFromDesktop();
}

// The stored names are those of the users' settings files.
TEST_F(PanelFixture, TheBuildRestoresTheStoredHeaderChoices)
{
    const struct
    {
        std::map<std::string, float> mStored;
        uint64_t mThird;
        bool mFavorites;
        bool mFeatured;
        // Applied again over a favourites toggle the user turned on: only a stored value changes it.
        bool mFavoritesKept;
    } cases[] = {
        {{}, 0, false, true, true},
        {{{"Pref_presetbrowserresultlist_column2_type", 1.0f}, {"Pref_presetbrowserresultlist_favorites", 1.0f}},
         1,
         true,
         true,
         true},
        {{{"Pref_presetbrowserresultlist_column2_type", 7.0f}, {"Pref_presetbrowserresultlist_featured", 0.0f}},
         0,
         false,
         false,
         true},
        {{{"Pref_presetbrowserresultlist_favorites", 0.0f}}, 0, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mThird);
        PanelManager manager;
        manager.mPreferences = c.mStored;
        auto controller =
            std::make_unique<LoadRecorder>(DatabasePath(), &manager, std::vector<std::string>{"Tessary V2"});
        PresetBrowserController& browser = *controller;
        manager.SetPresetBrowserController(std::move(controller));
        browser.Initialize(false, false, false);
        {
            DeclarativeUI::SmartComponent root("root");
            root.setSize(101, 100);
            std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
            Velmora::Testing::PopupBuilder builder(manager, mMidi, &root, 0);
            Velmora::Testing::BuildUnder(builder, root, documents, PanelXml());
            auto& header = *dynamic_cast<PresetBrowser&>(*builder.GetComponent("Browser")).GetHeader();
            ASSERT_GE(header.GetColumns().size(), 3u);
            EXPECT_EQ(header.GetColumns()[2].mSelectedOption, c.mThird);
            EXPECT_EQ(header.GetFavoritesButton()->IsToggled(), c.mFavorites);
            EXPECT_EQ(header.GetFeaturedButton()->IsToggled(), c.mFeatured);
            EXPECT_EQ(browser.GetModel()->mBrowsing.mFavoritesFirst, c.mFavorites);
            EXPECT_EQ(browser.GetModel()->mBrowsing.mFeaturedFirst, c.mFeatured);
            header.GetFavoritesButton()->SetToggled(true);
            browser.ApplyResultListPreferences();
            EXPECT_EQ(header.GetFavoritesButton()->IsToggled(), c.mFavoritesKept);
            EXPECT_TRUE(browser.IsGuiOpen());
            documents.clear();
        }
        EXPECT_FALSE(browser.IsGuiOpen()) << "the panel's end closes the GUI";
    }
}

TEST_F(PanelFixture, FilterModeSlotsOpenTheExplorePageUnlessClearing)
{
    Build(PanelXml());
    SetResults(2);
    Velmora::Testing::SignalRecorder signals;
    signals.Connect(Panel(), "OpenGuiPageExplore");
    Slot<void()>("SwitchToFilterModePreset")();
    EXPECT_EQ(signals.mSeen, std::vector<std::string>{"OpenGuiPageExplore"});
    Slot<void()>("SelectFirstPreset")();
    EXPECT_EQ(signals.mSeen.size(), 2u);
    EXPECT_EQ(mController->mLoads, std::vector<std::string>{"/presets/Mine/Preset 0.tpreset"});
    Velmora::Testing::SignalRecorder banks;
    banks.Connect(Panel(), "ShowHideBanksPanel");
    Slot<void()>("ClearAllFilters")();
    EXPECT_EQ(signals.mSeen.size(), 2u) << "clearing stays on the page";
    // Once for the filter mode's closed panels, once from the controller's clearing: the panel hears of
    // the clearing only from the controller.
    EXPECT_EQ(banks.mSeen.size(), 2u);

    // The built GUI asks every category for its matching names again.
    mController->mBanksFilter.mMatchingEnabled = false;
    mController->mTypesFilter.mMatchingEnabled = false;
    mController->MarkFiltersForUpdate();
    EXPECT_TRUE(mController->mBanksFilter.mMatchingEnabled);
    EXPECT_TRUE(mController->mTypesFilter.mMatchingEnabled);
}

// A bank picked from outside the filter tiles (a button, the toolbar after an import) is the one
// bank selected; an empty one leaves every bank unselected, so the current preset's row is found.
TEST_F(PanelFixture, SelectingABankInTheBrowserSelectsItAloneAndAnEmptyOneNone)
{
    Build(PanelXml());
    SetResults(5);
    mManager.mCurrentPresetId = mModel->mResultRows[4].mId;
    mModel->mCurrentPresetPath = "/presets/Other/Preset 4.tpreset";
    mController->mBanksFilter.AddSelectedItem("Mine");
    mController->mBanksFilter.AddSelectedItem("Other");
    const struct
    {
        const char* mBank;
        std::set<std::string> mSelected;
        const char* mBanksPanel; // the last "ShowHideBanksPanel"
        std::vector<std::string> mNames;
    } cases[] = {
        {"Other", {"Other"}, "ShowHideBanksPanel 1", {"SetBankName Other"}},
        {"", {}, "ShowHideBanksPanel 0", {}},
    };
    Velmora::Testing::SignalRecorder signals;
    for (const char* name : {"ShowHideBanksPanel", "SetBankName"})
        signals.Connect(Panel(), name);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mBank);
        signals.mSeen.clear();
        Slot<void(const std::string&)>("SelectPackInBrowser")(c.mBank);
        EXPECT_EQ(mController->mBanksFilter.GetSelection(), c.mSelected);
        std::vector<std::string> names;
        std::string banksPanel;
        for (const std::string& seen : signals.mSeen)
        {
            if (seen.rfind("SetBankName", 0) == 0)
                names.push_back(seen);
            else
                banksPanel = seen;
        }
        EXPECT_EQ(banksPanel, c.mBanksPanel);
        EXPECT_EQ(names, c.mNames);
        SetResults(5);
        mModel->mCurrentRow = -1;
        Panel().RefreshResultList(true);
        EXPECT_EQ(Panel().GetResultList()->GetSelection(), std::vector<int>{4}) << "the current preset's row";
    }
}

//--- The browser combobox ---------------------------------------------------------------------------

namespace {

std::string ComboboxXml(const std::string& inAttributes, const std::string& inTextAttributes = "")
{
    return R"(<browsercombobox title="Types" x="0" y="0" w="60" h="10" )" + inAttributes +
           R"(><textbox title="Types text" x="0" y="0" w="50" h="10" editable="1" )" + inTextAttributes +
           R"(/><button title="Types button" x="50" y="0" w="8" h="10"/></browsercombobox>)";
}

// One combobox built under a root of its own, for tables that build one per case.
struct ComboboxRig
{
    ComboboxRig(IPresetManager& ioManager, Velmora::Testing::FakeMidiAssignmentManager& ioMidi,
                const std::string& inXml)
        : mBuilder(ioManager, ioMidi, &mRoot, 0)
    {
        mRoot.setSize(101, 100);
        Velmora::Testing::BuildUnder(mBuilder, mRoot, mDocuments, inXml);
        mCombobox = &dynamic_cast<BrowserCombobox&>(*mBuilder.GetComponent("Types"));
    }
    ~ComboboxRig() { mDocuments.clear(); }
    DeclarativeUI::SmartComponent mRoot{"root"};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> mDocuments;
    Velmora::Testing::PopupBuilder mBuilder;
    BrowserCombobox* mCombobox = nullptr;
};

// Counts the clicks the combobox reports as its own.
class ClickCounter : public DeclarativeUI::ISmartComponentListener
{
public:
    ClickCounter() : ISmartComponentListener("ClickCounter") {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override { ++mClicks; }
    int mClicks = 0;
};

// Records the menus shown through the menu seam and keeps the last answer to give.
class MenuCapture
{
public:
    MenuCapture()
    {
        mPrevious = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                ++mShown;
                mLastMenu = std::move(inMenu);
                mPending = std::move(inDone);
            });
    }
    ~MenuCapture() { JuceVelmoraLib::SetMenuPickRunner(std::move(mPrevious)); }
    void Choose(int inItem)
    {
        ASSERT_TRUE(mPending);
        auto done = std::move(mPending);
        mPending = nullptr;
        done(inItem);
    }
    int mShown = 0;
    juce::PopupMenu mLastMenu;
    std::function<void(int)> mPending;

private:
    JuceVelmoraLib::MenuPickRunner mPrevious;
};

} // namespace

TEST_F(PanelFixture, ComboboxNeedsItsItemType)
{
    EXPECT_EQ(Velmora::Testing::ErrorTextOf([&] { Build(ComboboxXml("")); }),
              "Attribute (item-type) required not defined");
}

TEST_F(PanelFixture, ComboboxNeedsATextBoxAndAButton)
{
    const std::string noText = "[BrowserCombobox] Missing mandatory component <textbox> in BrowserCombobox";
    const std::string noButton =
        "[BrowserCombobox] Missing mandatory component <button> or <ibutton> in BrowserCombobox";
    const struct
    {
        const char* mChildren;
        const std::string& mError;
    } cases[] = {
        {R"(<label title="Packs text" x="0" y="0" w="50" h="10"/><button title="Packs button" x="50" y="0" w="8" h="10"/>)",
         noText},
        {R"(<textbox title="Packs text" x="0" y="0" w="50" h="10"/><label title="Packs button" x="50" y="0" w="8" h="10"/>)",
         noButton},
        {R"(<button title="Packs button" x="50" y="0" w="8" h="10"/>)", noText},
        {R"(<textbox title="Packs text" x="0" y="0" w="50" h="10"/>)", noButton},
    };
    for (const auto& c : cases)
    {
        const std::string xml = R"(<browsercombobox title="Types" x="0" y="0" w="60" h="10" item-type="Packs">)" +
                                std::string(c.mChildren) + "</browsercombobox>";
        EXPECT_EQ(Velmora::Testing::ErrorTextOf([&] { ComboboxRig rig(mManager, mMidi, xml); }), c.mError)
            << c.mChildren;
    }
}

TEST_F(PanelFixture, ComboboxNumbersSubtypesAcrossTypesThenOneNewEntryPerType)
{
    Build(ComboboxXml(R"(item-type="Types")"));
    auto& combobox = dynamic_cast<BrowserCombobox&>(*mBuilder.GetComponent("Types"));
    ASSERT_EQ(combobox.mItemKind, BrowserCombobox::kTypes);
    // A type with sub-types and one without, from the built-in vocabulary.
    std::string withSubtypes;
    std::string without = "No Such Type";
    size_t count = 0;
    for (const std::string& type : GetVocabularyTypes(13))
        if (withSubtypes.empty() && !(mModel->GetSubtypesOfType(type, 13)).empty())
        {
            withSubtypes = type;
            count = mModel->GetSubtypesOfType(type, 13).size();
        }
    ASSERT_FALSE(withSubtypes.empty());
    combobox.mItems = {withSubtypes, without};
    const juce::PopupMenu menu = combobox.BuildTypesMenu();
    std::vector<std::vector<int>> ids;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        ids.emplace_back();
        for (juce::PopupMenu::MenuItemIterator sub(*it.getItem().subMenu); sub.next();)
            ids.back().push_back(sub.getItem().itemID);
    }
    ASSERT_EQ(ids.size(), 2u);
    std::vector<int> first(count);
    std::iota(first.begin(), first.end(), 1);
    first.push_back(static_cast<int>(count) + 1);
    EXPECT_EQ(ids[0], first) << "sub-types 1.." << count << ", then the first type's \" + New\"";
    EXPECT_EQ(ids[1], std::vector<int>{static_cast<int>(count) + 2});

    combobox.ApplyTypesChoice(1);
    EXPECT_EQ(combobox.mType, withSubtypes);
    EXPECT_EQ(combobox.mTextBox->GetText(), combobox.mSubtypes.front());
    EXPECT_FALSE(combobox.mNewEntry);

    Velmora::Testing::SignalRecorder signals;
    signals.Connect(combobox, "TextIsEditable");
    combobox.ApplyTypesChoice(static_cast<int>(count) + 2);
    EXPECT_EQ(combobox.mType, without);
    EXPECT_EQ(combobox.mLastType, withSubtypes);
    EXPECT_TRUE(combobox.mNewEntry);
    EXPECT_EQ(combobox.mTextBox->GetText(), "");
    EXPECT_TRUE(combobox.mTextBox->IsEditable());
    EXPECT_EQ(signals.mSeen, std::vector<std::string>{"TextIsEditable 1"});

    // An abandoned new entry gives the type back.
    combobox.onSmartComponentEditEnded(combobox.mTextBox, true);
    EXPECT_EQ(combobox.mType, withSubtypes);
    EXPECT_FALSE(combobox.mTextBox->IsEditable());
}

TEST_F(PanelFixture, ComboboxOpensItsListFromTheButtonAndAPlainDownArrowOnly)
{
    PresetDataId mine("Warm", "Mine", 0);
    mine.mInstrumentKey = 13;
    ASSERT_GT(mModel->AddOrUpdatePreset(mine, "/presets/Mine/Warm.tpreset", 0), 0);
    struct Case
    {
        const char* mWhat;
        std::function<void(BrowserCombobox&)> mAct;
        int mMenus;
        int mClicks;
    };
    // A click of the pointer over the child.
    const auto click = [](DeclarativeUI::SmartComponent& ioChild)
    {
        const auto event = Velmora::Testing::MakeMouseEvent(ioChild, {1.0f, 1.0f});
        ioChild.SimulateHover(true);
        ioChild.mouseDown(event);
        ioChild.mouseUp(event);
        ioChild.SimulateHover(false);
    };
    const std::vector<Case> cases = {
        {"button click", [&](BrowserCombobox& c) { click(*c.mButton); }, 1, 1},
        {"text box click", [&](BrowserCombobox& c) { click(*c.mTextBox); }, 0, 1},
        {"Down", [](BrowserCombobox& c) { EXPECT_TRUE(c.keyPressed(juce::KeyPress(juce::KeyPress::downKey))); }, 1, 1},
        {"Shift+Down",
         [](BrowserCombobox& c)
         { c.keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)); },
         0, 0},
        {"Return", [](BrowserCombobox& c) { c.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }, 0, 0},
        {"Down on the button",
         [](BrowserCombobox& c) { EXPECT_TRUE(c.onSmartComponentArrowKeyPressed(c.mButton, false)); }, 1, 1},
        {"Up on the button",
         [](BrowserCombobox& c) { EXPECT_FALSE(c.onSmartComponentArrowKeyPressed(c.mButton, true)); }, 0, 0},
        {"Down on the text box",
         [](BrowserCombobox& c) { EXPECT_FALSE(c.onSmartComponentArrowKeyPressed(c.mTextBox, false)); }, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ComboboxRig rig(mManager, mMidi, ComboboxXml(R"(item-type="Packs")"));
        BrowserCombobox& combobox = *rig.mCombobox;
        ASSERT_NE(combobox.mButton, nullptr);
        ClickCounter counter;
        combobox.AddListener(&counter);
        MenuCapture menus;
        c.mAct(combobox);
        EXPECT_EQ(menus.mShown, c.mMenus);
        EXPECT_EQ(counter.mClicks, c.mClicks);
        if (menus.mShown > 0)
        {
            EXPECT_EQ(menus.mLastMenu.getNumItems(), 1) << "the user bank only, outside sound design";
            menus.Choose(1);
            EXPECT_EQ(combobox.mTextBox->GetText(), "Mine");
        }
        combobox.RemoveListener(&counter);
    }
}

TEST_F(PanelFixture, ComboboxTextBoxClickOpensTheTypesMenuUntilANewEntryIsChosen)
{
    Build(ComboboxXml(R"(item-type="Types")"));
    auto& combobox = dynamic_cast<BrowserCombobox&>(*mBuilder.GetComponent("Types"));
    MenuCapture menus;
    combobox.onSmartComponentClicked(combobox.mTextBox, Velmora::Testing::MakeMouseEvent(*combobox.mTextBox, {}));
    ASSERT_EQ(menus.mShown, 1);
    Velmora::Testing::SignalRecorder signals;
    signals.Connect(combobox, "TextIsEditable");
    // The first type's " + New" follows every sub-type.
    menus.Choose(static_cast<int>(combobox.mSubtypes.size()) + 1);
    EXPECT_TRUE(combobox.mNewEntry);
    EXPECT_EQ(combobox.mType, combobox.mItems.front());
    EXPECT_TRUE(combobox.mTextBox->IsEditable());
    EXPECT_TRUE(combobox.mTextBox->IsEditing());
    ASSERT_FALSE(signals.mSeen.empty());
    EXPECT_EQ(signals.mSeen.back(), "TextIsEditable 1");

    combobox.onSmartComponentClicked(combobox.mTextBox, Velmora::Testing::MakeMouseEvent(*combobox.mTextBox, {}));
    EXPECT_EQ(menus.mShown, 1) << "typing reopens, no menu";
    combobox.mTextBox->SetTextBoxText("Glass");
    combobox.onSmartComponentEditEnded(combobox.mTextBox, true);
    EXPECT_EQ(combobox.mType, combobox.mItems.front()) << "a typed sub-type keeps the new type";
    EXPECT_EQ(signals.mSeen.back(), "TextIsEditable 0");
}

TEST_F(PanelFixture, ComboboxEnablementHidesTheButtonAndLaysOutAnEllipsizingTextOnce)
{
    struct Case
    {
        const char* mWhat;
        const char* mAttributes;
        const char* mTextAttributes;
        int mDisabledTextWidth;
        int mButtonWidth;
        const char* mEnabledSignal;
    };
    const Case cases[] = {
        {"plain text", R"(item-type="Packs")", "", 50, 8, "TextIsEditable 1"},
        {"ellipsizing", R"(item-type="Packs")", R"(text-ellipsize="1")", 60, 10, "TextIsEditable 1"},
        {"fixed button", R"(item-type="Packs" fixed-button-w="1")", R"(text-ellipsize="1")", 60, 8, "TextIsEditable 1"},
        {"types", R"(item-type="Types")", R"(text-ellipsize="1")", 60, 10, "TextIsEditable 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ComboboxRig rig(mManager, mMidi, ComboboxXml(c.mAttributes, c.mTextAttributes));
        BrowserCombobox& combobox = *rig.mCombobox;
        Velmora::Testing::SignalRecorder signals;
        signals.Connect(combobox, "TextIsEditable");
        signals.Connect(combobox, "EnablementChanged");

        combobox.setEnabled(false);
        rig.mRoot.setEnabled(false); // a second notification for the same state
        EXPECT_FALSE(combobox.mButton->isVisible());
        EXPECT_FALSE(combobox.mTextBox->isEnabled());
        EXPECT_FALSE(combobox.mTextBox->IsEditing());
        EXPECT_EQ(combobox.mTextBox->getWidth(), c.mDisabledTextWidth) << "grown once";
        EXPECT_EQ(combobox.mButton->getWidth(), c.mButtonWidth);
        EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"EnablementChanged 0", "EnablementChanged 0"}));

        signals.mSeen.clear();
        rig.mRoot.setEnabled(true);
        combobox.setEnabled(true);
        EXPECT_TRUE(combobox.mButton->isVisible());
        EXPECT_TRUE(combobox.mButton->isEnabled());
        EXPECT_TRUE(combobox.mTextBox->IsEditing());
        EXPECT_EQ(combobox.mTextBox->IsEditable(), std::string(c.mEnabledSignal) == "TextIsEditable 1");
        EXPECT_EQ(combobox.mTextBox->getWidth(), 50) << "back to its place beside the button";
        EXPECT_EQ(combobox.mButton->getWidth(), c.mButtonWidth);
        // The root's enabling leaves the combobox disabled; its own enables it.
        EXPECT_EQ(signals.mSeen,
                  (std::vector<std::string>{"EnablementChanged 0", c.mEnabledSignal, "EnablementChanged 1"}));
    }

    // Reacting to the mouse while disabled keeps the enabled layout.
    ComboboxRig rig(mManager, mMidi, ComboboxXml(R"(item-type="Packs" react-to-mouse-when-disabled="1")"));
    rig.mCombobox->setEnabled(false);
    EXPECT_TRUE(rig.mCombobox->mButton->isVisible());
}

TEST_F(PanelFixture, ComboboxEllipsisSlotsNarrowAndWidenTheTextOnce)
{
    struct Case
    {
        const char* mWhat;
        const char* mAttributes;
        const char* mTextAttributes;
        int mNarrowWidth;
        int mButtonWidth;
    };
    const Case cases[] = {
        {"ellipsizing", R"(item-type="Packs")", R"(text-ellipsize="1")", 40, 10},
        {"fixed button", R"(item-type="Packs" fixed-button-w="1")", R"(text-ellipsize="1")", 40, 8},
        {"not ellipsizing", R"(item-type="Packs")", "", 50, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ComboboxRig rig(mManager, mMidi, ComboboxXml(c.mAttributes, c.mTextAttributes));
        BrowserCombobox& combobox = *rig.mCombobox;
        const auto setEllipsis = Velmora::Testing::SlotOf<void()>(combobox, "SetEllipsis");
        const auto setNoEllipsis = Velmora::Testing::SlotOf<void()>(combobox, "SetNoEllipsis");
        setNoEllipsis();
        EXPECT_EQ(combobox.mTextBox->getWidth(), 50) << "not narrowed: nothing to widen";
        setEllipsis();
        setEllipsis();
        EXPECT_EQ(combobox.mTextBox->getWidth(), c.mNarrowWidth);
        EXPECT_EQ(combobox.mButton->getWidth(), c.mButtonWidth);
        setNoEllipsis();
        setNoEllipsis();
        EXPECT_EQ(combobox.mTextBox->getWidth(), 50);
    }
}

TEST_F(PanelFixture, ComboboxTextGoesToItsTextBox)
{
    Build(ComboboxXml(R"(item-type="Packs")"));
    auto& combobox = dynamic_cast<BrowserCombobox&>(*mBuilder.GetComponent("Types"));
    combobox.SetText("Mine");
    EXPECT_EQ(combobox.mTextBox->GetText(), "Mine");
}

TEST_F(PanelFixture, ComboboxFocusEditsItsTextAndLeavesTheCaretAtTheEnd)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    Velmora::Testing::DesktopLock desktopLock;
    Build(ComboboxXml(R"(item-type="Packs")"));
    auto& combobox = dynamic_cast<BrowserCombobox&>(*mBuilder.GetComponent("Types"));
    combobox.mTextBox->SetTextBoxText("Mine");
    DeclarativeUI::SmartComponent other("other");
    other.setWantsKeyboardFocus(true);
    mRoot.addAndMakeVisible(other);
    mRoot.addToDesktop(0);
    mRoot.setVisible(true);
    juce::TextEditor& editor = combobox.mTextBox->GetEditor();

    combobox.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_TRUE(editor.hasKeyboardFocus(false));
    EXPECT_EQ(editor.getHighlightedText(), "Mine");

    // The focus gone elsewhere: the caret at the end, nothing selected.
    other.grabKeyboardFocus();
    combobox.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_TRUE(editor.getHighlightedRegion().isEmpty());
    EXPECT_EQ(editor.getCaretPosition(), 4);

    // The focus gone into the editor: what was typed there becomes the text.
    combobox.mTextBox->SetEditing(true);
    combobox.focusGained(juce::Component::focusChangedDirectly);
    ASSERT_TRUE(editor.hasKeyboardFocus(false));
    editor.setText("Other", false);
    combobox.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(combobox.mTextBox->GetText(), "Other");
    EXPECT_FALSE(combobox.mTextBox->IsEditing());
    mRoot.removeChildComponent(&other);
    mRoot.removeFromDesktop();
}
