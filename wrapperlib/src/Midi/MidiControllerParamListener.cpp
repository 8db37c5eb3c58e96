#include "Midi/MidiControllerParamListener.h"

#include "Midi/HardwareControllerHost.h"

#include "basictools/mapping/MappingDisplay.h"

#include <algorithm>
#include <cmath>

namespace Velmora::WrapperLib {

std::string IMidiControllerParamListener::FormatValueText(ParamId inId, const ParamValue& inValue,
                                                          bool inWithUnit) const
{
    const ParamDescriptor* descriptor = mHost.GetDescriptor(inId);
    if (descriptor == nullptr)
        return {};
    float value = inValue.GetFloat();
    if (!std::isfinite(value))
        value = 0.0f;
    std::string text;
    if (const size_t items = descriptor->GetItemCount(); items > 0)
    {
        const auto index = std::clamp(static_cast<int64_t>(value * static_cast<float>(items)), int64_t{0},
                                      static_cast<int64_t>(items) - 1);
        text = descriptor->mItemList->mTexts[static_cast<size_t>(index)];
    }
    else
        text = MappingTools::FormatValueWithPrecision(MappingTools::ToMapped(descriptor->mMapping, value),
                                                      descriptor->mMapping.GetPrecision());
    if (inWithUnit && !descriptor->mUnit.empty())
        text += " " + descriptor->mUnit.Get();
    return text;
}

} // namespace Velmora::WrapperLib
