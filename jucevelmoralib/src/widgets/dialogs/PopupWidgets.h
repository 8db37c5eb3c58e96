#pragma once

// The widget factory's entry for what opens above the panels: top-level components and windows,
// the popups, the dialogs and the status bars. Null for another tag.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

class SShared;

std::unique_ptr<SmartComponent> CreatePopupWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                  const std::string& inName, SShared& ioShared);

} // namespace Velmora::DeclarativeUI
