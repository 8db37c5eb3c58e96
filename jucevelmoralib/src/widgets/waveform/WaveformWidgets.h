#pragma once

// The creators of the time axes, the small displays and the sample widgets, by tag.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

class SShared;
class UIBuilder;

// Null for a tag that is not one of them.
std::unique_ptr<SmartComponent> CreateWaveformWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                     const std::string& inName, SShared& ioShared,
                                                     const UIBuilder* inBuilder);

} // namespace Velmora::DeclarativeUI
