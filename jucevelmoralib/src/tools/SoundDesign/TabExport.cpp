#include "jucevelmoralib/src/tools/SoundDesign/TabExport.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/tools/SoundDesign/TabPresetValidator.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <optional>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

// What a JUCE callback of the tab throws is shown at level 0 instead of leaving the callback.
void Guarded(SoundDesignerModeController& ioController, const std::function<void()>& inAction)
{
    try
    {
        inAction();
    }
    catch (const std::exception& inError)
    {
        VLOG("common", CLog::kError, "Export tab: ", inError.what());
        ioController.SetStatus(inError.what(), kStatusError);
        ioController.RefreshInfoBar();
    }
}

juce::File FolderFile(const std::string& inFolder)
{
    // A relative folder is resolved from the working folder.
    return ChildFileOrFolder(juce::File::getCurrentWorkingDirectory(), inFolder);
}

} // namespace

TabExport::TabExport(SoundDesignerModeController& inController) : mController(&inController)
{
    mRunTask = [controller = mController](std::function<void()> inTask)
    { controller->RunTask(std::move(inTask), true); };
    for (juce::Button* button : Buttons())
    {
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(kButtonColour));
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        button->setLookAndFeel(&mLookAndFeel);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    // Kept in the layout, never shown.
    mExportYamlButton.setVisible(false);
    mExportInAppButton.setVisible(false);
    mSelectionLabel.setText("Actions on presets selected in the result list:", juce::dontSendNotification);
    mSelectionLabel.setLookAndFeel(&mLookAndFeel);
    addAndMakeVisible(mSelectionLabel);
    mExportFolderLabel.setJustificationType(juce::Justification::centred);
    mExportFolderLabel.setText(juce::String(kFolderPrefix) + ToJuceText(mController->RefreshExportFolder()),
                               juce::dontSendNotification);
    addAndMakeVisible(mExportFolderLabel);
}

TabExport::~TabExport()
{
    for (juce::Button* button : Buttons())
    {
        button->removeListener(this);
        button->setLookAndFeel(nullptr);
    }
    mSelectionLabel.setLookAndFeel(nullptr);
}

std::vector<juce::Button*> TabExport::Buttons()
{
    return {&mExportYamlButton,     &mExportInAppButton,      &mExportCsvButton,         &mExportCommentsButton,
            &mExportArtistsButton,  &mSpellIssuesButton,      &mImportFactoryButton,     &mImportDefaultButton,
            &mImportCommentsButton, &mExportParametersButton, &mExportDifferencesButton, &mSelectFolderButton};
}

void TabExport::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackground);
}

void TabExport::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = h / 16;
    const int d = w / 6;
    mExportFolderLabel.setBounds(0, 0, w / 2, h / 32);
    mSelectFolderButton.setBounds(w / 2, 0, w / 2, h / 32);
    juce::Button* firstRow[] = {&mExportYamlButton,     &mExportInAppButton,   &mExportCsvButton,
                                &mExportCommentsButton, &mExportArtistsButton, &mSpellIssuesButton};
    for (int i = 0; i < 6; ++i)
        firstRow[i]->setBounds(i * d, c, d, c);
    mImportDefaultButton.setBounds(0, 3 * c, d, c);
    mImportFactoryButton.setBounds(d, 3 * c, d, c);
    mImportCommentsButton.setBounds(3 * d, 3 * c, d, c);
    mSelectionLabel.setBounds(0, 5 * c - (3 * c) / 4, w / 2, h / 32);
    mExportParametersButton.setBounds(0, 5 * c, d, c);
    mExportDifferencesButton.setBounds(d, 5 * c, d, c);
}

std::vector<std::string> TabExport::GetFactoryBankNames() const
{
    const int32_t key = mController->GetInstrumentKey();
    const bool effect = key >= 0 && IsEffectInstrument(static_cast<uint32_t>(key));
    const WordList names = effect ? FxFactoryBankNames : FactoryBankNames;
    return {names.begin(), names.end()};
}

void TabExport::Run(std::function<void(SoundDesignerModeController&)> inOperation)
{
    SoundDesignerModeController* controller = mController;
    mRunTask([controller, operation = std::move(inOperation)] { operation(*controller); });
}

void TabExport::ImportFile(const std::string& inTitle, std::string inBank,
                           void (SoundDesignerModeController::*inOperation)())
{
    juce::Component::SafePointer<TabExport> self(this);
    SoundDesignerDialogs::ChooseFileToOpen(
        inTitle, "*",
        [self, bank = std::move(inBank), inOperation](std::optional<std::string> inPath)
        {
            if (self == nullptr || !inPath)
                return;
            Guarded(*self->mController,
                    [&]
                    {
                        // The choice reaches the controller with its job: a refused job leaves the running one's
                        // path and bank alone.
                        self->Run(
                            [path = *inPath, bank, inOperation](SoundDesignerModeController& ioController)
                            {
                                ioController.mImportFilePath = path;
                                if (!bank.empty())
                                    ioController.mImportBankName = bank;
                                (ioController.*inOperation)();
                            });
                    });
        });
}

void TabExport::ExportParameters(const char* inFileName, bool inDifferencesOnly)
{
    const juce::File start = FolderFile(mController->RefreshExportFolder()).getChildFile(inFileName);
    juce::Component::SafePointer<TabExport> self(this);
    SoundDesignerDialogs::ChooseFileToSave(
        "Export params to...", "*.csv", start,
        [self, inDifferencesOnly](std::optional<std::string> inPath)
        {
            if (self == nullptr || !inPath)
                return;
            Guarded(*self->mController,
                    [&]
                    {
                        self->Run([path = *inPath, inDifferencesOnly](SoundDesignerModeController& ioController)
                                  { ioController.ExportPresetsToCsv(path, inDifferencesOnly); });
                    });
        });
}

void TabExport::buttonClicked(juce::Button* inButton)
{
    Guarded(
        *mController,
        [&]
        {
            using Operation = void (SoundDesignerModeController::*)();
            const std::pair<juce::Button*, Operation> direct[] = {
                {&mExportYamlButton, &SoundDesignerModeController::ExportPackToYaml},
                {&mExportInAppButton, &SoundDesignerModeController::ExportPackToInAppFormat},
                {&mExportCsvButton, &SoundDesignerModeController::ExportPackToCsv},
                {&mExportCommentsButton, &SoundDesignerModeController::ExportCommentsToText},
                {&mExportArtistsButton, &SoundDesignerModeController::ExportArtistsToCsv},
                {&mSpellIssuesButton, &SoundDesignerModeController::ExportSpellIssuesToText}};
            for (const auto& [button, operation] : direct)
                if (inButton == button)
                {
                    // A copy, not the structured binding itself: clang before 16 refuses to capture a binding.
                    Run([chosen = operation](SoundDesignerModeController& ioController) { (ioController.*chosen)(); });
                    return;
                }
            if (inButton == &mImportDefaultButton)
                ImportFile("Choose a exported file...", {}, &SoundDesignerModeController::ImportAsDefaultBank);
            else if (inButton == &mImportCommentsButton)
                ImportFile("Choose the comments file...", {}, &SoundDesignerModeController::ImportCommentsIntoPresets);
            else if (inButton == &mImportFactoryButton)
            {
                const std::vector<std::string> banks = GetFactoryBankNames();
                juce::PopupMenu menu;
                for (size_t i = 0; i < banks.size(); ++i)
                    menu.addItem(static_cast<int>(i) + 1, ToJuceText(banks[i]));
                juce::Component::SafePointer<TabExport> self(this);
                PickFromMenu(menu, juce::PopupMenu::Options().withTargetComponent(&mImportFactoryButton),
                             [self, banks](int inResult)
                             {
                                 // Dismissed (0): the click ends here.
                                 if (self == nullptr || inResult < 1 || static_cast<size_t>(inResult) > banks.size())
                                     return;
                                 Guarded(*self->mController,
                                         [&]
                                         {
                                             self->ImportFile("Choose an exported file...",
                                                              banks[static_cast<size_t>(inResult) - 1],
                                                              &SoundDesignerModeController::ImportAsFactoryBank);
                                         });
                             });
            }
            else if (inButton == &mSelectFolderButton)
            {
                juce::Component::SafePointer<TabExport> self(this);
                SoundDesignerDialogs::ChooseFolder("Choose a directory...",
                                                   [self](std::optional<std::string> inPath)
                                                   {
                                                       if (self == nullptr || !inPath)
                                                           return;
                                                       Guarded(*self->mController,
                                                               [&]
                                                               {
                                                                   self->mExportFolderLabel.setText(
                                                                       juce::String(kChosenFolderPrefix) +
                                                                           ToJuceText(*inPath),
                                                                       juce::dontSendNotification);
                                                                   self->mController->SetExportFolder(*inPath);
                                                               });
                                                   });
            }
            else if (inButton == &mExportParametersButton)
                ExportParameters("presets.csv", false);
            else if (inButton == &mExportDifferencesButton)
                ExportParameters("presets_diff.csv", true);
        });
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
