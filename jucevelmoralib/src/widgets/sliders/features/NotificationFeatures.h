#pragma once

// Two features that drive a second parameter of the slider from the gesture, not from the value.

#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"

#include <string>

namespace Velmora::DeclarativeUI {

// Copies the edited value into the parameter titled "secondary" once, at the release; a
// double-click gives it the edited parameter's default.
class WithNotifyOnMouseUp : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap&) {}
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId);

    int32_t mParamIndex = 0;
};

// Holds the parameter titled "mouse-down-param" at 1 while the button is down on the slider.
class WithMouseDownParam : public SliderFeature
{
public:
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap&) {}
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId);

    int32_t mParamIndex = 0;
};

} // namespace Velmora::DeclarativeUI
