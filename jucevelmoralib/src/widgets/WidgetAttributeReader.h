#pragma once

// The widgets' name for the attribute reader, and what widgets share about clicks.

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/xml_tools.h"
#include <juce_graphics/juce_graphics.h>

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

using WidgetAttributeReader = AttributeReader;

// The component's alpha hit test, read and written through its attribute map (the component keeps
// the flag and threshold to itself).
bool IsAlphaHitTested(const DeclarativeUI::SmartComponent& inComponent);
void SetAlphaHitTested(DeclarativeUI::SmartComponent& ioComponent, bool inOn);
float AlphaHitTestThreshold(const DeclarativeUI::SmartComponent& inComponent);
// For a component that takes no clicks itself: whether it lets its children take them and a visible
// child (the last first) takes this point.
bool AChildTakesTheClick(juce::Component& inComponent, int inX, int inY);

} // namespace Velmora::JuceVelmoraLib
