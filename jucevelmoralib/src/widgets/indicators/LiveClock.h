#pragma once

// "liveclock": a round dial whose hand shows a cyclic parameter (0 to 1 is one turn clockwise from
// twelve o'clock), with a fading trail of wedges over the last positions. It moves only when its
// parameter changes. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <deque>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class LiveClock : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr size_t kMaxHistory = 16;
    static constexpr float kTurn = 6.2831855f;

    LiveClock(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    static std::unique_ptr<LiveClock> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             DeclarativeUI::SShared& ioShared);

    void OnParamChanged(uint32_t inParamId) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    // Hand angles in radians, newest first.
    const std::deque<float>& GetHistory() const noexcept { return mHistory; }
    // The point of an angle on the dial's ellipse.
    juce::Point<float> PointAt(float inAngle) const;

private:
    std::deque<float> mHistory;
};

} // namespace Velmora::JuceVelmoraLib
