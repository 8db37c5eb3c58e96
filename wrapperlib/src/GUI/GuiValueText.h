#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

// A widget's value label. With items: the item of the value (and the unit). Otherwise the widget's
// text for the value, converted by the unit: "s-ms" / "ms-s" switch between seconds and
// milliseconds, "Hz-kHz" between hertz and kilohertz, each optionally followed by "-prec-A" or
// "-prec-A-B" (one digit each: the decimals of the larger and of the smaller unit); any other unit
// is appended after a blank. Without items and without a text function: "".
std::string FormatGuiValueText(const std::vector<std::string>& inItems, float inValue,
                               const std::function<std::string(float)>& inTextOf, const std::string& inUnit);

} // namespace Velmora::WrapperLib
