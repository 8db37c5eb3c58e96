#pragma once

// The least form of the multi-point envelope editor: a list of parameter positions, one
// (position, value) pair per point followed by the point-count parameter, drawn as the polyline
// of its points. The envelope editors extend it.

#include "jucevelmoralib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <string>

namespace Velmora::JuceVelmoraLib {

class BasicMultiPointEnvelopEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr size_t kMaxPoints = 32;
    // Every position of the list, unbound.
    static constexpr size_t kListSize = 2 * kMaxPoints + 1;

    BasicMultiPointEnvelopEditor(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator);

    void OnParamChanged(uint32_t /*inParamId*/) override { repaint(); }
    void paint(juce::Graphics& ioGraphics) override;
};

} // namespace Velmora::JuceVelmoraLib
