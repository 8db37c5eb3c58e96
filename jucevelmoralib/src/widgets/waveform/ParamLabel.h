#pragma once

// "param-label": one parameter's value rescaled to an integer range and followed by a unit.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class ParamLabel : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    ParamLabel(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId,
               std::string inUnit, int32_t inMinValue, int32_t inMaxValue);

    static std::unique_ptr<ParamLabel> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared);

    // The text once more: the common attributes read after creation replace the text part.
    void InitAfterBuild() override { OnParamChanged(kNoParamId); }
    // The id is not looked at: the label always shows its one parameter.
    void OnParamChanged(uint32_t inParamId) override;
    static std::string TextFor(float inValue, int32_t inMinValue, int32_t inMaxValue, const std::string& inUnit);

private:
    uint32_t mParamId;
    std::string mUnit;
    int32_t mMinValue;
    int32_t mMaxValue;
};

} // namespace Velmora::JuceVelmoraLib
