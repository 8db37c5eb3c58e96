#pragma once

#include "Params/ParamDescriptor.h"
#include "Params/ParamValue.h"

#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

// The text a parameter's value shows. With items: the item at clamp(trunc(v * n), 0, n - 1).
// Otherwise the float (a data value logs and counts as 0) through the descriptor's mapping,
// written with its precision. With inWithUnit and a unit: a blank and the unit follow.
std::string FormatParamValueText(const ParamDescriptor& inDescriptor, const ParamValue& inValue, bool inWithUnit);

// A stored value as the preset comparison writes it: with items, the item of the list the
// instrument version inVersion used (the last versioned list from a version at or below it, the
// first list for an older version, the current list without a version or with one that does not
// read as a version); otherwise the value through that version's mapping, written as a standard
// output stream writes a float (six significant digits), without unit.
std::string FormatStoredValueText(const ParamDescriptor& inDescriptor, float inValue, std::string_view inVersion);

} // namespace Velmora::WrapperLib
