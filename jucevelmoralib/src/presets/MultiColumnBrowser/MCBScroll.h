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
        : mEasing(inEasing), mDurationMs(inDurationMs)
    {
    }

    // Returns the position to show at once when there is no animation (duration 0).
    std::optional<int> MoveTo(int inTarget, int inCurrent, int64_t inNow)
    {
        mTarget = inTarget;
        if (mDurationMs == 0)
            return inTarget;
        if (!mRunning)
        {
            mRunning = true;
            mStart = inCurrent;
            mStartTime = inNow;
            mEndTime = inNow + static_cast<int64_t>(mDurationMs) * 1000000;
        }
        return std::nullopt;
    }

    // The position at that time; the last step lands on the target and ends the move.
    Step Advance(int64_t inNow)
    {
        if (mEndTime < inNow)
        {
            mRunning = false;
            return {mTarget, true};
        }
        const float t = static_cast<float>(inNow - mStartTime) * 0.000001f / static_cast<float>(mDurationMs);
        const float e = Easing::Apply(mEasing, t);
        return {static_cast<int>(std::floor(e * static_cast<float>(mTarget - mStart) + static_cast<float>(mStart))),
                false};
    }

    bool IsRunning() const noexcept { return mRunning; }
    int GetTarget() const noexcept { return mTarget; }

private:
    Easing::EasingType mEasing;
    uint64_t mDurationMs;
    bool mRunning = false;
    int mStart = 0;
    int mTarget = 0;
    int64_t mStartTime = 0;
    int64_t mEndTime = 0;
};

} // namespace Velmora::JuceVelmoraLib
