// Loading a slot's mappings from the current preset, the slot reload around it, and the macros a
// multi-part preset gives its parts.

#include "Macros/MappingUpgrade.h"
#include "Macros/ParamMappingMgr.h"

#include "Params/IActionController.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentTable.h"
#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"
#include "Params/ParamValue.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/stlutils/FlagScope.h"

#include <algorithm>
#include <cstring>

namespace Velmora::WrapperLib {

namespace {

namespace MF = MacroMappingFlag;
using Family = IBaseController::ReservedFamily;
using JuceVelmoraLib::PresetData;

constexpr std::string_view kMappedFamily = "__Mapped__";
constexpr std::string_view kHardwareMappedFamily = "__HW_Mapped__";
constexpr ParamChangeSource kSilentWrite = ChangeSource::kPresetLoading;
constexpr ParamChangeSource kReloadSource = ChangeSource::kOther;
constexpr std::array<std::string_view, 4> kDefaultMacroNames = {"Brightness", "Timbre", "Time", "Movement"};
constexpr size_t kStoredMacroValues = 4;
constexpr size_t kStoredMacroMappings = 32;
constexpr size_t kStoredHardwareMappings = 20;
// Texts shorter than this cannot hold a stored target.
constexpr size_t kStoredTargetSize = sizeof(int32_t);

ParamId At(const std::vector<ParamId>& inList, size_t inIndex)
{
    return inIndex < inList.size() ? inList[inIndex] : kNoParamId;
}

const PresetData& BlankPreset()
{
    static const PresetData sBlank;
    return sBlank;
}

// A stored target in a preset's text value: its first four bytes. Shorter texts are logged and
// count as none.
int32_t StoredTargetOfText(const std::string& inName, const std::string& inText)
{
    if (inText.size() < kStoredTargetSize)
    {
        VLOG("preset", CLog::kError, "Mapping value ", inName, " holds ", inText.size(), " bytes; ignored");
        return -1;
    }
    int32_t value = -1;
    std::memcpy(&value, inText.data(), sizeof(value));
    return value;
}

bool HasStoredTarget(const PresetData& inPreset, const std::string& inName)
{
    const auto found = inPreset.mStringValues.find(inName);
    return found != inPreset.mStringValues.end() && StoredTargetOfText(inName, found->second) != -1;
}

PresetIdentityForUpgrade IdentityForUpgrade(const PresetData& inPreset)
{
    PresetIdentityForUpgrade identity;
    identity.mKind = inPreset.mId.mMode;
    identity.mConverted = inPreset.mId.mConvertedToMulti;
    identity.mInstrumentPart1 = inPreset.mId.GetInstrumentPart1();
    identity.mInstrumentPart2 = inPreset.mId.GetInstrumentPart2();
    return identity;
}

} // namespace

//--- Look-ups.

uint32_t ParamMappingMgr::InstrumentOfSlot(int32_t inSlot) const
{
    if (inSlot < 0 || inSlot >= static_cast<int32_t>(kSlotCount))
        return 0;
    return mMappingSets[static_cast<size_t>(inSlot)].instrument;
}

std::optional<ParamId> ParamMappingMgr::FindParamInSlot(std::string_view inName, uint32_t inInstrumentKey,
                                                        uint32_t inSlot) const
{
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance().Find(inInstrumentKey);
    if (descriptors == nullptr || inName.empty())
        return std::nullopt;
    const std::optional<ParamId> local = descriptors->FindParamIdByName(inName);
    if (!local)
        return std::nullopt;
    return MakeParamIdFromLocal(inSlot, *local);
}

bool ParamMappingMgr::NamesParamOfItsSlot(ParamId inId) const
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= kSlotCount)
        return false;
    const ParameterDescriptors* descriptors =
        InstrumentParamDescArray::GetInstance().Find(mMappingSets[slot].instrument);
    if (descriptors == nullptr)
        return false;
    const size_t count = IsInternal(inId) ? descriptors->GetInternalParamCount() : descriptors->GetHostParamCount();
    return IndexOf(inId) < count;
}

void ParamMappingMgr::ResetStoredTarget(MappingFamily& ioFamily, size_t inIndex)
{
    if (inIndex < ioFamily.mTargets.size())
        ioFamily.mTargets[inIndex] = kNoParamId;
    mParams.SetParamValue(ChangeSource::kController, ioFamily.mParamIds[inIndex], ParamValue::FromInt32(-1));
    MarkTargetsReset();
}

//--- Loading the current slot.

void ParamMappingMgr::LoadCurrentSlot(ParamChangeSource inSource, bool inResetMappings, bool inResetMacros,
                                      bool inResetOdd, uint32_t inRequestedSlot, std::optional<uint64_t> inMacroFilter)
{
    const CTiming timing("LoadCurrentSlot " + std::to_string(inRequestedSlot) + " Mappings (" +
                             (inResetMappings ? "1" : "0") + ") and macros (" + (inResetMacros ? "1" : "0") + ")",
                         "timing", CLog::kInfo, true);
    const PublishHold publishAtEnd(*this);
    struct SlotRestore
    {
        uint32_t& mSlot;
        uint32_t mPrevious;
        bool mActive;
        ~SlotRestore()
        {
            if (mActive)
                mSlot = mPrevious;
        }
    } restore{mCurrentSlot, mCurrentSlot, inMacroFilter.has_value()};
    if (inMacroFilter)
        mCurrentSlot = inRequestedSlot;
    if (mCurrentSlot >= kSlotCount)
        return;
    MappingSet& set = mMappingSets[mCurrentSlot];

    for (const auto& [owner, selectors] : set.mappedSelectors)
        for (IMappedSelector* selector : selectors)
            selector->SetMappingText({}, false);

    const PresetData& preset = mPresetManager != nullptr ? mPresetManager->mCurrentPreset : BlankPreset();
    PresetIdentityForUpgrade identity = IdentityForUpgrade(preset);
    const std::string versionLast = preset.mId.GetQBVersionLast();
    identity.mVersionLast = versionLast;
    const MappingUpgradeFlags flags = ComputeMappingUpgradeFlags(inRequestedSlot, identity);
    auto findMacro1 = [](int32_t inKey) -> std::optional<uint32_t>
    {
        const ParameterDescriptors* descriptors =
            inKey < 0 ? nullptr : InstrumentParamDescArray::GetInstance().Find(static_cast<uint32_t>(inKey));
        const std::optional<ParamId> local =
            descriptors != nullptr ? descriptors->FindParamIdByName("__Macro1") : std::nullopt;
        if (!local || IsInternal(*local))
            return std::nullopt;
        return IndexOf(*local);
    };

    std::vector<LoadRecord> records;
    for (auto& entry : set.families)
    {
        // Plain references, not structured bindings: the lambdas below capture them, which clang 14
        // (the fuzz build's compiler) refuses for bindings.
        const std::string& name = entry.first;
        auto& family = entry.second;
        const auto mapped = std::find_if(mMappedParams.begin(), mMappedParams.end(),
                                         [&name](const MappedParam& inParam) { return inParam.name == name; });
        if (mapped == mMappedParams.end())
        {
            VLOG_AT("parameters", CLog::kNotice, "Can't find mapping family ", name);
            continue;
        }
        const int32_t familySlot =
            mapped->dest_slot == MappedParam::kCurrentSlot ? static_cast<int32_t>(mCurrentSlot) : mapped->dest_slot;
        const uint32_t familyInstrument = InstrumentOfSlot(familySlot);
        const uint32_t page = GetCurrentMappingPage(mapped->kind);
        if (page >= mapped->destinations.size())
        {
            std::string where;
            if (mapped->kind == MappedParam::kPerInstrument && page < kMappingInstrumentCount)
                where = " in instrument " + GetInstrumentNameFromKey(page, false);
            else if (mapped->kind == MappedParam::kPerSlot)
                where = " in slot " + std::to_string(page);
            VLOG_AT("parameters", CLog::kError, "No mapping for param ", name, where);
            continue;
        }
        const DestinationList& dests = mapped->destinations[page];

        int64_t position = 0;
        for (size_t i = 0; i < family.mParamIds.size(); ++i)
        {
            const ParamId owner = At(family.mOwners, i);
            position = (owner == kNoParamId || i == 0 || owner != At(family.mOwners, i - 1)) ? 0 : position + 1;

            const int32_t stored = ReadTarget(family.mParamIds[i]);
            ParamId target = stored == -1 ? kNoParamId : static_cast<ParamId>(stored);
            if (target != kNoParamId && familySlot != MappedParam::kAnySlot)
                target += static_cast<uint32_t>(familySlot) * kParamIdsPerSlot;
            if (i < family.mTargets.size())
                family.mTargets[i] = target;

            // Older multi presets spaced their slots differently: a target may need moving before
            // it can name a parameter of its slot.
            auto invalid = [&](ParamId inTarget)
            {
                VLOG("common", CLog::kError, "Incorrect mapped id ", inTarget, " on slot ", mCurrentSlot,
                     " mapping_family ", name, " idx ", i);
                ResetStoredTarget(family, i);
            };
            if (target != kNoParamId && InternalParamIds::GetParamIndex(target) >= kSlotCount * kParamIdsPerSlot)
            {
                invalid(target);
                target = kNoParamId;
            }
            if (target != kNoParamId)
                if (const std::optional<ParamId> upgraded =
                        UpgradeMappedTarget(flags, identity, target, familySlot, mCurrentSlot, findMacro1))
                {
                    target = *upgraded;
                    if (!SetMappingTarget(family.mParamIds[i], familySlot, target, family, i))
                        target = kNoParamId;
                }
            if (target != kNoParamId && !NamesParamOfItsSlot(target))
            {
                invalid(target);
                target = kNoParamId;
            }

            const bool reset = inResetMappings || (inResetOdd && i < 8 && i % 2 == 1);
            bool recorded = true;
            if (!inMacroFilter && name == kHardwareMappedFamily)
                target = LoadHardwareMapping(*mapped, family, i, familySlot, familyInstrument, dests, target, reset);
            else if (!inMacroFilter && name == kMappedFamily)
                recorded = LoadParamMapping(*mapped, family, i, familySlot, familyInstrument, dests, target, reset);
            else if (inResetMacros || (inMacroFilter && static_cast<int64_t>(*inMacroFilter) == mapped->block_index))
                target = LoadMacroMapping(*mapped, family, i, familySlot, target, records);
            if (!recorded)
                continue;

            if (target != kNoParamId && set.watchedParams.insert(target).second)
                Listen(target);
            records.push_back({owner, target, position});
        }
    }

    if (inSource == kReloadSource)
        LoadBaseValues();
    ApplyLoadRecords(inSource, records);

    std::set<ParamId> owners;
    for (const LoadRecord& record : records)
        if (record.mOwner != kNoParamId)
            owners.insert(record.mOwner);
    for (const ParamId owner : owners)
        RefreshParamTitle(owner);
    for (const ParamId nameParam : std::vector<ParamId>(set.macroNameParamIds))
        UpdateMacroName(nameParam);

    if (const auto hardware = set.families.find(kHardwareMappedFamily); hardware != set.families.end())
        for (const ParamId owner : std::vector<ParamId>(hardware->second.mOwners))
        {
            ParamId target = kNoParamId;
            if (owner != kNoParamId && GetSingleMappedParamTarget(owner, target) && target != kNoParamId)
                mParams.SetParamValue(ChangeSource::kMacroManager, owner,
                                      ParamValue(mParams.GetParamInterface(target).GetValue()));
        }
    RefreshSelectorsAfterLoad();
}

ParamId ParamMappingMgr::LoadHardwareMapping(const MappedParam& /*inMapped*/, MappingFamily& ioFamily, size_t inIndex,
                                             int32_t inSlot, uint32_t inInstrument, const DestinationList& inDests,
                                             ParamId inTarget, bool inReset)
{
    const ParamId mappingParam = ioFamily.mParamIds[inIndex];
    if (!inReset)
    {
        SetMappingTarget(mappingParam, inSlot, inTarget, ioFamily, inIndex);
        return inTarget;
    }
    if (inIndex >= inDests.size())
        return inTarget;
    std::string name = inDests[inIndex].name;
    // The layout of the hardware controller in use names the parameter; the last match wins.
    if (const std::optional<ParamId> controller =
            mController.GetReservedParamId(Family::kMandatoryInternal, MandatoryInternal::kMidiController, 0))
    {
        const ParamDescriptor& descriptor = mParams.GetParamDescriptor(*controller);
        const size_t items = descriptor.GetItemCount();
        if (items > 0)
        {
            const double scaled = static_cast<double>(ReadFloat(*controller)) * static_cast<double>(items);
            const size_t item = scaled > 0.0 ? std::min(items - 1, static_cast<size_t>(std::min(scaled, 1e9))) : 0;
            const std::string& controllerName = descriptor.mItemList->mTexts[item];
            for (const MappingLayout& layout : inDests[inIndex].layouts)
                if (layout.name == controllerName)
                    name = layout.param;
        }
    }
    if (name.empty())
        return inTarget;
    const uint32_t slot = inSlot < 0 ? 0 : static_cast<uint32_t>(inSlot);
    const std::optional<ParamId> found = FindParamInSlot(name, inInstrument, slot);
    if (!found)
    {
        VLOG("parameters", CLog::kError, "ParamMappingMgr: Can't find parameter '", name, "' in slot ", inSlot);
        return inTarget;
    }
    SetMappingTarget(mappingParam, inSlot, *found, ioFamily, inIndex);
    return *found;
}

bool ParamMappingMgr::LoadParamMapping(const MappedParam& inMapped, MappingFamily& ioFamily, size_t inIndex,
                                       int32_t inSlot, uint32_t inInstrument, const DestinationList& inDests,
                                       ParamId& ioTarget, bool inReset)
{
    if (!inReset)
    {
        if (ioTarget != kNoParamId)
        {
            const std::string& targetName = mParams.GetParamDescriptor(ioTarget).mName;
            if (std::none_of(inDests.begin(), inDests.end(),
                             [&targetName](const MappingDest& inDest) { return inDest.name == targetName; }))
                ioFamily.mUnlistedTargets.insert(targetName);
        }
        return true;
    }
    if (!inMapped.default_mapping || inIndex >= inDests.size())
    {
        const ParamId owner = At(ioFamily.mOwners, inIndex);
        if (owner != kNoParamId)
            if (const auto found = mMappingSets[mCurrentSlot].mappedSelectors.find(owner);
                found != mMappingSets[mCurrentSlot].mappedSelectors.end())
                for (IMappedSelector* selector : found->second)
                    selector->SetMappingText("-", true);
        return false;
    }
    const ResolvedDestination resolved =
        ResolveDestination(inDests[inIndex], mMappingSets[mCurrentSlot].instrument, mCurrentSlot);
    if (resolved.mName.empty())
    {
        ResetStoredTarget(ioFamily, inIndex);
        ioTarget = kNoParamId;
        return true;
    }
    const uint32_t slot = inSlot < 0 ? 0 : static_cast<uint32_t>(inSlot);
    if (const std::optional<ParamId> found = FindParamInSlot(resolved.mName, inInstrument, slot))
    {
        if (SetMappingTarget(ioFamily.mParamIds[inIndex], inSlot, *found, ioFamily, inIndex))
            ioTarget = *found;
    }
    else
        VLOG("parameters", CLog::kError, "ParamMappingMgr: Can't find parameter '", resolved.mName, "' in slot ",
             inSlot);
    return true;
}

ParamId ParamMappingMgr::LoadMacroMapping(const MappedParam& inMapped, MappingFamily& ioFamily, size_t inIndex,
                                          int32_t inSlot, ParamId inTarget, std::vector<LoadRecord>& ioRecords)
{
    MappingSet& set = mMappingSets[mCurrentSlot];
    const PresetData& preset = mPresetManager != nullptr ? mPresetManager->mCurrentPreset : BlankPreset();
    int32_t partKey = 0;
    if (mCurrentSlot == 0)
        partKey = preset.mId.mInstrumentKey;
    else if (mCurrentSlot <= preset.mChildren.size())
        partKey = preset.mChildren[mCurrentSlot - 1].mInstrumentKey;
    else
        VLOG("preset", CLog::kInfo, "Cannot get instrument on slot ", mCurrentSlot, " - only ", preset.mChildren.size(),
             " slots availables");
    if (partKey < 0 || partKey >= static_cast<int32_t>(kMappingInstrumentCount))
    {
        VLOG("macro", CLog::kError, "No default macros for instrument ", partKey);
        return inTarget;
    }
    const std::vector<DefaultMappingMacro>& macros = (*mDefaultMacros)[static_cast<size_t>(partKey)];
    const bool hasMacro = inMapped.block_index >= 0 && static_cast<size_t>(inMapped.block_index) < macros.size();
    const size_t macroIndex = inMapped.block_index >= 0 ? static_cast<size_t>(inMapped.block_index) : SIZE_MAX;
    const DefaultMappingMacro* record = hasMacro ? &macros[macroIndex] : nullptr;

    ResolvedDestination resolved;
    if (record != nullptr && inIndex < record->destinations.size())
        resolved = ResolveDestination(record->destinations[inIndex], set.instrument, mCurrentSlot);

    if (resolved.mName.empty())
    {
        ResetStoredTarget(ioFamily, inIndex);
        if (inIndex == 0)
        {
            if (macroIndex < set.macroParamIds.size())
                mParams.SetParamValueIfChanged(kSilentWrite, set.macroParamIds[macroIndex], ParamValue(0.0f));
            WriteMacroName(macroIndex, record);
        }
        return kNoParamId;
    }

    ParamId target = inTarget;
    if (const std::optional<ParamId> found = FindParamInSlot(resolved.mName, set.instrument, mCurrentSlot))
    {
        TakeFromOtherMacrosOnLoad(*found, ioFamily, inIndex, ioRecords);
        if (SetMappingTarget(ioFamily.mParamIds[inIndex], inSlot, *found, ioFamily, inIndex))
            target = *found;
    }
    else
        VLOG("parameters", CLog::kError, "ParamMappingMgr: Can't find parameter '", resolved.mName, "' in slot ",
             mCurrentSlot);
    if (inIndex == 0)
        WriteMacroName(macroIndex, record);
    if (target != kNoParamId)
        WriteMappingStartValues(ioFamily, inIndex, macroIndex, target, resolved.mEnvelope);
    return target;
}

void ParamMappingMgr::TakeFromOtherMacrosOnLoad(ParamId inTarget, const MappingFamily& inFamily, size_t inIndex,
                                                std::vector<LoadRecord>& ioRecords)
{
    const size_t macros = GetMacroEditedItemCount();
    for (uint32_t setIndex = 0; setIndex < kSlotCount; ++setIndex)
        for (size_t n = 0; n < macros; ++n)
        {
            const MappingFamily& other = mMappingSets[setIndex].families["Macro" + std::to_string(n + 1) + "_Mapped"];
            // Collected first: each removal rewrites the family.
            std::vector<std::pair<ParamId, size_t>> holders;
            for (size_t j = 0; j < other.mTargets.size(); ++j)
                if (!(&other == &inFamily && j == inIndex) && other.mTargets[j] == inTarget)
                    holders.emplace_back(At(other.mOwners, j), j);
            for (const auto& [owner, j] : holders)
            {
                VLOG("macro", CLog::kError,
                     "Safety handling of parameters shared between multiple macros - should never happen");
                SetMappedParameterModel(owner, kNoParamId, static_cast<int64_t>(j));
                for (LoadRecord& record : ioRecords)
                    if (record.mOwner == owner)
                        record.mTarget = kNoParamId;
            }
        }
}

void ParamMappingMgr::WriteMacroName(size_t inMacro, const DefaultMappingMacro* inRecord)
{
    MappingSet& set = mMappingSets[mCurrentSlot];
    if (inMacro >= set.macroNameParamIds.size() || set.macroNameParamIds[inMacro] == kNoParamId)
        return;
    std::string text = inRecord != nullptr ? inRecord->name : std::string();
    if (inRecord != nullptr)
        if (const std::optional<ParamId> shown =
                FindParamInSlot(inRecord->display_param_name, set.instrument, mCurrentSlot))
        {
            const std::string_view held = mParams.GetParamInterface(*shown).GetValue().AsText();
            text.assign(held.substr(0, held.find('\0')));
        }
    mParams.SetParamValueIfChanged(ChangeSource::kController, set.macroNameParamIds[inMacro],
                                   ParamValue::FromText(text));
}

void ParamMappingMgr::WriteMappingStartValues(MappingFamily& ioFamily, size_t inIndex, size_t inMacro, ParamId inTarget,
                                              const MappingEnvelope& inEnvelope)
{
    // The total always reaches its listeners; the envelope and the range only when they change.
    auto write = [this](ParamId inId, float inValue)
    {
        if (inId != kNoParamId)
            mParams.SetParamValueIfChanged(kSilentWrite, inId, ParamValue(inValue));
    };
    const float value = ReadFloat(inTarget);
    if (const ParamId total = At(ioFamily.mTotalValueIds, inIndex); total != kNoParamId)
        mParams.SetParamValue(kSilentWrite, total, ParamValue(value));
    DoubleConstantTable variables;
    variables["_CUR"] = static_cast<double>(value);

    if (inIndex < ioFamily.mEnvSteps.size())
    {
        const EnvStep& env = ioFamily.mEnvSteps[inIndex];
        const size_t positions = std::min(env.mXParamIds.size(), env.mYParamIds.size());
        if (positions >= 2)
        {
            const auto countParam = static_cast<ParamId>(env.mCountParamId);
            write(countParam, 1.0f / static_cast<float>(env.mXParamIds.size()));
            write(env.mXParamIds[0], 0.0f);
            write(env.mYParamIds[0], EvaluateFormula(inEnvelope.env_ymin, variables, 0.0f));
            write(env.mXParamIds[1], 1.0f);
            write(env.mYParamIds[1], EvaluateFormula(inEnvelope.env_ymax, variables, 1.0f));
            if (!inEnvelope.env_ymid.empty())
                SetEnvelopeMidPoint(env, EvaluateFormula(inEnvelope.env_xmid, variables, 0.5f),
                                    EvaluateFormula(inEnvelope.env_ymid, variables, 0.5f));
            else if (!inEnvelope.steps.empty())
            {
                // The last step is held to the end of the range.
                std::vector<std::string> steps = inEnvelope.steps;
                steps.push_back(steps.back());
                const size_t last = std::min(steps.size(), positions) - 1;
                for (size_t k = 0; k <= last; ++k)
                {
                    write(env.mXParamIds[k], static_cast<float>(k) / static_cast<float>(last));
                    write(env.mYParamIds[k], EvaluateFormula(steps[k], variables, 0.0f));
                }
                write(countParam, static_cast<float>(last) / static_cast<float>(env.mXParamIds.size()));
            }
        }
    }

    float low = EvaluateFormula(inEnvelope.min, variables, 0.0f);
    float high = EvaluateFormula(inEnvelope.max, variables, 1.0f);
    // The range takes the target's current value in, whichever way it runs.
    if (high > low)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    else
    {
        low = std::max(low, value);
        high = std::min(high, value);
    }
    write(At(ioFamily.mMinValueIds, inIndex), low);
    write(At(ioFamily.mMaxValueIds, inIndex), high);
    RecomputeMacroValue(static_cast<int64_t>(inMacro), static_cast<int64_t>(inIndex));
}

void ParamMappingMgr::LoadBaseValues()
{
    for (uint32_t setIndex = 0; setIndex < kSlotCount; ++setIndex)
    {
        MappingSet& set = mMappingSets[setIndex];
        for (size_t macro = 0; macro < set.macroParamIds.size(); ++macro)
        {
            const MappingFamily* family = FindMacroFamily(set, macro);
            if (family == nullptr)
                continue;
            for (size_t j = 0; j < family->mParamIds.size(); ++j)
            {
                const int32_t stored = ReadTarget(family->mParamIds[j]);
                if (stored == -1)
                    continue;
                ParamId target = static_cast<ParamId>(stored);
                if (set.slot >= 1)
                    target += static_cast<uint32_t>(set.slot) * kParamIdsPerSlot;
                if (At(family->mBaseValueIds, j) != kNoParamId)
                    SetBaseValue(target, ReadFloat(At(family->mMinValueIds, j)));
                const ParamId amount = At(family->mAmountIds, j);
                if (amount != kNoParamId)
                {
                    const float value = ReadFloat(amount);
                    // Amounts still at a neutral value follow the range.
                    if (value == 0.5f || value == 1.0f)
                        mParams.SetParamValue(kSilentWrite, amount,
                                              ParamValue((ReadFloat(At(family->mMaxValueIds, j)) + 1.0f -
                                                          ReadFloat(At(family->mMinValueIds, j))) *
                                                         0.5f));
                }
            }
        }
    }
}

void ParamMappingMgr::ApplyLoadRecords(ParamChangeSource inSource, const std::vector<LoadRecord>& inRecords)
{
    std::set<ParamId> applied;
    for (const LoadRecord& record : inRecords)
    {
        if (record.mOwner == kNoParamId)
            continue;
        ParamId mappingParam = kNoParamId;
        Contribution contribution;
        MappingFamily* family = nullptr;
        size_t position = 0;
        const bool found = FindMapping(record.mOwner, record.mPosition, mappingParam, contribution, family, position);
        if (found && contribution.mAmountId != kNoParamId && ReadTarget(mappingParam) == -1)
            ResetMappingValues(contribution);

        if (record.mTarget != kNoParamId && applied.insert(record.mTarget).second)
        {
            const float value = ReadFloat(record.mTarget);
            const bool ranged =
                found && contribution.mMinValueId != kNoParamId && contribution.mMaxValueId != kNoParamId;
            if (!ranged)
            {
                if (!mParams.GetParamDescriptor(record.mTarget).IsMacro())
                    PropagateParamChange(inSource, record.mTarget, value);
                else if (found && contribution.mSourceId != kNoParamId)
                {
                    const float base = GetOrAddBaseValue(record.mTarget, value);
                    mParams.SetParamValueIfChanged(kSilentWrite, contribution.mSourceId, ParamValue(base));
                    for (const ParamId source : GetSourcesOfTarget(contribution.mSourceId))
                        mParams.SetParamValueIfChanged(kSilentWrite, source, ParamValue(base));
                }
                ReapplyTargetsOfSource(record.mTarget, value);
            }
            else
            {
                const float low = ReadFloat(contribution.mMinValueId);
                const float high = ReadFloat(contribution.mMaxValueId);
                if (low >= 0.0f && low <= 1.0f && high >= 0.0f && high <= 1.0f)
                    PropagateParamChange(inSource, record.mTarget, value);
                else
                    ApplyTargetValue(inSource, record.mTarget, low);
            }
        }
        UpdateMappedComponents(record.mOwner, record.mTarget, record.mPosition);
    }
}

void ParamMappingMgr::RefreshSelectorsAfterLoad()
{
    MappingSet& set = mMappingSets[mCurrentSlot];
    // Controls of the hardware layout show how their target moves: centred, or in two steps.
    const JuceVelmoraLib::MidiConfig& layout = mMidiAssignmentManager.GetCurrentMidiConfig(true);
    for (const MappingEntry& entry : GetMappingEntries())
    {
        const auto found = set.mappedSelectors.find(entry.mOwner);
        if (found == set.mappedSelectors.end())
            continue;
        for (IMappedSelector* selector : found->second)
        {
            selector->SetNbDiscretizationSteps(0);
            selector->SetBipolar(false);
        }
        if (entry.mTarget == kNoParamId || set.instrument >= kMappingInstrumentCount ||
            layout.GetAssignmentsOfParam(entry.mOwner, false).empty())
            continue;
        const ParamDescriptor& target = mParams.GetParamDescriptor(entry.mTarget);
        const std::vector<std::string>& bipolars = (*mInstrumentData)[set.instrument].bipolars;
        const bool bipolar = std::find(bipolars.begin(), bipolars.end(), target.mName) != bipolars.end();
        // A parameter with items is a stepped one.
        const bool twoSteps = target.GetItemCount() == 2;
        for (IMappedSelector* selector : found->second)
        {
            if (bipolar)
                selector->SetBipolar(true);
            if (twoSteps)
                selector->SetNbDiscretizationSteps(2);
            if (selector->IsClickable())
                selector->EnableClick(true);
        }
    }
}

//--- The slot reload.

ParamMappingMgr::SlotLoadFlags ParamMappingMgr::PrepareSlotLoad(const PresetData& inPreset, uint32_t inPart,
                                                                uint32_t inSlot) const
{
    SlotLoadFlags flags;
    const std::string prefix = inSlot == 0 ? std::string() : GetSlotNamesForInstrument(inSlot, 60).mInternalName;

    bool macroFound = false;
    for (size_t n = 1; n <= kStoredMacroValues && !macroFound; ++n)
    {
        const auto value = inPreset.mFloatValues.find(prefix + "__Macro" + std::to_string(n));
        macroFound = value != inPreset.mFloatValues.end() && value->second > 0.0f;
        for (size_t k = 0; k < kStoredMacroMappings && !macroFound; ++k)
            macroFound =
                HasStoredTarget(inPreset, prefix + "Macro" + std::to_string(n) + "_Mapped" + std::to_string(k));
    }
    flags.mMacroValuesFound = macroFound;
    flags.mResetMacros = !macroFound;

    bool hardwareChanged = false;
    if (const std::optional<ParamId> changed = mController.GetReservedParamId(
            Family::kMandatoryInternal, MandatoryInternal::kHardwareMappingChanged, inSlot))
        hardwareChanged = ReadFloat(*changed) > 0.0f;

    bool hardwareFound = false;
    if (inSlot != 0)
        for (size_t j = 0; j < kStoredHardwareMappings && !hardwareFound; ++j)
            hardwareFound = HasStoredTarget(inPreset, prefix + "__HW_Mapped__" + std::to_string(j));
    flags.mResetMappings = !hardwareFound && !hardwareChanged;

    const JuceVelmoraLib::PresetDataId& id = inPreset.mId;
    const bool factory = id.mFactory;
    const bool followsTab = id.mFollowMapControllerTab != 0;
    const int32_t playlist = id.GetPlaylistPreset();
    const std::string firstVersion = id.GetQBVersionFirst();
    const bool plain = !factory && playlist == 0 && firstVersion.empty();
    if (!followsTab && (!hardwareChanged || plain))
        flags.mResetMappings = true;
    if (!factory && !followsTab)
        flags.mResetOdd = true;

    if (id.mPartMappingMode != 0)
    {
        if (inPart == 0 || inSlot == inPart)
            return flags;
        if (inSlot == 0 && (id.mPartMappingFlag1 != 0 || id.mPartMappingFlag2 != 0))
            return flags;
        flags.mResetMappings = false;
        flags.mResetMacros = false;
        return flags;
    }
    if ((factory && !followsTab && playlist == 0) || macroFound || !hardwareFound || !firstVersion.empty())
        return flags;
    flags.mResetMacros = false;
    return flags;
}

void ParamMappingMgr::ReloadSlot(uint32_t inPart, ReloadCallback inCallback, void* inContext)
{
    if (!mReady || mStateRestoreInProgress)
        return;
    FlagScope inProgress(mReloadInProgress);
    FlagScope reloading(mReloading);
    // The slots' loads come to the audio thread in one snapshot.
    const PublishHold publishAtEnd(*this);

    const PresetData& preset = mPresetManager != nullptr ? mPresetManager->mCurrentPreset : BlankPreset();
    const JuceVelmoraLib::PresetDataId& id = preset.mId;
    const bool partEmpty =
        inPart != 0 && inPart <= preset.mChildren.size() && preset.mChildren[inPart - 1].mInstrumentKey == 0;

    std::vector<uint32_t> slots;
    if (id.mInstrumentKey == 1 || id.mInstrumentKey == 60)
    {
        const bool multi = id.mPartMappingMode == 1 && id.GetInstrumentPart1() != 0 && id.GetInstrumentPart2() != 0;
        if (inPart != 0 || multi)
        {
            if (inPart == 2 && partEmpty)
            {
                mDisplayedSlot = 1;
                slots = {1};
            }
            else if (inPart == 1 && partEmpty)
            {
                mDisplayedSlot = 2;
                slots = {2};
            }
            else
            {
                slots = {1, 2, 0};
                if (multi)
                    mDisplayedSlot = 0;
            }
        }
        else
        {
            mDisplayedSlot = id.GetInstrumentPart1() != 0 ? 1 : 2;
            slots = {mDisplayedSlot};
        }
    }
    else
    {
        mDisplayedSlot = 0;
        slots = {0};
    }

    bool macroValuesFound = false;
    for (const uint32_t slot : slots)
    {
        mCurrentSlot = slot;
        const SlotLoadFlags flags = PrepareSlotLoad(preset, inPart, slot);
        macroValuesFound = macroValuesFound || flags.mMacroValuesFound;
        LoadCurrentSlot(kReloadSource, flags.mResetMappings, flags.mResetMacros, flags.mResetOdd, slot);
        if (inCallback != nullptr)
            inCallback(inContext);
    }

    const bool generate = inPart != 0 && !partEmpty;
    if (generate)
        GenerateMacros(inPart, 0, false);

    bool changed = false;
    const std::optional<ParamId> tab = FindReserved(Reserved::kMapControllerTab);
    if (tab && id.mFollowMapControllerTab != 0)
    {
        const double scaled = static_cast<double>(ReadFloat(*tab)) * 3.0;
        const uint32_t shown = scaled > 0.0 ? static_cast<uint32_t>(std::min(scaled, 2.0)) : 0;
        changed = shown != mDisplayedSlot;
        mDisplayedSlot = shown;
    }
    mCurrentSlot = mDisplayedSlot;
    if (slots.size() == 1 || (!generate && !changed))
    {
        if (!partEmpty)
            mCurrentSlot = mDisplayedSlot = slots.back();
    }
    else
        LoadCurrentSlot(kReloadSource, false, false, false, 0);

    if (tab && !mSelectingSlotFromHardware)
    {
        mParams.SetParamValue(kSilentWrite, *tab, ParamValue(static_cast<float>(mDisplayedSlot) * 0.33333334f));
        if (mPresetManager != nullptr)
            mPresetManager->GetPresetBrowserController()->OnPartReloaded(static_cast<int32_t>(mDisplayedSlot));
    }

    mMappingChanged = macroValuesFound;
    RefreshMacroPanel();
}

bool ParamMappingMgr::GenerateMacros(uint32_t inMode, size_t inMacroIndex, bool inSingle)
{
    struct SlotsRestore
    {
        ParamMappingMgr& mManager;
        uint32_t mDisplayed;
        uint32_t mCurrent;
        ~SlotsRestore()
        {
            mManager.mDisplayedSlot = mDisplayed;
            mManager.mCurrentSlot = mCurrent;
        }
    } restore{*this, mDisplayedSlot, mCurrentSlot};
    mDisplayedSlot = 0;
    mCurrentSlot = 0;

    const size_t count = mMappingSets[0].macroParamIds.size();
    size_t first = 0;
    size_t end = count;
    if (inSingle)
    {
        if (inMacroIndex >= count)
        {
            VLOG("common", CLog::kError, "Trying to generate macro at ", inMacroIndex);
            return false;
        }
        first = inMacroIndex;
        end = inMacroIndex + 1;
    }

    for (size_t macro = first; macro < end; ++macro)
    {
        SelectEditedMacro(macro);
        const std::string name = macro < kDefaultMacroNames.size() ? std::string(kDefaultMacroNames[macro])
                                                                   : "Macro " + std::to_string(macro + 1);
        bool mapped = false;
        if (const MappingFamily* family = FindMacroFamily(mMappingSets[0], macro))
            mapped = std::any_of(family->mParamIds.begin(), family->mParamIds.end(),
                                 [this](ParamId inId) { return ReadTarget(inId) != -1; });
        auto pointAtPart = [this, macro](uint32_t inSlot)
        {
            mCurrentSlot = inSlot;
            const ParamId target = GetHardwareTargetOfMacro(macro);
            mCurrentSlot = 0;
            AssignEditedMacroTo(target);
        };
        if (!mapped || inMode == 1)
        {
            pointAtPart(1);
            const ParamId nameParam = At(mMappingSets[0].macroNameParamIds, macro);
            if (nameParam != kNoParamId)
                mParams.SetParamValue(ChangeSource::kController, nameParam, ParamValue::FromText(name));
        }
        if (inMode == 2 || !mapped)
            pointAtPart(2);
    }
    return true;
}

//--- What the editor shows.

void ParamMappingMgr::SetMappingsActive(bool inSuspended)
{
    mMappingsSuspended = inSuspended;
    for (const MappingEntry& entry : GetMappingEntries())
        UpdateMappedComponents(entry.mOwner, entry.mTarget, entry.mIndex);
    if (mDisplayedSlot < kSlotCount)
        for (const ParamId nameParam : std::vector<ParamId>(mMappingSets[mDisplayedSlot].macroNameParamIds))
            UpdateMacroName(nameParam);
}

std::vector<ParamMappingMgr::MappingEntry> ParamMappingMgr::GetMappingEntries() const
{
    std::vector<MappingEntry> entries;
    if (mCurrentSlot >= kSlotCount)
        return entries;
    for (const auto& [name, family] : mMappingSets[mCurrentSlot].families)
    {
        if (name == kMappedFamily)
            continue;
        if (name == kHardwareMappedFamily)
        {
            int64_t run = 0;
            for (size_t i = 0; i < family.mOwners.size(); ++i)
            {
                const ParamId owner = family.mOwners[i];
                run = (owner == kNoParamId || i == 0 || owner != family.mOwners[i - 1]) ? 0 : run + 1;
                ParamId target = kNoParamId;
                if (owner != kNoParamId && GetSingleMappedParamTarget(owner, target) && target != kNoParamId)
                {
                    ParamId second = kNoParamId;
                    if (!GetSingleMappedParamTarget(target, second))
                        second = kNoParamId;
                    entries.push_back({owner, target, second, run});
                }
                else
                    entries.push_back({owner, kNoParamId, kNoParamId, run});
            }
            continue;
        }
        for (size_t i = 0; i < family.mOwners.size(); ++i)
        {
            // A family whose mapping parameters run short is a broken set, not a mapping to none.
            const int32_t stored = ReadTarget(family.mParamIds.at(i));
            entries.push_back({family.mOwners[i], stored == -1 ? kNoParamId : static_cast<ParamId>(stored), kNoParamId,
                               static_cast<int64_t>(i)});
        }
    }
    return entries;
}

void ParamMappingMgr::UpdateMappedComponents(ParamId inOwner, ParamId inTarget, int64_t inIndex)
{
    if (inOwner == kNoParamId)
        return;
    const uint32_t slot = GetSlotIdFromParamId(inOwner, kSlotCount);
    if (slot >= kSlotCount || (inTarget != kNoParamId && GetSlotIdFromParamId(inTarget, kSlotCount) >= kSlotCount))
        return;
    MappingSet& set = mMappingSets[slot];
    const auto record = set.mappableParams.find(inOwner);
    if (record == set.mappableParams.end())
        return;
    const auto selectors = set.mappedSelectors.find(inOwner);
    if (selectors == set.mappedSelectors.end())
        return;

    std::string text;
    std::string prefix;
    if (inTarget != kNoParamId)
    {
        if (record->second.mMappedParam != nullptr)
            prefix = record->second.mMappedParam->slot_prefixes[SlotOf(inTarget)];
        text = GetMappingDisplayName(inTarget, true);
    }
    const ParamDescriptor& shown = mParams.GetParamDescriptor(inTarget != kNoParamId ? inTarget : inOwner);
    for (IMappedSelector* selector : selectors->second)
    {
        const int64_t index = selector->GetMappingIndex();
        auto showTarget = [&]
        {
            const std::string value = !selector->ShowsPrefix() ? text : text.empty() ? std::string() : prefix + text;
            selector->SetMappingText(value, true);
            selector->SetHasTarget(!value.empty());
            selector->SetMapped(!value.empty());
        };
        // A selector of the source itself shows the source's name, whatever mapping changed.
        if (index == -1 && record->second.mNbMapping != 0)
        {
            if (record->second.mNbMapping == 1)
                showTarget();
            else
            {
                std::string name = MacroNameOf(inOwner);
                if (name.empty())
                    name = record->second.mName;
                selector->SetMappingText(name, true);
            }
        }
        else if (index == inIndex)
            showTarget();
        if (shown.IsMacro())
            selector->RefreshMacroPart();
    }
}

void ParamMappingMgr::UpdateMacroName(ParamId inNameParam)
{
    if (inNameParam == kNoParamId)
        return;
    const uint32_t slot = GetSlotIdFromParamId(inNameParam, kSlotCount);
    if (slot >= kSlotCount || mMappingsSuspended)
        return;
    if ((mParams.GetParamDescriptor(inNameParam).mMacroMappingFlags & MF::kIsMacroNameParam) == 0)
        return;
    MappingSet& set = mMappingSets[slot];
    const auto position = std::find(set.macroNameParamIds.begin(), set.macroNameParamIds.end(), inNameParam);
    if (position == set.macroNameParamIds.end())
        return;
    const auto k = static_cast<size_t>(position - set.macroNameParamIds.begin());
    mMappingChanged = true;
    if (k < set.macroNames.size())
    {
        const std::string_view held = mParams.GetParamInterface(inNameParam).GetValue().AsText();
        set.macroNames[k].assign(held.substr(0, held.find('\0')));
    }
    if (k >= set.macroParamIds.size())
        return;
    const ParamId macro = set.macroParamIds[k];
    UpdateMappedComponents(macro, kNoParamId, -1);
    // The host's title of the macro follows its name at once: a load refreshes the titles before
    // it reads the new names, so the host kept the previous preset's name until the next load.
    RefreshParamTitle(macro);
    TargetContributions contributions;
    UpdateFamiliesOfParam(macro, contributions);
    for (const Contribution& contribution : contributions)
    {
        UpdateMappedComponents(contribution.mSourceId, macro, -1);
        const std::vector<ParamId> sources = GetSourcesOfTarget(contribution.mSourceId);
        if (!sources.empty())
            UpdateMappedComponents(sources.front(), contribution.mSourceId, -1);
    }
}

} // namespace Velmora::WrapperLib
