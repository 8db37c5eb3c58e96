#include "jucevelmoralib/src/widgets/status/PollingStatusBars.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include "basictools/CException.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

// ---- IPollingStatusBar ----

IPollingStatusBar::~IPollingStatusBar()
{
    stopTimer(kHideTimer);
    stopTimer(kPollingTimer);
}

std::string IPollingStatusBar::PercentageText(double inValue, const std::string& inStatus) const
{
    std::string text = mConcatenate && !inStatus.empty() ? inStatus + ": " : std::string();
    if (IsDeterminate(inValue))
        text += std::to_string(std::lround(inValue * 100.0)) + "%";
    return text;
}

void IPollingStatusBar::Start(double* inProgress, bool inShowPercentage, const std::string& inStatus)
{
    stopTimer(kHideTimer);
    stopTimer(kPollingTimer);
    mValue = inProgress;
    mRunning = true;
    mLastValue = inProgress != nullptr ? *inProgress : 0.0;
    mShowPercentage = inShowPercentage;
    SetText(inShowPercentage ? PercentageText(mLastValue, inStatus) : inStatus);
    if (!isVisible())
        return;
    // A bar fed through "SetProgress" gets every value with a new start: it polls only to animate.
    if (mValue != &mProgress || !IsDeterminate(mLastValue))
        startTimer(kPollingTimer, kPollInterval);
    repaint();
}

void IPollingStatusBar::Stop()
{
    stopTimer(kHideTimer);
    mRunning = false;
    mProgress = 0.0;
    stopTimer(kPollingTimer);
    if (mCloseOnHide)
        setVisible(false);
}

void IPollingStatusBar::timerCallback(int inTimerId)
{
    if (inTimerId == kHideTimer)
    {
        Stop();
        return;
    }
    if (mValue != nullptr && *mValue != mLastValue)
    {
        mLastValue = *mValue;
        if (mShowPercentage && IsDeterminate(mLastValue))
            SetText(PercentageText(mLastValue, mStatus));
        repaint();
        return;
    }
    if (!IsDeterminate(mLastValue))
        repaint();
}

void IPollingStatusBar::visibilityChanged()
{
    IStatusBar::visibilityChanged();
    if (isVisible() && mRunning)
        startTimer(kPollingTimer, kPollInterval);
    else
        stopTimer(kPollingTimer);
}

// ---- ProgressBar ----

namespace {
ProgressBar::Clock& ClockSlot()
{
    static ProgressBar::Clock sClock;
    return sClock;
}

int64_t NowMicroseconds()
{
    if (ClockSlot())
        return ClockSlot()();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The outline a drawable with rounded sides clips the bar to; none without sides.
std::optional<juce::Path> RoundedClip(const DeclarativeUI::SmartComponent& inBar)
{
    const ADrawable::Sides sides = inBar.GetRoundedCorners();
    if (sides == 0)
        return std::nullopt;
    const auto has = [&](ADrawable::Sides inSide) { return (sides & inSide) != 0; };
    const float corner = inBar.GetRoundedCornersSize();
    juce::Path path;
    path.addRoundedRectangle(0.0f, 0.0f, float(inBar.getWidth()), float(inBar.getHeight()), corner, corner,
                             has(ADrawable::kTop) || has(ADrawable::kLeft), has(ADrawable::kTop) || has(ADrawable::kRight),
                             has(ADrawable::kBottom) || has(ADrawable::kLeft),
                             has(ADrawable::kBottom) || has(ADrawable::kRight));
    return path;
}

// The plain or parameter-bound bar of a node, as "statusbar" makes it.
template <class T>
std::unique_ptr<IStatusBar> MakeBar(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                    DeclarativeUI::SShared& ioShared, const std::function<void(T&)>& inConfigure)
{
    auto bar = StatusBar::CreateAs<T>(inNode, inName, ioShared);
    inConfigure(static_cast<T&>(*bar));
    return bar;
}
} // namespace

void ProgressBar::SetClock(Clock inClock)
{
    ClockSlot() = std::move(inClock);
}

std::unique_ptr<IStatusBar> ProgressBar::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const bool fullHide = reader.Flag("full-hide", false);
    const bool concatenate = reader.Flag("concatenate-percent-and-status", false);
    return MakeBar<ProgressBar>(inNode, inName, ioShared,
                                [&](ProgressBar& ioBar)
                                {
                                    ioBar.mFullHide = fullHide;
                                    ioBar.mConcatenate = concatenate;
                                });
}

juce::Range<float> ProgressBar::GetFilledSpan() const
{
    if (!mRunning || mValue == nullptr)
        return {};
    const double v = *mValue;
    const float w = static_cast<float>(getWidth());
    if (IsDeterminate(v))
        return {0.0f, std::min(w * static_cast<float>(v), w)};
    const float t = static_cast<float>((NowMicroseconds() % 2000000) / 1000) * 0.0007f;
    return {std::max(0.0f, (t - 0.4f) * w), std::min(w * t, w)};
}

void ProgressBar::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mFullHide && !mRunning)
        return;
    IStatusBar::PaintBackground(ioGraphics);
    const juce::Range<float> span = GetFilledSpan();
    const auto clip = RoundedClip(*this);
    if (clip)
    {
        ioGraphics.saveState();
        ioGraphics.reduceClipRegion(*clip);
    }
    if (!span.isEmpty())
    {
        ioGraphics.setColour(GetForeground().GetColour());
        ioGraphics.fillRect(juce::Rectangle<float>(span.getStart(), 0.0f, span.getLength(), float(getHeight())));
    }
    if (clip)
        ioGraphics.restoreState();
    PaintText(ioGraphics);
}

// ---- CircularStatusBar ----

std::unique_ptr<IStatusBar> CircularStatusBar::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                      DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    for (const char* required : {"radius", "thickness"})
        XMLUtils::RequireAttribute(required, &inNode, reader.GetStyle());
    const float radius = reader.Number("radius", 0.0f);
    const float thickness = reader.Number("thickness", 1.0f);
    return MakeBar<CircularStatusBar>(inNode, inName, ioShared,
                                      [&](CircularStatusBar& ioBar)
                                      {
                                          ioBar.mRadius = radius;
                                          ioBar.mThickness = thickness;
                                      });
}

void CircularStatusBar::PaintBackground(juce::Graphics& ioGraphics)
{
    IStatusBar::PaintBackground(ioGraphics);
    if (!mRunning || mValue == nullptr)
        return;
    const double v = *mValue;
    if (!IsDeterminate(v))
    {
        PaintText(ioGraphics);
        return;
    }
    const float s = GetScale();
    juce::Path arc;
    arc.addCentredArc(getWidth() * 0.5f, getHeight() * 0.5f, mRadius * s, mRadius * s, 0.0f, 0.0f,
                      static_cast<float>(v * juce::MathConstants<double>::twoPi), true);
    ioGraphics.setColour(GetForeground().GetColour());
    ioGraphics.strokePath(arc, juce::PathStrokeType(mThickness * s, juce::PathStrokeType::mitered,
                                                    juce::PathStrokeType::butt));
}

} // namespace Velmora::JuceVelmoraLib
