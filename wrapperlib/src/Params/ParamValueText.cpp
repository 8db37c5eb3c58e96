#include "Params/ParamValueText.h"

#include "basictools/mapping/MappingDisplay.h"

namespace Velmora::WrapperLib {

std::string FormatParamValueText(const ParamDescriptor& inDescriptor, const ParamValue& inValue, bool inWithUnit)
{
    const float value = inValue.GetFloat();
    std::string text;
    if (const size_t count = inDescriptor.GetItemCount(); count > 0)
        text = inDescriptor.mItemList->mTexts[ItemList::IndexOf(value, count)];
    else
        text = MappingTools::FormatValueWithPrecision(MappingTools::ToMapped(inDescriptor.mMapping, value),
                                                      inDescriptor.mMapping.GetPrecision());
    if (inWithUnit && !inDescriptor.mUnit.empty())
        text.append(" ").append(inDescriptor.mUnit);
    return text;
}

} // namespace Velmora::WrapperLib
