#pragma once

#include "VST3/EngineStepHandOff.h"

#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

class BaseController;

// What the controller's engine step hand-off works on: the live slot records' fade states, the
// engine host's slots and their process locks, and the bridge's queue holds and shadow tables.
class ControllerStepHost final : public EngineStepHandOff::Host
{
public:
    explicit ControllerStepHost(BaseController& ioController) : mController(ioController) {}

    std::atomic<int32_t>& GetFadeState(uint32_t inSlot) noexcept override;
    bool IsSlotAudible(uint32_t inSlot) noexcept override;
    bool HasReachedMarker(uint32_t inSlot, uint32_t inMarker) noexcept override;
    bool TakeSlot(uint32_t inSlot) noexcept override;
    void GiveSlot(uint32_t inSlot) noexcept override;
    void RunPart(uint32_t inSlot, EngineStepHandOff::SlotPart& ioPart) noexcept override;
    void ReleaseHold(uint32_t inSlot) noexcept override;

private:
    BaseController& mController;
};

} // namespace Velmora::WrapperLib
