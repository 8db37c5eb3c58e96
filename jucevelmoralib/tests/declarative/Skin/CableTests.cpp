// Patch cables: substeps, the straight and the sagging chain, the pins, fading under the mouse, the
// widget's bounds and path, the colour ramp and the strokes by thickness.

#include "jucevelmoralib/src/declarative/Skin/Cable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmora::JuceVelmoraLib;

namespace {

CableParameters Still()
{
    CableParameters p;
    p.mGravity = 0.0;
    p.mSpringStrength = 0.0;
    p.mFingerActive = false;
    return p;
}

double MaxDistanceFromLine(const Cable& inCable)
{
    // The ends lie on y = 100.
    double distance = 0.0;
    for (const CablePoint& point : inCable.GetPoints())
        distance = std::max(distance, std::abs(point.mY - 100.0));
    return distance;
}

TEST(Cable, SubstepsFollowTheElapsedTime)
{
    const CableParameters parameters;
    Cable cable("Cable Input 1", &parameters, 0, 100, 200, 100);
    const struct
    {
        int64_t now;
        int substeps;
    } steps[] = {{100000, 100}, {100005, 1}, {100025, 2}, {102025, 100}, {102025, 1}, {1, 1}};
    for (const auto& s : steps)
        EXPECT_EQ(cable.Step(s.now), s.substeps) << s.now;
}

TEST(Cable, StaysStraightWithoutForcesAndSagsUnderGravity)
{
    const CableParameters still = Still();
    Cable straight("a", &still, 0, 100, 200, 100);
    straight.Step(1000);
    straight.Step(2000);
    EXPECT_DOUBLE_EQ(MaxDistanceFromLine(straight), 0.0);

    const CableParameters defaults;
    Cable hanging("b", &defaults, 0, 100, 200, 100);
    hanging.Step(1000);
    const auto& points = hanging.GetPoints();
    EXPECT_GT(points[Cable::kPointCount / 2].mY, 105.0);
    // The pins stay where they were put.
    EXPECT_DOUBLE_EQ(points.front().mX, 0.0);
    EXPECT_DOUBLE_EQ(points.front().mY, 100.0);
    EXPECT_DOUBLE_EQ(points.back().mX, 200.0);
    EXPECT_DOUBLE_EQ(points.back().mY, 100.0);
    for (const CablePoint& point : points)
        EXPECT_TRUE(std::isfinite(point.mX) && std::isfinite(point.mY));

    hanging.Reset(0, 100, 200, 100);
    EXPECT_DOUBLE_EQ(MaxDistanceFromLine(hanging), 0.0);
}

TEST(Cable, DimsUnderTheMouseAwayFromItsEnds)
{
    CableParameters parameters = Still();
    Cable cable("c", &parameters, 0, 100, 200, 100);
    // Away from the mouse: up to 0.8.
    cable.Step(1000);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.01f);
    // Over the middle: after 0.3 s, down by 0.1 a step to 0.2.
    parameters.mFingerX = 100;
    parameters.mFingerY = 105;
    cable.Step(1100);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.01f);
    for (int64_t now = 1400; now < 2400; now += 100)
        cable.Step(now);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.2f, 0.01f);
    // Near a pin, or while a button is down, nothing dims.
    parameters.mFingerX = 5;
    cable.Step(2500);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.3f, 0.01f);
    parameters.mFingerX = 100;
    cable.SetMouseDown(true);
    cable.Step(3000);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.3f, 0.01f);
}

TEST(CableStyle, BoundsFollowTheChainAndThePathStartsAtItsFirstPoint)
{
    const CableParameters still = Still();
    Cable cable("c", &still, 20.4, 30.6, 120, 80);
    CableStyle& style = cable.GetStyle();
    style.SetPoints(cable.GetPoints());
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(10, 21, 120, 69));
    EXPECT_EQ(style.GetPixelPoints().front(), juce::Point<int>(20, 31));
    EXPECT_EQ(style.GetPath().getBounds().getTopLeft(), juce::Point<float>(10, 10));
    // The bounds keep a margin of 10 around the chain as it moves.
    cable.Reset(22, 32, 121, 81);
    style.SetPoints(cable.GetPoints());
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(12, 22, 119, 69));
    bool self = true, children = true;
    style.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);
}

TEST(CableStyle, RampRunsFromDarkToLight)
{
    CableStyle style("s");
    EXPECT_EQ(style.GetRamp()[0], juce::Colour(0x00000000u));
    style.SetColour(juce::Colour(0xFF804020u));
    const auto dark =
        juce::Colour::fromHSV(juce::Colour(0xFF804020u).getHue(), juce::Colour(0xFF804020u).getSaturation(),
                              0.5f * juce::Colour(0xFF804020u).getBrightness(), 1.0f);
    EXPECT_NEAR(style.GetRamp()[0].getRed(), dark.getRed(), 1);
    EXPECT_NEAR(style.GetRamp()[0].getGreen(), dark.getGreen(), 1);
    EXPECT_GT(style.GetRamp()[255].getRed(), style.GetRamp()[128].getRed());
    EXPECT_GT(style.GetRamp()[128].getRed(), style.GetRamp()[0].getRed());
    EXPECT_EQ(style.GetRamp()[255].getAlpha(), 255);
}

TEST(CableStyle, StrokesByThickness)
{
    const struct
    {
        int thickness;
        std::vector<std::pair<float, int>> strokes; // width, ramp entry
    } cases[] = {
        {5, {{3.3333335f, 0}, {2.3333335f, 170}, {1.3333335f, 255}}},
        {3, {{2.0f, 0}, {1.0f, 255}}},
        {1, {{0.6666667f, 0}}},
        // 0 / 0 for the first stroke: the dark end.
        {2, {{1.3333334f, 0}}},
    };
    for (const auto& c : cases)
    {
        CableStyle style("s");
        style.SetColour(juce::Colour(0xFF3060C0u));
        style.SetWidth(c.thickness);
        EXPECT_EQ(style.getWidth(), 0);
        const auto strokes = style.GetStrokes();
        ASSERT_EQ(strokes.size(), c.strokes.size()) << c.thickness;
        for (size_t k = 0; k < strokes.size(); ++k)
        {
            EXPECT_NEAR(strokes[k].mWidth, c.strokes[k].first, 1e-5) << c.thickness << " " << k;
            EXPECT_EQ(strokes[k].mRampIndex, c.strokes[k].second) << c.thickness << " " << k;
            EXPECT_EQ(strokes[k].mColour.getAlpha(), k == 0 ? 128 : 255);
        }
    }
}

} // namespace
