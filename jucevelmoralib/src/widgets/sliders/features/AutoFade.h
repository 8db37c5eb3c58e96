#pragma once

// A slider that stays transparent until its value changes, fades in, stays while changes keep
// coming and fades out after an idle time.

#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include <chrono>
#include <limits>
#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {

class WithAutoFade : public SliderFeature
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    class FadeTimer : public juce::Timer
    {
    public:
        FadeTimer(SmartComponent& ioComponent, int64_t inFadeInMs, int64_t inIdleMs, int64_t inFadeOutMs,
                  bool inHideWhenTransparent, SteadyClock inNow);

        void timerCallback() override;
        void NotifyActivity();
        // A fade-in from transparent.
        void StartFadeIn();
        void SetForced(bool inOn);

        TimePoint mFadeOutStart{};
        TimePoint mLastActivity{};
        TimePoint mFadeInStart{};
        int64_t mFadeInMs = 100;
        int64_t mIdleMs = 100;
        int64_t mFadeOutMs = 100;
        bool mFadingIn = false;
        bool mFadingOut = false;
        bool mForced = false;
        bool mHideWhenTransparent = false;
        SmartComponent& mComponent;
        SteadyClock mNow;

    private:
        int64_t ElapsedMs(TimePoint inSince) const;
    };

    static const JuceVelmoraLib::AttributeTable<WithAutoFade>& AutoFadeTable();
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void UpdateFromParam(uint32_t inParamId);

    uint32_t mFadeInMs = 100;
    uint32_t mIdleMs = 100;
    uint32_t mFadeOutMs = 100;
    bool mHideWhenTransparent = false;
    uint32_t mLastParamId = IViewControlled::kNoParamId;
    float mLastValue = std::numeric_limits<float>::infinity();
    // The clock the next timer reads; tests replace it before the build's timer is made, or on it.
    SteadyClock mNow = SystemSteadyClock();
    std::unique_ptr<FadeTimer> mFadeTimer;
};

} // namespace Velmora::DeclarativeUI
