// The toolbar's export and import commands: proposed names and titles, the dialogs' answers, the
// popups they end on, and what an import loads.

#include "jucevelmoralib/src/presets/PresetBrowser/PresetExchangeCommands.h"

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"
#include "jucevelmoralib/src/core/Preset/PresetExchange.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "jucevelmoralib/tests/core/PluginManagerSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/PermissionOverride.h"
#include "basictools/testing/TempFolder.h"
#include "ziptool/tests/ZipArchiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace Velmora::JuceVelmoraLib {
namespace {

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

class RecordingLoader : public PresetLoader
{
public:
    using PresetLoader::PresetLoader;
    void RequestLoad(const PresetToLoadInfo& inInfo) override { mRequests.push_back(inInfo); }
    std::vector<PresetToLoadInfo> mRequests;
};

PresetData MakePreset(const std::string& inName, const std::string& inBank, int32_t inKey = 13)
{
    PresetData preset;
    preset.mId = PresetDataId(inName, inBank, 0);
    preset.mId.mInstrumentKey = inKey;
    return preset;
}

class ExchangeCommands : public Velmora::Testing::PopupFixture
{
protected:
    ExchangeCommands()
    {
        Build(Velmora::Testing::MessagePopupXml());
        mPopup = &Get<MessagePopup>("MessagePopup");
        mPopup->SetFlags(static_cast<uint8_t>(mPopup->GetFlags() | ATopLevelComponent::kCloseOnEscape |
                                              ATopLevelComponent::kCloseOnClick));
        Testing::PluginManagerWithBrowser made = Testing::MakePluginManagerWithBrowser(mFolder.Path());
        mManager = std::move(made.mManager);
        mBrowser = made.mBrowser;
        auto loader = std::make_unique<RecordingLoader>(*mManager);
        mLoader = loader.get();
        mManager->SetPresetLoader(std::move(loader));
        mManager->mCurrentPreset = MakePreset("Pad", "Mine");

        mCommands = std::make_unique<PresetExchangeCommands>(*mManager, mPopup);
        mCommands->mClock = [] { return juce::Time(2024, 0, 31, 9, 5); };
        mCommands->mLastFolder = juce::File(mFolder.Path().string());
        mCommands->mOnImportSuccessful = [this] { ++mImportSuccessful; };
        mPreviousRunner = SetFileChooserRunner(
            [this](const FileChooserRequest& inRequest, FileChooserDone inDone)
            {
                mRequests.push_back(inRequest);
                mTitlesWhileChoosing.push_back(Title());
                juce::Array<juce::File> files;
                for (const fs::path& path : mAnswer)
                    files.add(juce::File(path.string()));
                inDone(files);
            });
    }
    ~ExchangeCommands() override
    {
        SetFileChooserRunner(mPreviousRunner);
        mCommands.reset();
        mManager.reset();
    }

    std::string Message() const { return mPopup->mMessage->GetNormalDrawable().GetText(); }
    std::string Title() const { return mPopup->mTitle->GetNormalDrawable().GetText(); }
    fs::path Path(const std::string& inName) const { return mFolder.Path() / inName; }
    void Archive(const std::string& inName, const std::vector<PresetData>& inPresets)
    {
        ASSERT_TRUE(WritePresetsArchive(Path(inName), inPresets, {}).mOk);
    }

    Velmora::Testing::TempFolder mFolder{"exchangecommands"};
    MessagePopup* mPopup = nullptr;
    std::unique_ptr<PresetManager> mManager;
    RecordingLoader* mLoader = nullptr;
    PresetBrowserController* mBrowser = nullptr;
    std::unique_ptr<PresetExchangeCommands> mCommands;
    FileChooserRunner mPreviousRunner;
    std::vector<FileChooserRequest> mRequests;
    // The popup's title while each chooser was open.
    std::vector<std::string> mTitlesWhileChoosing;
    std::vector<fs::path> mAnswer;
    int mImportSuccessful = 0;
};

TEST_F(ExchangeCommands, ProposedNamesAndTitlesFollowTheCurrentPreset)
{
    const std::string stamp = "_Preset_Pad_20240131_09h05";
    const std::string tessary = GetInstrumentNameFromKey(13, false);
    const auto withChildren =
        [](int32_t inKey, int32_t inMode, int32_t inPart1, int32_t inPart2, std::vector<int32_t> inChildren)
    {
        PresetData preset = MakePreset("Pad", "Mine", inKey);
        preset.mId.mMode = inMode;
        preset.mId.SetInstrumentPart1(inPart1);
        preset.mId.SetInstrumentPart2(inPart2);
        for (int32_t child : inChildren)
            preset.mChildren.push_back(MakePreset("Part", "Mine", child).mId);
        return preset;
    };
    const struct
    {
        PresetData mPreset;
        std::string mName;
    } cases[] = {
        {MakePreset("Pad", "Mine"), tessary + stamp},
        {MakePreset("Pad", "Mine", 105), stamp},
        {withChildren(60, 0, 0, 0, {13, 7}), tessary + stamp},
        {withChildren(60, 0, 0, 0, {0, 13}), tessary + stamp},
        {withChildren(60, 0, 0, 0, {13}), GetInstrumentNameFromKey(0, false) + stamp},
        {withChildren(50, 0, 0, 13, {}), tessary + stamp},
        {withChildren(60, 1, 13, 7, {}), GetInstrumentNameFromKey(60, false) + stamp},
    };
    for (const auto& testCase : cases)
    {
        mManager->mCurrentPreset = testCase.mPreset;
        EXPECT_EQ(mCommands->GetDefaultPresetFileName(), testCase.mName) << testCase.mPreset.mId.mInstrumentKey;
    }

    mManager->mCurrentPreset = MakePreset("Pad", "Mine");
    EXPECT_EQ(mCommands->GetPresetDialogTitle(), "Export Preset User/Mine/Pad");
    EXPECT_EQ(mCommands->GetBankDialogTitle("Shipped"), "Export Bank User/Shipped");
    EXPECT_EQ(mCommands->GetDefaultBankFileName("Mine"),
              GetInstrumentNameFromKey(13, true) + "_Bank_Mine_20240131_09h05");
    mManager->mCurrentPresetId.mFactory = true;
    EXPECT_EQ(mCommands->GetPresetDialogTitle(), "Export Preset Factory/Mine/Pad");
    EXPECT_EQ(mCommands->GetBankDialogTitle("Mine"), "Export Bank Factory/Mine") << "the current preset's flag";
    EXPECT_EQ(mCommands->GetImportPatterns("*.a;*.b"), "*.zplst;*.a;*.b;") << "no converter, no *.syx";
}

TEST_F(ExchangeCommands, ExportingThePresetWritesTheChosenArchiveAndClosesTheWaitingPopup)
{
    fs::create_directories(Path("out"));
    mAnswer = {Path("out") / "mine.zip"};
    mCommands->ExportPreset();
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].mTitle, "Export Preset User/Mine/Pad");
    EXPECT_EQ(mTitlesWhileChoosing[0], "Export Preset");
    EXPECT_EQ(mRequests[0].mStart.getFileName().toStdString(), mCommands->GetDefaultPresetFileName());
    EXPECT_TRUE(mRequests[0].mFlags & juce::FileBrowserComponent::warnAboutOverwriting);
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(mCommands->mLastFolder.getFullPathName().toStdString(), Path("out").string());

    std::vector<PresetData> read;
    std::vector<PresetDataId> failed;
    ASSERT_TRUE(ReadPresetsArchive(Path("out") / "mine.zip", read, failed, {}));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].mId.mName, "Pad");

    // Cancelled: the popup closes and the folder stays.
    mAnswer.clear();
    mCommands->mLastFolder = juce::File(mFolder.Path().string());
    mCommands->ExportPreset();
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(mCommands->mLastFolder.getFullPathName().toStdString(), mFolder.Path().string());
}

// With an archive extension configured, both save dialogs list those archives and propose a name
// that carries the extension, so that the file the dialog writes is one the import's filter shows;
// the chosen path is written as chosen.
TEST_F(ExchangeCommands, TheSaveDialogsProposeANameWithTheArchiveExtension)
{
    mBrowser->mImportExtension1 = "tspreset";
    mBrowser->UpdateImportFilePattern();
    fs::create_directories(Path("out"));
    mAnswer = {Path("out") / "typed"};
    mCommands->ExportPreset();
    mCommands->ExportBank("Mine");
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[0].mStart.getFileName().toStdString(), mCommands->GetDefaultPresetFileName() + ".tspreset");
    EXPECT_EQ(mRequests[1].mStart.getFileName().toStdString(), mCommands->GetDefaultBankFileName("Mine") + ".tspreset");
    for (const FileChooserRequest& request : mRequests)
        EXPECT_EQ(request.mPatterns, "*.tspreset");
    EXPECT_TRUE(fs::exists(Path("out") / "typed")) << "a typed name is kept as typed";
}

// Where the archive cannot be written (a folder gone since the dialog, one the user may not write),
// the error popup says why and nothing is left there; an archive already at the chosen name (the
// dialog has asked) is replaced whole. The dialogs start in the chosen folder from then on.
TEST_F(ExchangeCommands, AnExportWhereNoArchiveCanBeWrittenSaysWhyAndLeavesNothing)
{
    fs::create_directories(Path("locked"));
    fs::create_directories(Path("taken"));
    std::ofstream(Path("taken") / "bank.zip") << "an older archive";
    // Anyone may pass through the test's folder; "locked" is read-only to everyone but root, whose
    // override of the rights the export runs without.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(mFolder.Path(), readOnly | fs::perms::owner_write);
    fs::permissions(Path("locked"), readOnly);
    const struct
    {
        fs::path mTarget;
        bool mAsUser;
        bool mWritten;
    } cases[] = {
        {Path("gone") / "bank.zip", false, false},
        {Path("locked") / "bank.zip", true, false},
        {Path("taken") / "bank.zip", false, true},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mTarget.string());
        mAnswer = {testCase.mTarget};
        if (testCase.mAsUser)
        {
            const Velmora::Testing::ScopedUserFileRights user;
            mCommands->ExportPreset();
        }
        else
            mCommands->ExportPreset();
        EXPECT_EQ(mCommands->mLastFolder.getFullPathName().toStdString(), testCase.mTarget.parent_path().string());
        std::vector<PresetData> read;
        std::vector<PresetDataId> failed;
        if (testCase.mWritten)
        {
            EXPECT_FALSE(mPopup->isVisible());
            ASSERT_TRUE(ReadPresetsArchive(testCase.mTarget, read, failed, {}));
            ASSERT_EQ(read.size(), 1u);
            EXPECT_EQ(read[0].mId.mName, "Pad");
            continue;
        }
        ASSERT_TRUE(mPopup->isVisible());
        EXPECT_EQ(Title(), "Error");
        EXPECT_FALSE(Message().empty());
        EXPECT_NE(Message(), "An error occured while exporting the preset(s).") << "the export's own reason";
        std::error_code error;
        EXPECT_TRUE(fs::is_empty(testCase.mTarget.parent_path(), error) || error) << "nothing left beside it";
        Click(*mPopup->mButtons[0].mButton);
        EXPECT_FALSE(mPopup->isVisible());
    }
    EXPECT_FALSE(fs::exists(Path("gone")));
    fs::permissions(Path("locked"), fs::perms::owner_all);
}

TEST_F(ExchangeCommands, ABankWithoutPresetsEndsInTheExportsReason)
{
    mAnswer = {Path("empty.zip")};
    mCommands->ExportBank("Nothing");
    EXPECT_EQ(mRequests.at(0).mTitle, "Export Bank User/Nothing");
    ASSERT_TRUE(mPopup->isVisible());
    EXPECT_EQ(Title(), "Error");
    EXPECT_EQ(Message(), "Cannot export an empty preset list");
    EXPECT_FALSE(fs::exists(Path("empty.zip")));
}

// Each outcome ends on its popup; from the import's start on, neither Escape nor a click beside the
// popup closes it.
TEST_F(ExchangeCommands, ImportOutcomesEndOnTheirPopupsAndLeaveTheDismissSwitchesOff)
{
    mBrowser->mImportExtension2 = "bak";
    Archive("current.zip", {MakePreset("Warm", "Imported")});
    Archive("other.zip", {MakePreset("Cold", "Imported", 7)});
    Archive("two.zip", {MakePreset("One", "Imported"), MakePreset("Two", "Imported")});
    std::ofstream(Path("dump.SYX")) << "F0 F7";
    std::ofstream(Path(".syx")) << "F0 F7";
    Archive("dump.syx2", {MakePreset("Late", "Imported"), MakePreset("Later", "Imported")});
    std::ofstream(Path("backup.bak")) << "backup";
    std::ofstream(Path("list.zplst")) << "playlist";
    std::ofstream(Path("broken.zip")) << "no archive";
    const std::string good = WritePresetArchive(MakePreset("Evil", "Imported"));
    std::ofstream(Path("climbing.zip"), std::ios::binary)
        << ZipTool::Testing::MakeRawZip({ZipTool::Testing::RawEntry("../../escaped/Evil", good)});
    const std::string error = "An error occured while importing ";

    const struct
    {
        const char* mFile;
        const char* mTitle;
        std::string mMessage;
        size_t mLoads;
        int mSuccessfulAfterOk;
    } cases[] = {
        {"current.zip", "Info", "Presets imported successfully.", 1, 1},
        {"other.zip", "Info", "Presets imported successfully.\nIt was not loaded: it belongs to another instrument.", 0,
         1},
        {"two.zip", "Info", "Presets imported successfully.", 0, 1},
        {"dump.SYX", "Error", "The Sysex file could not be converted.", 0, 0},
        {".syx", "Error", "The Sysex file could not be converted.", 0, 0},
        {"dump.syx2", "Info", "Presets imported successfully.", 0, 1},
        {"backup.bak", "Error", error + Path("backup.bak").string(), 0, 0},
        {"list.zplst", "Error", error + Path("list.zplst").string(), 0, 0},
        {"broken.zip", "Error", error + Path("broken.zip").string(), 0, 0},
        {"climbing.zip", "Error", error + Path("climbing.zip").string(), 0, 0},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.mFile);
        mLoader->mRequests.clear();
        mImportSuccessful = 0;
        mAnswer = {Path(testCase.mFile)};
        mCommands->Import("*.zip");
        EXPECT_EQ(mTitlesWhileChoosing.back(), "Info") << "the waiting popup's kind";
        ASSERT_TRUE(mPopup->isVisible());
        EXPECT_EQ(Title(), testCase.mTitle);
        EXPECT_EQ(Message(), testCase.mMessage);
        EXPECT_EQ(mLoader->mRequests.size(), testCase.mLoads);
        EXPECT_FALSE(mPopup->HasFlag(ATopLevelComponent::kCloseOnEscape));
        EXPECT_FALSE(mPopup->HasFlag(ATopLevelComponent::kCloseOnClick));
        Click(*mPopup->mButtons[0].mButton);
        EXPECT_EQ(mImportSuccessful, testCase.mSuccessfulAfterOk);
    }
    EXPECT_EQ(mRequests.back().mTitle, "Import");
    EXPECT_EQ(mRequests.back().mPatterns, "*.zplst;*.zip;");
    EXPECT_FALSE(fs::exists(mFolder.Path().parent_path() / "escaped"));

    // A playlist that does not import is logged where the import tells of it, under its name.
    {
        const Velmora::Testing::LogCapture log;
        mAnswer = {Path("list.zplst")};
        mCommands->Import("*.zip");
        const std::vector<std::string> messages = log.Messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                                [&](const std::string& inMessage)
                                {
                                    return inMessage.starts_with("PresetExchangeCommands.cpp:") &&
                                           inMessage.ends_with(" [Import] " + error + Path("list.zplst").string());
                                }))
            << testing::PrintToString(messages);
    }

    // The one load asked for: the imported preset's user file, for the current instrument.
    mAnswer = {Path("current.zip")};
    mLoader->mRequests.clear();
    mCommands->Import("*.zip");
    ASSERT_EQ(mLoader->mRequests.size(), 1u);
    PresetDataId warm("Warm", "Imported", 0);
    warm.mInstrumentKey = 13;
    EXPECT_EQ(mLoader->mRequests[0].mPresetPath, mBrowser->GetPresetFilePath(warm));
    EXPECT_EQ(mLoader->mRequests[0].mInstrumentKey, 13u);
    EXPECT_TRUE(fs::exists(mLoader->mRequests[0].mPresetPath));
    EXPECT_TRUE(mBrowser->mBanksFilter.IsItemActive("Imported", false)) << "the bank filter shows the imported bank";

    // Cancelled: the waiting popup closes; the switches stay off.
    mAnswer.clear();
    mCommands->Import("*.zip");
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_FALSE(mPopup->HasFlag(ATopLevelComponent::kCloseOnEscape));
}

// A preset whose user file cannot be written (its bank's folder is taken by a file) ends the import
// in error, not told of as imported, and is not loaded.
TEST_F(ExchangeCommands, AnImportedPresetThatCannotBeSavedIsNamedInError)
{
    Archive("blocked.zip", {MakePreset("Warm", "Blocked")});
    PresetDataId warm("Warm", "Blocked", 0);
    warm.mInstrumentKey = 13;
    const fs::path bank = fs::path(mBrowser->GetPresetFilePath(warm)).parent_path();
    fs::create_directories(bank.parent_path());
    std::ofstream(bank) << "not a folder";

    mAnswer = {Path("blocked.zip")};
    mCommands->Import("*.zip");
    ASSERT_TRUE(mPopup->isVisible());
    EXPECT_EQ(Title(), "Error");
    EXPECT_EQ(Message(),
              "An error occured while importing " + Path("blocked.zip").string() + ". List of preset in error :");
    EXPECT_TRUE(mLoader->mRequests.empty()) << "nothing to load";
    Click(*mPopup->mButtons[0].mButton);
    EXPECT_TRUE(mBrowser->FindPresetFilePath(warm, false).empty());
}

TEST_F(ExchangeCommands, AFailedFileKeepsItsPopupAfterLaterFilesSucceed)
{
    mManager->SetSoundDesignMode(true);
    Archive("good.zip", {MakePreset("Warm", "Imported")});
    std::ofstream(Path("bad.zip")) << "no archive";
    mAnswer = {Path("bad.zip"), Path("good.zip")};
    mCommands->Import("*.zip");
    EXPECT_TRUE(mRequests.back().mFlags & juce::FileBrowserComponent::canSelectMultipleItems);
    EXPECT_EQ(Message(), "An error occured while importing " + Path("bad.zip").string());
    EXPECT_EQ(mLoader->mRequests.size(), 1u) << "the good file is still imported";
    EXPECT_NE(mLoader->mRequests[0].mPresetPath.find("/Factory/Imported/"), std::string::npos)
        << "the sound designer imports into factory banks";
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
