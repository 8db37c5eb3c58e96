#include "jucevelmoralib/src/declarative/graphics/Easing.h"

#include "jucevelmoralib/src/declarative/GuiVocabulary.h"

#include <cmath>
#include <numbers>

namespace Velmora::Easing {

namespace {

// The names are the GUI vocabulary's, in the order of the types.
constexpr const auto& kNames = DeclarativeUI::Vocabulary::kEasingNames;
static_assert(kNames.size() == kEasingTypeCount);

constexpr float kPi = std::numbers::pi_v<float>;

// The bounce in single precision with its rounded coefficients; the thresholds compare in double.
float BounceOut(float t)
{
    if (static_cast<double>(t) < 4.0 / 11.0)
        return 7.5625f * t * t;
    if (static_cast<double>(t) < 8.0 / 11.0)
        return 9.075f * t * t - 9.9f * t + 3.4f;
    if (static_cast<double>(t) < 9.0 / 10.0)
        return 12.066482f * t * t - 19.635458f * t + 8.898061f;
    return 10.8f * t * t - 20.52f * t + 10.72f;
}

float BounceIn(float t) { return 1.0f - BounceOut(1.0f - t); }

float BackIn(float t) { return t * t * t - t * std::sin(t * kPi) / 6.0f; }

// Every curve computes in single precision.
float Curve(EasingType inType, float t)
{
    switch (inType)
    {
        case EasingType::Linear: return t;
        case EasingType::InQuad: return t * t;
        case EasingType::OutQuad: return t * (2.0f - t);
        case EasingType::InOutQuad: return t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f;
        case EasingType::InCubic: return t * t * t;
        case EasingType::OutCubic: return std::pow(t - 1.0f, 3.0f) + 1.0f;
        case EasingType::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 0.5f * std::pow(2.0f * t - 2.0f, 3.0f) + 1.0f;
        case EasingType::InQuart: return std::pow(t, 4.0f);
        case EasingType::OutQuart: return 1.0f - std::pow(t - 1.0f, 4.0f);
        case EasingType::InOutQuart: return t < 0.5f ? 8.0f * std::pow(t, 4.0f) : 1.0f - 8.0f * std::pow(t - 1.0f, 4.0f);
        case EasingType::InQuint: return std::pow(t, 5.0f);
        case EasingType::OutQuint: return std::pow(t - 1.0f, 5.0f) + 1.0f;
        case EasingType::InOutQuint:
            return t < 0.5f ? 16.0f * std::pow(t, 5.0f) : 0.5f * std::pow(2.0f * t - 2.0f, 5.0f) + 1.0f;
        case EasingType::SineEaseIn: return std::sin((t - 1.0f) * kPi / 2.0f) + 1.0f;
        case EasingType::SineEaseOut: return std::sin(t * kPi / 2.0f);
        case EasingType::SineEaseInOut: return 0.5f * (1.0f - std::cos(t * kPi));
        case EasingType::CircularEaseIn: return 1.0f - std::sqrt(1.0f - t * t);
        case EasingType::CircularEaseOut: return std::sqrt((2.0f - t) * t);
        case EasingType::CircularEaseInOut:
            return t < 0.5f ? 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t))
                            : 0.5f * (std::sqrt(-(2.0f * t - 3.0f) * (2.0f * t - 1.0f)) + 1.0f);
        case EasingType::ExponentialEaseIn: return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
        case EasingType::ExponentialEaseOut: return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case EasingType::ExponentialEaseInOut:
            if (t == 0.0f || t == 1.0f)
                return t;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f) : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
        case EasingType::ElasticEaseIn: return std::sin(13.0f * kPi * t / 2.0f) * std::pow(2.0f, 10.0f * t - 10.0f);
        case EasingType::ElasticEaseOut:
            return std::sin(-13.0f * kPi * (t + 1.0f) / 2.0f) * std::pow(2.0f, -10.0f * t) + 1.0f;
        case EasingType::ElasticEaseInOut:
            return t < 0.5f ? 0.5f * std::sin(13.0f * kPi * t) * std::pow(2.0f, 20.0f * t - 10.0f)
                            : 0.5f * std::sin(-13.0f * kPi * t) * std::pow(2.0f, -20.0f * t + 10.0f) + 1.0f;
        case EasingType::BackEaseIn: return BackIn(t);
        case EasingType::BackEaseOut: return 1.0f - BackIn(1.0f - t);
        case EasingType::BackEaseInOut:
        {
            if (t < 0.5f)
            {
                const float f = 2.0f * t;
                return 0.5f * (f * f * f - f * std::sin(f * kPi));
            }
            const float f = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * (f * f * f - f * std::sin(f * kPi));
        }
        case EasingType::BounceEaseIn: return BounceIn(t);
        case EasingType::BounceEaseOut: return BounceOut(t);
        case EasingType::BounceEaseInOut:
            return t < 0.5f ? 0.5f * BounceIn(2.0f * t) : 0.5f * BounceOut(2.0f * t - 1.0f) + 0.5f;
    }
    return t;
}

} // namespace

EasingType GetEasingTypeFromString(std::string_view inName)
{
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == inName)
            return static_cast<EasingType>(i);
    return EasingType::Linear;
}

std::string_view GetEasingName(EasingType inType)
{
    const auto index = static_cast<int32_t>(inType);
    return index >= 0 && index < kEasingTypeCount ? kNames[static_cast<size_t>(index)] : std::string_view{};
}

float Apply(EasingType inType, float inT)
{
    return Curve(inType, inT);
}

} // namespace Velmora::Easing
