#pragma once

// The widget factory's rows of the sample browsers and their lists.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

class SShared;

// "samplebrowser", "newsamplebrowser", "samplebanklist", "newsamplebanklist", "samplelist",
// "newsamplelist" and "samplefolderexplorer"; null for any other tag.
std::unique_ptr<SmartComponent> CreateSampleBrowserWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                          const std::string& inName, SShared& ioShared);

} // namespace Velmora::DeclarativeUI
