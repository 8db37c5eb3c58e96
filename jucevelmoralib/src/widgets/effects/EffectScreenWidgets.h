#pragma once

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;

// The builder's creators for the effect screens, the cable jacks and the selectors: "lfoscreen", "grainshapescreen",
// "trancegateshapescreen", "effect-pedals", "modulemanager", "stomps", "stomp-cable", the "filterscreen_*" screens;
// null for any other tag.
std::unique_ptr<SmartComponent> CreateEffectScreenWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                         const std::string& inName, SShared& ioShared);

// Every parameter a node's "param" declarations name, the "param" attribute's first.
std::vector<uint32_t> DeclaredParamIds(const SParameterAttribute& inParams);

// The controller of one of the view's parameters, or null when it has no slot for it.
IParameterController* ControllerOf(IViewControlled& ioView, uint32_t inParamId);
// The parameter's item index as the patch screens count it (value times count, truncated and
// clamped); 0 without a controller.
int ItemIndexOf(IViewControlled& ioView, uint32_t inParamId);

// Every SmartComponent child, in child order.
std::vector<SmartComponent*> SmartChildrenOf(juce::Component& inParent);

} // namespace Velmora::DeclarativeUI
