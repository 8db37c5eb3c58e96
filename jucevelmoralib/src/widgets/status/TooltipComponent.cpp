#include "jucevelmoralib/src/widgets/status/TooltipComponent.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {
constexpr int kPadding = 6;
}

TooltipComponent::TooltipComponent(const std::string& inName, int /*inFlag*/) : OpenGLRenderedSmartComponent(inName)
{
    setVisible(false);
}

TooltipComponent::~TooltipComponent()
{
    stopTimer();
}

void TooltipComponent::SetTarget(juce::Component* inTarget)
{
    mTarget = inTarget;
}

std::string TooltipComponent::LineOf(const DeclarativeUI::ParameterInfo& inRecord)
{
    if (inRecord.mTitle.empty())
        return inRecord.mText;
    if (inRecord.mText.empty())
        return inRecord.mTitle;
    return inRecord.mTitle + ": " + inRecord.mText;
}

void TooltipComponent::SetRecords(const std::vector<DeclarativeUI::ParameterInfo>& inRecords)
{
    mRecords = inRecords;
    const juce::Font font = GetTextPart().GetScaledFont();
    float width = 0.0f;
    for (const auto& record : mRecords)
        width = std::max(width, font.getStringWidthFloat(juce::String::fromUTF8(LineOf(record).c_str())));
    int w = static_cast<int>(std::ceil(width)) + 2 * kPadding;
    int h = static_cast<int>(std::ceil(font.getHeight() * static_cast<float>(mRecords.size()))) + 2 * kPadding;
    if (const auto* parent = getParentComponent())
    {
        w = std::min(w, parent->getWidth());
        h = std::min(h, parent->getHeight());
    }
    setSize(w, h);
    UpdatePosition();
    repaint();
}

void TooltipComponent::SetPlacement(juce::Point<int> inAnchor, int inOffsetX, int inOffsetXLeft, int inOffsetY,
                                    bool inOnLeft)
{
    mAnchor = inAnchor;
    mOffsetX = inOffsetX;
    mOffsetXLeft = inOffsetXLeft;
    mOffsetY = inOffsetY;
    mOnLeft = inOnLeft;
}

void TooltipComponent::UpdatePosition()
{
    juce::Component* target = mTarget.getComponent();
    juce::Component* parent = getParentComponent();
    if (target == nullptr || parent == nullptr)
        return;
    const juce::Rectangle<int> area = parent->getLocalArea(target, target->getLocalBounds());
    // Without an anchor of its own the bubble sits beside the target's vertical centre.
    const bool anchored = mAnchor.x != 2147483647;
    const int y = (anchored ? area.getY() + mAnchor.y : area.getCentreY() - getHeight() / 2) + mOffsetY;
    const int rightX = (anchored ? area.getX() + mAnchor.x : area.getRight()) + mOffsetX;
    const int leftX = (anchored ? area.getX() + mAnchor.x : area.getX()) - getWidth() - mOffsetXLeft;
    bool left = mOnLeft;
    if (!left && rightX + getWidth() > parent->getWidth())
        left = true;
    else if (left && leftX < 0)
        left = false;
    const int x = left ? leftX : rightX;
    setTopLeftPosition(std::clamp(x, 0, std::max(0, parent->getWidth() - getWidth())),
                       std::clamp(y, 0, std::max(0, parent->getHeight() - getHeight())));
}

void TooltipComponent::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.setColour(mFillColour);
    ioGraphics.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);
    ioGraphics.setColour(mTextColour);
    const juce::Font font = GetTextPart().GetScaledFont();
    ioGraphics.setFont(font);
    const int lineHeight = static_cast<int>(std::ceil(font.getHeight()));
    int y = kPadding;
    for (const auto& record : mRecords)
    {
        ioGraphics.drawText(juce::String::fromUTF8(LineOf(record).c_str()), kPadding, y, getWidth() - 2 * kPadding,
                            lineHeight, juce::Justification::centredLeft, true);
        y += lineHeight;
    }
}

void TooltipComponent::timerCallback()
{
    stopTimer();
    setVisible(true);
}

} // namespace Velmora::JuceVelmoraLib
