#pragma once

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetLoadState.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {

class AsyncPresetLoader;
class IPresetController;

// The plug-in's preset manager, one per instance. It answers the services of IPresetManager by
// forwarding to the edit controller it serves; without one (null), each gives the interface's answer.
//
// Usage data (events, statistics, the session record) stays in this object: it is sent nowhere and
// logged only at debug level, since it describes the user's machine.
class PresetManager : public IPresetManager
{
public:
    // The sound-designer and validator modes, read from the marker files of a folder.
    struct SpecialModes
    {
        bool mSoundDesignAvailable = false; // "sounddesignmode.txt" exists
        bool mSoundDesignOn = false;        // ... and its first character is not "0"
        bool mValidatorOn = false;          // "validatormode.txt" exists and the other does not
        // Bit kSoundDesignModeBit while the sound-designer mode is on.
        int32_t mWord = 0;
    };
    static constexpr int32_t kSoundDesignModeBit = 0x100;
    static constexpr const char* kSoundDesignMarker = "sounddesignmode.txt";
    static constexpr const char* kValidatorMarker = "validatormode.txt";
    // The folder of the marker files: the program-data folder's "Velmora" folder.
    static std::string GetMarkerFolder();
    static SpecialModes GetSpecialModeFromMarkerFiles(const std::string& inFolder);

    struct Options
    {
        Poster mPoster;
        ThreadCheck mIsMessageThread;
        // Empty: GetMarkerFolder().
        std::string mMarkerFolder;
    };

    // Reads the marker files once and starts the asynchronous loader's worker (CException "thread
    // constructor failed" when it cannot). The controller may be null.
    PresetManager(IPresetController* inController, Options inOptions);
    // Stops the loader's worker before anything it uses goes.
    ~PresetManager() override;

    AsyncPresetLoader& GetAsyncLoader() const;

    //--- Loading. A load is two steps. Step 1, on the loader's worker (or the caller's thread for a
    // synchronous load), writes the preset into the loading table set while the slot fades out.
    // Step 2 is always posted to the message thread: it waits for the engine swap, exchanges the
    // tables, applies the preset to the engines, refreshes the slot and makes the preset current. A
    // load waits for the step 2 of the one before; on the message thread it runs that step itself,
    // and the worker gives up waiting when it is stopped or cancelled, so neither waits for the other.
    // True when step 1 wrote the preset.
    bool Load(const PresetData& inPreset, const PresetLoader::PresetToLoadInfo& inInfo) override;
    // Runs the step 2 that waits, if any. Message thread.
    void RunPendingLoadStep2();
    bool HasPendingLoadStep2() const;
    void SetSlotInstruments(const PresetData& inPreset, uint32_t inSlot) override;

    IPresetController* GetController() const { return mController; }
    PresetLoadState& GetLoadState() { return mLoadState; }
    const PresetLoadState& GetLoadState() const { return mLoadState; }
    const std::string& GetPresetsFolder() const { return mPresetsFolder; }
    void SetPresetsFolder(std::string inFolder) { mPresetsFolder = std::move(inFolder); }

    //--- Load state.
    // The controller's loading flag; for slot 0 also the "PresetLoading" parameter (logged); true
    // opens the preset-change record, false closes it and tells every listener OnPresetLoadingDone on
    // the calling thread. The callback, when given, runs last.
    void SetPresetLoading(bool inLoading, int inSlot, const std::function<void()>& inDone = {}) override;
    bool IsPresetLoading() const override;
    bool IsLoading() const override;
    bool IsRestoringState() const override;
    bool IsEngineChanging() const override;
    void OnPresetLoadStart(int inSlot) override;
    IUndoSystem* GetUndoSystem() override;
    IUndoSystemGetter* GetUndoSystemGetter() override;

    //--- Preferences.
    bool GetSlotStringPreference(std::string_view inKey, std::string& outValue, int inSlot) const override;
    void SetSlotStringPreference(std::string_view inKey, std::string_view inValue, bool inSave, int inSlot) override;
    bool GetBrowserPreference(std::string_view inKey, float& outValue, int inSlot) const override;
    bool GetBrowserPreference(std::string_view inKey, std::string& outValue, int inSlot) const override;
    void SetBrowserPreference(std::string_view inKey, bool inSave, int inSlot, float inValue) override;
    void SetBrowserPreference(std::string_view inKey, bool inSave, int inSlot, std::string_view inValue) override;
    bool GetFloatValue(std::string_view inKey, float& outValue, int inSlot) const override;
    void SetFloatValue(std::string_view inKey, float inValue, bool inNotify, int inSlot) override;

    //--- Product information.
    bool GetProductInformation(nlohmann::json& outInfo, int32_t inRecord) override;

    //--- Parameters of the controller, all with the controller's source 2.
    void SetBrowserParameter(float inValue) override;
    void SetBrowsingCategory(int inIndex) override;
    void SetHardwareFilterMode(float inValue) override;
    // Item i of n: i / (n - 1), 0 for a single item.
    void SetHardwareFilterDisplay(int inItem) override;
    float GetMapControllerTabValue() const override;
    IControllerView* GetControllerView() const override;
    DeclarativeUI::UIBuilder* GetCurrentUIBuilder() const override;
    // The controller's answer (NewUIBuilder); empty without a controller.
    void CreateUIBuilder(int inSlot, DeclarativeUI::SmartComponent& ioRoot,
                         std::unique_ptr<DeclarativeUI::UIBuilder>& outBuilder) override;
    // The edit controller's hardware-controller manager, which it hands over (none: null).
    IOutputHWManager* GetHardwareManager() const override { return mHardwareManager; }
    void SetHardwareManager(IOutputHWManager* inManager) noexcept { mHardwareManager = inManager; }
    // Internal 56 of slot 0 to 0; from another thread the change is posted to the message thread.
    void StopAudioDemo() override;

    //--- Hooks.
    void SelectMidiController(std::string_view inName) override;
    bool HidesCharacteristicSets() const override;
    bool AreRecommendationsAvailable() const override;
    bool CanConvertSysex() const override;
    void DumpNks2Description() override;
    void ShowNKS2Viewer() override;
    void ShowHardwareText(std::string_view inText) override;
    void SetDemoSongUrl(std::string_view inUrl) override;
    void UpdatePurchasablePacks() override;
    void NotifyPresetDatabaseChanged() override;

    //--- Look-ups.
    bool LoadInstrumentParameterFile(int32_t inInstrumentKey) override;
    std::string GetParameterDisplayName(int32_t inInstrumentKey, std::string_view inName) const override;
    std::pair<std::string, std::string> GetParameterDisplayNameAndValue(int32_t inInstrumentKey,
                                                                        std::string_view inName, float inValue,
                                                                        std::string_view inVersion) const override;
    // The controller's files for the preset (its instrument's sample helper); none without one.
    void CollectFilesToExport(PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles, bool inInApp) override;
    std::string GetParameterDisplayNameFromId(uint32_t inId) const override;
    bool DescribeSampleValue(std::string_view inBytes, std::string& outText, int32_t& outFirst,
                             int32_t& outSecond) const override;
    std::string GetParamName(uint32_t inId) const override;
    std::vector<uint32_t> GetParamIds(int inPart, int inSelector) const override;
    std::string GetParamNameFromDisplayName(std::string_view inDisplayName) const override;
    std::string GetSlotInstrumentName(int inSlot) const override;
    bool IsSpecialInstrument1(int32_t inId) const override { return inId == 431 || inId == 172; }
    bool IsSpecialInstrument2(int32_t inId) const override { return inId == 601; }
    bool IsSpecialInstrument3(int32_t inId) const override { return inId == 155; }
    bool IsSpecialInstrument4(int32_t inId) const override { return inId == 511; }

    //--- Current preset.
    // The current record with the live values of slot 0 and of each part (the record as it is
    // without a wrapper).
    PresetData GetCurrentPresetData() override;
    // The same; a blank record without a controller.
    PresetData GetStatePresetData() override;
    bool SaveCurrentStateToTempPreset(std::string& outPath) override;
    bool ApplyPresetData(const PresetData& inPreset) override;
    bool ApplyPresetAsState(const PresetData& inPreset) override;
    bool IsUserPresetAllowed(const PresetDataId& inId) const override;
    void BeginBrowserLoad(int32_t inValue) override;
    bool RepairMacroValues() override;
    bool GenerateMacrosForPart(int inPart, int inMacro, bool inSingle) override;
    bool ReloadMacrosForPart(int inPart, int inMacro, bool inSingle) override;
    bool LoadCurrentMappingSlot() override;
    // Stores the slot and tells the controller.
    void SelectCurrentSlot(int inSlot) override;
    // What the toolbar's save asks as well: always in the sound-designer mode, else for a preset that
    // is not a factory one, or one of a playlist.
    bool CanSaveCurrentPreset(const PresetData& inPreset) const override;
    // The current preset has a file that a save would write over: a user preset (a factory one only
    // in the sound-designer mode).
    bool CanOverwritePreset() const override;

    //--- Saving: the preset as its bank's and name's file below the presets folder (a factory preset
    // in the sound-designer mode, else a user one), filed into the browser's database. False without
    // a browser controller, for a bank or name that is not one path component, or a failed write.
    bool SavePresetAsCurrent(const PresetData& inPreset, int inPart, int inFlag) override;

    //--- Archives: presets and banks as ZIP files (PresetExchange.h). Imported presets are saved as
    // user presets (factory ones in the sound-designer mode) and filed in one transaction; then the
    // filter tiles and the results follow. No System Exclusive converter exists: nothing converts.
    bool ExportPresets(const std::string& inPath, const std::vector<PresetData>& inPresets,
                       const PresetFilesCollector& inCollectFiles, std::string& outError) override;
    bool Import(const std::string& inPath, std::vector<PresetData>& outPresets,
                std::vector<PresetDataId>& outIds) override;
    std::vector<PresetDataId> AddPresetsToDataBase(const std::vector<PresetData>& inPresets, bool inFlag) override;
    bool ConvertSysexFile(const std::string& inPath, std::vector<PresetData>& outPresets,
                          const std::string& inBank) override;
    // Where bank pictures are read and written; empty: the resources' pack-image folder.
    void SetPackImagesFolder(std::string inFolder) { mPackImagesFolder = std::move(inFolder); }
    std::string GetPackImagesFolder() const;

    //--- Signature: no scheme exists, so a preset is never unverified; every load resets the flag.
    bool IsCurrentPresetUnverified() const override { return mPresetUnverified; }
    void CheckPresetSignature(const PresetData& inPreset);

    //--- Modes.
    bool IsSoundDesignMode() const override { return mSoundDesignOn; }
    // Stores the flag and writes "1" or "0" into the marker file (never removed); a file that cannot
    // be written is skipped silently.
    void SetSoundDesignMode(bool inOn) override;
    bool IsSoundDesignModeAvailable() const override { return mModes.mSoundDesignAvailable; }
    bool IsValidatorMode() const override { return mModes.mValidatorOn; }
    int32_t GetSpecialModeWord() const { return mSoundDesignOn ? kSoundDesignModeBit : 0; }

    //--- Usage data.
    // Appends one event to "Events" (created when missing): an object content is the event, any other
    // content goes under "content" (none for null); then "ts", "rev", "Event" and "Category". A
    // non-array "Events" is logged and nothing is added.
    void RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json& inContent,
                          int inRevision) override;
    void RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, int inRevision) override;
    // The forms other subsystems use: the flag is the revision.
    void RecordEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json& inContent,
                     bool inFlag);
    void AddUsageEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json& inContent,
                       bool inFlag);
    void AddUsageEvent(std::string_view inCategory, std::string_view inEvent, int inRevision);
    // The controller's (category, event, flag, value), e.g. "Preset" / "CC Program Change".
    void RecordControllerEvent(std::string_view inCategory, std::string_view inEvent, bool inFlag, int32_t inValue);
    // A statistic: (kind, name) with its count.
    void AddStatisticEvent(std::string_view inKind, std::string_view inName, int32_t inCount);
    // Updates the session record member by member; a non-object is ignored.
    void MergeSessionRecord(const nlohmann::json& inRecord);
    const nlohmann::json& GetSessionRecord() const { return mSessionRecord; }
    const nlohmann::json& GetUsageData() const { return mUsageData; }
    // At termination: the current preset's event (instrument, preset and type names, seconds in use)
    // and the "session_data" event (the session record, date, running time, machine).
    void AddCurrentPresetUsageEvent();
    void AddSessionDataEvent();
    // The current preset became current now (its seconds in use count from here).
    void RestartCurrentPresetClock() { mCurrentPresetSince = std::chrono::steady_clock::now(); }

private:
    // Sets a parameter of slot 0 found by name or reserved number; nothing when either is missing.
    void SetNamedParam(std::string_view inName, float inValue);
    void SetReservedParam(uint32_t inNumber, float inValue);
    float NormalisedItem(uint32_t inId, int inIndex) const;

    // What step 2 needs of a load whose step 1 ended.
    struct PendingStep2
    {
        PresetData mPreset;
        PresetLoader::PresetToLoadInfo mInfo;
        bool mLoaded = false;
    };
    // Waits until no step 2 is pending and holds the load lock; false when the loader gave up.
    bool BeginLoad(std::unique_lock<std::recursive_mutex>& outLoadLock);
    void LoadStep2(PendingStep2& ioStep);
    void ApplyLoadStep2(PendingStep2& ioStep);

    IPresetController* mController;
    PresetLoadState mLoadState;
    // Held by step 1 and step 2; recursive, since a listener told during step 2 may load again.
    std::recursive_mutex mLoadMutex;
    mutable std::mutex mPendingMutex;
    std::optional<PendingStep2> mPendingStep2;
    std::string mPresetsFolder;
    std::string mPackImagesFolder;
    // Not owned: the edit controller's, which takes it back before the manager goes.
    IOutputHWManager* mHardwareManager = nullptr;
    std::string mMarkerFolder;
    SpecialModes mModes;
    bool mSoundDesignOn = false;
    bool mPresetUnverified = false;
    nlohmann::json mUsageData = nlohmann::json::object();
    nlohmann::json mSessionRecord = nlohmann::json::object();
    std::chrono::steady_clock::time_point mStartTime = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point mCurrentPresetSince = mStartTime;
};

} // namespace Velmora::JuceVelmoraLib
