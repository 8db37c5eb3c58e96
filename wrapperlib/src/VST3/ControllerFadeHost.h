#pragma once

#include "VST3/FadeScheduler.h"

#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

class BaseController;

// What the controller's fade scheduler works on: the slots' fade states, the host's blocks, the
// message listener's wait timer and the controller's engine steps (message thread, except the fade
// states, which the audio thread moves).
class ControllerFadeHost final : public FadeScheduler::Host
{
public:
    explicit ControllerFadeHost(BaseController& ioController) : mController(ioController) {}

    // The slot's fade state; the slot must be one of the controller's.
    std::atomic<int32_t>& GetFadeState(uint32_t inSlot) override;
    bool AreHostBlocksComing() const noexcept override;
    void StartWaitTimer() override;
    void StopWaitTimer() override;
    // The slot's engine step: its processing lock, the application of its values, the release.
    void RunWaitingStep(uint32_t inSlot) override;

private:
    BaseController& mController;
};

// A restore's hold of the fades its steps ask for, for the scope's life (holds nest; the outermost
// release asks for the fades that waited).
class RestoreFadeHold
{
public:
    explicit RestoreFadeHold(BaseController& ioController);
    ~RestoreFadeHold();
    RestoreFadeHold(const RestoreFadeHold&) = delete;
    RestoreFadeHold& operator=(const RestoreFadeHold&) = delete;

private:
    BaseController& mController;
};

} // namespace Velmora::WrapperLib
