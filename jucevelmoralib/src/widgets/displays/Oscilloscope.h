#pragma once

// One triggered period of an engine stream, read every 20 ms on the message thread, resampled to one
// value per horizontal unit; the OpenGL form draws the same trace as a glowing line.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/displays/FeedbackStreamReader.h"

#include <juce_events/juce_events.h>

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class Oscilloscope : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    using XmlNode = rapidxml::xml_node<>;
    // Nanoseconds of a steady clock.
    using Clock = std::function<int64_t()>;
    static constexpr int kTickMs = 20;
    static constexpr int kInitRetryMs = 100;
    static constexpr float kMaxPeriodSeconds = 0.08f;

    Oscilloscope(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                 const std::vector<uint32_t>& inParamIds);
    ~Oscilloscope() override;
    template <class Scope>
    static std::unique_ptr<Scope> CreateAs(const XmlNode& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared);

    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void NotifyVisibilityChanged(bool inShowing) override;
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    void UpdateFromParam(uint32_t inParamId);
    void timerCallback() override;

    // The display period from a list of frequencies; nothing when none is above 0.
    static std::optional<float> EstimatePeriod(const std::vector<float>& inFrequencies);
    // One value of the quintic resampling between p1 and p2 at t.
    static float Interpolate(float inP0, float inP1, float inP2, float inP3, float inT) noexcept;

    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    // Headless tests stand in for the desktop's answer.
    void SetShowingOverride(std::optional<bool> inShowing) { mShowingOverride = inShowing; }
    void SetZoom(float inZoom) noexcept { mZoom = inZoom; }

    const std::vector<float>& GetTrace() const noexcept { return mTrace; }
    float GetSampleRate() const noexcept { return mSampleRate; }
    float GetPeriodSeconds() const noexcept { return mPeriodSeconds; }
    int GetPeriodSamples() const noexcept { return mPeriodSamples; }
    float GetTriggerPosition() const noexcept { return mTriggerPosition; }
    const std::vector<float>& GetBufferedSamples() const noexcept { return mSamples; }
    int GetSamplesRead() const noexcept { return mSamplesRead; }
    bool IsBound() const noexcept { return mReader.IsBound(); }
    // The build's retry for a stream whose address came before the scope: it runs while the
    // stream parameter holds an address that is not bound yet.
    bool IsWaitingForStream() const noexcept;
    std::string GetSampleRateText() const;
    std::string GetPeriodText() const;

protected:
    bool IsShownNow() const { return mShowingOverride.value_or(isShowing()); }
    float mZoom = 1.0f;
    std::vector<float> mTrace;

private:
    class InitTimer;
    bool StreamHasAddress();
    void EstimatePeriodAgain();
    void Resample();

    uint32_t mStreamParamId;
    uint32_t mFrequenciesParamId;
    bool mWasSilent = false;
    bool mForceRedraw = false;
    float mSampleRate = 44100.0f;
    float mPeriodSeconds = 0.02f;
    int mPeriodSamples = 882;
    std::vector<float> mFrequencies;
    bool mFrequenciesChanged = false;
    float mTriggerPosition = 0.0f;
    unsigned mSearchStart = 0;
    bool mDropPending = false;
    int64_t mLastTick = 0;
    int mSamplesRead = 0;
    int mMaxBuffered = 0;
    FeedbackStreamReader mReader;
    std::vector<float> mSamples;
    Clock mClock;
    std::optional<bool> mShowingOverride;
    std::unique_ptr<InitTimer> mInitTimer;
};

class OpenGLOscilloscope : public Oscilloscope
{
public:
    OpenGLOscilloscope(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       const std::vector<uint32_t>& inParamIds);

    void PaintBackground(juce::Graphics& ioGraphics) override;
    void RenderOpenGLWithinParentContext() override;
};

} // namespace Velmora::JuceVelmoraLib
