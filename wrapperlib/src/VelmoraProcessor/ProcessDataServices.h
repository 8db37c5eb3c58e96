#pragma once

// What the process-data bridge asks of its neighbours: the edit controller, its MIDI assignments,
// its macro manager and its MIDI output manager. Each is a narrow face that the neighbour
// implements; operations marked "audio thread" are called there and must neither allocate, lock,
// log to a file nor throw.

#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include "basictools/stlutils/FlatHashTable.h"

#include <algorithm>
#include <array>
#include <atomic>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Velmora::WrapperLib {

struct ParamDescriptor;

// One MIDI control's assignment, as the look-up finds it.
struct CCAssignment
{
    ParamId mTarget = kNoParamId; // none: no assignment
    bool mEnabled = false;
    float mMin = 0.0f;
    float mMax = 1.0f;
    int32_t mTakeoverMode = 0;
    bool mRelative = false;
};

// The MIDI assignments of the instance.
class IMidiAssignments
{
public:
    static constexpr int32_t kAudioThreadContext = 1;
    // The takeover mode of controls that send relative steps in the legacy encoding.
    static constexpr int32_t kLegacyRelativeMode = 3;
    // 64 / 127: a relative control at rest.
    static constexpr float kRelativeCentre = 64.0f / 127.0f;

    // A relative control's move from inCurrent: its value's distance from the centre as a share of
    // the assignment's range, kept within it. The controller and the audio path step alike.
    static float StepRelative(float inCurrent, float inTold, float inMin, float inMax) noexcept
    {
        return std::clamp(inCurrent + (inTold - kRelativeCentre) * (inMax - inMin), inMin, inMax);
    }

    virtual ~IMidiAssignments() = default;

    // Audio thread. inController: 0 to 127, 128 channel pressure, 129 pitch bend; inChannel 0 to 15.
    virtual CCAssignment FindAssignmentByCC(int32_t inController, int32_t inChannel) const noexcept = 0;
    // Audio thread (context 1). ioValue comes in as the target's current value; true when the
    // takeover lets the control write, with the value to write in ioValue.
    virtual bool ComputeValueFromCC(int32_t inContext, int32_t inController, int32_t inChannel, int32_t inMode,
                                    float& ioValue, float inScaled) noexcept = 0;
};

// The values the audio path last sent, per parameter of slots 0 to 2: the host table's and the
// internal table's. Sized on the message thread while no slot is processed; read and written on
// the audio thread.
class ParamShadowTables
{
public:
    static constexpr uint32_t kSlotCount = 3;

    void Resize(uint32_t inSlot, size_t inHostCount, size_t inInternalCount);
    // None outside the tables.
    std::optional<float> Get(ParamId inId) const noexcept;
    // False outside the tables.
    bool Set(ParamId inId, float inValue) noexcept;
    size_t GetHostCount(uint32_t inSlot) const noexcept { return inSlot < kSlotCount ? mHost[inSlot].size() : 0; }
    size_t GetInternalCount(uint32_t inSlot) const noexcept
    {
        return inSlot < kSlotCount ? mInternal[inSlot].size() : 0;
    }

private:
    float* Find(ParamId inId) noexcept;

    std::vector<float> mHost[kSlotCount];
    std::vector<float> mInternal[kSlotCount];
};

// The macro manager's answers on the audio path (its tables are published for it: reading them
// never waits for the message thread).
class IMacroTargets
{
public:
    struct TargetValue
    {
        ParamId mTarget = kNoParamId;
        float mValue = 0.0f;
    };

    // The bridge's two look-up maps, handed to every computation: the manager may keep in them
    // what it found, up to their reserved sizes (no further insert may allocate). The bridge
    // empties them whenever the manager reports that its tables changed.
    struct LookupMaps
    {
        static constexpr size_t kTargetCapacity = 128;
        static constexpr size_t kValueCapacity = 100;

        LookupMaps();
        // Erases every entry without giving memory back.
        void Clear() noexcept;

        FlatHashMap<ParamId, ParamId> mTargets;
        FlatHashMap<ParamId, float> mValues;
    };

    virtual ~IMacroTargets() = default;

    // Audio thread: whether the mapping tables changed since the last call (the mark is cleared).
    virtual bool TakeTablesChanged() noexcept = 0;
    // Audio thread: the targets a change of inSource to inValue reaches and their values, at most
    // outTargets.size() of them, after the manager refreshed its base values; returns the count.
    virtual size_t ComputeTargetValues(ParamId inSource, float inValue, const ParamShadowTables& inShadows,
                                       LookupMaps& ioMaps, std::span<TargetValue> outTargets) noexcept = 0;
    // Audio thread: the target of the source's single mapping; none when it has none.
    virtual std::optional<ParamId> GetMappedParamTarget(ParamId inSource) const noexcept = 0;
    // Audio thread: what the target's other mappings add to a source's value.
    virtual float GetTargetContribution(ParamId inTarget, const ParamShadowTables& inShadows) const noexcept = 0;
};

// No macros: finds no target.
class NullMacroTargets final : public IMacroTargets
{
public:
    bool TakeTablesChanged() noexcept override { return false; }
    size_t ComputeTargetValues(ParamId, float, const ParamShadowTables&, LookupMaps&,
                               std::span<TargetValue>) noexcept override
    {
        return 0;
    }
    std::optional<ParamId> GetMappedParamTarget(ParamId) const noexcept override { return std::nullopt; }
    float GetTargetContribution(ParamId, const ParamShadowTables&) const noexcept override { return 0.0f; }
};

// The controller's MIDI output manager: two bounded queues that the audio thread fills and the
// manager's sender thread "OutputMidiMgr" empties, and the sender's wake-up.
class IOutputMidiManager
{
public:
    static constexpr size_t kQueueCapacity = 512;
    // States.
    static constexpr int32_t kShowsNotes = 1;
    static constexpr int32_t kSendsAllNotesOffOnPreset = 2;

    struct ParameterEntry
    {
        uint32_t mParamId = 0;
        int32_t mSampleOffset = 0;
        float mValue = 0.0f;
        uint8_t mNote = 0;
    };

    // A three-byte MIDI message in one word: status, then the data bytes, lowest byte first.
    static constexpr uint32_t PackMessage(uint8_t inStatus, uint8_t inData1, uint8_t inData2) noexcept
    {
        return static_cast<uint32_t>(inStatus) | (static_cast<uint32_t>(inData1) << 8) |
               (static_cast<uint32_t>(inData2) << 16);
    }

    virtual ~IOutputMidiManager() = default;

    // Any thread.
    virtual bool IsEnabled() const noexcept = 0;
    virtual int32_t GetState() const noexcept = 0;
    // Audio or message thread (one producer at a time per queue): false when the queue is full.
    virtual bool PushParameter(const ParameterEntry& inEntry) noexcept = 0;
    virtual bool PushMidiNote(uint32_t inMessage) noexcept = 0;
    virtual bool HasQueuedOutput() const noexcept = 0;
    // Raises the sender's wake-up flag and wakes it, without locking.
    virtual void WakeSender() noexcept = 0;
    // Audio thread: shows or clears a note on the hardware controller.
    virtual void ShowNote(uint8_t inNote, uint8_t inVelocity, bool inOn, uint32_t inSlot,
                          uint8_t inChannel) noexcept = 0;
};

// What the bridge asks of the edit controller. Only the operations marked "audio thread" are called
// there.
class IProcessDataController
{
public:
    // Entries of the per-slot tables of reserved parameters.
    static constexpr uint32_t kFirstNoteStateEntry = 0;
    static constexpr uint32_t kMidiChannelEntry = 5;
    static constexpr uint32_t kCpuEntry = 6;

    // The takeover tables of MIDI controls: 16 channels of 130 controls, six values each; the slot
    // mixer resets them when the host starts playing.
    static constexpr size_t kTransportRecordCount = 2080;
    using TransportRecord = std::array<int32_t, 6>;

    virtual ~IProcessDataController() = default;

    // Number of slots of the instance.
    virtual uint32_t GetSlotCount() const noexcept = 0;
    // Audio thread: the slot's current instrument key; 0 for none.
    virtual uint32_t GetSlotInstrumentKey(uint32_t inSlot) const noexcept = 0;
    // Entry 0: the first of the slot's 128 note-state parameters.
    virtual std::optional<ParamId> GetReservedHelperParamId(uint32_t inEntry, uint32_t inSlot) const = 0;
    // Entry 5: "MIDI Channel"; entry 6: "CPU".
    virtual std::optional<ParamId> GetReservedInternalParamId(uint32_t inEntry, uint32_t inSlot) const = 0;
    // The descriptor of the identifier in the table of its slot's current instrument; the default
    // descriptor for identifiers outside the tables.
    virtual const ParamDescriptor& GetParamDescriptor(ParamId inId) const = 0;
    // The current float value of a parameter; none when it holds data or does not exist.
    virtual std::optional<float> GetParamFloat(ParamId inId) const = 0;
    // Audio thread: the current 4-byte value of an internal parameter ("MIDI Channel"); none when
    // it holds something else.
    virtual std::optional<float> GetInternalParamValue(ParamId inId) const noexcept = 0;
    // Audio thread: while true, MIDI control changes do not reach their assigned parameters.
    virtual bool IsMidiAssignmentSuspended() const noexcept = 0;
    // Message and audio thread: set on every process call, cleared when processing stops.
    virtual bool IsProcessing() const noexcept = 0;
    // Sets a parameter's value as coming from inSource (the engine's values: source 3).
    virtual void SetParamValue(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue) = 0;
    // After the engine output was drained: turns what the engines reported into parameter changes.
    virtual void UpdateFromEngineOutputs() = 0;

    // Audio thread: the transport table and its reset flag.
    virtual std::span<TransportRecord> GetTransportTable() noexcept = 0;
    virtual std::atomic<bool>& GetTransportResetFlag() noexcept = 0;

    // The neighbours; null when the controller has none.
    virtual IMidiAssignments* GetMidiAssignments() noexcept = 0;
    virtual IMacroTargets* GetMacroTargets() noexcept = 0;
    virtual IOutputMidiManager* GetOutputMidiManager() noexcept = 0;
};

} // namespace Velmora::WrapperLib
