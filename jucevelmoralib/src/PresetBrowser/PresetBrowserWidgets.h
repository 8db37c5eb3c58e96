#pragma once

// The widget-factory entries of the preset browser's filter views.

#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// "editablebutton", "simplefilledcomponent", "smartfilledcomponent", "editablesmartfilledcomponent",
// "activefilterscomponent" and "smartsearchbar"; none for any other tag.
std::unique_ptr<DeclarativeUI::SmartComponent> CreatePresetBrowserWidget(const rapidxml::xml_node<>& inNode,
                                                                         std::string_view inTag,
                                                                         const std::string& inName,
                                                                         DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib
