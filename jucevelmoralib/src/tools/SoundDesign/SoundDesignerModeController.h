#pragma once

// The one object behind the sound-designer window: the presets a job works on, the validator's two
// result containers, the status the info bar shows, and a worker thread that runs one job at a time.

#include "jucevelmoralib/src/core/SoundDesign/PresetFileToExport.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetTextFiles.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetValidator.h"

#include <ctime>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CLog;

namespace juce {
class Thread;
}

namespace Velmora::JuceVelmoraLib {
class IPresetManager;
}

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

class BottomInfoBar;

// Told when the presets to process changed and when a job ended (with the window's current tab).
class ObserverSoundDesigner
{
public:
    virtual ~ObserverSoundDesigner() = default;
    virtual void OnPresetSourceChanged() = 0;
    virtual void OnTaskEnded(int& ioCurrentTab) = 0;
};

enum TaskState : int
{
    Idle = 0,
    Stopped = 1,
    Running = 2,
    Finished = 3,
};

// Status levels: the colour class of the message.
enum StatusLevel : int
{
    kStatusError = 0,
    kStatusSuccess = 1,
    kStatusNotice = 2,
    kStatusLongJob = 3,
    kStatusHelp = 4,
};

inline constexpr const char* kTaskRunningText = "A task is running. Wait or cancel it";
inline constexpr const char* kNoBrowserText = "The preset Browser Controller hasn't been created yet";

class SoundDesignerModeController
{
public:
    SoundDesignerModeController(IPresetManager& inPresetManager, int32_t inInstrumentKey);
    // Asks the running job to stop and waits until it reaches its next item.
    virtual ~SoundDesignerModeController();
    SoundDesignerModeController(const SoundDesignerModeController&) = delete;
    SoundDesignerModeController& operator=(const SoundDesignerModeController&) = delete;

    // Called by the validation after the rules ran on each preset; for derived controllers.
    virtual void OnPresetChecked(PresetCheckResultContainer& /*ioIssues*/, PresetCheckResultContainer& /*ioWarnings*/,
                                 const PresetData& /*inPreset*/)
    {
    }

    //--- Observers and the info bar (message thread; not owned, each removes itself when destroyed).
    void AddObserver(ObserverSoundDesigner* inObserver);
    void RemoveObserver(ObserverSoundDesigner* inObserver);
    void NotifyTaskEnded();
    void NotifyPresetSourceChanged();
    void SetInfoBar(BottomInfoBar* inBar) { mInfoBar = inBar; }
    void ClearInfoBar(const BottomInfoBar* inBar)
    {
        if (mInfoBar == inBar)
            mInfoBar = nullptr;
    }
    BottomInfoBar* GetInfoBar() const { return mInfoBar; }

    //--- Jobs.
    // On the worker (every caller): starts the task when idle; while one runs, says so and starts
    // nothing; while stopping or finishing, drops the request. A task that throws ends with its text
    // at level 0 and still reaches Finished.
    void RunTask(std::function<void()> inTask, bool inInWorkerThread = true);
    // Wakes the info bar for a new message (message thread).
    void RefreshInfoBar();
    // The presets of the toolbar's scope. Throws std::runtime_error without a browser controller. A job
    // reads the result list under the message-manager lock and gets none when told to exit meanwhile.
    std::vector<PresetDataId> GetWorkingSet();
    void ValidatePack();
    // Repairs the finding's copy; refused while a worker job runs.
    bool FixFinding(PresetCheckResult& ioFinding);
    // Saves the repaired copy (a new file first, then the old file, its row and an emptied folder go),
    // updates both containers and the browser. Throws std::runtime_error without a browser controller.
    bool SaveFixedPreset(PresetCheckResult& ioFinding, bool inReport);
    bool IsWorkerBusy() const { return mWorkerBusy.load(); }
    // Asks the running job to stop and joins it; a derived controller whose hook the job calls does this
    // in its own destructor.
    void StopWorker();
    // Whether the calling worker job should stop (a stop was asked or the worker is being closed).
    bool ShouldStop() const;
    // Only whether the worker is being closed: jobs that ignore CANCEL still end when the window goes.
    bool IsWorkerExiting() const;
    // Runs inAction on the message thread (at once when called there) while the calling job waits;
    // false when the job was told to exit before the action ran.
    static bool WithMessageLock(const std::function<void()>& inAction);
    // The files of the identities as the browser names them, read under that lock as every look at
    // the browser from a job is (the message thread changes it meanwhile); empty paths when the job
    // was told to exit while it waited.
    std::vector<std::string> GetPresetFilePaths(const std::vector<PresetDataId>& inIds) const;
    // Saves the preset where its identity puts it (under the message-manager lock) and only then, when
    // the save went elsewhere, removes the file and rows at inOldPath and its folder once empty. None
    // when nothing was saved (nor over another preset's file): the old file and row stay.
    std::optional<std::string> ReplacePresetFile(const PresetData& inPreset, const std::string& inOldPath);

    //--- Bank imports, text files and batch tools: worker jobs, outcomes through the status. Every file
    // is written through a temporary and a rename; one that cannot be written gives level 0.
    void ExportPackToCsv();
    void ImportAsDefaultBank();
    void ImportAsFactoryBank();
    void ImportCommentsIntoPresets();
    void ExportCommentsToText();
    void ExportArtistsToCsv();
    void ExportSpellIssuesToText();
    // Factory presets of the product, pack by pack in byte order of the pack names.
    std::vector<PresetDataId> GetAllPresets();
    // Message thread: remembers the folder of the batch files.
    void SetExportFolder(const std::string& inPath);
    void FilterPresetsByParameter(const std::string& inName, ParameterComparison inComparison, float inValue);
    // The comparison report of the result list's selection (one column per preset; with
    // inDifferencesOnly only the rows whose values differ).
    void ExportPresetsToCsv(const std::string& inPath, bool inDifferencesOnly);
    std::string FormatDataParameterValue(const std::string& inName, const std::string& inBytes) const;
    // The export folder from the preference (the Desktop when absent), created when missing.
    std::string RefreshExportFolder();
    // An imported preset's sample check through the sample helper: its report (empty when all is
    // well); may correct the references and then sets ioChanged.
    virtual std::string CheckImportedPresetSamples(PresetData& ioPreset, bool& ioChanged);

    //--- Pack exports, run as worker jobs. The outcome is told through the status.
    void ExportPackToYaml();
    void ExportPackToInAppFormat();
    // The recommendation folder below inFolder: the (empty) data set and the list of presets walked.
    bool GenerateRecommendationDataset(const std::string& inFolder, bool inAllPresets, bool inCheckOnly,
                                       bool inWriteDataSet, bool inCompletionRequired);
    // What the in-app export gives the bank archive to gather each preset's files.
    PresetFilesCollector MakeFilesCollector();
    static void ReportSampleCopyError(CLog& ioLog, const std::string& inSource, const std::string& inDestination,
                                      const std::string& inError);
    // Every factory preset of the instrument, for a data set over all of them (the batch tools' list
    // unless a test puts another in).
    std::function<std::vector<PresetDataId>()> mAllPresetsSource;
    // The additional files (samples) of a preset that travel into an export: the preset manager's
    // look-up unless a test puts another in.
    PresetFilesSource mCollectFilesToExport;
    // The local time an export names its folder after (a seam for tests).
    std::function<std::tm()> mLocalTime;

    //--- Status, shared by the worker and the message thread.
    void SetStatus(std::string inMessage, int inLevel);
    std::pair<std::string, int> GetStatus() const;
    std::atomic<int> mTaskState{Idle};
    std::atomic<double> mProgress{0.0};
    void AddProgress(double inStep);

    //--- Scope, set by the toolbar (message thread).
    void SetScope(bool inListMode, bool inSelectionOnly, std::string inPackName);
    std::string GetPackName() const;
    bool IsListMode() const { return mListMode; }
    bool IsSelectionOnly() const { return mSelectionOnly; }

    //--- Findings of the last validation. Read them on the message thread once the job ended.
    PresetCheckResultContainer& GetIssues() { return mIssues; }
    PresetCheckResultContainer& GetWarnings() { return mWarnings; }
    std::mutex& GetJobMutex() { return mJobMutex; }

    IPresetManager& GetPresetManager() const { return mPresetManager; }
    int32_t GetInstrumentKey() const { return mInstrumentKey; }
    void SetValidationContent(ValidationContent inContent) { mContent = std::move(inContent); }
    bool HasSpellChecker() const { return mSpellChecker != nullptr; }
    // Replaces the dictionary (tests; a later reload).
    void SetSpellChecker(std::unique_ptr<ISpellDictionary> inDictionary) { mSpellChecker = std::move(inDictionary); }

    int mCurrentTab = 0;
    bool mSingleInstrument = false;
    bool mMultiInstrument = false;
    std::string mImportFilePath;
    std::string mImportBankName;
    std::string mExportFolder;
    std::string mResourcesFolder;

private:
    class Worker;

    IPresetManager& mPresetManager;
    int32_t mInstrumentKey = 13;
    std::vector<ObserverSoundDesigner*> mObservers;
    BottomInfoBar* mInfoBar = nullptr;
    bool mListMode = false;
    bool mSelectionOnly = false;
    PresetCheckResultContainer mIssues;
    PresetCheckResultContainer mWarnings;
    mutable std::mutex mStatusMutex;
    std::string mStatusMessage;
    int mStatusLevel = kStatusError;
    std::string mPackName;
    std::mutex mJobMutex;
    std::atomic<bool> mWorkerBusy{false};
    ValidationContent mContent;
    std::unique_ptr<ISpellDictionary> mSpellChecker;
    // Last: joined first on destruction, while everything the job touches still exists.
    std::unique_ptr<Worker> mWorker;
};

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
