#pragma once

// The widget factory's rows for one instrument's older widgets: its secondary slots keep the
// velocity-curve editor and the four-band equaliser they were designed with.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI
{

class SShared;

// The older widget for the tag, or null when the tag, the slot or the instrument has none. The curve
// browser exists only in the older set and is built for any slot.
std::unique_ptr<SmartComponent> CreateLegacyInstrumentWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                             const std::string& inName, SShared& ioShared,
                                                             std::string_view inInstrumentName);

} // namespace Velmora::DeclarativeUI
