#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

class SShared;

// The widgets that live beside the sliders: "scales", "glanimatedimage" and
// "trance-gate-sequencer-editor"; null for any other tag.
std::unique_ptr<SmartComponent> CreateSliderSideWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                       const std::string& inName, SShared& ioShared);

} // namespace Velmora::DeclarativeUI
