#pragma once

#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetExchange.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetLoader.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetFileToExport.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class SmartComponent;
class UIBuilder;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class IControllerView;
class IOutputHWManager;
class IUndoSystem;
class IUndoSystemGetter;
class PresetBrowserController;
class PresetReportStore;

// The preset manager's face: the current preset and its modified mark, the listeners that follow
// them, the parameter wrapper and the browser controller it owns, and the services other subsystems
// ask of it. Every virtual operation has a body that answers what a manager without an edit
// controller answers (false, zero, none, nothing, with the few exceptions noted): the stand-alone
// BasicPresetManager answers with them. PresetManager gives the plug-in's answers.
//
// Threads: the listener set, the current preset, the arguments of event 0 and the wrapper belong to the
// message thread (and to the preset loader's step while a load holds the load state). NotifyListeners and
// MarkCurrentPresetModified may be called from any thread: off the message thread the event is
// posted with the poster given at construction and delivered later on the message thread.
class IPresetManager
{
public:
    // Told of the manager's events, on the message thread.
    class IListener
    {
    public:
        virtual ~IListener() = default;

        // Event 2.
        virtual void OnPresetManagerChanged() = 0;
        // Event 1; also called directly at the end of a preset load.
        virtual void OnCurrentPresetChanged() = 0;
        // A load ended (SetPresetLoading (false)), on the thread that ended it.
        virtual void OnPresetLoadingDone() {}
        // Event 0: the current preset or one of its parts changed; part -1 concerns no single part.
        virtual void OnPresetPartChanged(const PresetDataId& /*inId*/, int /*inSlot*/, int /*inPart*/) {}
        // The current preset's modified state changed.
        virtual void OnPresetModifiedChanged() {}
    };

    enum Event : int
    {
        kEventPresetPartChanged = 0,
        kEventCurrentPresetChanged = 1,
        kEventPresetManagerChanged = 2,
    };

    using Task = std::function<void()>;
    // Runs a task later on the message thread.
    using Poster = std::function<void(Task)>;
    // Whether the caller runs on the message thread.
    using ThreadCheck = std::function<bool()>;

    // An empty thread check takes the constructing thread as the message thread; without a poster,
    // events from other threads are delivered on the calling thread.
    explicit IPresetManager(Poster inPoster = {}, ThreadCheck inIsMessageThread = {});
    // Destroys the wrapper and the browser controller; events still posted then find nothing.
    virtual ~IPresetManager();
    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    //--- Listeners, not owned: a listener adds itself when built and removes itself when destroyed.
    void AddListener(IListener* inListener);
    void RemoveListener(IListener* inListener);
    bool HasListeners() const { return !mListeners.empty(); }
    // 0, 1 or 2 to every listener in set order; any other code does nothing. Off the message thread
    // the code is posted and delivered there.
    void NotifyListeners(int inEvent);
    // Calls OnCurrentPresetChanged on every listener now (the end of a load).
    void NotifyCurrentPresetChanged();

    //--- The modified mark.
    bool IsPresetModified() const { return mPresetModified.load(); }
    // The part mode the end of a load works out from the current parts (0: not split into parts).
    void SetPartMode(int32_t inMode) noexcept { mPartMode = inMode; }
    // Sets the mark; with listeners, records the current identity and the slot (part -1) and sends
    // event 0 (from another thread, both on the message thread).
    void MarkCurrentPresetModified(int inSlot);
    // The mapping manager's form: (parameter, part, child).
    void MarkCurrentPresetModified(int32_t inParamId, int inPart, int inChild);
    // A host-visible parameter of slot 0 changed through a mapping.
    void OnParameterChanged(uint32_t inParamId, int inSlot, uint64_t inDescriptorFlags);
    // The mark without notification (undo of a preset change, the loader).
    void SetPresetModified(bool inModified);

    //--- The wrapper, owned; installing one destroys the previous one.
    void SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper> inWrapper);
    IPresetParamWrapper* GetPresetParamWrapper() const { return mPresetParamWrapper.get(); }
    // Throws Velmora::CException when there is no wrapper.
    void EnsurePresetParamWrapper() const;

    //--- The browser controller, owned; null until the edit controller creates it.
    void SetPresetBrowserController(std::unique_ptr<PresetBrowserController> inController);
    // Throws std::runtime_error when there is none.
    PresetBrowserController* GetPresetBrowserController() const;
    bool HasPresetBrowserController() const { return mPresetBrowserController != nullptr; }
    // Null when there is none.
    PresetBrowserController* FindPresetBrowserController() const noexcept { return mPresetBrowserController.get(); }

    //--- The preset loader, owned; installing one stops and destroys the previous one.
    void SetPresetLoader(std::unique_ptr<PresetLoader> inLoader);
    PresetLoader* GetPresetLoader() const { return mPresetLoader.get(); }
    // Hands the request to the loader as an asynchronous one and returns at once.
    void RequestPresetLoad(PresetLoader::PresetToLoadInfo inInfo);

    // Runs the task now on the message thread, else posts it there.
    void RunOnMessageThread(Task inTask);
    // Whether tasks reach the message thread later (a plug-in), or run where they are asked (tests).
    bool PostsToMessageThread() const noexcept { return static_cast<bool>(mPoster); }
    // Posts the task to the message thread, behind what is queued there, even from that thread;
    // dropped when the manager is gone first. Without a poster it runs at once.
    void Post(Task inTask);
    // Tells every listener that the modified mark changed (on the message thread).
    void NotifyPresetModifiedChanged();

    //--- The current part: 0 none, n part n of the current preset.
    virtual void SetCurrentPart(int inPart) { mCurrentSlot = inPart; }
    int GetCurrentPart() const { return mCurrentSlot; }

    //--- The current preset's identity.
    void SetCurrentPresetId(const PresetDataId& inId, int32_t inInstrumentKey);
    void SetCurrentPresetLikedFlag(bool inLiked) { mCurrentPresetId.mLiked = inLiked; }

    //--- Flags the manager keeps for its callers.
    // Set while the information panel changes the current preset's information: the browser loads
    // nothing meanwhile. Any thread.
    void SetChangingPresetInfo(bool inChanging) { mChangingPresetInfo.store(inChanging); }
    bool IsChangingPresetInfo() const { return mChangingPresetInfo.load(); }
    void SetLocalPresetLoading(bool inLoading) { mLocalPresetLoading = inLoading; }
    bool IsLocalPresetLoading() const { return mLocalPresetLoading; }
    // The integer the controller's accessor reads.
    void SetIntegerSetting(int32_t inValue) { mIntegerSetting = inValue; }
    int32_t GetIntegerSetting() const { return mIntegerSetting; }

    //--- Virtual operations; the bodies are the answers without an edit controller.
    // Usage statistics.
    virtual void RecordUsageEvent(std::string_view /*inCategory*/, std::string_view /*inEvent*/,
                                  const nlohmann::json& /*inContent*/, int /*inRevision*/)
    {
    }
    virtual void RecordUsageEvent(std::string_view /*inCategory*/, std::string_view /*inEvent*/, int /*inRevision*/) {}
    virtual bool GetProductInformation(nlohmann::json& /*outInfo*/, int32_t /*inRecord*/) { return false; }
    // Modes.
    virtual bool IsSoundDesignMode() const { return false; }
    virtual void SetSoundDesignMode(bool /*inOn*/) {}
    virtual bool IsSoundDesignModeAvailable() const { return false; }
    virtual bool IsValidatorMode() const { return false; }
    // Load state.
    virtual void SetPresetLoading(bool /*inLoading*/, int /*inSlot*/, const std::function<void()>& /*inDone*/ = {}) {}
    // The single/multi switches, on the edited preset: the current preset, or for the multi-part
    // products the part that mCurrentSlot names, with that part's own part list. Made multi-part, it
    // gets its instrument's parts, each a copy of its identity, and with inDuplicatePart part 0's
    // values in every other part (throws CException first when the wrapper is missing); nothing for a
    // preset that is multi-part already. Both publish the state word and send event 1; the undo step
    // around them is their callers' (the undo history lives above this library).
    virtual void ConvertCurrentEditedPresetFromSingleToMulti(bool inDuplicatePart);
    virtual void ConvertCurrentEditedPresetFromMultiToSingle();
    // Whether the edited preset of the switches above is multi-part.
    bool IsEditedPresetMulti() const;
    // The current edited state of the whole preset: the current record with the live values.
    virtual PresetData GetCurrentPresetData() { return mCurrentPreset; }
    // The preset a save under that identity writes: the current one (part 0) with the identity in
    // place of its own, or of part n's; none for a part the preset does not have.
    static std::optional<PresetData> MakePresetToSave(const PresetDataId& inId, PresetData inCurrent, unsigned inPart);
    virtual bool CanConvertSysex() const { return false; }
    virtual void DumpNks2Description() {}
    virtual bool AreRecommendationsAvailable() const { return false; }
    virtual IUndoSystem* GetUndoSystem() { return nullptr; }
    virtual IUndoSystemGetter* GetUndoSystemGetter() { return nullptr; }

    // Loads a prepared preset: writes it into the parameters through the wrapper (LoadPreset), and on
    // success makes it the current preset and tells the browser controller. True when applied.
    virtual bool Load(const PresetData& inPreset, const PresetLoader::PresetToLoadInfo& inInfo);
    // A preset file into the record (see the free ReadPresetFile for the options); false, and a blank
    // record, when it cannot be read.
    virtual bool ReadPresetFile(const std::string& inPath, PresetData& outPreset, int inOptions);
    // Only the identity of a preset file, with the same options and failure rules.
    virtual bool ReadPresetId(const std::string& inPath, PresetDataId& outId, int inOptions);
    // Removes part 1 or 2 of a multi-part preset: its identity becomes the blank one and its part
    // list empties. Refused (logged, false) for slot 0, a single preset and a slot beyond the parts.
    virtual bool RemoveSlot(PresetData& ioPreset, int inSlot);
    // Replaces a single preset by a multi-part record of the preset player holding it as part inSlot:
    // the preset's identity becomes that part's (the record keeps its texts, in multi mode), its part
    // list the part's list, its values go under the slot's prefix; the other part stays blank.
    // Refused (logged, false, nothing changed) for slot 0, a slot beyond the player's parts and a
    // record that already is multi-part. The flag is the callers' and changes nothing.
    virtual bool ConvertPresetToQuillBaySlot(PresetData& ioPreset, int inSlot, bool inPartLoad);
    // Replaces a multi-part record by its part inPart as a single preset: the part's identity (the
    // record's own when the part is blank), its own part list and its values without the part's slot
    // prefix. Refused (logged, false, nothing changed) for part 0, a part other than 1 in single mode
    // and a part beyond the parts. The flag is the callers' and changes nothing.
    virtual bool ConvertQuillBaySlotToPluginSingle(PresetData& ioPreset, int inPart, bool inFlag);
    // Copies the current values of part inSource of the slot to its part inDestination through the
    // wrapper; only the destination's parameters are written. Always true. The change mode of the
    // writes is the caller's (the flag is passed on by callers and changes nothing here).
    virtual bool LoadPresetPartIntoSlot(IPresetParamWrapper& ioWrapper, int inSource, int inDestination, int inSlot,
                                        int inFlag);
    // Loads part inPart (-1 counts as 0) of the identity's preset file into part inChild of the current
    // preset and stores the identity as that part's; callers wrap it in an undo step. False when the
    // file cannot be read; throws without a parameter wrapper.
    virtual bool LoadSinglePresetIntoSlot(const PresetDataId& inId, int inPart, int inChild);
    // Gives the slots the instruments of the preset about to be written (slot 0: every slot).
    virtual void SetSlotInstruments(const PresetData& /*inPreset*/, uint32_t /*inSlot*/) {}

    //--- Preset files and banks, as the remote console asks for them. Without an edit controller
    // nothing is imported, exported or saved; a preset file is still read and written.
    // Reads preset files, bank archives and their files; true when anything was imported.
    virtual bool Import(const std::string& /*inPath*/, std::vector<PresetData>& /*outPresets*/,
                        std::vector<PresetDataId>& /*outIds*/)
    {
        return false;
    }
    // Files imported presets into the database and saves each to its file; answers those that could
    // not be saved, which are not in the library.
    virtual std::vector<PresetDataId> AddPresetsToDataBase(const std::vector<PresetData>& /*inPresets*/,
                                                           bool /*inFlag*/)
    {
        return {};
    }
    // The programs of a System Exclusive dump as presets of the bank; false when none converts.
    virtual bool ConvertSysexFile(const std::string& /*inPath*/, std::vector<PresetData>& /*outPresets*/,
                                  const std::string& /*inBank*/)
    {
        return false;
    }
    // The preset of a browser identity read from its file; none when it cannot be found or read.
    virtual std::optional<PresetData> LoadPresetDataFromFile(const PresetDataId& inId);
    // The export of presets into one archive: the entry of the current preset's bank and name is
    // replaced by the current edited state (the archive holds what the user hears), then ExportPresets
    // writes it. An empty list fails with "Cannot export an empty preset list".
    PresetExchangeResult Export(const std::string& inPath, std::vector<PresetData> inPresets);
    // The presets into one archive; false with the reason when it fails. inCollectFiles lists the files
    // each preset takes along; empty: the manager's own look-up for an archive of the browser.
    virtual bool ExportPresets(const std::string& /*inPath*/, const std::vector<PresetData>& /*inPresets*/,
                               const PresetFilesCollector& /*inCollectFiles*/, std::string& outError)
    {
        outError = "exporting needs the preset manager of the plug-in";
        return false;
    }
    // Saves the preset as a preset of its bank and name; false when it was not written.
    virtual bool SavePresetAsCurrent(const PresetData& /*inPreset*/, int /*inPart*/, int /*inFlag*/) { return false; }
    // Writes the preset to the path as a preset file and checks it by reading it back.
    virtual bool WritePresetFile(const std::string& inPath, const PresetData& inPreset);
    // A factory preset's editable record (its liked flag) under "FactoryEdit"; the factory file stays as
    // shipped. False for a preset that is not a factory one.
    virtual bool WritePresetId(const std::string& inPath, const PresetDataId& inId);
    // The preset of an identity read from the file its identity names; none without a browser
    // controller, a path or a readable file.
    std::optional<PresetData> ReadPresetOfId(const PresetDataId& inId) const;
    // Moves the values of part inFrom of the record to the place of part inTo (the slot names of its
    // instrument); the values already at inTo are replaced.
    void ConvertPresetChildXToChildY(PresetData& ioPreset, int inFrom, int inTo) const;
    // Writes the preset where its identity puts it and stores it in the browser's database; the path,
    // or none when nothing was written.
    std::optional<std::string> SavePresetFileAndUpdatePresetList(const PresetData& inPreset);
    // What a save refuses, checked in order: empty texts when the identity may be saved.
    struct SaveCheck
    {
        bool mOk = true;
        std::string mTitle;
        std::string mMessage;
    };
    virtual SaveCheck CheckPresetBeforeSave(const PresetDataId& inId) const;
    // The identity's preset file below the presets folder (the browser controller's while there is one).
    std::string GetPresetFilePathOfId(const PresetDataId& inId) const;
    // Whether that file exists. A name that differs only in letter case counts too, as on the file
    // systems that ignore case, so that both files never come to stand side by side.
    virtual bool PresetFileExists(const PresetDataId& inId) const;
    // The preset as usage events describe it: "path" always; "preset_name", "type_name" and
    // "instrument_name" for a preset that is not a factory one; "preset_modified" with the mark.
    nlohmann::json GetPresetInfoAsJson(const PresetDataId& inId, bool inModifiedMark) const;

    // The edit controller's current view; none without an edit controller or while it has none.
    virtual IControllerView* GetControllerView() const { return nullptr; }
    // The edit controller's UI builder of the editor view; none without an edit controller or while
    // it has no editor.
    virtual DeclarativeUI::UIBuilder* GetCurrentUIBuilder() const { return nullptr; }
    // A new UI builder of the edit controller's kind for the slot, rooted at the component, put into
    // the caller's empty holder; the caller owns it. The holder stays empty without an edit controller.
    // A holder, not a result: builders live above this library, which cannot destroy one.
    virtual void CreateUIBuilder(int /*inSlot*/, DeclarativeUI::SmartComponent& /*ioRoot*/,
                                 std::unique_ptr<DeclarativeUI::UIBuilder>& /*outBuilder*/)
    {
    }

    virtual bool IsPresetLoading() const { return false; }
    // Loading a preset or restoring the host's state.
    virtual bool IsLoading() const { return false; }
    virtual bool IsRestoringState() const { return false; }
    virtual bool IsEngineChanging() const { return false; }
    virtual void OnPresetLoadStart(int /*inSlot*/) {}
    virtual bool IsUserPresetAllowed(const PresetDataId& /*inId*/) const { return true; }
    virtual bool GenerateMacrosForPart(int /*inPart*/, int /*inMacro*/, bool /*inSingle*/) { return true; }
    virtual bool LoadCurrentMappingSlot() { return true; }
    virtual bool ApplyPresetData(const PresetData& /*inPreset*/) { return true; }
    virtual bool ApplyPresetAsState(const PresetData& /*inPreset*/) { return false; }
    // The state as a preset; a blank record without a controller.
    virtual PresetData GetStatePresetData() { return PresetData(); }
    // The current state written as a preset file into the user presets' "tmp" folder; its path goes
    // to outPath. False when nothing was written.
    virtual bool SaveCurrentStateToTempPreset(std::string& /*outPath*/) { return false; }
    virtual std::string GetParamNameFromDisplayName(std::string_view inDisplayName) const
    {
        return std::string(inDisplayName);
    }
    virtual bool ReloadMacrosForPart(int /*inPart*/, int /*inMacro*/, bool /*inSingle*/) { return false; }
    virtual bool RepairMacroValues() { return false; }
    // A product's own sample checks of a preset being validated; none here.
    virtual void ValidatePresetSamples(PresetReportStore& /*ioIssues*/, const PresetData& /*inPreset*/) {}
    virtual void BeginBrowserLoad(int32_t /*inValue*/) {}
    virtual void SelectCurrentSlot(int inSlot) { mCurrentSlot = inSlot; }
    virtual bool CanSaveCurrentPreset(const PresetData& /*inPreset*/) const { return false; }
    // The current preset's file exists and may be written over.
    virtual bool CanOverwritePreset() const { return false; }
    virtual bool IsCurrentPresetUnverified() const { return false; }
    virtual void StopAudioDemo() {}

    // Preferences: one store per slot behind every name.
    virtual bool GetSlotStringPreference(std::string_view /*inKey*/, std::string& /*outValue*/, int /*inSlot*/) const
    {
        return false;
    }
    virtual void SetSlotStringPreference(std::string_view /*inKey*/, std::string_view /*inValue*/, bool /*inSave*/,
                                         int /*inSlot*/)
    {
    }
    virtual bool GetBrowserPreference(std::string_view /*inKey*/, float& /*outValue*/, int /*inSlot*/) const
    {
        return false;
    }
    virtual bool GetBrowserPreference(std::string_view /*inKey*/, std::string& /*outValue*/, int /*inSlot*/) const
    {
        return false;
    }
    virtual void SetBrowserPreference(std::string_view /*inKey*/, bool /*inSave*/, int /*inSlot*/, float /*inValue*/) {}
    virtual void SetBrowserPreference(std::string_view /*inKey*/, bool /*inSave*/, int /*inSlot*/,
                                      std::string_view /*inValue*/)
    {
    }
    virtual bool GetFloatValue(std::string_view /*inKey*/, float& /*outValue*/, int /*inSlot*/) const { return false; }
    virtual void SetFloatValue(std::string_view /*inKey*/, float /*inValue*/, bool /*inNotify*/, int /*inSlot*/) {}
    // Preference names other subsystems use; each is one of the operations above.
    bool GetStringPref(std::string_view inKey, std::string& outValue, int inSlot) const
    {
        return GetSlotStringPreference(inKey, outValue, inSlot);
    }
    void SetStringPref(std::string_view inKey, std::string_view inValue, bool inSave, int inSlot)
    {
        SetSlotStringPreference(inKey, inValue, inSave, inSlot);
    }
    bool GetPreferenceString(std::string_view inKey, std::string& outValue, int inSlot) const
    {
        return GetSlotStringPreference(inKey, outValue, inSlot);
    }
    void SetPreferenceString(std::string_view inKey, std::string_view inValue, bool inSave, int inSlot)
    {
        SetSlotStringPreference(inKey, inValue, inSave, inSlot);
    }
    bool GetInternalValue(std::string_view inKey, float& outValue, int inSlot) const
    {
        return GetBrowserPreference(inKey, outValue, inSlot);
    }
    void SetNamedValue(std::string_view inKey, bool inSave, int inSlot, float inValue)
    {
        SetBrowserPreference(inKey, inSave, inSlot, inValue);
    }

    // Parameters of the edit controller.
    virtual void SetBrowserParameter(float /*inValue*/) {}
    void SetBrowsingSwitch(float inValue) { SetBrowserParameter(inValue); }
    virtual void SetBrowsingCategory(int /*inIndex*/) {}
    virtual void SetHardwareFilterMode(float /*inValue*/) {}
    virtual void SetHardwareFilterDisplay(int /*inItem*/) {}
    // The playlist row in an internal parameter. Empty: this product's instrument has no such
    // parameter; the host's state keeps the playlist and its current entry itself.
    virtual void SetPlaylistPositionParameter(float /*inValue*/) {}
    // Opens the undoable change of a preset load ahead of the load a playlist asks for. Empty: the load
    // opens that change itself when it starts, so a load refused before it starts leaves none open.
    virtual void BeginPresetChange(bool /*inFlag*/) {}
    // The connected hardware controller's manager; none here.
    virtual IOutputHWManager* GetHardwareManager() const { return nullptr; }
    virtual float GetMapControllerTabValue() const { return 0.0f; }

    // Hooks.
    virtual void SelectMidiController(std::string_view /*inName*/) {}
    virtual bool HidesCharacteristicSets() const { return false; }
    virtual void ShowNKS2Viewer() {}
    virtual void ShowHardwareText(std::string_view /*inText*/) {}
    virtual void SetDemoSongUrl(std::string_view /*inUrl*/) {}
    virtual void UpdatePurchasablePacks() {}
    virtual void NotifyPresetDatabaseChanged() {}

    // Look-ups.
    virtual bool LoadInstrumentParameterFile(int32_t /*inInstrumentKey*/) { return false; }
    virtual std::string GetParameterDisplayName(int32_t /*inInstrumentKey*/, std::string_view /*inName*/) const
    {
        return {};
    }
    // A float parameter's display name and value text: what the instrument's parameter description
    // gives, else the display name (the name itself when there is none) and the value with six
    // decimals.
    virtual std::pair<std::string, std::string> GetParameterDisplayNameAndValue(int32_t inInstrumentKey,
                                                                                std::string_view inName, float inValue,
                                                                                std::string_view inVersion) const;
    // Appends the additional files (samples) the preset uses; the flag marks the in-app pack export.
    // None here.
    virtual void CollectFilesToExport(PresetData& /*ioPreset*/, std::vector<PresetFileToExport>& /*ioFiles*/,
                                      bool /*inInApp*/)
    {
    }
    virtual std::string GetParameterDisplayNameFromId(uint32_t /*inId*/) const { return {}; }
    // An audio-sample parameter's stored value, read by the controller; false without one.
    virtual bool DescribeSampleValue(std::string_view /*inBytes*/, std::string& /*outText*/, int32_t& /*outFirst*/,
                                     int32_t& /*outSecond*/) const
    {
        return false;
    }
    virtual std::string GetParamName(uint32_t /*inId*/) const { return {}; }
    virtual std::vector<uint32_t> GetParamIds(int /*inPart*/, int /*inSelector*/) const { return {}; }
    virtual std::string GetSlotInstrumentName(int /*inSlot*/) const { return {}; }
    // Five tests of an instrument id; the pack page gives no icon to an instrument that passes one.
    virtual bool IsSpecialInstrument1(int32_t /*inId*/) const { return false; }
    virtual bool IsSpecialInstrument2(int32_t /*inId*/) const { return false; }
    virtual bool IsSpecialInstrument3(int32_t /*inId*/) const { return false; }
    virtual bool IsSpecialInstrument4(int32_t /*inId*/) const { return false; }
    virtual bool IsSpecialInstrument5(int32_t /*inId*/) const { return false; }

    // Names other subsystems use for the operations above.
    bool GetProductInfo(nlohmann::json& outInfo, int32_t inRecord) { return GetProductInformation(outInfo, inRecord); }
    bool GetInstrumentInformation(nlohmann::json& outInfo, int32_t inKey)
    {
        return GetProductInformation(outInfo, inKey);
    }
    bool IsSoundDesignerMode() const { return IsSoundDesignMode(); }
    bool HasSoundDesignMarker() const { return IsSoundDesignModeAvailable(); }
    bool IsLoadingState() const { return IsLoading(); }
    bool HasInvalidSignature() const { return IsCurrentPresetUnverified(); }
    PresetData GetStateAsPreset() { return GetCurrentPresetData(); }

    //--- Shared state. The current preset is one record; its identity, parts and the parts' own part
    // lists are views of it, so they never drift apart.
    PresetData mCurrentPreset;
    PresetDataId& mCurrentPresetId = mCurrentPreset.mId;
    std::vector<PresetDataId>& mCurrentParts = mCurrentPreset.mChildren;
    std::vector<std::vector<PresetDataId>>& mSlotParts = mCurrentPreset.mChildLists;
    std::string mCurrentPresetFilePath;
    // 0 none, n part n.
    int mCurrentSlot = 0;
    // The arguments of the next event 0.
    PresetDataId mNotifiedPresetId;
    int mNotifiedSlot = 0;
    int mNotifiedPart = -1;
    // 0: not split into parts.
    int32_t mPartMode = 0;
    // Written by the single/multi switches; the host's MIDI mapping reads it on the host's thread.
    std::atomic<int32_t> mSingleMultiState{0};
    // The byte the controller's save indicator reads.
    uint8_t mSaveState = 0;
    // The information panel's flags.
    bool mRefreshAfterEdit = false;
    bool mSavingAfterEdit = false;
    bool mPlaylistEdited = false;
    // What was saved last, and two markers of the changes since.
    PresetDataId mSavedPresetId;
    int32_t mModificationMarker1 = 0;
    int32_t mModificationMarker2 = 0;
    std::atomic<bool> mStopping{false};
    std::atomic<bool> mLoadFlag1{false};
    std::atomic<bool> mLoadFlag2{false};

protected:
    // The listeners in set order, copied so that a listener may leave (or another join) during the
    // delivery; each is checked against the live set before it is called.
    std::vector<IListener*> ListenerSnapshot() const;
    bool IsListening(IListener* inListener) const { return mListeners.count(inListener) != 0; }
    bool IsOnMessageThread() const { return mIsMessageThread(); }

private:
    void Dispatch(int inEvent);

    std::set<IListener*> mListeners;
    std::atomic<bool> mPresetModified{false};
    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;
    std::unique_ptr<PresetBrowserController> mPresetBrowserController;
    std::unique_ptr<PresetLoader> mPresetLoader;
    bool mLocalPresetLoading = false;
    std::atomic<bool> mChangingPresetInfo{false};
    int32_t mIntegerSetting = 0;
    Poster mPoster;
    ThreadCheck mIsMessageThread;
    // Posted events hold a weak reference: they find it expired once the manager is gone.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

// The inverse of ConvertQuillBaySlotToPluginSingle: writes a single preset back into part inPart of a
// preset player's record (its values under the part's slot prefix, the part's identity and part list).
// Refused (logged, false, nothing changed) for part 0, a part beyond the record's parts, a single preset
// that is itself multi-part and a record that is not the preset player's.
bool ReplaceQuillBaySlotWithPluginSingle(PresetData& ioMulti, const PresetData& inSingle, int inPart);

} // namespace Velmora::JuceVelmoraLib
