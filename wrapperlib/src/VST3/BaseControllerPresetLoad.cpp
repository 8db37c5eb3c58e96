// The controller's side of a preset load: the exchange of a slot's live and loading tables and the
// engine steps (PresetLoadSteps); the re-announcement of a slot's values afterwards is SlotRefreshes'.

#include "VST3/BaseController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/FlagScope.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace Velmora::WrapperLib {

const JuceVelmoraLib::PresetLoadState* BaseController::GetPresetLoadState() const
{
    auto* manager = dynamic_cast<JuceVelmoraLib::PresetManager*>(mPresetManager);
    return manager != nullptr ? &manager->GetLoadState() : nullptr;
}

void BaseController::SwapLoadedSlotTables(uint32_t inSlot)
{
    if (inSlot >= mSlotNb)
        return;
    SwapSlotTables(inSlot, true);
}

void BaseController::SwapSlotTables(uint32_t inSlot, bool inCommit)
{
    mLoadSteps.SwapSlotTables(inSlot, inCommit);
}

void BaseController::RefreshPendingSlots(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback)
{
    mSlotRefreshes.RefreshPending(inSlot, inSource, inCallback);
}

void BaseController::SetPresetLoadingParam(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback)
{
    mSlotRefreshes.Refresh(inSlot, inSource, inCallback);
}

void BaseController::ReloadSlotMidiSettings(uint32_t inSlot)
{
    mSlotRefreshes.ReloadMidiSettings(inSlot, mHostRestore.IsApplyingRecord());
}

// --- Engines during a load -----------------------------------------------------------------------

void BaseController::PrepareEnginesForLoad(uint32_t inSlot)
{
    mLoadSteps.PrepareEnginesForLoad(inSlot);
}

void BaseController::SetPresetLoadingFlag(bool inLoading)
{
    mPresetLoading = inLoading;
}

uint32_t BaseController::WaitEndOfEngineSwap(const std::array<uint32_t, 3>& inInstruments, int32_t inTableSet)
{
    return mLoadSteps.WaitEndOfEngineSwap(inInstruments, inTableSet);
}

uint32_t BaseController::WaitEndOfSlotEngineSwap(uint32_t inSlot, uint32_t inInstrumentId, int32_t inTableSet)
{
    return mLoadSteps.WaitEndOfSlotEngineSwap(inSlot, inInstrumentId, inTableSet);
}

void BaseController::ReleaseSpareEngines()
{
    mLoadSteps.ReleaseSpareEngines();
}

void BaseController::SetSlotProcessingLock(bool inLock, uint32_t inSlot)
{
    mLoadSteps.SetSlotProcessingLock(inLock, inSlot);
}

bool BaseController::ApplyPresetToEngines(uint32_t inSlot)
{
    return mLoadSteps.ApplyPresetToEngines(inSlot);
}

} // namespace Velmora::WrapperLib
