#pragma once

// Plays, for each of a set of components, a sequence of steps that move and scale it from one
// rectangle to another (fractions of a root's size) along an easing curve, forward or backward, all
// components together. Components move by their affine transform, never by their bounds. Time comes
// from an injectable steady clock. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/graphics/Easing.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class MultipleStepComponentAnimator : public ISmartComponentListener,
                                      public Slots,
                                      public Signals,
                                      public IViewControlled,
                                      public juce::Timer,
                                      public IGuiLoadedListener
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // x, y, width, height.
    using Rect = std::array<double, 4>;

    struct AnimationStep
    {
        Rect mInitial{};
        Rect mFinal{};
        double mDuration = 0.0;
        Easing::EasingType mEasing = Easing::EasingType::Linear;
        bool mDrawAsImage = true;
        bool mToFront = false;
        bool mNoStart = false;
    };

    struct RunningStep
    {
        int mIndex = -1;
        int mDirection = 0;
        Rect mStart{};
        Rect mTarget{};
        double mDuration = 0.0;
        Easing::EasingType mEasing = Easing::EasingType::Linear;
        std::optional<std::chrono::steady_clock::time_point> mLastTick;
        double mElapsed = 0.0;
        bool mRunning = false;
    };

    static std::unique_ptr<MultipleStepComponentAnimator> Create(const rapidxml::xml_node<>& inNode,
                                                                 const std::string& inName, SShared& ioShared);
    MultipleStepComponentAnimator(const std::string& inName, IParameterControllerGenerator* inGenerator,
                                  const std::vector<uint32_t>& inParamIds, SmartComponent* inRoot);
    ~MultipleStepComponentAnimator() override;

    void onSmartComponentResized(SmartComponent* inComponent) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;
    void onAllGUILoaded() override;
    void timerCallback() override;
    void OnParamChanged(uint32_t inParamId) override;

    void ApplyStep(SmartComponent* inComponent, int inIndex, bool inFinal);
    void AnimateComponent(SmartComponent* inComponent, int inDirection);
    void StartNextStep(SmartComponent* inComponent, int inDirection, int inCurrent);

    void Animate(int inValue);
    void Interrupt();

    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    void AddStep(SmartComponent* inComponent, const AnimationStep& inStep);
    const std::map<SmartComponent*, RunningStep>& GetRuns() const noexcept { return mRuns; }
    int GetCurrentStep(SmartComponent* inComponent) const;
    // Disabled by its parameter or held (while a tutorial runs): requests jump to their end state.
    bool IsDisabled() const noexcept { return mDisabled || mHeld; }
    void SetHeld(bool inHeld) noexcept { mHeld = inHeld; }

private:
    // Slots.
    void AnimateVoid();
    void InterruptVoid();

    static const SlotRow<MultipleStepComponentAnimator> kSlots[];

    void RegisterSignals();
    void Follow(bool inForward, int inDirection);
    Rect Scaled(const Rect& inFractions) const;
    void Stop();

    SmartComponent* mRoot;
    uint32_t mDisableParam = kNoParamId;
    uint32_t mPositionParam = kNoParamId;
    bool mDisabled = false;
    bool mHeld = false;
    bool mOneWay = false;
    bool mInitialised = false;
    bool mDirection = false;
    std::map<SmartComponent*, std::vector<AnimationStep>> mSteps;
    std::map<SmartComponent*, uint64_t> mInitialSteps;
    std::map<SmartComponent*, int> mCurrentSteps;
    std::map<SmartComponent*, RunningStep> mRuns;
    Clock mClock = [] { return std::chrono::steady_clock::now(); };

    boost::signals2::signal<void(int)> mIsRunning;
    boost::signals2::signal<void()> mEnded;
    boost::signals2::signal<void(int)> mDirectionSignal;
};

} // namespace Velmora::DeclarativeUI
