#pragma once

// A small handle marking a loop's start (index 0) or end (1) on an editor. It only reports the
// gestures to its owner, which places it: a drag proposes the position at the press plus the whole
// offset since then. The owner outlives its pins.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <string>

namespace Velmora::JuceVelmoraLib {

class LooperPin : public DeclarativeUI::SmartComponent
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void PinPressed(int32_t inIndex) = 0;
        virtual void PinReleased(int32_t inIndex) = 0;
        virtual void PinDragged(int32_t inIndex, juce::Point<int> inPosition) = 0;
    };

    // Named after the owner's component: "StartPin" for index 0, "EndPin" for 1.
    LooperPin(const std::string& inOwnerName, int32_t inIndex, Owner& ioOwner);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    int32_t GetIndex() const noexcept { return mIndex; }

private:
    int32_t mIndex;
    Owner* mOwner;
    juce::Point<int> mPositionAtPress;
};

} // namespace Velmora::JuceVelmoraLib
