#pragma once

// Layouts whose children slide to their places over a fixed time instead of jumping there: the
// animated layout moves every placement the layout makes; the component animator moves children
// only when its slot "animate" is called, toggling some between two given places. Linear moves on
// a juce::Timer; elapsed time comes from an injectable steady clock. Message thread only.

#include "jucevelmoralib/src/declarative/Layout.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace Velmora::DeclarativeUI {

// One timed move of one item; a finished move keeps its place in the list with everything at -1.
struct LayoutMove
{
    int mFromX = -1;
    int mFromY = -1;
    int mToX = -1;
    int mToY = -1;
    int mIndex = -1;
    std::optional<std::chrono::steady_clock::time_point> mLastTick;
    double mElapsed = 0.0;

    bool IsFinished() const noexcept { return mFromX == mToX && mFromY == mToY; }
};

// The moves, their timing and their ticks, shared by both animated layouts.
class AnimatedLayoutBase : public Layout, public juce::Timer
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    AnimatedLayoutBase(const std::string& inName, LayoutAttribute inAttribute);
    ~AnimatedLayoutBase() override;

    bool onSmartComponentVisibilityChangeRequested(SmartComponent* inComponent, bool inVisible) override;
    void SetLayoutSize(int inWidth, int inHeight) override;
    void timerCallback() override;

    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    int GetTimeMs() const noexcept { return mTimeMs; }
    int GetStepCount() const noexcept { return mStepCount; }
    const std::vector<LayoutMove>& GetMoves() const noexcept { return mMoves; }

protected:
    // "time-ms" and "nb-step" of a "smartcomponent" node that names an item.
    void ReadTiming(const rapidxml::xml_node<>& inNode);
    int IndexOf(const SmartComponent* inComponent) const;
    void StartMove(LayoutMove inMove);
    void RestartTimer();
    // Both passes of a row or column; the second hands each item to inPlace.
    void PlaceAll(int inLength, std::string_view inOperation,
                  const std::function<void(SmartComponent*, int, int, int, int)>& inPlace);

    int mTimeMs = 500;
    int mStepCount = 10;
    int mPendingWidth = -1;
    int mPendingHeight = -1;
    std::vector<LayoutMove> mMoves;

private:
    Clock mClock = [] { return std::chrono::steady_clock::now(); };
};

class AnimatedLayout : public AnimatedLayoutBase
{
public:
    static std::unique_ptr<AnimatedLayout> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  SShared& ioShared);
    using AnimatedLayoutBase::AnimatedLayoutBase;

    void ResizeLayout(SmartComponent* inComponent) override;
    void SetComponentBounds(SmartComponent* inComponent, int inX, int inY, int inWidth, int inHeight) override;
};

class ComponentAnimator : public AnimatedLayoutBase
{
public:
    // Fractions of the layout component's size.
    struct AnimatorPositions
    {
        float mInitialX = 0.0f;
        float mInitialY = 0.0f;
        float mFinalX = 0.0f;
        float mFinalY = 0.0f;
    };

    static std::unique_ptr<ComponentAnimator> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     SShared& ioShared);
    ComponentAnimator(const std::string& inName, LayoutAttribute inAttribute);

    void UpdateSizes(bool) override {}
    void ResizeLayout(SmartComponent*) override {}
    int GetLayoutHeight() override;
    int GetLayoutWidth() override;

    void AnimateLayout();
    void AnimateComponent(SmartComponent* inComponent, int inX, int inY, int inWidth, int inHeight);

private:
    std::map<std::string, AnimatorPositions> mPositions;
};

} // namespace Velmora::DeclarativeUI
