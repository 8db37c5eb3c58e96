#pragma once

// Easing curves for animated moves: progress t from 0 to 1 mapped to eased progress, 0 to 0 and
// 1 to 1.

#include <cstdint>
#include <string_view>

namespace Velmora::Easing {

enum class EasingType : int32_t
{
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    SineEaseIn,
    SineEaseOut,
    SineEaseInOut,
    CircularEaseIn,
    CircularEaseOut,
    CircularEaseInOut,
    ExponentialEaseIn,
    ExponentialEaseOut,
    ExponentialEaseInOut,
    ElasticEaseIn,
    ElasticEaseOut,
    ElasticEaseInOut,
    BackEaseIn,
    BackEaseOut,
    BackEaseInOut,
    BounceEaseIn,
    BounceEaseOut,
    BounceEaseInOut,
};

inline constexpr int32_t kEasingTypeCount = 31;

// The type named exactly so; any other text is Linear.
EasingType GetEasingTypeFromString(std::string_view inName);
std::string_view GetEasingName(EasingType inType);
// A type outside the list returns t.
float Apply(EasingType inType, float inT);

} // namespace Velmora::Easing
