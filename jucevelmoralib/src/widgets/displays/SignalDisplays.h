#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

class SShared;

// The level meters, the engine-stream displays and the OpenGL-composited component by their tags;
// null for any other tag.
std::unique_ptr<SmartComponent> CreateSignalDisplayWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                          const std::string& inName, SShared& ioShared);

} // namespace Velmora::DeclarativeUI
