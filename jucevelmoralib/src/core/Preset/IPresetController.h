#pragma once

#include "jucevelmoralib/src/core/Preset/ISysexConverter.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class SmartComponent;
class UIBuilder;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class IUndoSystem;
class IUndoSystemGetter;
struct PresetData;
struct PresetFileToExport;
struct PresetFileToImport;

// What the preset manager and its parameter wrapper know of one parameter.
struct PresetParamInfo
{
    // The key under which presets store the value (slot k's parameters carry "_Slot" + k + "_").
    std::string mName;
    std::string mDisplayName;
    int32_t mGroup = -1;
    // The descriptor's behaviour flags.
    uint64_t mBehaviourFlags = 0;
    // Internal parameters are the plug-in's own (identifier with the top bit set), never the host's.
    bool mInternal = false;
    // A data parameter stores bytes, not a float.
    bool mIsData = false;
    // An engine stream's parameter holds its ring's address in this process: no value of a sound,
    // never stored (a state saved again would differ in it).
    bool mIsStream = false;
    float mDefaultValue = 0.0f;
};

// A view of the edit controller that other subsystems bring up to date after they changed what it
// shows (the mapping manager after a change of the shown mapping slot).
class IControllerView
{
public:
    virtual ~IControllerView() = default;
    virtual void UpdateView() = 0;
};

// The edit controller as the preset manager sees it. The manager lives below the controller's
// library, so it reaches the controller only through this face, and the controller answers all of
// it. Parameter identifiers are the controller's (slot x 1,000,000 + index, top bit for internal
// parameters); change sources are its numbers.
class IPresetController
{
public:
    virtual ~IPresetController() = default;

    //--- Load and restore state.
    // The flag during which host parameter changes are ignored.
    virtual void SetPresetLoadingFlag(bool inLoading) = 0;
    virtual bool IsPresetLoadingFlagSet() const = 0;
    // Set while the host's saved state is being applied.
    virtual bool IsRestoringState() const = 0;
    // Set while a slot's engine change (a preset transition) is still in progress.
    virtual bool IsEngineChanging() const = 0;
    // One undo record per preset change: opened before, closed after.
    virtual void BeginPresetChangeRecord(int32_t inKind) = 0;
    virtual void EndPresetChangeRecord() = 0;
    // Captures the current preset as the undo state of a coming load into the slot. Empty: the load
    // opens its undo record when it raises the loading flag, before any value changes, and that record
    // captures the same state; a load refused before then leaves no record open.
    virtual void OnPresetLoadStart(int32_t /*inSlot*/) {}
    virtual IUndoSystem* FindUndoSystem() = 0;
    virtual IUndoSystemGetter* FindUndoSystemGetter() = 0;

    //--- The engine side of a preset load. Step 1 runs on the loader's thread, step 2 on the message
    // thread; table set 1 is the loading set.
    // Step 1: spare engines back to the cache (with a swap mode while processing runs), the slot's
    // fade-out (bounded), and the unload of swaps that finished.
    virtual void PrepareEnginesForLoad(uint32_t inSlot) = 0;
    // The slot takes the instrument for the load under way (in the caller's table set).
    virtual void SetSlotInstrument(uint32_t inSlot, uint32_t inInstrumentKey) = 0;
    // Step 2: hand the requested instruments to the audio thread and wait (bounded) for the swap.
    virtual uint32_t WaitEndOfEngineSwap(const std::array<uint32_t, 3>& inInstruments, int32_t inTableSet) = 0;
    virtual uint32_t WaitEndOfSlotEngineSwap(uint32_t inSlot, uint32_t inInstrumentId, int32_t inTableSet) = 0;
    virtual void ReleaseSpareEngines() = 0;
    // Exchanges the slot's live and loading tables, with their instruments and the flags the load
    // set on the loading record.
    virtual void SwapLoadedSlotTables(uint32_t inSlot) = 0;
    // The slot's processing guard (slot 0: every slot) around writing the preset into the engines.
    virtual void SetSlotProcessingLock(bool inLock, uint32_t inSlot) = 0;
    // Hands the slot's values to its engines (slot 0: every slot) with all-notes-off.
    virtual bool ApplyPresetToEngines(uint32_t inSlot) = 0;
    // Steps other subsystems own: the samples check, the MIDI configuration and the mapping reload.
    virtual void CheckAllSamples(uint32_t inSlot) = 0;
    virtual void ReloadSlotMidiSettings(uint32_t inSlot) = 0;
    // Re-announces the slot's parameters (slot 0: every pending slot) with the source.
    virtual void RequestSlotRefresh(uint32_t inSlot, int32_t inSource) = 0;

    //--- Parameters, in the caller's table set.
    virtual std::optional<uint32_t> FindParamIdByName(std::string_view inName, uint32_t inSlot) const = 0;
    // The reserved internal parameter of that number in the slot (the controller's reserved list).
    virtual std::optional<uint32_t> FindReservedInternalParamId(uint32_t inNumber, uint32_t inSlot) const = 0;
    // The identifiers of the slot's parameters, in table order; none for an empty slot.
    virtual std::vector<uint32_t> GetParamIds(uint32_t inSlot) const = 0;
    virtual std::optional<PresetParamInfo> GetParamInfo(uint32_t inId) const = 0;
    // What a preset load reads of each parameter: the key its value is stored under, written into
    // ioKey (a load reuses one string's room for every parameter), whether it holds bytes, and its
    // default; false for a missing parameter. Controllers answer it without making the whole info.
    virtual bool GetParamPresetKey(uint32_t inId, std::string& ioKey, bool& outIsData, float& outDefault) const
    {
        const std::optional<PresetParamInfo> info = GetParamInfo(inId);
        if (!info)
            return false;
        ioKey = info->mName;
        outIsData = info->mIsData;
        outDefault = info->mDefaultValue;
        return true;
    }
    // The item count of a discrete parameter; 0 for a continuous or missing one.
    virtual int32_t GetParamItemCount(uint32_t inId) const = 0;
    virtual std::optional<float> GetParamFloat(uint32_t inId) const = 0;
    virtual std::optional<std::string> GetParamBytes(uint32_t inId) const = 0;
    // Store the value and tell the parameter's listeners with the source; false when refused.
    virtual bool SetParamFloat(uint32_t inId, float inValue, int32_t inSource) = 0;
    virtual bool SetParamBytes(uint32_t inId, std::string_view inBytes, int32_t inSource) = 0;
    // Whether a mapping source or a macro name changed since the mappings were loaded.
    virtual bool IsMappingChanged() const = 0;

    //--- Preferences: one store per slot, texts and numbers by key.
    virtual bool GetStringPreference(std::string_view inKey, std::string& outValue, uint32_t inSlot) const = 0;
    virtual void SetStringPreference(std::string_view inKey, std::string_view inValue, uint32_t inSlot) = 0;
    virtual bool GetFloatPreference(std::string_view inKey, float& outValue, uint32_t inSlot) const = 0;
    virtual void SetFloatPreference(std::string_view inKey, float inValue, uint32_t inSlot) = 0;
    // Tells the slot that a named value changed.
    virtual void OnNamedValueChanged(std::string_view /*inKey*/, uint32_t /*inSlot*/) {}
    // Writes the slot's parameters marked for the preference file and saves that file.
    virtual bool SaveParamsToPreferences(uint32_t inSlot) = 0;

    //--- Product and instruments.
    virtual bool GetProductInformation(nlohmann::json& outInfo, int32_t inRecord) const = 0;
    virtual bool LoadInstrumentParameterFile(int32_t inInstrumentKey) = 0;
    // The display name of the instrument's parameter, else the name itself.
    virtual std::string GetParameterDisplayName(int32_t inInstrumentKey, std::string_view inName) const = 0;
    // An audio-sample parameter's stored value: its sample text and its two numbers; false when the
    // bytes cannot be read as one.
    virtual bool DescribeSampleValue(std::string_view inBytes, std::string& outText, int32_t& outFirst,
                                     int32_t& outSecond) const = 0;
    // A float parameter's display name and the display text of its normalised value, from the
    // instrument's parameter description (the version picks among versioned value lists); none when
    // the description does not hold the parameter.
    virtual std::optional<std::pair<std::string, std::string>> GetParameterDisplayNameAndValue(
        int32_t inInstrumentKey, std::string_view inName, float inValue, std::string_view inVersion) const = 0;
    // Appends the files (samples) the preset uses to an export's list and points its records at
    // their travelling paths; the flag marks the in-app pack export.
    virtual void ExportPresetSamples(PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles, bool inInApp) = 0;
    // Places the files an imported archive holds for the preset (see ImportedFilesPlacer); what it
    // leaves unplaced is not written.
    virtual void ImportPresetSamples(PresetData& ioPreset, std::vector<PresetFileToImport>& ioFiles) = 0;
    // The current instrument's parameter whose display name is the text; "" when none.
    virtual std::string GetParamNameFromDisplayName(std::string_view inDisplayName) const = 0;
    // The name of the slot's instrument with its major version; "" for an empty slot.
    virtual std::string GetSlotInstrumentName(uint32_t inSlot) const = 0;

    //--- Current preset.
    // Applies a preset as the instrument's state (the host's state path).
    virtual bool ApplyPresetAsState(const PresetData& inPreset) = 0;
    // Tells the controller that a load from the browser begins.
    virtual void BeginBrowserLoad(int32_t inValue) = 0;
    virtual bool RepairMacroValues(int32_t inInstrumentKey) = 0;
    virtual bool GenerateMacrosForPart(int32_t inPart, int32_t inMacro, bool inSingle) = 0;
    virtual bool ReloadMacrosForPart(int32_t inPart, int32_t inMacro, bool inSingle) = 0;
    // Loads the mappings of the current slot.
    virtual bool LoadCurrentMappingSlot() = 0;
    // Makes the slot the controller's current one (slots above 0 open the part's editor).
    virtual void OnCurrentSlotSelected(int32_t inSlot) = 0;
    // The controller's current view; none while its editor has no view.
    virtual IControllerView* GetControllerView() const = 0;
    // The UI builder of the editor view (slot 0); none while the editor was never built.
    virtual DeclarativeUI::UIBuilder* GetCurrentUIBuilder() const = 0;
    // A new UI builder of the controller's kind for the slot, rooted at the component, put into the
    // caller's empty holder; the controller keeps nothing of it. Empty when the controller makes none.
    virtual void NewUIBuilder(int32_t inSlot, DeclarativeUI::SmartComponent& ioRoot,
                              std::unique_ptr<DeclarativeUI::UIBuilder>& outBuilder) = 0;

    //--- Hooks the product layer answers.
    virtual void SelectMidiControllerByName(std::string_view inName) = 0;
    virtual bool HidesCharacteristicSets() const = 0;
    virtual bool AreRecommendationsAvailable() const = 0;
    // The product's System Exclusive converter, or none.
    virtual std::unique_ptr<ISysexConverter> CreateSysexConverter() const = 0;
    virtual void DumpNks2Description() = 0;
    virtual void ShowNKS2Viewer() = 0;
    virtual void ShowHardwareText(std::string_view inText) = 0;
    virtual void SetDemoSongUrl(std::string_view inUrl) = 0;
    virtual void UpdatePurchasablePacks() = 0;
    virtual void NotifyPresetDatabaseChanged() = 0;
};

} // namespace Velmora::JuceVelmoraLib
