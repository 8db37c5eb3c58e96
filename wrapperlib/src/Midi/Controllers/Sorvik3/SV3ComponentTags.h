#pragma once

#include "Midi/Controllers/SysexUIBuilder.h"

#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

// The screen description's "sv3_..." tags with their factories.
std::vector<std::pair<std::string_view, SysexUIBuilder::ComponentFactory>> SV3ComponentFactories();

} // namespace Velmora::WrapperLib
