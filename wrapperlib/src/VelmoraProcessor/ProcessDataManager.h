#pragma once

#include "Params/FeedbackStream.h"
#include "Params/ParamId.h"
#include "VelmoraProcessor/AudioWakeUps.h"
#include "VelmoraProcessor/DropRun.h"
#include "VelmoraProcessor/ProcessDataServices.h"
#include "VelmoraProcessor/ProcessorInterface.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace juce {
class Timer;
class ScopedJuceInitialiser_GUI;
} // namespace juce

namespace Steinberg::Vst {
struct ProcessData;
class IParameterChanges;
class IEventList;
} // namespace Steinberg::Vst

namespace Velmora::WrapperLib {

class ParameterDescriptors;
class PlugInHandler;
class PayloadRing;
class PlugInsManager;
class SpscFloatRing;

// The bridge between the host's process data, the edit controller and the engines, one per plug-in
// instance. It owns every queue between the message thread (interface, controller, its 20 ms
// timer) and the audio thread, the per-slot state the audio path needs, and the display rings of
// the engines' feedback streams.
//
// Threads. Construction, SetUp, SyncSlotWithController, ClearSlotQueues, the interface push, the
// timer and destruction run on the message thread; the set-up and tear-down of a slot's engine
// record run on the audio thread. They meet only through single-producer single-consumer queues,
// the payload rings' positions and atomics: nothing here locks or allocates on the audio thread.
// The per-slot set-up and clearing run while the audio path does not process the slot concerned:
// they hold the slot's process lock, or every slot's while the shadow tables are resized.
class ProcessDataManager
{
public:
    static constexpr uint32_t kSlotCount = 4;
    static constexpr size_t kMessageInputCapacity = 4096;
    // Every packet between its push and its release fits, so a consumed message is never dropped
    // (the interface push empties the queue before it adds a message).
    static constexpr size_t kMessageFreeCapacity =
        kMessageInputCapacity + Processor::ProcessDataWithBuffers::kMessagesInCapacity;
    static_assert(kMessageFreeCapacity >=
                      kMessageInputCapacity + Processor::ProcessDataWithBuffers::kMessagesInCapacity,
                  "a consumed message must always find room in the free queue");
    static constexpr size_t kParamInputCapacity = 16384;
    static constexpr size_t kSlotParamCapacity = 1792;
    static constexpr size_t kMidiInputCapacity = 1024;
    static constexpr size_t kDeferredMidiCapacity = 1024;
    static constexpr size_t kMessageOutputCapacity = 512;
    static constexpr size_t kParamOutputCapacity = 4096;
    // Output payloads the payload ring cannot take go into blocks of this pool, which the timer
    // gives back; a payload finding no block is dropped and counted.
    static constexpr size_t kLargePayloadBlockSize = 65536;
    static constexpr size_t kLargePayloadBlocks = 4;
    static constexpr size_t kMaxFeedbackStreams = 16;
    static constexpr size_t kMacroTargetCapacity = 100;
    // Per timer tick and slot.
    static constexpr size_t kMaxFreedPerTick = 4098;
    static constexpr size_t kMaxDrainedPerTick = 514;

    // An interface value for the engine; the entry of a hold's mark names no parameter and carries
    // the mark's number as its instrument (in the messages' queue: as its size, with no data).
    static constexpr ParamId kStepMarkerId = kNoParamId;
    struct GuiParamEntry
    {
        uint32_t mInstrumentKey = 0;
        ParamId mParamId = 0;
        float mValue = 0.0f;
    };
    // A host change for another slot, met during one slot's set-up.
    struct SlotParamEntry
    {
        ParamId mParamId = 0;
        float mValue = 0.0f;
        int32_t mSampleOffset = 0;
    };
    // A value the engine reports, or a note state.
    struct ParamOutputEntry
    {
        ParamId mParamId = 0;
        int32_t mSampleOffset = 0;
        float mValue = 0.0f;
    };
    struct NoteState
    {
        ParamId mParamId = kNoParamId;
        int32_t mSampleOffset = 0;
        float mValue = 0.0f;
        uint8_t mChannel = 0;
    };

    // One engine feedback stream's display ring (its record type lives with the parameters, which
    // carry its address to the displays).
    using FeedbackStream = WrapperLib::FeedbackStream;

    // What the queues of one slot hold, for checks.
    struct QueueSizes
    {
        size_t mMessageInputQueue = 0;
        size_t mMessageFreeQueue = 0;
        size_t mParamInputQueue = 0;
        size_t mSlotParamQueue = 0;
        size_t mMidiInputQueue = 0;
        size_t mDeferredMidiQueue = 0;
        size_t mMessageOutputQueue = 0;
        size_t mParamOutputQueue = 0;
    };

    // Host MIDI output settings. A channel override holds the channel (0 to 15) in its low byte
    // and is active while its high byte is not 0.
    struct HostMidiOutput
    {
        bool mEnabled = true;
        uint32_t mMode = 2; // 0 nothing, 1 slot 0 only, 2 every slot, 3 nothing after the hook
        uint16_t mChannel = 0;
    };

    // Initialises JUCE's message handling for the first instance in the process and starts the
    // 20 ms timer.
    ProcessDataManager();
    virtual ~ProcessDataManager();
    ProcessDataManager(const ProcessDataManager&) = delete;
    ProcessDataManager& operator=(const ProcessDataManager&) = delete;

    // --- message thread -------------------------------------------------------------------------

    // Once, with the controller and the engine host, whose slots' queues the audio thread fills it
    // then writes whole (after the engine host's Init); nothing without a controller.
    void SetUp(IProcessDataController* inController, PlugInsManager* inEngineHost);
    // After a preset reached the slot's engine: all-notes-off to the hardware controller (slot 0),
    // and the slot's instrument, shadow tables and reserved parameters taken from the controller.
    void SyncSlotWithController(uint32_t inSlot);

    // The same for an engine step the audio thread runs (a handed-off step): the values the slot's
    // shadow tables take, read now; false when the tables would change size or instrument, which
    // only SyncSlotWithController can do (with every slot held). An empty slot reads no values.
    struct SlotValues
    {
        std::vector<float> mHost;
        std::vector<float> mInternal;
    };
    bool ReadSlotValues(uint32_t inSlot, SlotValues& outValues) const;
    // The rest of the synchronisation, which needs no slot held.
    void SyncSlotExceptValues(uint32_t inSlot);
    // Audio thread, under the slot's process lock: the read values into the shadow tables.
    void ApplySlotValues(uint32_t inSlot, const SlotValues& inValues) noexcept;
    // The slot's interface values queued from now on wait, and so do its host events, until the
    // hold is released; what was queued before still reaches the engine. The mark's number (never
    // 0), or 0 when the queue had no room for it.
    uint32_t HoldSlotAfterMarker(uint32_t inSlot);
    // The owner of the step the hold waits for (either thread): the slot's queue flows again.
    void ReleaseSlotHold(uint32_t inSlot) noexcept;
    // Audio thread: every value queued before the mark has gone to the engine (mark 0: none).
    bool HasReachedMarker(uint32_t inSlot, uint32_t inMarker) const noexcept;
    // Empties the slot's queues, releasing every payload they hold; MIDI too when asked.
    void ClearSlotQueues(uint32_t inSlot, bool inIncludeMidi);
    // A value the interface gave a parameter the host does not see: queued for the next block
    // while the host processes, else given to the slot's engine at once. False when it could not
    // be delivered.
    bool PushParamDataToProcessorFromUIThread(ParamId inId, const void* inData, size_t inSize);
    // Drains what the engines reported into the controller, frees consumed messages and drains
    // the real-time log. JUCE's timer calls it every 20 ms; tests call it directly.
    virtual void timerCallback();
    // The host activates the instance (the 20 ms drain runs) or deactivates it (one last drain, then
    // the timer stops). Message thread.
    void SetActive(bool inActive);
    bool IsDrainRunning() const noexcept { return mTimer != nullptr; }
    // The drain's timer is running: false while the instance is inactive, or asleep because no
    // block came since its last tick and it left nothing behind.
    bool IsDrainAwake() const noexcept;
    // The audio thread, at the end of each host block: the drain has work, and wakes if asleep.
    // No lock, no allocation.
    void NoteAudioBlock() noexcept;

    // The slot's feedback streams: how many the slot's engine has (at most kMaxFeedbackStreams).
    void SetFeedbackStreamCount(uint32_t inSlot, size_t inCount);
    // Message thread: the rate of the slot's counted streams. A ring that must be made again is
    // replaced under the slot's process lock, the one the audio thread pushes under; the caller
    // must not hold it.
    void SetFeedbackSampleRate(uint32_t inSlot, float inSampleRate);
    size_t GetFeedbackStreamCount(uint32_t inSlot) const noexcept;
    FeedbackStream& GetFeedbackStream(uint32_t inSlot, size_t inStream);

    void SetHostMidiOutput(const HostMidiOutput& inSettings) noexcept;
    // Two switches the controller adjusts once it knows its host: the first is on from
    // construction, the second off. Any thread reads them.
    enum HostCompatibility : size_t
    {
        kFirstHostCompatibility = 0,
        kSecondHostCompatibility = 1,
    };
    bool GetHostCompatibility(HostCompatibility inFlag) const noexcept
    {
        return mHostCompatibility[inFlag].load(std::memory_order_relaxed);
    }
    void SetHostCompatibility(HostCompatibility inFlag, bool inOn) noexcept
    {
        mHostCompatibility[inFlag].store(inOn, std::memory_order_relaxed);
    }
    // mode 0 from mMidiIn, 1 from mMidiOut, 2 nothing; channel as for the host's.
    void SetSlotMidiOutput(uint32_t inSlot, uint32_t inMode, uint16_t inChannel) noexcept;

    // --- audio thread ---------------------------------------------------------------------------

    // Fills the slot's engine record for one block from the host's buses and, when asked, the
    // parameters: the queues and the host's parameter changes (left out with inWithHostChanges
    // false: the engine already has this block's); the MIDI comes with SetUpMidi. False when a
    // parameter was unknown or unbound, or the slot is out of range.
    bool SetUpVelmoraProcessData(Steinberg::Vst::ProcessData& inHost, Processor::ProcessDataWithBuffers& ioRecord,
                                 uint32_t inSlot, PlugInHandler& inHandler, bool inWithParams,
                                 bool inWithHostChanges = true);
    // Maps the host's audio buses onto the record, whose declared input and side-chain counts the
    // caller has set. An unsupported layout is logged once, when the handler's blocks first meet it.
    void SetUpAudio(const Steinberg::Vst::ProcessData& inHost, Processor::ProcessDataWithBuffers& ioRecord,
                    PlugInHandler& inHandler);
    // Interface messages and values, values forwarded from another slot's set-up, then the host's
    // changes (may be null) through MIDI assignments, the off pulses, partners and macros.
    bool SetUpParams(Steinberg::Vst::IParameterChanges* inChanges, Processor::ProcessDataWithBuffers& ioRecord,
                     uint32_t inSlot, PlugInHandler& inHandler);
    // The one way a normalised value for one parameter becomes packets.
    void AddParameterPacket(float inValue, Processor::ProcessDataWithBuffers& ioRecord, ParamId inId,
                            int32_t inSampleOffset, uint32_t inSlot, PlugInHandler& inHandler);
    // Keeps the shadow tables right after a value was sent.
    void UpdateLinkedValues(float inValue, ParamId inId);
    // Deferred MIDI, the interface's notes and the host's events into the record. The transition
    // code (0 to 3) goes from 1 to 2 at the first note-on, after which MIDI is held back.
    void SetUpMidi(Steinberg::Vst::ProcessData& inHost, Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot,
                   PlugInHandler& inHandler, int32_t& ioTransitionCode);
    // Audio thread, for a block in which the slot's engine cannot run (another thread holds it): the
    // host's note events, as the channel filter passes them, wait in the slot's deferred MIDI for the
    // next block that runs it, at offset 0, so that no release is lost.
    void DeferHostEvents(Steinberg::Vst::ProcessData& inHost, uint32_t inSlot);
    // Audio thread, for a block in which the slot has no engine to run: the notes slot 0's keyboard
    // queued for it and what it held back go. An engine it gets later starts without them, and a
    // release its full queue refused cannot leave one of them hanging there.
    void DropSlotMidi(uint32_t inSlot) noexcept;
    // The single entry of every MIDI packet into an engine record; true for a note-on.
    bool AddMidiPacketToEngine(uint32_t inSlot, PlugInHandler& inHandler, Processor::ProcessDataWithBuffers& ioRecord,
                               const Processor::MIDIPacket& inPacket, int32_t& ioTransitionCode, bool inDefer,
                               bool inFlag);
    // After the slot's engine ran: its messages and parameters to the controller's queues (not
    // for an engine that is not yet the slot's current one), consumed messages to be freed,
    // feedback to the display rings, MIDI to the host and the slot's notes as note states.
    bool TearDownVelmoraProcessData(Processor::ProcessDataWithBuffers& ioRecord, Steinberg::Vst::ProcessData& inHost,
                                    uint32_t inSlot, PlugInHandler& inHandler, bool inForward);

    // Queues a value for the controller on the slot's output queue; a value a full queue refuses is
    // counted, and the timer tells of each run of them once (ReportParamOutputDrops).
    bool AddParameterPacketOnOutputQueue(uint32_t inSlot, const ParamOutputEntry& inEntry) noexcept;

    // Gives the messages of the record's input list, which the engine has seen, to the timer to be
    // freed, and empties the list. In line: it runs several times a job, nearly always on an empty list.
    void HandBackInputMessages(Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot) noexcept
    {
        if (ioRecord.mMessagesIn.mCount != 0)
            FreeInputMessages(ioRecord, inSlot);
    }
    // Empties every packet list of the record, the input messages handed back as above.
    void EmptyRecordLists(Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot) noexcept;

    // Notes down in the slot's engine input: one bit per note, and their count.
    const std::array<uint64_t, 2>& GetHeldNotes(uint32_t inSlot) const noexcept { return mHeldNotes[inSlot]; }
    int32_t GetHeldNoteCount(uint32_t inSlot) const noexcept { return mHeldNoteCount[inSlot]; }

    // --- hooks: do nothing here -----------------------------------------------------------------

    virtual void OnBlockStart() {}
    // Between the deferred MIDI and the interface's notes.
    virtual void OnMidiInput(uint32_t /*inSlot*/, PlugInHandler& /*inHandler*/, Steinberg::Vst::ProcessData& /*inHost*/,
                             Processor::ProcessDataWithBuffers& /*ioRecord*/, int32_t /*inTransitionCode*/)
    {
    }
    // Before the engine's MIDI goes to the host.
    virtual void OnMidiOutput(uint32_t /*inSlot*/, Processor::ProcessDataWithBuffers& /*ioRecord*/,
                              Steinberg::Vst::ProcessData& /*inHost*/)
    {
    }
    // Asked for every MIDI packet but notes before it enters a record; false drops it.
    virtual bool AcceptMidiPacket(uint32_t /*inSlot*/, PlugInHandler& /*inHandler*/,
                                  Processor::ProcessDataWithBuffers& /*ioRecord*/, uint32_t /*inFirstWord*/,
                                  int32_t /*inSampleOffset*/, bool /*inFlag*/)
    {
        return true;
    }

    // --- state ----------------------------------------------------------------------------------

    bool IsSetUp() const noexcept { return mIsSetUp.load(std::memory_order_acquire); }
    // The controller replaced its MIDI output manager (set-up only, between blocks): the bridge
    // must not keep the one being destroyed.
    void FollowOutputMidiManager(IOutputMidiManager* inManager) noexcept { mOutputMidiManager = inManager; }
    IOutputMidiManager* GetOutputMidiManager() const noexcept { return mOutputMidiManager; }
    IProcessDataController* GetController() const noexcept { return mController; }
    const ParamShadowTables& GetShadowTables() const noexcept { return mShadows; }
    QueueSizes GetQueueSizes(uint32_t inSlot) const noexcept;
    // Output messages dropped because neither the payload ring nor a pool block could take them.
    uint64_t GetDroppedOutputMessages(uint32_t inSlot) const noexcept;
    bool IsParamOutputOverflowed(uint32_t inSlot) const noexcept;
    // Ids found by SetUp and SyncSlotWithController; none when not found.
    std::optional<ParamId> GetAllNotesOffId() const noexcept { return Found(mAllNotesOffId); }
    std::optional<ParamId> GetAllSoundsOffId() const noexcept { return Found(mAllSoundsOffId); }
    std::optional<ParamId> GetMidiChannelId() const noexcept { return Found(mMidiChannelId); }
    std::optional<ParamId> GetNoteBaseId(uint32_t inSlot) const noexcept { return Found(mNoteBaseId[inSlot]); }
    PayloadRing& GetPayloadRing(uint32_t inSlot) noexcept;

private:
    struct SlotQueues;
    class DrainTimer;
    void FreeInputMessages(Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot) noexcept;
    // The packets reserved for one host queue's macro targets: each target's points in a row.
    struct MacroReservation
    {
        static constexpr size_t kNone = SIZE_MAX;
        size_t mBase = kNone;
        size_t mTargets = 0;
        bool mSkip = false; // no room: no macro packets for this queue
    };

    static std::optional<ParamId> Found(const std::atomic<ParamId>& inId) noexcept
    {
        const ParamId id = inId.load(std::memory_order_relaxed);
        return id == kNoParamId ? std::nullopt : std::optional<ParamId>(id);
    }

    // The descriptor set of a slot's instrument on the audio path: the handler's for its own
    // slot, else the set taken by SyncSlotWithController. Null when none is known.
    const ParameterDescriptors* SlotDescriptors(uint32_t inSlot) const noexcept;
    // The slots the engine host plays (all without one): only their queues are ready for the
    // audio thread.
    uint32_t PlayedSlotCount() const noexcept;
    // The descriptor of a full identifier read through the descriptor set of its slot (the
    // handler's for inCurrentSlot); the default descriptor when unknown.
    const ParamDescriptor& DescriptorOf(ParamId inId, uint32_t inCurrentSlot, const PlugInHandler& inHandler) const;
    void AppendEnginePackets(const ParamDescriptor& inDesc, float inValue, int32_t inSampleOffset,
                             Processor::ProcessDataWithBuffers& ioRecord, PlugInHandler& inHandler);
    bool ApplyHostQueue(Steinberg::Vst::IParameterChanges& inChanges, int32_t inQueue,
                        Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot, PlugInHandler& inHandler,
                        std::optional<uint32_t> inFirstHelper);
    void SendMacroTargets(const ParamDescriptor& inDesc, ParamId inSource, float inValue, int32_t inPoint,
                          int32_t inPointCount, int32_t inSampleOffset, MacroReservation& ioReservation,
                          Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot, PlugInHandler& inHandler);
    void UpdateLinkedValues(float inValue, ParamId inId, int inDepth);
    // The host's inCount (> 0) input events into the record, or all into the slot's deferred MIDI
    // when there is no record or handler.
    void ConvertHostEvents(Steinberg::Vst::IEventList& inEvents, int32_t inCount,
                           Processor::ProcessDataWithBuffers* ioRecord, uint32_t inSlot, PlugInHandler* inHandler,
                           int32_t& ioTransitionCode);
    // A packet for the slot's engine at its next block, at offset 0.
    void DeferPacket(uint32_t inSlot, const Processor::MIDIPacket& inPacket) noexcept;
    uint32_t SelectedMidiChannel() const noexcept;
    // A note-off (or a note-on of velocity 0) for a note the slot holds.
    bool ReleasesHeldNote(uint32_t inSlot, const Processor::MIDIPacket& inPacket) const noexcept;
    // SetUpParams for a block that brings something: inQueueCount host queues (may be 0).
    bool SetUpQueuedParams(Steinberg::Vst::IParameterChanges* inChanges, int32_t inQueueCount,
                           Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot, PlugInHandler& inHandler);
    void ForwardOutputMessages(Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot,
                               const ParameterDescriptors& inDescriptors);
    void ForwardOutputParameters(Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot,
                                 const PlugInHandler& inHandler, const ParameterDescriptors& inDescriptors);
    void ForwardFeedback(const Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot);
    void SendMidiToHost(Processor::ProcessDataWithBuffers& ioRecord, Steinberg::Vst::ProcessData& inHost,
                        uint32_t inSlot);
    void PublishNoteStates(Processor::ProcessDataWithBuffers& ioRecord, uint32_t inSlot,
                           const ParameterDescriptors& inDescriptors);
    void PushToOutputMidiManager(const IOutputMidiManager::ParameterEntry& inEntry) noexcept;

    // Message thread.
    // The pieces of a slot's synchronisation: the hardware's notes stopped (slot 0, when it asks),
    // the values the controller holds for an instrument's parameters, the reserved identifiers.
    void StopHardwareNotes(uint32_t inSlot);
    void ReadValues(uint32_t inSlot, const ParameterDescriptors& inDescriptors, SlotValues& outValues) const;
    void StoreSlotIds(uint32_t inSlot);
    void DrainSlot(uint32_t inSlot);
    void FreeConsumedMessages(uint32_t inSlot, size_t inMaxCount);
    void ReleaseOutputPayload(uint32_t inSlot, Processor::MessagePacket& ioPacket);
    // One line for each run of refusals (DropRun): a slot's output messages that found no room for
    // their payload, the values its full parameter output queue refused, and those the hardware
    // controller's queue refused; once a drain finds no new one since the last, or when the run must
    // end (inRunEnds).
    void ReportDroppedOutput(uint32_t inSlot, bool inRunEnds);
    void ReportParamOutputDrops(uint32_t inSlot, bool inRunEnds);
    void ReportHardwareOutputDrops(bool inRunEnds);
    bool PushNoteFromInterface(uint32_t inSlot, uint32_t inNote, const void* inData);
    bool PushFloat(uint32_t inSlot, ParamId inId, const ParamDescriptor& inDesc, float inValue);
    bool PushData(uint32_t inSlot, const ParamDescriptor& inDesc, const void* inData, size_t inSize);

    // Declared first: JUCE stays initialised for everything below.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
    std::atomic<bool> mIsSetUp{false};
    IProcessDataController* mController = nullptr;
    PlugInsManager* mPlugInsManager = nullptr;
    IOutputMidiManager* mOutputMidiManager = nullptr;
    IMidiAssignments* mMidiAssignments = nullptr;
    IMacroTargets* mMacroTargets = nullptr;
    NullMacroTargets mNoMacros;

    std::unique_ptr<SlotQueues[]> mQueues;
    std::array<std::atomic<bool>, kSlotCount> mParamOutputOverflow{};
    // Values the full parameter output queues refused: the slots' own, and the hardware
    // controller's (the MIDI output manager's queue).
    std::array<DropRun, kSlotCount> mParamOutputDrops;
    DropRun mHardwareOutputDrops;

    // Audio thread: macro resolution without allocating.
    std::array<IMacroTargets::TargetValue, kMacroTargetCapacity> mMacroScratch{};
    IMacroTargets::LookupMaps mMacroMaps;
    ParamShadowTables mShadows;
    std::array<std::atomic<const ParameterDescriptors*>, kSlotCount> mSlotDescriptors{};

    // The hold of each slot's queues: the mark it waits behind (0: none), the last mark the audio
    // thread met in the values' queue and in the messages', and the message thread's count of marks.
    std::array<std::atomic<uint32_t>, kSlotCount> mHoldMarker{};
    std::array<std::atomic<uint32_t>, kSlotCount> mMarkerSeen{};
    std::array<std::atomic<uint32_t>, kSlotCount> mMessageMarkerSeen{};
    std::array<uint32_t, kSlotCount> mMarkerCount{};
    bool IsHolding(const std::atomic<uint32_t>& inSeen, uint32_t inSlot) const noexcept
    {
        const uint32_t marker = mHoldMarker[inSlot].load(std::memory_order_acquire);
        return marker != 0 && inSeen.load(std::memory_order_relaxed) == marker;
    }
    bool IsHoldingEvents(uint32_t inSlot) const noexcept
    {
        return mHoldMarker[inSlot].load(std::memory_order_acquire) != 0;
    }

    std::atomic<ParamId> mAllSoundsOffId{kNoParamId};
    std::atomic<ParamId> mAllNotesOffId{kNoParamId};
    std::array<std::atomic<ParamId>, kSlotCount> mNoteBaseId{};
    std::atomic<ParamId> mMidiChannelId{kNoParamId};
    // The channel last read: a read that meets the controller exchanging its tables keeps it.
    mutable std::atomic<uint32_t> mLastMidiChannel{0};
    std::atomic<ParamId> mFirstNoteStateId{kNoParamId}; // slot 0's, for mirroring every slot's notes

    std::array<std::atomic<bool>, 2> mHostCompatibility{true, false};
    std::atomic<bool> mHostMidiOutEnabled{true};
    std::atomic<uint32_t> mHostMidiOutMode{2};
    std::atomic<uint16_t> mHostMidiOutChannel{0};
    std::array<std::atomic<uint32_t>, kSlotCount> mSlotMidiOutMode{};
    std::array<std::atomic<uint16_t>, kSlotCount> mSlotMidiOutChannel{};

    ParamId mPolyPressureParamId = kNoParamId;
    bool mPolyPressureResolved = false;
    std::array<NoteState, 128> mNoteStates{};
    std::array<std::array<uint64_t, 2>, kSlotCount> mHeldNotes{};
    std::array<int32_t, kSlotCount> mHeldNoteCount{};

    bool MayDrainSleep() noexcept;
    bool HasOutputLeft() const noexcept;
    std::atomic<bool> mAudioWork{false};
    std::atomic<bool> mDrainAsleep{false};
    AudioWakeUps::Target mDrainWake;
    // Declared last: stopped first.
    std::unique_ptr<DrainTimer> mTimer;
};

} // namespace Velmora::WrapperLib
