#pragma once

#include <cmath>
#include <cstdint>

namespace Velmora::WrapperLib {

// The last protection of the host's outputs: samples up to +8 dB pass untouched; beyond, a
// parabola that leaves the straight line with slope 1 at the knee bends them to +12 dB, which it
// reaches with slope 0 and never passes.
struct SafetyClip
{
    static constexpr float kKnee = 2.5118864f;    // +8 dB
    static constexpr float kLimit = 5.4502573f;   // where the curve reaches the ceiling
    static constexpr float kCeiling = 3.9810717f; // +12 dB

    // A finite sample through the curve.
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

    // One channel of a block in place. A NaN or an infinity would pass the curve as it is, and a host
    // that sums it spreads it over everything after: from the first such sample the channel stays
    // silent to the end of the block. True when the block held one. Audio thread.
    static bool ApplyToChannel(float* ioSamples, int32_t inCount) noexcept
    {
        if (!AnyOverKnee(ioSamples, inCount))
            return false;
        for (int32_t i = 0; i < inCount; ++i)
        {
            if (!std::isfinite(ioSamples[i]))
            {
                for (int32_t j = i; j < inCount; ++j)
                    ioSamples[j] = 0.0f;
                return true;
            }
            ioSamples[i] = Apply(ioSamples[i]);
        }
        return false;
    }

    // Whether a sample of the block needs the curve or is not finite (a NaN fails the comparison, an
    // infinity passes the knee). Nearly every block has none: this one pass, which the compiler turns
    // into vector compares, then leaves it as it is, instead of the sample loop above, whose early
    // exit keeps it scalar.
    static bool AnyOverKnee(const float* inSamples, int32_t inCount) noexcept
    {
        int32_t over = 0;
        for (int32_t i = 0; i < inCount; ++i)
            over |= !(std::fabs(inSamples[i]) <= kKnee) ? 1 : 0;
        return over != 0;
    }
};

} // namespace Velmora::WrapperLib
