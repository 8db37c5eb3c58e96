#pragma once

#include "Params/ParameterDescriptors.h"

#include <string>

namespace Velmora::WrapperLib::Testing {

// A text listing of every field of a descriptor set, host parameters then internal ones by
// identifier, then the controller bindings. Two reads of one file give the same text in any
// process: nothing depends on addresses or hash order, and floats are written exactly.
std::string DumpDescriptors(const ParameterDescriptors& inDescriptors);

} // namespace Velmora::WrapperLib::Testing
