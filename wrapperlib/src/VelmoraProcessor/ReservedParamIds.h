#pragma once

#include "Params/ParamId.h"
#include "Params/RelaxedAtomic.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Velmora::WrapperLib {

// The parameters the controller's own code addresses by number rather than by name, in three
// families per slot plus the MIDI controller rows of slot 0. The numbers below are the places in
// the families' name lists (GetReservedInternalNames and the others).
namespace ReservedInternal {
inline constexpr uint32_t kKeyboardNote1 = 0;
// Like "KeyboardNote1", the first of a run of 128 identifiers, one per MIDI note.
inline constexpr uint32_t kNoteColor1 = 1;
// The hardware part button of slot 0; slots 1 and 2 have the two identifiers after it.
inline constexpr uint32_t kControllerTabSelect1 = 3;
inline constexpr uint32_t kPresetLoading = 4;
inline constexpr uint32_t kGuiSize = 6;
inline constexpr uint32_t kAntiAliasing = 7;
inline constexpr uint32_t kFrameLimiter = 8;
inline constexpr uint32_t kMono = 9;
inline constexpr uint32_t kMonoInput = 10;
inline constexpr uint32_t kMonoOutput = 11;
inline constexpr uint32_t kMapAssignModeOn = 12;
inline constexpr uint32_t kMapControllerTab = 13;
inline constexpr uint32_t kMacroEdited = 14;
inline constexpr uint32_t kCurrentMapAssignTargetParamId = 15;
inline constexpr uint32_t kMacroAssignedParamIdChanged = 16;
inline constexpr uint32_t kFirstPlayableNote = 17;
inline constexpr uint32_t kMultiCore = 18;
inline constexpr uint32_t kStandaloneTempo = 19;
inline constexpr uint32_t kStandaloneTempoExternalSync = 20;
inline constexpr uint32_t kSplitMode = 21;
inline constexpr uint32_t kSplitPoint = 22;
inline constexpr uint32_t kBassOnOff = 23;
inline constexpr uint32_t kGreyKeys = 24;
inline constexpr uint32_t kLowerSplit = 25;
inline constexpr uint32_t kUpperSplit = 26;
inline constexpr uint32_t kMidiMode = 27;
inline constexpr uint32_t kSlot1LowNote = 29;
inline constexpr uint32_t kSlot1HighNote = 30;
inline constexpr uint32_t kSlot1MidiChannel = 31;
inline constexpr uint32_t kSlot1Transpose = 32;
inline constexpr uint32_t kSlot1TransposeOctave = 33;
inline constexpr uint32_t kSlot2LowNote = 34;
inline constexpr uint32_t kSlot2HighNote = 35;
inline constexpr uint32_t kSlot2MidiChannel = 36;
inline constexpr uint32_t kSlot2Transpose = 37;
inline constexpr uint32_t kSlot2TransposeOctave = 38;
inline constexpr uint32_t kStartPage = 39;
inline constexpr uint32_t kSplitPointMode = 40;
inline constexpr uint32_t kParamTransferAssignModeOn = 43;
inline constexpr uint32_t kMpeEnabled = 44;
inline constexpr uint32_t kMpeGlobalChannel = 45;
inline constexpr uint32_t kMpeNoteChannelsNb = 46;
inline constexpr uint32_t kMpeSlideCC = 47;
inline constexpr uint32_t kMpeSlideMode = 48;
inline constexpr uint32_t kLatencyUpdated = 49;
inline constexpr uint32_t kUrlAudioStreamerPlay = 56;
inline constexpr uint32_t kTransposeMinus = 65;
inline constexpr uint32_t kTransposePlus = 66;
inline constexpr uint32_t kMidiControllerLock = 67;
inline constexpr uint32_t kMidiEvent = 68;
inline constexpr uint32_t kCount = 69;
} // namespace ReservedInternal

namespace ReservedHost {
inline constexpr uint32_t kMpePitchBend0 = 0;
// The first of sixteen program-change parameters, one per MIDI channel.
inline constexpr uint32_t kVstProgramChange0 = 3;
inline constexpr uint32_t kSelectPresetTimeout = 4;
inline constexpr uint32_t kBrowsePreset = 5;
inline constexpr uint32_t kValidatePreset = 6;
inline constexpr uint32_t kBrowseFilter = 7;
inline constexpr uint32_t kValidateFilter = 8;
inline constexpr uint32_t kSelectMultiFilter = 9;
inline constexpr uint32_t kClearFilters = 10;
inline constexpr uint32_t kActiveFilterPreset = 11;
inline constexpr uint32_t kActiveFilterCategory = 12;
inline constexpr uint32_t kBrowseBack = 13;
inline constexpr uint32_t kSendValuesToMidiController = 14;
inline constexpr uint32_t kPreviousPreset = 15;
inline constexpr uint32_t kNextPreset = 16;
inline constexpr uint32_t kHwControllerShift = 17;
inline constexpr uint32_t kOctMinus = 18;
inline constexpr uint32_t kOctPlus = 19;
inline constexpr uint32_t kSelectSorvikMk2Filter = 20;
inline constexpr uint32_t kHardwareSaveControl = 22;
inline constexpr uint32_t kHardwareUndoControl = 23;
inline constexpr uint32_t kHardwareRedoControl = 24;
// The first of eight display buttons.
inline constexpr uint32_t kHardwareDisplayControl1 = 25;
inline constexpr uint32_t kHardwareBackControl = 33;
inline constexpr uint32_t kCount = 34;
} // namespace ReservedHost

namespace MandatoryInternal {
inline constexpr uint32_t kMidiAssign = 2;
inline constexpr uint32_t kCurrentParamIdSelectedForMidiCCAssignment = 3;
inline constexpr uint32_t kParamIdMidiAssignmentChanged = 4;
inline constexpr uint32_t kMidiChannel = 5;
inline constexpr uint32_t kCpu = 6;
inline constexpr uint32_t kMidiController = 7;
inline constexpr uint32_t kMidiControllerName = 8;
inline constexpr uint32_t kHardwareDisplay = 9;
inline constexpr uint32_t kHardwareFilterMode = 11;
inline constexpr uint32_t kHardwareFilterDisplay = 12;
inline constexpr uint32_t kMidiTakeOverMode = 13;
inline constexpr uint32_t kHardwareMappingChanged = 19;
inline constexpr uint32_t kGuiVisible = 14;
inline constexpr uint32_t kPluginHostType = 15;
inline constexpr uint32_t kEnableAccessibility = 20;
inline constexpr uint32_t kHardwareReceiveSoftConnect = 21;
inline constexpr uint32_t kGlobalInputMidiChannel = 24;
inline constexpr uint32_t kCount = 25;
} // namespace MandatoryInternal

namespace MidiControllerRow {
inline constexpr uint32_t kPitchBend = 0;
inline constexpr uint32_t kModWheel = 6;
inline constexpr uint32_t kCount = 14;
// The row's own name, then "Channel1_" + name to "Channel16_" + name.
inline constexpr uint32_t kEntryCount = 17;
} // namespace MidiControllerRow

std::span<const std::string_view> GetReservedInternalNames() noexcept;
std::span<const std::string_view> GetReservedHostNames() noexcept;
std::span<const std::string_view> GetMandatoryInternalNames() noexcept;
// "VST3_PitchBend" to "VST3_CtrlPolyModeOn".
std::span<const std::string_view> GetMidiControllerRowNames() noexcept;

// The identifiers of the reserved parameters of the three slots in one table set, resolved by name
// from the slot's instrument when its parameters are built. An identifier is a full parameter
// identifier (slot offset and internal bit included). The controller keeps two: the live set (table
// set 0) and the loading set (1); the tables have a fixed size and never allocate.
//
// Threads: the live set is written on the message thread, the loading set by the preset loader;
// every entry is a relaxed atomic, because the audio thread reads the MIDI controller rows (and a
// table exchange may run meanwhile).
class ReservedParamIds
{
public:
    static constexpr uint32_t kSlotCount = 3;

    // One MIDI controller entry: an identifier that counts only when present.
    struct MidiControllerEntry
    {
        ParamId mId = 0;
        bool mPresent = false;
    };

    explicit ReservedParamIds(int32_t inTableSet) noexcept;
    ReservedParamIds(const ReservedParamIds&) = delete;
    ReservedParamIds& operator=(const ReservedParamIds&) = delete;

    int32_t GetTableSet() const noexcept { return mTableSet; }

    // The identifier of the family's parameter of that number in the slot; none when the number or
    // the slot is out of range or the slot's instrument has no such parameter.
    std::optional<ParamId> GetReservedInternal(uint32_t inNumber, uint32_t inSlot) const noexcept;
    std::optional<ParamId> GetReservedHost(uint32_t inNumber, uint32_t inSlot) const noexcept;
    std::optional<ParamId> GetMandatoryInternal(uint32_t inNumber, uint32_t inSlot) const noexcept;
    // Entry 0 is the row's own parameter, entry c the one of MIDI channel c; absent out of range.
    MidiControllerEntry GetMidiControllerEntry(uint32_t inSlot, uint32_t inRow, uint32_t inEntry) const noexcept;

    // Whether any MIDI controller row of the identifier's slot holds it in a present entry. False
    // for a slot out of range. Audio thread: reads only.
    bool IsMidiControllerParam(ParamId inId) const noexcept;
    // The same test for one row.
    bool IsMidiControllerRowParam(uint32_t inRow, ParamId inId) const noexcept;

    // Resolves the slot's families (and, for slot 0, the MIDI controller rows) from the names of
    // the instrument's parameters; instrument 0 empties the slot. A slot out of range changes nothing.
    void ResolveSlot(uint32_t inSlot, uint32_t inInstrumentKey);
    // Every identifier of the slot all ones, and for slot 0 every MIDI controller entry absent.
    void ClearSlot(uint32_t inSlot) noexcept;
    // Exchanges every entry of the slot (families and rows) with the other set's.
    void SwapSlot(ReservedParamIds& ioOther, uint32_t inSlot) noexcept;

private:
    using Entry = RelaxedAtomic<ParamId>;
    // Identifier in the low half, presence in the high half: one atomic read gives a whole entry.
    using PackedMidiEntry = RelaxedAtomic<uint64_t>;

    template <size_t N>
    static std::optional<ParamId> Read(const std::array<Entry, N>& inTable, uint32_t inWidth, uint32_t inNumber,
                                       uint32_t inSlot) noexcept;
    static uint64_t Pack(std::optional<ParamId> inId) noexcept;

    std::array<Entry, kSlotCount * ReservedInternal::kCount> mReservedInternal;
    std::array<Entry, kSlotCount * ReservedHost::kCount> mReservedHost;
    std::array<Entry, kSlotCount * MandatoryInternal::kCount> mMandatoryInternal;
    std::array<PackedMidiEntry, kSlotCount * MidiControllerRow::kCount * MidiControllerRow::kEntryCount>
        mMidiControllerRows;
    int32_t mTableSet;
};

} // namespace Velmora::WrapperLib
