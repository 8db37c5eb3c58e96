// The bank selectors: which banks open a menu and what it offers, the pictures they store, the
// rename and delete flows and their popups, and the image tile's look.

#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledBank.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/presets/PresetBrowser/EditableButton.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Velmora::JuceVelmoraLib {
namespace {

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;
using Texts = std::vector<std::string>;

Texts ItemTexts(const juce::PopupMenu& inMenu)
{
    Texts texts;
    for (juce::PopupMenu::MenuItemIterator items(inMenu); items.next();)
        texts.push_back(items.getItem().text.toStdString());
    return texts;
}

void WritePicture(const fs::path& inPath, int inWidth, int inHeight, juce::Colour inLeft, juce::Colour inRight)
{
    juce::Image picture(juce::Image::ARGB, inWidth, inHeight, true);
    {
        juce::Graphics graphics(picture);
        graphics.setColour(inLeft);
        graphics.fillRect(0, 0, inWidth / 2, inHeight);
        graphics.setColour(inRight);
        graphics.fillRect(inWidth / 2, 0, inWidth - inWidth / 2, inHeight);
    }
    fs::create_directories(inPath.parent_path());
    juce::File file(inPath.string());
    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, stream));
}

juce::Image ReadPicture(const fs::path& inPath)
{
    return ReadBankPictureFile(juce::File(inPath.string()));
}

class BankSelectors : public Velmora::Testing::PopupFixture
{
protected:
    BankSelectors()
    {
        mController.Initialize(false, false, false);
        Model().UpsertInstrument(13);
        Build(Velmora::Testing::MessagePopupXml() + Velmora::Testing::TextInputPopupXml() +
              "<smartfilledbanklist title=\"List Packs Filter\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" item-h=\"20\"/>");
        mMessage = &Get<MessagePopup>("MessagePopup");
        mInput = &Get<TextInputPopup>("TextInputPopup");
        mTile = &Get<SmartFilledBankList>("List Packs Filter");
        mTile->mPackImagesFolder = Packs().string();
        Store("Pad", "Mine", false);
        Store("Lead", "Shipped", true);
        mTile->SetController(&mController.mBanksFilter);
        mTile->SetBuilt(true);
        mTile->SetNames({"Factory", "Mine", "Shipped"}, 0, true);
        DeclarativeUI::SignalInfo clicked;
        EXPECT_TRUE(mTile->GetSignal("ElementClickedString", clicked));
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(clicked.value)
            ->connect([this](const std::string& inName) { mClicked.push_back(inName); });
        mPreviousShower = JuceVelmoraLib::SetMenuPickRunner(
            [this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions,
                   std::function<void(int)> inDone)
            {
                mShownMenus.push_back(ItemTexts(inMenu));
                mShownIcons.clear();
                for (juce::PopupMenu::MenuItemIterator items(inMenu); items.next();)
                {
                    const auto* icon = dynamic_cast<const juce::DrawableText*>(items.getItem().image.get());
                    mShownIcons.push_back(icon == nullptr ? "none"
                                                          : icon->getFont().getTypefaceName().toStdString() + " " +
                                                                std::to_string(icon->getText()[0]));
                }
                mMenuTargets.push_back(inOptions.getTargetComponent());
                inDone(mPick);
            });
    }
    ~BankSelectors() override
    {
        JuceVelmoraLib::SetMenuPickRunner(mPreviousShower);
        mTile->SetController(nullptr);
    }

    PresetBrowserModel& Model() { return *mController.GetModel(); }
    fs::path Packs() const { return mFolder.Path() / "packs"; }
    void Store(const std::string& inName, const std::string& inBank, bool inFactory)
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, inBank, 0);
        preset.mId.mInstrumentKey = 13;
        preset.mId.mFactory = inFactory;
        const std::string path = mController.GetPresetFilePath(preset.mId);
        ASSERT_TRUE(WritePresetFile(path, preset));
        Model().AddOrUpdatePreset(preset.mId, path, 0);
    }
    EditableButton& Item(const std::string& inName)
    {
        for (const auto& item : mTile->GetItems())
            if (item->GetText() == inName)
                return *item;
        ADD_FAILURE() << "no item " << inName;
        return *mTile->GetItems().front();
    }
    // The menu a click on the bank's item showed; empty when it showed none. The click reaches the tile
    // as its items report it.
    Texts MenuOf(const std::string& inName, juce::ModifierKeys inMods = juce::ModifierKeys::rightButtonModifier)
    {
        mShownMenus.clear();
        EditableButton& item = Item(inName);
        mTile->onSmartComponentClicked(&item, Velmora::Testing::MakeMouseEvent(item, {5.0f, 5.0f}, inMods));
        return mShownMenus.empty() ? Texts{} : mShownMenus.back();
    }
    std::string Text(SmartComponent* inComponent) const { return inComponent->GetNormalDrawable().GetText(); }

    // Bank deletion is the browser's; here it is only recorded.
    class DeletingController : public PresetBrowserController
    {
    public:
        using PresetBrowserController::PresetBrowserController;
        bool DeleteBank(const std::string& inName) override
        {
            mDeleted.push_back(inName);
            return mDeletes;
        }
        Texts mDeleted;
        bool mDeletes = true;
    };

    Velmora::Testing::TempFolder mFolder{"bankselectors"};
    IPresetManager mManager;
    DeletingController mController{(mFolder / "db.db3").string(), &mManager, {"Tessary V2"}};
    MessagePopup* mMessage = nullptr;
    TextInputPopup* mInput = nullptr;
    SmartFilledBankList* mTile = nullptr;
    JuceVelmoraLib::MenuPickRunner mPreviousShower;
    std::vector<Texts> mShownMenus;
    std::vector<juce::Component*> mMenuTargets;
    // Each entry of the last menu: its icon's typeface and code point.
    Texts mShownIcons;
    // The tile's own click handling, through its "ElementClickedString".
    Texts mClicked;
    int mPick = 0;
};

TEST_F(BankSelectors, MenusDependOnTheBankAndOpenByRightOrControlClick)
{
    const juce::ModifierKeys control(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const Texts userBank{"Delete bank Mine", "Rename bank Mine", "Export bank Mine", "Import image"};
    EXPECT_EQ(MenuOf("Mine"), userBank);
    ASSERT_FALSE(mMenuTargets.empty());
    EXPECT_EQ(mMenuTargets.back(), &Item("Mine")) << "shown at the clicked item";
    EXPECT_EQ(MenuOf("Mine", control), userBank) << "Control-click is a menu click too";
    EXPECT_TRUE(MenuOf("Factory").empty());
    EXPECT_TRUE(MenuOf("Factory", control).empty());
    EXPECT_TRUE(mTile->GetSelectedNames().empty()) << "a menu click selects nothing";
    EXPECT_TRUE(MenuOf("Shipped").empty()) << "a factory bank is not deleted outside the sound-designer mode";

    fs::create_directories(Packs());
    std::ofstream(Packs() / "Mine.png") << "png";
    Texts withPicture = userBank;
    withPicture.push_back("Delete image");
    EXPECT_EQ(MenuOf("Mine"), withPicture);

    // Menu clicks never reach the tile's own handling; left clicks do, on "Factory" too.
    EXPECT_TRUE(mClicked.empty());
    MenuOf("Factory", juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(mShownMenus.empty());
    EXPECT_EQ(mClicked, Texts{"Factory"}) << "a left click selects as on any tile";
}

// A menu press goes through the item as any press does, which toggles it: the item must not look
// chosen afterwards, by the right button or with Control held.
TEST_F(BankSelectors, AMenuPressLeavesTheBankLookingUnselected)
{
    const juce::ModifierKeys control(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    // The banks the list holds are the ones the tile offers, enabled.
    mController.mBanksFilter.SetMatchingNames({"Factory", "Mine", "Shipped"});
    mTile->SetNames({"Factory", "Mine", "Shipped"}, 0, true);
    ASSERT_TRUE(Item("Mine").isEnabled());
    for (const juce::ModifierKeys mods : {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), control})
    {
        mShownMenus.clear();
        EditableButton& item = Item("Mine");
        item.SimulateHover(true);
        item.mouseDown(Velmora::Testing::MakeMouseEvent(item, {5.0f, 5.0f}, mods));
        item.mouseUp(Velmora::Testing::MakeMouseEvent(item, {5.0f, 5.0f}, mods));
        EXPECT_EQ(mShownMenus.size(), 1u) << mods.getRawFlags();
        EXPECT_FALSE(item.IsToggled()) << mods.getRawFlags();
        EXPECT_TRUE(mTile->GetSelectedNames().empty());
    }
}

// The entries' icons are drawn from the product's glyph font (a stand-in face here), which holds
// them; the other icon font has nothing at these code points and drew empty boxes.
TEST_F(BankSelectors, MenuIconsComeFromTheGlyphFont)
{
    const fs::path face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(fs::exists(face)) << "fonts-dejavu-core is missing";
    const Velmora::Testing::TempFolder resources{"bankselectorfonts"};
    fs::create_directories(resources.Path() / "fonts");
    fs::copy_file(face, resources.Path() / "fonts" / "Velmora.ttf");
    CSingleton<AFont>::DestroyInstance();
    Resources::GetInstance().AddNewResourcesPath(resources.Path().string());

    // Made as the browser makes them: before any look-and-feel is the tile's.
    SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 20;
    SmartFilledBankList tile("List Packs Filter", data);
    tile.setBounds(0, 0, 100, 100);
    tile.SetController(&mController.mBanksFilter);
    tile.SetBuilt(true);
    tile.SetNames({"Mine"}, 0, true);
    EditableButton& item = *tile.GetItems().front();
    mShownMenus.clear();
    tile.onSmartComponentClicked(
        &item, Velmora::Testing::MakeMouseEvent(item, {5.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(mShownMenus.size(), 1u);
    const std::string font = "DejaVu Sans Mono ";
    EXPECT_EQ(mShownIcons, (Texts{font + std::to_string(0xEA0A), font + std::to_string(0xE9FE),
                                  font + std::to_string(0xEA1A), font + std::to_string(0xEA1B)}));
    tile.SetController(nullptr);
    CSingleton<AFont>::DestroyInstance();
}

TEST_F(BankSelectors, ImportedPicturesAreStoredAsTheirCentredSquare)
{
    const fs::path source = mFolder.Path() / "source.png";
    const fs::path stored = Packs() / "Mine.png";
    const struct
    {
        int mWidth;
        int mHeight;
        int mSide;
        int mX;
        int mY;
    } cases[] = {{300, 200, 200, 50, 0}, {301, 200, 200, 50, 0}, {120, 200, 120, 0, 40}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mWidth);
        // Each column and row its own colour, so the stored square shows where it was cut.
        juce::Image picture(juce::Image::ARGB, testCase.mWidth, testCase.mHeight, true);
        for (int y = 0; y < testCase.mHeight; ++y)
            for (int x = 0; x < testCase.mWidth; ++x)
                picture.setPixelAt(x, y,
                                   juce::Colour(static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256),
                                                static_cast<uint8_t>(x / 256), static_cast<uint8_t>(255)));
        juce::File file(source.string());
        file.deleteFile();
        {
            juce::FileOutputStream stream(file);
            ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, stream));
        }
        mTile->ImportBankImage("Mine", file);
        const juce::Image square = ReadPicture(stored);
        ASSERT_TRUE(square.isValid());
        EXPECT_EQ(square.getWidth(), testCase.mSide);
        EXPECT_EQ(square.getHeight(), testCase.mSide);
        EXPECT_EQ(square.getPixelAt(0, 0), picture.getPixelAt(testCase.mX, testCase.mY));
        EXPECT_EQ(square.getPixelAt(testCase.mSide - 1, testCase.mSide - 1),
                  picture.getPixelAt(testCase.mX + testCase.mSide - 1, testCase.mY + testCase.mSide - 1));
    }

    // A picture that does not read changes nothing and reports nothing.
    const std::string before = juce::File(stored.string()).loadFileAsString().toStdString();
    std::ofstream(source, std::ios::trunc) << "not a picture";
    {
        Velmora::Testing::LogCapture log;
        mTile->ImportBankImage("Mine", juce::File(source.string()));
        EXPECT_EQ(log.Lines(), Texts{});
    }
    EXPECT_EQ(juce::File(stored.string()).loadFileAsString().toStdString(), before);
    EXPECT_TRUE(CropToCentredSquare(juce::Image()).isNull()) << "no side, nothing to store";
}

TEST_F(BankSelectors, PictureFilesStayInsideTheirFolderAndGoAsAWhole)
{
    const juce::Image square(juce::Image::ARGB, 4, 4, true);
    for (const char* name : {"../x", "a/b", "..", ""})
        EXPECT_FALSE(mTile->SetBankImage(name, (Packs() / "x.png").string(), square)) << name;
    EXPECT_EQ(mTile->GetBankPicturePath("../x"), "");
    EXPECT_FALSE(fs::exists(Packs() / "x.png"));
    EXPECT_FALSE(fs::exists(mFolder.Path() / "x.png"));

    ASSERT_TRUE(mTile->SetBankImage("Mine", mTile->GetBankPicturePath("Mine"), square));
    EXPECT_TRUE(fs::exists(Packs() / "Mine.png"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Packs()), fs::directory_iterator()), 1) << "no temporary left";

    // "Delete image" removes the file.
    mPick = SmartFilledBankList::kDeleteImage;
    MenuOf("Mine");
    EXPECT_FALSE(fs::exists(Packs() / "Mine.png"));
}

TEST_F(BankSelectors, ARefusedRenameExplainsWhyAndKeepsTheBank)
{
    mPick = SmartFilledBankList::kRenameBank;
    MenuOf("Mine");
    ASSERT_TRUE(mInput->isVisible());
    EXPECT_EQ(Text(mInput->mTitle), "Please choose a new name for this bank :");
    EXPECT_EQ(mInput->mTextBox->GetText(), "Mine");

    ASSERT_TRUE(mInput->mValidateCallback);
    // The field comes filled with the bank's name: confirming it as it is renames nothing and says nothing.
    EXPECT_TRUE(mInput->mValidateCallback("Mine"));
    EXPECT_FALSE(mMessage->isVisible());
    EXPECT_TRUE(mController.IsExistingBank("Mine"));

    EXPECT_TRUE(mInput->mValidateCallback(" Mine2")) << "the input closes whatever the outcome";
    ASSERT_TRUE(mMessage->isVisible());
    EXPECT_EQ(Text(mMessage->mTitle), "Operation canceled");
    EXPECT_EQ(Text(mMessage->mMessage), "This bank name cannot start or end with a space.");
    EXPECT_TRUE(mController.IsExistingBank("Mine"));
    Click(*mMessage->mButtons[0].mButton);

    EXPECT_TRUE(mInput->mValidateCallback("Renamed"));
    EXPECT_FALSE(mMessage->isVisible());
    EXPECT_TRUE(mController.IsExistingBank("Renamed"));
    EXPECT_FALSE(mController.IsExistingBank("Mine"));
}

TEST_F(BankSelectors, DeletionWaitsForTheConfirmation)
{

    mPick = SmartFilledBankList::kDeleteBank;
    MenuOf("Mine");
    ASSERT_TRUE(mMessage->isVisible());
    EXPECT_EQ(Text(mMessage->mMessage), "Are you sure you want to delete bank Mine ? This will delete any presets it "
                                        "contains. This process cannot be undone.");
    Click(*mMessage->mButtons[1].mButton);
    EXPECT_FALSE(mMessage->isVisible());
    EXPECT_TRUE(mController.mDeleted.empty()) << "Cancel deletes nothing";
    EXPECT_EQ(mTile->GetBankToDelete(), "Mine");

    MenuOf("Mine");
    Click(*mMessage->mButtons[0].mButton);
    EXPECT_EQ(mController.mDeleted, Texts{"Mine"});
    EXPECT_FALSE(mMessage->isVisible());

    // A refused deletion is said, once the confirmation has closed.
    mController.mDeletes = false;
    MenuOf("Mine");
    Click(*mMessage->mButtons[0].mButton);
    Velmora::Testing::PumpUntil([this] { return mMessage->isVisible(); }, std::chrono::milliseconds(1000));
    ASSERT_TRUE(mMessage->isVisible());
    EXPECT_EQ(Text(mMessage->mMessage), "The bank Mine could not be deleted.");
}

// A controller whose bank images are files of the test's folder.
class PictureController : public SmartFilledController
{
public:
    std::string GetItemImagePath(const std::string& inName) override
    {
        const fs::path path = mFolder / (inName + ".png");
        return fs::exists(path) ? path.string() : std::string();
    }
    fs::path mFolder;
};

TEST(BankImageTile, ShowsEachBanksPictureAboveItsName)
{
    Velmora::Testing::TempFolder folder{"bankimagetile"};
    WritePicture(folder.Path() / "Mine.png", 40, 40, juce::Colour(0xFF2060C0), juce::Colour(0xFFE0A020));
    WritePicture(folder.Path() / "Drums.png", 40, 40, juce::Colour(0xFF30A050), juce::Colour(0xFF803090));
    SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 70;
    data.mElementsByRow = 3;
    data.mItemBgColour = juce::Colour(0xFF303840);
    SmartFilledBankImage tile("Grid Packs Filter", data, 8, 6, 4);
    tile.setBounds(0, 0, 180, 80);
    tile.SetTextColour(juce::Colour(0xFFFFFFFFu));
    tile.SetBuilt(true);
    PictureController controller;
    controller.mFolder = folder.Path();
    tile.SetController(&controller);
    tile.SetNames({"Mine", "Drums", "Empty"}, 0, true);
    EXPECT_EQ(tile.GetItems()[0]->getTitle().toStdString(),
              "Mine: preset bank. Navigate through banks with Tab, Press Enter to select one or Escape to stop "
              "browsing.");
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(tile, "bank-image-tile"));
    tile.SetController(nullptr);
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
