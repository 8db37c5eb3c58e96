#pragma once

// The message manager's popup bubble beside the hovered widget (its target). In the text form it
// draws a rounded box with an arrow pointing at the target and one line of text; in the container
// form it shows a container of the GUI description and fills its name and value labels. It keeps
// to the side it chose for a target until the next SetTarget. When "tooltipmode.txt" exists in the
// program-data "Velmora" folder, parameter values also show their name and raw value. The owners
// run its delay timer and show or hide it. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"

#include <juce_events/juce_events.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class TooltipComponent : public OpenGLRenderedSmartComponent, public juce::Timer
{
public:
    static constexpr int kNoPosition = 2147483647;
    static constexpr int kGap = 5;

    explicit TooltipComponent(const std::string& inName);
    ~TooltipComponent() override;

    // "<program data>/Velmora/tooltipmode.txt".
    static std::string MarkerPath();
    // The text form's width for a bubble height and a measured text width.
    static int WidthFor(float inHeight, int inTextWidth);

    void SetTarget(DeclarativeUI::SmartComponent* inTarget);
    DeclarativeUI::SmartComponent* GetTarget() const noexcept { return mTarget.getComponent(); }
    // A container chooses the container form; null the text form.
    void SetTemplate(DeclarativeUI::SmartComponent* inContainer);
    void SetContent(const std::vector<DeclarativeUI::ParameterInfo>& inRecords);
    void UpdatePosition();
    virtual void StopDelay() { stopTimer(); }

    // The colours of the text form: a record's own colour replaces the text colour.
    void SetColours(juce::Colour inText, juce::Colour inBackground) noexcept
    {
        mDefaultTextColour = inText;
        mBackgroundColour = inBackground;
    }
    juce::Colour GetDefaultTextColour() const noexcept { return mDefaultTextColour; }
    juce::Colour GetBackgroundColour() const noexcept { return mBackgroundColour; }
    const std::vector<DeclarativeUI::ParameterInfo>& GetRecords() const noexcept { return mRecords; }
    bool IsOnLeft() const noexcept { return mOnLeft; }
    bool IsTooltipMode() const noexcept { return mTooltipMode; }
    DeclarativeUI::SmartComponent* GetCurrentContainer() const noexcept { return mCurrent.mContainer.getComponent(); }
    size_t GetContainerCount() const noexcept { return mContainers.size(); }

    void PaintBackground(juce::Graphics& ioGraphics) override;
    // The delay is over; the owners' next content update shows the bubble.
    void timerCallback() override;

private:
    // Containers belong to the GUI, which may go first.
    struct Container
    {
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> mContainer;
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> mNameLabel;
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> mValueLabel;
    };

    juce::Colour mDefaultTextColour{0xFFFFFFFFu};
    juce::Colour mBackgroundColour{0xFF000000u};
    float mHeight = 0.0f;
    float mArrowInset = 0.0f;
    float mArrowDepth = 0.0f;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mTarget;
    juce::Point<int> mPopupPosition{kNoPosition, kNoPosition};
    bool mOnLeft = false;
    bool mResetSide = true;
    float mOffsetXLeft = 0.0f;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    bool mTooltipMode = false;
    std::unordered_map<std::string, Container> mContainers;
    Container mCurrent;
    std::vector<DeclarativeUI::ParameterInfo> mRecords;
};

} // namespace Velmora::JuceVelmoraLib
