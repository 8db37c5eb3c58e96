#include "VST3/ControllerStepHost.h"

#include "VST3/BaseController.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataManager.h"

namespace Velmora::WrapperLib {

std::atomic<int32_t>& ControllerStepHost::GetFadeState(uint32_t inSlot) noexcept
{
    return mController.GetSlot(inSlot).fadeState;
}

bool ControllerStepHost::IsSlotAudible(uint32_t inSlot) noexcept
{
    PlugInsManager* engines = mController.GetPlugInsManager();
    if (engines == nullptr || inSlot >= engines->GetSlotCount())
        return false;
    SlotLockWord lock = engines->GetProcessLock(inSlot);
    // A slot held back for another thread's party plays nothing.
    if (lock.IsRequested())
        return false;
    if (!lock.TryTakeOnAudioThread())
        return true;
    const PlugInHandler* handler = engines->GetSlots()[inSlot].mHandler.get();
    const bool audible = handler != nullptr && handler->IsInitialised();
    lock.ReleaseFromAudioThread();
    return audible;
}

bool ControllerStepHost::HasReachedMarker(uint32_t inSlot, uint32_t inMarker) noexcept
{
    const ProcessDataManager* bridge = mController.GetProcessDataManager();
    return bridge == nullptr || bridge->HasReachedMarker(inSlot, inMarker);
}

bool ControllerStepHost::TakeSlot(uint32_t inSlot) noexcept
{
    PlugInsManager* engines = mController.GetPlugInsManager();
    return engines == nullptr || inSlot >= engines->GetSlotCount() ||
           engines->GetProcessLock(inSlot).TryTakeOnAudioThread();
}

void ControllerStepHost::GiveSlot(uint32_t inSlot) noexcept
{
    PlugInsManager* engines = mController.GetPlugInsManager();
    if (engines != nullptr && inSlot < engines->GetSlotCount())
        engines->GetProcessLock(inSlot).ReleaseFromAudioThread();
}

void ControllerStepHost::RunPart(uint32_t inSlot, EngineStepHandOff::SlotPart& ioPart) noexcept
{
    PlugInsManager* engines = mController.GetPlugInsManager();
    // An engine exchanged since the step was written takes none of it: its own binding gives it
    // its values.
    if (ioPart.mUpdate != nullptr && engines != nullptr && inSlot < engines->GetSlotCount() &&
        engines->GetSlots()[inSlot].mHandler.get() == ioPart.mUpdate->mHandler)
        ioPart.mUpdate->Run();
    if (ProcessDataManager* bridge = mController.GetProcessDataManager(); bridge != nullptr && ioPart.mHasValues)
        bridge->ApplySlotValues(inSlot, ioPart.mValues);
}

void ControllerStepHost::ReleaseHold(uint32_t inSlot) noexcept
{
    if (ProcessDataManager* bridge = mController.GetProcessDataManager())
        bridge->ReleaseSlotHold(inSlot);
}

} // namespace Velmora::WrapperLib
