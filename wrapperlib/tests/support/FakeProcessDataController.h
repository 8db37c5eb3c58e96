#pragma once

// The neighbours of the process-data bridge as tests play them: the edit controller, its MIDI
// assignments, its macro manager and its MIDI output manager. What the audio thread calls neither
// allocates nor locks.

#include "Params/SpscQueue.h"
#include "VelmoraProcessor/ProcessDataServices.h"

#include "FakeParametersModifier.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// Assignments by (controller, channel). The takeover lets every value through but those of a
// refused mode; the legacy relative mode turns the control's value into a step around 64 / 127.
class FakeMidiAssignments final : public IMidiAssignments
{
public:
    static constexpr int32_t kRefusingMode = 1;

    std::map<std::pair<int32_t, int32_t>, CCAssignment> mAssignments;
    std::atomic<int> mComputeCalls{0};

    CCAssignment FindAssignmentByCC(int32_t inController, int32_t inChannel) const noexcept override;
    bool ComputeValueFromCC(int32_t inContext, int32_t inController, int32_t inChannel, int32_t inMode, float& ioValue,
                            float inScaled) noexcept override;
};

// Macros as tables: a source's targets with gains (value x gain), single mappings, a fixed
// contribution of the other sources.
class FakeMacroTargets final : public IMacroTargets
{
public:
    struct Target
    {
        ParamId mTarget = kNoParamId;
        float mGain = 1.0f;
    };

    std::map<ParamId, std::vector<Target>> mTargets;
    std::map<ParamId, ParamId> mSingleTargets;
    float mContribution = 0.0f;
    std::atomic<bool> mTablesChanged{false};
    std::atomic<int> mComputeCalls{0};

    // As the real tables: the locked exchange only when there is a change to take.
    bool TakeTablesChanged() noexcept override
    {
        return mTablesChanged.load(std::memory_order_relaxed) && mTablesChanged.exchange(false);
    }
    size_t ComputeTargetValues(ParamId inSource, float inValue, const ParamShadowTables& inShadows, LookupMaps& ioMaps,
                               std::span<TargetValue> outTargets) noexcept override;
    std::optional<ParamId> GetMappedParamTarget(ParamId inSource) const noexcept override;
    float GetTargetContribution(ParamId inTarget, const ParamShadowTables& inShadows) const noexcept override;
};

// The two 512-entry queues a sender thread would empty; tests take from them.
class FakeOutputMidiManager final : public IOutputMidiManager
{
public:
    struct ShownNote
    {
        uint8_t mNote = 0;
        uint8_t mVelocity = 0;
        bool mOn = false;
        uint32_t mSlot = 0;
        uint8_t mChannel = 0;
    };

    std::atomic<bool> mEnabled{true};
    std::atomic<int32_t> mState{0};
    std::atomic<int> mWakeUps{0};
    SpscQueue<ParameterEntry, kQueueCapacity> mParameters;
    SpscQueue<uint32_t, kQueueCapacity> mNotes;
    std::array<ShownNote, 256> mShown{};
    std::atomic<size_t> mShownCount{0};
    // Called as the sender is woken, on the waking thread.
    std::function<void()> mOnWakeSender;

    bool IsEnabled() const noexcept override { return mEnabled; }
    int32_t GetState() const noexcept override { return mState; }
    bool PushParameter(const ParameterEntry& inEntry) noexcept override { return mParameters.Push(inEntry); }
    bool PushMidiNote(uint32_t inMessage) noexcept override { return mNotes.Push(inMessage); }
    bool HasQueuedOutput() const noexcept override { return !mParameters.IsEmpty() || !mNotes.IsEmpty(); }
    void WakeSender() noexcept override
    {
        ++mWakeUps;
        if (mOnWakeSender)
            mOnWakeSender();
    }
    void ShowNote(uint8_t inNote, uint8_t inVelocity, bool inOn, uint32_t inSlot, uint8_t inChannel) noexcept override;

    std::vector<ParameterEntry> TakeParameters();
    std::vector<uint32_t> TakeNotes();
};

// The edit controller: the engine host's face (parameter objects per slot) and the bridge's.
// Reserved parameters are found by name in each slot's instrument: note states from
// "KeyboardNote1", "MIDI Channel" and "CPU".
class FakeProcessDataController final : public FakeParametersModifier, public IProcessDataController
{
public:
    struct SetCall
    {
        ParamChangeSource mSource = 0;
        ParamId mId = 0;
        ParamValue mValue;
    };

    FakeProcessDataController();

    // Parameter objects and the reserved parameters of the slot's instrument.
    void AddSlot(uint32_t inSlot, uint32_t inInstrumentKey);
    // Sets the object of a plug-in-wide identifier, as the interface would.
    void SetParam(ParamId inId, ParamValue inValue);

    uint32_t mSlotCount = 3;
    std::atomic<bool> mProcessing{false};
    std::atomic<bool> mSuspended{false};
    std::array<std::atomic<uint32_t>, kSlotCount> mInstrumentKeys{};
    std::array<std::optional<ParamId>, kSlotCount> mFirstNoteStates;
    std::array<std::optional<ParamId>, kSlotCount> mMidiChannels;
    std::array<std::optional<ParamId>, kSlotCount> mCpus;
    std::vector<SetCall> mSetCalls;
    int mStreamUpdates = 0;
    // Set to make SetParamValue throw once for this identifier.
    std::optional<ParamId> mThrowFor;

    std::array<TransportRecord, kTransportRecordCount> mTransportTable{};
    std::atomic<bool> mTransportReset{false};

    IMidiAssignments* mMidiAssignments = nullptr;
    IMacroTargets* mMacroTargets = nullptr;
    IOutputMidiManager* mOutputMidiManager = nullptr;

    uint32_t GetSlotCount() const noexcept override { return mSlotCount; }
    uint32_t GetSlotInstrumentKey(uint32_t inSlot) const noexcept override;
    std::optional<ParamId> GetReservedHelperParamId(uint32_t inEntry, uint32_t inSlot) const override;
    std::optional<ParamId> GetReservedInternalParamId(uint32_t inEntry, uint32_t inSlot) const override;
    const ParamDescriptor& GetParamDescriptor(ParamId inId) const override;
    std::optional<float> GetParamFloat(ParamId inId) const override;
    std::optional<float> GetInternalParamValue(ParamId inId) const noexcept override;
    bool IsMidiAssignmentSuspended() const noexcept override { return mSuspended; }
    bool IsProcessing() const noexcept override { return mProcessing; }
    void SetParamValue(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue) override;
    void UpdateFromEngineOutputs() override { ++mStreamUpdates; }
    std::span<TransportRecord> GetTransportTable() noexcept override { return mTransportTable; }
    std::atomic<bool>& GetTransportResetFlag() noexcept override { return mTransportReset; }
    IMidiAssignments* GetMidiAssignments() noexcept override { return mMidiAssignments; }
    IMacroTargets* GetMacroTargets() noexcept override { return mMacroTargets; }
    IOutputMidiManager* GetOutputMidiManager() noexcept override { return mOutputMidiManager; }

    // The calls for one identifier, in order.
    std::vector<ParamValue> ValuesSetFor(ParamId inId) const;
};

} // namespace Velmora::WrapperLib::Testing
