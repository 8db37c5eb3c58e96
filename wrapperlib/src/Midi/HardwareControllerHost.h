#pragma once

#include "Midi/MidiControllerDesc.h"

#include "Params/IParamListener.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowseDisplay.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

// What the hardware-controller manager asks of the preset browser controller, its playlists and
// its view: the edit controller's adapter answers from the browser controller. Message thread.
class IHardwareBrowser
{
public:
    virtual ~IHardwareBrowser() = default;

    //--- Selection and loading.
    // Moves the highlighted result (0 keeps it); its identity.
    virtual JuceVelmoraLib::PresetDataId MoveSelection(int32_t inSteps) = 0;
    virtual JuceVelmoraLib::PresetDataId GetSelectedPresetId() = 0;
    // The identity of a result row, empty outside the rows.
    virtual JuceVelmoraLib::PresetDataId GetResultRowId(int32_t inRow) = 0;
    virtual void EnsureSelection() = 0;
    virtual void LoadSelectedResult() = 0;
    // An empty path with flags 3 removes that part from the current preset.
    virtual bool LoadPresetFromPath(int32_t inMode, int32_t inSlot, const std::string& inPath, int32_t inFlags,
                                    bool inAsync) = 0;
    virtual void SetCurrentPresetFavorite(bool inLiked) = 0;
    virtual bool IsPlaylistActive() = 0;
    virtual std::vector<std::string> GetPlaylistNames() = 0;

    //--- Filter browsing.
    virtual JuceVelmoraLib::BrowseDisplay MoveFilterSelection(int32_t inSteps, float inFraction, bool inFlag) = 0;
    virtual JuceVelmoraLib::BrowseDisplay GetCurrentFilterInfo() = 0;
    // 0 instruments, 1 types, 3 banks, 4 genres.
    virtual void SetCurrentFilterCategory(int32_t inCategory, bool inFlag) = 0;
    virtual void BrowseBanks() = 0;
    virtual void ClearAllFilters(bool inOneMore) = 0;
    virtual void StopFilterBrowsing(bool inApply) = 0;
    virtual void ApplyFilterEntry() = 0;
    virtual bool IsFilterBrowsing() = 0;
    // One of the three filter-selection flags is set.
    virtual bool HasFilterSelection() = 0;
    // The current filter category's name and kind; none without a current category.
    virtual std::optional<std::pair<std::string, int32_t>> GetCurrentFilterCategory() = 0;
    virtual void SetGenreTitle(const std::string& inTitle) = 0;

    //--- Parts: the browser controller's fixed answers, as this system loads no preset into a part.
    virtual int32_t GetTargetPart() = 0;
    virtual bool SyncPartSelection(int32_t inPart) = 0;
    virtual bool UsesPartSlots() = 0;

    //--- The playlist controller's texts.
    virtual std::string GetPlaylistTitle() = 0;
    virtual std::pair<std::string, std::string> GetPlaylistCurrentTexts() = 0;
    // Empty when the position is out of range or not a preset entry.
    virtual std::string GetPlaylistHighlightedEntryText() = 0;
    virtual std::string GetPlaylistSelectedEntryText() = 0;

    //--- The editor's preset browser view.
    virtual bool HasBrowserView() = 0;
    virtual bool IsFilterPanelShown() = 0;
    virtual bool IsSecondPanelShown() = 0;
    virtual void OpenFilterPanel() = 0;
    // The view's liked-only filter.
    virtual void SetLikedFilter(bool inOn) = 0;

    //--- Hot swap and the SV3 pages.
    virtual int32_t GetHotswappedSlot() = 0;
    virtual void SetKeyboardSettingsActive(bool inOn) = 0;
    virtual void SetEditPresetActive(bool inOn) = 0;
    virtual void ClearCurrentPreset() = 0;
    virtual void FilterPresetList(bool inRunQuery, bool inReselectCurrent) = 0;
    // The filter lists the SV3 filter page shows.
    enum class FilterList
    {
        kTypes,
        kSubtypes,
        kInstruments,
        kCharacteristics,
        kPacks,
    };
    virtual std::vector<std::string> GetFilterItemNames(FilterList inList) = 0;
    virtual std::vector<std::string> GetSubtypesOfType(const std::string& inType) = 0;
    // -1 when the list has no such entry.
    virtual int32_t GetFilterItemIndex(FilterList inList, const std::string& inName) = 0;
    virtual std::string GetCanonicalInstrumentName(const std::string& inName) = 0;
};

// What the hardware-controller manager asks of the edit controller and of what it holds (the preset
// manager, the macro manager, the undo history, the MIDI output manager, the editor). Message thread.
class IHardwareControllerHost
{
public:
    virtual ~IHardwareControllerHost() = default;

    //--- Parameters.
    // A reserved parameter of slot 0 by name.
    virtual std::optional<ParamId> FindParam(std::string_view inName) const = 0;
    // A parameter of the slot by name ("TOOLTIP_UPDATE", "TOOLTIP_TEXT").
    virtual std::optional<ParamId> FindSlotParam(uint32_t inSlot, std::string_view inName) const = 0;
    virtual const ParamDescriptor* GetDescriptor(ParamId inId) const = 0;
    virtual float GetParamValue(ParamId inId) const = 0;
    virtual std::string GetParamBytes(ParamId inId) const = 0;
    // With the hardware's change source.
    virtual void SetParamValue(ParamId inId, const ParamValue& inValue) = 0;
    // Registers a listener of the parameter; false when there is no such parameter.
    virtual bool AddParamListener(ParamId inId, IParamListener& ioListener) = 0;
    // An encoder step added to the current value: (steps + fraction) / 127, or whole items for a
    // parameter with items; held to [0, 1].
    virtual void IncrementParamFromController(ParamId inId, int32_t inSteps, float inFraction);
    virtual uint32_t GetSlotCount() const = 0;
    // A parameter of slot 0 is shown on the hardware's popup only when its description says so.
    virtual bool IsShownOnHardware(ParamId inId) const = 0;
    // For a macro or hardware-mapping proxy: its target (none when unassigned) and the target's
    // display name. None for any other parameter.
    struct MappedTarget
    {
        std::optional<ParamId> mTarget;
        std::string mName;
    };
    virtual std::optional<MappedTarget> GetMappedTarget(ParamId inId) const = 0;

    //--- Macro manager and undo history.
    virtual bool HasMacroManager() const = 0;
    virtual void SelectSlotFromHardware(int32_t inDisplayedSlot, int32_t inSlot) = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;

    //--- Preset manager.
    virtual bool HasPresetManager() const = 0;
    // The current (loaded) preset record.
    virtual JuceVelmoraLib::PresetData GetLoadedPreset() const = 0;
    virtual bool IsPresetModified() const = 0;
    virtual bool CanOverwritePreset() const = 0;
    virtual bool AllowsFactoryOverwrite() const = 0;
    virtual float GetMapControllerTabValue() const = 0;
    virtual std::string GetPresetPath(const JuceVelmoraLib::PresetDataId& inId) const = 0;
    // Writes the current preset to a backup file and gives its path; empty when nothing was written.
    virtual std::string SaveCurrentPresetBackup() = 0;
    // Null without a browser controller.
    virtual IHardwareBrowser* GetBrowser() const = 0;

    //--- MIDI output manager and its port.
    virtual std::string GetSelectedControllerName() const = 0;
    virtual const MidiControllerDesc* GetSelectedControllerDesc() const = 0;
    // Either of the output manager's port names is set.
    virtual bool HasPortName() const = 0;
    virtual bool PortCanSpeak() const = 0;
    virtual void PortSendSoftDisconnect() = 0;
    virtual std::string GetHostName() const = 0;

    //--- The edit controller's hardware browsing.
    virtual void BrowsePresetFromHardware(int32_t inSteps, float inValue) = 0;
    virtual void ValidatePresetFromHardware(bool inPressed) = 0;
    virtual void BrowseFilterFromHardware(int32_t inSteps, float inValue, bool inFlag) = 0;
    virtual void ValidateFilterFromHardware(bool inPressed) = 0;
    virtual void ToggleLikedFromHardware(bool inStopTimer) = 0;
    virtual void ChangePartRange(int32_t inSteps) = 0;
    virtual void ChangePartOctave(int32_t inPart, int32_t inSteps, bool inFlag) = 0;
    virtual void ChangePartMidiChannel(int32_t inPart, int32_t inSteps) = 0;

    //--- Editor.
    virtual void ShowHardwareText(const std::string& inText) = 0;
    // Nothing while accessibility is off.
    virtual void AnnounceForAccessibility(const std::string& inText) = 0;
    virtual void ShowBrowserView() = 0;
};

} // namespace Velmora::WrapperLib
