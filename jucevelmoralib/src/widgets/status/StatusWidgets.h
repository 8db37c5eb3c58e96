#pragma once

// The widget factory's rows for the status line, the progress bars, the lists, the flex and
// zoomable containers and the small views.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {
class SShared;
class UIBuilder;

// Null for a tag that is not one of these. The builder, when given, is the one the scale corner
// switches resolutions with.
std::unique_ptr<SmartComponent> CreateStatusWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                   const std::string& inName, SShared& ioShared,
                                                   UIBuilder* inBuilder = nullptr);

} // namespace Velmora::DeclarativeUI
