#pragma once

// Status bars ("statusbar"): the progress of a long operation, a fraction or an indeterminate state,
// optionally with a status text. `IStatusBar` is the face the progress popup and other owners drive
// (Start with the address of a value that outlives the run, Stop, the slot "SetProgress");
// `StatusBar` hosts the toolkit's progress bar while it runs; `StatusBarControlled<T>` follows a
// float parameter (the progress) and optionally a data parameter (the status) and stops a while
// after the work has finished. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class IStatusBar : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    static constexpr int kHideTimer = 0;
    static constexpr int kPollingTimer = 1;

    explicit IStatusBar(const std::string& inName);
    ~IStatusBar() override;

    // Ends the display of progress; here only the hide timer stops.
    virtual void Stop();
    virtual bool IsRunning() const = 0;
    void timerCallback(int inTimerId) override;
    // Shows the value inProgress points to; without the percentage the status text shows instead.
    virtual void Start(double* inProgress, bool inShowPercentage, const std::string& inStatus) = 0;

    void PaintBackground(juce::Graphics& ioGraphics) override;

    double mProgress = 0.0;
    std::string mStatus;
    bool mCloseOnHide = false;
};

class StatusBar : public IStatusBar
{
public:
    using IStatusBar::IStatusBar;
    ~StatusBar() override;

    // The creator of "statusbar": the plain bar, or the parameter-bound one when the node has "param".
    static std::unique_ptr<IStatusBar> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              DeclarativeUI::SShared& ioShared);
    // The same for another bar kind T (a polling bar); T's own attributes are the caller's.
    template <class T>
    static std::unique_ptr<IStatusBar> CreateAs(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                DeclarativeUI::SShared& ioShared);

    void Start(double* inProgress, bool inShowPercentage, const std::string& inStatus) override;
    void Stop() override;
    bool IsRunning() const override { return mBar != nullptr; }

    juce::ProgressBar* GetToolkitBar() const noexcept { return mBar.get(); }
    // What the toolkit bar was told to show: the percentage, or this text.
    bool ShowsPercentage() const noexcept { return mShowsPercentage; }
    const std::string& GetShownStatus() const noexcept { return mShownStatus; }

private:
    std::unique_ptr<juce::ProgressBar> mBar;
    bool mShowsPercentage = true;
    std::string mShownStatus;
};

// T is a status bar kind (StatusBar, or a polling bar).
template <class T>
class StatusBarControlled : public T, public DeclarativeUI::IViewControlled
{
public:
    StatusBarControlled(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                        const std::vector<uint32_t>& inParamIds, int32_t inTimeToHide);

    // Creation checks the parameter kinds: a float progress and, with exactly two ids, a data status.
    void CheckParameters();
    void OnParamChanged(uint32_t inParamId) override { UpdateViewFromModel(inParamId); }
    void UpdateViewFromModel(uint32_t inParamId);

    uint32_t GetProgressParamId() const noexcept { return mProgressParamId; }
    uint32_t GetStatusParamId() const noexcept { return mStatusParamId; }
    int32_t GetTimeToHide() const noexcept { return mTimeToHide; }

private:
    uint32_t mProgressParamId = kNoParamId;
    uint32_t mStatusParamId = kNoParamId;
    int32_t mTimeToHide;
};

} // namespace Velmora::JuceVelmoraLib
