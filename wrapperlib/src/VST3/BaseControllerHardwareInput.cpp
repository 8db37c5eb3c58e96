// The hardware controller's input conversions as the controller's face shows them
// (HardwareInputConversions does the work).

#include "VST3/BaseController.h"

namespace Velmora::WrapperLib {

int32_t BaseController::RelativeEncoderStep(ParamId inControl, float inValue)
{
    return mHardwareInput.RelativeEncoderStep(inControl, inValue);
}

void BaseController::IncrementParamFromEncoder(ParamId inId, int32_t inSteps, float inFraction)
{
    mHardwareInput.IncrementParamFromEncoder(inId, inSteps, inFraction);
}

float BaseController::ToggleFromMomentary(std::string_view inController, uint32_t inHostCode, ParamId inId,
                                          float inValue)
{
    return HardwareInputConversions::ToggleFromMomentary(inController, inHostCode, inId, inValue);
}

} // namespace Velmora::WrapperLib
