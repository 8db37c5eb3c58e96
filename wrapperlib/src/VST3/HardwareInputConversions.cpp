// What the hardware controller's commands make of their input: relative encoder steps, the
// accelerated encoder, parameter increments and buttons that only send momentary presses.

#include "VST3/HardwareInputConversions.h"

#include "VST3/BaseController.h"

#include "Params/ParamDescriptor.h"
#include "VST3/HostDetection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace Velmora::WrapperLib {

namespace {

// Generic controllers send absolute values even from endless encoders.
constexpr std::array<std::string_view, 3> kGenericControllers = {"Generic MIDI Controller", "Generic 9 Knobs",
                                                                 "Generic 9 Knobs + 9 Faders"};
constexpr std::string_view kAcceleratedController = "PemBrin mkII";
constexpr std::string_view kMomentaryController = "DrovaNex";
// A relative encoder at rest sends 64.
constexpr float kEncoderCentre = 64.0f / 127.0f;
constexpr int32_t kEncoderCentreByte = 64;
// Five detents in one direction make one step.
constexpr int32_t kDetentsPerStep = 5;

int32_t Sign(int32_t inValue)
{
    return (inValue > 0) - (inValue < 0);
}

// Message thread only, for the life of the process.
std::unordered_map<ParamId, float>& LastGenericValues()
{
    static std::unordered_map<ParamId, float> values;
    return values;
}

std::unordered_map<ParamId, bool>& MomentaryToggles()
{
    static std::unordered_map<ParamId, bool> toggles;
    return toggles;
}

} // namespace

HardwareInputConversions::EncoderSteps HardwareInputConversions::DecodeEncoderSteps(ParamId inControl, float inValue)
{
    const std::string controller = mController.GetMidiOutputManager() != nullptr
                                       ? mController.GetMidiOutputManager()->GetCurrentControllerName()
                                       : "";
    if (std::find(kGenericControllers.begin(), kGenericControllers.end(), controller) != kGenericControllers.end())
    {
        auto [last, first] = LastGenericValues().try_emplace(inControl, inValue);
        const float previous = first ? inValue : last->second;
        last->second = inValue;
        if (inValue != previous)
            return {inValue > previous ? 1 : -1, 0.0f};
        return {inValue > 0.5f ? 1 : -1, 0.0f};
    }
    if (inValue == kEncoderCentre || inValue == 0.0f)
        return {};
    mController.SetParamValue(ChangeSource::kController, inControl, ParamValue(kEncoderCentre));
    const int32_t steps = AccelerateStep(static_cast<int32_t>(std::lround(inValue * 127.0f)) - kEncoderCentreByte);
    const float fraction =
        steps == 0 ? static_cast<float>(mAcceleratedDetents) / static_cast<float>(kDetentsPerStep) : 0.0f;
    return {steps, fraction};
}

int32_t HardwareInputConversions::AccelerateStep(int32_t inStep)
{
    const int32_t sign = Sign(inStep);
    const std::string controller = mController.GetMidiOutputManager() != nullptr
                                       ? mController.GetMidiOutputManager()->GetCurrentControllerName()
                                       : "";
    if (controller != kAcceleratedController)
        return sign;
    if (Sign(mAcceleratedDetents) != sign)
        mAcceleratedDetents = 0;
    mAcceleratedDetents += sign;
    if (std::abs(mAcceleratedDetents) < kDetentsPerStep)
        return 0;
    mAcceleratedDetents = 0;
    return sign;
}

void HardwareInputConversions::IncrementParamFromController(ParamId inId, int32_t inSteps, float inFraction)
{
    float step = (static_cast<float>(inSteps) + inFraction) / 127.0f;
    float current = mController.GetParamValue(inId);
    if (const size_t items = mController.GetParamDescriptor(inId).GetItemCount(); items > 0 && step != 0.0f)
    {
        const float item = 1.0f / static_cast<float>(items);
        if (std::abs(step) < item)
            step = std::copysign(item, step);
        // The last item's value 1 counts from the item's middle: one item below 1 is still the last
        // item, so a step down from the top would not move.
        if (current >= 1.0f)
            current = 1.0f - 0.5f * item;
    }
    const float next = std::clamp(current + step, 0.0f, 1.0f);
    mController.SetParamValue(ChangeSource::kController, inId, ParamValue(next));
}

float HardwareInputConversions::DecodeButtonValue(std::string_view inController, uint32_t inHostCode, ParamId inId,
                                                  float inValue)
{
    if (inController != kMomentaryController || inHostCode != kHostBitwig)
        return inValue;
    bool& toggle = MomentaryToggles()[inId];
    if (inValue > 0.0f)
        toggle = !toggle;
    return toggle ? 1.0f : 0.0f;
}

} // namespace Velmora::WrapperLib
