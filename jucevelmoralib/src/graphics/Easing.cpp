#include "jucevelmoralib/src/graphics/Easing.h"

#include "jucevelmoralib/src/DeclarativeUI/GuiVocabulary.h"

#include <cmath>
#include <numbers>

namespace Velmora::Easing {

namespace {

// The names are the GUI vocabulary's, in the order of the types.
constexpr const auto& kNames = DeclarativeUI::Vocabulary::kEasingNames;
static_assert(kNames.size() == kEasingTypeCount);

constexpr double kPi = std::numbers::pi;

double BounceOut(double t)
{
    if (t < 4.0 / 11.0)
        return 121.0 * t * t / 16.0;
    if (t < 8.0 / 11.0)
        return 363.0 / 40.0 * t * t - 99.0 / 10.0 * t + 17.0 / 5.0;
    if (t < 9.0 / 10.0)
        return 4356.0 / 361.0 * t * t - 35442.0 / 1805.0 * t + 16061.0 / 1805.0;
    return 54.0 / 5.0 * t * t - 513.0 / 25.0 * t + 268.0 / 25.0;
}

double BounceIn(double t) { return 1.0 - BounceOut(1.0 - t); }

double BackIn(double t) { return t * t * t - t * std::sin(t * kPi) / 6.0; }

double Curve(EasingType inType, double t)
{
    switch (inType)
    {
        case EasingType::Linear: return t;
        case EasingType::InQuad: return t * t;
        case EasingType::OutQuad: return t * (2.0 - t);
        case EasingType::InOutQuad: return t < 0.5 ? 2.0 * t * t : (4.0 - 2.0 * t) * t - 1.0;
        case EasingType::InCubic: return t * t * t;
        case EasingType::OutCubic: return std::pow(t - 1.0, 3) + 1.0;
        case EasingType::InOutCubic: return t < 0.5 ? 4.0 * t * t * t : 0.5 * std::pow(2.0 * t - 2.0, 3) + 1.0;
        case EasingType::InQuart: return std::pow(t, 4);
        case EasingType::OutQuart: return 1.0 - std::pow(t - 1.0, 4);
        case EasingType::InOutQuart: return t < 0.5 ? 8.0 * std::pow(t, 4) : 1.0 - 8.0 * std::pow(t - 1.0, 4);
        case EasingType::InQuint: return std::pow(t, 5);
        case EasingType::OutQuint: return std::pow(t - 1.0, 5) + 1.0;
        case EasingType::InOutQuint: return t < 0.5 ? 16.0 * std::pow(t, 5) : 0.5 * std::pow(2.0 * t - 2.0, 5) + 1.0;
        case EasingType::SineEaseIn: return std::sin((t - 1.0) * kPi / 2.0) + 1.0;
        case EasingType::SineEaseOut: return std::sin(t * kPi / 2.0);
        case EasingType::SineEaseInOut: return 0.5 * (1.0 - std::cos(t * kPi));
        case EasingType::CircularEaseIn: return 1.0 - std::sqrt(1.0 - t * t);
        case EasingType::CircularEaseOut: return std::sqrt((2.0 - t) * t);
        case EasingType::CircularEaseInOut:
            return t < 0.5 ? 0.5 * (1.0 - std::sqrt(1.0 - 4.0 * t * t))
                           : 0.5 * (std::sqrt(-(2.0 * t - 3.0) * (2.0 * t - 1.0)) + 1.0);
        case EasingType::ExponentialEaseIn: return t == 0.0 ? 0.0 : std::pow(2.0, 10.0 * t - 10.0);
        case EasingType::ExponentialEaseOut: return t == 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
        case EasingType::ExponentialEaseInOut:
            if (t == 0.0 || t == 1.0)
                return t;
            return t < 0.5 ? 0.5 * std::pow(2.0, 20.0 * t - 10.0) : 1.0 - 0.5 * std::pow(2.0, -20.0 * t + 10.0);
        case EasingType::ElasticEaseIn: return std::sin(13.0 * kPi * t / 2.0) * std::pow(2.0, 10.0 * t - 10.0);
        case EasingType::ElasticEaseOut: return std::sin(-13.0 * kPi * (t + 1.0) / 2.0) * std::pow(2.0, -10.0 * t) + 1.0;
        case EasingType::ElasticEaseInOut:
            return t < 0.5 ? 0.5 * std::sin(13.0 * kPi * t) * std::pow(2.0, 20.0 * t - 10.0)
                           : 0.5 * std::sin(-13.0 * kPi * t) * std::pow(2.0, -20.0 * t + 10.0) + 1.0;
        case EasingType::BackEaseIn: return BackIn(t);
        case EasingType::BackEaseOut: return 1.0 - BackIn(1.0 - t);
        case EasingType::BackEaseInOut:
        {
            if (t < 0.5)
            {
                const double f = 2.0 * t;
                return 0.5 * (f * f * f - f * std::sin(f * kPi));
            }
            const double f = 2.0 - 2.0 * t;
            return 0.5 * (1.0 - (f * f * f - f * std::sin(f * kPi))) + 0.5;
        }
        case EasingType::BounceEaseIn: return BounceIn(t);
        case EasingType::BounceEaseOut: return BounceOut(t);
        case EasingType::BounceEaseInOut: return t < 0.5 ? 0.5 * BounceIn(2.0 * t) : 0.5 * BounceOut(2.0 * t - 1.0) + 0.5;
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
    return static_cast<float>(Curve(inType, static_cast<double>(inT)));
}

} // namespace Velmora::Easing
