#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

class SShared;

// The modulation editing widgets of the GUI description: "draggable_modulation_container",
// "source-editor-with-slots", "source-editor-with-matrix", "destination-editor-with-slots",
// "destination-editor-with-matrix", "modulation_drag_source", "modulation_drag_source_display",
// "modulation_drag_dest" and "modulation-drag-target"; null for any other tag.
std::unique_ptr<SmartComponent> CreateModulationWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                       const std::string& inName, SShared& ioShared);

} // namespace Velmora::DeclarativeUI
