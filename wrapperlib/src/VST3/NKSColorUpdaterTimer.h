#pragma once

#include "VST3/BaseController.h"

#include <juce_events/juce_events.h>

namespace Velmora::WrapperLib {

// One shot, 500 ms after an editor was created: the NKS host learns the key colours of every slot.
class BaseController::NKSColorUpdaterTimer final : public juce::Timer
{
public:
    static constexpr int kPeriodMs = 500;

    explicit NKSColorUpdaterTimer(BaseController& ioController) : mController(ioController) {}
    void timerCallback() override;

private:
    BaseController& mController;
};

} // namespace Velmora::WrapperLib
