#pragma once

// A fixed number of frames played on one component at a fixed rate when it is shown or hidden, when
// a button is toggled, or on a signal: each frame may show the next picture of an image strip and
// set the component's opacity along an easing curve. Time comes from an injectable steady clock.
// Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/graphics/Easing.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {

class Animation : public ISmartComponentListener, public Slots, public Signals, public juce::Timer
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct RunFlags
    {
        bool mDrawAsImage = false;
        bool mTrigOnSignal = false;
        bool mTrigEvenOnFirstTime = false;
        bool mLoop = false;
        bool mRealTime = false;
        bool mResetStepAtEnd = true;
        bool mPreloadImages = true;
    };

    static std::unique_ptr<Animation> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             SmartComponent* inComponent, SShared& ioShared);
    Animation(const std::string& inName, SmartComponent* inComponent, int inTimeMs, int inNbStep,
              const std::string& inType, const std::string& inImgPath, const std::string& inImgExt, bool inReverse,
              float inAlphaBegin, float inAlphaEnd, Easing::EasingType inEasing, const RunFlags& inFlags);
    ~Animation() override;

    // Starts a run for a visibility; the answer is whether the visibility may change at once.
    bool Start(bool inVisible);
    void PreloadImages();

    bool onSmartComponentVisibilityChangeRequested(SmartComponent* inComponent, bool inVisible) override;
    void onSmartComponentToggled(SmartComponent* inComponent) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;
    void timerCallback() override;

    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    // The strip frame (from 1) last shown; 0 when none.
    int GetShownFrame() const noexcept { return mShownFrame; }
    int GetStep() const noexcept { return mStep; }
    bool GetState() const noexcept { return mState; }

private:
    // Slots.
    void TrigAnimation();
    void SetImgPathSlot(const std::string& inPath);
    void CancelAnimation();
    void ResetAnimationCancelled();
    void SetRelativeSpeedSlot(double inSpeed);
    void SetReversedSlot(int inValue);
    void SetEnabled(int inValue);

    static const SlotRow<Animation> kSlots[];

    void Trigger();
    void SetImgPath(const std::string& inPath);
    void SetRelativeSpeed(double inSpeed);
    void SetReversed(int inValue);
    void EndRun();
    void ShowFrame(int inStep);
    // The frame on the component (an OpenGL image takes it as its image; none clears it).
    void ShowImage(const juce::Image& inImage);
    // The tick period at the given speed: the time over the gaps between frames.
    int PeriodMs(float inSpeed) const;
    int ElapsedMs() const;
    bool RegisterStrip();

    SmartComponent* mComponent;
    int mTimeMs;
    int mNbStep;
    std::string mType;
    std::string mImgPath;
    std::string mImgExt;
    bool mReverse;
    float mAlphaBegin;
    float mAlphaEnd;
    Easing::EasingType mEasing;
    RunFlags mFlags;

    bool mEnabled = true;
    bool mCancelled = false;
    bool mState;
    bool mPendingState = false;
    bool mSeenFirstRequest = false;
    int mStep = 0;
    std::chrono::steady_clock::time_point mStartTime{};
    float mRelativeSpeed = 1.0f;
    bool mSpeedSet = false;
    // A run has started and not yet ended (its timer may be stopped by a pause).
    bool mRunning = false;
    // Start is inside the first tick of its run.
    bool mInFirstTick = false;
    // A looping run ended within its start: the next tick starts it again.
    bool mRestartPending = false;
    int mShownFrame = 0;
    Clock mClock = [] { return std::chrono::steady_clock::now(); };

    boost::signals2::signal<void()> mAnimationStarted;
    boost::signals2::signal<void()> mAnimationLastStep;
    boost::signals2::signal<void()> mAnimationEnded;
};

} // namespace Velmora::DeclarativeUI
