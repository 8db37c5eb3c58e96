#pragma once

namespace Velmora::WrapperLib {

// The last protection of the host's outputs: samples up to +8 dB pass untouched; beyond, a
// parabola that leaves the straight line with slope 1 at the knee bends them to +12 dB, which it
// reaches with slope 0 and never passes.
struct SafetyClip
{
    static constexpr float kKnee = 2.5118864f;   // +8 dB
    static constexpr float kLimit = 5.4502573f;  // where the curve reaches the ceiling
    static constexpr float kCeiling = 3.9810717f; // +12 dB

    static constexpr float Apply(float inSample) noexcept
    {
        const float magnitude = inSample < 0.0f ? -inSample : inSample;
        if (!(magnitude > kKnee))
            return inSample;
        const float sign = inSample >= 0.0f ? 1.0f : -1.0f;
        if (magnitude >= kLimit)
            return sign * kCeiling;
        return (inSample * -0.17016234f * sign + 1.854857f) * inSample + sign * -1.0736517f;
    }
};

} // namespace Velmora::WrapperLib
