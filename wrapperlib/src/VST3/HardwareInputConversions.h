#pragma once

#include "Params/ParamId.h"

#include <cstdint>
#include <string_view>

namespace Velmora::WrapperLib {

class BaseController;

// What a hardware controller's commands make of their input (message thread): relative encoder
// steps, the accelerated encoder, parameter increments and buttons that only send momentary
// presses. It works on the controller's public face and keeps the accelerated encoder's detents.
class HardwareInputConversions
{
public:
    // A relative encoder's move: whole steps, and the part of a step the accelerated encoder holds
    // (its detents so far, a fifth each, signed; 0 for every other controller and once a step is whole).
    struct EncoderSteps
    {
        int32_t mSteps = 0;
        float mFraction = 0.0f;
    };

    explicit HardwareInputConversions(BaseController& ioController) : mController(ioController) {}
    HardwareInputConversions(const HardwareInputConversions&) = delete;
    HardwareInputConversions& operator=(const HardwareInputConversions&) = delete;

    // A relative encoder's value: generic controllers step by the direction from the last value,
    // others around 64/127 (the control is re-centred, and the step accelerated).
    EncoderSteps DecodeEncoderSteps(ParamId inControl, float inValue);
    // The step's sign; the "PemBrin mkII" gives one step for five detents in one direction.
    int32_t AccelerateStep(int32_t inStep);
    // Moves the parameter by (steps + fraction) / 127, at least one item, clamped to 0..1.
    void IncrementParamFromController(ParamId inId, int32_t inSteps, float inFraction);
    // The "DrovaNex" buttons in host code 10 (GetHostName) are momentary: a press flips the
    // parameter's toggle, which is returned (0 or 1); other controllers and hosts keep the value.
    static float DecodeButtonValue(std::string_view inController, uint32_t inHostCode, ParamId inId, float inValue);

private:
    BaseController& mController;
    // Detents of the accelerated encoder in the current direction.
    int32_t mAcceleratedDetents = 0;
};

} // namespace Velmora::WrapperLib
