// The store's pack tiles: prices, padding and strike line, colours, icons, the play marker, the name
// search, the free captions of the free list and the look of a tile row.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableImage.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableLine.h"
#include "jucevelmoralib/src/presets/PresetBrowser/EditableButton.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowserWidgets.h"
#include "jucevelmoralib/src/presets/Store/Lumaket.h"
#include "jucevelmoralib/src/presets/Store/PurchasablePacksFilter.h"
#include "jucevelmoralib/tests/core/StoreTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/testing/ThrownText.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
using Velmora::DeclarativeUI::SmartComponent;
namespace xml_tools = Velmora::xml_tools;

namespace {

// A tile row of two packs, each tile with every drawable the list fills.
constexpr const char* kTileXml = R"(<purchasablepacksfilter item-h="60" elem-by-row="1" padding="4"
        text-color="FFC8C8C8" text-color-active="FFFFC000" notification-color="FFFF4040" %FLAG%>
    <graphics>
      <drawable title="Sound Bank Name" text-fontsize="14" text-x="6" text-y="4" text-w="188" text-h="18" text-justify="lc"/>
      <drawable title="Sound Bank Price 1" text-color="FF60D060" text-fontsize="12" text-x="6" text-y="24" text-w="188" text-h="16" text-justify="lc"/>
      <drawable title="Sound Bank Price 2" text-fontsize="12" text-x="6" text-y="24" text-w="188" text-h="16" text-justify="lc"/>
      <line title="Sound Bank Price Strikethrough" x1="6" y1="0" x2="7" y2="0" line-thickness="1"/>
      <drawable title="Sound Bank Price Delimiter" text=" | " text-fontsize="12" text-x="6" text-y="24" text-w="188" text-h="16" text-justify="lc"/>
      <drawable title="Sound Bank Count" text-fontsize="12" text-x="6" text-y="24" text-w="188" text-h="16" text-justify="lc"/>
      <drawable title="Sound Bank Baseline" text-color="FF9090A0" text-fontsize="11" text-x="6" text-y="42" text-w="188" text-h="14" text-justify="lc"/>
      <drawable-image title="Sound Bank Icon"/>
      <drawable title="Sound Bank New Icon" text="NEW" text-fontsize="10" text-x="160" text-y="4" text-w="30" text-h="12"/>
      <drawable title="Sound Bank Play" text=">" text-color="00FFFFFF" text-fontsize="12" text-x="176" text-y="40" text-w="16" text-h="16"/>
    </graphics>
</purchasablepacksfilter>)";

class PackTiles : public DatabaseFixture
{
protected:
    PackTiles()
    {
        auto store = std::make_unique<LumaketController>(DatabasePath(), &mManager,
                                                         std::vector<std::string>{"Tessary V2"}, mTemporary / "tmp");
        mStore = store.get();
        mManager.SetPresetBrowserController(std::move(store));
        mStore->Initialize(false, false, false);
        mStore->SetIconsRoot(mTemporary / "icons");
    }

    void Catalogue(std::vector<PresetPackInfo> inPacks)
    {
        for (PresetPackInfo& pack : inPacks)
            Rehash(pack);
        mStore->UpdateCatalogue(inPacks);
        mStore->ReloadPackLists(true);
    }
    std::unique_ptr<PurchasablePacksFilter> Build(bool inCountAsBaseline = false, int inWidth = 200)
    {
        std::string xml = kTileXml;
        xml.replace(xml.find("%FLAG%"), 6, inCountAsBaseline ? "preset-count-color-as-baseline=\"1\"" : "");
        auto tiles = Velmora::Testing::BuildLikeTheBuilder<PurchasablePacksFilter>(
            xml, inWidth, 60, mShared, mDocuments,
            [this](const auto& inNode, std::string_view inTag)
            { return CreatePresetBrowserWidget(inNode, inTag, "Sound Banks List", mManager, mShared); });
        tiles->SetBuilt(true);
        return tiles;
    }
    template <class Kind> static Kind& PartAs(const SmartComponent& inTile, const std::string& inName)
    {
        for (const auto& drawable : inTile.GetExtraDrawables())
            if (drawable->GetTitle() == inName)
                return dynamic_cast<Kind&>(*drawable);
        throw std::runtime_error("no drawable " + inName);
    }
    static ADrawable& Part(const SmartComponent& inTile, const std::string& inName)
    {
        return PartAs<ADrawable>(inTile, inName);
    }
    static float Width(const ADrawable& inPart, const std::string& inText)
    {
        return inPart.GetTextPart().GetScaledFont().getStringWidthFloat(juce::String::fromUTF8(inText.c_str()));
    }
    static void Touch(const std::filesystem::path& inPath)
    {
        std::filesystem::create_directories(inPath.parent_path());
        std::ofstream(inPath) << "png";
    }

    Velmora::Testing::TempFolder mTemporary{"packtiles"};
    UsageRecorder mManager;
    LumaketController* mStore = nullptr;
    SmartComponent mRoot{"Root"};
    Velmora::DeclarativeUI::SShared mShared{&mRoot, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> mDocuments;
};

TEST_F(PackTiles, TheFactoryRefusesAPlainBrowserControllerAndReadsTheStyleFallback)
{
    UsageRecorder plain;
    plain.SetPresetBrowserController(std::make_unique<PresetBrowserController>(DatabasePath() + "2", &plain,
                                                                               std::vector<std::string>{"Tessary V2"}));
    auto document = xml_tools::ParseString(R"(<purchasablepacksfilter item-h="20"/>)");
    EXPECT_EQ(Velmora::Testing::ThrownText(
                  [&] { PurchasablePacksFilter::Create(*document.GetFirstElement(), "Tiles", plain, mShared); }),
              "Can't use PurchasablePacksFilter if there's no LumaketController !");

    auto tiles = Build();
    EXPECT_EQ(tiles->GetPriceColour(), juce::Colour(0xFF60D060)) << "from the template's first price";
    EXPECT_EQ(tiles->GetBaselineColour(), juce::Colour(0xFF9090A0));
    EXPECT_TRUE(tiles->GetShowFreeText());
}

TEST_F(PackTiles, PricesPaddingStrikeLineDelimiterAndCountFollowTheRecord)
{
    struct Case
    {
        const char* mName;
        bool mFree;
        bool mCurrentlyFree;
        std::string mPrice;
        std::string mBasePrice;
        bool mShowFree;
        std::string mCurrent; // P1 without its padding
        bool mPadded;
        std::string mFull; // P2
        bool mStruck;
    };
    const Case cases[] = {
        {"plain price", false, false, "$10", "$10", true, "", false, "$10", false},
        {"discount", false, false, "$7", "$10", true, "$7", true, "$10", true},
        {"temporarily free", false, true, "$10", "$10", true, "Free", true, "$10", true},
        {"free wins over everything", true, true, "$7", "$10", true, "", false, "Free", false},
        {"free on the free list", true, false, "$7", "$10", false, "", false, "", false},
    };
    std::vector<PresetPackInfo> packs;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        PresetPackInfo pack = MakePack(static_cast<int32_t>(i + 1), cases[i].mName);
        pack.is_free = cases[i].mFree;
        pack.is_currently_free = cases[i].mCurrentlyFree;
        pack.price = cases[i].mPrice;
        pack.base_price = cases[i].mBasePrice;
        pack.preset_count = 12;
        packs.push_back(pack);
    }
    Catalogue(packs);
    for (const Case& c : cases)
    {
        auto tiles = Build();
        tiles->SetShowFreeText(c.mShowFree);
        tiles->SetNames({c.mName}, 0, true);
        const SmartComponent& tile = *tiles->GetItems()[0];
        const ADrawable& current = Part(tile, "Sound Bank Price 1");
        const ADrawable& full = Part(tile, "Sound Bank Price 2");
        const auto& strike = PartAs<DrawableLine>(tile, "Sound Bank Price Strikethrough");
        const ADrawable& delimiter = Part(tile, "Sound Bank Price Delimiter");
        const ADrawable& count = Part(tile, "Sound Bank Count");

        const std::string& shown = current.GetText();
        const size_t spaces =
            shown.find_first_not_of(' ') == std::string::npos ? shown.size() : shown.find_first_not_of(' ');
        EXPECT_EQ(shown.substr(spaces), c.mCurrent) << c.mName;
        EXPECT_EQ(full.GetText(), c.mFull) << c.mName;
        EXPECT_EQ(count.GetText(), "12 presets") << c.mName;
        EXPECT_EQ(strike.GetColour(), c.mStruck ? juce::Colour(0xFF60D060) : juce::Colour(0x00FFFFFF)) << c.mName;
        EXPECT_EQ(full.GetTextColour(), c.mStruck ? juce::Colour(0xFF60D060) : juce::Colour(0xFFC8C8C8)) << c.mName;
        if (c.mPadded)
        {
            // The padding reaches past the struck full price, by at most two spaces more.
            const float space = std::ceil(Width(current, " "));
            const float fullWidth = std::ceil(Width(full, c.mFull));
            ASSERT_GT(space, 0.0f);
            EXPECT_GT(static_cast<float>(spaces) * space, fullWidth) << c.mName;
            EXPECT_LE(static_cast<float>(spaces - 2) * space, fullWidth) << c.mName;
        }
        else
            EXPECT_EQ(spaces, 0u) << c.mName;
        if (c.mStruck)
        {
            const DrawableLine::Line line = strike.GetLine();
            const juce::Rectangle<float> box = strike.GetNearestReferenceBounds();
            const juce::Rectangle<float> fullBox = full.GetPixelBounds();
            EXPECT_FLOAT_EQ(line.mY1, line.mY2) << c.mName;
            EXPECT_NEAR(line.mY1 * box.getHeight(), fullBox.getCentreY(), 1e-3f) << c.mName;
            EXPECT_NEAR((line.mX2 - line.mX1) * box.getWidth(), std::ceil(Width(full, c.mFull)), 1e-3f) << c.mName;
        }
        const float x = !shown.empty() ? Width(current, shown) : !c.mFull.empty() ? Width(full, c.mFull) : 0.0f;
        EXPECT_FLOAT_EQ(delimiter.GetTextX(), x) << c.mName;
        EXPECT_EQ(delimiter.GetText(), x > 0.0f ? " | " : "") << c.mName;
        EXPECT_FLOAT_EQ(count.GetTextX(), x + Width(delimiter, delimiter.GetText())) << c.mName;
    }
}

TEST_F(PackTiles, ASpaceWithoutWidthPadsNothingAndATemplateWithoutLineShowsOnlyTheCurrentPrice)
{
    PresetPackInfo pack = MakePack(1, "Sale");
    pack.price = "$7";
    pack.base_price = "$10";
    Catalogue({pack});

    auto tiles = Build();
    for (const auto& drawable : tiles->GetDrawableTemplates())
        if (drawable->GetTitle() == "Sound Bank Price 1")
            dynamic_cast<ADrawable&>(*drawable).GetTextPart().SetCharacterSpacing(-1.0f);
    tiles->SetNames({"Sale"}, 0, true);
    ASSERT_LE(Width(Part(*tiles->GetItems()[0], "Sound Bank Price 1"), " "), 0.0f);
    EXPECT_EQ(Part(*tiles->GetItems()[0], "Sound Bank Price 1").GetText(), "$7");
    EXPECT_EQ(Part(*tiles->GetItems()[0], "Sound Bank Price 2").GetText(), "$10");

    // Without the line the full price goes; without the second price nothing is placed.
    std::string xml = kTileXml;
    xml.replace(xml.find("%FLAG%"), 6, "");
    xml.erase(xml.find("<line"), xml.find("/>", xml.find("<line")) + 2 - xml.find("<line"));
    auto noLine = Velmora::Testing::BuildLikeTheBuilder<PurchasablePacksFilter>(
        xml, 200, 60, mShared, mDocuments,
        [this](const auto& inNode, std::string_view inTag)
        { return CreatePresetBrowserWidget(inNode, inTag, "Tiles", mManager, mShared); });
    noLine->SetBuilt(true);
    noLine->SetNames({"Sale"}, 0, true);
    EXPECT_EQ(Part(*noLine->GetItems()[0], "Sound Bank Price 1").GetText(), "$7");
    EXPECT_EQ(Part(*noLine->GetItems()[0], "Sound Bank Price 2").GetText(), "");

    xml.erase(xml.find("<drawable title=\"Sound Bank Price 2\""),
              xml.find("/>", xml.find("Sound Bank Price 2")) + 2 - xml.find("<drawable title=\"Sound Bank Price 2\""));
    auto noSecond = Velmora::Testing::BuildLikeTheBuilder<PurchasablePacksFilter>(
        xml, 200, 60, mShared, mDocuments,
        [this](const auto& inNode, std::string_view inTag)
        { return CreatePresetBrowserWidget(inNode, inTag, "Tiles", mManager, mShared); });
    noSecond->SetBuilt(true);
    noSecond->SetNames({"Sale"}, 0, true);
    EXPECT_EQ(Part(*noSecond->GetItems()[0], "Sound Bank Price 1").GetText(), "");
    ADrawable& count = Part(*noSecond->GetItems()[0], "Sound Bank Count");
    count.SetTextX(42.0f);
    noSecond->DecorateItem(*noSecond->GetItems()[0], "Sale", false, true);
    EXPECT_FLOAT_EQ(count.GetTextX(), 42.0f);
}

TEST_F(PackTiles, NameCountBaselineAndNewMarkerColoursFollowSelectionAndTheFlag)
{
    Catalogue({MakePack(1, "Fresh"), MakePack(2, "Old")});
    ASSERT_EQ(mStore->GetModel()->GetDatabase().execute("UPDATE Purchasable_Packs SET is_new = (product_id = 1)"), 0);
    mStore->ReloadPackLists(true);
    struct Case
    {
        bool mFlag;
        bool mSelected;
        juce::uint32 mName;
        juce::uint32 mCount;
        juce::uint32 mBaseline;
    };
    const Case cases[] = {{false, false, 0xFFC8C8C8, 0xFFC8C8C8, 0xFF9090A0},
                          {true, false, 0xFFC8C8C8, 0xFF9090A0, 0xFF9090A0},
                          {true, true, 0xFFFFC000, 0xFFFFC000, 0xFFFFC000},
                          {false, true, 0xFFFFC000, 0xFFFFC000, 0xFFFFC000}};
    for (const Case& c : cases)
    {
        auto tiles = Build(c.mFlag);
        tiles->SetNames({"Fresh", "Old"}, 0, true);
        EditableButton& tile = *tiles->GetItems()[0];
        tiles->DecorateItem(tile, "Fresh", c.mSelected, true);
        const std::string label = std::to_string(c.mFlag) + std::to_string(c.mSelected);
        EXPECT_EQ(Part(tile, "Sound Bank Name").GetText(), "Fresh") << label;
        EXPECT_EQ(Part(tile, "Sound Bank Name").GetTextColour(), juce::Colour(c.mName)) << label;
        EXPECT_EQ(Part(tile, "Sound Bank Count").GetTextColour(), juce::Colour(c.mCount)) << label;
        EXPECT_EQ(Part(tile, "Sound Bank Baseline").GetText(), "Fresh baseline") << label;
        EXPECT_EQ(Part(tile, "Sound Bank Baseline").GetTextColour(), juce::Colour(c.mBaseline)) << label;
        EXPECT_FALSE(tiles->GetItems()[0]->IsTextDisplayed()) << "the tile's own caption is off";
        EXPECT_EQ(Part(tile, "Sound Bank New Icon").GetTextColour(), juce::Colour(0xFFFF4040)) << label;
        EXPECT_EQ(Part(*tiles->GetItems()[1], "Sound Bank New Icon").GetTextColour(), juce::Colour(0x00000000))
            << label;
    }
}

TEST_F(PackTiles, TheIconFallsBackToTheFoldersDefaultAndStaysOutsideTheIconsFolder)
{
    const std::filesystem::path icons = mTemporary / "icons";
    Touch(icons / "alpha" / "1.png");
    Touch(icons / "beta" / "default.png");
    std::vector<PresetPackInfo> packs;
    for (const auto& [id, folder] : std::vector<std::pair<int32_t, std::string>>{
             {1, "alpha"}, {2, "beta"}, {3, "gamma"}, {4, "../alpha"}, {5, ""}})
    {
        packs.push_back(MakePack(id, "P" + std::to_string(id)));
        packs.back().icons_folder = folder;
    }
    Catalogue(packs);
    auto tiles = Build();
    tiles->SetNames({"P1", "P2", "P3", "P4", "P5"}, 0, true);
    const std::string expected[] = {(icons / "alpha" / "1.png").string(), (icons / "beta" / "default.png").string(), "",
                                    "", ""};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(PartAs<DrawableImage>(*tiles->GetItems()[i], "Sound Bank Icon").GetImagePath(), expected[i]) << i;
}

TEST_F(PackTiles, ThePlayMarkerLightsWhileThePointerIsOverATile)
{
    Catalogue({MakePack(1, "Alpha")});
    auto tiles = Build();
    tiles->SetNames({"Alpha"}, 0, true);
    SmartComponent& tile = *tiles->GetItems()[0];
    const juce::MouseEvent event = Velmora::Testing::MakeMouseEvent(tile, {5.0f, 5.0f}, {}, {5.0f, 5.0f});
    const ADrawable& play = Part(tile, "Sound Bank Play");
    tiles->onSmartComponentMouseEnter(&tile, event);
    EXPECT_EQ(play.GetTextColour(), juce::Colours::white);
    EXPECT_EQ(play.GetBackground().GetColour(), juce::Colours::white);
    tiles->onSmartComponentMouseExit(&tile, event);
    EXPECT_EQ(play.GetTextColour(), juce::Colour(0x00FFFFFF));
    EXPECT_EQ(play.GetBackground().GetColour(), juce::Colour(0x00FFFFFF));
    SmartComponent bare("Bare");
    tiles->onSmartComponentMouseEnter(&bare, event);
}

TEST_F(PackTiles, FilterBanksSearchesNamesNewestFirstWithQuotesAndWildcards)
{
    Catalogue({MakePack(1, "O'Neil Keys"), MakePack(2, "Bass 50%"), MakePack(3, "Neil Pads"), MakePack(4, "Bass 50x")});
    EXPECT_EQ(PurchasablePacksFilter::BuildFilterQuery("O'Neil").Render(),
              "SELECT name FROM `Purchasable_Packs` WHERE name LIKE '%o''neil%' ORDER BY product_id DESC");
    auto tiles = Build();
    Velmora::Testing::CallSlot<void(const std::string&)>(*tiles, "FilterBanks", std::string("x"));
    EXPECT_EQ(tiles->GetItemCount(), 0u) << "without a controller the slot only repaints";

    tiles->SetController(&mStore->GetAllPacksList());
    mStore->GetAllPacksList().AddView(tiles.get());
    struct Case
    {
        std::string mText;
        std::vector<std::string> mNames;
    };
    const Case cases[] = {{"O'Neil", {"O'Neil Keys"}},
                          {"neil", {"Neil Pads", "O'Neil Keys"}},
                          {"50%", {"Bass 50x", "Bass 50%"}},
                          {"", {"Bass 50x", "Neil Pads", "Bass 50%", "O'Neil Keys"}}};
    for (const Case& c : cases)
    {
        Velmora::Testing::CallSlot<void(const std::string&)>(*tiles, "FilterBanks", c.mText);
        EXPECT_EQ(tiles->GetAllNames(), c.mNames) << c.mText;
    }
    mStore->GetAllPacksList().RemoveView(tiles.get());
}

TEST_F(PackTiles, TheFreeListsTilesDropTheFreeCaptionWhenTheListsReload)
{
    PresetPackInfo gift = MakePack(1, "Gift");
    gift.is_free = true;
    Catalogue({gift});
    Lumaket view("Store", *mStore);
    auto freeOwned = Build();
    PurchasablePacksFilter* free = freeOwned.get();
    free->setName("Free Banks List");
    view.addAndMakeVisible(free);
    view.AddSmartChild(std::move(freeOwned));
    auto allOwned = Build();
    PurchasablePacksFilter* all = allOwned.get();
    all->setName("Sound Banks List");
    view.addAndMakeVisible(all);
    view.AddSmartChild(std::move(allOwned));
    view.InitAfterAllGUILoaded(mShared);
    mStore->ReloadPackLists(true);
    EXPECT_FALSE(free->GetShowFreeText());
    EXPECT_TRUE(all->GetShowFreeText());
}

TEST_F(PackTiles, ATileRowLooksAsItsReference)
{
    PresetPackInfo sale = MakePack(1, "Velvet Keys");
    sale.price = "$19";
    sale.base_price = "$29";
    sale.preset_count = 64;
    sale.baseline = "Warm electric pianos";
    PresetPackInfo plain = MakePack(2, "Night Pads");
    plain.price = "$25";
    plain.base_price = "$25";
    plain.preset_count = 128;
    plain.baseline = "Slow evolving pads";
    Catalogue({sale, plain});
    ASSERT_EQ(mStore->GetModel()->GetDatabase().execute("UPDATE Purchasable_Packs SET is_new = (product_id = 1)"), 0);
    mStore->ReloadPackLists(true);
    auto tiles = Build(true);
    tiles->SetNames({"Velvet Keys", "Night Pads"}, 0, true);
    tiles->DecorateItem(*tiles->GetItems()[1], "Night Pads", true, true);
    ASSERT_EQ(tiles->getHeight(), 134);
    Velmora::Testing::PaintedComponent background(
        200, 134, [](juce::Graphics& ioGraphics) { ioGraphics.fillAll(juce::Colour(0xff202830)); });
    background.addAndMakeVisible(*tiles);
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(background, "store-pack-tile-row"));
    background.removeChildComponent(tiles.get());
}

} // namespace

namespace {

TEST_F(PackTiles, TheStoreViewAndItsTilesOutliveTheirController)
{
    Catalogue({MakePack(1, "Alpha")});
    auto view = std::make_unique<Lumaket>("Store", *mStore);
    auto tilesOwned = Build();
    PurchasablePacksFilter* tiles = tilesOwned.get();
    tiles->setName("Sound Banks List");
    view->addAndMakeVisible(tiles);
    view->AddSmartChild(std::move(tilesOwned));
    view->InitAfterAllGUILoaded(mShared);
    ASSERT_EQ(tiles->GetController(), &mStore->GetAllPacksList());

    // A new browser controller replaces the store's while the store's GUI is still up.
    mManager.SetPresetBrowserController(std::make_unique<PresetBrowserController>(
        DatabasePath() + "2", &mManager, std::vector<std::string>{"Tessary V2"}));
    mStore = nullptr;
    EXPECT_EQ(tiles->GetController(), nullptr);
    Velmora::Testing::CallSlot<void(const std::string&)>(*tiles, "FilterBanks", std::string("a"));
    view->CloseOverlays();
    view.reset();
}

} // namespace
