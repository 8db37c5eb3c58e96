#include "Params/ParamValueText.h"

#include "basictools/mapping/MappingDisplay.h"

namespace Velmora::WrapperLib {

namespace {

size_t ItemIndexOf(float inValue, size_t inCount) noexcept
{
    const float position = inValue * static_cast<float>(inCount);
    // NaN and negative values give the first item; no float reaches the integer conversion out of range.
    if (!(position >= 1.0f))
        return 0;
    if (position >= static_cast<float>(inCount))
        return inCount - 1;
    return static_cast<size_t>(position);
}

} // namespace

std::string FormatParamValueText(const ParamDescriptor& inDescriptor, const ParamValue& inValue, bool inWithUnit)
{
    const float value = inValue.GetFloat();
    std::string text;
    if (const size_t count = inDescriptor.GetItemCount(); count > 0)
        text = inDescriptor.mItemList->mTexts[ItemIndexOf(value, count)];
    else
        text = MappingTools::FormatValueWithPrecision(MappingTools::ToMapped(inDescriptor.mMapping, value),
                                                      inDescriptor.mMapping.GetPrecision());
    if (inWithUnit && !inDescriptor.mUnit.empty())
        text.append(" ").append(inDescriptor.mUnit);
    return text;
}

} // namespace Velmora::WrapperLib
