#include "jucevelmoralib/src/tools/Tutorials/TutoEditorToolbar.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/tools/Tutorials/SpellChecker.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoEditorWindow.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialAction.h"
#include "jucevelmoralib/src/widgets/dialogs/VelmoraDialog.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/xml_tools.h"
#include "ziptool/src/ZipTool.h"

#include <filesystem>
#include <system_error>

namespace Velmora::Tutorials::TutoEditor {

namespace fs = std::filesystem;

namespace {

constexpr int kImportPollMs = 100;

// The step titles' characters, and a name that is one file name of its own: "", "." and ".." would
// name the folder or its parent.
bool IsAcceptableTutorialName(const std::string& inName)
{
    return FindWrongTitleCharacter(inName) == std::string::npos && IsSafePathElement(inName);
}

// The first of stem, stem_2, ... for which neither the folder nor its archive exist, created.
std::string CreateUniqueFolder(const std::string& inStem, const char* inArchiveExtension)
{
    std::error_code error;
    for (int attempt = 1; attempt < 1000; ++attempt)
    {
        const std::string candidate = attempt == 1 ? inStem : inStem + "_" + std::to_string(attempt);
        if (inArchiveExtension != nullptr && fs::exists(candidate + inArchiveExtension, error))
            continue;
        if (fs::create_directory(candidate, error))
            return candidate;
        if (error)
            return {};
    }
    return {};
}

} // namespace

TutoEditorToolbar::TutoEditorToolbar(TutoEditorController& ioController, ContentWindow* inContent)
    : mController(&ioController), mContent(inContent)
{
    mMenuButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF00008Bu));
    mMigrationButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008B8Bu));
    mSaveButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000u));
    for (auto* button : {&mMenuButton, &mMigrationButton, &mSaveButton})
        button->setLookAndFeel(&mLookAndFeel);
    mTitleLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mMenuButton);
    addChildComponent(mMigrationButton);
    mMigrationButton.setVisible(mController->IsDebugMode());
    addAndMakeVisible(mTitleLabel);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &mSaveButton, &mTitlePromptLabel, &mTitleEditor, &mConfirmSaveButton, &mCancelButton, &mNameExistsLabel,
             &mYesButton, &mNoButton, &mDeletePromptLabel})
        addChildComponent(child);
    mTitleEditor.setMultiLine(false);
    for (auto* button :
         {&mMenuButton, &mMigrationButton, &mSaveButton, &mConfirmSaveButton, &mCancelButton, &mYesButton, &mNoButton})
        button->addListener(this);
}

TutoEditorToolbar::~TutoEditorToolbar()
{
    for (auto* button : {&mMenuButton, &mMigrationButton, &mSaveButton})
        button->setLookAndFeel(nullptr);
}

void TutoEditorToolbar::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackgroundColour);
}

void TutoEditorToolbar::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int b = width / 5;
    mMenuButton.setBounds(0, 0, b, height);
    mMigrationButton.setBounds(b + 5, 0, b, height);
    mTitleLabel.setBounds(b, 0, width - 2 * b, height);
    mSaveButton.setBounds(width - b, 0, b, height);
    mTitlePromptLabel.setBounds(10, 0, 200, height);
    mTitleEditor.setBounds(200, 0, 200, height);
    mConfirmSaveButton.setBounds(400, 0, b, height);
    mCancelButton.setBounds(b + 400, 0, b, height);
    mNameExistsLabel.setBounds(10, 0, 200, height);
    mDeletePromptLabel.setBounds(10, 0, 200, height);
    mYesButton.setBounds(200, 0, b, height);
    mNoButton.setBounds(b + 200, 0, b, height);
}

void TutoEditorToolbar::SetMode(int inMode)
{
    mMode = inMode;
    const bool main = inMode == MainMode;
    const bool title = inMode == TitleMode;
    const bool remove = inMode == DeleteMode;
    for (juce::Component* child : std::initializer_list<juce::Component*>{&mMenuButton, &mTitleLabel, &mSaveButton})
        child->setVisible(main);
    for (juce::Component* child : std::initializer_list<juce::Component*>{&mTitlePromptLabel, &mTitleEditor,
                                                                          &mConfirmSaveButton, &mCancelButton})
        child->setVisible(title);
    for (juce::Component* child : std::initializer_list<juce::Component*>{&mYesButton, &mNoButton, &mDeletePromptLabel})
        child->setVisible(remove);
    if (mContent != nullptr)
        for (juce::Component* view : std::initializer_list<juce::Component*>{
                 &mContent->GetStepEditor(), &mContent->GetStepList(), &mContent->GetStepListViewport()})
            view->setVisible(main);
}

juce::PopupMenu TutoEditorToolbar::BuildMenu() const
{
    juce::PopupMenu menu;
    menu.addItem(kNew, "New");
    menu.addItem(kDuplicate, "Duplicate");
    juce::PopupMenu load;
    if (const TutorialAction* action = mController->GetTutoAction())
    {
        const auto names = action->GetTutorialNames();
        for (size_t i = 0; i < names.size(); ++i)
            load.addItem(kFirstTutorial + static_cast<int>(i), JuceVelmoraLib::ToJuceText(names[i]));
    }
    menu.addSubMenu("Load", load);
    menu.addSeparator();
    menu.addItem(kParse, "Parse Google Docs");
    menu.addSeparator();
    menu.addItem(kDelete, "Delete");
    menu.addItem(kExport, "Export");
    menu.addItem(kExportAll, "Export All");
    menu.addSeparator();
    menu.addItem(kRunTuto, "Run Tuto");
    return menu;
}

void TutoEditorToolbar::ShowMenu()
{
    const auto options =
        juce::PopupMenu::Options().withTargetComponent(&mMenuButton).withMinimumWidth(mMenuButton.getWidth());
    juce::Component::SafePointer<TutoEditorToolbar> self(this);
    JuceVelmoraLib::PickFromMenu(BuildMenu(), options,
                                 [self](int inResult)
                                 {
                                     if (self != nullptr)
                                         self->HandleMenuResult(inResult);
                                 });
}

void TutoEditorToolbar::HandleMenuResult(int inResult)
{
    switch (inResult)
    {
    case 0:
        return;
    case kNew:
    case kDuplicate:
        mMigrationButton.setVisible(false);
        SetMode(TitleMode);
        mIsDuplicate = inResult == kDuplicate;
        return;
    case kDelete:
        SetMode(DeleteMode);
        return;
    case kExport:
    case kExportAll:
        ChooseExportFolder(inResult == kExportAll);
        return;
    case kRunTuto:
        mController->SaveTuto();
        return;
    case kParse:
        OpenParseDialog();
        return;
    default:
        break;
    }
    if (inResult < kFirstTutorial)
        return;
    const auto index = static_cast<size_t>(inResult - kFirstTutorial);
    const TutorialAction* action = mController->GetTutoAction();
    const auto names = action != nullptr ? action->GetTutorialNames() : std::vector<std::string>();
    if (index >= names.size())
    {
        VLOG("TutoEditor", CLog::kError, "[ButtonClicked] id ", index, " not found");
        return;
    }
    mController->LoadTutoFromName(names[index]);
    mTitleLabel.setText(JuceVelmoraLib::ToJuceText(names[index]), juce::dontSendNotification);
    mSaveButton.setVisible(true);
    mMigrationButton.setVisible(false);
}

void TutoEditorToolbar::buttonClicked(juce::Button* inButton)
{
    if (inButton == &mMenuButton)
        ShowMenu();
    else if (inButton == &mSaveButton)
        mController->WriteTutoFile();
    else if (inButton == &mConfirmSaveButton)
        ConfirmName();
    else if (inButton == &mCancelButton)
        EndNameEntry();
    else if (inButton == &mYesButton || inButton == &mNoButton)
    {
        if (inButton == &mYesButton)
        {
            std::error_code error;
            if (!mController->GetTutoPath().empty())
                fs::remove(mController->GetTutoPath(), error);
            if (error)
                VLOG("gui", CLog::kError, "[TutoEditorToolbar] Could not delete ", mController->GetTutoPath(), " : ",
                     error.message());
            mController->DiscardTuto();
            mTitleLabel.setText({}, juce::dontSendNotification);
        }
        SetMode(MainMode);
    }
    else if (inButton == &mMigrationButton)
        RunMigration();
}

void TutoEditorToolbar::EndNameEntry()
{
    mIsDuplicate = false;
    SetMode(MainMode);
    mNameExistsLabel.setVisible(false);
}

bool TutoEditorToolbar::ConfirmName()
{
    const std::string name = mTitleEditor.getText().toStdString();
    if (!IsAcceptableTutorialName(name))
    {
        mTitleEditor.setText(kWrongName, juce::dontSendNotification);
        return false;
    }
    TutorialAction* action = mController->GetTutoAction();
    if (action == nullptr || action->GetTutorialsFolder().empty())
    {
        VLOG("gui", CLog::kError, "[TutoEditorToolbar] No tutorials folder to create ", name, " in");
        return false;
    }
    const std::string folder = action->GetTutorialsFolder();
    std::error_code error;
    // A folder that does not exist yet is made, so that the name is not shown without a file.
    if (!fs::is_directory(folder, error) && !fs::create_directory(folder, error))
    {
        VLOG("gui", CLog::kError, "[TutoEditorToolbar] Could not create the tutorials folder ", folder);
        return false;
    }
    const std::string path = folder + "/" + name + ".xml";
    if (fs::exists(path, error))
    {
        mNameExistsLabel.setVisible(true);
        return false;
    }
    std::string content = kSkeleton;
    if (mIsDuplicate && mController->IsLoaded())
    {
        mController->WriteTutoFile();
        if (std::string copy = ReadFileToString(mController->GetTutoPath()); !copy.empty())
            content = std::move(copy);
    }
    if (!WriteFileThroughTemporary(path, content))
    {
        // Opening a file that is not there would tie the open tutorial's later saves to nothing.
        VLOG("gui", CLog::kError, "[TutoEditorToolbar] Could not write ", path);
        return false;
    }
    mController->WriteTutoFile();
    action->ReloadTutorials();
    mController->SetTutoAction(action);
    mController->LoadTutoFromPath(path);
    mTitleLabel.setText(JuceVelmoraLib::ToJuceText(name), juce::dontSendNotification);
    EndNameEntry();
    return true;
}

void TutoEditorToolbar::ChooseExportFolder(bool inAll)
{
    JuceVelmoraLib::FileChooserRequest request;
    request.mTitle = inAll ? "Export all tutorials into: " : "Export current tutorial into: ";
    request.mStart = juce::File::getCurrentWorkingDirectory();
    request.mPatterns = "*";
    request.mFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
    juce::Component::SafePointer<TutoEditorToolbar> self(this);
    JuceVelmoraLib::LaunchFileChooser(request,
                                      [self, inAll](const juce::Array<juce::File>& inChosen)
                                      {
                                          if (self == nullptr || inChosen.isEmpty())
                                              return;
                                          const std::string folder =
                                              inChosen.getFirst().getFullPathName().toStdString();
                                          if (inAll)
                                              self->ExportAllInto(folder);
                                          else
                                              self->ExportCurrentInto(folder);
                                      });
}

bool TutoEditorToolbar::ExportCurrentInto(const std::string& inFolder)
{
    const TutorialAction* action = mController->GetTutoAction();
    const auto index = mController->GetTutoIndex();
    const auto files =
        action != nullptr ? action->GetTutorialFiles() : std::vector<std::pair<std::string, std::string>>();
    // Exported under the name the tutorial action knows; a file it does not hold has none.
    if (!mController->IsLoaded() || !index || *index >= files.size())
    {
        VLOG("gui", CLog::kWarning, "[TutoEditorToolbar] The open tutorial is not in the tutorial list: not exported");
        return false;
    }
    mController->WriteTutoFile();
    std::error_code error;
    const std::string target = inFolder + "/" + files[*index].second + ".xml";
    if (!fs::copy_file(mController->GetTutoPath(), target, fs::copy_options::overwrite_existing, error))
    {
        VLOG("gui", CLog::kError, "[TutoEditorToolbar] Could not export to ", target, " : ", error.message());
        return false;
    }
    return true;
}

std::string TutoEditorToolbar::ExportAllInto(const std::string& inFolder)
{
    mController->WriteTutoFile();
    const std::string folder =
        CreateUniqueFolder(inFolder + "/" + "export_tutorials_" + mController->MakeDateStamp(), ".zip");
    std::error_code error;
    const auto fail = [&](const std::string& inWhat)
    {
        VLOG("gui", CLog::kError, "[TutoEditorToolbar] Export All failed: ", inWhat, " ", error.message());
        return std::string();
    };
    if (folder.empty())
        return fail("no export folder in " + inFolder);
    const fs::path presets = fs::path(folder) / "presets";
    if (!fs::create_directory(presets, error))
        return fail(presets.string());
    if (const TutorialAction* action = mController->GetTutoAction())
        for (const auto& [path, name] : action->GetTutorialFiles())
            if (!fs::copy_file(path, fs::path(folder) / (name + ".xml"), fs::copy_options::overwrite_existing, error))
                return fail(path);
    if (!mController->GetTutorialsFolder().empty() && fs::is_directory(mController->GetTutorialsFolder(), error))
        for (fs::directory_iterator it(mController->GetTutorialsFolder(), error), end; !error && it != end;
             it.increment(error))
        {
            fs::copy(it->path(), presets / it->path().filename(), fs::copy_options::recursive, error);
            if (error)
                return fail(it->path().string());
        }
    if (const auto written = ZipTool::WriteFolderToArchive(folder, folder + ".zip", ""); !written)
        return fail(written.error);
    return folder;
}

void TutoEditorToolbar::RunMigration()
{
    TutorialAction* action = mController->GetTutoAction();
    if (action == nullptr)
        return;
    for (const auto& name : action->GetTutorialNames())
    {
        VLOG("gui", CLog::kInfo, "Migration", "Start migrating tuto: ", name);
        const int32_t id = action->GetTutoIdFromName(name);
        action->LoadTuto(id);
        const auto files = action->GetTutorialFiles();
        if (files.empty())
            break;
        mController->LoadTutoFromPath(
            files[id >= 0 && static_cast<size_t>(id) < files.size() ? static_cast<size_t>(id) : 0].first);
        std::string text = ReadFileToString(mController->GetTutoPath());
        if (text.empty())
        {
            VLOG("gui", CLog::kWarning, "Migration", "Can not read tuto file: ", mController->GetTutoPath());
            continue;
        }
        mController->ResolveZoneParents();
        mController->MigrateZonesInText(text, 0);
        size_t found = 0;
        for (size_t i = 1; i < mController->GetSteps().size(); ++i)
        {
            action->ChangeStep(true);
            mController->SelectStep(i);
            found = text.find("</screen>", found);
            if (found == std::string::npos)
                break;
            mController->ResolveZoneParents();
            mController->MigrateZonesInText(text, found + 9);
            found += 9;
        }
        action->CloseTuto();
        if (!WriteFileThroughTemporary(mController->GetTutoPath(), text))
            VLOG("gui", CLog::kError, "Migration", "Can not write tuto file: ", mController->GetTutoPath());
    }
    VLOG("gui", CLog::kInfo, "Migration", "End migration of all tuto");
    mMigrationButton.setVisible(false);
}

JuceVelmoraLib::VelmoraDialog* TutoEditorToolbar::CreateParseDialog()
{
    // A dialog whose import still runs stays until the import reports into it.
    if (mImport != nullptr)
        return nullptr;
    mParseDialog = std::make_unique<JuceVelmoraLib::VelmoraDialog>("TEST", 500, 150, this, true);
    mParseDialog->SetTitle("Parse Tutorials from Google Docs");
    mParseDialog->SetDescription("WARNING ! Parsing tutorials from Google Docs will erase the current ones, hence "
                                 "deleting zones and linked presets. A backup will be created in the tutorial root "
                                 "folder.");
    mParseDialog->AddTextField(
        "tuto_id", "Tuto ID", "Tuto ID", 75, 150, [](JuceVelmoraLib::VelmoraDialog*) { return true; }, true);
    juce::Component::SafePointer<TutoEditorToolbar> self(this);
    mParseDialog->AddAsyncButton("Parse",
                                 [self](JuceVelmoraLib::VelmoraDialog* inDialog, JuceVelmoraLib::ResultDone inDone)
                                 {
                                     if (self == nullptr)
                                         return JuceVelmoraLib::Deliver(inDone, false);
                                     self->ParseTutorials(inDialog, std::move(inDone));
                                 });
    return mParseDialog.get();
}

void TutoEditorToolbar::OpenParseDialog()
{
    if (auto* dialog = CreateParseDialog())
        dialog->OpenInTempWindow([](int) {});
}

void TutoEditorToolbar::ParseTutorials(JuceVelmoraLib::VelmoraDialog* inDialog, JuceVelmoraLib::ResultDone inDone)
{
    if (inDialog == nullptr)
        return JuceVelmoraLib::Deliver(inDone, false);
    const auto say = [inDialog](const std::string& inText)
    { inDialog->SetDescription(JuceVelmoraLib::ToJuceText(inText), inDialog->getHeight() - 70); };
    if (mImport != nullptr)
    {
        say(TutoParserImport::kRunning);
        return JuceVelmoraLib::Deliver(inDone, false);
    }
    inDialog->CollectValues();
    const std::string id = inDialog->GetAttributeValue("tuto_id");
    TutoParserImport::Settings settings;
    if (mParserSettings)
        settings = *mParserSettings;
    else
        settings.mPaths = TutoParserPaths::FromResources();
    if (const TutorialAction* action = mController->GetTutoAction();
        action != nullptr && settings.mTutorialsFolder.empty())
        settings.mTutorialsFolder = action->GetTutorialsFolder();
    settings.mDateStamp = [controller = mController] { return controller->MakeDateStamp(); };
    // The open tutorial is written before its file goes into the backup, not over the parser's files.
    settings.mBeforeBackup = [controller = mController] { controller->WriteTutoFile(); };
    mImport = std::make_unique<TutoParserImport>(std::move(settings));
    if (const auto immediate = mImport->Start(id))
    {
        mImport.reset();
        say(immediate->mMessage);
        return JuceVelmoraLib::Deliver(inDone, false);
    }
    mImportDialog = inDialog;
    say(TutoParserImport::kRunning);
    mImportWait = std::make_unique<JuceVelmoraLib::PolledWait<TutoParserImport::Result>>(
        [this] { return mImport->Poll(); },
        [this, done = std::move(inDone)](const TutoParserImport::Result& inResult)
        {
            FinishImport(inResult);
            JuceVelmoraLib::Deliver(done, inResult.mSucceeded);
        },
        kImportPollMs);
}

bool TutoEditorToolbar::PollImport()
{
    return mImportWait == nullptr || mImportWait->PollNow();
}

void TutoEditorToolbar::FinishImport(const TutoParserImport::Result& inResult)
{
    mImport.reset();
    JuceVelmoraLib::VelmoraDialog* dialog = mImportDialog;
    mImportDialog = nullptr;
    if (dialog != nullptr)
        dialog->SetDescription(JuceVelmoraLib::ToJuceText(inResult.mMessage), dialog->getHeight() - 70);
    VLOG("gui", inResult.mSucceeded ? CLog::kInfo : CLog::kWarning, "[ParseTutorials] ", inResult.mMessage);
    if (!inResult.mSucceeded)
        return;
    if (TutorialAction* action = mController->GetTutoAction())
    {
        action->ReloadTutorials();
        mController->SetTutoAction(action);
    }
    // The editor's model belongs to the file the parser replaced: read the new one, or forget it.
    std::error_code error;
    if (mController->IsLoaded() && fs::exists(mController->GetTutoPath(), error))
        mController->LoadTutoFromPath(mController->GetTutoPath());
    else if (mController->IsLoaded())
    {
        mController->DiscardTuto();
        mTitleLabel.setText({}, juce::dontSendNotification);
    }
}

} // namespace Velmora::Tutorials::TutoEditor
