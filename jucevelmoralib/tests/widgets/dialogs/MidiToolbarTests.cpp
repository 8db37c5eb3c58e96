// The toolbar's MIDI configuration menu: the name display, the menu's entries and the
// assignment notices, headless with a scripted menu.

#include "jucevelmoralib/tests/widgets/MidiAssignmentTestSupport.h"

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/Midi/VelmoraToolbarMidiConfig.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/testing/FailingReads.h"
#include "basictools/testing/LogCapture.h"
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
        auto labelOwned = std::make_unique<DeclarativeUI::SmartComponent>("Toolbar_MidiConfig_ConfigName");
        mLabel = labelOwned.get();
        mToolbar.AddSmartChild(std::move(labelOwned));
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

// A click the toolbar has no reaction for is reported as a failed condition with its position.
TEST_F(MidiToolbar, AClickFromAnUnknownComponentIsReportedAsAFailedCondition)
{
    DeclarativeUI::SmartComponent stranger("Stranger");
    stranger.setBounds(0, 0, 20, 20);
    Testing::LogCapture log;
    mToolbar.onSmartComponentClicked(&stranger, Testing::MakeMouseEvent(stranger, {5.0f, 5.0f}, {}, {5.0f, 5.0f}));
    EXPECT_TRUE(log.Contains("Condition failed  => false\nin file : VelmoraToolbarMidiConfig.cpp:"));
    EXPECT_TRUE(log.Contains("[onSmartComponentClicked] No widgets contains the event"));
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
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "MIDI Controller Configs", "Save Current Config As... ", "!Save Current Config",
                         "Delete Current Config", "Set User Config As Default", "!Reset Factory Default Config",
                         "Import Config", "Export Current Config", "Factory", "Generic (default)", "User", "Live"}));
}

} // namespace
} // namespace Velmora

namespace Velmora {
namespace {

// Writes reach the view at once, as the editor's controllers tell the widget they belong to.
class NotifyingParameters : public Testing::FakeParameterGenerator
{
public:
    std::unique_ptr<DeclarativeUI::IParameterController> CreateParameterController(
        uint32_t inParamId, uint32_t, DeclarativeUI::ISmartComponentListener*) override
    {
        return std::make_unique<Controller>(inParamId, *this);
    }
    DeclarativeUI::IViewControlled* mView = nullptr;

private:
    class Controller : public Testing::FakeParameterController
    {
    public:
        Controller(uint32_t inId, NotifyingParameters& ioOwner)
            : FakeParameterController(inId, ioOwner), mNotifier(ioOwner)
        {
        }
        // Outside learn mode a press is the widget's own.
        bool SelectForMidiLearn(bool, bool) override { return false; }
        void SetValue(bool inNotify, float inValue) override
        {
            FakeParameterController::SetValue(inNotify, inValue);
            if (inNotify && mNotifier.mView != nullptr)
                mNotifier.mView->OnParamChanged(GetId());
        }

    private:
        NotifyingParameters& mNotifier;
    };
};

// The toolbar with its shared popups and the controller selector, as the builder hands them over
// once the GUI is built.
class MidiToolbarWithPopups : public MidiToolbar
{
protected:
    MidiToolbarWithPopups()
    {
        std::vector<std::string> controllers;
        for (int i = 0; i < 16; ++i)
            controllers.emplace_back(JuceVelmoraLib::MidiConfigManager::GetMidiControllerName(i));
        mSelectorParams.mStoreWrites = true;
        mSelectorParams.mParams[7] = Testing::FakeParameter("Controller", controllers);
        mSelector = mRoot.AddSmartChild(
            std::make_unique<JuceVelmoraLib::Combobox>("Midi_Settings_Select_MidiController", &mSelectorParams, 7));
        mSelectorParams.mView = mSelector;
        mSelector->setBounds(0, 0, 100, 20);
        mShared.GetComponents()["Midi_Settings_Select_MidiController"] = mSelector;
        mPreviousShower = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                ++mShownLists;
                mPendingPick = std::move(inDone);
            });
        mRoot.setBounds(0, 0, 400, 300);
        mSavePopup = mRoot.AddSmartChild(std::make_unique<DeclarativeUI::SmartComponent>("MidiSavePopup"));
        mNameEditor = mSavePopup->AddSmartChild(std::make_unique<JuceVelmoraLib::TextBox>(
            "Save MidiConfig Name Editor", JuceVelmoraLib::TextBox::STextBoxAttribute{}));
        mPopup = mRoot.AddSmartChild(std::make_unique<JuceVelmoraLib::MessagePopup>("MessagePopup"));
        mPopup->AddSmartChild(std::make_unique<DeclarativeUI::SmartComponent>("MessagePopup Title"));
        mPopup->AddSmartChild(std::make_unique<DeclarativeUI::SmartComponent>("MessagePopup Message"));
        for (int i = 1; i <= 3; ++i)
            mPopup->AddSmartChild(std::make_unique<JuceVelmoraLib::IButton>("MessagePopup Buttons " + std::to_string(i),
                                                                            nullptr, std::vector<uint32_t>{}));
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
    ~MidiToolbarWithPopups() override
    {
        JuceVelmoraLib::SetFileChooserRunner(std::move(mPreviousChooser));
        JuceVelmoraLib::SetMenuPickRunner(std::move(mPreviousShower));
    }

    // Before the root, which owns the selector and its controllers.
    NotifyingParameters mSelectorParams;
    DeclarativeUI::SmartComponent mRoot{"root"};
    DeclarativeUI::SShared mShared{&mRoot, 0};
    DeclarativeUI::SmartComponent* mSavePopup = nullptr;
    JuceVelmoraLib::TextBox* mNameEditor = nullptr;
    JuceVelmoraLib::MessagePopup* mPopup = nullptr;
    Velmora::Testing::TempFolder mFolder{"midi-toolbar"};
    std::vector<JuceVelmoraLib::FileChooserRequest> mRequests;
    juce::Array<juce::File> mChoice;
    JuceVelmoraLib::FileChooserRunner mPreviousChooser;
    JuceVelmoraLib::Combobox* mSelector = nullptr;
    JuceVelmoraLib::MenuPickRunner mPreviousShower;
    int mShownLists = 0;
    std::function<void(int)> mPendingPick;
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

// A save the user's file refuses (its read failed a moment ago) keeps the name's "*": nothing of
// the configuration is on disk. Once the file reads again, saving clears it.
TEST_F(MidiToolbarWithPopups, ASaveThatDidNotReachTheFileKeepsTheMark)
{
    Testing::LogCapture log;
    const std::filesystem::path path = JuceVelmoraLib::MidiConfigManager::GetUserMidiConfigsPath();
    std::filesystem::create_directories(path.parent_path());
    const std::string kept = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode version=\"2\">\n"
                             "\t<midiconfig name=\"Kept\" factory=\"0\"/>\n</rootnode>\n";
    const juce::File file(juce::String(path.string()));
    ASSERT_TRUE(file.replaceWithData(kept.data(), kept.size()));
    mManager.SetMIDICCAssigned(100, 7, 0, false, true);
    ASSERT_EQ(mLabel->GetText(), "Live*");

    for (const bool saveAs : {false, true})
    {
        SCOPED_TRACE(saveAs ? "Save Current Config As..." : "Save Current Config");
        {
            Velmora::Testing::FailingReads failing(path.string());
            if (saveAs)
            {
                mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kSaveAsItem);
                mNameEditor->GetEditor().setText("Live");
                mToolbar.SaveCurrentConfig_Ok();
                ASSERT_TRUE(mPopup->mButtons[0].mCallback);
                mPopup->mButtons[0].mCallback(); // "Overwrite"
            }
            else
                mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kSaveItem);
        }
        EXPECT_EQ(mLabel->GetText(), "Live*");
        EXPECT_EQ(file.loadFileAsString().toStdString(), kept);
    }

    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kSaveItem);
    EXPECT_EQ(mLabel->GetText(), "Live");
    const std::string text = file.loadFileAsString().toStdString();
    EXPECT_NE(text.find("name=\"Kept\""), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"Live\""), std::string::npos) << text;
    std::filesystem::remove(path);
}

// "Import Config" re-reads the user's file for what other instances saved; the file names its own
// default configuration, which must not replace the one the user works on: a cancelled import leaves
// "Live" shown and in force, and an import clears Live's overlays before it sends the new ones.
TEST_F(MidiToolbarWithPopups, TheReReadBeforeAnImportKeepsTheCurrentConfiguration)
{
    Testing::LogCapture log;
    const std::filesystem::path path = JuceVelmoraLib::MidiConfigManager::GetUserMidiConfigsPath();
    std::filesystem::create_directories(path.parent_path());
    const std::string user = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode version=\"2\">\n"
                             "\t<defaultmidiconfig deprecated=\"1\" name=\"Studio\" factory=\"0\"/>\n"
                             "\t<midiconfig name=\"Studio\" factory=\"0\">\n"
                             "\t\t<assignment controller=\"20\" paramid=\"102\" channel=\"0\"/>\n"
                             "\t</midiconfig>\n</rootnode>\n";
    ASSERT_TRUE(juce::File(juce::String(path.string())).replaceWithData(user.data(), user.size()));
    const juce::File imported(juce::String((mFolder.Path() / "Solo.prefmidi").string()));
    const std::string solo = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                             "\t<midiconfig name=\"Solo\" factory=\"0\">\n"
                             "\t\t<assignment controller=\"30\" paramid=\"103\" channel=\"0\"/>\n"
                             "\t</midiconfig>\n</rootnode>\n";
    ASSERT_TRUE(imported.replaceWithData(solo.data(), solo.size()));
    mManager.UseAssignments({{74, 0, 100}});
    mToolbar.UpdateConfigNameDisplay();

    mChoice = {};
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kImportItem);
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(), "Live");
    EXPECT_EQ(mLabel->GetText(), "Live");
    EXPECT_EQ(mManager.FindAssignmentByCC(74, 0, false).mParamId, 100u);
    EXPECT_FALSE(mManager.FindAssignmentByCC(20, 0, false).mFound);
    EXPECT_TRUE(mManager.HasMidiConfig({"Studio", false})) << "what the file holds is listed";

    mParams.mWrites.clear();
    mChoice = {imported};
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kImportItem);
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(), "Solo");
    const std::vector<std::string> notices = Notices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].substr(0, 24), "64000000ffffffffffffffff") << "Live's CC 74 overlay is cleared";
    EXPECT_EQ(notices[1].substr(0, 8), "ffffffff") << "the closing notice";
    EXPECT_EQ(notices[2].substr(0, 24), "670000001e00000000000000") << "Solo's CC 30";
    std::filesystem::remove(path);
}

// Another instance may have saved configurations since this one read the user's file: setting or
// resetting the controller's default and deleting a configuration read the file again before they
// write it, as "Save Current Config As..." does, so what the other instance saved stays.
TEST_F(MidiToolbarWithPopups, DefaultsAndDeletionKeepWhatAnotherInstanceSaved)
{
    Testing::LogCapture log;
    const std::filesystem::path path = JuceVelmoraLib::MidiConfigManager::GetUserMidiConfigsPath();
    std::filesystem::create_directories(path.parent_path());
    const juce::File file(juce::String(path.string()));
    auto saveElsewhere = [&](const std::vector<std::string>& inNames)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode version=\"2\">\n";
        for (const std::string& name : inNames)
            text += "\t<midiconfig name=\"" + name + "\" factory=\"0\"/>\n";
        text += "</rootnode>\n";
        ASSERT_TRUE(file.replaceWithData(text.data(), text.size()));
    };
    auto saved = [&](const std::string& inName)
    { return file.loadFileAsString().toStdString().find("name=\"" + inName + "\"") != std::string::npos; };

    saveElsewhere({"Live", "Solo"});
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kSetDefaultItem);
    EXPECT_TRUE(saved("Solo")) << file.loadFileAsString();
    EXPECT_EQ(mManager.GetUserDefaultConfigName(0), "Live");
    EXPECT_NE(file.loadFileAsString().toStdString().find("config=\"Live\""), std::string::npos);

    saveElsewhere({"Live", "Solo", "Stage"});
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kResetDefaultItem);
    EXPECT_TRUE(saved("Stage")) << file.loadFileAsString();
    EXPECT_EQ(mManager.GetUserDefaultConfigName(0), "");

    saveElsewhere({"Live", "Solo", "Stage", "Club"});
    mToolbar.ApplyMenuItem(VelmoraToolbarMidiConfig::kDeleteItem);
    ASSERT_TRUE(mPopup->mButtons[0].mCallback);
    mPopup->mButtons[0].mCallback(); // "Ok"
    EXPECT_FALSE(saved("Live")) << file.loadFileAsString();
    for (const std::string& name : {"Solo", "Stage", "Club"})
        EXPECT_TRUE(saved(name)) << name << " " << file.loadFileAsString();
    std::filesystem::remove(path);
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

namespace Velmora {
namespace {

// The selector opens its list only through the toolbar: at once, or as the continuation of the
// unsaved-changes warning; a pick selects the default configuration of the controller now shown.
TEST_F(MidiToolbarWithPopups, TheControllerSelectorWarnsFirstWhileModifiedAndAPickSelectsItsDefault)
{
    const std::string second(JuceVelmoraLib::MidiConfigManager::GetMidiControllerName(5));
    mManager.StoreMidiConfig({"Other", false}, Testing::MakeConfig("Other", false, {}), false);
    mManager.StoreMidiConfig({"Generic", true}, Testing::MakeConfig("Generic", true, {}), false);
    mManager.SetUserDefaultConfigName(5, "Other");
    const auto press = [this] { mSelector->mouseDown(Testing::MakeMouseEvent(*mSelector, {5.0f, 5.0f})); };

    press();
    ASSERT_EQ(mShownLists, 1) << "the toolbar's list only";
    mPendingPick(0);
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(), "Live") << "a dismissed list changes nothing";
    press();
    ASSERT_EQ(mShownLists, 2);
    mPendingPick(2); // the known controllers lead: table entry 0, then entry 5
    EXPECT_EQ(mSelector->GetNormalDrawable().GetText(), second);
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(), "Other") << "the controller's user default";

    mManager.SetMIDICCAssigned(100, 74, 0, false, true);
    ASSERT_TRUE(mManager.GetCurrentMidiConfig(false).mModified);
    press();
    EXPECT_EQ(mShownLists, 2) << "the warning comes first";
    EXPECT_EQ(mPopup->mMessage->GetText(), "Unsaved changes on the current MIDI config will be lost. Would you like "
                                           "to save your current MIDI config?");
    ASSERT_TRUE(mPopup->mButtons[1].mCallback);
    mPopup->mButtons[1].mCallback();
    EXPECT_EQ(mShownLists, 2) << "after the current event";
    Testing::RunPostedMessages();
    ASSERT_EQ(mShownLists, 3);
    mPendingPick(1);
    EXPECT_EQ(mSelector->GetNormalDrawable().GetText(), "Generic MIDI Controller");
    EXPECT_EQ(mManager.GetCurrentMidiConfigName(), "Generic") << "the family's factory default";
    EXPECT_TRUE(mManager.GetCurrentMidiConfig(false).mFactory);
}

} // namespace
} // namespace Velmora
