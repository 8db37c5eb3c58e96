#include "VST3/ControllerFadeHost.h"

#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"

namespace Velmora::WrapperLib {

std::atomic<int32_t>& ControllerFadeHost::GetFadeState(uint32_t inSlot)
{
    return mController.GetSlot(inSlot).fadeState;
}

bool ControllerFadeHost::AreHostBlocksComing() const noexcept
{
    return mController.AreHostBlocksComing();
}

void ControllerFadeHost::StartWaitTimer()
{
    mController.GetMessageListener().StartTimer(BaseControllerMessageListener::kFadedApplyTimer);
}

void ControllerFadeHost::StopWaitTimer()
{
    mController.GetMessageListener().StopTimer(BaseControllerMessageListener::kFadedApplyTimer);
}

void ControllerFadeHost::RunWaitingStep(uint32_t inSlot)
{
    mController.SetSlotProcessingLock(true, inSlot);
    mController.ApplyPresetToEngines(inSlot);
    mController.SetSlotProcessingLock(false, inSlot);
}

RestoreFadeHold::RestoreFadeHold(BaseController& ioController) : mController(ioController)
{
    mController.HoldRestoreFades(true);
}

RestoreFadeHold::~RestoreFadeHold()
{
    mController.HoldRestoreFades(false);
}

} // namespace Velmora::WrapperLib
