#pragma once

// The creators of the parameter displays and pointer editors, by tag: "liveclock", "led",
// "cpumeter", "aboutpanel", "partialselector", "dispersion_panel", "joystick-path" and "cursor".

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

class SShared;

// Null for a tag that is not one of them.
std::unique_ptr<SmartComponent> CreateIndicatorWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                      const std::string& inName, SShared& ioShared);

} // namespace Velmora::DeclarativeUI
