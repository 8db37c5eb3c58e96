#pragma once

// "paramtext": the current value of one parameter as text, following every change of it.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

// A data parameter's block as text, up to its first zero (a block without one is read to its end).
std::string DataParamText(const DeclarativeUI::IParameterController& inController);

class ParamTextDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    ParamTextDisplay(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                     uint32_t inParamId);

    static std::unique_ptr<ParamTextDisplay> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);

    void OnParamChanged(uint32_t inParamId) override { UpdateViewFromModel(inParamId); }
    // The element's text attributes (font, colour, justification) are read after the creation and
    // start the text part empty: the value is shown again once they are.
    void InitAfterBuild() override { UpdateViewFromModel(0); }
    // The id is not looked at: the main parameter gives the text.
    void UpdateViewFromModel(uint32_t inParamId);
};

} // namespace Velmora::JuceVelmoraLib
