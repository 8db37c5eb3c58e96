#pragma once

// The widget-factory entries of the preset browser's filter views.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

// "editablebutton", "simplefilledcomponent", "smartfilledcomponent", "editablesmartfilledcomponent",
// "smartfilledicon", "smartfilledtypes", "smartfilledwithimage",
// "activefilterscomponent", "smartsearchbar", "smartsearchbarpresetbrowser", "search-result-dialog",
// "presetbrowser", "presetbrowserresultlist", "browsercombobox" and "preset-viewer" (these six need the
// preset manager's browser controller),
// "presetbrowserresultlistheader" and "droppresetcomponent"; none for any other tag.
std::unique_ptr<DeclarativeUI::SmartComponent> CreatePresetBrowserWidget(const rapidxml::xml_node<>& inNode,
                                                                         std::string_view inTag,
                                                                         const std::string& inName,
                                                                         IPresetManager& ioManager,
                                                                         DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib
