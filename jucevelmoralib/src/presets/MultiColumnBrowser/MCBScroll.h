#pragma once

// The browser's horizontal scroll towards its deepest useful column: an eased move over a fixed
// duration, read against a clock the caller passes in (nanoseconds of a steady clock), so that a
// timer can step it and tests can drive it. A new target during a move keeps its start and end.

#include "jucevelmoralib/src/declarative/graphics/Easing.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace Velmora::JuceVelmoraLib {

class MCBScroll
{
public:
    struct Step
    {
        int mPosition = 0;
        bool mFinished = false;
    };

    explicit MCBScroll(Easing::EasingType inEasing = Easing::EasingType::InQuad, uint64_t inDurationMs = 250)
        : mEasing(inEasing), mAnimationDurationMs(inDurationMs)
    {
    }

    // Returns the position to show at once when there is no animation (duration 0).
    std::optional<int> MoveTo(int inTarget, int inCurrent, int64_t inNow)
    {
        mAnimationTargetX = inTarget;
        if (mAnimationDurationMs == 0)
            return inTarget;
        if (!mIsAnimating)
        {
            mIsAnimating = true;
            mAnimationStartX = inCurrent;
            mAnimationStartTime = inNow;
            mAnimationEndTime = inNow + static_cast<int64_t>(mAnimationDurationMs) * 1000000;
        }
        return std::nullopt;
    }

    // The position at that time; the last step lands on the target and ends the move.
    Step Advance(int64_t inNow)
    {
        if (mAnimationEndTime < inNow)
        {
            mIsAnimating = false;
            return {mAnimationTargetX, true};
        }
        const float t =
            static_cast<float>(inNow - mAnimationStartTime) * 0.000001f / static_cast<float>(mAnimationDurationMs);
        const float e = Easing::Apply(mEasing, t);
        return {static_cast<int>(std::floor(e * static_cast<float>(mAnimationTargetX - mAnimationStartX) +
                                            static_cast<float>(mAnimationStartX))),
                false};
    }

    bool IsRunning() const noexcept { return mIsAnimating; }
    int GetTarget() const noexcept { return mAnimationTargetX; }

private:
    Easing::EasingType mEasing;
    uint64_t mAnimationDurationMs;
    bool mIsAnimating = false;
    int mAnimationStartX = 0;
    int mAnimationTargetX = 0;
    int64_t mAnimationStartTime = 0;
    int64_t mAnimationEndTime = 0;
};

} // namespace Velmora::JuceVelmoraLib
