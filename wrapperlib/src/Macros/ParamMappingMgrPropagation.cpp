// Value propagation on the message thread, the mapping queries, and the snapshot the audio
// thread reads.

#include "Macros/ParamMappingMgr.h"

#include "Params/IActionController.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"
#include "Params/ParamValue.h"
#include "Params/ParameterDescriptors.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

namespace MF = MacroMappingFlag;

// A value the mapping code writes without the host hearing of it, a propagated value, and the
// user's own gesture.
constexpr ParamChangeSource kSilentWrite = ChangeSource::kPresetLoading;
constexpr ParamChangeSource kPropagated = ChangeSource::kMacroManager;
constexpr ParamChangeSource kGesture = ChangeSource::kMacroGesture;

constexpr uint64_t kValueParamBits = MF::kIsMappingAmountParam | MF::kIsMappingAmountEnvParam |
                                     MF::kIsMappingMinValueParam | MF::kIsMappingMaxValueParam;

ParamId At(const std::vector<ParamId>& inList, size_t inIndex)
{
    return inIndex < inList.size() ? inList[inIndex] : kNoParamId;
}

// Sources whose changes the mapping code passes on; the others are its own writes and raw values.
bool IsRoutedSource(ParamChangeSource inSource)
{
    return inSource != ChangeSource::kWrapper && inSource != ChangeSource::kOther &&
           inSource != ChangeSource::kMidiCcRaw && inSource != kSilentWrite && inSource != kPropagated;
}

// Leaves the chain on every way out.
struct ChainScope
{
    ParamMappingMgr& mManager;
    void (ParamMappingMgr::*mLeave)() noexcept;
    ~ChainScope() { (mManager.*mLeave)(); }
};

} // namespace

//--- Reading values.

std::optional<float> ParamMappingMgr::TryReadFloat(ParamId inId) const
{
    if (inId == kNoParamId)
        return std::nullopt;
    const ParamValue& value = mParams.GetParamInterface(inId).GetValue();
    if (value.IsFloat())
        return value.GetFloat();
    value.GetFloat(); // logs the misuse
    return std::nullopt;
}

float ParamMappingMgr::ReadFloat(ParamId inId) const
{
    return TryReadFloat(inId).value_or(0.0f);
}

//--- Records and families.

const MappableInfo* ParamMappingMgr::FindSourceRecord(ParamId inSource) const
{
    for (uint32_t set = 0; set < kSlotCount; ++set)
    {
        const auto found = mMappingSets[set].mappableParams.find(inSource);
        if (found != mMappingSets[set].mappableParams.end())
            return &found->second;
    }
    return nullptr;
}

const MappableInfo* ParamMappingMgr::FindSourceInOwnSlot(ParamId inSource) const
{
    const uint32_t slot = GetSlotIdFromParamId(inSource, kSlotCount);
    if (slot >= kSlotCount)
        return nullptr;
    const auto found = mMappingSets[slot].mappableParams.find(inSource);
    return found != mMappingSets[slot].mappableParams.end() ? &found->second : nullptr;
}

const MappingFamily* ParamMappingMgr::FindFamily(uint32_t inSet, const MappableInfo& inRecord) const
{
    if (inSet >= kSlotCount || inRecord.mMappedParam == nullptr)
        return nullptr;
    const auto found = mMappingSets[inSet].families.find(inRecord.mMappedParam->name);
    return found != mMappingSets[inSet].families.end() ? &found->second : nullptr;
}

bool ParamMappingMgr::IsWatchedByDisplayedSlot(ParamId inId) const
{
    return mDisplayedSlot < kSlotCount && mMappingSets[mDisplayedSlot].watchedParams.count(inId) != 0;
}

//--- Queries.

bool ParamMappingMgr::GetNthMappedTarget(ParamId inSource, const MappableInfo& inRecord, ParamId& outTarget,
                                         int64_t inIndex) const
{
    outTarget = kNoParamId;
    if (inIndex < 0 || inIndex >= inRecord.mNbMapping || inRecord.mMappedParam == nullptr)
        return false;
    const uint32_t slot = inRecord.mSlot >= 0 ? static_cast<uint32_t>(inRecord.mSlot) : mCurrentSlot;
    const MappingFamily* family = FindFamily(slot, inRecord);
    if (family == nullptr)
        return false;
    int64_t seen = 0;
    for (size_t i = 0; i < family->mOwners.size() && i < family->mParamIds.size(); ++i)
    {
        if (family->mOwners[i] != inSource || seen++ != inIndex)
            continue;
        const int32_t local = ReadTarget(family->mParamIds[i]);
        if (local == -1)
            return false;
        const int32_t destination = inRecord.mMappedParam->dest_slot;
        if (destination == MappedParam::kAnySlot)
            outTarget = static_cast<ParamId>(local);
        else
        {
            const uint32_t slotOfTarget =
                destination == MappedParam::kCurrentSlot ? slot : static_cast<uint32_t>(destination);
            outTarget = static_cast<ParamId>(local) + slotOfTarget * kParamIdsPerSlot;
        }
        return true;
    }
    return false;
}

bool ParamMappingMgr::GetMappedParamTarget(ParamId inSource, ParamId& outTarget, int64_t inIndex) const
{
    outTarget = kNoParamId;
    if (mCurrentSlot >= kSlotCount)
        return false;
    const MappableInfo* record = FindSourceRecord(inSource);
    return record != nullptr && GetNthMappedTarget(inSource, *record, outTarget, inIndex);
}

bool ParamMappingMgr::GetSingleMappedParamTarget(ParamId inSource, ParamId& outTarget) const
{
    outTarget = kNoParamId;
    if (mCurrentSlot >= kSlotCount)
        return false;
    const MappableInfo* record = FindSourceRecord(inSource);
    return record != nullptr && record->mNbMapping < 2 && GetNthMappedTarget(inSource, *record, outTarget, 0);
}

bool ParamMappingMgr::FindMapping(ParamId inSource, int64_t inIndex, ParamId& outMappingParam,
                                  Contribution& outContribution, MappingFamily*& outFamily, size_t& outPosition)
{
    if (mCurrentSlot >= kSlotCount)
        return false;
    const MappableInfo* record = FindSourceInOwnSlot(inSource);
    if (record == nullptr || inIndex < 0 || inIndex >= record->mNbMapping || record->mMappedParam == nullptr)
        return false;
    const auto found = mMappingSets[mCurrentSlot].families.find(record->mMappedParam->name);
    if (found == mMappingSets[mCurrentSlot].families.end())
        return false;
    MappingFamily& family = found->second;
    int64_t seen = 0;
    for (size_t i = 0; i < family.mOwners.size() && i < family.mParamIds.size(); ++i)
    {
        if (family.mOwners[i] != inSource || seen++ != inIndex)
            continue;
        outMappingParam = family.mParamIds[i];
        outContribution = Contribution{};
        outContribution.mSourceId = family.mOwners[i];
        if (i < family.mAmountIds.size())
        {
            outContribution.mBaseValueId = At(family.mBaseValueIds, i);
            outContribution.mTotalValueId = At(family.mTotalValueIds, i);
            outContribution.mMinValueId = At(family.mMinValueIds, i);
            outContribution.mMaxValueId = At(family.mMaxValueIds, i);
            outContribution.mAmountId = family.mAmountIds[i];
            if (i < family.mEnvSteps.size())
                outContribution.mEnv = family.mEnvSteps[i];
        }
        outFamily = &family;
        outPosition = i;
        return true;
    }
    return false;
}

std::vector<ParamId> ParamMappingMgr::GetSourcesOfTarget(ParamId inTarget) const
{
    std::vector<ParamId> sources;
    const uint32_t slot = GetSlotIdFromParamId(inTarget, kSlotCount);
    if (slot >= kSlotCount)
        return sources;
    for (const auto& [source, record] : mMappingSets[slot].mappableParams)
        for (int64_t n = 0; n < record.mNbMapping; ++n)
        {
            ParamId target = kNoParamId;
            if (GetMappedParamTarget(source, target, n) && target == inTarget)
                sources.push_back(source);
        }
    return sources;
}

bool ParamMappingMgr::FindSourceOfValueParam(const ParamDescriptor& inDescriptor, uint32_t inSlot,
                                             ParamId& outSource) const
{
    for (uint32_t set = 0; set < kSlotCount; ++set)
        if (FindMappableByName(mMappingSets[set], inDescriptor.GetMappableParamName(), inSlot, mCurrentSlot, outSource))
            return true;
    return false;
}

bool ParamMappingMgr::GetTargetOfValueParam(const ParamDescriptor& inDescriptor, ParamId& outTarget) const
{
    outTarget = kNoParamId;
    ParamId source = kNoParamId;
    return FindSourceOfValueParam(inDescriptor, 0, source) &&
           GetMappedParamTarget(source, outTarget, inDescriptor.mMappingIndex);
}

bool ParamMappingMgr::GetRepresentingSource(ParamId inTarget, ParamId& outSource) const
{
    bool found = false;
    if (mCurrentSlot >= kSlotCount || inTarget == kNoParamId)
        return false;
    for (uint32_t set = 0; set < kSlotCount; ++set)
        for (const auto& [source, record] : mMappingSets[set].mappableParams)
        {
            // A source of several mappings stands for none of its targets.
            if (record.mNbMapping >= 2 || source == inTarget)
                continue;
            ParamId target = kNoParamId;
            if (GetNthMappedTarget(source, record, target, 0) && target == inTarget)
            {
                outSource = source;
                found = true;
            }
        }
    return found;
}

bool ParamMappingMgr::IsMappedToSharedParam(ParamId inSource) const
{
    ParamId target = kNoParamId;
    return FindSourceInOwnSlot(inSource) != nullptr && GetMappedParamTarget(inSource, target, 0) &&
           mParams.GetParamDescriptor(target).mNbMappings > 1;
}

bool ParamMappingMgr::IsMappedToEditableParam(ParamId inSource) const
{
    if (FindSourceInOwnSlot(inSource) == nullptr)
        return false;
    ParamId target = kNoParamId;
    if (GetMappedParamTarget(inSource, target, 0))
        return !mParams.GetParamDescriptor(target).IsMappingSource();
    return mDisplayedSlot == 0;
}

void ParamMappingMgr::GetAllMappedParamIds(std::unordered_set<ParamId>& outIds) const
{
    outIds.clear();
    for (uint32_t set = 0; set < kSlotCount; ++set)
        for (const auto& [id, record] : mMappingSets[set].mappableParams)
            outIds.insert(id);
}

void ParamMappingMgr::CollectMappingOwners(std::set<ParamId>& outOwners) const
{
    outOwners.clear();
    for (uint32_t set = 0; set < kSlotCount; ++set)
        for (const auto& [name, family] : mMappingSets[set].families)
            outOwners.insert(family.mOwners.begin(), family.mOwners.end());
}

void ParamMappingMgr::UpdateFamiliesOfParam(ParamId inTarget, TargetContributions& outContributions) const
{
    for (uint32_t set = 0; set < kSlotCount; ++set)
        for (const auto& [name, family] : mMappingSets[set].families)
            for (size_t j = 0; j < family.mTargets.size(); ++j)
            {
                if (family.mTargets[j] != inTarget)
                    continue;
                const ParamId owner = At(family.mOwners, j);
                if (family.mKind == MappedParam::kPerSlot)
                {
                    const auto record = mMappingSets[0].mappableParams.find(owner);
                    if (record == mMappingSets[0].mappableParams.end())
                        continue;
                    const int32_t slot = record->second.mSlot >= 0 ? record->second.mSlot : static_cast<int32_t>(set);
                    if (slot != static_cast<int32_t>(mDisplayedSlot))
                        continue;
                }
                if (owner == kNoParamId)
                    continue;
                Contribution contribution;
                contribution.mSourceId = owner;
                contribution.mBaseValueId = At(family.mBaseValueIds, j);
                contribution.mTotalValueId = At(family.mTotalValueIds, j);
                contribution.mMinValueId = At(family.mMinValueIds, j);
                contribution.mMaxValueId = At(family.mMaxValueIds, j);
                contribution.mAmountId = At(family.mAmountIds, j);
                if (j < family.mEnvSteps.size())
                    contribution.mEnv = family.mEnvSteps[j];
                if (!outContributions.push_back(contribution))
                {
                    // Cut off rather than thrown: the list has a fixed size on both threads.
                    ++mChainCutOffs;
                    VLOG("parameters", CLog::kError, "Too many mappings on parameter ", inTarget, ", only ",
                         kMaxContributionsPerTarget, " are applied");
                }
            }
}

float ParamMappingMgr::ContributionValue(const Contribution& inContribution, ParamId inTarget) const
{
    bool stepped = false;
    if (inTarget != kNoParamId)
    {
        const ParamInterface& target = mParams.GetParamInterface(inTarget);
        stepped = target.IsDiscrete() && target.GetNbItems() == 2;
    }
    return EvaluateContribution(inContribution, stepped, [this](ParamId inId) { return TryReadFloat(inId); });
}

float ParamMappingMgr::CollectContributions(ParamId inTarget, TargetContributions& outContributions) const
{
    UpdateFamiliesOfParam(inTarget, outContributions);
    float sum = 0.0f;
    for (const Contribution& contribution : outContributions)
        sum += ContributionValue(contribution, inTarget);
    return sum;
}

//--- Base values.

void ParamMappingMgr::SetBaseValue(ParamId inId, float inValue)
{
    WrapperLib::SetBaseValue(inId, mListenedParams, inValue);
    mPublisher.UpdateBaseValue(inId, inValue);
}

float ParamMappingMgr::GetOrAddBaseValue(ParamId inId, float inValue)
{
    const float base = WrapperLib::GetOrAddBaseValue(inId, mListenedParams, inValue);
    mPublisher.UpdateBaseValue(inId, base);
    return base;
}

//--- Propagation.

bool ParamMappingMgr::EnterChain(ParamId inId)
{
    const auto end = mChain.begin() + static_cast<std::ptrdiff_t>(mChainDepth);
    if (mChainDepth == kMaxMappingDepth || std::find(mChain.begin(), end, inId) != end)
    {
        ++mChainCutOffs;
        VLOG("parameters", CLog::kWarning, "Mapping chain cut at parameter ", inId, " (depth ", mChainDepth, ")");
        return false;
    }
    mChain[mChainDepth++] = inId;
    return true;
}

void ParamMappingMgr::OnParamApplied(ParamChangeSource inSource, ParamId inId, const ParamValue& inValue)
{
    const ParamDescriptor& descriptor = mParams.GetParamDescriptor(inId);
    const uint64_t flags = descriptor.mMacroMappingFlags;
    if ((flags & MF::kMappingRelatedMask) == 0)
        return;
    const std::optional<float> value = inValue.TryGetFloat();
    if (!value)
    {
        // A macro's new name reaches the selectors that show it, and the preset saved next.
        if ((flags & MF::kIsMacroNameParam) != 0 && IsRoutedSource(inSource))
            UpdateMacroName(inId);
        return;
    }
    // Every write reaches the audio side's copy, the mapping code's own included.
    mPublisher.UpdateValue(inId, *value);
    if (!IsRoutedSource(inSource))
        return;
    if ((flags & MF::kMappable) != 0)
    {
        if (descriptor.mNbMappings == 1)
            ForwardSingleMapping(inSource, inId, *value);
        else
            ReapplyTargetsOfSource(inId, *value);
    }
    else if ((flags & kValueParamBits) != 0)
        OnMappingValueParamChanged(inSource, inId, *value);
    else if ((flags & MF::kIsMappingBaseValueParam) != 0)
    {
        ParamId target = kNoParamId;
        if (GetTargetOfValueParam(descriptor, target))
            ApplyTargetValue(inSource, target, *value);
    }
    else if ((flags & MF::kIsMappingTotalValueParam) != 0)
    {
        ParamId target = kNoParamId;
        if (GetTargetOfValueParam(descriptor, target))
            mParams.SetParamValue(inSource, target, ParamValue(*value));
    }
}

void ParamMappingMgr::NotifyPresetOfChange(ParamId inId)
{
    if (mPresetManager == nullptr)
        return;
    mPresetManager->OnParameterChanged(inId, static_cast<int>(SlotOf(inId)),
                                       mParams.GetParamDescriptor(inId).mBehaviourFlags);
}

void ParamMappingMgr::ApplyTargetValue(ParamChangeSource inSource, ParamId inTarget, float inBase)
{
    if (inTarget == kNoParamId || !EnterChain(inTarget))
        return;
    ChainScope scope{*this, &ParamMappingMgr::LeaveChain};
    mMappingChanged = true;

    TargetContributions contributions;
    const float total = ClampUnit(inBase + CollectContributions(inTarget, contributions));
    SetBaseValue(inTarget, inBase);
    SyncDirectSources(contributions, inTarget, inBase, total);
    WriteMappingValueParams(contributions, inTarget, inBase, total);

    if (inSource == ChangeSource::kHost || inSource >= kGesture)
    {
        const bool hostOfSlot0 = !IsInternal(inTarget) && inTarget < kParamIdsPerSlot;
        const bool ownGesture = hostOfSlot0 && !mController.IsEditingParam();
        if (ownGesture)
            mController.BeginEdit(kGesture, inTarget);
        if (hostOfSlot0)
            NotifyPresetOfChange(inTarget);
        mParams.SetParamValue(kPropagated, inTarget, ParamValue(total));
        if (ownGesture)
        {
            mController.EndEdit(kGesture, inTarget);
            return;
        }
    }

    const uint32_t slot = SlotOf(inTarget);
    if ((slot == 1 || slot == 2) && IsMacroDescriptor(inTarget))
    {
        const uint64_t count = mParams.GetParamDescriptor(inTarget).mNbMappings;
        for (uint64_t n = 0; n < count; ++n)
        {
            ParamId next = kNoParamId;
            if (GetMappedParamTarget(inTarget, next, static_cast<int64_t>(n)))
                ApplyTargetValue(ChangeSource::kController, next, GetOrAddBaseValue(next, ReadFloat(next)));
        }
    }
}

void ParamMappingMgr::ReapplyTargetsOfSource(ParamId inSource, float inValue)
{
    const uint64_t count = mParams.GetParamDescriptor(inSource).mNbMappings;
    if (count == 1 || !EnterChain(inSource))
        return;
    ChainScope scope{*this, &ParamMappingMgr::LeaveChain};
    mParams.SetParamValue(kSilentWrite, inSource, ParamValue(inValue));
    for (uint64_t n = 0; n < count; ++n)
    {
        ParamId target = kNoParamId;
        if (GetMappedParamTarget(inSource, target, static_cast<int64_t>(n)))
            ApplyTargetValue(ChangeSource::kController, target, GetOrAddBaseValue(target, ReadFloat(target)));
    }
}

void ParamMappingMgr::SyncDirectSources(const TargetContributions& inContributions, ParamId inTarget, float inBase,
                                        float inTotal)
{
    const bool reloading = mReloading || mStateRestoreInProgress || mReloadInProgress;
    if (!reloading && !IsWatchedByDisplayedSlot(inTarget))
        return;
    for (const Contribution& contribution : inContributions)
    {
        if (!contribution.IsDirect())
            continue;
        mParams.SetParamValue(kSilentWrite, contribution.mSourceId, ParamValue(inBase));
        for (const ParamId source : GetSourcesOfTarget(contribution.mSourceId))
        {
            mParams.SetParamValue(kSilentWrite, source, ParamValue(inBase));
            if (mCurrentSlot >= kSlotCount)
                continue;
            const MappableInfo* record = FindSourceInOwnSlot(source);
            if (record == nullptr)
                continue;
            const uint32_t set = record->mSlot >= 0 ? static_cast<uint32_t>(record->mSlot) : mCurrentSlot;
            const MappingFamily* family = FindFamily(set, *record);
            if (family == nullptr)
                continue;
            const auto owner = std::find(family->mOwners.begin(), family->mOwners.end(), source);
            if (owner == family->mOwners.end())
                continue;
            const ParamId total = At(family->mTotalValueIds, static_cast<size_t>(owner - family->mOwners.begin()));
            if (total != kNoParamId)
                mParams.SetParamValue(kSilentWrite, total, ParamValue(inTotal));
        }
    }
    mParams.SetParamValue(kSilentWrite, inTarget, ParamValue(inTotal));
}

void ParamMappingMgr::WriteMappingValueParams(const TargetContributions& inContributions, ParamId inTarget,
                                              float inBase, float inTotal)
{
    // A value parameter the mapping lacks is skipped rather than sent to the controller as -1.
    auto write = [this](ParamId inId, float inValue)
    {
        if (inId != kNoParamId)
            mParams.SetParamValue(kSilentWrite, inId, ParamValue(inValue));
    };
    for (const Contribution& contribution : inContributions)
    {
        if (!contribution.HasAmount())
            continue;
        write(contribution.mBaseValueId, inBase);
        write(contribution.mTotalValueId, inTotal);
        write(inTarget, inTotal);
        write(contribution.mMinValueId, inBase);
        if (contribution.mMaxValueId != kNoParamId)
            write(contribution.mMaxValueId, inBase + (2.0f * ReadFloat(contribution.mAmountId) - 1.0f));
    }
}

void ParamMappingMgr::OnMappingValueParamChanged(ParamChangeSource inSource, ParamId inParam, float /*inValue*/)
{
    const ParamDescriptor& descriptor = mParams.GetParamDescriptor(inParam);
    const uint64_t flags = descriptor.mMacroMappingFlags;
    if ((flags & kValueParamBits) == 0)
        return;
    const uint32_t slot = GetSlotIdFromParamId(inParam, kSlotCount);
    if (slot >= kSlotCount)
        return;
    ParamId source = kNoParamId;
    ParamId target = kNoParamId;
    if (!FindSourceOfValueParam(descriptor, slot, source) ||
        !GetMappedParamTarget(source, target, descriptor.mMappingIndex))
        return;

    TargetContributions contributions;
    UpdateFamiliesOfParam(target, contributions);
    const bool isSwitch = mParams.GetParamInterface(target).GetNbItems() == 2;
    for (const Contribution& contribution : contributions)
    {
        if (contribution.mMinValueId == kNoParamId || contribution.mMaxValueId == kNoParamId)
            break;
        if (isSwitch)
        {
            if (ReadFloat(contribution.mMinValueId) != 0.0f)
                mParams.SetParamValue(kSilentWrite, contribution.mMinValueId, ParamValue(0.0f));
            if (ReadFloat(contribution.mMaxValueId) != 1.0f)
                mParams.SetParamValue(kSilentWrite, contribution.mMaxValueId, ParamValue(1.0f));
        }
        const float minimum = ReadFloat(contribution.mMinValueId);
        const float maximum = ReadFloat(contribution.mMaxValueId);
        const float amount = (maximum - minimum) * 0.5f + 0.5f;
        if ((flags & MF::kIsMappingMinValueParam) != 0 && inParam == contribution.mMinValueId)
        {
            if (contribution.mBaseValueId != kNoParamId)
                mParams.SetParamValue(kSilentWrite, contribution.mBaseValueId, ParamValue(minimum));
            mParams.SetParamValue(kSilentWrite, contribution.mAmountId, ParamValue(amount));
            ApplyTargetValue(inSource, target, minimum);
            return;
        }
        if ((flags & MF::kIsMappingMaxValueParam) != 0 && inParam == contribution.mMaxValueId &&
            contribution.mAmountId != kNoParamId)
            mParams.SetParamValue(kSilentWrite, contribution.mAmountId, ParamValue(amount));
    }
    ApplyTargetValue(inSource, target, GetOrAddBaseValue(target, ReadFloat(target)));
}

void ParamMappingMgr::ForwardSingleMapping(ParamChangeSource inChangeSource, ParamId inSource, float inValue)
{
    ParamId target = kNoParamId;
    if (!GetMappedParamTarget(inSource, target, 0) || !EnterChain(inSource))
        return;
    ChainScope scope{*this, &ParamMappingMgr::LeaveChain};
    const bool single = mParams.GetParamDescriptor(inSource).mMappedSlot == -1;
    const ParamDescriptor& targetDescriptor = mParams.GetParamDescriptor(target);
    const bool fromMidi = inChangeSource == ChangeSource::kMidiCcAfterTakeover;

    if (targetDescriptor.IsMappingSource())
    {
        const bool targetIsSingle = targetDescriptor.mNbMappings == 1;
        if (targetIsSingle)
            ForwardSingleMapping(inChangeSource, target, inValue);
        else
        {
            SetBaseValue(target, inValue);
            ApplyTargetValue(kSilentWrite, target, inValue);
            ReapplyTargetsOfSource(target, ReadFloat(target));
        }
        if (inChangeSource < ChangeSource::kEditWithoutGesture && !fromMidi)
            return;
        const bool bracket = single && !fromMidi && !mController.IsEditingParam();
        if (bracket)
            mController.BeginEdit(kGesture, target);
        if (single)
            NotifyPresetOfChange(target);
        mParams.SetParamValue(fromMidi ? kSilentWrite : kPropagated, target,
                              ParamValue(targetIsSingle ? inValue : ReadFloat(target)));
        if (bracket)
            mController.EndEdit(kGesture, target);
        return;
    }

    if (single)
    {
        const bool manager = inChangeSource == ChangeSource::kHost || fromMidi;
        ApplyTargetValue(manager ? ChangeSource::kController : kGesture, target, inValue);
        ApplyLinks(ChangeSource::kController, target);
    }
    else
    {
        SetBaseValue(inSource, inValue);
        ApplyTargetValue(kSilentWrite, target, inValue);
        ApplyLinks(kSilentWrite, target);
    }
}

void ParamMappingMgr::ApplyLinks(ParamChangeSource inSource, ParamId inTarget)
{
    if (inSource == ChangeSource::kHost || inSource == ChangeSource::kWrapper || inSource == ChangeSource::kOther ||
        mCurrentSlot >= kSlotCount)
        return;
    const uint32_t key = mMappingSets[mCurrentSlot].instrument;
    if (key >= mInstrumentData->size())
        return;
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance().Find(key);
    if (descriptors == nullptr)
        return;
    auto resolve = [&](const std::string& inName) -> ParamId
    {
        if (inName.empty())
            return kNoParamId;
        const std::optional<ParamId> local = descriptors->FindParamIdByName(inName);
        return local ? MakeParamIdFromLocal(mCurrentSlot, *local) : kNoParamId;
    };
    // False when the linked parameter is missing or its condition fails.
    auto apply = [&](const std::string& inName, float inIfValue, float inValue)
    {
        const ParamId linked = resolve(inName);
        if (linked == kNoParamId || (inIfValue != kUnsetTest && ReadFloat(linked) != inIfValue))
            return false;
        mParams.SetParamValue(ChangeSource::kController, linked, ParamValue(inValue));
        return true;
    };
    // A link is one rule: its second write waits for its first.
    for (const MappingLink& link : (*mInstrumentData)[key].links)
        if (resolve(link.name) == inTarget && apply(link.linked_param, link.linked_if_value, link.linked_value))
            apply(link.linked_param2, link.linked_if_value2, link.linked_value2);
}

//--- The audio side.

std::unique_ptr<MappingSnapshot> ParamMappingMgr::BuildSnapshot(uint32_t& outCutOffs) const
{
    std::vector<MappingSnapshot::Source> sources;
    std::vector<MappingSnapshot::Target> targets;
    std::vector<std::pair<ParamId, float>> values;
    std::set<ParamId> targetIds;
    auto addValue = [&](ParamId inId)
    {
        if (inId == kNoParamId)
            return;
        try
        {
            const ParamValue& value = mParams.GetParamInterface(inId).GetValue();
            if (value.IsFloat())
                values.emplace_back(inId, value.GetFloat());
        }
        catch (const std::logic_error&)
        {
            // A parameter the controller lacks has no value to give.
        }
    };

    for (uint32_t set = 0; set < kSlotCount; ++set)
        for (const auto& [id, record] : mMappingSets[set].mappableParams)
        {
            MappingSnapshot::Source source;
            source.mId = id;
            for (int64_t n = 0; n < record.mNbMapping; ++n)
            {
                ParamId target = kNoParamId;
                if (!GetNthMappedTarget(id, record, target, n))
                    continue;
                if (n == 0)
                    source.mFirstTarget = target;
                if (!source.mTargets.push_back(target))
                    ++outCutOffs;
                targetIds.insert(target);
            }
            if (!source.mTargets.empty() &&
                std::none_of(sources.begin(), sources.end(),
                             [id = id](const auto& inSource) { return inSource.mId == id; }))
                sources.push_back(source);
        }

    const uint32_t before = mChainCutOffs;
    for (const ParamId id : targetIds)
    {
        MappingSnapshot::Target target;
        target.mId = id;
        UpdateFamiliesOfParam(id, target.mContributions);
        try
        {
            const ParamInterface& parameter = mParams.GetParamInterface(id);
            target.mStepped = parameter.IsDiscrete() && parameter.GetNbItems() == 2;
            target.mValue = parameter.GetValue().TryGetFloat().value_or(0.0f);
            target.mMappable = mParams.GetParamDescriptor(id).IsMappingSource();
        }
        catch (const std::logic_error&)
        {
            continue;
        }
        addValue(id);
        for (const Contribution& contribution : target.mContributions)
        {
            addValue(contribution.mSourceId);
            addValue(contribution.mAmountId);
            addValue(contribution.mMinValueId);
            addValue(static_cast<ParamId>(contribution.mEnv.mCountParamId));
            for (const ParamId position : contribution.mEnv.mXParamIds)
                addValue(position);
            for (const ParamId point : contribution.mEnv.mYParamIds)
                addValue(point);
        }
        targets.push_back(target);
    }
    outCutOffs += mChainCutOffs - before;
    mChainCutOffs = before;
    return std::make_unique<MappingSnapshot>(std::move(sources), std::move(targets), std::move(values),
                                             mListenedParams);
}

void ParamMappingMgr::MarkTargetsReset()
{
    mTargetsReset.exchange(true);
    PublishSnapshot();
}

ParamMappingMgr::PublishHold::~PublishHold()
{
    if (--mManager.mPublishHolds != 0 || !std::exchange(mManager.mPublishHeld, false))
        return;
    // Also as a load leaves by an exception: the snapshot holds what it did.
    try
    {
        mManager.PublishSnapshot();
    }
    catch (const std::exception& inError)
    {
        VLOG("parameters", CLog::kError, "Mapping snapshot not published: ", inError.what());
    }
}

void ParamMappingMgr::PublishSnapshot()
{
    if (mPublishHolds > 0)
    {
        mPublishHeld = true;
        return;
    }
    uint32_t cutOffs = 0;
    mPublisher.Publish(BuildSnapshot(cutOffs));
    if (cutOffs != 0)
        VLOG("parameters", CLog::kError, "Mapping tables cut: ", cutOffs, " targets or contributions left out");
}

uint32_t ParamMappingMgr::LogCutOffs()
{
    const uint32_t count = mPublisher.TakeCutOffs() + std::exchange(mChainCutOffs, 0);
    if (count != 0)
        VLOG("parameters", CLog::kWarning, "Mapping propagation cut off ", count, " times");
    return count;
}

} // namespace Velmora::WrapperLib
