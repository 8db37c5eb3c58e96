// Building a slot's mapping set from the descriptors of the slot's instrument.

#include "Macros/ParamMappingMgr.h"

#include "Params/IActionController.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentTable.h"
#include "Params/ParameterDescriptors.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CTiming.h"

#include <algorithm>
#include <stdexcept>

namespace Velmora::WrapperLib
{

namespace
{

namespace MF = MacroMappingFlag;

constexpr std::string_view kMappedFamily = "__Mapped__";
constexpr std::string_view kHardwareMappedFamily = "__HW_Mapped__";
constexpr uint64_t kValueParamBits = MF::kIsMappingAmountParam | MF::kIsMappingAmountEnvParam |
                                     MF::kIsMappingBaseValueParam | MF::kIsMappingTotalValueParam |
                                     MF::kIsMappingMinValueParam | MF::kIsMappingMaxValueParam;

// Every descriptor of the instrument with its identifier in the slot: host table, then internal.
template <class Visit>
void ForEachDescriptor(const ParameterDescriptors& inDescriptors, uint32_t inSlot, Visit&& inVisit)
{
    uint32_t index = 0;
    for (const ParamDescriptor& descriptor : inDescriptors.GetHostDescriptors())
        inVisit(MakeParamId(inSlot, index++), descriptor);
    index = 0;
    for (const ParamDescriptor& descriptor : inDescriptors.GetInternalDescriptors())
        inVisit(MakeParamId(inSlot, index++, true), descriptor);
}

void AddEnvelopeParam(MappingFamily& ioFamily, ParamId inId, const ParamDescriptor& inDescriptor)
{
    if (ioFamily.mEnvSteps.empty())
        ioFamily.mEnvWidth = static_cast<int64_t>(inDescriptor.GetItemCount());
    if (ioFamily.mEnvSteps.empty() || ioFamily.mEnvSteps.back().IsComplete())
    {
        EnvStep& step = ioFamily.mEnvSteps.emplace_back();
        step.mWidth = ioFamily.mEnvWidth;
    }
    EnvStep& step = ioFamily.mEnvSteps.back();
    ++step.mFilled;
    if (step.mCountParamId == -1)
        step.mCountParamId = static_cast<int32_t>(inId);
    else if (static_cast<int64_t>(step.mXParamIds.size()) < step.mWidth)
        step.mXParamIds.push_back(inId);
    else if (static_cast<int64_t>(step.mYParamIds.size()) < step.mWidth)
        step.mYParamIds.push_back(inId);
}

template <class T> void ResizeWithNone(std::vector<T>& ioList, size_t inSize)
{
    ioList.resize(inSize, static_cast<T>(kNoParamId));
}

} // namespace

bool ParamMappingMgr::InitMacroParameters(MappingSet& ioSet, uint32_t inSlot, uint32_t inInstrumentKey,
                                          size_t inExpectedCount)
{
    ioSet.macroParamIds.clear();
    ioSet.macroNameParamIds.clear();
    ioSet.macroNames.clear();
    const ParameterDescriptors& descriptors = InstrumentParamDescArray::GetInstance().Get(inInstrumentKey);
    ForEachDescriptor(descriptors, inSlot,
                      [&ioSet](ParamId inId, const ParamDescriptor& inDescriptor)
                      {
                          if (inDescriptor.GetMacroKind() == MacroKind::kMacro)
                              ioSet.macroParamIds.push_back(inId);
                      });
    ForEachDescriptor(descriptors, inSlot,
                      [&ioSet](ParamId inId, const ParamDescriptor& inDescriptor)
                      {
                          if ((inDescriptor.mMacroMappingFlags & MF::kIsMacroNameParam) != 0)
                              ioSet.macroNameParamIds.push_back(inId);
                      });

    const size_t macroCount = ioSet.macroParamIds.size();
    bool consistent = true;
    if (ioSet.macroNameParamIds.empty())
        ioSet.macroNameParamIds.assign(macroCount, kNoParamId);
    else if (ioSet.macroNameParamIds.size() != macroCount)
    {
        VLOG("parameters", CLog::kError, "There is ", macroCount, " macro parameters, but there is ",
             ioSet.macroNameParamIds.size(),
             " parameters to give the name of these macros. These numbers should be equal.");
        ioSet.macroNameParamIds.resize(macroCount, kNoParamId);
        consistent = false;
    }
    ioSet.macroNames.resize(macroCount);

    if (macroCount != inExpectedCount)
    {
        VLOG("parameters", CLog::kError, "The parameter Macro Edited has ", inExpectedCount,
             " macros, but there are actually ", macroCount,
             " macro parameters defined in the XML.\n[LOG] ## (A macro is a param with mappable=\"1\" and "
             "nb_mapping=\"X\", X > 1)");
        return false;
    }
    return consistent;
}

void ParamMappingMgr::InitMappableParameters(MappingSet& ioSet, uint32_t inSlot, uint32_t inInstrumentKey,
                                             const std::vector<MappedParam>& inMappedParams)
{
    ioSet.mappableParams.clear();
    ioSet.mappedSelectors.clear();
    const ParameterDescriptors& descriptors = InstrumentParamDescArray::GetInstance().Get(inInstrumentKey);
    ForEachDescriptor(descriptors, inSlot,
                      [&](ParamId inId, const ParamDescriptor& inDescriptor)
                      {
                          if (!inDescriptor.IsMappingSource())
                              return;
                          const std::string& mappingName = inDescriptor.GetMappingParamName();
                          const auto mapped = std::find_if(inMappedParams.begin(), inMappedParams.end(),
                                                           [&mappingName](const MappedParam& inParam)
                                                           { return inParam.name == mappingName; });
                          if (mapped == inMappedParams.end())
                          {
                              VLOG("parameters", CLog::kError, "Couldn't find parameter ", mappingName,
                                   " in the list of mapped parameters for instrument ",
                                   GetInstrumentNameFromKey(inInstrumentKey, true), ".");
                              return;
                          }
                          MappableInfo info;
                          info.mMappedParam = &*mapped;
                          info.mName = inDescriptor.mName;
                          info.mMappingParamName = inDescriptor.GetMappingParamName();
                          info.mNbMapping = static_cast<int64_t>(inDescriptor.mNbMappings);
                          info.mSlot = inSlot == 0 ? inDescriptor.mMappedSlot : static_cast<int32_t>(inSlot);
                          ioSet.mappableParams.insert_or_assign(inId, std::move(info));
                          ioSet.mappedSelectors.try_emplace(inId);
                      });
    if (ioSet.mappableParams.empty() &&
        (inInstrumentKey >= kInstrumentCount || GetInstrumentInfo(inInstrumentKey).mCategory != kEffectCategory))
        VLOG("parameters", CLog::kError, "InitMappableParameters : Couldn't find any mappable parameters.");
}

uint32_t ParamMappingMgr::GetCurrentMappingPage(int32_t inKind) const
{
    switch (inKind)
    {
    case MappedParam::kDefault:
        return 0;
    case MappedParam::kPerInstrument:
        return mMappingSets.at(mCurrentSlot).instrument;
    case MappedParam::kPerSlot:
        return mCurrentSlot;
    default:
        VLOG_AT("parameters", CLog::kError, "unknown param mapping type ", inKind);
        throw std::out_of_range("unknown param mapping type" + std::to_string(inKind));
    }
}

std::pair<int32_t, int32_t>
ParamMappingMgr::LookUpFamily(const std::string& inName, uint32_t inSlot,
                              std::unordered_map<std::string, std::pair<int32_t, int32_t>>& ioCache)
{
    if (inName == kMappedFamily || inName == kHardwareMappedFamily)
        return {MappingFamily::kReservedKind, 0};
    if (const auto cached = ioCache.find(inName); cached != ioCache.end())
        return cached->second;
    for (const MappedParam& param : mMappedParams)
        if (param.name == inName)
        {
            const int32_t slot =
                param.dest_slot == MappedParam::kCurrentSlot ? static_cast<int32_t>(inSlot) : param.dest_slot;
            return ioCache.emplace(inName, std::pair<int32_t, int32_t>{param.kind, slot}).first->second;
        }
    VELMORA_THROW("Can't find mapping family " + inName);
}

void ParamMappingMgr::AddMappingParam(MappingSet& ioStaging, uint32_t inSlot, ParamId inId, const std::string& inName,
                                      std::unordered_map<std::string, std::pair<int32_t, int32_t>>& ioCache)
{
    const std::string familyName = StripTrailingDigits(inName);
    MappingFamily& family = ioStaging.families[familyName];
    family.mParamIds.push_back(inId);
    const auto [kind, destSlot] = LookUpFamily(familyName, inSlot, ioCache);
    family.mKind = kind;
    if (kind != MappingFamily::kReservedKind)
    {
        Listen(inId);
        MappingParamInfo info;
        info.mFamilyName = familyName;
        info.mIndex = static_cast<int64_t>(family.mParamIds.size() - 1);
        info.mSlot = inSlot;
        info.mFamilySlot = static_cast<uint32_t>(destSlot);
        ioStaging.mappingParams.try_emplace(inId, std::move(info));
    }

    ParamId owner = kNoParamId;
    if (!FindOwnerOfMappingParam(ioStaging.mappableParams, inName, inSlot, owner))
        for (uint32_t other = 0; other < kSlotCount; ++other)
            if (other != inSlot && FindOwnerOfMappingParam(mMappingSets[other].mappableParams, inName, inSlot, owner))
                break;
    family.mOwners.push_back(owner);
}

void ParamMappingMgr::AddValueParam(MappingSet& ioStaging, uint32_t inSlot, ParamId inId, const ParamDescriptor& inDesc,
                                    std::unordered_map<std::string, std::pair<int32_t, int32_t>>& ioCache)
{
    const MappingSet* sourceSet = nullptr;
    ParamId source = kNoParamId;
    if (FindMappableByName(ioStaging, inDesc.GetMappableParamName(), inSlot, inSlot, source))
        sourceSet = &ioStaging;
    else
        for (uint32_t other = 0; other < kSlotCount && sourceSet == nullptr; ++other)
        {
            if (other == inSlot || (inSlot == 0 && other == 0))
                continue;
            if (FindMappableByName(mMappingSets[other], inDesc.GetMappableParamName(), inSlot, inSlot, source))
                sourceSet = &mMappingSets[other];
        }
    if (sourceSet == nullptr)
        return;
    const MappedParam* mapped = sourceSet->mappableParams.at(source).mMappedParam;
    if (mapped == nullptr)
        return;

    MappingFamily& family = ioStaging.families[mapped->name];
    family.mKind = LookUpFamily(mapped->name, inSlot, ioCache).first;
    const uint64_t flags = inDesc.mMacroMappingFlags;
    if ((flags & MF::kIsMappingAmountParam) != 0)
        family.mAmountIds.push_back(inId);
    else if ((flags & MF::kIsMappingAmountEnvParam) != 0)
        AddEnvelopeParam(family, inId, inDesc);
    else if ((flags & MF::kIsMappingBaseValueParam) != 0)
        family.mBaseValueIds.push_back(inId);
    else if ((flags & MF::kIsMappingTotalValueParam) != 0)
        family.mTotalValueIds.push_back(inId);
    else if ((flags & MF::kIsMappingMinValueParam) != 0)
        family.mMinValueIds.push_back(inId);
    else if ((flags & MF::kIsMappingMaxValueParam) != 0)
        family.mMaxValueIds.push_back(inId);
}

void ParamMappingMgr::CheckFamilies(MappingSet& ioStaging)
{
    for (auto& [name, family] : ioStaging.families)
    {
        if (family.mAmountIds.size() != family.mEnvSteps.size())
            VELMORA_THROW("Inconsistency between macro amount and envelopes size");
        const size_t size = family.mParamIds.size();
        ResizeWithNone(family.mAmountIds, size);
        ResizeWithNone(family.mTargets, size);
        family.mEnvSteps.resize(size);
        ResizeWithNone(family.mBaseValueIds, size);
        ResizeWithNone(family.mTotalValueIds, size);
    }
}

bool ParamMappingMgr::InitializeSlot(uint32_t inSlot, uint32_t inInstrumentKey, std::span<const uint32_t> inInstruments)
{
    const CTiming timing("ParamMappingMgr::InitializeSlot", "timing", CLog::kInfo, true);
    if (inSlot >= kSlotCount)
        return false;
    const uint32_t key = inInstrumentKey == 0 && inSlot == 0 ? kProductInstrumentKey : inInstrumentKey;
    mCurrentSlot = inSlot;
    MappingSet& staging = mMappingSets[kStagingOffset + inSlot];
    staging.families.clear();
    if (key == 0)
    {
        staging.instrument = 0;
        return true;
    }

    bool result = true;
    if (inSlot != 0)
    {
        result = InitMacroParameters(staging, inSlot, key, GetMacroEditedItemCount());
        InitMappableParameters(staging, inSlot, key, mMappedParams);
    }

    const uint32_t walked = inInstruments.empty() ? key : inInstruments.front();
    const ParameterDescriptors& descriptors = InstrumentParamDescArray::GetInstance().Get(walked);
    std::unordered_map<std::string, std::pair<int32_t, int32_t>> cache;
    ForEachDescriptor(descriptors, inSlot,
                      [&](ParamId inId, const ParamDescriptor& inDescriptor)
                      {
                          const uint64_t flags = inDescriptor.mMacroMappingFlags;
                          if ((flags & MF::kIsMappingParam) != 0)
                              AddMappingParam(staging, inSlot, inId, inDescriptor.mName, cache);
                          else if ((flags & kValueParamBits) != 0)
                              AddValueParam(staging, inSlot, inId, inDescriptor, cache);
                      });

    if (inSlot != 0)
    {
        MappingFamily& hardware = staging.families[std::string(kHardwareMappedFamily)];
        const MappingFamily& mainHardware = mMappingSets[0].families[std::string(kHardwareMappedFamily)];
        hardware.mTotalValueIds = mainHardware.mTotalValueIds;
        hardware.mMinValueIds = mainHardware.mMinValueIds;
        hardware.mMaxValueIds = mainHardware.mMaxValueIds;
    }
    CheckFamilies(staging);
    staging.instrument = key;
    return result;
}

} // namespace Velmora::WrapperLib
