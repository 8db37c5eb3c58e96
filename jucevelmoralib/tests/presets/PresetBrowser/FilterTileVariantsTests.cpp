// The tiles with pictures and the types tile with its subtypes lists.

#include "jucevelmoralib/src/presets/PresetBrowser/EditableButton.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledVariants.h"

#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"
#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <filesystem>
#include <unistd.h>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

using Names = std::vector<std::string>;

SimpleFilledComponent::SFilledComponentData TileData()
{
    SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 40;
    data.mElementsByRow = 2;
    return data;
}

// A controller whose images are files of one folder, for the names that have one.
class ImageController : public SmartFilledController
{
public:
    std::string GetItemImagePath(const std::string& inName) override
    {
        return inName == "Bass" ? mImage : std::string();
    }
    std::string mImage;
};

class ImageFolder : public ::testing::Test
{
protected:
    ImageFolder()
    {
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        Velmora::Testing::AddDiscImage(mFolder);
    }
    ~ImageFolder() override { std::filesystem::remove_all(mFolder); }

    // A built tile of 300 x 200 whose controller names the disc picture.
    void Show(SmartFilledWithImage& ioTile, ImageController& ioController, const Names& inNames)
    {
        ioTile.setBounds(0, 0, 300, 200);
        ioTile.SetBuilt(true);
        ioController.mImage = (mFolder / "disc.png").string();
        ioTile.SetController(&ioController);
        ioTile.SetNames(inNames, 0, true);
    }

    std::filesystem::path mFolder =
        std::filesystem::temp_directory_path() / ("filter-tile-variants-" + std::to_string(::getpid()));
};

class BrowserWithTypes : public JuceVelmoraLib::Testing::FakeBrowserView
{
public:
    ISmartFilledView* FindFilterView(const std::string& inName) override
    {
        return inName == "Grid Types Filter" ? mTile : FakeBrowserView::FindFilterView(inName);
    }
    bool HasResultList() const override { return true; }
    // A filter click hands the keys to the result list, its selection kept.
    void FocusResultList() override { ++mResultFocus; }
    SmartFilledComponent* mTile = nullptr;
    int mResultFocus = 0;
};

using TypesTile = JuceVelmoraLib::Testing::FilterFixture;

} // namespace

// A tile may outlive the controller it was bound to (the browser goes before the GUI): it then acts
// as the plain tile and never calls the gone controller, not even when it goes itself.
TEST(FilterTileController, ATileOutlivingItsControllerActsAsThePlainTile)
{
    auto controller = std::make_unique<ImageController>();
    auto tile = std::make_unique<SmartFilledComponent>("Types", TileData());
    tile->setBounds(0, 0, 300, 40);
    tile->SetBuilt(true);
    tile->SetController(controller.get());
    controller->AddView(tile.get());
    EXPECT_EQ(tile->GetController(), controller.get());

    controller.reset();
    EXPECT_EQ(tile->GetController(), nullptr);
    tile->SetNames({"Bass", "Pad"}, 0, true);
    EXPECT_EQ(tile->GetAllNames(), (Names{"Bass", "Pad"}));
    EXPECT_TRUE(tile->IsNameKnown("Pad"));
    tile->SetSelectedNames({"Pad"}, true);
    EXPECT_EQ(tile->GetSelectedNames(), (Names{"Pad"}));
    tile.reset();
}

TEST_F(ImageFolder, IconItemsTakeTheirImagesAspectAndLoseAMissingImage)
{
    const std::string disc = (mFolder / "disc.png").string();
    const std::string missing = (mFolder / "none.png").string();
    SmartFilledIcon tile("Icons", TileData());
    tile.setBounds(0, 0, 300, 40);
    tile.SetBuilt(true);
    tile.SetNames({disc, missing}, 0, true);
    ASSERT_EQ(tile.GetItemCount(), 2u);
    const EditableButton& shown = *tile.GetItems()[0];
    EXPECT_EQ(shown.GetImageAttribute("bg-image"), disc);
    EXPECT_EQ(shown.getWidth(), 40 * shown.getHeight() / 40) << "a square image gives a square item";
    EXPECT_EQ(tile.GetItems()[1]->GetImageAttribute("bg-image"), "");

    std::filesystem::remove(disc);
    tile.SetNames({missing, disc}, 0, true);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(tile.GetItems()[i]->GetImageAttribute("bg-image"), "") << "a file gone is no background: " << i;
}

TEST_F(ImageFolder, ImageItemsCarryTheControllersImageBelowWhichTheirTextSits)
{
    SmartFilledWithImage tile("Banks", TileData(), 15, 10, 6);
    ImageController controller;
    Show(tile, controller, {"Bass", "Pad"});
    ASSERT_EQ(tile.GetItemCount(), 2u);
    EditableButton& bass = *tile.GetItems()[0];
    const auto* image = bass.GetChild("Banks image Bass", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageAttribute("bg-image"), controller.mImage);
    EXPECT_EQ(image->getParentComponent(), &tile) << "painted above the items";
    EXPECT_EQ(image->getBounds(),
              juce::Rectangle<int>(bass.getX() + 15, bass.getY() + 10, bass.getWidth() - 30, bass.getWidth() - 30));
    EXPECT_FLOAT_EQ(bass.GetTextY(), 0.375f * static_cast<float>(bass.getHeight()));
    EXPECT_EQ(tile.GetItems()[1]->GetChild("Banks image Pad", false), nullptr) << "no image, no child";

    tile.SetNames({"Pad", "Keys"}, 0, true);
    EXPECT_EQ(tile.GetItems()[0]->GetChild("Banks image Bass", false), nullptr) << "the old name's image goes";
    tile.SetController(nullptr);
}

// Names selected together start a fresh selection through the controller: one already selected
// stays selected (a lone toggle would take it off).
TEST(FilterTileController, SelectingNamesStartsAFreshSelectionThroughTheController)
{
    ImageController controller;
    SmartFilledComponent tile("Types", TileData());
    tile.setBounds(0, 0, 300, 40);
    tile.SetBuilt(true);
    tile.SetController(&controller);
    controller.SetSelectedItems({"Pad"}, false);
    tile.SelectNames({"Pad"}, false, false);
    EXPECT_EQ(controller.GetSelection(), (std::set<std::string>{"Pad"}));
    tile.SelectNames({"Bass"}, false, false);
    EXPECT_EQ(controller.GetSelection(), (std::set<std::string>{"Bass"}));
    tile.SetController(nullptr);
}

// A reused image item keeps no child but its image: whatever else it carried goes.
TEST_F(ImageFolder, ImageItemsKeepOnlyTheirImageChild)
{
    SmartFilledWithImage tile("Banks", TileData(), 15, 10, 6);
    ImageController controller;
    Show(tile, controller, {"Bass"});
    ASSERT_EQ(tile.GetItemCount(), 1u);
    EditableButton& bass = *tile.GetItems()[0];
    bass.AddSmartChild(std::make_unique<DeclarativeUI::SmartComponent>("left over"));
    tile.SetNames({"Bass"}, 0, true);
    EXPECT_EQ(bass.GetChild("left over", false), nullptr);
    EXPECT_NE(bass.GetChild("Banks image Bass", false), nullptr);
    tile.SetController(nullptr);
}

TEST_F(TypesTile, EachTypeOwnsOneSubtypesListBoundToTheSubtypesController)
{
    StartUp();
    SimpleFilledComponent::SFilledComponentData data = TileData();
    data.mDisplayTitleOutOfElement = true;
    data.mTitleBounds = "2,2,60,12";
    SmartFilledTypes tile("Grid Types Filter", data);
    tile.setBounds(0, 0, 400, 200);
    tile.SetBuilt(true);
    EXPECT_EQ(tile.GetSubtypesData().mItemHeight, 40);
    EXPECT_EQ(tile.GetSubtypesData().mPadding, 6);
    EXPECT_FALSE(tile.GetSubtypesData().mDisplayTitleOutOfElement);
    BrowserWithTypes browser;
    browser.Add("Grid Packs Filter");
    browser.mTile = &tile;
    mController.setBrowserComponent(&browser);
    ASSERT_EQ(tile.GetAllNames(), (Names{"Bass", "Keys", "Pad"}));

    const auto listsOf = [this](const std::string& inType)
    {
        int count = 0;
        for (const auto& group : mController.mSubtypesFilter.GetGroupViews())
            count += group.mType == inType ? 1 : 0;
        return count;
    };
    for (const char* type : {"Bass", "Keys", "Pad"})
    {
        SmartFilledComponent* list = tile.FindSubtypesList(type);
        ASSERT_NE(list, nullptr) << type;
        EXPECT_EQ(list->getName().toStdString(), std::string("Grid Types Filter subtypes filter ") + type);
        EXPECT_EQ(list->GetController(), &mController.mSubtypesFilter);
        Names shown;
        for (size_t i = 0; i < list->GetItemCount(); ++i)
            shown.push_back(list->GetItems()[i]->GetText());
        EXPECT_EQ(shown, mController.mSubtypesFilter.GetItemsOfGroup(type)) << type;
        EXPECT_EQ(listsOf(type), 1) << type;
    }
    SmartFilledComponent* bass = tile.FindSubtypesList("Bass");
    // A subtypes list lets Tab go on to the next type, and centres its names whatever the tile does.
    EXPECT_FALSE(bass->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    tile.GetTextPart().SetJustification(juce::Justification::centredLeft);
    EXPECT_EQ(bass->GetTextPart().GetJustification(), juce::Justification::centred);
    for (size_t i = 0; i < tile.GetItemCount(); ++i)
        tile.RefreshItem(i);
    EXPECT_EQ(tile.FindSubtypesList("Bass"), bass) << "a second decoration reuses the list";
    EXPECT_EQ(listsOf("Bass"), 1);

    // A click selects through the controller, then the results take the focus.
    EditableButton& keys = *tile.GetItems()[1];
    const juce::Point<float> corner(5.0f, 5.0f);
    keys.SimulateHover(true);
    keys.mouseDown(Velmora::Testing::MakeMouseEvent(keys, corner, juce::ModifierKeys::leftButtonModifier, corner));
    keys.mouseUp(Velmora::Testing::MakeMouseEvent(keys, corner, juce::ModifierKeys::leftButtonModifier, corner));
    keys.SimulateHover(false);
    EXPECT_EQ(mController.mTypesFilter.GetSelection(), (std::set<std::string>{"Keys"}));
    EXPECT_EQ(browser.mResultFocus, 1);

    // Tab moves between types, Shift-Tab back; an arrow goes into the focused type's subtypes.
    EXPECT_TRUE(tile.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(tile.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    mController.mSubtypesFilter.ClearViews();
    mController.mTypesFilter.ClearViews();
}

// An item that takes another type's name loses the subtypes panel of its former type, and a type
// shown again gets a list of its own: the tile holds one panel per type.
TEST_F(TypesTile, AnItemTakingAnotherTypeDropsThePanelOfItsFormerType)
{
    StartUp();
    SimpleFilledComponent::SFilledComponentData data = TileData();
    data.mDisplayTitleOutOfElement = true;
    data.mTitleBounds = "2,2,60,12";
    SmartFilledTypes tile("Grid Types Filter", data);
    tile.setBounds(0, 0, 400, 200);
    tile.SetBuilt(true);
    BrowserWithTypes browser;
    browser.Add("Grid Packs Filter");
    browser.mTile = &tile;
    mController.setBrowserComponent(&browser);
    ASSERT_EQ(tile.GetAllNames(), (Names{"Bass", "Keys", "Pad"}));

    const std::string prefix = "Grid Types Filter subtypes filter zoomable ";
    const auto panels = [&]
    {
        Names shown;
        for (juce::Component* child : tile.getChildren())
            if (child->getName().startsWith(prefix))
                shown.push_back(child->getName().substring(static_cast<int>(prefix.size())).toStdString());
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    const auto itemPanels = [&](size_t inIndex)
    {
        Names names;
        for (const auto& entry : tile.GetItems()[inIndex]->GetChildEntries())
            names.push_back(entry.mName);
        return names;
    };
    EXPECT_EQ(panels(), (Names{"Bass", "Keys", "Pad"}));

    tile.SetNames({"Keys", "Pad", "Bass"}, 0, true);
    EXPECT_EQ(panels(), (Names{"Bass", "Keys", "Pad"}));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(itemPanels(i), Names{prefix + tile.GetItems()[i]->GetText()}) << i;
    for (const char* type : {"Bass", "Keys", "Pad"})
    {
        SmartFilledComponent* list = tile.FindSubtypesList(type);
        ASSERT_NE(list, nullptr) << type;
        EXPECT_EQ(list->GetController(), &mController.mSubtypesFilter) << type;
    }
    tile.SetNames({"Bass", "Keys", "Pad"}, 0, true);
    EXPECT_EQ(panels(), (Names{"Bass", "Keys", "Pad"})) << "each type shown again has its panel";
    Names groups;
    for (const auto& group : mController.mSubtypesFilter.GetGroupViews())
    {
        groups.push_back(group.mType);
        EXPECT_EQ(group.mView, tile.FindSubtypesList(group.mType)) << group.mType;
    }
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (Names{"Bass", "Keys", "Pad"})) << "the subtypes controller holds the live lists only";
    mController.mSubtypesFilter.ClearViews();
    mController.mTypesFilter.ClearViews();
}

TEST_F(TypesTile, SubtypesListsTakeTheTilesBorderAndHighlightedTitlesAreHovered)
{
    SimpleFilledComponent::SFilledComponentData data = TileData();
    data.mDisplayTitleOutOfElement = true;
    data.mTitleBounds = "2,2,60,12";
    data.mBorderColourActive = juce::Colour(0xFF00FF00);
    SmartFilledTypes tile("Grid Types Filter", data);
    tile.setBounds(0, 0, 400, 200);
    tile.SetBuilt(true);
    tile.SetNames({"Bass", "Keys"}, 0, true);
    SmartFilledComponent* list = tile.FindSubtypesList("Keys");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetBorderPart().GetColour(), juce::Colour(0xFF00FF00));
    EXPECT_FLOAT_EQ(list->GetBorderPart().GetThickness(), 2.0f) << "placed beside its title";
    EXPECT_FLOAT_EQ(list->GetRoundedCornersSize(), 10.0f);

    // What the pointer would tell each title, in order.
    struct Hovers : DeclarativeUI::ISmartComponentListener
    {
        Hovers() : ISmartComponentListener("hovers") {}
        void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inTitle, const juce::MouseEvent&) override
        {
            seen.push_back("enter " + inTitle->getName().toStdString());
        }
        void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inTitle, const juce::MouseEvent&) override
        {
            seen.push_back("exit " + inTitle->getName().toStdString());
        }
        Names seen;
    } hovers;
    DeclarativeUI::SmartComponent* bass = tile.GetItemTitle(0);
    DeclarativeUI::SmartComponent* keys = tile.GetItemTitle(1);
    ASSERT_NE(bass, nullptr);
    ASSERT_NE(keys, nullptr);
    bass->AddListener(&hovers);
    keys->AddListener(&hovers);
    tile.HighlightItem(0);
    tile.HighlightItem(1);
    tile.HighlightItem(1);
    const std::string b = bass->getName().toStdString();
    const std::string k = keys->getName().toStdString();
    EXPECT_EQ(hovers.seen, (Names{"enter " + b, "enter " + k, "exit " + b, "enter " + k}))
        << "the title left behind is exited, a repeat only re-enters";
    bass->RemoveListener(&hovers);
    keys->RemoveListener(&hovers);
}

// Where a bank tile's store icon is copied: the tile's own image folder, never the working folder.
TEST_F(ImageFolder, ATilesImageFolderIsAFolderToWriteIntoOrNothing)
{
    SimpleFilledComponent::SFilledComponentData data = TileData();
    const auto folderOf = [&](const std::string& inImagePath)
    {
        data.mImagePath = inImagePath;
        return SmartFilledComponent("List Packs Filter", data).GetImageFolder();
    };
    EXPECT_EQ(folderOf(mFolder.string() + "/"), mFolder.string() + "/");
    EXPECT_EQ(folderOf(""), "");
    EXPECT_EQ(folderOf("no-such-images-folder/"), "") << "a folder no resource folder holds";
    EXPECT_EQ(folderOf((mFolder / "missing/").string()), "");
}
