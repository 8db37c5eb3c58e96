#include "Macros/MappingSnapshot.h"

#include <algorithm>

namespace Velmora::WrapperLib {

void SetBaseValue(ParamId inId, BaseValueList& ioList, float inValue)
{
    for (auto& [id, value] : ioList)
        if (id == inId)
        {
            value = inValue;
            return;
        }
    ioList.emplace_back(inId, inValue);
}

float GetOrAddBaseValue(ParamId inId, BaseValueList& ioList, float inValue)
{
    for (const auto& [id, value] : ioList)
        if (id == inId)
            return value;
    ioList.emplace_back(inId, inValue);
    return inValue;
}

namespace {

template <typename Entry> const Entry* FindById(const std::vector<Entry>& inEntries, ParamId inId) noexcept
{
    const auto found = std::lower_bound(inEntries.begin(), inEntries.end(), inId,
                                        [](const Entry& inEntry, ParamId inKey) { return inEntry.mId < inKey; });
    return found != inEntries.end() && found->mId == inId ? &*found : nullptr;
}

} // namespace

MappingSnapshot::MappingSnapshot(std::vector<Source> inSources, std::vector<Target> inTargets,
                                 std::vector<std::pair<ParamId, float>> inValues, const BaseValueList& inBaseValues)
    : mSources(std::move(inSources)),
      mTargets(std::move(inTargets)),
      mBaseValues(std::make_unique<BaseValue[]>(mTargets.size()))
{
    auto byId = [](const auto& inLeft, const auto& inRight) { return inLeft.mId < inRight.mId; };
    std::sort(mSources.begin(), mSources.end(), byId);
    std::sort(mTargets.begin(), mTargets.end(), byId);
    // The first value given for an identifier holds.
    std::stable_sort(inValues.begin(), inValues.end(),
                     [](const auto& inLeft, const auto& inRight) { return inLeft.first < inRight.first; });
    inValues.erase(std::unique(inValues.begin(), inValues.end(),
                               [](const auto& inLeft, const auto& inRight) { return inLeft.first == inRight.first; }),
                   inValues.end());
    mValues = std::make_unique<std::atomic<float>[]>(inValues.size());
    for (size_t i = 0; i < inValues.size(); ++i)
    {
        mValueIds.push_back(inValues[i].first);
        mValues[i].store(inValues[i].second);
    }
    for (const auto& [id, value] : inBaseValues)
        if (BaseValue* base = FindBaseValue(id))
        {
            base->mValue.store(value);
            base->mSet.store(true);
        }
}

const MappingSnapshot::Source* MappingSnapshot::FindSource(ParamId inId) const noexcept
{
    return FindById(mSources, inId);
}

const MappingSnapshot::Target* MappingSnapshot::FindTarget(ParamId inId) const noexcept
{
    return FindById(mTargets, inId);
}

std::optional<float> MappingSnapshot::FindValue(ParamId inId) const noexcept
{
    const auto found = std::lower_bound(mValueIds.begin(), mValueIds.end(), inId);
    if (found != mValueIds.end() && *found == inId)
        return mValues[static_cast<size_t>(found - mValueIds.begin())].load();
    return std::nullopt;
}

bool MappingSnapshot::UpdateValue(ParamId inId, float inValue) const noexcept
{
    const auto found = std::lower_bound(mValueIds.begin(), mValueIds.end(), inId);
    if (found == mValueIds.end() || *found != inId)
        return false;
    mValues[static_cast<size_t>(found - mValueIds.begin())].store(inValue);
    return true;
}

MappingSnapshot::BaseValue* MappingSnapshot::FindBaseValue(ParamId inId) const noexcept
{
    const Target* target = FindTarget(inId);
    return target != nullptr ? &mBaseValues[static_cast<size_t>(target - mTargets.data())] : nullptr;
}

MappingSnapshotPublisher::~MappingSnapshotPublisher() = default;

void MappingSnapshotPublisher::Publish(std::unique_ptr<MappingSnapshot> inSnapshot)
{
    mCurrent.store(inSnapshot.get());
    if (mOwned)
        mRetired.push_back(std::move(mOwned));
    mOwned = std::move(inSnapshot);
    mChanged.store(true);
    FreeRetired();
}

void MappingSnapshotPublisher::FreeRetired()
{
    // A snapshot no longer published can only be marked by an audio call that began before the
    // exchange; a reader re-checks the pointer after marking it, so a later call never keeps it.
    const auto marked = [this](const MappingSnapshot* inSnapshot)
    {
        for (const std::atomic<const MappingSnapshot*>& slot : mInUse)
            if (slot.load() == inSnapshot)
                return true;
        return false;
    };
    std::erase_if(mRetired, [&](const std::unique_ptr<MappingSnapshot>& inOld) { return !marked(inOld.get()); });
}

void MappingSnapshotPublisher::UpdateValue(ParamId inId, float inValue) noexcept
{
    if (const MappingSnapshot* snapshot = mCurrent.load())
        snapshot->UpdateValue(inId, inValue);
}

void MappingSnapshotPublisher::UpdateBaseValue(ParamId inId, float inValue) noexcept
{
    if (const MappingSnapshot* snapshot = mCurrent.load())
        if (MappingSnapshot::BaseValue* base = snapshot->FindBaseValue(inId))
        {
            base->mValue.store(inValue);
            base->mSet.store(true);
        }
}

// The published snapshot, marked in a free reader slot for as long as the reading lasts.
class MappingSnapshotPublisher::Reading
{
public:
    explicit Reading(const MappingSnapshotPublisher& inPublisher) noexcept : mPublisher(inPublisher)
    {
        const MappingSnapshot* snapshot = mPublisher.mCurrent.load();
        if (snapshot == nullptr)
            return;
        // Slots are taken from empty to the snapshot; the one taken is this reading's alone.
        for (size_t slot = 0;; slot = (slot + 1) % kReaderSlots)
        {
            const MappingSnapshot* empty = nullptr;
            if (mPublisher.mInUse[slot].compare_exchange_strong(empty, snapshot))
            {
                mSlot = slot;
                break;
            }
        }
        for (;;)
        {
            const MappingSnapshot* again = mPublisher.mCurrent.load();
            if (again == snapshot)
                break;
            snapshot = again;
            mPublisher.mInUse[mSlot].store(snapshot);
        }
        mSnapshot = snapshot;
        if (snapshot == nullptr)
            Release();
    }
    ~Reading() { Release(); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    const MappingSnapshot* Get() const noexcept { return mSnapshot; }

private:
    void Release() noexcept
    {
        if (mSlot < kReaderSlots)
            mPublisher.mInUse[mSlot].store(nullptr);
        mSlot = kReaderSlots;
    }

    const MappingSnapshotPublisher& mPublisher;
    const MappingSnapshot* mSnapshot = nullptr;
    size_t mSlot = kReaderSlots;
};

struct MappingSnapshotPublisher::Propagation
{
    const MappingSnapshot& mSnapshot;
    const ParamShadowTables* mShadows;
    std::span<TargetValue> mChanges;
    size_t mCount = 0;
    std::array<ParamId, kMaxMappingDepth> mVisited{};
    uint32_t mCutOffs = 0;
    // Base values set during this computation.
    std::array<std::pair<ParamId, float>, kBaseOverlayCapacity> mBaseOverlay{};
    size_t mBaseOverlaySize = 0;

    // A source's value as the audio path sent it last.
    std::optional<float> ReadSource(ParamId inId) const noexcept
    {
        if (mShadows != nullptr)
            if (const std::optional<float> value = mShadows->Get(inId))
                return value;
        return mSnapshot.FindValue(inId);
    }
    void Append(ParamId inId, float inValue) noexcept
    {
        if (mCount == mChanges.size())
        {
            ++mCutOffs;
            return;
        }
        mChanges[mCount++] = TargetValue{inId, inValue};
    }
};

size_t MappingSnapshotPublisher::PropagateSourceValue(const MappingSnapshot& inSnapshot, ParamId inSource,
                                                      float inValue, const ParamShadowTables* inShadows,
                                                      std::span<TargetValue> outChanges) noexcept
{
    Propagation run{inSnapshot, inShadows, outChanges};
    Propagate(run, inSource, inValue, 0);
    if (run.mCutOffs != 0)
        mCutOffs.fetch_add(run.mCutOffs);
    return run.mCount;
}

void MappingSnapshotPublisher::Propagate(Propagation& ioRun, ParamId inSource, float inValue, size_t inDepth) noexcept
{
    const MappingSnapshot::Source* source = ioRun.mSnapshot.FindSource(inSource);
    if (source == nullptr)
        return;
    // A chain deeper than real presets build, or one coming back to a source it left: cut.
    const auto visited = ioRun.mVisited.begin() + static_cast<std::ptrdiff_t>(inDepth);
    if (inDepth == kMaxMappingDepth || std::find(ioRun.mVisited.begin(), visited, inSource) != visited)
    {
        ++ioRun.mCutOffs;
        return;
    }
    ioRun.mVisited[inDepth] = inSource;

    auto findBase = [&ioRun](ParamId inId) -> std::optional<float>
    {
        for (size_t i = 0; i < ioRun.mBaseOverlaySize; ++i)
            if (ioRun.mBaseOverlay[i].first == inId)
                return ioRun.mBaseOverlay[i].second;
        if (const MappingSnapshot::BaseValue* base = ioRun.mSnapshot.FindBaseValue(inId); base && base->mSet.load())
            return base->mValue.load();
        return std::nullopt;
    };
    auto setBase = [&ioRun](ParamId inId, float inBase)
    {
        for (size_t i = 0; i < ioRun.mBaseOverlaySize; ++i)
            if (ioRun.mBaseOverlay[i].first == inId)
            {
                ioRun.mBaseOverlay[i].second = inBase;
                return;
            }
        if (ioRun.mBaseOverlaySize == kBaseOverlayCapacity)
        {
            ++ioRun.mCutOffs;
            return;
        }
        ioRun.mBaseOverlay[ioRun.mBaseOverlaySize++] = {inId, inBase};
    };
    auto getOrAddBase = [&](ParamId inId, float inValueIfNone)
    {
        if (const std::optional<float> base = findBase(inId))
            return *base;
        setBase(inId, inValueIfNone);
        return inValueIfNone;
    };

    for (const ParamId targetId : source->mTargets)
    {
        const MappingSnapshot::Target* target = ioRun.mSnapshot.FindTarget(targetId);
        if (target == nullptr)
            continue;
        // The source takes its new value, other sources their value in the process tables;
        // amounts, envelopes and minimums are the snapshot's.
        auto sourceValue = [&](ParamId inId) -> std::optional<float>
        { return inId == inSource ? std::optional<float>(inValue) : ioRun.ReadSource(inId); };
        auto read = [&](ParamId inId) { return ioRun.mSnapshot.FindValue(inId); };
        const Contribution* own = nullptr;
        for (const Contribution& contribution : target->mContributions)
            if (contribution.mSourceId == inSource)
            {
                own = &contribution;
                break;
            }

        float base = 0.0f;
        if (own != nullptr && own->IsDirect())
        {
            setBase(targetId, inValue);
            base = inValue;
        }
        else if (own != nullptr)
            base =
                getOrAddBase(targetId, own->mMinValueId == kNoParamId ? 0.0f : read(own->mMinValueId).value_or(0.0f));
        else
            base = getOrAddBase(targetId, ioRun.ReadSource(targetId).value_or(target->mValue));

        float sum = 0.0f;
        for (const Contribution& contribution : target->mContributions)
            sum += EvaluateContribution(contribution, target->mStepped,
                                        [&](ParamId inId)
                                        { return inId == contribution.mSourceId ? sourceValue(inId) : read(inId); });
        const float total = ClampUnit(base + sum);

        ioRun.Append(targetId, total);
        for (const Contribution& contribution : target->mContributions)
            if (contribution.IsDirect())
                ioRun.Append(contribution.mSourceId, base);
        if (target->mMappable)
            Propagate(ioRun, targetId, total, inDepth + 1);
    }
}

size_t MappingSnapshotPublisher::ComputeTargetValues(ParamId inSource, float inValue,
                                                     const ParamShadowTables& inShadows, LookupMaps& /*ioMaps*/,
                                                     std::span<TargetValue> outTargets) noexcept
{
    const Reading reading(*this);
    if (reading.Get() == nullptr)
        return 0;
    return PropagateSourceValue(*reading.Get(), inSource, inValue, &inShadows, outTargets);
}

std::optional<ParamId> MappingSnapshotPublisher::GetMappedParamTarget(ParamId inSource) const noexcept
{
    const Reading reading(*this);
    if (reading.Get() != nullptr)
        if (const MappingSnapshot::Source* source = reading.Get()->FindSource(inSource);
            source != nullptr && source->mFirstTarget != kNoParamId)
            return source->mFirstTarget;
    return std::nullopt;
}

float MappingSnapshotPublisher::GetTargetContribution(ParamId inTarget,
                                                      const ParamShadowTables& inShadows) const noexcept
{
    const Reading reading(*this);
    const MappingSnapshot* snapshot = reading.Get();
    float sum = 0.0f;
    if (snapshot != nullptr)
        if (const MappingSnapshot::Target* target = snapshot->FindTarget(inTarget))
        {
            for (const Contribution& contribution : target->mContributions)
                sum += EvaluateContribution(contribution, target->mStepped,
                                            [&](ParamId inId) -> std::optional<float>
                                            {
                                                if (inId == contribution.mSourceId)
                                                    if (const std::optional<float> value = inShadows.Get(inId))
                                                        return value;
                                                return snapshot->FindValue(inId);
                                            });
        }
    return sum;
}

} // namespace Velmora::WrapperLib
