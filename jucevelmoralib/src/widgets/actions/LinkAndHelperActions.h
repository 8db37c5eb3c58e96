#pragma once

// The builder's entry for the actions that link parameters (linked views, groups, unison and
// polyphony), compute from them (expressions, file paths) and help the editors (sweep selection,
// voice groups, envelope scrolling and zoom).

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
std::unique_ptr<DeclarativeUI::ISmartComponentListener> CreateLinkAndHelperAction(const rapidxml::xml_node<>& inNode,
                                                                                  std::string_view inTag,
                                                                                  const std::string& inTitle,
                                                                                  IPresetManager& ioPresetManager,
                                                                                  DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib
