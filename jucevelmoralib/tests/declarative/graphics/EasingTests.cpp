#include "jucevelmoralib/src/declarative/graphics/Easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Velmora::Easing;

namespace {

TEST(Easing, NamesSelectTheirCurvesAndAnythingElseIsLinear)
{
    for (int32_t i = 0; i < kEasingTypeCount; ++i)
    {
        const auto type = static_cast<EasingType>(i);
        EXPECT_EQ(GetEasingTypeFromString(GetEasingName(type)), type) << GetEasingName(type);
    }
    EXPECT_EQ(GetEasingTypeFromString("BounceEaseInOut"), EasingType::BounceEaseInOut);
    EXPECT_EQ(static_cast<int32_t>(GetEasingTypeFromString("BounceEaseInOut")), 30);
    for (const char* other : {"", "linear", "inquad", "InQuad ", "Bounce"})
        EXPECT_EQ(GetEasingTypeFromString(other), EasingType::Linear) << other;
}

TEST(Easing, EveryCurveRunsFromZeroToOne)
{
    for (int32_t i = 0; i < kEasingTypeCount; ++i)
    {
        const auto type = static_cast<EasingType>(i);
        SCOPED_TRACE(std::string(GetEasingName(type)));
        EXPECT_NEAR(Apply(type, 0.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(Apply(type, 1.0f), 1.0f, 1e-3f);
    }
    // Outside the list: t itself.
    EXPECT_FLOAT_EQ(Apply(static_cast<EasingType>(99), 0.3f), 0.3f);
}

TEST(Easing, CurvesAtChosenPoints)
{
    const struct
    {
        EasingType type;
        float t;
        float expected;
    } cases[] = {
        {EasingType::Linear, 0.3f, 0.3f},
        {EasingType::InQuad, 0.5f, 0.25f},
        {EasingType::OutQuad, 0.5f, 0.75f},
        {EasingType::InOutQuad, 0.25f, 0.125f},
        {EasingType::InOutQuad, 0.75f, 0.875f},
        {EasingType::InOutCubic, 0.75f, 0.9375f},
        {EasingType::OutQuart, 0.5f, 0.9375f},
        {EasingType::InOutQuint, 0.25f, 0.015625f},
        {EasingType::SineEaseInOut, 0.5f, 0.5f},
        {EasingType::SineEaseOut, 1.0f / 3.0f, 0.5f},
        {EasingType::CircularEaseOut, 0.5f, 0.8660254f},
        {EasingType::CircularEaseInOut, 0.75f, 0.9330127f},
        {EasingType::ExponentialEaseIn, 0.5f, 0.03125f},
        {EasingType::ExponentialEaseInOut, 0.5f, 0.5f},
        {EasingType::BackEaseIn, 0.5f, 0.125f - 0.5f / 6.0f},
        // The second and third bounce pieces.
        {EasingType::BounceEaseOut, 0.5f, 0.71875f},
        {EasingType::BounceEaseOut, 0.8f, 0.9122438f},
        {EasingType::BounceEaseIn, 0.5f, 0.28125f},
        {EasingType::BounceEaseInOut, 0.25f, 0.140625f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Apply(c.type, c.t), c.expected, 1e-5f) << GetEasingName(c.type) << " at " << c.t;
}

TEST(Easing, TheBounceUsesItsSinglePrecisionCoefficients)
{
    // 9.075, 9.9 and 3.4 rounded to float leave the middle of the second piece a few steps above 0.71875.
    const float t = 0.5f;
    EXPECT_EQ(Apply(EasingType::BounceEaseOut, t), 9.075f * t * t - 9.9f * t + 3.4f);
    EXPECT_NE(Apply(EasingType::BounceEaseOut, t), 0.71875f);
}

TEST(Easing, OvershootsAndExactEnds)
{
    EXPECT_EQ(Apply(EasingType::ExponentialEaseIn, 0.0f), 0.0f);
    EXPECT_EQ(Apply(EasingType::ExponentialEaseOut, 1.0f), 1.0f);
    EXPECT_NEAR(Apply(EasingType::BackEaseIn, 0.2f), -0.0116f, 5e-4f);
    EXPECT_GT(Apply(EasingType::BackEaseOut, 0.8f), 1.0f);
    float elasticPeak = 0.0f;
    for (int i = 0; i <= 100; ++i)
        elasticPeak = std::max(elasticPeak, Apply(EasingType::ElasticEaseOut, static_cast<float>(i) / 100.0f));
    EXPECT_GT(elasticPeak, 1.0f);
    for (const int32_t outside : {-1, 31})
        EXPECT_FLOAT_EQ(Apply(static_cast<EasingType>(outside), 0.42f), 0.42f) << outside;
}

} // namespace
