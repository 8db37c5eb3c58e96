#pragma once

// The widget factory's entry for the legacy slider tags and the joystick.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;

// The widget of "knob", "fader", "double_knob", "double_fader", "hoverable_knob" or "joystick"; null
// for any other tag.
std::unique_ptr<DeclarativeUI::SmartComponent> CreateLegacySliderWidget(const rapidxml::xml_node<>& inNode,
                                                                        std::string_view inTag,
                                                                        const std::string& inName,
                                                                        IMidiAssignmentManager* inMidiManager,
                                                                        DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib
