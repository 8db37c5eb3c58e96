// The hardware controller's input conversions as the controller's face shows them
// (HardwareInputConversions does the work).

#include "VST3/BaseController.h"

#include "Midi/OutputMidiManager.h"

namespace Velmora::WrapperLib {

HardwareInputConversions::EncoderSteps BaseController::DecodeEncoderSteps(ParamId inControl, float inValue)
{
    return mHardwareInput.DecodeEncoderSteps(inControl, inValue);
}

void BaseController::IncrementParamFromController(ParamId inId, int32_t inSteps, float inFraction)
{
    mHardwareInput.IncrementParamFromController(inId, inSteps, inFraction);
}

float BaseController::DecodeButtonValue(const OutputMidiManager* inOutput, ParamId inId, float inValue) const
{
    const std::string controller = inOutput != nullptr ? inOutput->GetCurrentControllerName() : std::string();
    return HardwareInputConversions::DecodeButtonValue(controller, static_cast<uint32_t>(GetHostFamily()), inId,
                                                       inValue);
}

} // namespace Velmora::WrapperLib
