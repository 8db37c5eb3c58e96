// Macro ranges and positions, assign mode's assignments, configured destinations and their
// envelope texts, and the names mapped parameters are shown under.

#include "Macros/ParamMappingMgr.h"

#include "Params/IActionController.h"
#include "Params/ISamplesManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"
#include "Params/ParamValue.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ArithmeticExpression.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace Velmora::WrapperLib {

namespace {

namespace MF = MacroMappingFlag;
using Family = IBaseController::ReservedFamily;

constexpr ParamChangeSource kSilentWrite = ChangeSource::kPresetLoading;
constexpr ParamChangeSource kGesture = ChangeSource::kMacroGesture;

ParamId At(const std::vector<ParamId>& inList, size_t inIndex)
{
    return inIndex < inList.size() ? inList[inIndex] : kNoParamId;
}

// The item a normalised value stands on: int(value x n) within 0..n-1; 0 without items.
size_t ItemIndexOf(float inValue, size_t inItems)
{
    return EnvelopeSegmentsInUse(inValue, inItems);
}

bool IsSet(float inTest)
{
    return inTest != kUnsetTest;
}

} // namespace

//--- Envelope texts and configured destinations.

float ParamMappingMgr::EvaluateFormula(std::string_view inText, const DoubleConstantTable& inVariables, float inDefault)
{
    if (inText.empty())
        return inDefault;
    std::optional<float> value;
    if (inVariables.empty())
        value = CNumber<float>::Strto(inText).Checked(); // std::stof: the leading number, or its failure
    else
    {
        try
        {
            value = static_cast<float>(ArithmeticExpression::Evaluate(inText, inVariables));
        }
        catch (const CException&)
        {
        }
    }
    if (!value || !std::isfinite(*value))
    {
        VLOG("parameters", CLog::kError, "Invalid formula ", inText);
        return -1.0f;
    }
    return *value;
}

ParamMappingMgr::ResolvedDestination ParamMappingMgr::ResolveDestination(const MappingDest& inDest,
                                                                         uint32_t inInstrumentKey,
                                                                         uint32_t inSlot) const
{
    ResolvedDestination resolved{inDest.name, inDest.envelope};
    auto idOf = [this, inInstrumentKey, inSlot](const std::string& inName) -> std::optional<ParamId>
    {
        const std::optional<ParamId> id = FindParamInSlot(inName, inInstrumentKey, inSlot);
        if (!id)
            VLOG("parameters", CLog::kError, "ParamMappingMgr: Can't find parameter '", inName, "' in slot ", inSlot);
        return id;
    };
    auto valueOf = [this, &idOf](const std::string& inName) -> std::optional<std::pair<float, size_t>>
    {
        const std::optional<ParamId> id = idOf(inName);
        if (!id)
            return std::nullopt;
        const float value = ReadFloat(*id);
        return std::pair{value, mParams.GetParamDescriptor(*id).GetItemCount()};
    };
    // A sample parameter is active when the sample record it holds names a sample.
    auto sampleActive = [this](ParamId inId)
    {
        if ((mParams.GetParamDescriptor(inId).mBehaviourFlags & BehaviourFlag::kAudioSampleObject) == 0)
            return false;
        const ParamValue& value = mParams.GetParamInterface(inId).GetValue();
        if (!value.IsData())
            return false;
        const std::string_view bytes(reinterpret_cast<const char*>(value.GetBytes()), value.GetSize());
        return !ISamplesManager::DeserializeAudioSample(bytes).GetText().empty();
    };
    for (const MappingCondition& condition : inDest.conditions)
    {
        bool passed = true;
        if (condition.if_param != "1")
        {
            const std::optional<ParamId> id = idOf(condition.if_param);
            if (!id)
                return resolved;
            const float value = condition.sample_active ? 0.0f : ReadFloat(*id);
            const auto item = static_cast<float>(ItemIndexOf(value, mParams.GetParamDescriptor(*id).GetItemCount()));
            if (condition.sample_active)
                passed = sampleActive(*id);
            else if (IsSet(condition.discrete_value))
                passed = item == condition.discrete_value;
            else if (IsSet(condition.not_discrete_value))
                passed = item != condition.not_discrete_value;
            else if (IsSet(condition.value))
                passed = value == condition.value;
            else if (IsSet(condition.greater_than))
                passed = value >= condition.greater_than;
            else if (IsSet(condition.less_than))
                passed = value <= condition.less_than;

            // The further parameters are looked up whatever the first test gave, so an unknown one
            // is reported in every state.
            if (!condition.and_if.empty())
                if (const auto second = valueOf(condition.and_if))
                {
                    const auto [v, n] = *second;
                    const auto secondItem = static_cast<float>(ItemIndexOf(v, n));
                    bool holds = true;
                    if (IsSet(condition.and_greater_than))
                        holds = v >= condition.and_greater_than;
                    else if (IsSet(condition.and_less_than))
                        holds = v <= condition.and_less_than;
                    else if (IsSet(condition.and_discrete_value))
                        holds = secondItem == condition.and_discrete_value;
                    else if (IsSet(condition.and_not_discrete_value))
                        holds = secondItem != condition.and_not_discrete_value;
                    else if (IsSet(condition.and_value))
                        holds = v == condition.and_value;
                    else if (IsSet(condition.and_not_value))
                        holds = v != condition.and_not_value;
                    passed = passed && holds;
                }
            if (!condition.and2_if.empty())
                if (const auto third = valueOf(condition.and2_if))
                {
                    const auto [w, n] = *third;
                    const auto thirdItem = static_cast<float>(ItemIndexOf(w, n));
                    bool holds = true;
                    if (IsSet(condition.and2_discrete_value))
                        holds = thirdItem == condition.and2_discrete_value;
                    else if (IsSet(condition.and2_not_discrete_value))
                        holds = thirdItem != condition.and2_not_discrete_value;
                    else if (IsSet(condition.and2_value))
                        holds = w == condition.and2_value;
                    else if (IsSet(condition.and2_not_value))
                        holds = w != condition.and2_not_value;
                    passed = passed && holds;
                }
        }
        if (passed)
            return {condition.param, condition.envelope};
        if (!condition.else_param.empty())
            return {condition.else_param, condition.envelope};
    }
    return resolved;
}

int64_t ParamMappingMgr::SegmentsInUse(const EnvStep& inEnv) const
{
    const size_t positions = inEnv.mXParamIds.size();
    if (positions == 0 || inEnv.mCountParamId == -1)
        return 0;
    return static_cast<int64_t>(ItemIndexOf(ReadFloat(static_cast<ParamId>(inEnv.mCountParamId)), positions));
}

bool ParamMappingMgr::SetEnvelopeMidPoint(const EnvStep& inEnv, float inX, float inY)
{
    const size_t positions = std::min(inEnv.mXParamIds.size(), inEnv.mYParamIds.size());
    // Instrument data decides the envelope's size: a short one is logged, not thrown at the editor.
    if (positions < 2)
    {
        VLOG("macro", CLog::kError, "Envelope of ", positions, " points has no mid point");
        return false;
    }
    const int64_t segments = SegmentsInUse(inEnv);
    for (int64_t i = 0; i < segments && static_cast<size_t>(i) + 1 < positions; ++i)
    {
        const auto at = static_cast<size_t>(i);
        const float x0 = ReadFloat(inEnv.mXParamIds[at]);
        const float x1 = ReadFloat(inEnv.mXParamIds[at + 1]);
        const float y0 = ReadFloat(inEnv.mYParamIds[at]);
        const float y1 = ReadFloat(inEnv.mYParamIds[at + 1]);
        if (inX < x0 || inX > x1)
            continue;
        if (y0 == inY && y1 == inY)
            return false;
        if (y1 != y0 && x0 + (inY - y0) * (x1 - x0) / (y1 - y0) == inX)
            return false;
    }
    const float x1 = ReadFloat(inEnv.mXParamIds[1]);
    if (segments == 1 && x1 != inX && positions >= 3)
    {
        mParams.SetParamValue(kSilentWrite, static_cast<ParamId>(inEnv.mCountParamId),
                              ParamValue(2.0f / static_cast<float>(inEnv.mXParamIds.size())));
        mParams.SetParamValue(kSilentWrite, inEnv.mXParamIds[2], ParamValue(x1));
        mParams.SetParamValue(kSilentWrite, inEnv.mYParamIds[2], ParamValue(ReadFloat(inEnv.mYParamIds[1])));
    }
    mParams.SetParamValue(kSilentWrite, inEnv.mXParamIds[1], ParamValue(inX));
    mParams.SetParamValue(kSilentWrite, inEnv.mYParamIds[1], ParamValue(inY));
    return true;
}

//--- Macro ranges and positions.

void ParamMappingMgr::RecomputeMacroValue(int64_t inMacro, int64_t inIndex)
{
    if (inMacro == -1)
    {
        const std::optional<size_t> edited = GetEditedMacroIndex();
        if (!edited)
            return;
        inMacro = static_cast<int64_t>(*edited);
    }
    if (inIndex < 0 || inMacro < 0 || mCurrentSlot >= kSlotCount)
        return;
    const MappingFamily* family = FindMacroFamily(mMappingSets[mCurrentSlot], static_cast<size_t>(inMacro));
    const auto i = static_cast<size_t>(inIndex);
    if (family == nullptr || i >= family->mParamIds.size())
        return;

    auto targetOf = [this, family](size_t inAt) -> ParamId
    {
        const int32_t stored = ReadTarget(family->mParamIds[inAt]);
        if (stored == -1)
            return kNoParamId;
        const auto target = static_cast<ParamId>(stored);
        // Macro mappings store full identifiers; a slot-0 one of a part's macro is that part's.
        return SlotOf(target) == 0 ? MakeParamIdFromLocal(mCurrentSlot, target) : target;
    };
    auto isSwitch = [this](ParamId inTarget)
    {
        ParamInterface& parameter = mParams.GetParamInterface(inTarget);
        return parameter.IsDiscrete() && parameter.GetNbItems() == 2;
    };
    auto write = [this](ParamId inId, float inValue)
    {
        if (inId != kNoParamId)
            mParams.SetParamValue(kSilentWrite, inId, ParamValue(inValue));
    };
    const ParamId target = targetOf(i);
    if (target == kNoParamId)
        return;
    const ParamId macro = At(family->mOwners, i);

    const size_t totals = std::min(family->mTotalValueIds.size(), family->mParamIds.size());
    bool continuous = false;
    for (size_t j = 0; j < totals && !continuous; ++j)
    {
        const ParamId other = targetOf(j);
        continuous = other != kNoParamId && !isSwitch(other);
    }

    if (!continuous)
    {
        write(At(family->mMinValueIds, i), 0.0f);
        write(At(family->mMaxValueIds, i), 1.0f);
        write(At(family->mAmountIds, i), 1.0f);
        // The macro positions at which every switch keeps its state.
        std::vector<std::pair<float, float>> allowed{{0.0f, 1.0f}};
        for (size_t j = 0; j < totals; ++j)
        {
            const ParamId other = targetOf(j);
            if (other == kNoParamId || !isSwitch(other) || j >= family->mEnvSteps.size())
                continue;
            const float state = ReadFloat(other);
            const EnvStep& env = family->mEnvSteps[j];
            const int64_t segments = SegmentsInUse(env);
            std::vector<std::pair<float, float>> ranges;
            for (int64_t l = 0; l < segments && static_cast<size_t>(l) + 1 < env.mXParamIds.size(); ++l)
                if (ReadFloat(env.mYParamIds[static_cast<size_t>(l)]) == state)
                    ranges.emplace_back(ReadFloat(env.mXParamIds[static_cast<size_t>(l)]),
                                        ReadFloat(env.mXParamIds[static_cast<size_t>(l) + 1]));
            std::vector<std::pair<float, float>> next;
            for (const auto& [low, high] : allowed)
                for (const auto& [from, to] : ranges)
                    if (std::max(low, from) < std::min(high, to))
                        next.emplace_back(std::max(low, from), std::min(high, to));
            allowed = std::move(next);
        }
        if (!allowed.empty())
            write(macro, allowed.front().first);
        else
        {
            write(macro, 1.0f);
            for (size_t j = 0; j <= i && j < family->mEnvSteps.size(); ++j)
            {
                const ParamId other = targetOf(j);
                const EnvStep& env = family->mEnvSteps[j];
                if (other == kNoParamId || !isSwitch(other) || env.mYParamIds.empty())
                    continue;
                const auto end = static_cast<size_t>(SegmentsInUse(env));
                if (end < env.mYParamIds.size())
                    write(env.mYParamIds[end], ReadFloat(other));
            }
        }
        return;
    }

    if (i >= family->mTotalValueIds.size() || i >= family->mMinValueIds.size() || i >= family->mMaxValueIds.size())
    {
        VLOG("macro", CLog::kError, "Macro mapping ", i, " has no range parameters");
        return;
    }
    const float total = ReadFloat(family->mTotalValueIds[i]);
    const float low = ReadFloat(family->mMinValueIds[i]);
    const float high = ReadFloat(family->mMaxValueIds[i]);
    write(At(family->mAmountIds, i), (high - low) * 0.5f + 0.5f);
    const float ratio = high == low ? 1.0f : (total - low) / (high - low);

    size_t mapped = 0;
    for (size_t j = 0; j < family->mParamIds.size() && j < kMaxContributionsPerTarget && mapped < 2; ++j)
        if (targetOf(j) != kNoParamId)
            ++mapped;

    const EnvStep* env = i < family->mEnvSteps.size() ? &family->mEnvSteps[i] : nullptr;
    if (mapped >= 2 && env != nullptr && env->mYParamIds.size() >= 2 && env->mXParamIds.size() >= 2)
    {
        const float y0 = ReadFloat(env->mYParamIds[0]);
        const float y1 = ReadFloat(env->mYParamIds[1]);
        const float position = ReadFloat(macro);
        if (position == 1.0f)
        {
            write(static_cast<ParamId>(env->mCountParamId), 1.0f / static_cast<float>(env->mXParamIds.size()));
            write(env->mYParamIds[1], ratio);
            write(env->mXParamIds[1], 1.0f);
        }
        else if (SetEnvelopeMidPoint(*env, position, ratio) && y0 == y1)
        {
            write(env->mYParamIds[0], ratio);
            write(env->mXParamIds[1], std::max(position, 0.5f));
        }
    }
    else if (mapped < 2)
    {
        // The macro position whose envelope output is the ratio.
        float position = -1.0f;
        const int64_t segments = env != nullptr ? SegmentsInUse(*env) : 0;
        for (int64_t l = 0; env != nullptr && l < segments && static_cast<size_t>(l) + 1 < env->mXParamIds.size() &&
                            static_cast<size_t>(l) + 1 < env->mYParamIds.size();
             ++l)
        {
            const auto at = static_cast<size_t>(l);
            const float x0 = ReadFloat(env->mXParamIds[at]);
            const float x1 = ReadFloat(env->mXParamIds[at + 1]);
            const float y0 = ReadFloat(env->mYParamIds[at]);
            const float y1 = ReadFloat(env->mYParamIds[at + 1]);
            if (y0 == ratio && y1 == ratio)
                position = x0;
            else if ((y0 <= ratio && ratio <= y1) || (y0 >= ratio && ratio >= y1))
                position = x0 + (ratio - y0) * (x1 - x0) / (y1 - y0);
            if (position != -1.0f)
                break;
        }
        // No position gives the ratio: the macro stays where it is rather than leave its range.
        if (position != -1.0f)
            write(macro, position);
    }
    ApplyTargetValue(ChangeSource::kController, target, low);
}

void ParamMappingMgr::SelectEditedMacro(size_t inMacro)
{
    const std::optional<ParamId> edited = FindReserved(Reserved::kMacroEdited);
    if (!edited)
        return;
    const size_t count = GetMacroEditedItemCount();
    const float value = count <= 1 ? 0.0f : static_cast<float>(inMacro) / static_cast<float>(count - 1);
    mParams.SetParamValue(kGesture, *edited, ParamValue(value));
}

bool ParamMappingMgr::FixMacroMappings(uint32_t inSlot, size_t inMacro)
{
    if (inSlot >= kSlotCount || mMappingSets[inSlot].instrument == 0)
        return false;
    if (inSlot != mDisplayedSlot)
    {
        mDisplayedSlot = inSlot;
        mCurrentSlot = inSlot;
        LoadCurrentSlot(ChangeSource::kController, false, false, false, inSlot);
    }
    SelectEditedMacro(inMacro);
    const MappingFamily* family = FindMacroFamily(mMappingSets[inSlot], inMacro);
    if (family == nullptr || family->mParamIds.empty())
        return false;
    const ParamId macro = At(family->mOwners, 0);
    // Copied: each remap rewrites the family.
    const MappingFamily copy = *family;
    bool changed = false;
    for (size_t i = 0; i < copy.mParamIds.size(); ++i)
    {
        const ParamId target = At(copy.mTargets, i);
        if (ReadTarget(copy.mParamIds[i]) == -1 || target == kNoParamId)
            continue;
        const float before = ReadFloat(target);
        const float low = ReadFloat(At(copy.mMinValueIds, i));
        const float high = ReadFloat(At(copy.mMaxValueIds, i));
        if (low < 0.0f || high > 1.0f)
        {
            VLOG("gui", CLog::kWarning, "Unmap - remap parameter at idx ", i);
            SetMappedParameterModel(macro, kNoParamId, static_cast<int64_t>(i));
            SetMappedParameterModel(macro, target, static_cast<int64_t>(i));
            changed = true;
        }
        const float after = ReadFloat(target);
        if (after != before)
            VLOG("gui", CLog::kError, "Invalid fix changing value from ", before, " to ", after);
    }
    if (!changed)
    {
        VLOG("gui", CLog::kWarning, "No changes.");
        return false;
    }
    const float value = ReadFloat(macro);
    VLOG("gui", CLog::kWarning, "Reset the macro value (to force update of slot 0 parameter) to ", value);
    PropagateParamChange(kGesture, macro, value);
    return true;
}

//--- Assign mode.

void ParamMappingMgr::AssignEditedMacroTo(ParamId inId)
{
    MappingFamily family;
    if (!GetEditedMacroFamilyOfDisplayedSlot(family))
        return;
    if (mDisplayedSlot != 0 && inId != kNoParamId && SlotOf(inId) == 0)
    {
        VLOG("macro", CLog::kWarning, "Cannot assign main parameter on a macro of a part.");
        return;
    }
    const auto asStored = static_cast<int32_t>(inId);
    for (const ParamId param : family.mParamIds)
        if (ReadTarget(param) == asStored)
        {
            PublishAssignTarget(inId);
            RefreshMacroPanel();
            return;
        }
    if (family.mParamIds.empty() || ReadTarget(family.mParamIds.back()) != -1)
        return;
    size_t free = 0;
    for (size_t i = family.mParamIds.size(); i-- > 0;)
        if (ReadTarget(family.mParamIds[i]) != -1)
        {
            free = i + 1;
            break;
        }
    mAssignTarget = At(family.mOwners, 0);
    SetMappedParameterModel(mAssignTarget, inId, static_cast<int64_t>(free));
    PublishAssignTarget(inId);
    if (mMacroPanel != nullptr)
    {
        mMacroPanel->QuitAssignMode();
        mMacroPanel->UpdateMacroControlsEnabled();
    }
}

void ParamMappingMgr::AssignToLastMacro(ParamId inId)
{
    const ParamId macro = mAssignTarget;
    const float value = ReadFloat(inId);
    SetMappedParameterModel(macro, inId, 0);
    PublishAssignTarget(inId);
    const std::vector<ParamId> sources = GetSourcesOfTarget(macro);
    if (sources.size() != 1)
        return;
    UpdateMappedComponents(sources.front(), macro, 0);
    PropagateParamChange(kGesture, inId, value);
}

void ParamMappingMgr::ToggleAssignment(ParamId inId)
{
    const ParamId target = mAssignTarget;
    if (target == kNoParamId || IsMacroDescriptor(target) || IsMappedToSharedParam(target))
    {
        AssignEditedMacroTo(inId);
        return;
    }
    AssignToLastMacro(inId);
    SetAssignMode(false);
}

bool ParamMappingMgr::AssignByNames(std::string_view inSourceName, std::string_view inTargetName, int64_t inIndex,
                                    uint32_t inHops)
{
    SetAssignMode(false);
    const std::optional<ParamId> source = FindParamInSlot(inSourceName, InstrumentOfSlot(0), 0);
    if (!source)
        return false;
    const uint32_t sourceSlot = SlotOf(*source);
    if (sourceSlot >= kSlotCount)
        return false;
    const auto record = mMappingSets[sourceSlot].mappableParams.find(*source);
    if (record == mMappingSets[sourceSlot].mappableParams.end() || record->second.mMappedParam == nullptr)
        return false;
    int32_t slot = record->second.mMappedParam->dest_slot;
    if (slot < 0)
        slot = record->second.mSlot >= 0 ? record->second.mSlot : static_cast<int32_t>(mCurrentSlot);

    const std::optional<ParamId> found =
        FindParamInSlot(inTargetName, InstrumentOfSlot(slot), static_cast<uint32_t>(slot));
    ParamId target = found.value_or(kNoParamId);
    for (uint32_t hop = 0; hop < inHops && target != kNoParamId; ++hop)
    {
        if (!mParams.GetParamDescriptor(target).IsMappingSource())
            break;
        ParamId next = kNoParamId;
        target = GetSingleMappedParamTarget(target, next) ? next : kNoParamId;
    }
    if (const std::optional<ParamId> changed = mController.GetReservedParamId(
            Family::kMandatoryInternal, MandatoryInternal::kHardwareMappingChanged, mDisplayedSlot))
        mParams.SetParamValue(kGesture, *changed, ParamValue(1.0f));
    SetMappedParameterModel(*source, target, inIndex);
    if (mPresetManager != nullptr)
        mPresetManager->MarkCurrentPresetModified(-1, 0, -1);
    return found.has_value();
}

ParamId ParamMappingMgr::GetHardwareTargetOfMacro(size_t inMacro)
{
    const ParamId macro = At(mMappingSets[0].macroParamIds, inMacro);
    if (macro == kNoParamId || mCurrentSlot >= kSlotCount)
        return kNoParamId;
    const auto main = mMappingSets[0].families.find("__HW_Mapped__");
    const auto current = mMappingSets[mCurrentSlot].families.find("__HW_Mapped__");
    if (main == mMappingSets[0].families.end() || current == mMappingSets[mCurrentSlot].families.end())
        return kNoParamId;
    const std::vector<ParamId>& params = main->second.mParamIds;
    for (size_t i = 0; i < params.size(); ++i)
    {
        if (ReadTarget(params[i]) != static_cast<int32_t>(macro))
            continue;
        const ParamId owner = At(current->second.mOwners, i);
        ParamId first = kNoParamId;
        ParamId second = kNoParamId;
        if (owner == kNoParamId || !GetSingleMappedParamTarget(owner, first) || first == kNoParamId ||
            !GetSingleMappedParamTarget(first, second))
            return kNoParamId;
        return second;
    }
    return kNoParamId;
}

//--- Names.

std::string ParamMappingMgr::MacroNameOf(ParamId inMacro) const
{
    if (mCurrentSlot >= kSlotCount)
        return {};
    const MappingSet& current = mMappingSets[mCurrentSlot];
    const auto position = std::find(current.macroParamIds.begin(), current.macroParamIds.end(), inMacro);
    const auto k = static_cast<size_t>(position - current.macroParamIds.begin());
    return k < current.macroNames.size() ? current.macroNames[k] : std::string();
}

void ParamMappingMgr::GetParamDisplayNames(ParamId inId, std::string& outName, std::string& ioPrefix) const
{
    // Single mappings are followed at most as deep as propagation goes.
    for (size_t depth = 0; depth < kMaxMappingDepth; ++depth)
    {
        const uint32_t slot = SlotOf(inId);
        if (inId == kNoParamId || slot >= kSlotCount)
            return;
        const ParamDescriptor& descriptor = mParams.GetParamDescriptor(inId);
        outName = descriptor.GetDisplayName().empty() ? descriptor.mName : descriptor.GetDisplayName();
        const uint32_t key = mMappingSets[slot].instrument;
        // An instrument beyond the tables has no display rules: its names are its own.
        static const InstrumentMappingData sNoData;
        const InstrumentMappingData& data = key < kMappingInstrumentCount ? (*mInstrumentData)[key] : sNoData;

        const MappingDisplay* display = nullptr;
        for (const MappingDisplay& each : data.displays)
        {
            if (each.param != descriptor.mName)
                continue;
            if (each.cond_param.empty())
            {
                display = &each;
                break;
            }
            if (const std::optional<ParamId> condition = FindParamInSlot(each.cond_param, key, slot))
            {
                const ParamDescriptor& conditionDescriptor = mParams.GetParamDescriptor(*condition);
                if (conditionDescriptor.GetItemCount() > 0 &&
                    ItemIndexOf(ReadFloat(*condition), conditionDescriptor.GetItemCount()) ==
                        static_cast<size_t>(each.cond_discrete_value))
                {
                    display = &each;
                    break;
                }
            }
        }
        bool pairMatched = false;
        for (const auto& [first, second] : data.names)
        {
            if (FindParamInSlot(first, key, slot) != inId)
                continue;
            pairMatched = true;
            if (const std::optional<ParamId> holder = FindParamInSlot(second, key, slot))
            {
                const std::string_view text = mParams.GetParamInterface(*holder).GetValue().AsText();
                if (!text.empty() && text.front() != '\0')
                    outName.assign(text.substr(0, text.find('\0')));
                return;
            }
            break;
        }
        if (!pairMatched && display != nullptr)
        {
            outName = display->display_name;
            return;
        }

        if (!descriptor.IsMappingSource())
            return;
        const auto record = mMappingSets[slot].mappableParams.find(inId);
        if (record == mMappingSets[slot].mappableParams.end())
            return;
        if (record->second.mNbMapping >= 2)
        {
            if (mCurrentSlot >= kSlotCount)
                return;
            const std::vector<ParamId>& macros = mMappingSets[mCurrentSlot].macroParamIds;
            if (std::find(macros.begin(), macros.end(), inId) != macros.end())
            {
                outName = MacroNameOf(inId);
                if (outName.empty())
                    outName = descriptor.GetDisplayName();
            }
            return;
        }
        ParamId target = kNoParamId;
        if (!GetSingleMappedParamTarget(inId, target) || target == kNoParamId)
        {
            outName.clear();
            return;
        }
        if (record->second.mMappedParam != nullptr && SlotOf(target) < kSlotCount)
            ioPrefix += record->second.mMappedParam->slot_prefixes[SlotOf(target)];
        inId = target;
    }
}

std::string ParamMappingMgr::GetMappingDisplayName(ParamId inId, bool inWithPrefix) const
{
    if (inId == kNoParamId)
        return {};
    std::string name;
    std::string prefix;
    GetParamDisplayNames(inId, name, prefix);
    if (!inWithPrefix)
        return name;
    return name.empty() ? std::string() : prefix + name;
}

void ParamMappingMgr::RefreshParamTitle(ParamId inId)
{
    if (inId == kNoParamId)
        return;
    mController.SetParamTitle(inId, GetMappingDisplayName(inId, true));
    TargetContributions contributions;
    UpdateFamiliesOfParam(inId, contributions);
    for (const Contribution& contribution : contributions)
        if (contribution.IsDirect())
            mController.SetParamTitle(contribution.mSourceId, GetMappingDisplayName(contribution.mSourceId, true));
}

bool ParamMappingMgr::GetMacroNumber(ParamId inId, size_t& outNumber) const
{
    for (size_t depth = 0; depth < kMaxMappingDepth && inId != kNoParamId; ++depth)
    {
        const uint32_t slot = SlotOf(inId);
        if (slot >= kSlotCount)
            return false;
        const std::vector<ParamId>& macros = mMappingSets[slot].macroParamIds;
        if (const auto found = std::find(macros.begin(), macros.end(), inId); found != macros.end())
        {
            outNumber = static_cast<size_t>(found - macros.begin()) + 1;
            return true;
        }
        ParamId next = kNoParamId;
        if (!GetSingleMappedParamTarget(inId, next))
            return false;
        inId = next;
    }
    return false;
}

std::vector<ParamMappingMgr::DestinationChoice> ParamMappingMgr::GetDestinationChoices(std::string_view inSourceName,
                                                                                       bool inWithPrefix)
{
    std::vector<DestinationChoice> choices;
    if (mCurrentSlot >= kSlotCount)
        return choices;
    const std::optional<ParamId> source = FindParamInSlot(inSourceName, InstrumentOfSlot(0), 0);
    if (!source || SlotOf(*source) >= kSlotCount)
        return choices;
    const auto record = mMappingSets[SlotOf(*source)].mappableParams.find(*source);
    if (record == mMappingSets[SlotOf(*source)].mappableParams.end() || record->second.mMappedParam == nullptr)
        return choices;
    const MappedParam& mapped = *record->second.mMappedParam;
    const uint32_t page = GetCurrentMappingPage(mapped.kind);
    if (page >= mapped.destinations.size())
        return choices;

    DestinationList candidates = mapped.destinations[page];
    for (const std::string& unlisted : mMappingSets[mCurrentSlot].families[mapped.name].mUnlistedTargets)
    {
        MappingDest extra;
        extra.name = unlisted;
        candidates.push_back(std::move(extra));
    }
    int32_t slot = mapped.dest_slot;
    if (slot < 0)
        slot = record->second.mSlot >= 0 ? record->second.mSlot : static_cast<int32_t>(mCurrentSlot);
    const auto destSlot = static_cast<uint32_t>(slot);
    const std::string slotPrefix = destSlot < kSlotCount ? mapped.slot_prefixes[destSlot] : std::string();

    for (const MappingDest& candidate : candidates)
    {
        if (!candidate.selectable || candidate.name == "-")
            continue;
        const std::optional<ParamId> target = FindParamInSlot(candidate.name, InstrumentOfSlot(slot), destSlot);
        if (!target)
            continue;
        std::string text = GetMappingDisplayName(*target, inWithPrefix);
        if (text.empty())
            continue;
        if (inWithPrefix)
            text = slotPrefix + text;
        int32_t mappedSlot = 0;
        const ParamDescriptor& descriptor = mParams.GetParamDescriptor(*target);
        if (descriptor.IsMappingSource())
        {
            size_t number = 0;
            if (GetMacroNumber(*target, number))
                continue;
            mappedSlot = descriptor.mMappedSlot;
        }
        choices.push_back({mappedSlot, candidate.name, std::move(text)});
    }
    return choices;
}

void ParamMappingMgr::DumpMapping(ParamId inId, std::ostream& outStream) const
{
    auto mappable = [this](ParamId inParam) { return mParams.GetParamDescriptor(inParam).IsMappingSource(); };
    outStream << "ParamName: " << mParams.GetParamDescriptor(inId).mName << " mappable : " << (mappable(inId) ? 1 : 0)
              << '\n';
    ParamId target = kNoParamId;
    if (GetSingleMappedParamTarget(inId, target) && target != kNoParamId)
    {
        const ParamDescriptor& descriptor = mParams.GetParamDescriptor(target);
        outStream << "Mapped: " << descriptor.mName << '\n'
                  << "Mapped - NbMapping: " << descriptor.mNbMappings << '\n'
                  << "Mapped - Mappable:" << (mappable(target) ? 1 : 0) << '\n';
        if (mappable(target))
        {
            ParamId second = kNoParamId;
            const bool found = GetSingleMappedParamTarget(target, second) && second != kNoParamId;
            outStream << "MappedMapped: " << (found ? mParams.GetParamDescriptor(second).mName : "NONE") << '\n';
        }
    }
    outStream.flush();
}

} // namespace Velmora::WrapperLib
