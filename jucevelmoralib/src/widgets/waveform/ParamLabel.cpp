#include "jucevelmoralib/src/widgets/waveform/ParamLabel.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/xml_tools.h"

#include <cstdlib>

namespace Velmora::JuceVelmoraLib {

ParamLabel::ParamLabel(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       uint32_t inParamId, std::string inUnit, int32_t inMinValue, int32_t inMaxValue)
    : SmartComponent(inName),
      IViewControlled(inGenerator, {inParamId}, this),
      mParamId(inParamId),
      mUnit(std::move(inUnit)),
      mMinValue(inMinValue),
      mMaxValue(inMaxValue)
{
    ParamLabel::OnParamChanged(kNoParamId);
}

std::unique_ptr<ParamLabel> ParamLabel::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                               DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params =
        DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const WidgetAttributeReader reader(inNode, ioShared);
    const std::string unit = reader.Text("unit");
    // Both bounds are required, as written: plain decimal integers as atoi reads them.
    const int32_t minimum =
        xml_tools::AttributeAto<int32_t>(XMLUtils::RequireAttribute("min-val", &inNode, reader.GetStyle()));
    const int32_t maximum =
        xml_tools::AttributeAto<int32_t>(XMLUtils::RequireAttribute("max-val", &inNode, reader.GetStyle()));
    auto label = std::make_unique<ParamLabel>(inName, ioShared.GetParameterControllerGenerator(), params.mParamId, unit,
                                              minimum, maximum);
    DeclarativeUI::RegisterParamTooltip(label.get(), label.get(), ioShared.mParamTooltipListener, params);
    return label;
}

std::string ParamLabel::TextFor(float inValue, int32_t inMinValue, int32_t inMaxValue, const std::string& inUnit)
{
    const float scaled = inValue * static_cast<float>(inMaxValue - inMinValue) + static_cast<float>(inMinValue);
    return std::to_string(static_cast<int32_t>(scaled)) + " " + inUnit;
}

void ParamLabel::OnParamChanged(uint32_t /*inParamId*/)
{
    if (mParamId == kNoParamId || GetParamIdxFromId(mParamId) < 0)
        return;
    SetText(TextFor(GetParamController(mParamId).GetValue(), mMinValue, mMaxValue, mUnit));
    repaint();
}

} // namespace Velmora::JuceVelmoraLib
