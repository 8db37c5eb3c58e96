#pragma once

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"
#include "jucevelmoralib/src/core/PresetBrowser/ActiveFilterList.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowseDisplay.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserAnnouncer.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserFilterTiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserHardwarePanel.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserHardwareSession.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStart.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStatus.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryWatch.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuTree.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserNotices.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserPlaylistStepping.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserSelection.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserTimerDrive.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserToolbarSide.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserViewSide.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/FilterControllers.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserValues.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetLoader.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class BrowserBanks;
class BrowserFavorites;
class BrowserLookups;
class BrowserPopulation;
class BrowserPresetEdits;
class BrowserQueries;
class IOutputHWManager;
class IPresetManager;
class PrefetchedRows;
class PresetBrowserModel;
struct PresetInfoRecord;
struct ResultRow;
struct PresetData;
struct PresetDataId;
struct NameTables;
using CharacteristicKeys = std::map<std::pair<std::string, std::string>, int32_t>;
using CharacteristicLists = std::map<std::string, std::vector<std::string>>;

// The preset browser's controller: the browsing mode, the state-restored flag, the connected MIDI
// controller's name, the playlist side, and the start-up of the preset database: the hand-shake with
// other instances through the Status rows, the population task and the timer that finishes the
// start-up and then watches for changes made by other instances. Its hooks are the operations other
// parts of the system ask or tell it; here each has its default answer, which a product's controller
// may change. Message thread, except the population task.
class PresetBrowserController
{
public:
    // The sides other subsystems give the browser (see BrowserSides.h), by the names its callers use.
    using PlaylistController = BrowserPlaylistSide;
    using TagsSide = BrowserTagsSide;
    using ContextMenuSide = BrowserContextMenuSide;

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

    // The connected MIDI controller's name; the browser view's label shows it when the controller's
    // description asks for it.
    void SetHardwareControllerName(std::string inName);
    const std::string& GetHardwareControllerName() const { return mHardwarePanel.GetControllerName(); }
    // The hardware controller's link and focus buttons, as the browser panel shows them once built.
    void SetMidiLinkButtonState(int inState) noexcept { mHardwarePanel.SetMidiLinkButtonState(inState); }
    int GetMidiLinkButtonState() const noexcept { return mHardwarePanel.GetMidiLinkButtonState(); }
    void SetMidiFocusButtonState(int inState) noexcept { mHardwarePanel.SetMidiFocusButtonState(inState); }
    int GetMidiFocusButtonState() const noexcept { return mHardwarePanel.GetMidiFocusButtonState(); }
    // The query's search text; a non-empty one is counted as a search.
    void SetSearchText(const std::string& inText);
    // Makes the view's indicator of that number visible.
    void SetHardwareIndicator(int32_t inIndicator);
    int32_t GetHardwareIndicator() const noexcept { return mHardwarePanel.GetIndicator(); }
    // MIDI activity of the controller's range: the view's MIDI light flashes.
    void FlashMidiLed(int32_t inValue);

    // None until a playlist side is given.
    PlaylistController* GetPlaylistController() const { return mSides.GetPlaylists(); }
    // One replaced while the population task runs stays alive until the task has ended: the task
    // goes on with the one it started with.
    void SetPlaylistController(std::unique_ptr<PlaylistController> inController);
    // The playlist entry in use, if any, is so no more, nor is a restored position still pending:
    // the playlist views show none current and a state saved later holds no playlist position. The
    // highlighted entry stays.
    void ClearPlaylistSelection();

    // None until a tags side is given; it goes before the playlist side.
    TagsSide* GetTagsSide() const { return mSides.GetTags(); }
    void RefreshTagViews();
    void SetTagsSide(std::unique_ptr<TagsSide> inTags) { mSides.SetTags(std::move(inTags)); }

    ContextMenuSide* GetContextMenuSide() const { return mSides.GetContextMenu(); }
    void SetContextMenuSide(std::unique_ptr<ContextMenuSide> inSide) { mSides.SetContextMenu(std::move(inSide)); }

    // A preset was loaded into the slot (0: the whole preset): the current preset follows the preset
    // manager's when it is among the results.
    virtual void NotifyPresetLoaded(int32_t inSlot);

    // MIDI selections by index: bank select MSB a playlist, LSB a song of the current playlist,
    // program change a preset of the current song. While the library opens on its task they are
    // kept, in order, and applied once its playlists are read.
    virtual void SelectPlaylistAt(int32_t inIndex);
    virtual void SelectSongAt(int32_t inIndex);
    virtual void SelectPresetAt(int32_t inIndex);
    // A host's state was restored: the preset selections kept until now give way to it.
    void DropHeldPresetSelections() { mPlaylistStepping.DropHeldPresetSelections(); }
    // A host state's playlist position (none: the state had none). While the library opens it is
    // kept in its place among the MIDI selections and applied once the playlists are read; a library
    // that could not open keeps it. True when applied now or to be once the playlists are read.
    using PlaylistPosition = BrowserPlaylistStepping::Position;
    bool RestorePlaylistPosition(std::optional<PlaylistPosition> inPosition)
    {
        return mPlaylistStepping.RestorePosition(std::move(inPosition));
    }
    // The restored position not applied yet, which a state saved meanwhile holds.
    const std::optional<PlaylistPosition>& GetPendingPlaylistPosition() const noexcept
    {
        return mPlaylistStepping.GetPendingPosition();
    }
    // Loads the preset n places after the current song's header, counting preset entries only (no
    // current song counts as the first); false for a negative n or past the entries.
    bool SelectPresetOfCurrentSong(int32_t inIndex);
    // Opens the playlist of that position with no song current; false outside the playlists.
    bool OpenPlaylistAt(int32_t inIndex);
    // False outside the songs.
    bool SetCurrentPlaylistSong(int32_t inIndex);

    //--- Hooks and their defaults.
    virtual void OnHardwarePartMode(int32_t /*inMode*/) {}
    virtual void OnPresetLoaded(bool /*inIntoPart*/) {}
    virtual int32_t OnHardwareBrowseStep(int32_t /*inStep*/) { return 0; }
    virtual bool SelectPartFromHardware(int32_t /*inPart*/, int32_t /*inValue*/) { return false; }
    virtual bool SelectPart(int32_t /*inPart*/) { return true; }
    virtual int32_t OnPartReloaded(int32_t /*inPart*/) { return 0; }
    // Fires the registered browser panel's refresh: its rows again, then the current preset's row
    // selected (inReselectCurrent) or the selected presets found again in the new rows, the selection
    // reported to its listeners when inReportSelection asks; nothing without a panel.
    virtual void ReloadBrowserPanel(bool inReselectCurrent, bool inReportSelection);
    // The panel's refresh that selects the current preset's row again.
    void RefreshBrowserView() { ReloadBrowserPanel(true, false); }
    virtual void OnDatabasePopulated() {}
    virtual bool IsInfoRefreshAllowed() const { return true; }
    virtual bool IsUserPresetAllowed(const PresetDataId& /*inId*/) const { return true; }
    // Whether a playlist entry of that identity can be played: every one here (a product may refuse
    // presets of instruments it does not hold).
    virtual bool IsPresetUsable(const PresetDataId& /*inId*/) const { return true; }
    // A product that loads a playlist's preset later moves the playlist's current entry only then;
    // this browser loads at once.
    virtual bool IsPresetLoadDeferred() const { return false; }
    virtual int32_t GetControlledPart() const { return 0; }
    virtual void OnHardwarePartButton1(bool /*inOn*/) {}
    virtual void OnHardwarePartButton2(bool /*inOn*/) {}
    virtual bool IsEditingRefused() const { return false; }
    virtual void OnPresetLoadRequested(const std::string& /*inPath*/) {}
    virtual void OnResultSelectionMoved() {}
    virtual void OnPresetDataLoaded(const PresetData& /*inPreset*/) {}
    // The database records when the request's file was last opened; nothing without a database.
    // Any thread: off the constructing thread it works on a connection of its own.
    virtual void UpdateTimeLastOpen(const PresetLoader::PresetToLoadInfo& inInfo);
    // The outcome of a load request, handed to the registered toolbar: 0 loaded, 1 no file, 2
    // refused. Message thread.
    virtual void OnPresetLoadStatus(int32_t inStatus);

    // The browser panel registers its refresh here while it exists; empty removes it. Its arguments
    // are those of ReloadBrowserPanel.
    using BrowserPanelRefresh = std::function<void(bool inReselectCurrent, bool inReportSelection)>;
    void SetBrowserPanelRefresh(BrowserPanelRefresh inRefresh) { mBrowserPanelRefresh = std::move(inRefresh); }

    //--- The preset library as the user meets it: where it stands, and what they are told of it.
    using LibraryState = BrowserLibraryStatus::State;
    LibraryState GetLibraryState() const noexcept { return mLibraryStatus.GetState(); }
    // What this instance's start did to the file: made its layout, filled it from the preset files.
    bool HasMadeTheDatabase() const noexcept { return mLibraryStatus.HasMadeTheDatabase(); }
    bool HasFilledTheDatabase() const noexcept { return mLibraryStatus.HasFilledTheDatabase(); }
    // The folder of the database file, as messages name it ("" without one).
    std::string GetLibraryFolder() const;
    // Something the user must be told once, in the editor's message popup.
    using Notice = BrowserNotices::Notice;
    // The edit controller shows the notices (message thread); until it is set they wait here.
    using NoticeSink = BrowserNotices::Sink;
    void SetNoticeSink(NoticeSink inSink);
    // Tells the user (message thread).
    void Tell(Notice inNotice);
    // The same from any thread: from another, posted to the message thread through the preset
    // manager, to the browser controller it holds then (dropped when the manager is gone first).
    void TellFromAnyThread(Notice inNotice);
    // The notice that refuses a write into the library (a preset saved, liked or tagged) naming its
    // folder, or none when the library takes writes.
    std::optional<Notice> GetWriteRefusal(const std::string& inAction) const;
    // The same, told to the user: true when the write is refused.
    bool RefuseWrite(const std::string& inAction);
    // What a refused preset deletion tells, wherever the deletion is asked for.
    static constexpr const char* kPresetDeletionRefused = "The preset cannot be deleted";
    // A full disk keeps the library from being written: told once per instance.
    void TellNoSpace();
    // The bundle's factory content (laid out as the presets folder), from which a damaged factory
    // preset is copied again.
    void SetFactoryContentFolder(std::string inFolder) { mFactoryContentFolder = std::move(inFolder); }
    // Whether the library's start (Initialize: on its task, or in place) installs the factory
    // content folder into the presets root, under the library's lock and before the population.
    // Set before Initialize.
    void SetInstallsFactoryContent(bool inInstalls) noexcept { mInstallsFactoryContent = inInstalls; }
    bool InstallsFactoryContent() const noexcept { return mInstallsFactoryContent; }
    const std::string& GetFactoryContentFolder() const noexcept { return mFactoryContentFolder; }
    // A load of the file failed because it could not be read: a damaged factory copy is copied
    // again from the bundle (true: read it again); otherwise the user is told which preset and why,
    // and the result list marks the loaded preset again. Message thread.
    virtual void OnPresetUnreadable(const std::string& inPath, const std::string& inReason);
    // Copies the bundle's file again over a factory preset of the presets folder that differs from it
    // and cannot be read; true when a readable copy is now in place. Any thread.
    bool RepairFactoryPreset(const std::string& inPath);

    //--- Database start-up.
    // Seconds since the epoch; the hand-shake reads the time through it.
    using Clock = std::function<int64_t()>;
    void SetClock(Clock inClock) { mClock = std::move(inClock); }

    // Opens the database, makes the playlist side, and when asked runs the hand-shake with other
    // instances, which populates (on a task of its own, or here when populateInBackground is false,
    // as test programs do) or waits for the instance that populates. A database that cannot be
    // opened is logged and leaves the browser without one.
    void Initialize(bool inStartDatabaseUpdate, bool inPopulateInBackground, bool inMigrateFavorites);
    // Until the instance has played its first block (inPlayed): the population task Initialize
    // launches meanwhile waits for it (BrowserLibraryStart::Hold).
    void HoldLibraryStart(const std::atomic<bool>& inPlayed) { mLibraryStart.Hold(inPlayed); }
    // The instance ends: the start stops, and what its opening of the library found is told now,
    // to the notice sink (the editor that would have shown it may never come).
    void EndLibraryStart();
    // Runs the start-up completion once, when the population has ended by then.
    void CheckInitializationDone();
    // Message thread: what the start-up task's announcement does at the controller the preset manager
    // holds when it comes (see BrowserLibraryWatch::Announce).
    void OnLibraryProgress(bool inTaskEnds) { mLibraryWatch.OnProgress(inTaskEnds); }
    virtual void SetBrowserAttached(bool inAttached);
    // Timer 0 finishes the start-up, then watches the shared Status rows; other ids do nothing.
    static constexpr int kStatusTimer = 0;
    virtual void timerCallback(int inTimerId);
    // This half knows no message loop: the GUI half drives timer 0 through the driver, which is told
    // each new interval (0: stop). The interval asked for last is kept either way.
    using TimerDriver = BrowserTimerDrive::Driver;
    void SetTimerDriver(TimerDriver inDriver) { mTimerDrive.SetDriver(std::move(inDriver)); }
    // Starts (an interval above 0) or stops another timer id of the same driver.
    void DriveTimer(int inTimerId, int inIntervalMs);
    bool IsTimerRunning() const { return mTimerDrive.IsStatusTimerRunning(); }
    int GetTimerInterval() const { return mTimerDrive.GetStatusInterval(); }

    // Re-runs the result query.
    virtual void RefreshResults();
    // The database changed: the unscoped browse recomputes every filter and re-runs the results; a
    // scoped one keeps what it shows.
    virtual void RefreshAllFilterControllers();
    // The same, for holders that must not reach an override.
    void RefreshResultsNow();
    // Whether anything narrows the results beyond one type: a second type, any other category's
    // selection or a search text. The other asks the same leaving the types out.
    bool HasFilterBeyondSingleType() const;
    bool HasFilterBesidesType() const;
    CharacteristicLists GetCharacteristicsChoices();
    // The playlist side Initialize installs: the maker's; without the playlists' own library there is
    // none, as before Initialize.
    using PlaylistControllerMaker = std::function<std::unique_ptr<PlaylistController>(PresetBrowserController&)>;
    void SetPlaylistControllerMaker(PlaylistControllerMaker inMaker) { mPlaylistControllerMaker = std::move(inMaker); }
    virtual std::unique_ptr<PlaylistController> CreatePlaylistController();

    // Raises "UpdateCounter" by one (a value that is not a number restarts at "0").
    void IncrementUpdateCounter();
    // Deletes the rows nothing refers to any more: names, links of presets that are gone, including
    // their tag, featured and playlist rows, so that a reused key inherits none of them. In a
    // transaction of its own when asked and no population holds the file.
    void PurgeUnusedEntries(bool inUseTransaction);
    // Removes the key's rows, then the file; false (logged) when either fails. Any thread.
    virtual bool DeletePreset(const std::string& inKey, const std::string& inPath);
    // Rebuilds the hardware-browsing list of favourites.
    virtual void BuildFavoritesBranch();
    // Hands a load of the file into the slot to the preset manager and answers at once: false for
    // slot 0 without a path, without a preset manager, or while the information panel changes the
    // current preset's information. A path that names nothing is taken below the presets folder. The
    // read options lose their bit of value 2.
    virtual bool LoadPresetFromPath(bool inAsync, int32_t inSlot, const std::string& inPath, int32_t inReadOptions,
                                    int32_t inExtra);
    //--- The result list as the remote console steps through it (message thread).
    int32_t GetResultCount() const;
    // -1 without a current row.
    int32_t GetCurrentResultRow() const;
    std::string GetCurrentPresetName() const;
    // The result row's record of the current preset: empty while the current row is none of the
    // results.
    PresetDataId GetCurrentPresetRecord() const;
    // Makes the row current and has its file loaded into the main slot; false for a row outside
    // the results or without a file.
    virtual bool LoadResult(int32_t inRow);
    // A validated search: the first result row is selected and loaded (nothing without results);
    // while a playlist is active its selected entry is loaded instead.
    void SelectFirstResultAndLoad();
    // The instrument keys the browser shows, as decimal texts, in its order.
    std::vector<std::string> GetInstrumentKeys() const;
    //--- Edits of stored presets and banks (message thread).
    // The toolbar's save request: set when the preset cannot be saved in place; the part (0 whole).
    using SaveRequest = PresetBrowserValues::SaveRequest;
    // Applies the information panel's edit to the preset of that key: its file first (renamed, moved
    // to the edit's bank, rewritten through a temporary), then its row and tag files. False, logged,
    // for a key that is not a number, a name that is not one path component, an unreadable file, a
    // target that is another preset's file, or any error on the way.
    virtual bool ApplyPresetInfo(const PresetInfoRecord& inEdit, const std::string& inKey,
                                 bool inRefreshCharacteristics);
    // False with the message to show when the edit of the selection may not be applied.
    bool CheckPresetInfoChange(const PresetInfoRecord& inEdit, const PresetInfoRecord& inSelection,
                               std::string& outError);
    // True without a browser view or a result list, and while at most one of its rows is selected.
    bool IsSingleSelection() const;
    void DeleteSelectedPresets();
    // Deletes the presets of exactly these paths (as a confirmation named them), then re-queries and
    // loads the row that took the current one's place. Returns the paths of the presets it could not
    // delete: all of them when the library refuses writes (which is told).
    std::vector<std::string> DeletePresetPaths(const std::vector<std::string>& inPaths);
    // What the user is told of the presets a deletion left, named by their files ("" for none).
    static std::string DescribeUndeletedPresets(const std::vector<std::string>& inPaths);
    // A click (0 double, 1 single, 2 right) on a result row that cannot be loaded.
    virtual void OnUnloadableRowCommand(int32_t /*inCommand*/, int32_t /*inRow*/) {}
    // Whether the result list may select and load the row; a product whose rows stand for presets it
    // cannot load answers false for them, and their clicks come to OnUnloadableRowCommand.
    virtual bool IsResultLoadable(const ResultRow& /*inResult*/) const { return true; }
    // Whether the list scrolls to the current preset's row when it selects it again.
    virtual bool ShouldScrollToSelection() const { return true; }
    // Whether the list scrolls to a row that a preset's path selected.
    virtual bool HasSelectedResultRows() const { return true; }
    PresetDataId GetSaveIdentity(SaveRequest& ioRequest);
    virtual bool SaveCurrentPresetAs(const PresetDataId& inId, unsigned inPart);
    // "*.a;*.b" from the two import extensions; either may be empty.
    void UpdateImportFilePattern();
    std::string mImportExtension1;
    std::string mImportExtension2;
    std::string mImportFilePattern;
    // Renames a user bank: its folders, image and rows, and the bank inside each moved file. False
    // for "Factory", the player's factory bank, a name that is not one path component, an unknown
    // old or a taken new name.
    bool RenameBank(const std::string& inOldName, const std::string& inNewName);
    // Deletes the product's presets of the bank and what this system made for it (its folders, its
    // ".json", its image, its row once unused); presets of other instruments stay. When the name is a
    // user bank, a factory bank of the same name keeps its presets, folder and row, except in the
    // sound-design mode. False only for "Factory", a name that is not one path component or not a bank.
    virtual bool DeleteBank(const std::string& inName);
    // The image of a bank: the shared folder's pack images + "/<name>.png".
    static std::string GetBankImagePath(const std::string& inName);
    // The image cache forgets what it holds below the path, through the forgetter the GUI half gives.
    virtual void ForgetCachedImages(const std::string& inPath);
    using ImageForgetter = std::function<void(const std::string&)>;
    void SetImageForgetter(ImageForgetter inForgetter) { mImageForgetter = std::move(inForgetter); }
    // The hardware-controller manager goes back from the playlists to browsing the presets.
    virtual void ReturnHardwareToBrowsing();
    // The hardware's "My Playlists" level follows a change of the playlists.
    virtual void BuildPlaylistsBranch();

    //--- Population from the preset files (population thread; the playlist side also uses the scan).
    // File path -> (stored modification time, key), as the rows hold them.
    using KnownPresets = PresetBrowserValues::KnownPresets;
    static constexpr int kAllInstruments = PresetBrowserValues::kAllInstruments;
    void LoadKnownPresets(KnownPresets& outKnown, int inInstrumentKey);
    // Scans one instrument folder and writes its new and changed presets; true when any was written.
    // An empty bank filter scans every bank, else only the bank of that name (case ignored).
    bool processPresetsFiles(const std::filesystem::path& inInstrumentFolder, KnownPresets& ioKnown,
                             const std::string& inBankFilter, bool inHidden);
    // The same, also listing the playlists' copies it met for the playlist side.
    bool processPresetsFiles(const std::filesystem::path& inInstrumentFolder, KnownPresets& ioKnown,
                             const std::string& inBankFilter, bool inHidden,
                             std::vector<PlaylistController::FoundPlaylist>* outPlaylists);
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

    //--- The result list (message thread).
    using FilterClauses = PresetBrowserValues::FilterClauses;
    using InstrumentTriple = PresetBrowserValues::InstrumentTriple;
    using BrowseScope = PresetBrowserValues::BrowseScope;
    // Named as constants, not through `using enum`: GCC 12 fails on an enumerator so named inside a
    // generic lambda.
    static constexpr BrowseScope kBrowseAll = PresetBrowserValues::All;
    static constexpr BrowseScope kBrowseLiked = PresetBrowserValues::Liked;
    static constexpr BrowseScope kBrowseTag = PresetBrowserValues::Tag;
    static constexpr BrowseScope kBrowseUserBanks = PresetBrowserValues::UserBanks;

    // Rebuilds the result list from the browse settings and the filters when asked, then refreshes
    // the view. A call made while one runs does nothing. SQL failures are logged, never thrown. In a
    // library of kWorkerLibrarySize presets or more the queries run on the browser's worker: what
    // ends within a few milliseconds completes here as in a small library; a longer query's rows
    // stream into the list at each tick of timer kQueryResultsTimer, and the view reloads as here
    // once they are all in. A newer query, or the controller's end, stops an older one.
    void filterPresetList(bool inRunQuery, bool inReselectCurrent);
    static constexpr int64_t kWorkerLibrarySize = 5000;
    static constexpr int kQueryResultsTimer = 7;
    static constexpr int kQueryResultsIntervalMs = 16;
    // The longest the message thread waits for the worker before it lets the results come later,
    // and what a tick of the timer spends at most taking in the rows that came.
    static constexpr std::chrono::milliseconds kQueryWait{6};
    static constexpr std::chrono::milliseconds kQueryTickBudget{4};
    // A category's names by look-up read at most about this many steps of SQLite's program (a
    // names statement over 100,000 presets takes about 1.3 million); past it its names statement runs.
    static constexpr int64_t kLookupMostSteps = 500'000;
    // A result list or item pass of the worker, and what it brings in.
    using PendingFilter = PresetBrowserValues::PendingFilter;
    using PendingItems = PresetBrowserValues::PendingItems;
    // A result list or item pass of the worker has not come in yet.
    bool HasPendingQueries() const noexcept;
    // The statement through the reader: from the rows the worker fetched ahead for what is being
    // completed, else on this thread's connection.
    int32_t RunBrowserQuery(const SqlClause& inQuery, RowCallback inCallback, void* ioContext);
    using FilterQuery = PresetBrowserValues::FilterQuery;
    FilterQuery BuildFilterQuery();
    void BuildFilterClauses(const std::string& inSearchText, std::ostringstream& ioConditions,
                            FilterClauses& outClauses, bool inBaseOnly);
    // (WITH prefix, condition) restricting presets to the instrument keys; "(0=0)" for none.
    virtual std::pair<std::string, std::string> BuildInstrumentScope(const std::vector<std::string>& inKeys,
                                                                     bool inSkipSuperseded);
    virtual std::string GetVisibilityCondition(bool inBaseOnly);
    // A store front whose page is open lists every preset in the plain order, whatever the browse
    // settings; a browser without a store front has no such page.
    virtual bool IsStorePageOpen() const { return false; }
    virtual void ExtendFilterClauses(std::ostringstream& /*ioConditions*/, const std::string& /*inInstrumentCondition*/,
                                     const std::string& /*inVariationClause*/)
    {
    }
    virtual void OnResultInstrumentsListed(const std::set<InstrumentTriple>& /*inInstruments*/) {}
    // Makes the first row of that path current; otherwise resets the current preset and answers false.
    bool SelectResultByPath(const std::string& inPath);
    virtual void ResetCurrentPreset();
    // The current tag's name for the tag scope; the tags subsystem gives it.
    virtual std::string GetCurrentTagName() const;
    // The view reloads its list (reselecting the current preset when asked, else keeping the selected
    // presets selected), then hears of a changed selection when it held several rows.
    virtual void ReloadResultView(bool inReselectCurrent, bool inSelectionChanged);
    // The view's result list selects that row alone (-1: none), scrolling to it when asked.
    virtual void SelectResultRow(int32_t inRow, bool inScroll);
    // The rows selected in an attached browser's result list, as the panel keeps them in the model;
    // none without a view or a list, rows outside the results left out.
    virtual std::vector<int32_t> GetSelectedResultRows() const;
    // The view's current position: its first selected result row; -1 without a view or a selection.
    int32_t GetViewPosition() const;
    // The identity of a result row; an empty one outside the rows.
    PresetDataId GetResultRowId(int32_t inRow) const;

    //--- Filter tiles (message thread).
    using FilterClausePart = PresetBrowserValues::FilterClausePart;
    static constexpr FilterClausePart kBankPart = PresetBrowserValues::kBankPart;
    static constexpr FilterClausePart kTypePart = PresetBrowserValues::kTypePart;
    static constexpr FilterClausePart kCharacteristicsPart = PresetBrowserValues::kCharacteristicsPart;
    static constexpr FilterClausePart kInstrumentPart = PresetBrowserValues::kInstrumentPart;
    static constexpr FilterClausePart kVariationPart = PresetBrowserValues::kVariationPart;
    static constexpr FilterClausePart kArtistPart = PresetBrowserValues::kArtistPart;
    static constexpr FilterClausePart kDesignerPart = PresetBrowserValues::kDesignerPart;
    static constexpr FilterClausePart kSearchPart = PresetBrowserValues::kSearchPart;
    static constexpr FilterClausePart kEveryPart = PresetBrowserValues::kEveryPart;
    // Appends the chosen clauses in the result query's order; bound values go to ioValues.
    static void AppendFilterClauses(std::ostream& ioWhere, std::vector<SqlValue>& ioValues,
                                    const FilterClauses& inClauses, unsigned inParts);
    // Gives the eight filter controllers their settings; Initialize calls it.
    void ConfigureFilterControllers();
    // The eight filter controllers, in the order their views are refreshed.
    std::array<SmartFilledController*, 8> AllFilterControllers();
    // Binds the browser view's tile rows to the filter controllers. Throws std::runtime_error without a
    // view, and CException when neither component of the packs or of the types pair exists.
    virtual void setBrowserComponent(IPresetBrowserView* inBrowserView);
    virtual void ClearPresetBrowserView() { mViewSide.Clear(); }
    IPresetBrowserView* GetBrowserView() const { return mViewSide.Get(); }
    // The registered view's header takes the stored column choice and toggles: featured on unless
    // stored off, favourites only when stored.
    void ApplyResultListPreferences();
    // The first opening runs the start-up completion when the population has ended, then refreshes
    // the views.
    void SetGuiOpen(bool inOpen);
    bool IsGuiOpen() const noexcept { return mGuiOpen; }
    // Every filter category recomputes its matching names at the next pass.
    void MarkFiltersForUpdate();
    // Closes the view's filter panels and, when asked, shows its explore page; the current identity.
    PresetDataId SwitchToFilterMode(bool inShowPage);
    // Recomputes every controller's items from the database once the start-up is done; then re-runs
    // the result query when asked.
    virtual void UpdateSmartFilledControllers(bool inRefilter);
    // Recomputes which names of each category still lead to presets under the other categories.
    virtual void UpdateSmartFilledMatchingNames();
    // The names statement UpdateSmartFilledControllers gives each category, in its order, with the
    // same names by look-up in the same order where it has one (the look-up's statements run first,
    // each within kLookupMostSteps; the names statement's only when one needs more) and whether the
    // category drops selected names it no longer lists.
    void ForEachItemsQuery(const std::function<void(SmartFilledController&, const SqlClause&,
                                                    const std::optional<SqlClause>&, bool)>& inVisit);
    // The statements UpdateSmartFilledMatchingNames runs, in its order, each with its category and,
    // where no other category's selection narrows the presets, the same names by look-up (which is
    // run first, within kLookupMostSteps, the names statement only when it needs more).
    void ForEachMatchingNamesQuery(
        const std::function<void(SmartFilledController&, const SqlClause&, const std::optional<SqlClause>&)>& inVisit);
    // The statement's rows through the reader, from its look-up when there is one that the worker
    // fetched or that runs within its bound here; otherwise its own. A look-up that stopped gave the
    // reader rows that the statement gives too.
    int32_t RunLookupOrStatement(const SqlClause& inQuery, const std::optional<SqlClause>& inLookup,
                                 RowCallback inCallback, void* ioContext);
    // Whether the chosen clauses hold a category's selection: the presets that pass are then not most
    // of a category's, and a look-up of its names could read on far before it finds one.
    static bool NarrowsPresets(const FilterClauses& inClauses, unsigned inParts);
    virtual void RefreshFilterViews();
    // The hardware's menu tree of the filter categories; the current position is kept only when its
    // node survives.
    virtual void BuildBrowseTree() { mHardwareSession.BuildTree(); }
    virtual void RefreshActiveFilters() { mActiveFilters.RefreshActiveFilters(); }
    ActiveFilterList& GetActiveFilters() noexcept { return mActiveFilters; }
    // The last chip went: a hardware browsing position on a subtypes level moves to its parent level.
    virtual void LeaveFilterBrowsingLevel() { mHardwareSession.LeaveFilterBrowsingLevel(); }
    // A connected hardware controller's browsing display follows the lists.
    virtual void RefreshHardwareBrowsing();

    //--- What the edit controller's hardware browsing asks (message thread). The bodies here are
    // the neutral answers of a browser without hardware browsing; the browsing tree and the result
    // list give theirs.
    // The flags the edit controller writes from the hardware's buttons.
    using HardwareFlags = BrowserHardwarePanel::Flags;
    HardwareFlags& GetHardwareFlags() noexcept { return mHardwarePanel.GetFlags(); }
    // "Browsing presets, " while presets are stepped through; what the last step announced.
    const std::string& GetBrowseLabel() const noexcept { return mHardwarePanel.GetBrowseLabel(); }
    void SetBrowseLabel(std::string inLabel) { mHardwarePanel.SetBrowseLabel(std::move(inLabel)); }
    // The filter encoder: moves the highlighted filter entry; what the hardware shows.
    virtual BrowseDisplay BrowseTurn(int32_t inSteps, bool inWrap);
    // The filter button's release: enters or applies the highlighted entry.
    virtual BrowseDisplay BrowseValidate(int32_t inIgnored, bool inApply);
    // The label the spoken browsing starts from: "Browsing " and the display's category, with the
    // result count while a preset level is browsed.
    virtual void UpdateBrowseLabel(const BrowseDisplay& inDisplay);
    // Moves the highlighted result row by the steps; the identity of the row then highlighted.
    virtual PresetDataId MoveSelection(int32_t inSteps) { return MoveSelection(BrowseStep{inSteps, 0.0f}); }
    virtual PresetDataId GetSelectedPresetId();
    // Highlights that preset's result row, as a hardware step does.
    virtual void SelectResult(const PresetDataId& inId);
    virtual void LoadSelectedResult();
    // A search or filter sub-list has the selection.
    virtual bool IsSubListActive() const { return false; }
    // The browser's own views take the change source's moves.
    virtual bool IgnoresSource(uint32_t /*inSource*/) const { return false; }
    // The centred "Select Preset Timeout" encoder: steps the highlighted row (its raw position is
    // not used).
    virtual void StepSelection(int32_t inSteps, int32_t inPosition);
    // The hardware's previous and next buttons load the neighbouring result: (its row, the row count)
    // for GetStepRecord; (-1, count) when nothing moved.
    virtual std::pair<int32_t, int32_t> SelectPrevious(bool inWrap);
    virtual std::pair<int32_t, int32_t> SelectNext(bool inWrap);
    // The stepped row's name, "Browsing presets" and the liked marker; an empty entry for no row.
    virtual BrowseDisplay GetStepRecord(int32_t inRow, int32_t inCount);
    virtual bool SetControlledPart(int32_t /*inPart*/) { return true; }
    // Leaves filter browsing: the filter-mode flag goes; the preset then selected, and whether the
    // hardware should show it (false when the browser showed it itself).
    using BrowsingStop = PresetBrowserValues::BrowsingStop;
    virtual BrowsingStop StopBrowsing(bool inRefreshView);
    // The hardware enters the filter categories.
    virtual void StartBrowsing();
    // The hardware's back button: the top of the browsing tree.
    virtual void BrowseHome();
    // The hardware's "Clear Filter": every filter and the search go, the list is queried again.
    virtual void ClearFilters(int32_t inMode);
    virtual void ShowSnapshotFilter(int32_t /*inDisplayIndex*/, int32_t /*inSnapshot*/) {}
    // The hardware's save button: the toolbar saves, as the keyboard's save does.
    virtual void SaveFromHardware(int32_t /*inMode*/);
    virtual void SetStartPage(int32_t /*inPage*/) {}
    // False: the plain browser has no multi filter.
    virtual bool SelectMultiFilter(bool /*inPressed*/) { return false; }
    // A note reached the instrument: the view's MIDI light flashes.
    virtual void RefreshMidiEventView();
    // The connected controller's description: whether the subtypes offer "All", and whether "All" is
    // offered only to the controller (hidden from the on-screen lists).
    virtual void SetSubtypesAllOption(bool inOffersAll, bool inHidden);
    // A browser view catches up with what the hardware did.
    virtual void RefreshHiddenView();

    //--- Current preset, selection and stepping (message thread); the current preset and the selected
    // row are BrowserSelection's.
    using BrowseStep = PresetBrowserValues::BrowseStep;
    // A position moved by the steps inside [0, count), wrapping at both ends (see BrowserSelection).
    static int32_t WrapIndex(int64_t inPosition, int32_t inCount);

    // The scope the query shows (BrowseScope); the same scope again does nothing.
    void SetBrowsingMode(int32_t inScope, bool inClearFiltersOnAll);
    int32_t GetBrowsingMode() const;
    PresetDataId MoveSelection(const BrowseStep& inStep);
    void MoveSelectionAndLoad(const BrowseStep& inStep);
    void SelectFirstResultIfNoneCurrent();
    void LoadFirstResult();
    void ClearAllFilters(bool inRequery);
    void SelectVariation(const std::string& inName);
    virtual bool CanOverwriteCurrentPreset() const;
    PresetDataId GetCurrentPresetId() const;
    PresetDataId GetLoadedPresetId() const { return GetCurrentPresetId(); }
    float GetBrowseAccumulator() const noexcept { return mHardwareSession.GetBrowseAccumulator(); }
    int32_t GetPendingRow() const;
    // While set, loading the selection does not ask the view for the instrument page.
    bool mKeepEditorPage = false;
    // Set by a product without an instrument page of its own.
    bool mIsEffectProduct = false;

    //--- The hardware's menu tree (message thread): its nodes and kinds are BrowserMenuTree.h's.
    using BrowseOptions = PresetBrowserValues::BrowseOptions;
    BrowseOptions mBrowseOptions;
    // The session keeps the tree, its position and the encoder's step accumulator.
    BrowseDisplay BrowseTurn(const BrowseStep& inStep, bool inWrap) { return mHardwareSession.Turn(inStep, inWrap); }
    void BrowseBack(bool inResetScope) { mHardwareSession.GetWalk().BrowseBack(inResetScope); }
    void BrowsePrevious(bool inStepPresets) { mHardwareSession.StepAdjacent(-1, inStepPresets); }
    void BrowseNext(bool inStepPresets) { mHardwareSession.StepAdjacent(1, inStepPresets); }
    void SetCurrentFilterCategory(int32_t inKind, bool inResetScope);
    void BrowseSoundBanks() { SetCurrentFilterCategory(static_cast<int32_t>(BrowseNodeKind::SoundBanks), false); }
    // Categories 1 to 8 select a type, 9 the "Multi" variation, 0 (or the previous one again) none.
    bool SelectInstrumentCategory(uint32_t inPrevious, uint32_t inCategory);
    BrowseDisplay GetBrowseDisplay() { return mHardwareSession.GetDisplay(); }
    // The up and down arrows step the played playlist; false for any other key or outside play mode.
    bool HandlePlaylistKey(int inKey);
    bool IsBrowsingActive() const noexcept { return mHardwareSession.GetTree().IsActive(); }
    void SetBrowsingActive(bool inActive) noexcept { mHardwareSession.GetTree().SetActive(inActive); }
    const BrowseNode& GetBrowseRoot() const noexcept { return mHardwareSession.GetTree().GetRoot(); }
    const BrowseNode* GetCurrentBrowseNode() const noexcept { return mHardwareSession.GetTree().GetCurrent(); }
    // The connected controller changed: the position is forgotten.
    void ForgetBrowsePosition() { mHardwareSession.GetWalk().ForgetBrowsePosition(); }
    //--- Forwards to the preset manager's hardware-controller manager (nothing without one).
    virtual void SendBrowseDisplayToHardware(const BrowseDisplay& inDisplay);
    virtual bool BrowsesFromCategoryList() const;
    virtual std::string GetHardwareFavoriteMarker() const;
    virtual void OnFilterBrowsingEnded();
    // The manager re-sends the current preset.
    virtual void RefreshPresetOnHardware(bool inFlag);
    // The manager starts preset browsing on the controller.
    virtual void StartHardwarePresetBrowsing();
    virtual void SetHardwarePart(int32_t inPart);
    virtual void SelectHardwareMappingSlot();
    // The controller shows a preset of that identity alone.
    virtual void ShowPresetOnHardware(const PresetDataId& inId);
    // The browser view refreshes its browsing state; the two level hooks do nothing here.
    virtual void RefreshBrowsingState();
    virtual void OnBrowseLevelEntered(int32_t /*inMode*/) {}
    virtual void OnBrowseLevelMoved() {}

    //--- Favourites (message thread).
    // Likes or unlikes the preset of that key in its file (a factory preset in its editable record),
    // its row when asked, the result rows and the views. False when the key is empty or the file
    // cannot be read or written; nothing else changes then.
    virtual bool SetFavorite(const std::string& inKey, bool inLiked, bool inIsCurrent, int32_t inRow,
                             bool inWriteDatabase);
    void SetCurrentPresetLiked(bool inLiked);
    // The new liked state; false without a current preset.
    bool ToggleCurrentPresetLiked();

    //--- Previous, next and keyboard actions (message thread).
    // Make a row current and select it in the view, loading nothing. The current row afterwards; -1
    // when nothing changed or a playlist entry was stepped.
    virtual int32_t SelectNextPreset(bool inWrap);
    virtual int32_t SelectPreviousPreset(bool inWrap);
    // Opens the browser on the liked presets; nothing in an effect product.
    void ShowLikedPresets();
    void SaveFromKeyboard(bool inSaveAs);
    // Speaks the category's prefix only when it changed since the last announcement.
    void AnnounceBrowsing(const std::string& inItemName, const std::string& inCategoryName);
    bool IsPlaylistActive() const;

    //--- Parts and the hardware's pages. This system never loads a preset into one part of another,
    // so there is no target part, no part slot and no hot-swapped part; a part selection is always
    // in sync, and the hardware's keyboard-settings and preset-edit pages change nothing here.
    int32_t GetTargetPart() const { return 0; }
    bool SyncPartSelection(int32_t /*inPart*/) { return true; }
    bool UsesPartSlots() const { return false; }
    int32_t GetHotswappedSlot() const { return 0; }
    void SetKeyboardSettingsActive(bool /*inActive*/) {}
    void SetEditPresetActive(bool /*inActive*/) {}

    // Screen-reader announcements go through this; nothing is spoken without one.
    using Announcer = BrowserAnnouncer::Announcer;
    void SetAnnouncer(Announcer inAnnouncer) { mAnnouncer.SetAnnouncer(std::move(inAnnouncer)); }
    void Announce(const std::string& inText) const;

    //--- What the attached views do for the controller; nothing without them.
    // The results list's rows showing this preset follow its liked state.
    virtual void MarkResultRowsLiked(const PresetDataId& inId, bool inLiked);
    virtual void SetToolbarLiked(bool inLiked);
    // Clicks the named toggle button of the browser view or the toolbar when it is off; false when
    // neither has such a button.
    virtual bool PressButtonIfOff(const std::string& inButton);
    virtual bool HasTagsList() const;
    // No tag is current any more and the view's tag list selects none.
    virtual void ClearTagsSelection();
    virtual void ScrollResultsToTop();
    virtual void ClearSearchAndActiveFilters();
    virtual void OpenLibraryPage();
    virtual void OpenInstrumentPage();
    // The toolbar's save action.
    virtual void RequestSave(bool inSaveAs, int32_t inPart);
    // The toolbar's like button follows the current preset.
    virtual void RefreshToolbar();
    // The view's button gets a mouse enter (true) or exit, its highlighted flag, and a repaint.
    virtual void HoverBrowseView(const std::string& inButton, bool inHovered);
    // Whether the view's button is on screen and switched on.
    virtual bool IsViewButtonShownAndOn(const std::string& inButton) const;
    // The browser view shows its home page (false without a view).
    virtual bool IsViewHomePageShown() const;
    // The library page's panels follow what is shown.
    virtual void RefreshVisibilityFlag();
    // The controller-name label, its text and whether it shows.
    virtual void ShowControllerNameLabel(const std::string& inName, bool inVisible);
    virtual void ShowHardwareIndicatorView(int32_t inIndicator);
    virtual void EmitFlashMidiLed(int32_t inValue);

private:
    BrowserFilterTiles mFilterTiles;

public:
    // The eight filter categories, by the names their callers use.
    PacksController& mBanksFilter = mFilterTiles.mBanks;
    FilterTypesController& mTypesFilter = mFilterTiles.mTypes;
    FilterSubtypesController& mSubtypesFilter = mFilterTiles.mSubtypes;
    FilterCharacteristicsController& mCharacteristicsFilter = mFilterTiles.mCharacteristics;
    FilterVariationsController& mVariationsFilter = mFilterTiles.mVariations;
    SmartFilledController& mArtistsFilter = mFilterTiles.mArtists;
    FilterDesignersController& mDesignersFilter = mFilterTiles.mDesigners;
    PacksController& mSoundBanksFilter = mFilterTiles.mSoundBanks;

    //--- Lists and counts; any thread, each on its own connection.
    static constexpr int kBrowserInstruments = 60; // an instrument key meaning the browser's own scope
    bool IsEffectProduct() const;
    // kind 0 factory, 1 user, other all; banks without presets too, in key order.
    virtual std::vector<std::string> GetBankNames(int inKind);
    // Selectors: factory 1 user, 0 factory, 2 both; mode 0 or 1, 2 any; instrument kAllInstruments any.
    virtual std::vector<std::string> GetVisibleBankNames(int inFactorySelector, int inModeSelector,
                                                         int inInstrumentKey);
    std::vector<std::string> GetTypeNames(int inModeSelector, const std::string& inBankName, int inFactorySelector,
                                          int inInstrumentKey);
    bool IsExistingBank(const std::string& inName);
    std::vector<PresetDataId> GetPresets(int inModeSelector, int inInstrumentKey);
    // Presets carrying every one of the characteristics; empty texts add no condition.
    std::vector<PresetDataId> GetPresetsByTypesAndPacks(int inModeSelector, const std::string& inBankName,
                                                        int inFactorySelector, const std::string& inTypeName,
                                                        int inInstrumentKey, const std::string& inSubtypeName,
                                                        const std::vector<std::string>& inCharacteristics,
                                                        bool inUseInstrumentList);
    // The database's characteristics first ("Calvenne Factory" leading), then the built-in ones not used yet.
    virtual void GetCharacteristicsByType(std::map<std::string, std::vector<std::string>>& outByType);
    virtual void GetAllCharacteristicNames(std::vector<std::string>& outNames);

    //--- Look-ups and name completion; any thread, each on its own connection.
    virtual PresetDataId GetPresetInfoByKey(int inKey);
    // A path that does not exist matches nothing.
    PresetDataId GetPresetInfoByPath(const std::string& inPath);
    virtual std::string FindPresetFilePath(const PresetDataId& inId, bool inMatchFactory);
    virtual bool PresetExists(const PresetDataId& inId, bool inCompareFactory);
    virtual bool PresetNameExists(const std::string& inName);
    // Factory and user banks alike.
    virtual bool BankNameExists(const std::string& inName);
    // (file path, instrument key) of the presets of that name; key 0: any of the browser's instruments.
    // A key outside the browser's instruments gives nothing.
    void FindPresetFiles(std::vector<std::pair<std::string, unsigned>>& outFiles, const std::string& inName,
                         const std::string& inBank, unsigned inKey);
    // Names beginning with the prefix ("%" and "_" in it are wildcards, letter case ignored).
    void CompletePresetNames(std::vector<std::string>& outNames, const std::string& inPrefix, const std::string& inBank,
                             unsigned inKey);
    void CompleteBankNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                           const std::string& inPresetName, unsigned inKey);
    void CompleteInstrumentNames(std::vector<std::string>& outNames, const std::string& inPrefix,
                                 const std::string& inPresetName, const std::string& inBank);
    // The filter categories the search bar completes; the table and its key column come from here.
    using NameCompletionTable = PresetBrowserValues::NameCompletionTable;
    // The names of the category's visible presets of the product's instrument matching the pattern.
    SqlClause BuildNameCompletionQuery(NameCompletionTable inTable, const SqlValue& inPattern) const;

    //--- Records, paths and counts (message thread, except the two writers).
    // Writes the row after the file was written; a save time of 0 takes the file's (now when it
    // cannot be read). No transaction of its own while the population holds one. The key, 0 for none.
    unsigned StorePresetInDatabase(const PresetDataId& inId, const std::string& inPath, int64_t inSaveTime,
                                   bool inUseTransaction);
    void LinkPresetCharacteristics(const CharacteristicLists& inCharacteristics, const std::string& inKey,
                                   CharacteristicKeys& ioKeys, bool inUseTransaction);
    // Copies each file into the bank (user when it is an existing user bank), skipping presets already
    // there; each file is written beside its target and renamed over it.
    void CopyPresetsToBank(const std::string& inBankName, const std::vector<std::string>& inPaths);
    // presets folder / instrument / "Factory" or "User" / bank / name; empty for a name that is not one
    // path component.
    std::string GetPresetFilePath(const PresetDataId& inId) const;
    static std::string GetDefaultUserFolderName() { return "Default"; }
    std::string GetDefaultPresetFolder() const;
    std::string GetPresetPathByKey(const std::string& inKey);
    int GetPresetCount();
    int GetInstrumentPresetCount();
    // The display name, else the table name; empty for keys outside the table.
    std::string GetInstrumentName(unsigned inKey) const;
    std::string GetInstrumentNameOfPreset(const PresetDataId& inId) const;
    // Throws std::runtime_error without a toolbar.
    void SetToolbar(IPresetToolbarView* inToolbar) { mToolbarSide.Set(inToolbar); }
    IPresetToolbarView* GetToolbar() const { return mToolbarSide.Get(); }
    // One of the registered toolbar's popups is on screen.
    bool IsToolbarPopupShown() const { return mToolbarSide.IsPopupShown(); }
    // A toolbar going away: the controller keeps no pointer to it.
    void ForgetToolbar(const IPresetToolbarView* inToolbar) { mToolbarSide.Forget(inToolbar); }
    // Empty for a playlist's own copy.
    std::string GetPresetFilePath(const PresetDataId& inId, bool inMatchFactory);
    // Clear when the database could not be opened, and while it is still being opened.
    bool IsDatabaseValid() const;
    // The library's task is still opening the database: whether it can serve is not known yet.
    bool IsDatabaseOpening() const noexcept { return GetLibraryState() == LibraryState::kPreparing; }
    // The bank an effect product's default preset lies in; empty for the "Factory" bank.
    std::string mVariationName;

    bool mShuffleResults = false;
    bool mHasVariationKey = false;
    int mVariationKey = 0;
    unsigned mProductInstrumentKey = 13;
    // The WHERE text of the last query that ran, with its bound values.
    const SqlClause& GetLastWhereClause() const { return mLastWhereClause; }

    PresetBrowserModel* GetModel() const { return mModel.get(); }
    // Set while the background task fills the database from the preset files.
    bool IsPopulating() const { return mIsUpdatingDatabase.load(); }
    bool IsWaitingForDatabaseUpdate() const { return mWaitingForDatabaseUpdate.load(); }
    bool HasPopulationTask() const { return mLibraryStart.HasTask(); }
    // The task has ended and nothing has taken its result yet.
    bool HasPopulationTaskEnded() const { return mLibraryStart.HasEnded(std::chrono::milliseconds(0)); }
    bool IsInitializationDone() const { return mInitializationDone; }

protected:
    // Fills the database from the preset files; catches its own errors and leaves "DBUpdate" at "0",
    // unless the controller's end stopped it. Population thread, or the message thread when not in
    // the background.
    virtual void populateDatabase();

    std::atomic<bool> mStopPopulation{false};
    std::atomic<bool> mRefreshPending{false};
    // kQueryWait and kQueryTickBudget as this controller applies them: a test makes every list
    // stream in, a batch a tick.
    std::chrono::microseconds mQueryWait = kQueryWait;
    std::chrono::steady_clock::duration mQueryTickBudget = kQueryTickBudget;

private:
    // "Browsing <category>, ", with the result count on a preset level.
    std::string BrowsingPrefix(const std::string& inCategoryName) const;
    IOutputHWManager* GetHardwareManager() const;
    template <class Call> void ForwardToHardware(Call&& inCall) const
    {
        if (IOutputHWManager* hardware = GetHardwareManager())
            inCall(*hardware);
    }

    // The completion's refresh numbered inStep; false after the last.
    bool RefreshAfterCompletion(size_t inStep);
    // What the library's start and its watch have this controller do.
    BrowserLibraryStart::Owner LibraryStartOwner();
    BrowserLibraryWatch::Owner LibraryWatchOwner();
    // False when the rows come later (see filterPresetList).
    bool RunFilterQuery(bool inReselectCurrent, bool inSelectionChanged);
    // The most rows a list that streams in reserves room for at its start.
    static constexpr uint64_t kMostReservedRows = 4'000'000;
    // What follows the result rows: the shuffle, the categories' matching names, the instruments.
    void CompleteFilterQuery(FilterQuery& ioQuery, const PrefetchedRows* inPrefetched);
    // The items into the tiles, then the list when the pass asks for it; inAtTick when the pass
    // came in at a tick of the results timer.
    void ApplyItemUpdates(PendingItems& ioPending, bool inAtTick = false);
    void OnQueryResultsTimer();
    int64_t Now() const;
    void StartTimer(int inIntervalMs);
    void SetUpdatingDatabase(bool inUpdating);

    std::unique_ptr<PresetBrowserModel> mModel;
    // The worker, the records still coming in and the rows replayed; goes before the model, whose
    // database the worker's thread reads.
    std::unique_ptr<BrowserQueries> mQueries;
    std::atomic<bool> mIsUpdatingDatabase{false};
    // Cleared by the population's last step, so it is read across threads.
    std::atomic<bool> mWaitingForDatabaseUpdate{false};
    // The population task, waited for before its sides are replaced and at the controller's end.
    // Its start-up (Start: the task's body, or Initialize's own in test programs) and population frame.
    BrowserLibraryStart mLibraryStart;
    BrowserLibraryStatus mLibraryStatus;
    BrowserNotices mNotices;
    std::string mFactoryContentFolder;
    bool mInstallsFactoryContent = false;
    bool mInitializationDone = false;
    bool mBrowserAttached = false;
    Clock mClock;
    BrowserTimerDrive mTimerDrive{kStatusTimer};
    bool mIsFiltering = false;
    BrowserToolbarSide mToolbarSide;
    SqlClause mLastWhereClause;
    bool mGuiOpen = false;
    bool mGuiOpenedOnce = false;
    BrowserViewSide mViewSide;

private:
    BrowserHardwarePanel mHardwarePanel;
    std::string mDatabasePath;
    IPresetManager* mPresetManager;
    std::vector<std::string> mInstrumentNames;
    int32_t mMode = 0;
    bool mPopulationStarted = false;
    BrowserPanelRefresh mBrowserPanelRefresh;
    ImageForgetter mImageForgetter;
    PlaylistControllerMaker mPlaylistControllerMaker;
    ActiveFilterList mActiveFilters;
    // Before the sides, so the tree outlives what is let go with them; it only keeps a reference to
    // the playlist stepping made after it.
    BrowserHardwareSession mHardwareSession{*this, mPlaylistStepping};
    // They work through this class's public operations (the population also on the stop and refresh
    // flags and the sides it is given).
    std::unique_ptr<BrowserPopulation> mPopulation;
    std::unique_ptr<BrowserFavorites> mFavorites;
    std::unique_ptr<BrowserBanks> mBanks;
    std::unique_ptr<BrowserPresetEdits> mPresetEdits;
    std::unique_ptr<BrowserLookups> mLookups;
    BrowserAnnouncer mAnnouncer;
    std::thread::id mMessageThread = std::this_thread::get_id();
    BrowserSides mSides;
    BrowserPlaylistStepping mPlaylistStepping{mSides};
    // The current preset and the selected row; it shares the hardware session's step accumulator.
    BrowserSelection mSelection{*this, mHardwareSession.GetBrowseAccumulator(), mPlaylistStepping};
    // Last, so it goes first: a step still posted then finds its token expired.
    BrowserLibraryWatch mLibraryWatch;
};

// Removes a file or an empty folder; a path that is not there is no error, and a failure is only
// logged.
void RemoveFileLogged(const std::filesystem::path& inPath) noexcept;

// The text lower-cased (ASCII letters) inside "%...%", to be bound to a LIKE.
SqlValue MakeLikePattern(const std::string& inText);

} // namespace Velmora::JuceVelmoraLib
