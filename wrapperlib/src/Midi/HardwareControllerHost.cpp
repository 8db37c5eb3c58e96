#include "Midi/HardwareControllerHost.h"

#include <algorithm>
#include <cmath>

namespace Velmora::WrapperLib {

void IHardwareControllerHost::IncrementParamFromController(ParamId inId, int32_t inSteps, float inFraction)
{
    const ParamDescriptor* descriptor = GetDescriptor(inId);
    if (descriptor == nullptr)
        return;
    const float current = GetParamValue(inId);
    const size_t items = descriptor->GetItemCount();
    float value = 0.0f;
    if (items > 1)
    {
        const auto last = static_cast<int64_t>(items - 1);
        const auto index =
            std::clamp(static_cast<int64_t>(std::isfinite(current) ? current * static_cast<float>(items) : 0.0f),
                       int64_t{0}, last);
        value = static_cast<float>(std::clamp(index + int64_t{inSteps}, int64_t{0}, last)) / static_cast<float>(last);
    }
    else
    {
        const float step = (static_cast<float>(inSteps) + (std::isfinite(inFraction) ? inFraction : 0.0f)) / 127.0f;
        value = std::clamp((std::isfinite(current) ? current : 0.0f) + step, 0.0f, 1.0f);
    }
    SetParamValue(inId, ParamValue(value));
}

} // namespace Velmora::WrapperLib
