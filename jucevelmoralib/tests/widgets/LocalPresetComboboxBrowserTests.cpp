// The local-preset combobox over a local-preset manager with presets on disk: its menu, deletion
// through the confirmation, stepping, and the link it needs.

#include "jucevelmoralib/src/widgets/LocalPresetComboboxBrowser.h"

#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/presets/Preset/PresetPickerTestSupport.h"
#include "jucevelmoralib/tests/widgets/PanelPresetTestSupport.h"

#include "basictools/CSingleton.h"
#include "basictools/Resources.h"

#include <gtest/gtest.h>

namespace Velmora::Testing {
namespace {

using DeclarativeUI::ModulationManager;
using JuceVelmoraLib::LocalPresetComboboxBrowser;
using JuceVelmoraLib::LocalPresetManager;
using JuceVelmoraLib::MessagePopup;
namespace fs = std::filesystem;

class LocalPresetCombo : public PanelPresetFixture
{
protected:
    LocalPresetCombo()
    {
        root.setSize(200, 150);
        Params().mParams[10] = FakeParameter("Cutoff", {}, 0.5f, 0.25f);
        Params().mParams[20] = FakeParameter("Name", {}, 0.0f, 0.0f, 8);
        mPrevious = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                mShown = inMenu;
                mPick = std::move(inDone);
            });
    }
    ~LocalPresetCombo() override { JuceVelmoraLib::SetMenuPickRunner(std::move(mPrevious)); }

    fs::path Factory() const { return folder / "resources" / "env" / "Factory"; }
    fs::path User() const { return folder / "resources" / "env" / "User"; }
    static std::string Preset()
    {
        return R"(<?xml version="1.0" encoding="utf-8"?><rootnode><protection flag="User"/><size nb-params="0"/></rootnode>)";
    }

    // The combobox and the shared popups, then the manager linked to it, then the whole-GUI step.
    LocalPresetComboboxBrowser& Build(bool inLinked = true, const std::string& inAttributes = "")
    {
        documents.push_back(xml_tools::ParseString(
            R"(<components><localpresetcombobrowser title="Combo" x="0" y="0" w="80" h="12" show-preset-name="1"
                 use-global="1" )" +
            inAttributes + "/>" + MessagePopupXml() +
            R"(<text-input-popup title="TextInputPopup" x="0" y="0" w="50" h="40">
                 <label title="TextInputPopup Title" x="0" y="0" w="50" h="8"/>
                 <label title="TextInputPopup Message" x="0" y="8" w="50" h="8"/>
                 <textbox title="TextInputPopup Text Entry" x="0" y="18" w="50" h="8" editable="1"/>
                 <ibutton title="TextInputPopup Buttons 1" x="0" y="30" w="20" h="8"/>
                 <ibutton title="TextInputPopup Buttons 2" x="25" y="30" w="20" h="8"/></text-input-popup>
               </components>)"));
        builder.BuildComponentsNode(*documents.back().GetFirstElement(), root, 0);
        auto* combo = dynamic_cast<LocalPresetComboboxBrowser*>(builder.GetComponent("Combo"));
        EXPECT_NE(combo, nullptr);
        if (inLinked)
            BuildAction<LocalPresetManager>(
                R"(<localpresetmanager title="L" extension="lp" path="env" show-subfolders="1" handler="Combo">
                     <controlled-block preset-name-param="20"><controlled param="10"/></controlled-block>
                   </localpresetmanager>)");
        for (const auto& entry : builder.GetShared().GetComponents())
            if (entry.second != nullptr)
                entry.second->InitAfterAllGUILoaded(builder.GetShared());
        return *combo;
    }
    MessagePopup& Message() { return *dynamic_cast<MessagePopup*>(builder.GetComponent("MessagePopup")); }

    juce::PopupMenu::CustomComponent* EntryNamed(const std::string& inText)
    {
        for (juce::PopupMenu::MenuItemIterator it(mShown); it.next();)
            if (it.getItem().text.toStdString() == inText)
                return it.getItem().customComponent.get();
        return nullptr;
    }
    int IdOf(const std::string& inText)
    {
        for (juce::PopupMenu::MenuItemIterator it(mShown); it.next();)
            if (it.getItem().text.toStdString() == inText)
                return it.getItem().itemID;
        return 0;
    }
    void Press(LocalPresetComboboxBrowser& ioCombo)
    {
        ioCombo.mouseDown(MakeMouseEvent(ioCombo, {4.0f, 4.0f}, juce::ModifierKeys::leftButtonModifier, {4.0f, 4.0f}));
        ASSERT_TRUE(mPick);
    }

    JuceVelmoraLib::MenuPickRunner mPrevious;
    juce::PopupMenu mShown;
    std::function<void(int)> mPick;
};

TEST_F(LocalPresetCombo, WithoutAManagerTheBuildFails)
{
    std::string error;
    try
    {
        Build(false);
    }
    catch (const CException& inError)
    {
        error = inError.GetText();
    }
    EXPECT_EQ(error, LocalPresetComboboxBrowser::kNoManager);
}

TEST_F(LocalPresetCombo, ASharedPopupOfAnotherKindFailsTheBuildNamingTheCombobox)
{
    documents.push_back(xml_tools::ParseString(
        R"(<components><localpresetcombobrowser title="Combo" x="0" y="0" w="80" h="12"/>)" + MessagePopupXml() +
        R"(<label title="TextInputPopup" x="0" y="0" w="50" h="8"/></components>)"));
    builder.BuildComponentsNode(*documents.back().GetFirstElement(), root, 0);
    BuildAction<LocalPresetManager>(
        R"(<localpresetmanager title="L" extension="lp" path="env" handler="Combo">
             <controlled-block preset-name-param="20"><controlled param="10"/></controlled-block>
           </localpresetmanager>)");
    auto* combo = dynamic_cast<LocalPresetComboboxBrowser*>(builder.GetComponent("Combo"));
    ASSERT_NE(combo, nullptr);
    std::string error;
    try
    {
        combo->InitAfterAllGUILoaded(builder.GetShared());
    }
    catch (const CException& inError)
    {
        error = inError.GetText();
    }
    EXPECT_EQ(error, "[localpresetcombobrowser] Mandatory component TextInputPopup has wrong type.");
}

TEST_F(LocalPresetCombo, SubFoldersBecomeHeadersAndGlobalHasNoDeleteGlyph)
{
    WriteFile(Factory() / "Default.lp", Preset());
    for (const char* name : {"Bass/Sub.lp", "Drums/Kick.lp", "Drums/Snare.lp", "Global.lp"})
        WriteFile(User() / name, Preset());
    LocalPresetComboboxBrowser& combo = Build();
    Press(combo);
    EXPECT_EQ(JuceVelmoraLib::Testing::Describe(mShown), "1:Default - 2:Global 0:Bass 3:Sub 0:Drums 4:Kick 5:Snare");
    using Item = JuceVelmoraLib::LocalPresetPopupItem;
    EXPECT_FALSE(dynamic_cast<Item*>(EntryNamed("Default"))->mDeletable);
    EXPECT_TRUE(dynamic_cast<Item*>(EntryNamed("Kick"))->mDeletable);
    EXPECT_FALSE(dynamic_cast<Item*>(EntryNamed("Global"))->mDeletable);
}

// A separator only follows an entry: an empty list leaves none under the header.
struct SeparatorCase
{
    const char* mCase;
    std::vector<std::string> mFactory;
    std::vector<std::string> mUser;
    std::string mAttributes;
    std::string mMenu;
};

void PrintTo(const SeparatorCase& inCase, std::ostream* outStream)
{
    *outStream << inCase.mCase;
}

class LocalPresetComboSeparators : public LocalPresetCombo, public ::testing::WithParamInterface<SeparatorCase>
{
};

TEST_P(LocalPresetComboSeparators, OnlyFollowEntries)
{
    const SeparatorCase& c = GetParam();
    for (const std::string& name : c.mFactory)
        WriteFile(Factory() / (name + ".lp"), Preset());
    for (const std::string& name : c.mUser)
        WriteFile(User() / (name + ".lp"), Preset());
    // The header takes the text constants; the custom item is as written.
    builder.GetShared().GetStringConstants()["PANEL_HEADER"] = "Panel";
    builder.GetShared().GetStringConstants()["MORE_TEXT"] = "Other";
    LocalPresetComboboxBrowser& combo = Build(true, R"(browser-header="${PANEL_HEADER}" )" + c.mAttributes);
    Press(combo);
    EXPECT_EQ(JuceVelmoraLib::Testing::Describe(mShown), c.mMenu) << c.mCase;
    mPick(0);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, LocalPresetComboSeparators,
    ::testing::Values(SeparatorCase{"nothing", {}, {}, "", "0:Panel"},
                      SeparatorCase{"user presets only", {}, {"Mine"}, "", "0:Panel 1:Mine"},
                      SeparatorCase{"both lists", {"Default"}, {"Mine"}, "", "0:Panel 1:Default - 2:Mine"},
                      SeparatorCase{"save under nothing", {}, {}, R"(show-save="1")", "0:Panel 1:Save 2:Save As"},
                      SeparatorCase{"custom under nothing", {}, {}, R"(custom-item="More")", "0:Panel 1:More"},
                      SeparatorCase{
                          "custom item as written", {}, {}, R"(custom-item="${MORE_TEXT}")", "0:Panel 1:${MORE_TEXT}"},
                      SeparatorCase{"save and custom after a preset",
                                    {},
                                    {"Mine"},
                                    R"(show-save="1" custom-item="More")",
                                    "0:Panel 1:Mine - 2:Save 3:Save As - 4:More"}));

TEST_F(LocalPresetCombo, TheDeleteZoneAsksFirstAndAPresetGoneMeanwhileDeletesNothing)
{
    WriteFile(User() / "Drums/Kick.lp", Preset());
    WriteFile(User() / "Drums/Snare.lp", Preset());
    LocalPresetComboboxBrowser& combo = Build();

    Press(combo);
    auto* kick = EntryNamed("Kick");
    ASSERT_NE(kick, nullptr);
    kick->setSize(100, 20);
    kick->mouseDown(MakeMouseEvent(*kick, {80.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier, {80.0f, 10.0f}));
    mPick(IdOf("Kick"));
    EXPECT_TRUE(combo.GetPendingDeleteName().empty()) << "a press left of the glyph loads";

    Press(combo);
    kick = EntryNamed("Kick");
    kick->setSize(100, 20);
    kick->mouseDown(MakeMouseEvent(*kick, {90.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier, {90.0f, 10.0f}));
    mPick(IdOf("Kick"));
    EXPECT_EQ(combo.GetPendingDeleteName(), "Drums/Kick");
    EXPECT_TRUE(Message().isVisible());
    EXPECT_EQ(Message().mMessage->GetNormalDrawable().GetText(), LocalPresetComboboxBrowser::kDeleteQuestion);
    EXPECT_TRUE(fs::exists(User() / "Drums/Kick.lp")) << "nothing goes before Ok";

    // Another view removed it; Snare moved into its place in the lists.
    fs::remove(User() / "Drums/Kick.lp");
    EXPECT_FALSE(combo.DeletePendingPreset());
    EXPECT_TRUE(fs::exists(User() / "Drums/Snare.lp"));
    EXPECT_EQ(Message().mMessage->GetNormalDrawable().GetText(), "File not found.");
}

// The entries' margin is scaled with the combobox and the delete glyph comes from the skin's glyph
// font (a stand-in face here).
TEST_F(LocalPresetCombo, EntriesFollowTheScaleAndDrawTheGlyphInTheSkinsFont)
{
    const fs::path face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(fs::exists(face)) << "fonts-dejavu-core is missing";
    fs::create_directories(folder.Path() / "fonts");
    fs::copy_file(face, folder.Path() / "fonts" / "Velmora.ttf");
    CSingleton<JuceVelmoraLib::AFont>::DestroyInstance();
    Resources::GetInstance().AddNewResourcesPath(folder.Path().string());
    WriteFile(User() / "Kick.lp", Preset());
    LocalPresetComboboxBrowser& combo = Build();
    JuceVelmoraLib::VelmoraContext context;
    JuceVelmoraLib::VelmoraContext* const built = combo.GetContext();
    combo.SetContext(&context);

    using Item = JuceVelmoraLib::LocalPresetPopupItem;
    const auto idealWidth = [&](float inScale)
    {
        context.mUIScale = inScale;
        Press(combo);
        int width = 0;
        int height = 0;
        EntryNamed("Kick")->getIdealSize(width, height);
        return width;
    };
    EXPECT_EQ(idealWidth(2.0f) - idealWidth(1.0f), 50);
    EXPECT_EQ(dynamic_cast<Item*>(EntryNamed("Kick"))->GetDeleteFont().getTypefaceName(), "DejaVu Sans Mono");
    mPick(0);
    combo.SetContext(built);
    CSingleton<JuceVelmoraLib::AFont>::DestroyInstance();
}

// A failed load leaves the error popup up and the press there: the hover look is not ended.
TEST_F(LocalPresetCombo, AFailedLoadShowsTheErrorAndEndsThePressThere)
{
    WriteFile(User() / "Broken.lp", "not a preset");
    WriteFile(User() / "Lead.lp", Preset());
    LocalPresetComboboxBrowser& combo = Build();
    SignalRecorder recorder;
    recorder.Connect(combo, "MouseHover");
    Press(combo);
    mPick(IdOf("Lead"));
    EXPECT_EQ(recorder.mSeen, std::vector<std::string>{"MouseHover 0"});
    Press(combo);
    mPick(IdOf("Broken"));
    EXPECT_EQ(recorder.mSeen.size(), 1u);
    EXPECT_TRUE(Message().isVisible());
    EXPECT_EQ(combo.GetCurrentName(), "Lead");
}

// A negative target is no target of the manager's: a load into it fails and says so.
TEST_F(LocalPresetCombo, ANegativeTargetIsNoneOfTheManagers)
{
    WriteFile(User() / "Lead.lp", Preset());
    LocalPresetComboboxBrowser& combo = Build(true, R"(target-id="-1")");
    Press(combo);
    mPick(IdOf("Lead"));
    EXPECT_TRUE(Message().isVisible());
    EXPECT_EQ(combo.GetCurrentName(), "");
}

TEST_F(LocalPresetCombo, SaveRewritesTheCurrentPresetAndSaveAsRefusesAnExistingName)
{
    WriteFile(User() / "Lead.lp", Preset());
    LocalPresetComboboxBrowser& combo = Build(true, R"(show-save="1")");
    Press(combo);
    mPick(IdOf("Lead"));
    ASSERT_EQ(combo.GetCurrentName(), "Lead");

    Press(combo);
    mPick(IdOf("Save"));
    EXPECT_NE(ReadFile(User() / "Lead.lp"), Preset()) << "the current values were written";

    auto& input = *dynamic_cast<JuceVelmoraLib::TextInputPopup*>(builder.GetComponent("TextInputPopup"));
    const auto saveAs = [&](const std::string& inName)
    {
        Press(combo);
        mPick(IdOf("Save As"));
        ASSERT_TRUE(input.isVisible());
        input.mTextBox->SetTextBoxText(inName);
        auto& ok = *input.mButtons[0].mButton;
        const juce::Point<float> middle(ok.getWidth() / 2.0f, ok.getHeight() / 2.0f);
        ok.SimulateHover(true);
        ok.mouseDown(MakeMouseEvent(ok, middle, juce::ModifierKeys::leftButtonModifier, middle));
        ok.mouseUp(MakeMouseEvent(ok, middle, juce::ModifierKeys::leftButtonModifier, middle));
    };
    saveAs("Pad");
    EXPECT_TRUE(fs::exists(User() / "Pad.lp"));
    EXPECT_EQ(combo.GetCurrentName(), "Pad");
    saveAs("Lead");
    EXPECT_TRUE(Message().isVisible()) << "an existing name is refused";
    EXPECT_EQ(combo.GetCurrentName(), "Pad");
}

TEST_F(LocalPresetCombo, PickingAPresetTellsWhetherItIsTheGlobalOne)
{
    for (const char* name : {"Global.lp", "Lead.lp"})
        WriteFile(User() / name, Preset());
    LocalPresetComboboxBrowser& combo = Build();
    SignalRecorder recorder;
    recorder.Connect(combo, "GlobalPresetClicked");
    for (const char* name : {"Global", "Lead"})
    {
        Press(combo);
        mPick(IdOf(name));
    }
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"GlobalPresetClicked 1", "GlobalPresetClicked 0"}));
}

TEST_F(LocalPresetCombo, SteppingFromNoPresetStartsAtTheEnds)
{
    for (const char* name : {"A.lp", "B.lp", "C.lp"})
        WriteFile(User() / name, Preset());
    LocalPresetComboboxBrowser& combo = Build();
    ASSERT_EQ(combo.GetCurrentIndex(), -1);
    SlotOf<void()>(combo, "SetPreviousItem")();
    EXPECT_EQ(combo.GetCurrentIndex(), 1);
    SlotOf<void()>(combo, "UnselectPreset")();
    SlotOf<void()>(combo, "SetNextItem")();
    EXPECT_EQ(combo.GetCurrentIndex(), 0);
    SlotOf<void()>(combo, "SetPreviousItem")();
    EXPECT_EQ(combo.GetCurrentIndex(), 2) << "cyclic";
}

TEST_F(LocalPresetCombo, TheControlledTargetFollowsADiscreteParameterLessItsOffset)
{
    Params().mParams[30] = FakeParameter("Target", {"a", "b", "c", "d"}, 0.0f, 0.0f, 0, 0);
    Params().mParams[31] = FakeParameter("Level", {}, 0.5f);
    documents.push_back(xml_tools::ParseString(
        R"(<components><localpresetcombobrowser_controlled title="CC" x="0" y="0" w="80" h="12" param="30"
             target-id-offset="1"/></components>)"));
    builder.BuildComponentsNode(*documents.back().GetFirstElement(), root, 0);
    auto* combo = dynamic_cast<JuceVelmoraLib::LocalPresetComboboxBrowserControlled*>(builder.GetComponent("CC"));
    ASSERT_NE(combo, nullptr);
    const std::pair<int32_t, size_t> cases[] = {{0, 0}, {3, 2}, {1, 0}};
    for (const auto& [index, target] : cases)
    {
        Params().mParams[30].mIndex = index;
        combo->OnParamChanged(30);
        EXPECT_EQ(combo->mTargetId, target) << index;
    }

    documents.push_back(xml_tools::ParseString(
        R"(<components><localpresetcombobrowser_controlled title="CD" x="0" y="0" w="80" h="12" param="31"/>
           </components>)"));
    std::string error;
    try
    {
        builder.BuildComponentsNode(*documents.back().GetFirstElement(), root, 0);
    }
    catch (const CException& inError)
    {
        error = inError.GetText();
    }
    EXPECT_EQ(error, JuceVelmoraLib::LocalPresetComboboxBrowserControlled::kNotDiscrete);
}

TEST(LocalPresetMenuPicture, PlainCurrentAndDeletableEntries)
{
    PinTestFonts();
    auto menu = std::make_shared<JuceVelmoraLib::LocalPresetMenu>();
    menu->mFont = juce::Font(13.0f);
    menu->mTextColour = juce::Colour(0xFFDDDDDDu);
    menu->mHighlightTextColour = juce::Colour(0xFFFFFFFFu);
    menu->mHoverColour = juce::Colour(0xFF3060A0u);
    menu->mItemHeight = 18;
    JuceVelmoraLib::LocalPresetPopupItem entries[] = {
        {menu, "Default", false, false}, {menu, "Kick", true, true}, {menu, "Snare", true, false}};
    for (auto& entry : entries)
        entry.setSize(110, 18);
    const juce::Image picture = RenderPainting(110, 54,
                                               [&](juce::Graphics& ioGraphics)
                                               {
                                                   ioGraphics.fillAll(juce::Colour(0xFF202020u));
                                                   for (int i = 0; i < 3; ++i)
                                                   {
                                                       juce::Graphics::ScopedSaveState state(ioGraphics);
                                                       ioGraphics.setOrigin(0, 18 * i);
                                                       ioGraphics.reduceClipRegion(0, 0, 110, 18);
                                                       entries[i].paint(ioGraphics);
                                                   }
                                               });
    EXPECT_TRUE(MatchesReferencePicture(picture, "local-preset-menu-entries"));
}

} // namespace
} // namespace Velmora::Testing
