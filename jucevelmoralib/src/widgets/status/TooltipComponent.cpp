#include "jucevelmoralib/src/widgets/status/TooltipComponent.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::ParameterInfo;
using DeclarativeUI::SmartComponent;

namespace {
constexpr float kThird = 0.33333334f;
constexpr uint32_t kNoColour = 0x00FFFFFFu;
} // namespace

TooltipComponent::TooltipComponent(const std::string& inName) : OpenGLRenderedSmartComponent(inName)
{
    SetRoundedCorners(ADrawable::kAllSides);
    mTooltipMode = std::ifstream(MarkerPath()).good();
    setVisible(false);
}

TooltipComponent::~TooltipComponent()
{
    stopTimer();
}

std::string TooltipComponent::MarkerPath()
{
    return Resources::GetInstance().GetProgramDataFolder() + "/" + std::string(kVendorFolderName) + "/tooltipmode.txt";
}

int TooltipComponent::WidthFor(float inHeight, int inTextWidth)
{
    return static_cast<int>(std::max(2.0f * inHeight, 0.7f * inHeight + static_cast<float>(inTextWidth)) +
                            inHeight * kThird);
}

void TooltipComponent::SetTarget(SmartComponent* inTarget)
{
    mTarget = inTarget;
    if (inTarget != nullptr)
    {
        mPopupPosition = inTarget->GetTooltipPosition();
        const float scale = GetScale();
        const auto& offsets = inTarget->GetTooltipOffsets();
        mOffsetXLeft = static_cast<float>(offsets[0]) * scale;
        mOffsetX = static_cast<float>(offsets[1]) * scale;
        mOffsetY = static_cast<float>(offsets[2]) * scale;
        mOnLeft = inTarget->IsTooltipOnLeft();
    }
    mResetSide = true;
    UpdatePosition();
}

void TooltipComponent::SetTemplate(SmartComponent* inContainer)
{
    if (mCurrent.mContainer != nullptr && mCurrent.mContainer != inContainer)
        mCurrent.mContainer->setVisible(false);
    if (inContainer == nullptr)
    {
        mCurrent = {};
        return;
    }
    const std::string key = inContainer->getName().toStdString();
    if (const auto found = mContainers.find(key); found != mContainers.end() && found->second.mContainer == inContainer)
    {
        mCurrent = found->second;
        mCurrent.mContainer->setVisible(true);
        return;
    }
    // Either label may be missing; the search logs it.
    Container entry{inContainer, inContainer->GetChild(key + "_param_name", true),
                    inContainer->GetChild(key + "_param_value", true)};
    inContainer->setVisible(true);
    addAndMakeVisible(inContainer);
    inContainer->toFront(false);
    mContainers.insert_or_assign(key, entry);
    mCurrent = entry;
}

void TooltipComponent::SetContent(const std::vector<ParameterInfo>& inRecords)
{
    if (inRecords.empty())
        return;
    mRecords = inRecords;
    const auto selected = std::find_if(inRecords.begin(), inRecords.end(), [](const ParameterInfo& inRecord)
                                       { return inRecord.mFlag; });
    const ParameterInfo& record = selected != inRecords.end() ? *selected : inRecords.front();

    if (mCurrent.mContainer != nullptr)
    {
        setSize(mCurrent.mContainer->getWidth(), mCurrent.mContainer->getHeight());
        if (mCurrent.mNameLabel != nullptr)
            mCurrent.mNameLabel->SetText(record.mTitle);
        if (mCurrent.mValueLabel != nullptr)
            mCurrent.mValueLabel->SetText(record.mText);
        if (auto* target = mTarget.getComponent())
            mPopupPosition = target->GetTooltipPosition();
        UpdatePosition();
        SetText("");
        GetBackground().SetColour(juce::Colour(kNoColour));
        repaint();
        return;
    }

    GetBackground().SetColour(mBackgroundColour);
    SetTextColour(record.mColour == kNoColour ? mDefaultTextColour : juce::Colour(record.mColour));
    std::string text = record.mText;
    if (mTooltipMode && !record.mValue.empty())
        text += " [" + record.mName + ":" + record.mValue + "]";
    if (text.empty())
        return;
    const float h = static_cast<float>(getHeight());
    mHeight = h;
    mArrowInset = mArrowDepth = h * kThird;
    const juce::Font font = GetTextPart().GetScaledFont();
    const int textWidth = static_cast<int>(std::ceil(font.getStringWidthFloat(ToJuceText(text))));
    setSize(WidthFor(h, textWidth), static_cast<int>(h));
    if (mResetSide)
    {
        mResetSide = false;
        mOnLeft = false;
    }
    UpdatePosition();
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    const float radius = h * 0.15f / scale;
    if (GetRoundedCornersSize() != radius)
        SetRoundedCornersSize(radius);
    SetText(text);
    repaint();
}

void TooltipComponent::UpdatePosition()
{
    juce::Component* parent = getParentComponent();
    if (parent == nullptr)
        return;
    SmartComponent* target = mTarget.getComponent();
    const int w = getWidth();
    const int h = getHeight();
    const int offsetX = static_cast<int>(mOffsetX);
    const int offsetXLeft = static_cast<int>(mOffsetXLeft);
    const int offsetY = static_cast<int>(mOffsetY);
    const bool positioned = mPopupPosition.x != kNoPosition || mPopupPosition.y != kNoPosition;
    if (positioned && target != nullptr)
    {
        if (mCurrent.mContainer != nullptr)
        {
            const juce::Point<int> at = parent->getLocalPoint(target, mPopupPosition);
            const int y = at.y - h / 2;
            const int x = at.x + offsetX + w <= parent->getWidth() ? at.x + offsetX
                                                                    : at.x + offsetXLeft - target->getWidth() - w;
            setTopLeftPosition(x, y);
        }
        else
        {
            const juce::Point<int> corner = parent->getLocalPoint(target, juce::Point<int>());
            const float scale = GetScale();
            setTopLeftPosition(corner.x + static_cast<int>(static_cast<float>(mPopupPosition.x) * scale),
                               corner.y + static_cast<int>(static_cast<float>(mPopupPosition.y) * scale));
        }
        return;
    }
    const juce::Rectangle<int> area =
        target != nullptr ? parent->getLocalArea(target, target->getLocalBounds()) : juce::Rectangle<int>();
    const int y = area.getY() + area.getHeight() / 2 + offsetY - h / 2;
    if (!mOnLeft)
    {
        const int rightX = area.getRight() + kGap;
        if (rightX + offsetX + w <= parent->getWidth())
        {
            mOnLeft = target != nullptr && target->IsTooltipOnLeft();
            if (!mOnLeft)
            {
                setTopLeftPosition(rightX + offsetX, y);
                return;
            }
        }
    }
    mOnLeft = true;
    setTopLeftPosition(area.getX() - kGap + offsetXLeft - w, y);
}

void TooltipComponent::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mCurrent.mContainer != nullptr)
    {
        OpenGLRenderedSmartComponent::PaintBackground(ioGraphics);
        return;
    }
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float d = mArrowDepth;
    const float i = mArrowInset;
    const float hs = mHeight;
    const juce::Rectangle<float> box(mOnLeft ? 0.0f : d, 0.0f, w - d, h);
    juce::Path path;
    if (mOnLeft)
        path.addTriangle(w, hs / 2.0f, w - d, hs - i, w - d, i);
    else
        path.addTriangle(0.0f, hs / 2.0f, d, i, d, hs - i);
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    path.addRoundedRectangle(box, GetRoundedCornersSize() * scale);
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillPath(path);
    ioGraphics.setColour(GetTextColour());
    ioGraphics.setFont(GetTextPart().GetScaledFont());
    ioGraphics.drawText(ToJuceText(GetText()), box, juce::Justification::centred, true);
}

void TooltipComponent::timerCallback()
{
    // The delay only ends here: the owners show the bubble at their next content update, with the
    // current target's template.
    stopTimer();
}

} // namespace Velmora::JuceVelmoraLib
