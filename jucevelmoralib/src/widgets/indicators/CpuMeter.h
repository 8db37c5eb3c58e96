#pragma once

// "cpumeter": its parameter's value as a whole percentage; it measures nothing itself.
// Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class CpuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    CpuMeter(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    static std::unique_ptr<CpuMeter> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                            DeclarativeUI::SShared& ioShared);

    void OnParamChanged(uint32_t inParamId) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    int32_t GetShownPercentage() const noexcept { return mShown; }

private:
    int32_t mShown = -1;
};

} // namespace Velmora::JuceVelmoraLib
