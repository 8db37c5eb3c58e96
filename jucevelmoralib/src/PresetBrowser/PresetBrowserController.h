#pragma once

#include "jucevelmoralib/src/PresetBrowser/PresetLoader.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class PresetBrowserModel;
struct PresetData;
struct PresetDataId;
struct NameTables;

// The preset browser's controller: the browsing mode, the state-restored flag, the connected MIDI
// controller's name, the playlist side, and the start-up of the preset database: the hand-shake with
// other instances through the Status rows, the population task and the timer that finishes the
// start-up and then watches for changes made by other instances. Its hooks are the operations other
// parts of the system ask or tell it; here each has its default answer, which a product's controller
// may change. Message thread, except the population task.
class PresetBrowserController
{
public:
    // The playlist side of the browser, as the host's state reads and restores it. This form
    // knows no playlist; the playlists' own subsystem gives the real one.
    class PlaylistController
    {
    public:
        virtual ~PlaylistController() = default;
        // The current playlist's name and the UUID of its current entry ("": no current entry).
        virtual std::string GetCurrentPlaylistName() const { return {}; }
        virtual std::string GetCurrentEntryUuid() const { return {}; }
        virtual bool HasPlaylist(const std::string& /*inName*/) const { return false; }
        virtual void SelectPlaylist(const std::string& /*inName*/) {}
        // True when the current playlist has an entry of that UUID.
        virtual bool SelectEntry(const std::string& /*inUuid*/) { return false; }
        virtual void SelectFirstEntry() {}
    };

    PresetBrowserController(std::string inDatabasePath, IPresetManager* inPresetManager,
                            std::vector<std::string> inInstrumentNames);
    virtual ~PresetBrowserController();
    PresetBrowserController(const PresetBrowserController&) = delete;
    PresetBrowserController& operator=(const PresetBrowserController&) = delete;

    // Starts the browser: (1, not in a test program, 0). Populating the database is a background task
    // of the real browser; here it has nothing to do.
    void Init(int32_t inFirst, bool inPopulate, int32_t inThird);
    bool IsPopulationStarted() const { return mPopulationStarted; }

    const std::string& GetDatabasePath() const { return mDatabasePath; }
    const std::vector<std::string>& GetInstrumentNames() const { return mInstrumentNames; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }

    // Whether the database file existed before the controller was made (set by initialisation).
    bool mDatabaseExistedBefore = false;
    // Set when a restored state carried browser context.
    bool mStateRestored = false;

    // Browsing mode: 0, 1 (liked presets) or 2.
    void SetMode(int32_t inMode, bool inFlag);
    int32_t GetMode() const { return mMode; }

    // The stage view: the base controller has none.
    virtual bool IsStageViewShown() const { return false; }
    virtual void SetStageViewShown(bool /*inShown*/) {}

    // The connected MIDI controller's name.
    void SetMidiControllerName(std::string inName) { mMidiControllerName = std::move(inName); }
    const std::string& GetMidiControllerName() const { return mMidiControllerName; }

    // None until a playlist side is given.
    PlaylistController* GetPlaylistController() const { return mPlaylistController.get(); }
    void SetPlaylistController(std::unique_ptr<PlaylistController> inController)
    {
        mPlaylistController = std::move(inController);
    }

    // A preset was loaded into the slot.
    virtual void NotifyPresetLoaded(int32_t /*inSlot*/) {}

    // MIDI selections by index: bank select MSB a playlist, LSB a song of the current playlist,
    // program change a preset of the current list. The playlists' subsystem gives the real ones.
    virtual void SelectPlaylistAt(int32_t /*inIndex*/) {}
    virtual void SelectSongAt(int32_t /*inIndex*/) {}
    virtual void SelectPresetAt(int32_t /*inIndex*/) {}

    //--- Hooks and their defaults.
    virtual void OnHardwarePartMode(int32_t /*inMode*/) {}
    virtual void OnPresetLoaded(bool /*inIntoPart*/) {}
    virtual int32_t OnHardwareBrowseStep(int32_t /*inStep*/) { return 0; }
    virtual bool SelectPartFromHardware(int32_t /*inPart*/, int32_t /*inValue*/) { return false; }
    virtual bool SelectPart(int32_t /*inPart*/) { return true; }
    virtual int32_t OnPartReloaded(int32_t /*inPart*/) { return 0; }
    // Fires the registered browser panel's refresh; nothing without a panel.
    virtual void RefreshBrowserView();
    virtual void OnDatabasePopulated() {}
    virtual bool IsInfoRefreshAllowed() const { return true; }
    virtual bool IsUserPresetAllowed(const PresetDataId& /*inId*/) const { return true; }
    virtual int32_t GetControlledPart() const { return 0; }
    virtual void OnHardwarePartButton1(bool /*inOn*/) {}
    virtual void OnHardwarePartButton2(bool /*inOn*/) {}
    virtual bool IsEditingRefused() const { return false; }
    virtual void OnPresetLoadRequested(const std::string& /*inPath*/) {}
    virtual void OnResultSelectionMoved() {}
    virtual void OnPresetDataLoaded(const PresetData& /*inPreset*/) {}
    // The database records when the request's file was last opened; nothing without a database.
    virtual void UpdateTimeLastOpen(const PresetLoader::PresetToLoadInfo& /*inInfo*/) {}
    // The outcome of a load request for the toolbar: 0 loaded, 1 no file, 2 unreadable or refused.
    // Message thread.
    virtual void OnPresetLoadStatus(int32_t /*inStatus*/) {}

    // The browser panel registers its refresh signal here while it exists; empty removes it.
    void SetBrowserPanelRefresh(std::function<void()> inRefresh) { mBrowserPanelRefresh = std::move(inRefresh); }

    //--- Database start-up.
    // Seconds since the epoch; the hand-shake reads the time through it.
    using Clock = std::function<int64_t()>;
    void SetClock(Clock inClock) { mClock = std::move(inClock); }

    // Opens the database, makes the playlist side, and when asked runs the hand-shake with other
    // instances, which populates (on a task of its own, or here when populateInBackground is false,
    // as test programs do) or waits for the instance that populates. A database that cannot be
    // opened is logged and leaves the browser without one.
    void Initialize(bool inStartDatabaseUpdate, bool inPopulateInBackground, bool inMigrateFavorites);
    // Runs the start-up completion once, when the population has ended by then.
    void CheckInitializationDone();
    virtual void SetBrowserAttached(bool inAttached);
    // Timer 0 finishes the start-up, then watches the shared Status rows; other ids do nothing.
    virtual void timerCallback(int inTimerId);
    // This half knows no message loop: the GUI half drives timer 0 through the driver, which is told
    // each new interval (0: stop). The interval asked for last is kept either way.
    using TimerDriver = std::function<void(int inTimerId, int inIntervalMs)>;
    void SetTimerDriver(TimerDriver inDriver) { mTimerDriver = std::move(inDriver); }
    bool IsTimerRunning() const { return mTimerIntervalMs != 0; }
    int GetTimerInterval() const { return mTimerIntervalMs; }

    virtual void UpdateSmartFilledControllers(bool /*inRefilter*/) {}
    virtual void RefreshResults() {}
    virtual std::unique_ptr<PlaylistController> CreatePlaylistController()
    {
        return std::make_unique<PlaylistController>();
    }

    // Raises "UpdateCounter" by one (a value that is not a number restarts at "0").
    void IncrementUpdateCounter();
    // Deletes the rows nothing refers to any more: names, links of presets that are gone, including
    // their tag, featured and playlist rows, so that a reused key inherits none of them. In a
    // transaction of its own when asked and no population holds the file.
    void PurgeUnusedEntries(bool inUseTransaction);

    //--- Population from the preset files (population thread; the playlist side also uses the scan).
    // File path -> (stored modification time, key), as the rows hold them.
    using KnownPresets = std::unordered_map<std::string, std::pair<std::string, std::string>>;
    static constexpr int kAllInstruments = 105;
    void LoadKnownPresets(KnownPresets& outKnown, int inInstrumentKey);
    // Scans one instrument folder and writes its new and changed presets; true when any was written.
    // An empty bank filter scans every bank, else only the bank of that name (case ignored).
    bool processPresetsFiles(const std::filesystem::path& inInstrumentFolder, KnownPresets& ioKnown,
                             const std::string& inBankFilter, bool inHidden);
    // A modification time of 0 takes the file's. The new key, or -1.
    virtual int addPresetFromFile(const PresetDataId& inId, const std::string& inPath, NameTables& ioNames,
                                  int64_t inModificationTime, bool inUseTransaction, bool inHidden);
    // Inside the caller's transaction.
    void updatePresetFromFile(const PresetDataId& inId, const std::string& inKey, NameTables& ioNames,
                              int64_t inModificationTime, bool inHidden);
    // Deletes the rows of the browser's presets whose files are gone, then the names only they used.
    void RemoveMissingPresetFiles();
    // Gives rows still on an instrument's first variation key the variation their preset selects.
    void UpdateVariationsAndModes();
    // The steps of a population after the scan, each on its own for the playlist side and the tests.
    void MarkRenamedInstruments();
    void RepairRowsWithoutType();
    void ImportFeaturedPresets();
    void ImportDescriptions(const std::string& inPath);

    PresetBrowserModel* GetModel() const { return mModel.get(); }
    bool IsUpdatingDatabase() const { return mIsUpdatingDatabase.load(); }
    bool IsWaitingForDatabaseUpdate() const { return mWaitingForDatabaseUpdate.load(); }
    bool HasPopulationTask() const { return mPopulationTask.valid(); }
    bool IsInitializationDone() const { return mInitializationDone; }

protected:
    // Fills the database from the preset files; catches its own errors and always leaves "DBUpdate"
    // at "0". Population thread, or the message thread when not in the background.
    virtual void populateDatabase();

    std::atomic<bool> mStopPopulation{false};
    std::atomic<bool> mRefreshPending{false};

private:
    void RunDatabaseHandshake(bool inPopulateInBackground, bool inMigrateFavorites);
    // The population's steps between the stop check and the status rows; errors escape to the caller.
    void RunPopulationSteps();
    void StartPopulation(bool inInBackground);
    // Takes the task's result and refreshes what shows the database. An error the task let escape is
    // kept for the timer to report.
    void RunCompletionSteps();
    int64_t Now() const;
    void StartTimer(int inIntervalMs);
    void SetUpdatingDatabase(bool inUpdating);

    std::unique_ptr<PresetBrowserModel> mModel;
    std::atomic<bool> mIsUpdatingDatabase{false};
    // Cleared by the population's last step, so it is read across threads.
    std::atomic<bool> mWaitingForDatabaseUpdate{false};
    std::future<void> mPopulationTask;
    std::exception_ptr mPopulationError;
    std::string mLastUpdateCounter = "0";
    bool mInitializationDone = false;
    bool mBrowserAttached = false;
    Clock mClock;
    TimerDriver mTimerDriver;
    int mTimerIntervalMs = 0;

private:
    std::string mDatabasePath;
    IPresetManager* mPresetManager;
    std::vector<std::string> mInstrumentNames;
    int32_t mMode = 0;
    std::string mMidiControllerName;
    bool mPopulationStarted = false;
    std::function<void()> mBrowserPanelRefresh;
    std::unique_ptr<PlaylistController> mPlaylistController;
};

} // namespace Velmora::JuceVelmoraLib
