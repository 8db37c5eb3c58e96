#pragma once

// The builder's entry for the actions that keep and move groups of parameters (panel presets,
// mini presets, A/B states, block copy and selection).

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

// The action of that tag, or null when the tag is not one of them.
std::unique_ptr<DeclarativeUI::ISmartComponentListener> CreatePanelPresetAction(const rapidxml::xml_node<>& inNode,
                                                                                std::string_view inTag,
                                                                                const std::string& inTitle,
                                                                                IPresetManager& ioPresetManager,
                                                                                DeclarativeUI::SShared& ioShared);

// The widget of that tag ("copyicon"), or null.
std::unique_ptr<DeclarativeUI::SmartComponent> CreatePanelPresetWidget(const rapidxml::xml_node<>& inNode,
                                                                       std::string_view inTag, const std::string& inName,
                                                                       DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib
