#pragma once

#include "Macros/MappingContribution.h"

#include "VelmoraProcessor/ProcessDataServices.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Velmora::WrapperLib {

// What the audio thread knows of the mappings: each source's targets, each target's
// contributions, the values of the parameters they read, and the targets' base values. Built on
// the message thread, then never changed in shape: the audio side only looks things up. Values
// and base values are atomics that the message thread keeps current in place. Source values
// come from the process tables when they hold them, as the audio path sent them last.
class MappingSnapshot
{
public:
    struct Source
    {
        ParamId mId = kNoParamId;
        SourceTargets mTargets;
        // The target of the first mapping; none when it has none.
        ParamId mFirstTarget = kNoParamId;
    };

    struct Target
    {
        ParamId mId = kNoParamId;
        TargetContributions mContributions;
        bool mMappable = false;
        // A two-item switch takes the envelope's left point, not an interpolation.
        bool mStepped = false;
        // The value when the snapshot was built, read when the process tables lack it.
        float mValue = 0.0f;
    };

    struct BaseValue
    {
        std::atomic<bool> mSet{false};
        std::atomic<float> mValue{0.0f};
    };

    // Sources and targets in any order; values are the build-time values of every parameter the
    // contributions read. inCutOffs: contributions and targets that did not fit.
    MappingSnapshot(std::vector<Source> inSources, std::vector<Target> inTargets,
                    std::vector<std::pair<ParamId, float>> inValues, const BaseValueList& inBaseValues);

    const Source* FindSource(ParamId inId) const noexcept;
    const Target* FindTarget(ParamId inId) const noexcept;
    // The value of a parameter a contribution reads (amounts, envelopes, minimums, sources).
    std::optional<float> FindValue(ParamId inId) const noexcept;
    // Message thread: keeps a value current in place; false for a parameter the snapshot lacks.
    bool UpdateValue(ParamId inId, float inValue) const noexcept;
    // The base value slot of a target; none for an identifier that is no target.
    BaseValue* FindBaseValue(ParamId inId) const noexcept;

    std::span<const Source> GetSources() const noexcept { return mSources; }
    std::span<const Target> GetTargets() const noexcept { return mTargets; }

private:
    std::vector<Source> mSources;
    std::vector<Target> mTargets;
    // Sorted, and in step with them.
    std::vector<ParamId> mValueIds;
    std::unique_ptr<std::atomic<float>[]> mValues;
    // In step with mTargets.
    std::unique_ptr<BaseValue[]> mBaseValues;
};

// The audio side of the mappings, as the process-data bridge asks for it. The message thread
// publishes each new snapshot through one atomic pointer; a reader marks the one it reads in a slot of
// its own, so an older snapshot is freed on the message thread once no slot holds it. Several audio
// threads (the host's and "Slot B") may call the audio-side operations at once: each computation
// keeps its own base values.
class MappingSnapshotPublisher final : public IMacroTargets
{
public:
    // Base values one computation may set on top of the snapshot's.
    static constexpr size_t kBaseOverlayCapacity = 64;
    // Readers that may hold a snapshot at once; a further one waits for a free slot.
    static constexpr size_t kReaderSlots = 8;

    MappingSnapshotPublisher() = default;
    ~MappingSnapshotPublisher() override;
    MappingSnapshotPublisher(const MappingSnapshotPublisher&) = delete;
    MappingSnapshotPublisher& operator=(const MappingSnapshotPublisher&) = delete;

    //--- Message thread.
    void Publish(std::unique_ptr<MappingSnapshot> inSnapshot);
    // Frees the snapshots the audio thread no longer reads.
    void FreeRetired();
    size_t GetRetiredCount() const noexcept { return mRetired.size(); }
    const MappingSnapshot* GetPublished() const noexcept { return mCurrent.load(); }
    // Keep a target's base value and a contribution's values current for the audio side.
    void UpdateBaseValue(ParamId inId, float inValue) noexcept;
    void UpdateValue(ParamId inId, float inValue) noexcept;
    // Contributions, targets and chain steps the audio side cut off since the last call.
    uint32_t TakeCutOffs() noexcept { return mCutOffs.exchange(0); }
    void AddCutOffs(uint32_t inCount) noexcept { mCutOffs.fetch_add(inCount); }

    //--- Audio thread.
    // Asked every block: the locked exchange only when there is a change to take.
    bool TakeTablesChanged() noexcept override
    {
        return mChanged.load(std::memory_order_relaxed) && mChanged.exchange(false);
    }
    size_t ComputeTargetValues(ParamId inSource, float inValue, const ParamShadowTables& inShadows, LookupMaps& ioMaps,
                               std::span<TargetValue> outTargets) noexcept override;
    std::optional<ParamId> GetMappedParamTarget(ParamId inSource) const noexcept override;
    float GetTargetContribution(ParamId inTarget, const ParamShadowTables& inShadows) const noexcept override;

    // The propagation itself, on a snapshot the caller holds: every target a new value of the
    // source reaches and, for direct mappings, the sources that follow their targets' base.
    size_t PropagateSourceValue(const MappingSnapshot& inSnapshot, ParamId inSource, float inValue,
                                const ParamShadowTables* inShadows, std::span<TargetValue> outChanges) noexcept;

private:
    struct Propagation;
    void Propagate(Propagation& ioRun, ParamId inSource, float inValue, size_t inDepth) noexcept;

    // Audio thread: the published snapshot, marked as in use in a reader slot until released.
    class Reading;

    std::atomic<const MappingSnapshot*> mCurrent{nullptr};
    mutable std::array<std::atomic<const MappingSnapshot*>, kReaderSlots> mInUse{};
    std::atomic<bool> mChanged{false};
    std::atomic<uint32_t> mCutOffs{0};
    // Message thread: the published snapshot and those waiting to be freed.
    std::unique_ptr<MappingSnapshot> mOwned;
    std::vector<std::unique_ptr<MappingSnapshot>> mRetired;
};

} // namespace Velmora::WrapperLib
