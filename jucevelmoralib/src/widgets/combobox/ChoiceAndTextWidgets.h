#pragma once

// The widget factory's entry for the choice and text tags.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {
class IMidiAssignmentManager;
}

namespace Velmora::DeclarativeUI {

class SShared;

// The widget of "combobox", "textbox" or "codebox"; null for any other tag.
std::unique_ptr<SmartComponent> CreateChoiceOrTextWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                         const std::string& inName,
                                                         JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                         SShared& ioShared);

} // namespace Velmora::DeclarativeUI
