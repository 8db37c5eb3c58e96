#pragma once

#include "Macros/MappingSet.h"

#include "Params/ParamId.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

// A list that never grows past N: an entry beyond it is refused, not stored, so the audio thread
// can hold one without allocating and nothing is ever written past its end.
template <typename T, size_t N> class FixedList
{
public:
    static constexpr size_t kCapacity = N;

    // False, with nothing stored, when the list is full.
    bool push_back(const T& inValue) noexcept(std::is_nothrow_copy_assignable_v<T>)
    {
        if (mSize == N)
            return false;
        mItems[mSize++] = inValue;
        return true;
    }
    void clear() noexcept { mSize = 0; }
    size_t size() const noexcept { return mSize; }
    bool empty() const noexcept { return mSize == 0; }
    const T& operator[](size_t inIndex) const noexcept { return mItems[inIndex]; }
    T& operator[](size_t inIndex) noexcept { return mItems[inIndex]; }
    const T* begin() const noexcept { return mItems.data(); }
    const T* end() const noexcept { return mItems.data() + mSize; }
    T* begin() noexcept { return mItems.data(); }
    T* end() noexcept { return mItems.data() + mSize; }

private:
    std::array<T, N> mItems{};
    size_t mSize = 0;
};

// One mapping acting on one target.
struct Contribution
{
    ParamId mSourceId = kNoParamId;
    // -1.0: read the source's current value.
    float mSourceValue = -1.0f;
    ParamId mBaseValueId = kNoParamId;
    ParamId mTotalValueId = kNoParamId;
    ParamId mMinValueId = kNoParamId;
    ParamId mMaxValueId = kNoParamId;
    // None: a direct mapping, which ties source and target together.
    ParamId mAmountId = kNoParamId;
    EnvStep mEnv;

    bool IsDirect() const noexcept { return mSourceId != kNoParamId && mAmountId == kNoParamId; }
    bool HasAmount() const noexcept { return mSourceId != kNoParamId && mAmountId != kNoParamId; }
};

inline constexpr size_t kMaxContributionsPerTarget = 36;
inline constexpr size_t kMaxTargetsPerSource = 108;
// Real chains of mappings are two or three deep; preset data can form a cycle.
inline constexpr size_t kMaxMappingDepth = 8;

using TargetContributions = FixedList<Contribution, kMaxContributionsPerTarget>;
using SourceTargets = FixedList<ParamId, kMaxTargetsPerSource>;

// The base values of targets: their values without any mapping, one pair per identifier.
using BaseValueList = std::vector<std::pair<ParamId, float>>;
void SetBaseValue(ParamId inId, BaseValueList& ioList, float inValue);
float GetOrAddBaseValue(ParamId inId, BaseValueList& ioList, float inValue);

// The number of envelope segments in use: the count parameter's share of the n positions, kept
// within 0 .. n - 1.
inline size_t EnvelopeSegmentsInUse(float inCount, size_t inPositions) noexcept
{
    if (inPositions == 0)
        return 0;
    const double scaled = static_cast<double>(inCount) * static_cast<double>(inPositions);
    if (!(scaled > 0.0))
        return 0;
    return std::min(inPositions - 1, static_cast<size_t>(std::min(scaled, static_cast<double>(inPositions))));
}

// What one mapping adds to its target: the source value, reshaped by the envelope, times the
// bipolar amount. inRead(id) gives a parameter's float, none when it holds data; inStepped is set
// for a target that is a two-item switch. The same code runs on both threads; only the reader differs.
template <typename Read>
float EvaluateContribution(const Contribution& inContribution, bool inStepped, Read&& inRead) noexcept
{
    if (inContribution.mSourceId == kNoParamId || inContribution.mAmountId == kNoParamId)
        return 0.0f;
    auto value = [&](ParamId inId) -> float
    {
        if (inId == kNoParamId)
            return 0.0f;
        return inRead(inId).value_or(0.0f);
    };
    const std::optional<float> amountValue = inRead(inContribution.mAmountId);
    const float amount = amountValue ? 2.0f * *amountValue - 1.0f : -1.0f;
    const float x =
        inContribution.mSourceValue == -1.0f ? value(inContribution.mSourceId) : inContribution.mSourceValue;

    const EnvStep& env = inContribution.mEnv;
    float d = x;
    const size_t positions = env.mXParamIds.size();
    if (positions > 0)
    {
        const size_t segments = EnvelopeSegmentsInUse(value(static_cast<ParamId>(env.mCountParamId)), positions);
        for (size_t i = 0; i < segments; ++i)
        {
            const float m = value(env.mXParamIds[i]);
            const float t = value(env.mXParamIds[i + 1]);
            const float w = i < env.mYParamIds.size() ? value(env.mYParamIds[i]) : 0.0f;
            const float c1 = i + 1 < env.mYParamIds.size() ? value(env.mYParamIds[i + 1]) : 0.0f;
            if (m == t)
                continue;
            if (m <= x && x < t)
                d = inStepped ? w : (x - m) * (c1 - w) / (t - m) + w;
            else if (x == 1.0f && t == 1.0f)
                d = c1;
        }
    }
    return d * amount;
}

inline float ClampUnit(float inValue) noexcept
{
    if (!(inValue > 0.0f))
        return 0.0f;
    return std::min(inValue, 1.0f);
}

} // namespace Velmora::WrapperLib
