#pragma once

// The widget factory's entry for the tags of the drop target, the modulable and confirmation
// buttons, the Sound Design Tips widgets, the copy-block button and the mini file browser.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {
class IMidiAssignmentManager;
class IPresetManager;
}

namespace Velmora::DeclarativeUI {

class SShared;

// Null for any other tag. ioBuildChildren turns false for a widget that reads its children itself.
std::unique_ptr<SmartComponent> CreateTipsAndFilesWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                         const std::string& inName,
                                                         JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                         JuceVelmoraLib::IPresetManager& inPresetManager,
                                                         SShared& ioShared, bool& ioBuildChildren);

} // namespace Velmora::DeclarativeUI
