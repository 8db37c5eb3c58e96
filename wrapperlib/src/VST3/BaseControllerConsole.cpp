#include "VST3/BaseController.h"

#include "Remote/RemoteController.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "actions/EngineCache.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

namespace Velmora::WrapperLib {

std::unique_ptr<RemoteController> BaseController::CreateRemoteController()
{
    return std::make_unique<RemoteController>(this, RemoteController::kConsoleName);
}

IPerformanceManager* BaseController::GetConsolePerformanceManager()
{
    return mPerformanceManager.get();
}

void BaseController::CollectMacroParamIds(std::unordered_set<ParamId>& outIds) const
{
    mParamMappingMgr.GetAllMappedParamIds(outIds);
}

bool BaseController::GetMacroTarget(ParamId inSource, size_t inIndex, ParamId& outTarget) const
{
    return mParamMappingMgr.GetMappedParamTarget(inSource, outTarget, static_cast<int64_t>(inIndex));
}

void BaseController::SendMidiToStandaloneHost(const uint8_t* inBytes, size_t inSize)
{
    SendMidiMessage(inBytes, inSize);
}

void BaseController::SetSmoothPresetTransition(bool inOn)
{
    if (!mPlugInsManager)
        return;
    if (!inOn)
    {
        mPlugInsManager->SetTransitionSettings(EngineCache::kNoTransition, false);
        return;
    }
    const EngineCache* cache = mSlotTables.Live()[0].mActions.mEngineCache.get();
    const int32_t kind = cache != nullptr ? cache->GetTransitionKind() : EngineCache::kNoTransition;
    mPlugInsManager->SetTransitionSettings(kind != EngineCache::kNoTransition ? kind : EngineCache::kAutoTransition,
                                           cache != nullptr && cache->GetWaitForAsyncLoad());
}

} // namespace Velmora::WrapperLib
