#pragma once

// The "Export" tab: buttons that start the controller's report files, pack exports and imports, and the
// choice of the folder the exports go to. The tab only asks (file dialogs, the factory bank menu) and
// hands the controller's operation to its worker.

#include "jucevelmoralib/src/tools/SoundDesign/SDLookAndFeel.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

class TabExport : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr juce::uint32 kButtonColour = 0xFF47464D;
    static constexpr const char* kFolderPrefix = "Export Folder: ";
    static constexpr const char* kChosenFolderPrefix = "Export path: ";

    // The controller outlives the tab.
    explicit TabExport(SoundDesignerModeController& inController);
    ~TabExport() override;

    void paint(juce::Graphics& ioGraphics) override;
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;

    // The banks "Import As Factory" offers, in menu order (item ids from 1).
    std::vector<std::string> GetFactoryBankNames() const;

    // Hands an operation to the controller's worker (tests record it instead).
    using TaskRunner = std::function<void(std::function<void()>)>;
    TaskRunner mRunTask;

    SDLookAndFeel mLookAndFeel;
    juce::TextButton mExportYamlButton{"Export to Yaml"};
    juce::TextButton mExportInAppButton{"Export to InApp"};
    juce::TextButton mExportCsvButton{"Export to .CSV"};
    juce::TextButton mExportCommentsButton{"Export Comments"};
    juce::TextButton mExportArtistsButton{"Export Artists"};
    juce::TextButton mSpellIssuesButton{"Spell Issues"};
    juce::TextButton mImportFactoryButton{"Import As Factory"};
    juce::TextButton mImportDefaultButton{"Import As Default"};
    juce::TextButton mImportCommentsButton{"Import Comments"};
    juce::Label mSelectionLabel;
    juce::TextButton mExportParametersButton{"Export all params\nto .CSV"};
    juce::TextButton mExportDifferencesButton{"Export diff between\npresets to .CSV"};
    juce::TextButton mSelectFolderButton{"Select Folder"};
    juce::Label mExportFolderLabel;

private:
    std::vector<juce::Button*> Buttons();
    // Runs the operation on the worker; the controller is reached directly, never through the tab.
    void Run(std::function<void(SoundDesignerModeController&)> inOperation);
    void ImportFile(const std::string& inTitle, std::string inBank,
                    void (SoundDesignerModeController::*inOperation)());
    void ExportParameters(const char* inFileName, bool inDifferencesOnly);

    SoundDesignerModeController* mController = nullptr;
    const juce::Colour mBackground = juce::Colour::fromString("FF27272d");
};

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
