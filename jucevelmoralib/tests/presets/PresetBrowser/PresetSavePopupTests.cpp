// The "Save As" popup built from its GUI description: what it shows when opened, the order of its
// checks and confirmations, and what its opener is told.

#include "jucevelmoralib/src/presets/PresetBrowser/PresetSavePopup.h"

#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/BrowserCombobox.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/widgets/SavePopupTestSupport.h"

#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace Velmora::JuceVelmoraLib {
namespace {

using DeclarativeUI::SmartComponent;

class SaveManager : public IPresetManager
{
public:
    bool IsSoundDesignMode() const override { return mDesigner; }
    bool mDesigner = false;
};

class RecordingOpener : public SavePopupListener
{
public:
    void OnSavePreset(PresetDataId& ioId, bool inOverwrite) override
    {
        mSaved.push_back(ioId);
        EXPECT_TRUE(inOverwrite);
    }
    void OnSavePopupClosed() override { ++mClosed; }
    std::vector<PresetDataId> mSaved;
    int mClosed = 0;
};

using Testing::SavePopupXml;

class SavePopupBuilderFixture : public ::testing::Test
{
protected:
    SavePopupBuilderFixture()
    {
        root.setSize(200, 150);
        auto controller = std::make_unique<PresetBrowserController>((folder / "db.db3").string(), &manager,
                                                                    std::vector<std::string>{"Tessary V2"});
        mController = controller.get();
        manager.SetPresetBrowserController(std::move(controller));
        mController->Initialize(false, false, false);
        mController->GetModel()->UpsertInstrument(13);
        Store("Warm Pad", "Mine", false);
        Store("Glass", "Alpha", true);
    }

    void Store(const std::string& inName, const std::string& inBank, bool inFactory)
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, inBank, 0);
        preset.mId.mInstrumentKey = 13;
        preset.mId.mFactory = inFactory;
        preset.mId.mType = "Pad";
        preset.mId.mSoundDesigner = "Jo";
        const std::string path = mController->GetPresetFilePath(preset.mId);
        ASSERT_TRUE(WritePresetFile(path, preset));
        ASSERT_GT(mController->GetModel()->AddOrUpdatePreset(preset.mId, path, 0), 0);
    }

    std::string BuildError(const std::string& inXml)
    {
        return Velmora::Testing::ErrorTextOf([&] { Velmora::Testing::BuildUnder(builder, root, documents, inXml); });
    }
    PresetSavePopup& BuildPopup()
    {
        Velmora::Testing::BuildUnder(builder, root, documents, SavePopupXml());
        popup = dynamic_cast<PresetSavePopup*>(builder.GetComponent("PresetSavePopup"));
        message = dynamic_cast<MessagePopup*>(builder.GetComponent("MessagePopup"));
        EXPECT_NE(popup, nullptr);
        EXPECT_NE(message, nullptr);
        return *popup;
    }
    // The popup built and its window shown on the display; false without a display.
    bool BuildPopupOnDesktop()
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return false;
        BuildPopup();
        root.addToDesktop(0);
        root.setVisible(true);
        return true;
    }
    static PresetDataId Identity(const std::string& inName, const std::string& inBank, bool inFactory = false)
    {
        PresetDataId id(inName, inBank, 0);
        id.mInstrumentKey = 13;
        id.mFactory = inFactory;
        id.mSoundDesigner = "Jo";
        id.mSubtype = "Choir";
        return id;
    }
    static std::string Text(SmartComponent* inComponent) { return inComponent->GetNormalDrawable().GetText(); }
    static std::string Text(BrowserCombobox* inSelector) { return CurrentText(*inSelector->GetTextBox()); }
    void ClickOk() { Testing::PopupClicks::Click(*popup->mOkButton); }

    Velmora::Testing::TempFolder folder{"savepopup"};
    SaveManager manager;
    PresetBrowserController* mController = nullptr;
    Velmora::Testing::FakeMidiAssignmentManager midi;
    SmartComponent root{"root"};
    Velmora::Testing::PopupBuilder builder{manager, midi, &root, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    PresetSavePopup* popup = nullptr;
    MessagePopup* message = nullptr;
    RecordingOpener opener;
};

TEST_F(SavePopupBuilderFixture, EveryMandatoryChildMustBeThere)
{
    for (const char* suffix :
         {" Save Preset Name Editor", " Toolbar_Save Title", " Save Type Selector", " Save Buttons Ok"})
    {
        SmartComponent parent{"parent"};
        parent.setSize(200, 150);
        Velmora::Testing::PopupBuilder fresh{manager, midi, &parent, 0};
        EXPECT_EQ(Velmora::Testing::ThrownTextAt(
                      [&] { Velmora::Testing::BuildUnder(fresh, parent, documents, SavePopupXml(suffix)); }),
                  std::string(PresetSavePopup::kMissingChildren) + " @ PresetBrowser/PresetSavePopup:73")
            << suffix;
    }
}

TEST_F(SavePopupBuilderFixture, TheArtistEditorIsOptionalAndTheFlagsAreFixed)
{
    Velmora::Testing::BuildUnder(builder, root, documents, SavePopupXml(" Save Artist Name Editor"));
    auto* built = dynamic_cast<PresetSavePopup*>(builder.GetComponent("PresetSavePopup"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->mArtistEditor, nullptr);
    EXPECT_EQ(built->GetFlags(), 27);
    EXPECT_EQ(built->GetPlacementMode(), DeclarativeUI::kUIScaled) << "placed with the editor's scale";
}

TEST_F(SavePopupBuilderFixture, EditableCharacteristicsEndWithTheViewersFreeEntryItem)
{
    std::string xml = SavePopupXml();
    xml.insert(xml.find("</preset-save-popup>"),
               R"(<smartfilledcomponent title="PresetSavePopup Save Viewer Characteristics Genres" x="0" y="52"
                    w="120" h="20" item-h="10"/>)");
    Velmora::Testing::BuildUnder(builder, root, documents, xml);
    popup = dynamic_cast<PresetSavePopup*>(builder.GetComponent("PresetSavePopup"));
    ASSERT_NE(popup, nullptr);
    auto* viewer =
        dynamic_cast<SmartFilledComponent*>(builder.GetComponent("PresetSavePopup Save Viewer Characteristics Genres"));
    ASSERT_NE(viewer, nullptr);
    popup->Open(Identity("Pad", "Mine"), &opener, 0);
    const std::vector<std::string> names = viewer->GetAllNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), viewer->GetPlaceholderText());
    EXPECT_EQ(std::count(names.begin(), names.end(), viewer->GetPlaceholderText()), 1);
}

// The viewers show the opened preset's own characteristics, and a save keeps exactly those: nothing
// of an earlier opening stays selected.
TEST_F(SavePopupBuilderFixture, TheViewersShowAndSaveTheOpenedPresetsCharacteristics)
{
    std::string xml = SavePopupXml();
    xml.insert(xml.find("</preset-save-popup>"),
               R"(<smartfilledcomponent title="PresetSavePopup Save Viewer Characteristics Genres" x="0" y="52"
                    w="120" h="20" item-h="10"/>)");
    Velmora::Testing::BuildUnder(builder, root, documents, xml);
    popup = dynamic_cast<PresetSavePopup*>(builder.GetComponent("PresetSavePopup"));
    ASSERT_NE(popup, nullptr);
    auto* viewer =
        dynamic_cast<SmartFilledComponent*>(builder.GetComponent("PresetSavePopup Save Viewer Characteristics Genres"));
    ASSERT_NE(viewer, nullptr);
    const std::vector<std::string> genres = popup->GetCharacteristicsChoices().at("Genres");
    ASSERT_GE(genres.size(), 2u);
    using Names = std::vector<std::string>;

    PresetDataId first = Identity("One", "Mine");
    first.mCharacteristics["Genres"] = {genres[1]};
    popup->Open(first, &opener, 0);
    EXPECT_EQ(viewer->GetSelectedNames(), Names{genres[1]});
    popup->Show();
    ClickOk();
    ASSERT_EQ(opener.mSaved.size(), 1u);
    EXPECT_EQ(opener.mSaved[0].mCharacteristics["Genres"], Names{genres[1]});

    PresetDataId second = Identity("Two", "Mine");
    second.mCharacteristics["Genres"] = {genres[0]};
    popup->Open(second, &opener, 0);
    EXPECT_EQ(viewer->GetSelectedNames(), Names{genres[0]}) << "the first opening's genre is gone";

    popup->Open(Identity("Three", "Mine"), &opener, 0);
    EXPECT_TRUE(viewer->GetSelectedNames().empty());
    popup->Show();
    ClickOk();
    ASSERT_EQ(opener.mSaved.size(), 2u);
    EXPECT_TRUE(opener.mSaved[1].mCharacteristics["Genres"].empty());
}

TEST_F(SavePopupBuilderFixture, TheNameLimitFollowsTheInstrument)
{
    BuildPopup();
    const std::pair<int32_t, int> cases[] = {{66, 13}, {13, 32}};
    for (const auto& [key, limit] : cases)
    {
        PresetDataId id = Identity("", "Mine");
        id.mInstrumentKey = key;
        popup->Open(id, &opener, 0);
        juce::TextEditor& editor = popup->mPresetNameEditor->GetEditor();
        editor.setText({}, false);
        editor.insertTextAtCaret("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn/");
        EXPECT_EQ(editor.getText().length(), limit) << key;
    }
}

TEST_F(SavePopupBuilderFixture, TheBankShownIsAUserBankOrFactoryInSoundDesign)
{
    BuildPopup();
    struct Case
    {
        const char* bank;
        bool factory;
        bool designer;
        const char* shown;
    };
    const Case cases[] = {
        {"Mine", false, false, "Mine"},     {"Alpha", true, false, "User"}, {"Factory", true, false, "User"},
        {"Factory", true, true, "Factory"}, {"Alpha", true, true, "Alpha"}, {"Unknown", false, false, "User"},
    };
    for (const auto& c : cases)
    {
        manager.mDesigner = c.designer;
        popup->Open(Identity("Pad", c.bank, c.factory), &opener, 0);
        EXPECT_EQ(Text(popup->mBankSelector), c.shown) << c.bank << " " << c.designer;
    }
}

TEST_F(SavePopupBuilderFixture, TheTitleNamesTheSlotOfAPart)
{
    BuildPopup();
    struct Case
    {
        int32_t key;
        int32_t mode;
        int part;
        const char* title;
    };
    const Case cases[] = {{13, 0, 3, "Save As (Voice 3)"},
                          {26, 1, 1, "Save As (Voice 1)"},
                          {13, 0, 0, "Save As"},
                          {60, 1, 0, "Save As Quill Bay Preset"},
                          {60, 0, 0, "Save As"}};
    for (const auto& c : cases)
    {
        PresetDataId id = Identity("Pad", "Mine");
        id.mInstrumentKey = c.key;
        id.mMode = c.mode;
        popup->Open(id, &opener, c.part);
        EXPECT_EQ(Text(popup->mTitle), c.title) << c.key << "/" << c.part;
    }
}

TEST_F(SavePopupBuilderFixture, AnEmptySubtypeOpensAsDefaultAndSavesWithTheTypeOfItsSubtype)
{
    BuildPopup();
    PresetDataId id = Identity("Brand New", "Mine");
    id.mSubtype.clear();
    popup->Open(id, &opener, 0);
    EXPECT_EQ(Text(popup->mSubtypeSelector), "Default");
    EXPECT_EQ(popup->mSubtypeSelector->mLastType, "Template");
    EXPECT_TRUE(popup->mSubtypeSelector->mType.empty());
    EXPECT_EQ(popup->GetPresetDataIdFromUI().mType, "Custom") << "the vocabulary knows no \"Default\"";

    popup->mSubtypeSelector->GetTextBox()->SetTextBoxText("Choir");
    EXPECT_EQ(popup->GetPresetDataIdFromUI().mType, "Pad");
    EXPECT_EQ(popup->mSubtypeSelector->mType, "Pad") << "the found type is kept by the selector";
}

TEST_F(SavePopupBuilderFixture, ANewNameSavesOnceWithTrimmedTextsAndTheCommentAsTyped)
{
    BuildPopup();
    popup->Open(Identity("Brand New", "Mine"), &opener, 0);
    popup->Show();
    popup->mPresetNameEditor->SetTextBoxText("Brand New  ");
    popup->mCommentEditor->SetTextBoxText(" spaced ");
    ClickOk();
    ASSERT_EQ(opener.mSaved.size(), 1u);
    EXPECT_EQ(opener.mSaved[0].mName, "Brand New");
    EXPECT_EQ(opener.mSaved[0].mBank, "Mine");
    EXPECT_EQ(opener.mSaved[0].mType, "Pad");
    EXPECT_EQ(opener.mSaved[0].mComment, " spaced ");
    EXPECT_EQ(opener.mClosed, 1);
    EXPECT_FALSE(popup->isVisible());
}

// What Ok hands on, through the popup's own fields: a factory preset becomes a user one that names
// the bank and preset it came from; a user preset keeps the origin it had. Saved now, in seconds.
TEST_F(SavePopupBuilderFixture, SavingAsFromAFactoryPresetRecordsWhereTheCopyCameFrom)
{
    BuildPopup();
    PresetDataId copied = Identity("Warm Pad", "Mine");
    copied.SetOriginalFactory(true);
    copied.SetOriginalPackName("Beta");
    copied.SetOriginalPresetName("Old Pad");
    struct Case
    {
        const char* what;
        PresetDataId opened;
        const char* name;
        bool origin;
        const char* originBank;
        const char* originName;
    };
    const Case cases[] = {
        {"factory", Identity("Glass", "Alpha", true), "My Glass", true, "Alpha", "Glass"},
        {"user copy of a factory preset", copied, "My Pad", true, "Beta", "Old Pad"},
        {"user", Identity("Warm Pad", "Mine"), "Warmer Pad", false, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        opener.mSaved.clear();
        popup->Open(c.opened, &opener, 0);
        popup->Show();
        popup->mPresetNameEditor->SetTextBoxText(c.name);
        const auto before =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        ClickOk();
        ASSERT_EQ(opener.mSaved.size(), 1u);
        const PresetDataId& saved = opener.mSaved[0];
        EXPECT_EQ(saved.mName, c.name);
        EXPECT_FALSE(saved.mFactory);
        EXPECT_EQ(saved.GetOriginalFactory(), c.origin);
        EXPECT_EQ(saved.GetOriginalPackName(), c.originBank);
        EXPECT_EQ(saved.GetOriginalPresetName(), c.originName);
        EXPECT_GE(saved.mSaveTime, before);
        EXPECT_LE(saved.mSaveTime, before + 2);
        EXPECT_EQ(popup->GetWorkingId().mName, c.opened.mName) << "the opened identity is kept";
    }
}

TEST_F(SavePopupBuilderFixture, ACommittedEditIsTrimmedAndReturnSaves)
{
    BuildPopup();
    popup->Open(Identity("Brand New", "Mine"), &opener, 0);
    popup->Show();
    struct Case
    {
        TextBox* box;
        bool trimmed;
    };
    const Case cases[] = {{popup->mPresetNameEditor, true},
                          {popup->mAuthorEditor, true},
                          {popup->mArtistEditor, true},
                          {popup->mBankSelector->GetTextBox(), true},
                          {popup->mCommentEditor, false}};
    for (const auto& c : cases)
    {
        c.box->SetTextBoxText(" Soft ");
        popup->OnTextEditEnded(c.box, false);
        EXPECT_EQ(CurrentText(*c.box), " Soft ") << "an edit that was not committed is left alone";
        popup->OnTextEditEnded(c.box, true);
        EXPECT_EQ(CurrentText(*c.box), c.trimmed ? "Soft" : " Soft ") << c.box->getName();
    }
    popup->OnReturnPressed(popup->mCommentEditor);
    ASSERT_EQ(opener.mSaved.size(), 1u);
    EXPECT_EQ(opener.mSaved[0].mName, "Soft");
    EXPECT_EQ(opener.mSaved[0].mArtist, "Soft");
    EXPECT_EQ(opener.mSaved[0].mComment, " Soft ");
}

// The name field takes the keys as the popup opens; a user who names the preset and clicks another
// field at once keeps typing there when the delayed focus comes, and the name stays as typed.
TEST_F(SavePopupBuilderFixture, TheDelayedFocusLeavesTheFieldTheUserTypesIn)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (!BuildPopupOnDesktop())
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    const auto type = [this](const std::string& inText)
    {
        for (const char c : inText)
            root.getPeer()->handleKeyPress(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
    };
    PresetDataId id = Identity("Warm Pad 2", "Mine");
    id.mSoundDesigner.clear();
    popup->Open(id, &opener, 0);
    popup->Show();
    ASSERT_TRUE(popup->mPresetNameEditor->EditorHasFocus());
    type("Lead");
    Testing::PopupClicks::Click(*popup->mAuthorEditor);
    ASSERT_TRUE(popup->mAuthorEditor->EditorHasFocus());
    type("Ann");
    // The delayed focus comes.
    ASSERT_TRUE(Velmora::Testing::PumpUntil([&] { return !popup->isTimerRunning(); }, std::chrono::seconds(5)));
    type("ie");
    ClickOk();
    ASSERT_EQ(opener.mSaved.size(), 1u);
    EXPECT_EQ(opener.mSaved[0].mName, "Lead");
    EXPECT_EQ(opener.mSaved[0].mSoundDesigner, "Annie");
    root.removeFromDesktop();
}

// A user who has clicked into the designer field and goes to another window before the delayed
// focus comes keeps typing there: the popup takes neither the window's focus nor the keys back, and
// the name stays as typed.
TEST_F(SavePopupBuilderFixture, TheDelayedFocusLeavesTheKeysWithTheWindowTheUserWentTo)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (!BuildPopupOnDesktop())
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    juce::TextEditor elsewhere;
    elsewhere.setSize(120, 30);
    elsewhere.addToDesktop(0);
    elsewhere.setVisible(true);
    const auto type = [](juce::Component& ioWindow, const std::string& inText)
    {
        for (const char c : inText)
            ioWindow.getPeer()->handleKeyPress(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
    };
    PresetDataId id = Identity("Warm Pad 2", "Mine");
    id.mSoundDesigner.clear();
    popup->Open(id, &opener, 0);
    popup->Show();
    type(root, "Lead");
    Testing::PopupClicks::Click(*popup->mAuthorEditor);
    type(root, "Ann");
    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE(elsewhere.hasKeyboardFocus(false));
    ASSERT_TRUE(Velmora::Testing::PumpUntil([&] { return !popup->isTimerRunning(); }, std::chrono::seconds(5)));
    type(elsewhere, "notes");
    EXPECT_EQ(elsewhere.getText(), "notes");
    EXPECT_TRUE(root.getPeer() != nullptr && !root.getPeer()->isFocused()) << "the popup took the window's focus";
    EXPECT_EQ(CurrentText(*popup->mPresetNameEditor), "Lead");
    // Back in the designer field, the typing goes on after what it holds.
    Testing::PopupClicks::Click(*popup->mAuthorEditor);
    ASSERT_TRUE(popup->mAuthorEditor->EditorHasFocus());
    type(root, "ie");
    ClickOk();
    ASSERT_EQ(opener.mSaved.size(), 1u);
    EXPECT_EQ(opener.mSaved[0].mName, "Lead");
    EXPECT_EQ(opener.mSaved[0].mSoundDesigner, "Annie");
    elsewhere.removeFromDesktop();
    root.removeFromDesktop();
}

// Return pressed twice in a row in the name field (a bounce, a held key): the first one saves and
// closes the popup; the second, handled once the popup has gone, neither saves again nor brings up
// an overwrite question over the editor.
TEST_F(SavePopupBuilderFixture, ASecondReturnAfterTheSaveDoesNothing)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (!BuildPopupOnDesktop())
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    popup->Open(Identity("Warm Pad 2", "Mine"), &opener, 0);
    popup->Show();
    ASSERT_TRUE(popup->mPresetNameEditor->EditorHasFocus());
    for (const char c : std::string("Lead"))
        root.getPeer()->handleKeyPress(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
    root.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    root.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    Velmora::Testing::PumpFor(std::chrono::milliseconds(100));
    ASSERT_EQ(opener.mSaved.size(), 1u);
    EXPECT_EQ(opener.mSaved[0].mName, "Lead");
    EXPECT_EQ(opener.mClosed, 1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(message->isVisible()) << Text(message->mMessage);
    root.removeFromDesktop();
}

// The fields show the preset's own texts whole, whatever their typing rules allow: Save As and Return
// write a copy that keeps the comment's line break and accents and every character of the names.
// What is typed still keeps to the rules.
TEST_F(SavePopupBuilderFixture, SaveAsKeepsThePresetsTextsWholeAndTheRulesHoldWhatIsTyped)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    PresetData stored;
    stored.mId = Identity("Pad #1 + Dub", "Mine");
    stored.mId.mType = "Pad";
    stored.mId.mSoundDesigner = "Zo\xc3\xab";
    stored.mId.mArtist = "Ana+Bo";
    stored.mId.mComment = "First line\nsecond: caf\xc3\xa9";
    const std::string original = mController->GetPresetFilePath(stored.mId);
    ASSERT_TRUE(WritePresetFile(original, stored));
    PresetData loaded;
    ASSERT_TRUE(ReadPresetFile(original, loaded, 0));

    BuildPopup();
    root.addToDesktop(0);
    root.setVisible(true);
    // A copy in another bank, saved as the toolbar saves it: the file written from the identity.
    std::string written;
    class FileWriter : public SavePopupListener
    {
    public:
        FileWriter(PresetBrowserController& inController, const PresetData& inPreset, std::string& outPath)
            : mController(inController), mPreset(inPreset), mPath(outPath)
        {
        }
        void OnSavePreset(PresetDataId& ioId, bool) override
        {
            PresetData copy = mPreset;
            copy.mId = ioId;
            mPath = mController.GetPresetFilePath(ioId);
            EXPECT_TRUE(WritePresetFile(mPath, copy));
        }
        PresetBrowserController& mController;
        const PresetData& mPreset;
        std::string& mPath;
    } writer(*mController, loaded, written);
    PresetDataId id = loaded.mId;
    id.mBank = "User";
    popup->Open(id, &writer, 0);
    popup->Show();
    ASSERT_TRUE(popup->mPresetNameEditor->EditorHasFocus());
    EXPECT_EQ(CurrentText(*popup->mCommentEditor), stored.mId.mComment);
    EXPECT_EQ(CurrentText(*popup->mPresetNameEditor), stored.mId.mName);
    root.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    Velmora::Testing::PumpFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(message->isVisible()) << Text(message->mMessage);
    ASSERT_FALSE(written.empty());
    PresetData copy;
    ASSERT_TRUE(ReadPresetFile(written, copy, 0));
    EXPECT_EQ(copy.mId.mComment, stored.mId.mComment);
    EXPECT_EQ(copy.mId.mName, stored.mId.mName);
    EXPECT_EQ(copy.mId.mSoundDesigner, stored.mId.mSoundDesigner);
    EXPECT_EQ(copy.mId.mArtist, stored.mId.mArtist);
    EXPECT_EQ(copy.mId.mBank, "User");

    // Opened again, the fields keep their rules for what the user types.
    popup->Open(Identity("", "Mine"), &opener, 0);
    juce::TextEditor& name = popup->mPresetNameEditor->GetEditor();
    name.insertTextAtCaret("a#b" + juce::String::repeatedString("c", 40));
    EXPECT_EQ(name.getText(), "ab" + juce::String::repeatedString("c", 30));
    juce::TextEditor& comment = popup->mCommentEditor->GetEditor();
    comment.setText({}, false);
    comment.insertTextAtCaret(juce::String::fromUTF8("x\xc3\xa9y"));
    EXPECT_EQ(comment.getText(), "xy");
    root.removeFromDesktop();
}

// A key typed into a field the preset filled is judged alone: the rest of the text stays as the
// preset had it, when the field is left and in what is saved.
TEST_F(SavePopupBuilderFixture, AKeyTypedIntoTheCommentKeepsTheRestOfIt)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (!BuildPopupOnDesktop())
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    PresetDataId id = Identity("Pad #1", "Mine");
    id.mComment = "Caf\xc3\xa9 \xe2\x80\x94 warm";
    popup->Open(id, &opener, 0);
    popup->Show();
    popup->mCommentEditor->StartEditing();
    popup->mCommentEditor->SetEditing(true);
    juce::TextEditor& comment = popup->mCommentEditor->GetEditor();
    comment.grabKeyboardFocus();
    comment.moveCaretToEnd(false);
    for (const char c : std::string("x#\\"))
        root.getPeer()->handleKeyPress(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
    // A character outside the comment's set, typed, is still refused.
    comment.insertTextAtCaret(juce::String::fromUTF8("\xc3\xbc"));
    popup->mPresetNameEditor->GetEditor().grabKeyboardFocus();
    Velmora::Testing::PumpFor(std::chrono::milliseconds(50));
    const std::string expected = id.mComment + "x#\\";
    EXPECT_EQ(popup->mCommentEditor->GetText(), expected);
    EXPECT_EQ(comment.getText().toStdString(), expected);
    popup->OnReturnPressed(popup->mPresetNameEditor);
    ASSERT_EQ(opener.mSaved.size(), 1u);
    EXPECT_EQ(opener.mSaved[0].mComment, expected);
    EXPECT_EQ(opener.mSaved[0].mName, "Pad #1");
    root.removeFromDesktop();
}

TEST_F(SavePopupBuilderFixture, ACaseOnlyClashIsRefusedAndNothingIsSaved)
{
    BuildPopup();
    popup->Open(Identity("warm PAD", "Mine"), &opener, 0);
    popup->Show();
    ClickOk();
    EXPECT_TRUE(opener.mSaved.empty());
    EXPECT_TRUE(popup->isVisible()) << "the popup stays open";
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(Text(message->mTitle), "Overwriting (Case-Sensitive)");
    EXPECT_EQ(Text(message->mMessage), "You are trying to update to an existing preset.\nOperation not permitted.");
}

TEST_F(SavePopupBuilderFixture, AnInvalidIdentityShowsTheValidationMessage)
{
    BuildPopup();
    popup->Open(Identity("Pad", "Mine"), &opener, 0);
    popup->Show();
    popup->mAuthorEditor->SetTextBoxText("   ");
    ClickOk();
    EXPECT_TRUE(opener.mSaved.empty());
    EXPECT_EQ(Text(message->mTitle), "Missing information");
    EXPECT_EQ(Text(message->mMessage), "Author's name is mandatory");
}

// A name the field lets through but the rules refuse keeps the popup open under the refusal's
// reason; nothing is saved.
TEST_F(SavePopupBuilderFixture, ARefusedNameShowsWhyAndNothingIsSaved)
{
    BuildPopup();
    const struct
    {
        const char* mName;
        const char* mMessage;
    } cases[] = {{"con", "This preset name cannot be used because it's reserved by the system."},
                 {"Lpt3", "This preset name cannot be used because it's reserved by the system."},
                 {"Pad.", "This preset name cannot start or end with a dot."},
                 {".Pad", "This preset name cannot start or end with a dot."}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        popup->Open(Identity("Pad", "Mine"), &opener, 0);
        popup->Show();
        popup->mPresetNameEditor->SetTextBoxText(c.mName);
        ClickOk();
        EXPECT_TRUE(opener.mSaved.empty());
        EXPECT_TRUE(popup->isVisible()) << "the popup stays open";
        EXPECT_EQ(Text(message->mTitle), "Action canceled");
        EXPECT_EQ(Text(message->mMessage), c.mMessage);
    }
}

TEST_F(SavePopupBuilderFixture, CancelOfAnOverwriteBringsThePopupBackAndOkSavesOnce)
{
    BuildPopup();
    popup->Open(Identity("Warm Pad", "Mine"), &opener, 0);
    popup->Show();
    popup->mCommentEditor->SetTextBoxText("edited");
    ClickOk();
    EXPECT_FALSE(popup->isVisible());
    ASSERT_TRUE(message->isVisible());
    EXPECT_EQ(Text(message->mMessage),
              "The preset you chose already exists. Are you sure you want to overwrite it ? This operation cannot be "
              "reverted.");
    Testing::PopupClicks::Click(*message->mButtons[1].mButton);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(opener.mClosed, 1);
    EXPECT_TRUE(opener.mSaved.empty());
    EXPECT_EQ(CurrentText(*popup->mCommentEditor), "edited") << "the fields stay as edited";

    ClickOk();
    Testing::PopupClicks::Click(*message->mButtons[0].mButton);
    ASSERT_EQ(opener.mSaved.size(), 1u);
    EXPECT_EQ(opener.mSaved[0].mComment, "edited");
    EXPECT_EQ(opener.mClosed, 2);
}

// Opened from a button that had the keys, as the toolbar's is: once the overwrite question is
// cancelled the form has the keys back, so typing goes into the name and Escape closes it.
TEST_F(SavePopupBuilderFixture, CancelOfAnOverwriteGivesTheFormTheKeysBack)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    BuildPopup();
    SmartComponent opening{"opening"};
    opening.setBounds(0, 0, 20, 20);
    opening.setWantsKeyboardFocus(true);
    root.addAndMakeVisible(opening);
    root.addToDesktop(0);
    root.setVisible(true);
    const auto type = [this](const std::string& inText)
    {
        for (const char c : inText)
            root.getPeer()->handleKeyPress(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
    };
    opening.grabKeyboardFocus();
    ASSERT_TRUE(opening.hasKeyboardFocus(false));
    popup->Open(Identity("Soft Pad", "Mine"), &opener, 0);
    popup->Show();
    popup->mPresetNameEditor->GetEditor().setText({}, false);
    type("Warm Pad");
    root.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    Velmora::Testing::PumpFor(std::chrono::milliseconds(50));
    ASSERT_TRUE(message->isVisible());
    Testing::PopupClicks::Click(*message->mButtons[1].mButton);
    Velmora::Testing::PumpFor(std::chrono::milliseconds(50));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->mPresetNameEditor->EditorHasFocus());
    EXPECT_EQ(CurrentText(*popup->mPresetNameEditor), "Warm Pad") << "the name as typed";
    // As at the opening, the name is selected: what is typed replaces it.
    type("Warm Pad 2");
    EXPECT_EQ(CurrentText(*popup->mPresetNameEditor), "Warm Pad 2");
    root.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    Velmora::Testing::PumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(popup->isVisible()) << "Escape closes the form";
    EXPECT_TRUE(opener.mSaved.empty());
    root.removeFromDesktop();
}

// Escape on the overwrite question answers Cancel; a refusal, dismissed by its "Ok" or by Escape,
// gives the keys back to the name: in each case what is typed next goes into the name.
TEST_F(SavePopupBuilderFixture, AfterAQuestionOrARefusalIsDismissedTypingGoesIntoTheName)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (!BuildPopupOnDesktop())
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    const auto press = [this](const juce::KeyPress& inKey)
    {
        root.getPeer()->handleKeyPress(inKey);
        Velmora::Testing::PumpFor(std::chrono::milliseconds(50));
    };
    const auto type = [this](const std::string& inText)
    {
        for (const char c : inText)
            root.getPeer()->handleKeyPress(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
    };
    const struct
    {
        const char* mName;
        bool mByEscape;
        const char* mTitle;
    } cases[] = {{"Warm Pad", true, "Save"}, {"..", false, "Action canceled"}, {"..", true, "Action canceled"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mName) + (c.mByEscape ? " Escape" : " Ok"));
        popup->Open(Identity("Soft Pad", "Mine"), &opener, 0);
        popup->Show();
        popup->mPresetNameEditor->GetEditor().setText({}, false);
        type(c.mName);
        press(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(message->isVisible());
        EXPECT_EQ(Text(message->mTitle), c.mTitle);
        if (c.mByEscape)
            press(juce::KeyPress(juce::KeyPress::escapeKey));
        else
        {
            // Pressed and released through the window, as the pointer does.
            auto& ok = *message->mButtons[0].mButton;
            const juce::Point<float> at = root.getLocalPoint(&ok, ok.getLocalBounds().getCentre()).toFloat();
            const auto mouse = [&](juce::ModifierKeys inButtons)
            {
                root.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, inButtons, 0.0f,
                                                 0.0f, juce::Time::currentTimeMillis());
            };
            mouse({});
            mouse(juce::ModifierKeys::leftButtonModifier);
            mouse({});
            Velmora::Testing::PumpFor(std::chrono::milliseconds(50));
        }
        EXPECT_FALSE(message->isVisible());
        ASSERT_TRUE(popup->isVisible()) << "the form is back";
        EXPECT_TRUE(popup->mPresetNameEditor->EditorHasFocus());
        EXPECT_EQ(CurrentText(*popup->mPresetNameEditor), c.mName) << "the name as typed";
        type("Night Pad");
        EXPECT_EQ(CurrentText(*popup->mPresetNameEditor), "Night Pad");
        EXPECT_TRUE(opener.mSaved.empty());
        popup->Hide();
    }
    root.removeFromDesktop();
}

TEST_F(SavePopupBuilderFixture, InSoundDesignAUserPresetOverAFactoryOneAsksFirst)
{
    BuildPopup();
    manager.mDesigner = true;
    popup->Open(Identity("Glass", "Alpha"), &opener, 0);
    popup->Show();
    ClickOk();
    EXPECT_TRUE(Text(message->mMessage).starts_with("You are trying to save a modified USER preset under a FACTORY"));
    manager.mDesigner = false;
}

TEST_F(SavePopupBuilderFixture, WithoutABrowserControllerOpeningFails)
{
    BuildPopup();
    manager.SetPresetBrowserController(nullptr);
    EXPECT_EQ(Velmora::Testing::ErrorTextOf([&] { popup->Open(Identity("Pad", "Mine"), &opener, 0); }),
              "The preset Browser Controller hasn't been created yet");
    EXPECT_FALSE(popup->PresetExistsInBrowser(Identity("Warm Pad", "Mine")));
}

TEST_F(SavePopupBuilderFixture, Picture)
{
    BuildPopup();
    PresetDataId id = Identity("Warm Pad 2", "Mine");
    id.mComment = "Soft and slow";
    id.mArtist = "Ann";
    popup->Open(id, &opener, 3);
    EXPECT_TRUE(Velmora::Testing::ComponentMatchesReferencePicture(*popup, "preset-save-popup"));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
