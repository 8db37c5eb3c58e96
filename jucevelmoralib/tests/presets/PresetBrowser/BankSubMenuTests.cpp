// The "Copy To Bank" sub-menu: its entries, the new-bank name popup and what a typed name makes.

#include "jucevelmoralib/src/presets/PresetBrowser/BankSubMenu.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Velmora::JuceVelmoraLib {
namespace {

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

std::vector<std::string> ItemTexts(const juce::PopupMenu& inMenu)
{
    std::vector<std::string> texts;
    for (juce::PopupMenu::MenuItemIterator items(inMenu); items.next();)
        texts.push_back(items.getItem().text.toStdString());
    return texts;
}

void Trigger(const juce::PopupMenu& inMenu, const std::string& inText)
{
    for (juce::PopupMenu::MenuItemIterator items(inMenu); items.next();)
        if (items.getItem().text.toStdString() == inText && items.getItem().action)
            return items.getItem().action();
    ADD_FAILURE() << "no entry " << inText;
}

class BankSubMenu : public Velmora::Testing::PopupFixture
{
protected:
    BankSubMenu()
    {
        mController.Initialize(false, false, false);
        Model().UpsertInstrument(13);
        Build(Velmora::Testing::MessagePopupXml() + Velmora::Testing::TextInputPopupXml());
        mMessage = &Get<MessagePopup>("MessagePopup");
        mInput = &Get<TextInputPopup>("TextInputPopup");
        // One preset of a factory bank to copy.
        PresetData preset;
        preset.mId = PresetDataId("Pad", "Shipped", 0);
        preset.mId.mInstrumentKey = 13;
        preset.mId.mFactory = true;
        mSource = mController.GetPresetFilePath(preset.mId);
        EXPECT_TRUE(WritePresetFile(mSource, preset));
        Model().AddOrUpdatePreset(preset.mId, mSource, 0);
    }

    PresetBrowserModel& Model() { return *mController.GetModel(); }
    fs::path UserFolder() { return fs::path(Model().mPresetsFolder) / "Tessary V2" / "User"; }
    static std::string Text(SmartComponent* inComponent) { return inComponent->GetNormalDrawable().GetText(); }
    // Types the name over the field's text (through its input filter) and presses Return, which
    // passes it as typed, or clicks Ok, which trims it.
    void Enter(const std::string& inName, bool inWithOk = false)
    {
        mInput->mTextBox->SetEditing(true);
        juce::TextEditor& editor = mInput->mTextBox->GetEditor();
        editor.selectAll();
        editor.insertTextAtCaret(juce::String::fromUTF8(inName.c_str()));
        if (inWithOk)
            Click(*mInput->mButtons[0].mButton);
        else
            mInput->mTextBox->textEditorReturnKeyPressed(mInput->mTextBox->GetEditor());
    }
    juce::PopupMenu Menu() { return GetBanksSubMenu(mController, {mSource}, mMessage, mInput); }

    Velmora::Testing::TempFolder mFolder{"banksubmenu"};
    IPresetManager mManager;
    PresetBrowserController mController{(mFolder / "db.db3").string(), &mManager, {"Tessary V2"}};
    MessagePopup* mMessage = nullptr;
    TextInputPopup* mInput = nullptr;
    std::string mSource;
};

TEST_F(BankSubMenu, RefusedNamesShowWhyAndKeepTheInputOpen)
{
    EXPECT_EQ(ItemTexts(Menu()), std::vector<std::string>{"+ New Bank"});
    Trigger(Menu(), "+ New Bank");
    ASSERT_TRUE(mInput->isVisible());
    EXPECT_EQ(Text(mInput->mTitle), "New bank");
    ASSERT_NE(mInput->mTitleIcon, nullptr);
    EXPECT_EQ(Text(mInput->mTitleIcon), "\xEE\xA8\x92");
    EXPECT_EQ(mInput->mTextBox->GetText(), "New bank");

    // Return passes the text as typed; Ok trims it, so blanks arrive as an empty name. A name that
    // would reach outside the bank's own folder is refused without a message.
    const struct
    {
        const char* mName;
        bool mWithOk;
        const char* mMessage;
    } cases[] = {
        {" x", false, "This bank name cannot start or end with a space."},
        {"   ", true, "This bank name cannot be empty."},
        {"a/b", false, ""},
        {"a\\b", false, ""},
    };
    for (const auto& test : cases)
    {
        mMessage->Hide();
        Enter(test.mName, test.mWithOk);
        EXPECT_EQ(mInput->mTextBox->GetEditor().getText().toStdString(), test.mName);
        EXPECT_TRUE(mInput->isVisible()) << test.mName;
        EXPECT_TRUE(mMessage->isVisible()) << test.mName;
        EXPECT_EQ(Text(mMessage->mTitle), "Cannot create bank") << test.mName;
        EXPECT_EQ(Text(mMessage->mMessage), test.mMessage) << test.mName;
    }
    EXPECT_FALSE(fs::exists(UserFolder() / "a"));
    EXPECT_EQ(JuceVelmoraLib::Testing::Column(Model().GetDatabase(), "SELECT COUNT(*) FROM Packs WHERE factory = 0"),
              std::vector<std::string>{"0"});
}

TEST_F(BankSubMenu, ANewBankGetsItsFolderItsRowAndTheCopies)
{
    Trigger(Menu(), "+ New Bank");
    Enter("Mine");
    EXPECT_FALSE(mInput->isVisible());
    EXPECT_TRUE(fs::is_directory(UserFolder() / "Mine"));
    EXPECT_TRUE(fs::exists(UserFolder() / "Mine" / "Pad"));
    EXPECT_TRUE(fs::exists(mSource));
    EXPECT_EQ(JuceVelmoraLib::Testing::Column(Model().GetDatabase(), "SELECT name FROM Packs WHERE factory = 0"),
              std::vector<std::string>{"Mine"});

    // The bank is listed now; its entry copies into it (nothing twice).
    EXPECT_EQ(ItemTexts(Menu()), (std::vector<std::string>{"Mine", "+ New Bank"}));
    Trigger(Menu(), "Mine");
    EXPECT_EQ(
        JuceVelmoraLib::Testing::Column(Model().GetDatabase(), "SELECT COUNT(*) FROM Preset_Id WHERE name = 'Pad'"),
        std::vector<std::string>{"2"});
}

// A playlist keeps its copies of presets under banks named by their identifiers: user banks in the
// database, but no folder of the user's presets to copy into. Only the user's banks are offered.
TEST_F(BankSubMenu, APlaylistsCopiesAreNoBankToCopyInto)
{
    const std::string id = "64BB8169-D627-407C-AC9B-841A1B52D6D1";
    PresetData copy;
    copy.mId = PresetDataId("Pad", id, 0);
    copy.mId.mInstrumentKey = 13;
    const fs::path stored =
        fs::path(Model().mPresetsFolder) / "Tessary V2" / "Playlists" / "Live" / "Opener" / id / "Pad";
    ASSERT_TRUE(WritePresetFile(stored.string(), copy));
    Model().AddOrUpdatePreset(copy.mId, stored.string(), 0);
    ASSERT_EQ(JuceVelmoraLib::Testing::Column(Model().GetDatabase(), "SELECT name FROM Packs WHERE factory = 0"),
              std::vector<std::string>{id});
    EXPECT_EQ(ItemTexts(Menu()), std::vector<std::string>{"+ New Bank"});

    Trigger(Menu(), "+ New Bank");
    Enter("Mine");
    EXPECT_EQ(ItemTexts(Menu()), (std::vector<std::string>{"Mine", "+ New Bank"}));
}

// A user bank whose presets were all deleted keeps its folder but loses its row at the next purge;
// naming it again makes it a user bank once more, never a factory one.
TEST_F(BankSubMenu, AFolderLeftWithoutItsRowBecomesAUserBankAgain)
{
    Trigger(Menu(), "+ New Bank");
    Enter("Mine");
    const std::string copy = (UserFolder() / "Mine" / "Pad").string();
    ASSERT_TRUE(mController.DeletePreset(Model().GetPresetKeyFromPath(copy), copy));
    mController.PurgeUnusedEntries(true);
    ASSERT_TRUE(fs::is_directory(UserFolder() / "Mine"));
    ASSERT_EQ(ItemTexts(Menu()), std::vector<std::string>{"+ New Bank"});

    Trigger(Menu(), "+ New Bank");
    Enter("Mine");
    EXPECT_FALSE(mInput->isVisible());
    EXPECT_TRUE(fs::exists(UserFolder() / "Mine" / "Pad"));
    EXPECT_FALSE(fs::exists(fs::path(Model().mPresetsFolder) / "Tessary V2" / "Factory" / "Mine"));
    EXPECT_EQ(JuceVelmoraLib::Testing::Column(Model().GetDatabase(), "SELECT name FROM Packs WHERE factory = 0"),
              std::vector<std::string>{"Mine"});
    EXPECT_EQ(ItemTexts(Menu()), (std::vector<std::string>{"Mine", "+ New Bank"}));
}

// The field refuses nothing as it is typed but its length: the name is judged once entered.
TEST_F(BankSubMenu, TheNameFieldTakesAnyCharacterUpToItsLength)
{
    Trigger(Menu(), "+ New Bank");
    mInput->mTextBox->SetEditing(true);
    juce::TextEditor& editor = mInput->mTextBox->GetEditor();
    editor.selectAll();
    editor.insertTextAtCaret(juce::String(std::string(300, 'x')));
    EXPECT_EQ(editor.getText().toStdString(), std::string(256, 'x'));

    const std::string name = "Live #1 + Dub, \xC3\xA9t\xC3\xA9!";
    Enter(name);
    EXPECT_FALSE(mInput->isVisible());
    EXPECT_TRUE(fs::exists(UserFolder() / fs::u8path(name) / "Pad"));
    EXPECT_EQ(ItemTexts(Menu()), (std::vector<std::string>{name, "+ New Bank"}));
}

TEST_F(BankSubMenu, AFileInTheWayIsShownNotThrown)
{
    fs::create_directories(UserFolder());
    std::ofstream(UserFolder() / "Mine") << "not a folder";
    Trigger(Menu(), "+ New Bank");
    EXPECT_NO_THROW(Enter("Mine"));
    EXPECT_TRUE(mInput->isVisible());
    EXPECT_TRUE(mMessage->isVisible());
    EXPECT_EQ(Text(mMessage->mTitle), "Cannot create bank");
    EXPECT_EQ(Text(mMessage->mMessage), "Cannot create pack: Path already exists and is not a directory");
    EXPECT_EQ(JuceVelmoraLib::Testing::Column(Model().GetDatabase(), "SELECT COUNT(*) FROM Packs WHERE factory = 0"),
              std::vector<std::string>{"0"});
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
