#pragma once

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

class SShared;
class SmartComponent;

// The widget factory's rows of the piano rolls and their companions; null for any other tag.
std::unique_ptr<SmartComponent> CreatePianoRollWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                      const std::string& inName, SShared& ioShared);

} // namespace Velmora::DeclarativeUI
