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
// its view. Every answer here is the one of a browser that knows no hardware browsing yet; the
// edit controller's adapter and the tests' fakes give theirs. Message thread.
class IHardwareBrowser
{
public:
    virtual ~IHardwareBrowser() = default;

    //--- Selection and loading.
    // Moves the highlighted result (0 keeps it); its identity.
    virtual JuceVelmoraLib::PresetDataId MoveSelection(int32_t /*inSteps*/) { return {}; }
    virtual JuceVelmoraLib::PresetDataId GetSelectedPresetId() { return {}; }
    // The identity of a result row, empty outside the rows.
    virtual JuceVelmoraLib::PresetDataId GetResultRowId(int32_t /*inRow*/) { return {}; }
    virtual void EnsureSelection() {}
    virtual void LoadSelectedResult() {}
    // An empty path with flags 3 removes that part from the current preset.
    virtual bool LoadPresetFromPath(int32_t /*inMode*/, int32_t /*inSlot*/, const std::string& /*inPath*/,
                                    int32_t /*inFlags*/, bool /*inAsync*/)
    {
        return false;
    }
    virtual void SetCurrentPresetFavorite(bool /*inLiked*/) {}
    virtual bool IsPlaylistActive() { return false; }
    virtual std::vector<std::string> GetPlaylistNames() { return {}; }

    //--- Filter browsing.
    virtual JuceVelmoraLib::BrowseDisplay MoveFilterSelection(int32_t /*inSteps*/, float /*inFraction*/,
                                                              bool /*inFlag*/)
    {
        return {};
    }
    virtual JuceVelmoraLib::BrowseDisplay GetCurrentFilterInfo() { return {}; }
    // 0 instruments, 1 types, 3 banks, 4 genres.
    virtual void SetCurrentFilterCategory(int32_t /*inCategory*/, bool /*inFlag*/) {}
    virtual void BrowseBanks() {}
    virtual void ClearAllFilters(bool /*inOneMore*/) {}
    virtual void StopFilterBrowsing(bool /*inApply*/) {}
    virtual void ApplyFilterEntry() {}
    virtual bool IsFilterBrowsing() { return false; }
    // One of the three filter-selection flags is set.
    virtual bool HasFilterSelection() { return false; }
    // The current filter category's name and kind; none without a current category.
    virtual std::optional<std::pair<std::string, int32_t>> GetCurrentFilterCategory() { return std::nullopt; }
    virtual void SetGenreTitle(const std::string& /*inTitle*/) {}

    //--- Parts: none in this system.
    virtual int32_t GetTargetPart() { return 0; }
    virtual bool SyncPartSelection(int32_t /*inPart*/) { return true; }
    virtual bool UsesPartSlots() { return false; }

    //--- The playlist controller's texts.
    virtual std::string GetPlaylistTitle() { return {}; }
    virtual std::pair<std::string, std::string> GetPlaylistCurrentTexts() { return {}; }
    // Empty when the position is out of range or not a preset entry.
    virtual std::string GetPlaylistHighlightedEntryText() { return {}; }
    virtual std::string GetPlaylistSelectedEntryText() { return {}; }

    //--- The editor's preset browser view.
    virtual bool HasBrowserView() { return false; }
    virtual bool IsFilterPanelShown() { return false; }
    virtual bool IsSecondPanelShown() { return false; }
    virtual void OpenFilterPanel() {}
    // The view's liked-only filter.
    virtual void SetLikedFilter(bool /*inOn*/) {}

    //--- Hot swap and the SV3 pages: no part is hot-swapped and the browser keeps no page flags.
    virtual int32_t GetHotswappedSlot() { return 0; }
    virtual void SetKeyboardSettingsActive(bool /*inOn*/) {}
    virtual void SetEditPresetActive(bool /*inOn*/) {}
    virtual void ClearCurrentPreset() {}
    virtual void FilterPresetList(bool /*inRunQuery*/, bool /*inReselectCurrent*/) {}
    // The filter lists the SV3 filter page shows.
    enum class FilterList
    {
        kTypes,
        kSubtypes,
        kInstruments,
        kCharacteristics,
        kPacks,
    };
    virtual std::vector<std::string> GetFilterItemNames(FilterList /*inList*/) { return {}; }
    virtual std::vector<std::string> GetSubtypesOfType(const std::string& /*inType*/) { return {}; }
    // -1 when the list has no such entry.
    virtual int32_t GetFilterItemIndex(FilterList /*inList*/, const std::string& /*inName*/) { return -1; }
    virtual std::string GetCanonicalInstrumentName(const std::string& inName) { return inName; }
};

// What the hardware-controller manager asks of the edit controller and of what it holds (the preset
// manager, the macro manager, the undo history, the MIDI output manager, the editor). Neutral
// answers by default: no parameter, no preset manager, no browser. Message thread.
class IHardwareControllerHost
{
public:
    virtual ~IHardwareControllerHost() = default;

    //--- Parameters.
    // A reserved parameter of slot 0 by name.
    virtual std::optional<ParamId> FindParam(std::string_view /*inName*/) const { return std::nullopt; }
    // A parameter of the slot by name ("TOOLTIP_UPDATE", "TOOLTIP_TEXT").
    virtual std::optional<ParamId> FindSlotParam(uint32_t /*inSlot*/, std::string_view /*inName*/) const
    {
        return std::nullopt;
    }
    virtual const ParamDescriptor* GetDescriptor(ParamId /*inId*/) const { return nullptr; }
    virtual float GetParamValue(ParamId /*inId*/) const { return 0.0f; }
    virtual std::string GetParamBytes(ParamId /*inId*/) const { return {}; }
    // With the hardware's change source.
    virtual void SetParamValue(ParamId /*inId*/, const ParamValue& /*inValue*/) {}
    // Registers a listener of the parameter; false when there is no such parameter.
    virtual bool AddParamListener(ParamId /*inId*/, IParamListener& /*ioListener*/) { return false; }
    // An encoder step added to the current value: (steps + fraction) / 127, or whole items for a
    // parameter with items; held to [0, 1].
    virtual void IncrementParamFromController(ParamId inId, int32_t inSteps, float inFraction);
    virtual uint32_t GetSlotCount() const { return 3; }
    // A parameter of slot 0 is shown on the hardware's popup only when its description says so.
    virtual bool IsShownOnHardware(ParamId /*inId*/) const { return true; }
    // For a macro or hardware-mapping proxy: its target (none when unassigned) and the target's
    // display name. None for any other parameter.
    struct MappedTarget
    {
        std::optional<ParamId> mTarget;
        std::string mName;
    };
    virtual std::optional<MappedTarget> GetMappedTarget(ParamId /*inId*/) const { return std::nullopt; }

    //--- Macro manager and undo history.
    virtual bool HasMacroManager() const { return false; }
    virtual void SelectSlotFromHardware(int32_t /*inDisplayedSlot*/, int32_t /*inSlot*/) {}
    virtual bool CanUndo() const { return false; }
    virtual bool CanRedo() const { return false; }

    //--- Preset manager.
    virtual bool HasPresetManager() const { return false; }
    // The current (loaded) preset record.
    virtual JuceVelmoraLib::PresetData GetLoadedPreset() const { return {}; }
    virtual bool IsPresetModified() const { return false; }
    virtual bool CanOverwritePreset() const { return false; }
    virtual bool AllowsFactoryOverwrite() const { return false; }
    virtual float GetMapControllerTabValue() const { return 0.0f; }
    virtual std::string GetPresetPath(const JuceVelmoraLib::PresetDataId& /*inId*/) const { return {}; }
    // Writes the current preset to a backup file and gives its path; empty when nothing was written.
    virtual std::string SaveCurrentPresetBackup() { return {}; }
    // Null without a browser controller.
    virtual IHardwareBrowser* GetBrowser() const { return nullptr; }

    //--- MIDI output manager and its port.
    virtual std::string GetSelectedControllerName() const { return {}; }
    virtual const MidiControllerDesc* GetSelectedControllerDesc() const { return nullptr; }
    // Either of the output manager's port names is set.
    virtual bool HasPortName() const { return false; }
    virtual bool PortCanSpeak() const { return true; }
    virtual void PortSendSoftDisconnect() {}
    virtual std::string GetHostName() const { return {}; }

    //--- The edit controller's hardware browsing.
    virtual void BrowsePresetFromHardware(int32_t /*inSteps*/, float /*inValue*/) {}
    virtual void ValidatePresetFromHardware(bool /*inPressed*/) {}
    virtual void BrowseFilterFromHardware(int32_t /*inSteps*/, float /*inValue*/, bool /*inFlag*/) {}
    virtual void ValidateFilterFromHardware(bool /*inPressed*/) {}
    virtual void ToggleLikedFromHardware(bool /*inStopTimer*/) {}
    virtual void ChangePartRange(int32_t /*inSteps*/) {}
    virtual void ChangePartOctave(int32_t /*inPart*/, int32_t /*inSteps*/, bool /*inFlag*/) {}
    virtual void ChangePartMidiChannel(int32_t /*inPart*/, int32_t /*inSteps*/) {}

    //--- Editor.
    virtual void ShowHardwareText(const std::string& /*inText*/) {}
    // Nothing while accessibility is off.
    virtual void AnnounceForAccessibility(const std::string& /*inText*/) {}
    virtual void ShowBrowserView() {}
};

} // namespace Velmora::WrapperLib
