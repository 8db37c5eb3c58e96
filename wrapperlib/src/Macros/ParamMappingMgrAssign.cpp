// Assigning mapping targets, one undo step per assignment.

#include "Macros/ParamMappingMgr.h"

#include "Params/IActionController.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamValue.h"
#include "Params/Undo/IUndoSystem.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

namespace {

constexpr ParamChangeSource kSilentWrite = ChangeSource::kPresetLoading;

} // namespace

std::optional<int32_t> ParamMappingMgr::StoredTargetValue(int32_t inDestSlot, ParamId inTarget) const
{
    if (inTarget == kNoParamId)
        return -1;
    if (inDestSlot == 0 || inDestSlot == MappedParam::kAnySlot)
        return static_cast<int32_t>(inTarget);
    // A slot out of range is logged, then refused as another slot.
    const uint32_t slot = GetSlotIdFromParamId(inTarget, kSlotCount);
    if (slot != 0 && slot != static_cast<uint32_t>(inDestSlot))
    {
        VLOG("parameters", CLog::kError, "Can't set mapping: paramid ", inTarget, " doesn't belong to slot ",
             inDestSlot);
        return std::nullopt;
    }
    return static_cast<int32_t>(inTarget - slot * kParamIdsPerSlot);
}

bool ParamMappingMgr::SetMappingTarget(ParamId inMappingParam, int32_t inDestSlot, ParamId inTarget,
                                       MappingFamily& ioFamily, size_t inPosition)
{
    const std::optional<int32_t> stored = StoredTargetValue(inDestSlot, inTarget);
    if (!stored)
        return false;
    if (inPosition < ioFamily.mTargets.size())
        ioFamily.mTargets[inPosition] = inTarget;
    mParams.SetParamValue(ChangeSource::kController, inMappingParam, ParamValue::FromInt32(*stored));
    MarkTargetsReset();
    return true;
}

void ParamMappingMgr::ResetMappingValues(const Contribution& inContribution)
{
    if (inContribution.mAmountId == kNoParamId)
        return;
    // A reset repeats no value the mapping already holds.
    auto write = [this](ParamId inId, float inValue)
    {
        if (inId != kNoParamId)
            mParams.SetParamValueIfChanged(kSilentWrite, inId, ParamValue(inValue));
    };
    write(inContribution.mAmountId, 1.0f);
    write(inContribution.mBaseValueId, 0.0f);
    write(inContribution.mTotalValueId, 0.0f);
    write(inContribution.mMinValueId, 0.0f);
    write(inContribution.mMaxValueId, 1.0f);
    // The envelope becomes the straight line from (0, 0) to (1, 1), one segment in use.
    const EnvStep& env = inContribution.mEnv;
    const size_t positions = env.mXParamIds.size();
    if (positions >= 2 && env.mYParamIds.size() >= 2)
    {
        write(env.mXParamIds[0], 0.0f);
        write(env.mYParamIds[0], 0.0f);
        write(env.mXParamIds[1], 1.0f);
        write(env.mYParamIds[1], 1.0f);
    }
    if (positions > 0)
        write(static_cast<ParamId>(env.mCountParamId), 1.0f / static_cast<float>(positions));
}

int64_t ParamMappingMgr::MacroIndexOfFamily(const MappingFamily& inFamily)
{
    // The macro being assigned, which need not be the one the panel edits: a redo comes after the
    // user may have gone on to another macro.
    const size_t macros = GetMacroEditedItemCount();
    if (mCurrentSlot < kSlotCount)
        for (size_t n = 0; n < macros; ++n)
            if (FindMacroFamily(mMappingSets[mCurrentSlot], n) == &inFamily)
                return static_cast<int64_t>(n);
    return -1;
}

void ParamMappingMgr::RemoveFromOtherMacros(ParamId inSource, size_t inPosition, ParamId inTarget)
{
    const size_t macros = GetMacroEditedItemCount();
    for (uint32_t set = 0; set < kSlotCount; ++set)
        for (size_t n = 0; n < macros; ++n)
        {
            const MappingFamily* family = FindMacroFamily(mMappingSets[set], n);
            if (family == nullptr)
                continue;
            // Collected first: each removal rewrites the family.
            std::vector<std::pair<ParamId, size_t>> holders;
            for (size_t i = 0; i < family->mTargets.size() && i < family->mOwners.size(); ++i)
            {
                const ParamId owner = family->mOwners[i];
                if ((i == inPosition && owner == inSource) || owner == kNoParamId)
                    continue;
                if (family->mTargets[i] == inTarget)
                    holders.emplace_back(owner, i);
            }
            for (const auto& [owner, position] : holders)
                SetMappedParameterModel(owner, kNoParamId, static_cast<int64_t>(position));
        }
}

bool ParamMappingMgr::SetMappedParameterModel(ParamId inSource, ParamId inTarget, int64_t inIndex)
{
    const uint32_t slot = GetSlotIdFromParamId(inSource, kSlotCount);
    if (slot >= kSlotCount)
        return false;
    const auto found = mMappingSets[slot].mappableParams.find(inSource);
    if (found == mMappingSets[slot].mappableParams.end() || found->second.mMappedParam == nullptr)
        return false;
    const MappableInfo& record = found->second;
    if (inIndex == -1 && record.mNbMapping < 2)
        inIndex = 0;
    if (inIndex < 0 || inIndex >= record.mNbMapping)
        return false;
    int32_t destination = record.mMappedParam->dest_slot;
    if (destination == MappedParam::kCurrentSlot)
        destination = record.mSlot >= 0 ? record.mSlot : static_cast<int32_t>(mCurrentSlot);

    ParamId mappingParam = kNoParamId;
    Contribution contribution;
    MappingFamily* family = nullptr;
    size_t position = 0;
    if (!FindMapping(inSource, inIndex, mappingParam, contribution, family, position))
        return false;
    mMappingChanged = true;

    const int32_t stored = ReadTarget(mappingParam);
    ParamId old = kNoParamId;
    if (stored != -1)
        old = destination == MappedParam::kAnySlot
                  ? static_cast<ParamId>(stored)
                  : static_cast<ParamId>(stored) + static_cast<uint32_t>(destination) * kParamIdsPerSlot;

    // A refused target changes nothing and records nothing.
    if (!StoredTargetValue(destination, inTarget))
        return false;

    JuceVelmoraLib::IUndoSystem* undo = mPresetManager != nullptr ? mPresetManager->GetUndoSystem() : nullptr;
    const bool recording = undo != nullptr && !undo->IsUndoingOrRedoing() && old != inTarget;
    // The removals from other macros join this step: undone newest-first, redone oldest-first.
    struct Transaction
    {
        JuceVelmoraLib::IUndoSystem* mUndo;
        ~Transaction()
        {
            if (mUndo != nullptr)
                mUndo->EndTransaction(true);
        }
    } transaction{recording ? undo : nullptr};
    if (recording)
    {
        const std::string description = mParams.GetParamDescriptor(inSource).GetDisplayName() + " : " +
                                        GetMappingDisplayName(old, true) + " --> " +
                                        GetMappingDisplayName(inTarget, true);
        undo->BeginTransaction(description, 1);
        const int64_t index = inIndex;
        auto apply = [this, inSource, index](ParamId inTo)
        {
            return [this, inSource, index, inTo]
            {
                SetMappedParameterModel(inSource, inTo, index);
                SelectAssignTarget(inSource, true);
                return true;
            };
        };
        undo->AddChange(apply(inTarget), apply(old), description);
    }

    SetMappingTarget(mappingParam, destination, inTarget, *family, position);

    const bool macro = record.mNbMapping >= 2;
    if (old != kNoParamId)
    {
        // The old target keeps the value it has now.
        const float value = ReadFloat(old);
        if (macro)
        {
            ResetMappingValues(contribution);
            PropagateParamChange(ChangeSource::kController, old, value);
        }
        else
            ForwardSingleMapping(ChangeSource::kController, old, GetOrAddBaseValue(old, value));
    }

    if (inTarget != kNoParamId)
    {
        if (mCurrentSlot < kSlotCount && mMappingSets[mCurrentSlot].watchedParams.insert(inTarget).second)
            Listen(inTarget);
        if (macro)
        {
            RemoveFromOtherMacros(inSource, position, inTarget);
            const float value = ReadFloat(inTarget);
            ResetMappingValues(contribution);
            auto write = [this](ParamId inId, float inValue)
            {
                if (inId != kNoParamId)
                    mParams.SetParamValue(kSilentWrite, inId, ParamValue(inValue));
            };
            write(contribution.mTotalValueId, value);
            write(contribution.mAmountId, 1.0f);
            write(contribution.mBaseValueId, 0.0f);
            write(contribution.mMinValueId, 0.0f);
            write(contribution.mMaxValueId, 1.0f);
            SetBaseValue(inTarget, 0.0f);
            RecomputeMacroValue(MacroIndexOfFamily(*family), inIndex);
        }
        else
            ForwardSingleMapping(ChangeSource::kController, inTarget, GetOrAddBaseValue(inTarget, ReadFloat(inTarget)));
    }
    UpdateMappedComponents(inSource, inTarget, inIndex);
    RefreshParamTitle(inSource);
    for (const MappingEntry& entry : GetMappingEntries())
        if (entry.mTarget == inSource)
            UpdateMappedComponents(entry.mOwner, inSource, entry.mIndex);
    RefreshMacroPanel();
    return true;
}

} // namespace Velmora::WrapperLib
