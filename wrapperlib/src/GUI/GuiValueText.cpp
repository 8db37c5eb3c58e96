#include "GUI/GuiValueText.h"

#include "Params/ItemList.h"
#include "Params/ScaledUnit.h"

#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/Numbers.h"

#include <string_view>

namespace Velmora::WrapperLib {

namespace {

// The number a widget's value text starts with, after its blanks ("1200 Hz" is 1200); 0 when the
// text holds none.
float ReadWidgetNumber(const std::string& inText)
{
    std::string_view text(inText);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    size_t length = 0;
    const NumberText<float> read = WholeNumber<float>::Leading(text, length);
    return read ? read.mValue : 0.0f;
}

} // namespace

std::string FormatGuiValueText(const std::vector<std::string>& inItems, float inValue,
                               const std::function<std::string(float)>& inTextOf, const std::string& inUnit)
{
    const std::string withUnit = inUnit.empty() ? std::string() : " " + inUnit;
    if (!inItems.empty())
        return inItems[ItemList::IndexOf(inValue, inItems.size())] + withUnit;
    if (!inTextOf)
        return {};
    const std::string text = inTextOf(inValue);
    if (inUnit.size() < 4)
        return text + withUnit;
    if (const std::optional<ScaledUnit> scaled = ReadCompoundUnit(inUnit))
    {
        const float value = ReadWidgetNumber(text);
        if (scaled->ReachesLarge(value))
            return MappingTools::FormatValueWithPrecision(scaled->ToLarge(value), scaled->mLargeDecimals) + " " +
                   std::string(scaled->mLarge);
        return MappingTools::FormatValueWithPrecision(scaled->ToSmall(value), scaled->mSmallDecimals) + " " +
               std::string(scaled->mSmall);
    }
    return text + " " + inUnit;
}

} // namespace Velmora::WrapperLib
