#include "jucevelmoralib/src/widgets/status/Spinner.h"

#include <cmath>

namespace Velmora::JuceVelmoraLib {

Spinner::Spinner(const std::string& inName, double inPeriodSeconds)
    : SmartComponent(inName), mSpeed(inPeriodSeconds > 0.0 ? kTurnConstant / (inPeriodSeconds * 1000.0) : 0.0)
{
}

Spinner::~Spinner()
{
    stopTimer();
}

void Spinner::timerCallback()
{
    mAngle = std::fmod(mAngle + mSpeed, juce::MathConstants<double>::twoPi);
    repaint();
}

void Spinner::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isVisible() && mSpeed > 0.0)
        startTimer(kTickMs);
    else
        stopTimer();
}

void Spinner::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const auto area = getLocalBounds().toFloat().reduced(1.0f);
    const float radius = std::min(area.getWidth(), area.getHeight()) * 0.5f;
    juce::Path arc;
    arc.addCentredArc(area.getCentreX(), area.getCentreY(), radius, radius, static_cast<float>(mAngle), 0.0f,
                      juce::MathConstants<float>::pi * 1.5f, true);
    ioGraphics.setColour(GetForeground().GetColour());
    ioGraphics.strokePath(arc, juce::PathStrokeType(std::max(1.0f, radius * 0.2f)));
}

} // namespace Velmora::JuceVelmoraLib
