#include "jucevelmoralib/src/widgets/status/AutoScrollLabel.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CLog.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

AutoScrollLabel::AutoScrollLabel(const std::string& inName) : SmartComponent(inName) {}

AutoScrollLabel::~AutoScrollLabel()
{
    stopTimer();
}

std::unique_ptr<AutoScrollLabel> AutoScrollLabel::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    auto label = std::make_unique<AutoScrollLabel>(inName);
    label->ReadAttributes(inNode, ioShared);
    return label;
}

void AutoScrollLabel::ReadAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const std::string name = getName().toStdString();
    if (reader.Has("scroll-period"))
    {
        const float period = reader.Number("scroll-period", kDefaultPeriod);
        if (period >= 10.0f && period <= 1000.0f)
            mScrollPeriod = period;
        else
            CLog::GetInstance().LogConcat("GUI", CLog::kWarning, "Scroll Period for component : ", name,
                                          " is out of range. Using default value of ", kDefaultPeriod);
    }
    if (reader.Has("scroll-delay"))
    {
        const float delay = reader.Number("scroll-delay", kDefaultDelay);
        if (delay >= 0.0f && delay <= 2000.0f)
            mScrollDelay = delay;
        else
            CLog::GetInstance().LogConcat("GUI", CLog::kWarning, "Scroll Delay for component : ", name,
                                          " is out of range. Using default value of ", kDefaultDelay);
    }
    mReverseScroll = reader.Flag("reverse-scroll", true);
}

void AutoScrollLabel::SetText(std::string_view inText)
{
    SmartComponent::SetText(inText);
    Measure();
}

void AutoScrollLabel::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    Measure();
}

void AutoScrollLabel::Measure()
{
    const juce::String text = " " + DeclarativeUI::ToJuceText(GetText()) + " ";
    mTextWidth = GetTextPart().GetScaledFont().getStringWidthFloat(text);
    mNeedsScrolling = mTextWidth > static_cast<float>(getWidth());
}

void AutoScrollLabel::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    StartScrolling();
}

void AutoScrollLabel::StartScrolling()
{
    if (!mNeedsScrolling)
        return;
    mScrollDistance = std::min(0.0f, static_cast<float>(getWidth()) - mTextWidth);
    mDirection = 1.0f;
    if (mScrollDistance == 0.0f)
        return;
    mElapsed = 0.0f;
    mScrollDuration = -mScrollDistance * mScrollPeriod;
    startTimer(static_cast<int>(mScrollPeriod));
}

void AutoScrollLabel::timerCallback()
{
    if (!mNeedsScrolling)
    {
        // The text was replaced by one that fits while the old one had slid: show it from its start.
        if (mOffset != 0.0f)
            PutTextAtRest();
        return;
    }
    const float progress = mScrollDuration > 0.0f ? (mElapsed - mScrollDelay) / mScrollDuration : 0.0f;
    mOffset = mScrollDistance * std::clamp(progress, 0.0f, 1.0f);
    SetTextX(mOffset);
    SetTextWidth(static_cast<float>(getWidth()) - mOffset);
    repaint();
    mElapsed += mScrollPeriod * mDirection;
    if (!mReverseScroll)
        return;
    if (mDirection > 0.0f && mElapsed > 1.5f * mScrollDelay + mScrollDuration)
        mDirection = -1.0f;
    else if (mDirection < 0.0f && mElapsed <= 0.5f * mScrollDelay)
        mDirection = 1.0f;
}

void AutoScrollLabel::PutTextAtRest()
{
    mOffset = 0.0f;
    SetTextX(0.0f);
    SetTextWidth(static_cast<float>(getWidth()));
    repaint();
}

void AutoScrollLabel::ResetScrolling()
{
    stopTimer();
    PutTextAtRest();
    mElapsed = 0.0f;
}

void AutoScrollLabel::mouseExit(const juce::MouseEvent& inEvent)
{
    ResetScrolling();
    SmartComponent::mouseExit(inEvent);
}

} // namespace Velmora::JuceVelmoraLib
