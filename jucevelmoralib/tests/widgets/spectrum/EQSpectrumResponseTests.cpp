#include "jucevelmoralib/src/widgets/spectrum/EQSpectrumResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Response = Velmora::JuceVelmoraLib::EQSpectrumResponse;

TEST(EQSpectrumResponse, EqualiserBandsAtTheirFrequencies)
{
    // No gain: flat whatever the frequencies, curves and Q.
    Response::EqBands flat;
    flat.lowCurve = 0.7f;
    flat.highCurve = 1.0f;
    flat.bellQ = Response::BellQ(0.3f);
    for (const double f : {5.0, 100.0, 1234.0, 20000.0})
        EXPECT_NEAR(Response::EqDb(flat, f), 0.0, 1e-9) << f;

    // A bell gives its gain at its own frequency.
    for (const float gain : {-12.0f, 4.5f, 18.0f})
        for (const float q : {0.0f, 0.5f, 1.0f})
        {
            Response::EqBands bell;
            bell.bellFrequency = 2500.0f;
            bell.bellGainDb = gain;
            bell.bellQ = Response::BellQ(q);
            EXPECT_NEAR(Response::EqDb(bell, 2500.0), gain, 1e-4) << gain << " " << q;
        }

    // A low shelf of +6 dB gives half its gain at the corner; its Curve digs 5.4 dB there.
    Response::EqBands shelf;
    shelf.lowFrequency = 200.0f;
    shelf.lowGainDb = 6.0f;
    EXPECT_NEAR(Response::EqDb(shelf, 200.0), 3.0, 1e-4);
    EXPECT_NEAR(Response::EqDb(shelf, 2.0), 6.0, 0.01);
    shelf.lowCurve = 1.0f;
    EXPECT_NEAR(Response::EqDb(shelf, 200.0), 3.0 - 5.4, 1e-4);
}

TEST(EQSpectrumResponse, FilterPair)
{
    Response::FilterPair pair;
    EXPECT_EQ(Response::FilterDb(pair, 1000.0), 0.0);

    pair.lowPassActive = true;
    pair.lowPassFrequency = 1000.0f;
    pair.lowPassResonance = Response::Resonance(0.0f);
    EXPECT_NEAR(Response::FilterDb(pair, 1000.0), 10.0 * std::log10(0.25), 1e-6);
    EXPECT_NEAR(Response::FilterDb(pair, 0.0), 0.0, 1e-9);
    // Twelve dB per octave far above the corner.
    EXPECT_NEAR(Response::FilterDb(pair, 64000.0) - Response::FilterDb(pair, 32000.0), -12.04, 0.05);

    pair.highPassActive = true;
    pair.highPassFrequency = 50.0f;
    EXPECT_TRUE(std::isinf(Response::FilterDb(pair, 0.0)));
    EXPECT_LT(Response::FilterDb(pair, 0.0), 0.0);

    EXPECT_NEAR(Response::Resonance(1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(Response::BellQ(0.0f), 0.1f, 1e-6f);
    EXPECT_NEAR(Response::BellQ(1.0f), 12.0f, 1e-5f);

    std::vector<float> curve;
    const std::vector<float> frequencies{50.0f, 1000.0f};
    Response::FilterCurve(pair, frequencies, curve);
    ASSERT_EQ(curve.size(), 2u);
    EXPECT_FLOAT_EQ(curve[1], static_cast<float>(Response::FilterDb(pair, 1000.0)));
}

TEST(EQSpectrumResponse, BandPassOutlineStopsTheHighPassAtTheLowPass)
{
    using Point = juce::Point<float>;
    const Point hp(120.0f, 60.0f);
    const Point lp(80.0f, 40.0f);
    // Apart: up to the high-pass point, across to the low-pass one, down the far skirt.
    EXPECT_EQ(Response::BandPassOutline(lp, hp, 100.0f, 5000.0f, 10.0f),
              (std::vector<Point>{{70.0f, 0.0f}, lp, hp, {130.0f, 0.0f}}));
    EXPECT_EQ(Response::BandPassOutline(hp, hp, 800.0f, 800.0f, 10.0f).size(), 3u);

    // Crossed: the apex is where the two skirts meet, as the closed form gives it for u > 0.
    const float u = 10.0f;
    const auto crossed = Response::BandPassOutline(hp, lp, 5000.0f, 100.0f, u);
    ASSERT_EQ(crossed.size(), 3u);
    const float x = (lp.y * (lp.x + u) + hp.y * (hp.x - u)) / (hp.y + lp.y);
    const float y = hp.y * lp.y * (lp.x + 2.0f * u - hp.x) / (u * (hp.y + lp.y));
    EXPECT_NEAR(crossed[1].x, x, 1e-3f);
    EXPECT_NEAR(crossed[1].y, y, 1e-3f);
    EXPECT_EQ(crossed.front(), Point(hp.x - u, 0.0f));
    EXPECT_EQ(crossed.back(), Point(lp.x + u, 0.0f));

    // No padding: the skirts are parallel and the closed form divides by zero; the outline stays finite.
    const auto vertical = Response::BandPassOutline(hp, lp, 5000.0f, 100.0f, 0.0f);
    ASSERT_EQ(vertical.size(), 3u);
    EXPECT_TRUE(std::isfinite(vertical[1].x) && std::isfinite(vertical[1].y));
    EXPECT_EQ(vertical[1], Point(100.0f, 40.0f));
}
