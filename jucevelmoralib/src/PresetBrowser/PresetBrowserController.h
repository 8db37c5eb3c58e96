#pragma once

#include "jucevelmoralib/src/PresetBrowser/PresetLoader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
struct PresetData;
struct PresetDataId;

// The preset browser's controller, in the least form the edit controller needs until the browser and
// its database exist: the browsing mode, the state-restored flag, the connected MIDI controller's
// name, no playlist controller, and a database population that has nothing to do. Its hooks are the
// operations other parts of the system ask or tell it; here each has its default answer, which a
// product's controller may change. Message thread.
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
    virtual ~PresetBrowserController() = default;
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
