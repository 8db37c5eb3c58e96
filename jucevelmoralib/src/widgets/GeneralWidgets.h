#pragma once

// The builder's factory rows of the general widgets: undo views, draggable slots, window resizers,
// shaped components and rich text.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {
class SShared;
class UIBuilder;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;
class IPresetManager;

// Null for a tag of no general widget.
std::unique_ptr<DeclarativeUI::SmartComponent> CreateGeneralWidget(const rapidxml::xml_node<>& inNode,
                                                                   std::string_view inTag, const std::string& inName,
                                                                   IPresetManager& inPresetManager,
                                                                   IMidiAssignmentManager* inMidiManager,
                                                                   DeclarativeUI::UIBuilder& ioBuilder,
                                                                   DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib
