// What the editor's parameter selectors and macro panel ask of the manager.

#include "Macros/ParamMappingMgr.h"

#include "Params/IActionController.h"
#include "Params/ParamInterface.h"
#include "Params/ParamValue.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cstring>

namespace Velmora::WrapperLib {

std::optional<ParamId> ParamMappingMgr::FindSlot0Param(std::string_view inName) const
{
    return FindParamInSlot(inName, InstrumentOfSlot(0), 0);
}

void ParamMappingMgr::RecordParamSelector(std::string_view inParamName, IMappedSelector* inSelector)
{
    const std::optional<ParamId> id = FindSlot0Param(inParamName);
    if (!id)
    {
        VLOG("parameters", CLog::kError,
             "ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: ", inParamName);
        return;
    }
    auto& selectors = mMappingSets[0].mappedSelectors;
    if (const auto found = selectors.find(*id); found != selectors.end())
        found->second.push_back(inSelector);
}

void ParamMappingMgr::ForgetParamSelector(std::string_view inParamName, IMappedSelector* inSelector)
{
    const std::optional<ParamId> id = FindSlot0Param(inParamName);
    if (!id)
        VLOG("parameters", CLog::kError,
             "ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: ", inParamName);
    // Every set may hold it: a slot's sets are swapped and rebuilt under the selectors.
    for (MappingSet& set : mMappingSets)
        for (auto& [param, selectors] : set.mappedSelectors)
            std::erase(selectors, inSelector);
}

void ParamMappingMgr::PublishMacroAssigned(ParamId inId, int32_t inFlag)
{
    const std::optional<ParamId> param = mController.GetReservedParamId(
        IBaseController::ReservedFamily::kReservedInternal, ReservedInternal::kMacroAssignedParamIdChanged, 0);
    if (!param)
        return;
    const int32_t fields[2] = {static_cast<int32_t>(inId), inFlag};
    mParams.SetParamValue(ChangeSource::kController, *param, ParamValue(fields, sizeof(fields)));
}

void ParamMappingMgr::PublishMidiLearnTarget(ParamId inId)
{
    const std::optional<ParamId> param =
        mController.GetReservedParamId(IBaseController::ReservedFamily::kMandatoryInternal,
                                       MandatoryInternal::kCurrentParamIdSelectedForMidiCCAssignment, 0);
    if (param)
        mParams.SetParamValue(ChangeSource::kController, *param,
                              ParamValue(inId == kNoParamId ? -1.0f : static_cast<float>(inId)));
}

bool ParamMappingMgr::IsMidiAssignValueOn() const
{
    const std::optional<ParamId> param = FindReserved(Reserved::kMidiAssign);
    return param && ReadFloat(*param) > 0.0f;
}

bool ParamMappingMgr::HoldsAnyDestination(const MappingFamily& inFamily) const
{
    return std::any_of(inFamily.mParamIds.begin(), inFamily.mParamIds.end(),
                       [this](ParamId inId) { return ReadTarget(inId) != -1; });
}

ParamId ParamMappingMgr::ReadPublishedAssignTarget() const
{
    const std::optional<ParamId> param = FindReserved(Reserved::kCurrentMapAssignTarget);
    if (!param)
        return kNoParamId;
    const float value = ReadFloat(*param);
    return value < 0.0f ? kNoParamId : static_cast<ParamId>(value);
}

void ParamMappingMgr::MarkPresetModified()
{
    if (mPresetManager != nullptr)
        mPresetManager->MarkCurrentPresetModified(-1, 0, -1);
}

bool ParamMappingMgr::SetMappedParameterModelAndNotify(ParamId inSource, ParamId inTarget, int64_t inIndex)
{
    const bool changed = SetMappedParameterModel(inSource, inTarget, inIndex);
    MarkPresetModified();
    return changed;
}

} // namespace Velmora::WrapperLib
