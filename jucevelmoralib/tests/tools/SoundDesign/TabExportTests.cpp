#include "jucevelmoralib/tests/core/SoundDesignTestSupport.h"

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerWindow.h"
#include "jucevelmoralib/src/tools/SoundDesign/TabExport.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include "basictools/xml_tools.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;
using Velmora::JuceVelmoraLib::Testing::SoundDesignLibrary;
namespace fs = std::filesystem;

namespace {

using Status = std::pair<std::string, int>;
constexpr const char* kFolderPreference = "SoundDesign_export_folder_path";

class ResultListView : public Testing::FakeBrowserView
{
public:
    bool HasResultList() const override { return true; }
};

// The tab over the library's controller, with its dialogs, menus and jobs scripted: a dialog or menu
// waits until the test answers it, and jobs are recorded until the test runs them.
class ExportTab : public SoundDesignLibrary
{
protected:
    ExportTab()
    {
        mManager.mStringPrefs[kFolderPreference] = Exports().string();
        mPreviousChooser = SetFileChooserRunner(
            [this](const FileChooserRequest& inRequest, FileChooserDone inDone)
            {
                mRequests.push_back(inRequest);
                mChooser = std::move(inDone);
            });
        mPreviousMenu = SetMenuPickRunner(
            [this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions, MenuPickDone inDone)
            {
                mMenuItems.clear();
                for (juce::PopupMenu::MenuItemIterator item(inMenu); item.next();)
                    mMenuItems.emplace_back(item.getItem().itemID, item.getItem().text.toStdString());
                mMenuTarget = inOptions.getTargetComponent();
                mMenu = std::move(inDone);
            });
    }

    ~ExportTab() override
    {
        mTab.reset();
        SetFileChooserRunner(mPreviousChooser);
        SetMenuPickRunner(mPreviousMenu);
    }

    fs::path Exports() const { return mFolder / "exports"; }

    TabExport& MakeTab(SoundDesignerModeController* inController = nullptr)
    {
        mTab = std::make_unique<TabExport>(inController != nullptr ? *inController : Controller());
        mTab->mRunTask = [this](std::function<void()> inTask) { mTasks.push_back(std::move(inTask)); };
        mTab->setSize(1200, 800);
        return *mTab;
    }

    static void Click(juce::Button& ioButton)
    {
        ioButton.triggerClick();
        Velmora::Testing::RunPostedMessages();
    }

    // Answers the open dialog: a path, or none for a cancel.
    void Answer(const std::optional<std::string>& inPath)
    {
        ASSERT_TRUE(mChooser) << "no dialog is open";
        FileChooserDone done = std::move(mChooser);
        mChooser = nullptr;
        juce::Array<juce::File> files;
        if (inPath)
            files.add(juce::File(juce::String(*inPath)));
        done(files);
    }

    void AnswerMenu(int inResult)
    {
        ASSERT_TRUE(mMenu) << "no menu is open";
        MenuPickDone done = std::move(mMenu);
        mMenu = nullptr;
        done(inResult);
    }

    void RunTasks()
    {
        std::vector<std::function<void()>> tasks = std::move(mTasks);
        mTasks.clear();
        for (const auto& task : tasks)
            task();
    }

    std::unique_ptr<TabExport> mTab;
    std::vector<std::function<void()>> mTasks;
    std::vector<FileChooserRequest> mRequests;
    FileChooserDone mChooser;
    std::vector<std::pair<int, std::string>> mMenuItems;
    juce::Component* mMenuTarget = nullptr;
    MenuPickDone mMenu;
    FileChooserRunner mPreviousChooser;
    MenuPickRunner mPreviousMenu;
};

constexpr int kOpenFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int kFolderFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
constexpr int kSaveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                           juce::FileBrowserComponent::warnAboutOverwriting;

} // namespace

TEST_F(ExportTab, ControlsSitOnTheGridAndTheTwoPackExportsStayHidden)
{
    TabExport& tab = MakeTab();
    // W 1200, H 800: c = 50, d = 200.
    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] = {
        {&tab.mExportFolderLabel, {0, 0, 600, 25}},        {&tab.mSelectFolderButton, {600, 0, 600, 25}},
        {&tab.mExportYamlButton, {0, 50, 200, 50}},        {&tab.mExportInAppButton, {200, 50, 200, 50}},
        {&tab.mExportCsvButton, {400, 50, 200, 50}},       {&tab.mExportCommentsButton, {600, 50, 200, 50}},
        {&tab.mExportArtistsButton, {800, 50, 200, 50}},   {&tab.mSpellIssuesButton, {1000, 50, 200, 50}},
        {&tab.mImportDefaultButton, {0, 150, 200, 50}},    {&tab.mImportFactoryButton, {200, 150, 200, 50}},
        {&tab.mImportCommentsButton, {600, 150, 200, 50}}, {&tab.mSelectionLabel, {0, 213, 600, 25}},
        {&tab.mExportParametersButton, {0, 250, 200, 50}}, {&tab.mExportDifferencesButton, {200, 250, 200, 50}},
    };
    for (const auto& [control, bounds] : layout)
    {
        EXPECT_EQ(control->getBounds(), bounds) << control->getName() << " " << control->getTitle();
        EXPECT_EQ(control->getParentComponent(), &tab);
        const bool hidden = control == &tab.mExportYamlButton || control == &tab.mExportInAppButton;
        EXPECT_EQ(control->isVisible(), !hidden) << control->getBounds().toString();
        if (auto* button = dynamic_cast<juce::TextButton*>(control))
        {
            EXPECT_EQ(button->findColour(juce::TextButton::buttonColourId), juce::Colour(0xFF47464D));
            EXPECT_EQ(button->findColour(juce::TextButton::textColourOffId), juce::Colours::white);
            EXPECT_EQ(&button->getLookAndFeel(), &tab.mLookAndFeel);
        }
    }
    EXPECT_EQ(tab.mSelectionLabel.getText(), "Actions on presets selected in the result list:");
    EXPECT_EQ(tab.mExportFolderLabel.getJustificationType(), juce::Justification(36));
    EXPECT_EQ(tab.mExportFolderLabel.getText().toStdString(), "Export Folder: " + Exports().string());

    // The hidden cells are the tab's background.
    const juce::Image image = tab.createComponentSnapshot(tab.getLocalBounds(), false, 1.0f);
    EXPECT_EQ(image.getPixelAt(100, 75).getARGB(), 0xFF27272Du);
    EXPECT_EQ(image.getPixelAt(300, 75).getARGB(), 0xFF27272Du);
}

TEST_F(ExportTab, EachReportButtonRunsItsOperationOnTheController)
{
    Write(Clean("Dawn"));
    mBrowser->mImportExtension1 = "vbank";
    struct Case
    {
        juce::TextButton TabExport::*mButton;
        std::string mFile;
        Status mStatus;
    };
    const Case cases[] = {
        {&TabExport::mExportCsvButton, mPack + ".csv", {"Successfully exported to CSV", 1}},
        {&TabExport::mExportCommentsButton, mPack + "_COMMENTS.csv", {"Successfully exported comments to text", 1}},
        {&TabExport::mExportArtistsButton, mPack + "_ARTISTS.csv", {"Successfully exported artists to csv", 1}},
        {&TabExport::mSpellIssuesButton, "preset_spell_issues.txt", {"Successfully exported spell issues to text", 1}},
        {&TabExport::mExportYamlButton, mPack + "_info.yml", {"Successfully exported " + mPack + " to .YAML", 1}},
        {&TabExport::mExportInAppButton, mPack + "_InApp", {"Successfully exported " + mPack + " to InApp", 1}},
    };
    for (const Case& c : cases)
    {
        TabExport& tab = MakeTab();
        tab.buttonClicked(&(tab.*c.mButton));
        ASSERT_EQ(mTasks.size(), 1u) << c.mFile;
        EXPECT_FALSE(fs::exists(Exports() / c.mFile)) << "the click only hands the job over";
        // The job reaches the controller without the tab.
        mTab.reset();
        RunTasks();
        EXPECT_EQ(Controller().GetStatus(), c.mStatus) << c.mFile;
        EXPECT_TRUE(fs::exists(Exports() / c.mFile)) << c.mFile;
    }
    EXPECT_TRUE(mRequests.empty()) << "no dialog for the report files";

    // A visible button's click comes through the button's listener.
    TabExport& tab = MakeTab();
    Click(tab.mExportArtistsButton);
    EXPECT_EQ(mTasks.size(), 1u);
}

TEST_F(ExportTab, ImportsTakeTheChosenFileAndACancelledDialogStartsNothing)
{
    const fs::path comments = mFolder / "comments.csv";
    std::ofstream(comments) << "no separator here\n";
    mManager.mImportSucceeds = true;
    struct Case
    {
        juce::TextButton TabExport::*mButton;
        std::string mTitle;
        std::string mPath;
        Status mStatus;
    };
    const Case cases[] = {
        {&TabExport::mImportDefaultButton,
         "Choose a exported file...",
         (mFolder / "two.vbank").string(),
         {"Should have only one preset", 0}},
        {&TabExport::mImportCommentsButton,
         "Choose the comments file...",
         comments.string(),
         {"Bad formatted: no separator here", 0}},
    };
    mManager.mImported = {Clean("One"), Clean("Two")};
    SoundDesignerModeController& controller = Controller();
    controller.mImportBankName = "Kept";
    for (const Case& c : cases)
    {
        TabExport& tab = MakeTab();
        Click(tab.*c.mButton);
        ASSERT_EQ(mRequests.size(), 1u);
        EXPECT_EQ(mRequests[0].mTitle, c.mTitle);
        EXPECT_EQ(mRequests[0].mPatterns, "*");
        EXPECT_EQ(mRequests[0].mFlags, kOpenFlags);
        EXPECT_EQ(mRequests[0].mStart, juce::File::getCurrentWorkingDirectory());
        Answer(std::nullopt);
        EXPECT_TRUE(mTasks.empty()) << c.mTitle;

        Click(tab.*c.mButton);
        Answer(c.mPath);
        ASSERT_EQ(mTasks.size(), 1u);
        EXPECT_NE(controller.mImportFilePath, c.mPath) << "set with the job, not at the click";
        RunTasks();
        EXPECT_EQ(controller.mImportFilePath, c.mPath);
        EXPECT_EQ(controller.mImportBankName, "Kept");
        EXPECT_EQ(controller.GetStatus(), c.mStatus);
        mRequests.clear();
    }
}

TEST_F(ExportTab, TheFactoryImportAsksForABankFirstAndADismissedMenuOpensNoDialog)
{
    mManager.mImportSucceeds = true;
    SoundDesignerModeController& controller = Controller();
    TabExport& tab = MakeTab();
    Click(tab.mImportFactoryButton);
    EXPECT_EQ(mMenuItems, (std::vector<std::pair<int, std::string>>{{1, "Factory"}, {2, "Calvenne Factory"}}));
    EXPECT_EQ(mMenuTarget, &tab.mImportFactoryButton);
    AnswerMenu(0);
    EXPECT_TRUE(mRequests.empty());
    EXPECT_TRUE(mTasks.empty());

    Click(tab.mImportFactoryButton);
    AnswerMenu(2);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].mTitle, "Choose an exported file...");
    EXPECT_EQ(mRequests[0].mFlags, kOpenFlags);
    Answer((mFolder / "bank.vbank").string());
    ASSERT_EQ(mTasks.size(), 1u);
    RunTasks();
    EXPECT_EQ(controller.mImportBankName, "Calvenne Factory");
    EXPECT_EQ(controller.mImportFilePath, (mFolder / "bank.vbank").string());
    EXPECT_EQ(controller.GetStatus(), (Status{"Successfully imported as Factory", 1}));

    // An effect's controller offers the effects' banks.
    const std::vector<std::string> effects = GetInstrumentKeysOfKind9();
    ASSERT_FALSE(effects.empty());
    SoundDesignerModeController effect(mManager, std::stoi(effects.front()));
    effect.SetSpellChecker(nullptr);
    EXPECT_EQ(MakeTab(&effect).GetFactoryBankNames(),
              (std::vector<std::string>{"Factory", "Mono", "Stereo", "MonoToStereo"}));
    mTab.reset();
}

TEST_F(ExportTab, AChosenFolderBecomesThePreferenceAndTheStartOfTheParameterExports)
{
    PresetData first = Clean("First");
    const std::string path = Write(first);
    ResultListView view;
    view.Add("List Packs Filter");
    view.Add("List Types Filter");
    mBrowser->setBrowserComponent(&view);
    ResultRow row;
    row.mFilePath = path;
    mBrowser->GetModel()->mResultRows = {row};
    mBrowser->mSelected = {0};

    SoundDesignerModeController& controller = Controller();
    TabExport& tab = MakeTab();
    Click(tab.mSelectFolderButton);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].mTitle, "Choose a directory...");
    EXPECT_EQ(mRequests[0].mFlags, kFolderFlags);
    Answer(std::nullopt);
    EXPECT_EQ(tab.mExportFolderLabel.getText().toStdString(), "Export Folder: " + Exports().string());

    const fs::path chosen = mFolder / "chosen" / "deeper";
    Click(tab.mSelectFolderButton);
    Answer(chosen.string());
    EXPECT_EQ(tab.mExportFolderLabel.getText().toStdString(), "Export path: " + chosen.string());
    EXPECT_EQ(mManager.mStringPrefs[kFolderPreference], chosen.string());
    EXPECT_EQ(controller.GetStatus(), (Status{"New path : " + chosen.string(), 1}));
    EXPECT_TRUE(fs::is_directory(chosen)) << "a missing export folder is created";
    EXPECT_TRUE(mTasks.empty()) << "the folder is stored at once";

    struct Case
    {
        juce::TextButton TabExport::*mButton;
        std::string mStart;
        Status mStatus;
    };
    const Case cases[] = {
        {&TabExport::mExportParametersButton, "presets.csv", {"Export done", 1}},
        {&TabExport::mExportDifferencesButton,
         "presets_diff.csv",
         {"Need to select at least 2 presets in the result list.", 0}},
    };
    for (const Case& c : cases)
    {
        mRequests.clear();
        Click(tab.*c.mButton);
        ASSERT_EQ(mRequests.size(), 1u);
        EXPECT_EQ(mRequests[0].mTitle, "Export params to...");
        EXPECT_EQ(mRequests[0].mPatterns, "*.csv");
        EXPECT_EQ(mRequests[0].mFlags, kSaveFlags);
        EXPECT_EQ(mRequests[0].mStart.getFullPathName().toStdString(), (chosen / c.mStart).string());
        Answer(std::nullopt);
        EXPECT_TRUE(mTasks.empty());

        Click(tab.*c.mButton);
        const fs::path report = mFolder / ("report_" + c.mStart);
        Answer(report.string());
        RunTasks();
        EXPECT_EQ(controller.GetStatus(), c.mStatus) << c.mStart;
        EXPECT_EQ(fs::exists(report), c.mStatus.second == 1) << c.mStart;
    }
    mTab.reset();
    mBrowser->ClearPresetBrowserView();
}

TEST_F(ExportTab, WithoutAStoredFolderTheDesktopIsUsedAndCreated)
{
    mManager.mStringPrefs.clear();
    const fs::path home = mFolder / "home";
    fs::create_directories(home);
    const char* previous = std::getenv("HOME");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("HOME", home.c_str(), 1);
    {
        TabExport& tab = MakeTab();
        EXPECT_EQ(tab.mExportFolderLabel.getText().toStdString(), "Export Folder: " + home.string() + "/Desktop/");
        EXPECT_TRUE(fs::is_directory(home / "Desktop"));
        Click(tab.mExportParametersButton);
        ASSERT_EQ(mRequests.size(), 1u);
        EXPECT_EQ(mRequests[0].mStart.getFullPathName().toStdString(), (home / "Desktop" / "presets.csv").string());
        mTab.reset();
    }
    if (previous != nullptr)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(ExportTab, AClickDuringAJobChangesNothingAndALateAnswerFindsNoTab)
{
    SoundDesignerModeController& controller = Controller();
    controller.mImportFilePath = "running job's file";
    {
        // The real runner: the controller refuses while its job runs.
        TabExport tab(controller);
        controller.mTaskState.store(Running);
        tab.buttonClicked(&tab.mExportCsvButton);
        EXPECT_EQ(controller.GetStatus(), (Status{"A task is running. Wait or cancel it", 2}));
        tab.buttonClicked(&tab.mImportDefaultButton);
        Answer((mFolder / "other.vbank").string());
        EXPECT_EQ(controller.mImportFilePath, "running job's file");
        controller.mTaskState.store(Idle);
    }
    EXPECT_FALSE(fs::exists(Exports() / (mPack + ".csv")));

    // What a handler throws is shown at level 0 and stays in the tab.
    {
        TabExport tab(controller);
        tab.mRunTask = [](std::function<void()>) { throw std::runtime_error("The job could not be handed over"); };
        EXPECT_NO_THROW(tab.buttonClicked(&tab.mExportArtistsButton));
        EXPECT_EQ(controller.GetStatus(), (Status{"The job could not be handed over", 0}));
        tab.buttonClicked(&tab.mImportCommentsButton);
        EXPECT_NO_THROW(Answer((mFolder / "comments.csv").string()));
        EXPECT_EQ(controller.GetStatus(), (Status{"The job could not be handed over", 0}));
    }

    // The tab goes while its dialog and its menu are open: their answers do nothing.
    TabExport& tab = MakeTab();
    Click(tab.mSelectFolderButton);
    mTab.reset();
    Answer((mFolder / "late").string());
    EXPECT_FALSE(mManager.mStringPrefs[kFolderPreference] == (mFolder / "late").string());
    TabExport& again = MakeTab();
    Click(again.mImportFactoryButton);
    mTab.reset();
    mRequests.clear();
    AnswerMenu(1);
    EXPECT_TRUE(mRequests.empty());
    EXPECT_TRUE(mTasks.empty());
}

TEST_F(ExportTab, TheWindowsExportPageIsTheTab)
{
    SoundDesignerWindow window(mManager, true, 1920.0f, 1080.0f);
    window.Build();
    Tab& tabs = *window.GetTabs();
    ASSERT_EQ(tabs.getTabNames()[2], "Export");
    EXPECT_NE(dynamic_cast<TabExport*>(tabs.getTabContentComponent(2)), nullptr);
}
