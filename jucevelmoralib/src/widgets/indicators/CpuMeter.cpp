#include "jucevelmoralib/src/widgets/indicators/CpuMeter.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

namespace Velmora::JuceVelmoraLib {

CpuMeter::CpuMeter(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                   uint32_t inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
}

std::unique_ptr<CpuMeter> CpuMeter::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    return std::make_unique<CpuMeter>(inName, ioShared.GetParameterControllerGenerator(), params.mParamId);
}

void CpuMeter::OnParamChanged(uint32_t /*inParamId*/)
{
    if (!HasControllers())
        return;
    const auto percent = static_cast<int32_t>(GetParamController().GetValue() * 100.0f);
    if (percent == mShown)
        return;
    mShown = percent;
    SetText(std::to_string(percent) + "%");
    repaint();
}

void CpuMeter::PaintBackground(juce::Graphics& ioGraphics)
{
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillRect(getLocalBounds());
    PaintStroke(ioGraphics);
    PaintText(ioGraphics);
}

} // namespace Velmora::JuceVelmoraLib
