#pragma once

// Status bars that draw themselves: the linear `ProgressBar` ("progressbar") and the arc-shaped
// `CircularStatusBar` ("circularstatusbar"). Both read the shown value through a pointer on a 100 ms
// timer while running and visible; a value outside [0, 1] is indeterminate. Message thread only.

#include "jucevelmoralib/src/widgets/StatusBar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class IPollingStatusBar : public IStatusBar
{
public:
    static constexpr int32_t kPollInterval = 100;

    using IStatusBar::IStatusBar;
    ~IPollingStatusBar() override;

    void Start(double* inProgress, bool inShowPercentage, const std::string& inStatus) override;
    void Stop() override;
    bool IsRunning() const override { return mRunning; }
    void timerCallback(int inTimerId) override;
    void visibilityChanged() override;

    // The prefix ("status: " when concatenating a non-empty status) and round(v x 100) "%".
    std::string PercentageText(double inValue, const std::string& inStatus) const;
    static bool IsDeterminate(double inValue) { return inValue >= 0.0 && inValue <= 1.0; }

    const double* GetValuePointer() const noexcept { return mValue; }
    bool mConcatenate = false;

protected:
    double* mValue = nullptr;
    double mLastValue = 0.0;
    bool mRunning = false;
    bool mShowPercentage = false;
};

class ProgressBar : public IPollingStatusBar
{
public:
    using IPollingStatusBar::IPollingStatusBar;

    static std::unique_ptr<IStatusBar> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared);

    void PaintBackground(juce::Graphics& ioGraphics) override;
    // The span the bar fills now, in pixels.
    juce::Range<float> GetFilledSpan() const;

    // The system clock in microseconds, read by the indeterminate sweep; tests replace it.
    using Clock = std::function<int64_t()>;
    static void SetClock(Clock inClock);

    bool mFullHide = false;
};

class CircularStatusBar : public IPollingStatusBar
{
public:
    using IPollingStatusBar::IPollingStatusBar;

    // "radius" and "thickness" are required.
    static std::unique_ptr<IStatusBar> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared);

    void PaintBackground(juce::Graphics& ioGraphics) override;

    float mRadius = 0.0f;
    float mThickness = 1.0f;
};

} // namespace Velmora::JuceVelmoraLib
