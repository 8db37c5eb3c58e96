// The toolbar's MIDI configuration menu: the name display, the menu's entries and the
// assignment notices, headless with a scripted menu.

#include "jucevelmoralib/tests/Midi/MidiAssignmentTestSupport.h"

#include "jucevelmoralib/src/Midi/AssignmentMenus.h"
#include "jucevelmoralib/src/Midi/VelmoraToolbarMidiConfig.h"
#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/dialogs/FileChooserSeam.h"
#include "jucevelmoralib/src/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

namespace Velmora {
namespace {

using JuceVelmoraLib::VelmoraToolbarMidiConfig;

class MidiToolbar : public ::testing::Test
{
protected:
    MidiToolbar() : mToolbar("toolbar", "prefmidi", &mManager, &mParams)
    {
        mLabel = new DeclarativeUI::SmartComponent("Toolbar_MidiConfig_ConfigName");
        mToolbar.AddSmartChild(mLabel);
        mToolbar.InitAfterBuild();
    }

    std::vector<std::string> Notices() const
    {
        std::vector<std::string> notices;
        for (const std::string& write : mParams.mWrites)
            if (write.rfind("data 4 ", 0) == 0)
                notices.push_back(write.substr(7));
        return notices;
    }

    Testing::RecordingMidiManager mManager;
    Testing::FakeParameterGenerator mParams;
    VelmoraToolbarMidiConfig mToolbar;
    DeclarativeUI::SmartComponent* mLabel = nullptr;
};

TEST_F(MidiToolbar, TheNameShowsAStarWhileModified)
{
    mToolbar.UpdateConfigNameDisplay();
    EXPECT_EQ(mLabel->GetText(), "Live");
    mManager.SetMIDICCAssigned(100, 7, 0, false, true);
    EXPECT_EQ(mLabel->GetText(), "Live*");
    // "Save Current Config" is offered for a modified user configuration and clears the mark.
    mToolbar.BuildMenu();
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kSaveItem);
    EXPECT_EQ(mLabel->GetText(), "Live");
}

TEST_F(MidiToolbar, EachAssignmentGetsANoticeAndTheClearingPassEndsWithAllOnes)
{
    mManager.UseAssignments({{74, 0, 100}, {7, 1, 101}});
    mToolbar.SendAssignmentNotices();
    std::vector<std::string> notices = Notices();
    ASSERT_EQ(notices.size(), 2u);
    // Identifier 100, CC 7 ... in cc-major order: CC 7 (channel 1) before CC 74 (channel 0).
    EXPECT_EQ(notices[0].size(), 48u) << "24 bytes";
    EXPECT_EQ(notices[0].substr(0, 24), "650000000700000001000000");
    EXPECT_EQ(notices[1].substr(0, 24), "640000004a00000000000000");

    mParams.mWrites.clear();
    mToolbar.ClearAssignmentNotices();
    notices = Notices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].substr(0, 24), "65000000ffffffffffffffff");
    EXPECT_EQ(notices[2].substr(0, 8), "ffffffff") << "the closing notice";
}

TEST_F(MidiToolbar, TheMenuListsOnlyTheKnownFactoryConfigurations)
{
    mManager.StoreMidiConfig({"Generic", true}, Testing::MakeConfig("Generic", true, {}), false);
    mManager.StoreMidiConfig({"Other", true}, Testing::MakeConfig("Other", true, {}), false);
    std::vector<std::string> texts;
    const juce::PopupMenu menu = mToolbar.BuildMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            texts.push_back((it.getItem().isEnabled ? "" : "!") + it.getItem().text.toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"MIDI Controller Configs", "Save Current Config As... ",
                                               "!Save Current Config", "Delete Current Config",
                                               "Set User Config As Default", "!Reset Factory Default Config",
                                               "Import Config", "Export Current Config", "Factory",
                                               "Generic (default)", "User", "Live"}));
}

} // namespace
} // namespace Velmora

namespace Velmora {
namespace {

// The toolbar with its shared popups, as the builder hands them over once the GUI is built.
class MidiToolbarWithPopups : public MidiToolbar
{
protected:
    MidiToolbarWithPopups()
    {
        mRoot.setBounds(0, 0, 400, 300);
        mRoot.AddSmartChild(mSavePopup = new DeclarativeUI::SmartComponent("MidiSavePopup"));
        mSavePopup->AddSmartChild(mNameEditor = new JuceVelmoraLib::TextBox("Save MidiConfig Name Editor", {}));
        mRoot.AddSmartChild(mPopup = new JuceVelmoraLib::MessagePopup("MessagePopup"));
        mPopup->AddSmartChild(new DeclarativeUI::SmartComponent("MessagePopup Title"));
        mPopup->AddSmartChild(new DeclarativeUI::SmartComponent("MessagePopup Message"));
        for (int i = 1; i <= 3; ++i)
            mPopup->AddSmartChild(new JuceVelmoraLib::IButton("MessagePopup Buttons " + std::to_string(i), nullptr, {}));
        mPopup->InitPopup();
        mShared.GetComponents()["MidiSavePopup"] = mSavePopup;
        mShared.GetComponents()["MessagePopup"] = mPopup;
        mToolbar.InitAfterAllGUILoaded(mShared);
        mPreviousChooser = JuceVelmoraLib::SetFileChooserRunner(
            [this](const JuceVelmoraLib::FileChooserRequest& inRequest, JuceVelmoraLib::FileChooserDone inDone)
            {
                mRequests.push_back(inRequest);
                inDone(mChoice);
            });
    }
    ~MidiToolbarWithPopups() override { JuceVelmoraLib::SetFileChooserRunner(std::move(mPreviousChooser)); }

    DeclarativeUI::SmartComponent mRoot{"root"};
    DeclarativeUI::SShared mShared{&mRoot, 0};
    DeclarativeUI::SmartComponent* mSavePopup = nullptr;
    JuceVelmoraLib::TextBox* mNameEditor = nullptr;
    JuceVelmoraLib::MessagePopup* mPopup = nullptr;
    Velmora::Testing::TempFolder mFolder{"midi-toolbar"};
    std::vector<JuceVelmoraLib::FileChooserRequest> mRequests;
    juce::Array<juce::File> mChoice;
    JuceVelmoraLib::FileChooserRunner mPreviousChooser;
};

TEST_F(MidiToolbarWithPopups, ExportReplacesTheFileWholeAndAFailureIsShown)
{
    mManager.UseAssignments({{74, 0, 100}});
    const juce::File target(juce::String((mFolder.Path() / "Stage.prefmidi").string()));
    ASSERT_TRUE(target.replaceWithText("old"));
    mChoice = {target};
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kExportItem);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].mPatterns, "*.prefmidi");
    EXPECT_TRUE(mRequests[0].mStart.getFileName() == "Live.prefmidi");
    const std::string text = target.loadFileAsString().toStdString();
    EXPECT_NE(text.find("name=\"Stage\""), std::string::npos) << "named after the file: " << text;
    EXPECT_NE(text.find("controller=\"74\""), std::string::npos);
    EXPECT_EQ(mPopup->mMessage->GetText(), "") << "no message";

    // A folder that does not exist: nothing written, and the user is told.
    mChoice = {juce::File(juce::String((mFolder.Path() / "missing" / "x.prefmidi").string()))};
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kExportItem);
    EXPECT_EQ(mPopup->mTitle->GetText(), "Error");
    EXPECT_NE(mPopup->mMessage->GetText().find("could not be written"), std::string::npos);
}

TEST_F(MidiToolbarWithPopups, SaveAsCutsTheNameAndSelectsTheCopy)
{
    mManager.UseAssignments({{74, 0, 100}});
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kSaveAsItem);
    EXPECT_EQ(mNameEditor->GetEditor().getText(), "Live") << "the current name is proposed";
    const std::string longName(200, 'n');
    mNameEditor->GetEditor().setText(juce::String(longName));
    mToolbar.SaveCurrentConfig_Ok();
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(), longName.substr(0, 127));
    EXPECT_TRUE(mManager.HasMidiConfig({longName.substr(0, 127), false}));
    EXPECT_EQ(mLabel->GetText(), longName.substr(0, 127));

    // An existing name asks before overwriting.
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kSaveAsItem);
    mNameEditor->GetEditor().setText("Live");
    mToolbar.SaveCurrentConfig_Ok();
    ASSERT_NE(mPopup->mMessage, nullptr);
    EXPECT_EQ(mPopup->mMessage->GetText(), "This config name is already in use. Overwrite ?");
}

} // namespace
} // namespace Velmora

#include "jucevelmoralib/tests/MessageLoopSupport.h"

namespace Velmora {
namespace {

TEST_F(MidiToolbarWithPopups, AModifiedConfigurationWarnsAndDiscardSwitchesAfterTheEvent)
{
    mManager.StoreMidiConfig({"Other", false}, Testing::MakeConfig("Other", false, {{7, 0, 101}}), false);
    mManager.SetMIDICCAssigned(100, 74, 0, false, true);
    ASSERT_TRUE(mManager.GetCurrentMidiConfig(false).mModified);
    mToolbar.BuildMenu();
    // The user entries come last: "Live", then "Other".
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kFirstConfigItem + 1);
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(), "Live") << "nothing switched yet";
    EXPECT_EQ(mPopup->mMessage->GetText(), "Unsaved changes on the current MIDI config will be lost. Would you like "
                                           "to save your current MIDI config?");
    ASSERT_TRUE(mPopup->mButtons[1].mCallback);
    mPopup->mButtons[1].mCallback();
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(), "Live") << "after the current event";
    Testing::RunPostedMessages();
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(), "Other");
    EXPECT_EQ(mLabel->GetText(), "Other");
}

} // namespace
} // namespace Velmora
