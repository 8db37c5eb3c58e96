#pragma once

// The widget factory's rows of the editors that move a few parameters by direct manipulation
// (envelope handles, step sliders, pads, mixers, cells, bars) and of the read-only screens, with
// the small rules they share.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class IMidiAssignmentManager;
class AttributeReader;
using WidgetAttributeReader = AttributeReader;
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::DeclarativeUI {

class SShared;

// The widget of one of these tags, or null for another tag.
std::unique_ptr<SmartComponent> CreateDirectEditorWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                         const std::string& inName,
                                                         JuceVelmoraLib::IMidiAssignmentManager* inMidiManager,
                                                         SShared& ioShared);

} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib::DirectEditing {

// The mouse handlers' first test: a disabled component (or one under a disabled parent) drops the
// event unless it reacts to the mouse while disabled.
inline bool IgnoresMouse(const DeclarativeUI::SmartComponent& inComponent)
{
    return !inComponent.isEnabled() && !inComponent.IsReactingToMouseWhenDisabled();
}

// A normalised value as parameters take it: within 0..1, and 0 for a value that is not a number.
inline float Clamp01(float inValue)
{
    return std::isnan(inValue) ? 0.0f : std::clamp(inValue, 0.0f, 1.0f);
}

// The controller at a position of the view's list; null where the list binds nothing.
DeclarativeUI::IParameterController* ControllerAt(DeclarativeUI::IViewControlled& ioView, size_t inIndex);
// Opens (or closes) the edit gesture of each bound position, in order.
void BeginEdits(DeclarativeUI::IViewControlled& ioView, const std::vector<size_t>& inPositions);
void EndEdits(DeclarativeUI::IViewControlled& ioView, const std::vector<size_t>& inPositions);
// Its value; 0 where the list binds nothing.
float ValueAt(DeclarativeUI::IViewControlled& ioView, size_t inIndex);
// The id at a position of the view's list (all ones past its end).
uint32_t IdAt(const DeclarativeUI::IViewControlled& inView, size_t inIndex);

// Throws "<widget> <name>: needs at least <count> parameters" for a shorter list: the widgets read
// their positions without looking at the length.
void RequireParamCount(const DeclarativeUI::SParameterAttribute& inParams, size_t inCount, std::string_view inWidget,
                       const std::string& inName);

// A drag divisor read with the C conversion ("mouse-precision"): absent, 0 or not a number gives the
// default, as a divisor of 0 would write NaN.
int32_t PrecisionAttribute(const WidgetAttributeReader& inReader, std::string_view inName, int32_t inDefault);

// The component's "tooltip" text.
void SetTooltipText(DeclarativeUI::SmartComponent& ioComponent, const std::string& inText);

} // namespace Velmora::JuceVelmoraLib::DirectEditing
