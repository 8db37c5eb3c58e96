// The store view and its preset list: factory refusal, wiring, badges, the no-results message and
// the list's rows and columns.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartSearchBar.h"
#include "jucevelmoralib/src/presets/Store/Lumaket.h"
#include "jucevelmoralib/src/presets/Store/PackInfoViewer.h"
#include "jucevelmoralib/src/presets/Store/StoreResultList.h"
#include "jucevelmoralib/tests/core/StoreTestSupport.h"

#include "basictools/testing/ThrownText.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
using Velmora::DeclarativeUI::SmartComponent;

namespace {

class StoreView : public DatabaseFixture
{
protected:
    StoreView()
    {
        auto store = std::make_unique<LumaketController>(DatabasePath(), &mManager,
                                                         std::vector<std::string>{"Tessary V2"}, mTemporary / "tmp");
        mStore = store.get();
        mManager.SetPresetBrowserController(std::move(store));
        mStore->Initialize(false, false, false);
        std::vector<PresetPackInfo> packs;
        for (int32_t id = 1; id <= 120; ++id)
        {
            packs.push_back(MakePack(id, "Pack " + std::to_string(id)));
            packs.back().is_free = id <= 3;
            Rehash(packs.back());
        }
        mStore->UpdateCatalogue(packs);
    }

    // A badge with its count child, registered under its name as the builder would.
    SmartComponent& AddBadge(const std::string& inName)
    {
        auto& badge = mBadges.emplace_back(std::make_unique<SmartComponent>(inName));
        badge->setBounds(0, 0, 40, 20);
        // The badge owns its child, as the builder's components do.
        auto countOwned = std::make_unique<SmartComponent>(inName + "_Count");
        auto* count = countOwned.get();
        count->setBounds(0, 0, 20, 20);
        badge->addAndMakeVisible(count);
        badge->AddSmartChild(std::move(countOwned));
        mShared.GetComponents()[inName] = badge.get();
        return *badge;
    }
    std::string CountText(SmartComponent& ioBadge)
    {
        return ioBadge.GetChild(ioBadge.getName().toStdString() + "_Count", false)->GetText();
    }
    void SetNew(int inCount)
    {
        ASSERT_EQ(Db().execute("UPDATE Purchasable_Packs SET is_new = (product_id <= " + std::to_string(inCount) + ")"),
                  0);
    }
    Database& Db() { return mStore->GetModel()->GetDatabase(); }

    Velmora::Testing::TempFolder mTemporary{"storeview"};
    UsageRecorder mManager;
    LumaketController* mStore = nullptr;
    SmartComponent mRoot{"Root"};
    Velmora::DeclarativeUI::SShared mShared{&mRoot, 0};
    std::vector<std::unique_ptr<SmartComponent>> mBadges;
};

TEST_F(StoreView, TheFactoryRefusesAPlainBrowserController)
{
    UsageRecorder plain;
    plain.SetPresetBrowserController(std::make_unique<PresetBrowserController>(DatabasePath() + "2", &plain,
                                                                               std::vector<std::string>{"Tessary V2"}));
    EXPECT_EQ(Velmora::Testing::ThrownText([&] { Lumaket::Create("Store", plain); }),
              "Can't use the Lumaket if there's no LumaketController !");
    EXPECT_NE(Lumaket::Create("Store", mManager), nullptr);
}

TEST_F(StoreView, BadgesCountNewPacksUpTo99AndHideAtZero)
{
    SmartComponent& left = AddBadge("Left_Panel_Lumaket_New_Packs");
    SmartComponent& toolbar = AddBadge("Toolbar_New_Packs");
    SmartComponent& free = AddBadge("Store_New_Free_Packs");
    Lumaket view("Store", *mStore);
    view.InitAfterAllGUILoaded(mShared);
    EXPECT_EQ(mStore->GetStoreView(), &view);
    struct Case
    {
        int mNew;
        const char* mText;
        bool mVisible;
        const char* mFreeText;
    };
    const Case cases[] = {{99, "99", true, "3"},
                          {100, "99+", true, "3"},
                          {120, "99+", true, "3"},
                          {2, "2", true, "2"},
                          {0, "0", false, "0"}};
    for (const Case& c : cases)
    {
        SetNew(c.mNew);
        view.UpdateNewPacksBadges();
        EXPECT_EQ(CountText(left), c.mText) << c.mNew;
        EXPECT_EQ(CountText(toolbar), c.mText) << c.mNew;
        EXPECT_EQ(left.isVisible(), c.mVisible) << c.mNew;
        EXPECT_EQ(CountText(free), c.mFreeText) << c.mNew;
    }
    // A second wiring changes nothing.
    Lumaket second("Store 2", *mStore);
    second.InitAfterAllGUILoaded(mShared);
    EXPECT_EQ(mStore->GetStoreView(), &view);
}

TEST_F(StoreView, TheNoResultsMessageQuotesTheSearch)
{
    Lumaket view("Store", *mStore);
    std::vector<std::string> messages;
    std::vector<int> shown;
    Velmora::DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(view.GetSignal("NoResultsMessage", info));
    boost::signals2::scoped_connection text =
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.value)
            ->connect([&](const std::string& inText) { messages.push_back(inText); });
    ASSERT_TRUE(view.GetSignal("ShowNoResults", info));
    boost::signals2::scoped_connection flag = boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)
                                                  ->connect([&](int inValue) { shown.push_back(inValue); });
    view.UpdateNoResultsMessage(true, "abc");
    view.UpdateNoResultsMessage(false, "abc");
    EXPECT_EQ(messages, (std::vector<std::string>{"No results found for \"abc\"", ""}));
    EXPECT_EQ(shown, (std::vector<int>{1, 0}));
}

TEST_F(StoreView, DestroyingTheShownStoreMarksEveryPackAsSeen)
{
    SetNew(5);
    {
        Lumaket view("Store", *mStore);
        view.InitAfterAllGUILoaded(mShared);
        mStore->SetStoreShown(true);
    }
    EXPECT_EQ(mStore->GetStoreView(), nullptr);
    EXPECT_EQ(Column(Db(), "SELECT DISTINCT is_new FROM Purchasable_Packs"), std::vector<std::string>{"0"});
}

TEST_F(StoreView, ClosingTheStoreEmptiesItsSearchBarWithoutStartingASearch)
{
    TextBox::STextBoxAttribute attributes;
    attributes.mEditable = true;
    SmartSearchBar bar("SearchBar Lumaket", attributes);
    mShared.GetComponents()["SearchBar Lumaket"] = &bar;
    Lumaket view("Store", *mStore);
    view.InitAfterAllGUILoaded(mShared);
    std::vector<std::string> events;
    Velmora::DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(bar.GetSignal("IsEmpty", info));
    boost::signals2::scoped_connection empty =
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)
            ->connect([&](int inValue) { events.push_back("IsEmpty " + std::to_string(inValue)); });
    ASSERT_TRUE(bar.GetSignal("SearchChangedString", info));
    boost::signals2::scoped_connection search =
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.value)
            ->connect([&](const std::string& inText) { events.push_back("Search " + inText); });

    mStore->SetStoreShown(true);
    bar.SetTextBoxText("abc");
    bar.stopTimer(SmartSearchBar::kRefreshTimer);
    mStore->mSearchText = "abc";
    events.clear();
    mStore->SetStoreShown(false);
    mStore->timerCallback(LumaketController::kStoreClosingTimer);
    EXPECT_EQ(bar.GetShownText(), "");
    EXPECT_EQ(mStore->mSearchText, "");
    EXPECT_EQ(events, std::vector<std::string>{"IsEmpty 1"});
    EXPECT_FALSE(bar.isTimerRunning(SmartSearchBar::kRefreshTimer)) << "no search follows the closing";
    mShared.GetComponents().erase("SearchBar Lumaket");
}

TEST_F(StoreView, TheStoreListHoldsOneEmptyRowAndFourColumns)
{
    SResultListInfos infos;
    StoreResultList list("Store PRL Body", infos);
    EXPECT_EQ(list.GetRowCount(), 1);
    EXPECT_EQ(list.GetCellText(0, kStoreName), "");
    list.SetRows({{"Lead", "Alpha", "Pluck", "Ann", "Tessary", "/p/lead", 4}});
    struct Case
    {
        int mRow;
        int mColumn;
        const char* mText;
    };
    const Case cases[] = {{0, kStoreName, "Lead"},
                          {0, kStoreDesigner, "Ann"},
                          {0, kStoreInstrument, "Tessary"},
                          {0, kStoreType, "Pluck"},
                          {0, kStorePack, "Alpha"},
                          {0, 5, ""},
                          {0, -1, ""},
                          {1, kStoreName, ""},
                          {-1, kStoreName, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(list.GetCellText(c.mRow, c.mColumn), c.mText) << c.mRow << "," << c.mColumn;
    EXPECT_EQ(list.GetColumns().size(), 4u);
    EXPECT_FLOAT_EQ(list.GetColumns()[0].mRelativeWidth, 0.28f);
    EXPECT_EQ(list.GetRow(7).file_path, "");
    EXPECT_EQ(list.GetHoveredRow(), -1);

    StoreResultListHeader header("Store PRL Header", infos);
    ASSERT_EQ(header.GetColumns().size(), 5u);
    EXPECT_EQ(header.GetColumns()[2].mLabel, "Instrument");
    EXPECT_EQ(header.GetColumns()[4].mLabel, "");
    EXPECT_FLOAT_EQ(header.GetColumns()[4].mRelativeWidth, 0.5f);
}

} // namespace

namespace {

class PackPage : public StoreView
{
protected:
    PackPage()
    {
        mPage.setBounds(0, 0, 400, 300);
        for (const char* name : {"Pack Info Name", "Pack Info Price", "Pack Info Count", "Pack Info Icon",
                                 "Pack Info Instruments", "Pack Info Description"})
        {
            auto childOwned = std::make_unique<SmartComponent>(name);
            auto* child = childOwned.get();
            child->setBounds(0, 0, 200, 20);
            child->SetFontSize(14.0f);
            mPage.addAndMakeVisible(child);
            mPage.AddSmartChild(std::move(childOwned));
        }
        mPage.InitAfterBuild();
        mStore->SetIconsRoot(mTemporary / "icons");
    }
    std::string Text(const char* inChild) { return mPage.GetChild(inChild)->GetText(); }
    void Touch(const std::filesystem::path& inPath)
    {
        std::filesystem::create_directories(inPath.parent_path());
        std::ofstream(inPath) << "png";
    }

    PackInfoViewer mPage{"Pack Info Viewer", *mStore, {}, {}};
};

TEST_F(PackPage, PriceAndCountCaptionsFollowTheRecord)
{
    struct Case
    {
        const char* mName;
        bool mFree;
        std::string mPrice;
        int32_t mCount;
        std::string mPriceText;
        std::string mCountText;
    };
    const Case cases[] = {
        {"one sound", false, "$5", 1, "$5", "\xE2\x80\xA2 1 Sound"},
        {"no sound", false, "$5", 0, "$5", "\xE2\x80\xA2 0 Sound"},
        {"a free pack", true, "$5", 12, "Free", "\xE2\x80\xA2 12 Sounds"},
        {"no price text", false, "", 2, "", "2 Sounds"},
    };
    for (const Case& c : cases)
    {
        PresetPackInfo pack;
        pack.name = "Alpha";
        pack.is_free = c.mFree;
        pack.price = c.mPrice;
        pack.preset_count = c.mCount;
        pack.parents = {{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}};
        mPage.SetPackInfo(pack);
        EXPECT_EQ(Text("Pack Info Price"), c.mPriceText) << c.mName;
        EXPECT_EQ(Text("Pack Info Count"), c.mCountText) << c.mName;
        EXPECT_EQ(Text("Pack Info Instruments"), "Alpha, Beta, Gamma") << c.mName;
    }
    // A parent without a name (a catalogue entry of a number alone) keeps its place in the list.
    const std::pair<std::vector<PresetPackInfo::Parent>, std::string> instruments[] = {
        {{{7, "Alpha"}}, "Alpha"}, {{{12, ""}, {7, "Alpha"}}, ", Alpha"}, {{}, ""}};
    for (const auto& [parents, text] : instruments)
    {
        PresetPackInfo pack;
        pack.parents = parents;
        mPage.SetPackInfo(pack);
        EXPECT_EQ(Text("Pack Info Instruments"), text) << parents.size();
    }
    // The count caption moves right of a longer price.
    PresetPackInfo pack;
    pack.price = "$5";
    mPage.SetPackInfo(pack);
    const int shortX = mPage.GetChild("Pack Info Count")->getX();
    pack.price = "$5,000,000.00";
    mPage.SetPackInfo(pack);
    EXPECT_GT(mPage.GetChild("Pack Info Count")->getX(), shortX);
    EXPECT_EQ(PackInfoViewer::SoundCountText(2), "2 Sounds");
}

TEST_F(PackPage, TheIconFallsBackToTheDefaultElseItsAttributeGoes)
{
    const std::filesystem::path icons = mTemporary / "icons";
    Touch(icons / "alpha" / "12.png");
    Touch(icons / "beta" / "default.png");
    SmartComponent* icon = mPage.GetChild("Pack Info Icon");
    PresetPackInfo pack;
    pack.product_id = 12;
    pack.icons_folder = "alpha";
    mPage.SetPackInfo(pack);
    EXPECT_EQ(icon->GetImageAttribute("bg-image"), (icons / "alpha" / "12.png").string());
    pack.icons_folder = "beta";
    mPage.SetPackInfo(pack);
    EXPECT_EQ(icon->GetImageAttribute("bg-image"), (icons / "beta" / "default.png").string());
    // An empty folder keeps the icon shown before.
    pack.icons_folder = "";
    mPage.SetPackInfo(pack);
    EXPECT_EQ(icon->GetImageAttribute("bg-image"), (icons / "beta" / "default.png").string());
    pack.icons_folder = "gamma";
    mPage.SetPackInfo(pack);
    EXPECT_EQ(icon->GetImageAttribute("bg-image"), "");
}

TEST_F(PackPage, ShowingThePageShowsTheCurrentPack)
{
    mStore->SetStoreShown(true);
    mStore->ReloadPackLists(true);
    mStore->GetAllPacksList().SelectItem("Pack 7", false, true, false);
    mPage.Show();
    EXPECT_EQ(Text("Pack Info Name"), "Pack 7");
    EXPECT_EQ(Text("Pack Info Description"), "Pack 7 description");
}

TEST_F(PackPage, ThePageLooksAsItsReference)
{
    mPage.setBounds(0, 0, 240, 80);
    const std::vector<std::pair<const char*, juce::Rectangle<int>>> places = {
        {"Pack Info Name", {8, 6, 224, 20}},
        {"Pack Info Price", {8, 30, 60, 18}},
        {"Pack Info Count", {8, 30, 120, 18}},
        {"Pack Info Instruments", {8, 54, 224, 18}}};
    for (const auto& [name, bounds] : places)
    {
        SmartComponent* child = mPage.GetChild(name);
        child->setBounds(bounds);
        child->SetTextColour(juce::Colours::white);
        child->SetFontSize(14.0f);
    }
    for (auto& entry : mPage.GetChildEntries())
        entry.mChild->SetPlacementMode(Velmora::DeclarativeUI::kNotPlaced);
    PresetPackInfo pack;
    pack.name = "Alpha Keys";
    pack.price = "$5";
    pack.preset_count = 12;
    pack.parents = {{1, "Tessary"}, {2, "Quill Bay"}};
    mPage.SetPackInfo(pack);
    Velmora::Testing::PaintedComponent background(
        240, 80, [](juce::Graphics& ioGraphics) { ioGraphics.fillAll(juce::Colour(0xff202830)); });
    background.addAndMakeVisible(mPage);
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(background, "store-pack-page"));
    background.removeChildComponent(&mPage);
}

} // namespace
