#pragma once

// A label whose text slides left while the mouse is over it and the text does not fit, pausing at
// each end and (by default) sliding back; leaving puts the text back at once. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class AutoScrollLabel : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    static constexpr float kDefaultPeriod = 60.0f;
    static constexpr float kDefaultDelay = 500.0f;

    explicit AutoScrollLabel(const std::string& inName);
    ~AutoScrollLabel() override;

    // "scroll-period" (10..1000), "scroll-delay" (0..2000), "reverse-scroll"; out of range keeps the
    // default and logs.
    static std::unique_ptr<AutoScrollLabel> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                   DeclarativeUI::SShared& ioShared);
    void ReadAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);

    void SetText(std::string_view inText) override;
    void LayoutChildren() override;
    void InitAfterBuild() override { Measure(); }
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void timerCallback() override;

    // What a mouse enter starts: the distance, direction and duration, and the timer.
    void StartScrolling();
    // What a mouse exit does besides the base behaviour.
    void ResetScrolling();
    void Measure();

    bool NeedsScrolling() const noexcept { return mNeedsScrolling; }
    float GetMeasuredTextWidth() const noexcept { return mTextWidth; }
    float GetScrollDistance() const noexcept { return mScrollDistance; }
    float GetScrollDuration() const noexcept { return mScrollDuration; }
    float GetElapsed() const noexcept { return mElapsed; }
    float GetOffset() const noexcept { return mOffset; }
    float GetDirection() const noexcept { return mDirection; }
    float GetScrollPeriod() const noexcept { return mScrollPeriod; }
    float GetScrollDelay() const noexcept { return mScrollDelay; }
    bool IsReverseScroll() const noexcept { return mReverseScroll; }

private:
    // Offset 0, the text rectangle over the whole label.
    void PutTextAtRest();

    bool mNeedsScrolling = false;
    float mTextWidth = 0.0f;
    float mScrollDelay = kDefaultDelay;
    float mScrollPeriod = kDefaultPeriod;
    bool mReverseScroll = true;
    float mScrollDuration = 0.0f;
    float mScrollDistance = 0.0f;
    float mElapsed = 0.0f;
    float mOffset = 0.0f;
    float mDirection = 0.0f;
};

} // namespace Velmora::JuceVelmoraLib
