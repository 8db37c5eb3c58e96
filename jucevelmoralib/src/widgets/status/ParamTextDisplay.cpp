#include "jucevelmoralib/src/widgets/status/ParamTextDisplay.h"

#include "jucevelmoralib/src/declarative/IParameterController.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/PresetValueText.h"

namespace Velmora::JuceVelmoraLib {

std::string DataParamText(const DeclarativeUI::IParameterController& inController)
{
    const auto data = inController.GetDataValue();
    return PresetValueText::TextOfData(data.mData, data.mSize);
}

ParamTextDisplay::ParamTextDisplay(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                   uint32_t inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
}

std::unique_ptr<ParamTextDisplay> ParamTextDisplay::Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    auto display = std::make_unique<ParamTextDisplay>(inName, ioShared.GetParameterControllerGenerator(),
                                                      params.mParamId);
    display->UpdateViewFromModel(params.mParamId);
    return display;
}

void ParamTextDisplay::UpdateViewFromModel(uint32_t /*inParamId*/)
{
    if (GetParamSlots().empty())
        return;
    DeclarativeUI::IParameterController& controller = GetParamController();
    SetText(controller.IsDataParam() ? DataParamText(controller) : controller.GetValueText());
    repaint();
}

} // namespace Velmora::JuceVelmoraLib
