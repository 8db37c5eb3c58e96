#pragma once

// "led": a round lamp bound to one parameter, two ellipses whose inner one grows opaque with the
// value, or an image whose opacity follows it. Unlit (nothing painted) until the parameter first
// changes. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class Led : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    Led(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    // A missing image throws "Can't find image <path> for Led <name>".
    static std::unique_ptr<Led> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                       DeclarativeUI::SShared& ioShared);

    void OnParamChanged(uint32_t inParamId) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    bool IsLit() const noexcept { return mLit; }

private:
    bool mLit = false;
};

} // namespace Velmora::JuceVelmoraLib
