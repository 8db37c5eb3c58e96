#pragma once

// The widget factory's rows of the point and curve editors.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI
{

class SShared;

// The widget of a curve-editor tag, or null for another tag. A multi-band EQ reads its own "band"
// children: ioBuildChildren is cleared for it.
std::unique_ptr<SmartComponent> CreateCurveEditorWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                        const std::string& inName, SShared& ioShared,
                                                        bool& ioBuildChildren);

} // namespace Velmora::DeclarativeUI
