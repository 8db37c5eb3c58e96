#pragma once

// The widget factory's entry for the button tags.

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
class IViewControlled;
struct SParameterAttribute;

// The button of a button tag ("button", "icon-button", "buttoncontrolled", "icon-buttoncontrolled",
// "circularbutton", "ibutton"); null for any other tag.
std::unique_ptr<SmartComponent> CreateButtonWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                   const std::string& inName,
                                                   JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                   SShared& ioShared);

// Binds each parameter slot's MIDI-learn record to the manager and the widget (nothing without a
// manager) and registers the parameter tooltip.
void AttachParameterSlots(SmartComponent& ioWidget, IViewControlled& ioView,
                          JuceVelmoraLib::IMidiAssignmentManager* inMidiManager, SShared& ioShared,
                          const SParameterAttribute& inParams);

} // namespace Velmora::DeclarativeUI
