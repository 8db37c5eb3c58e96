#pragma once

// A busy indicator: the text of its own look turns about its centre, one full turn per period,
// while it spins and shows. The angle is the text drawable's rotation. The step per 20 ms tick is
// 40 pi / (period x 1000); a copy (a dynamic list's row) takes the step over.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class Spinner : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    static constexpr double kTurnConstant = 125.66370614359172; // 40 pi
    static constexpr int kTickMs = 20;

    // A period of 0 or below gives a spinner that does not turn.
    Spinner(const std::string& inName, double inPeriodSeconds);
    ~Spinner() override;

    // The creator of "spinner"; a period of 0 or below fails the build.
    static std::unique_ptr<Spinner> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared);

    void SetSpinning(bool inOn);
    bool IsSpinning() const noexcept { return mSpinning; }
    // Radians per tick.
    double GetSpeed() const noexcept { return mStepRadians; }
    double GetAngle() const noexcept { return GetTextPart().GetRotation(); }
    void timerCallback() override;
    void visibilityChanged() override;

private:
    bool mSpinning = true;
    float mStepRadians;
};

} // namespace Velmora::JuceVelmoraLib
