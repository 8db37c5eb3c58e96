#include "VelmoraProcessor/ReservedParamIds.h"

#include "Params/InstrumentParamDescArray.h"

#include <string>

namespace Velmora::WrapperLib {

namespace {

constexpr std::array<std::string_view, ReservedInternal::kCount> kReservedInternalNames = {
    "KeyboardNote1",
    "NoteColor1",
    "SlotActive1",
    "ControllerTabSelect1",
    "PresetLoading",
    "PresetMode",
    "GUI Size",
    "Anti-aliasing",
    "FrameLimiter",
    "Mono",
    "MonoInput",
    "MonoOutput",
    "MapAssignModeOn",
    "MapControllerTab",
    "Macro Edited",
    "CurrentMapAssignTargetParamId",
    "MacroAssignedParamIdChanged",
    "FirstPlayableNote",
    "MultiCore",
    "StandaloneTempo",
    "StandaloneTempoExternalSync",
    "Split Mode",
    "Split Point",
    "Bass On/Off",
    "Grey Keys",
    "Lower Split",
    "Upper Split",
    "MIDI Mode",
    "Piano Model",
    "Slot1_LowNote",
    "Slot1_HighNote",
    "Slot1_MidiChannel",
    "Slot1_Transpose",
    "Slot1_TransposeOctave",
    "Slot2_LowNote",
    "Slot2_HighNote",
    "Slot2_MidiChannel",
    "Slot2_Transpose",
    "Slot2_TransposeOctave",
    "StartPage",
    "SplitPointMode",
    "SplitPointSwap",
    "SplitOnOff",
    "ParamTransferAssignModeOn",
    "MPE_Enabled",
    "MPE_GlobalChannel",
    "MPE_NoteChannelsNb",
    "MPE_SlideCC",
    "MPE_SlideMode",
    "LatencyUpdated",
    "Firmware Update",
    "HardwarePartLEDControl",
    "HardwareDisplayLEDControl1",
    "HardwareDisplayLEDControl2",
    "HardwareDisplayLEDControl3",
    "HardwareDisplayLEDControl4",
    "UrlAudioStreamerPlay",
    "HardwareSaveLEDControl",
    "HardwareUndoLEDControl",
    "HardwareRedoLEDControl",
    "ControlPartShortcuts",
    "HWOctaveMinusLEDColor",
    "HWOctavePlusLEDColor",
    "HWTransposeMinusLEDColor",
    "HWTransposePlusLEDColor",
    "TransposeMinus",
    "TransposePlus",
    "MIDI Controller Lock",
    "MidiEvent",
};

constexpr std::array<std::string_view, ReservedHost::kCount> kReservedHostNames = {
    "MPE_PitchBend_0",
    "MPE_Aftertouch_0",
    "MPE_Brightness_0",
    "VST_ProgramChange_0",
    "Select Preset Timeout",
    "Browse Preset",
    "Validate Preset",
    "Browse Filter",
    "Validate Filter",
    "Select Multi Filter",
    "Clear Filters",
    "Active Filter Preset",
    "Active Filter Category",
    "Browse Back",
    "SendValuesToMIDIController",
    "Previous Preset",
    "Next Preset",
    "HW Controller Shift",
    "Oct Minus",
    "Oct Plus",
    "Select SorvikMk2 Filter",
    "MPE_GlobalBrightness",
    "HardwareSaveControl",
    "HardwareUndoControl",
    "HardwareRedoControl",
    "HardwareDisplayControl1",
    "HardwareDisplayControl2",
    "HardwareDisplayControl3",
    "HardwareDisplayControl4",
    "HardwareDisplayControl5",
    "HardwareDisplayControl6",
    "HardwareDisplayControl7",
    "HardwareDisplayControl8",
    "HardwareBackControl",
};

constexpr std::array<std::string_view, MandatoryInternal::kCount> kMandatoryInternalNames = {
    "__Mapped__0",
    "__HW_Mapped__0",
    "MIDI Assign",
    "CurrentParamIdSelectedForMidiCCAssignment",
    "ParamIdMidiAssignmentChanged",
    "MIDI Channel",
    "CPU",
    "MIDI Controller",
    "MidiControllerName",
    "Hardware Display",
    "Preview Mode",
    "Hardware SorvikMk2 Filter Mode",
    "Hardware SorvikMk2 Filter Display",
    "MIDITakeOverMode",
    "GUI Visible",
    "PluginHostType",
    "PolyLimiter",
    "PolyBudget",
    "PolyMaxAllowedCPU",
    "HardwareMappingChanged",
    "EnableAccessibility",
    "HardwareReceiveSoftConnect",
    "HardwareSendSoftConnect",
    "WarnSafetyClip",
    "GlobalInputMidiChannel",
};

constexpr std::array<std::string_view, MidiControllerRow::kCount> kMidiControllerRowNames = {
    "VST3_PitchBend",          "VST3_AfterTouch",       "VST3_CtrlSustainOnOff", "VST3_CtrlSustenutoOnOff",
    "VST3_CtrlSoftPedalOnOff", "VST3_CtrlExpression",   "VST3_CtrlModWheel",     "VST3_CtrlBreath",
    "VST3_CtrlAllNotesOff",    "VST3_CtrlAllSoundsOff", "VST3_CtrlOmniModeOff",  "VST3_CtrlOmniModeOn",
    "VST3_CtrlPolyModeOnOff",  "VST3_CtrlPolyModeOn",
};

constexpr uint64_t kPresentBit = uint64_t{1} << 32;

constexpr size_t RowBase(uint32_t inSlot, uint32_t inRow) noexcept
{
    return (static_cast<size_t>(inSlot) * MidiControllerRow::kCount + inRow) * MidiControllerRow::kEntryCount;
}

} // namespace

std::span<const std::string_view> GetReservedInternalNames() noexcept
{
    return kReservedInternalNames;
}

std::span<const std::string_view> GetReservedHostNames() noexcept
{
    return kReservedHostNames;
}

std::span<const std::string_view> GetMandatoryInternalNames() noexcept
{
    return kMandatoryInternalNames;
}

std::span<const std::string_view> GetMidiControllerRowNames() noexcept
{
    return kMidiControllerRowNames;
}

ReservedParamIds::ReservedParamIds(int32_t inTableSet) noexcept : mTableSet(inTableSet)
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        ClearSlot(slot);
    // Rows of slots 1 and 2 are never resolved; they start absent too.
    for (PackedMidiEntry& entry : mMidiControllerRows)
        entry = 0;
}

template <size_t N>
std::optional<ParamId> ReservedParamIds::Read(const std::array<Entry, N>& inTable, uint32_t inWidth, uint32_t inNumber,
                                              uint32_t inSlot) noexcept
{
    if (inNumber >= inWidth || inSlot >= kSlotCount)
        return std::nullopt;
    const ParamId id = inTable[static_cast<size_t>(inSlot) * inWidth + inNumber];
    if (id == kNoParamId)
        return std::nullopt;
    return id;
}

std::optional<ParamId> ReservedParamIds::GetReservedInternal(uint32_t inNumber, uint32_t inSlot) const noexcept
{
    return Read(mReservedInternal, ReservedInternal::kCount, inNumber, inSlot);
}

std::optional<ParamId> ReservedParamIds::GetReservedHost(uint32_t inNumber, uint32_t inSlot) const noexcept
{
    return Read(mReservedHost, ReservedHost::kCount, inNumber, inSlot);
}

std::optional<ParamId> ReservedParamIds::GetMandatoryInternal(uint32_t inNumber, uint32_t inSlot) const noexcept
{
    return Read(mMandatoryInternal, MandatoryInternal::kCount, inNumber, inSlot);
}

ReservedParamIds::MidiControllerEntry ReservedParamIds::GetMidiControllerEntry(uint32_t inSlot, uint32_t inRow,
                                                                               uint32_t inEntry) const noexcept
{
    if (inSlot >= kSlotCount || inRow >= MidiControllerRow::kCount || inEntry >= MidiControllerRow::kEntryCount)
        return {};
    const uint64_t packed = mMidiControllerRows[RowBase(inSlot, inRow) + inEntry];
    return {static_cast<ParamId>(packed), (packed & kPresentBit) != 0};
}

bool ReservedParamIds::IsMidiControllerRowParam(uint32_t inRow, ParamId inId) const noexcept
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= kSlotCount || inRow >= MidiControllerRow::kCount)
        return false;
    const uint64_t wanted = kPresentBit | inId;
    const size_t base = RowBase(slot, inRow);
    for (uint32_t entry = 0; entry < MidiControllerRow::kEntryCount; ++entry)
        if (mMidiControllerRows[base + entry] == wanted)
            return true;
    return false;
}

bool ReservedParamIds::IsMidiControllerParam(ParamId inId) const noexcept
{
    for (uint32_t row = 0; row < MidiControllerRow::kCount; ++row)
        if (IsMidiControllerRowParam(row, inId))
            return true;
    return false;
}

uint64_t ReservedParamIds::Pack(std::optional<ParamId> inId) noexcept
{
    return inId ? (kPresentBit | *inId) : 0;
}

void ReservedParamIds::ResolveSlot(uint32_t inSlot, uint32_t inInstrumentKey)
{
    if (inSlot >= kSlotCount)
        return;
    if (inInstrumentKey == 0)
    {
        ClearSlot(inSlot);
        return;
    }
    // An instrument without descriptors has none of the names.
    const InstrumentParamDescArray& instruments = InstrumentParamDescArray::GetInstance();
    const auto find = [&](std::string_view inName) { return instruments.GetParamIdFromName(inInstrumentKey, inName); };
    const uint32_t slotOffset = inSlot * kParamIdsPerSlot;
    const auto resolve = [&](std::span<const std::string_view> inNames, auto& ioTable)
    {
        const size_t base = static_cast<size_t>(inSlot) * inNames.size();
        for (size_t number = 0; number < inNames.size(); ++number)
        {
            const std::optional<ParamId> id = find(inNames[number]);
            // The slot offset added modulo 2^32: an internal identifier keeps its top bit.
            ioTable[base + number] = id ? slotOffset + *id : kNoParamId;
        }
    };
    resolve(kReservedInternalNames, mReservedInternal);
    resolve(kReservedHostNames, mReservedHost);
    resolve(kMandatoryInternalNames, mMandatoryInternal);

    // The rows exist for slot 0 only, without a slot offset.
    if (inSlot != 0)
        return;
    for (uint32_t row = 0; row < MidiControllerRow::kCount; ++row)
    {
        const std::string_view rowName = kMidiControllerRowNames[row];
        const size_t base = RowBase(0, row);
        mMidiControllerRows[base] = Pack(find(rowName));
        for (uint32_t channel = 1; channel < MidiControllerRow::kEntryCount; ++channel)
        {
            const std::string name = "Channel" + std::to_string(channel) + "_" + std::string(rowName);
            mMidiControllerRows[base + channel] = Pack(find(name));
        }
    }
}

void ReservedParamIds::ClearSlot(uint32_t inSlot) noexcept
{
    if (inSlot >= kSlotCount)
        return;
    const auto clear = [inSlot](auto& ioTable, uint32_t inWidth)
    {
        const size_t base = static_cast<size_t>(inSlot) * inWidth;
        for (size_t number = 0; number < inWidth; ++number)
            ioTable[base + number] = kNoParamId;
    };
    clear(mReservedInternal, ReservedInternal::kCount);
    clear(mReservedHost, ReservedHost::kCount);
    clear(mMandatoryInternal, MandatoryInternal::kCount);
    if (inSlot == 0)
        for (size_t entry = RowBase(0, 0); entry < RowBase(1, 0); ++entry)
            mMidiControllerRows[entry] = 0;
}

void ReservedParamIds::SwapSlot(ReservedParamIds& ioOther, uint32_t inSlot) noexcept
{
    if (inSlot >= kSlotCount || &ioOther == this)
        return;
    const auto swap = [inSlot](auto& ioMine, auto& ioTheirs, size_t inWidth)
    {
        const size_t base = static_cast<size_t>(inSlot) * inWidth;
        for (size_t number = 0; number < inWidth; ++number)
        {
            const auto mine = ioMine[base + number].Load();
            ioMine[base + number] = ioTheirs[base + number].Load();
            ioTheirs[base + number] = mine;
        }
    };
    swap(mReservedInternal, ioOther.mReservedInternal, ReservedInternal::kCount);
    swap(mReservedHost, ioOther.mReservedHost, ReservedHost::kCount);
    swap(mMandatoryInternal, ioOther.mMandatoryInternal, MandatoryInternal::kCount);
    swap(mMidiControllerRows, ioOther.mMidiControllerRows,
         static_cast<size_t>(MidiControllerRow::kCount) * MidiControllerRow::kEntryCount);
}

} // namespace Velmora::WrapperLib
