#pragma once

// The message manager's popup bubble: parameter records (name and text per line) beside a target
// component, flipped to the other side when it would leave its parent.

#include "jucevelmoralib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class TooltipComponent : public OpenGLRenderedSmartComponent, public juce::Timer
{
public:
    TooltipComponent(const std::string& inName, int inFlag);
    ~TooltipComponent() override;

    void SetTarget(juce::Component* inTarget);
    juce::Component* GetTarget() const noexcept { return mTarget.getComponent(); }
    // Fits the bubble to its records (within the parent) and shows them.
    void SetRecords(const std::vector<DeclarativeUI::ParameterInfo>& inRecords);
    const std::vector<DeclarativeUI::ParameterInfo>& GetRecords() const noexcept { return mRecords; }
    void SetPlacement(juce::Point<int> inAnchor, int inOffsetX, int inOffsetXLeft, int inOffsetY, bool inOnLeft);
    void UpdatePosition();
    // The line a record shows: its name, ": " and its text, or either alone.
    static std::string LineOf(const DeclarativeUI::ParameterInfo& inRecord);

    void SetResolvedColours(juce::Colour inText, juce::Colour inFill) noexcept
    {
        mTextColour = inText;
        mFillColour = inFill;
    }
    juce::Colour GetResolvedTextColour() const noexcept { return mTextColour; }
    juce::Colour GetResolvedFillColour() const noexcept { return mFillColour; }

    void paint(juce::Graphics& ioGraphics) override;
    // The appearance delay ends: the bubble shows.
    void timerCallback() override;

private:
    juce::Component::SafePointer<juce::Component> mTarget;
    std::vector<DeclarativeUI::ParameterInfo> mRecords;
    juce::Point<int> mAnchor{2147483647, 2147483647};
    int mOffsetX = 0;
    int mOffsetXLeft = 0;
    int mOffsetY = 0;
    bool mOnLeft = false;
    juce::Colour mTextColour = juce::Colours::white;
    juce::Colour mFillColour = juce::Colours::black;
};

} // namespace Velmora::JuceVelmoraLib
