#pragma once

// The widget factory's rows of the envelope editors.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI
{

class SShared;

// The editor of an envelope tag ("multisegment", "loopablemultisegment", "adsrenvelope"), or null for another tag.
std::unique_ptr<SmartComponent> CreateEnvelopeEditorWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                           const std::string& inName, SShared& ioShared);

} // namespace Velmora::DeclarativeUI
