#pragma once

// The preset toolbar's export and import commands: the dialogs, the waiting and result popups, the
// proposed file names and the per-file import steps. The toolbar owns one and calls ExportPreset,
// ExportBank and Import from its menu; bank tiles reach ExportBank through the toolbar. Choosers open
// through the file-chooser seam and every step after one runs as its continuation, so no loop runs
// while the user chooses. Message thread only.

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class MessagePopup;

class PresetExchangeCommands
{
public:
    // The product's instrument key: the bank export asks for its presets and names its file after it.
    static constexpr int32_t kProductInstrumentKey = 13;
    static constexpr const char* kSysexExtension = ".syx";

    using Clock = std::function<juce::Time()>;

    PresetExchangeCommands(IPresetManager& ioManager, MessagePopup* inPopup);
    ~PresetExchangeCommands();
    PresetExchangeCommands(const PresetExchangeCommands&) = delete;
    PresetExchangeCommands& operator=(const PresetExchangeCommands&) = delete;

    void SetMessagePopup(MessagePopup* inPopup) noexcept { mPopup = inPopup; }
    // The commands of the manager's toolbar (the one made last that still lives); null for none.
    // The bank tiles export through it.
    static PresetExchangeCommands* Find(const IPresetManager& inManager);

    //--- The commands. Each throws std::runtime_error when the manager has no browser controller.
    // The current preset in its edited state.
    void ExportPreset();
    // Every readable preset of the bank (user banks only, all banks in the sound-designer mode).
    void ExportBank(const std::string& inBank);
    // Opens the chooser with the playlist, the given preset patterns and, with a converter, "*.syx";
    // then imports each chosen file in turn and ends on a result popup. inEnded runs once the run has
    // ended, cancelled or not: the chooser answers later.
    void Import(const std::string& inPresetPatterns, std::function<void()> inEnded = {});
    // One file's step; calls inDone(succeeded) when it has ended (later, for a playlist).
    void ImportFile(const std::string& inPath, std::function<void(bool)> inDone);

    //--- What the commands build, on their own for the toolbar and the tests.
    // "%Y%m%d_%Hh%M" of the clock's local time.
    static std::string FormatTimeStamp(const juce::Time& inTime);
    // The instrument that names an exported preset: the key itself, or for the multi-part keys the
    // first part or child that has one.
    static int32_t ResolveExportInstrumentKey(const PresetData& inPreset);
    std::string GetDefaultPresetFileName() const;
    std::string GetDefaultBankFileName(const std::string& inBank) const;
    std::string GetPresetDialogTitle() const;
    std::string GetBankDialogTitle(const std::string& inBank) const;
    std::string GetImportPatterns(const std::string& inPresetPatterns) const;

    // The folder the dialogs show first; the parent folder of each file chosen.
    juce::File mLastFolder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    // After a preset import the imported presets' banks are selected in the bank filter.
    bool mUpdateFiltersAfterImport = true;
    Clock mClock = [] { return juce::Time::getCurrentTime(); };
    // The "Ok" of the final popups: the toolbar emits its "ImportSuccessful".
    std::function<void()> mOnImportSuccessful;
    // A file with the browser's backup extension; the toolbar's hook. Such a file counts as failed.
    std::function<void(const std::string&)> mImportBackupFile;

private:
    // An empty title leaves the kind's own word.
    void ShowWaitingPopup(const std::string& inTitle, const std::string& inMessage);
    void ClosePopup();
    void ShowError(int inKind, const std::string& inTitle, const std::string& inMessage);
    void ShowImportResult();
    // The final popups' "Ok": it emits the import's success.
    void SetImportOkButton();
    void ExportList(std::vector<PresetData> inPresets, const juce::File& inTarget, const std::string& inFallback);
    void ImportNext(std::shared_ptr<std::vector<std::string>> inFiles, size_t inIndex, bool inAllSucceeded,
                    std::function<void()> inEnded);
    bool ImportPresetArchive(const std::string& inPath);
    void ChooseExportFile(const std::string& inTitle, const std::string& inFileName,
                          std::function<void(const juce::File&)> inChosen);

    IPresetManager& mManager;
    MessagePopup* mPopup = nullptr;
    // Added to the success message: a single imported preset of another instrument is not loaded.
    std::string mImportNote;
    // Continuations check it: the commands may be gone when a chooser answers.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

} // namespace Velmora::JuceVelmoraLib
