#pragma once

#include "Params/ParamDescriptor.h"
#include "Params/ParamValue.h"

#include <string>

namespace Velmora::WrapperLib {

// The text a parameter's value shows. With items: the item at clamp(trunc(v * n), 0, n - 1).
// Otherwise the float (a data value logs and counts as 0) through the descriptor's mapping,
// written with its precision. With inWithUnit and a unit: a blank and the unit follow.
std::string FormatParamValueText(const ParamDescriptor& inDescriptor, const ParamValue& inValue, bool inWithUnit);

} // namespace Velmora::WrapperLib
