#pragma once

// A busy indicator turning 125.66370614359172 / (period x 1000) radians per timer tick; the speed is
// what a copy (a dynamic list's row) takes over.

#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <string>

namespace Velmora::JuceVelmoraLib {

class Spinner : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    static constexpr double kTurnConstant = 125.66370614359172;
    static constexpr int kTickMs = 16;

    Spinner(const std::string& inName, double inPeriodSeconds);
    ~Spinner() override;

    // Radians per tick.
    double GetSpeed() const noexcept { return mSpeed; }
    double GetAngle() const noexcept { return mAngle; }
    void timerCallback() override;
    void visibilityChanged() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

private:
    double mSpeed;
    double mAngle = 0.0;
};

} // namespace Velmora::JuceVelmoraLib
