#include "jucevelmoralib/src/widgets/indicators/LiveClock.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"
#include "jucevelmoralib/src/widgets/indicators/IndicatorPaint.h"

#include <cmath>

namespace Velmora::JuceVelmoraLib {

LiveClock::LiveClock(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                     uint32_t inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
}

std::unique_ptr<LiveClock> LiveClock::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const uint32_t id = params.mParamIds.empty() ? params.mParamId : params.mParamIds.front();
    return std::make_unique<LiveClock>(inName, ioShared.GetParameterControllerGenerator(), id);
}

void LiveClock::OnParamChanged(uint32_t /*inParamId*/)
{
    if (!HasControllers())
        return;
    mHistory.push_front(GetParamController().GetValue() * kTurn);
    if (mHistory.size() > kMaxHistory)
        mHistory.pop_back();
    // A wrap: the older angles go one turn back so that the trail keeps decreasing.
    if (mHistory.size() >= 2 && !(mHistory[0] >= mHistory[1]))
        for (size_t i = 1; i < mHistory.size(); ++i)
            mHistory[i] -= kTurn;
    repaint();
}

juce::Point<float> LiveClock::PointAt(float inAngle) const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float rx = 0.4f * w;
    const float ry = h / 2.0f - 0.1f * w;
    return {w / 2.0f + rx * std::sin(inAngle), h / 2.0f - ry * std::cos(inAngle)};
}

void LiveClock::PaintBackground(juce::Graphics& ioGraphics)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const juce::Colour face = GetBackground().GetColour();
    const juce::Colour hand = GetForeground().GetColour();
    const juce::PathStrokeType stroke(0.11f * w, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    ioGraphics.setColour(face);
    ioGraphics.fillEllipse(0.0f, 0.0f, w, h);
    ioGraphics.setColour(Indicators::Darker(face, 0.71428573f));
    juce::Path zero;
    zero.startNewSubPath(w / 2.0f, 1.0f);
    zero.lineTo(w / 2.0f, h / 2.0f);
    ioGraphics.strokePath(zero, stroke);
    if (mHistory.empty())
        return;
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;
    const float rx = 0.4f * w;
    const float ry = h / 2.0f - 0.1f * w;
    const size_t n = mHistory.size();
    for (size_t i = 1; i < n; ++i)
    {
        const float a = mHistory[n - i];
        const float b = mHistory[n - i - 1];
        juce::Path wedge;
        wedge.startNewSubPath(PointAt(a));
        wedge.addCentredArc(cx, cy, rx, ry, 0.0f, a, b, false);
        if (std::abs(a - b) <= 6.2800436f)
            wedge.lineTo(cx, cy);
        wedge.closeSubPath();
        ioGraphics.setColour(ScaleAlpha(hand, static_cast<float>(i) / static_cast<float>(n)));
        ioGraphics.fillPath(wedge);
    }
    juce::Path line;
    line.startNewSubPath(cx, cy);
    line.lineTo(PointAt(mHistory.front()));
    ioGraphics.setColour(hand);
    ioGraphics.strokePath(line, stroke);
}

} // namespace Velmora::JuceVelmoraLib
