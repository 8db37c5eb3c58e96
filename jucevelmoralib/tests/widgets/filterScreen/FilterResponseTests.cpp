// The response formulas of the filter screens, each alone: (parameters, frequency, level) rows.

#include "jucevelmoralib/src/widgets/filterScreen/FilterResponses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

struct ResponseCase
{
    std::string mWhat;
    std::function<void(const std::vector<float>&, std::vector<float>&)> mFormula;
    float mFrequency;
    float mLevel;
    float mTolerance;
};

float LevelAt(const ResponseCase& inCase)
{
    const std::vector<float> f{inCase.mFrequency};
    std::vector<float> levels(1, 0.0f);
    inCase.mFormula(f, levels);
    return levels[0];
}

using namespace FilterResponse;

} // namespace

TEST(FilterResponse, FormulasGiveTheirKnownLevels)
{
    const auto multi = [](float inQ, int inMode, int inType, int inSlope)
    { return [=](const auto& inF, auto& outL) { MultiMode(inF, outL, 1000.0f, inQ, inMode, inType, inSlope); }; };
    const auto comb = [](bool inForward)
    { return [=](const auto& inF, auto& outL) { Comb(inF, outL, 1000.0f, 0.5f, inForward); }; };
    const auto surgeon = [](int inMode, float inWidth)
    { return [=](const auto& inF, auto& outL) { Surgeon(inF, outL, 1000.0f, inMode, inWidth); }; };
    const auto cluster = [](int inMode, float inQ, int inCount, float inSpread)
    { return [=](const auto& inF, auto& outL) { Cluster(inF, outL, 1000.0f, inQ, inMode, inSpread, inCount); }; };
    const auto twoPole = [](int inType, float inQ)
    { return [=](const auto& inF, auto& outL) { TwoPole(inF, outL, 1000.0f, inQ, inType); }; };
    const std::vector<ResponseCase> cases{
        {"12 dB low-pass, Q 1, at the cutoff", multi(1.0f, 1, 0, 0), 1000.0f, 0.0f, 1e-4f},
        {"12 dB low-pass, Q 2, at the cutoff", multi(2.0f, 1, 0, 0), 1000.0f, 6.0206f, 1e-3f},
        {"24 dB low-pass, Q 2, two sections", multi(2.0f, 2, 0, 1), 1000.0f, 12.0412f, 1e-3f},
        {"6 dB low-pass at the cutoff, whatever the Q", multi(9.0f, 0, 3, 0), 1000.0f, -3.0103f, 1e-3f},
        {"6 dB high-pass an octave up", multi(1.0f, 4, 3, 0), 2000.0f, -0.9691f, 1e-3f},
        {"band-pass divides by Q, not by its square", multi(4.0f, 8, 2, 0), 1000.0f, 6.0206f, 1e-3f},
        {"all-pass phase where a equals b", multi(1.0f, 14, 4, 0), 618.034f, -1.5708f, 1e-3f},
        {"feedback comb on a tooth", comb(false), 1000.0f, 6.0206f, 1e-3f},
        {"feedback comb on the next tooth", comb(false), 2000.0f, 6.0206f, 1e-3f},
        {"feedback comb half-way", comb(false), 500.0f, -3.5218f, 1e-3f},
        {"feed-forward comb on a tooth", comb(true), 1000.0f, 3.5218f, 1e-3f},
        {"feed-forward comb half-way", comb(true), 500.0f, -6.0206f, 1e-3f},
        {"formant vowel 0 on its first formant",
         [](const auto& inF, auto& outL) { Formant(inF, outL, 1.0f, 1.0f, 0.0f); }, 650.0f, 15.41f, 0.01f},
        {"formant vowel 4 is its own row", [](const auto& inF, auto& outL) { Formant(inF, outL, 1.0f, 1.0f, 4.0f); },
         202.0f, 15.0f, 0.2f},
        {"phaser of four stages at the corner", [](const auto& inF, auto& outL) { Phaser(inF, outL, 1000.0f, 4); },
         1000.0f, 0.0206f, 1e-3f},
        {"surgeon low-pass edge", surgeon(0, 0.5f), 1000.0f, -30.103f, 1e-2f},
        {"surgeon high-pass edge", surgeon(1, 0.5f), 1000.0f, -30.103f, 1e-2f},
        {"surgeon notch's upper edge at k times the cutoff", surgeon(2, 50.0f), 2000.0f, -30.103f, 1e-2f},
        {"surgeon notch bottom at the cutoff", surgeon(2, 50.0f), 1000.0f, -123.045f, 1e-2f},
        {"surgeon mode out of range stays flat", surgeon(7, 0.5f), 1000.0f, 0.0f, 0.0f},
        {"cluster band-pass at the centre", cluster(2, 8.0f, 1, 0.0f), 1000.0f, 9.0309f, 1e-3f},
        {"cluster +9 dB peaks at the centre", cluster(0, 2.0f, 1, 0.0f), 1000.0f, 1.909f, 5e-3f},
        {"cluster +18 dB peaks at the centre", cluster(1, 2.0f, 1, 0.0f), 1000.0f, 4.166f, 5e-3f},
        {"cluster five filters at full spread reach 5 fc", cluster(2, 8.0f, 5, 1.0f), 5000.0f, 9.0309f, 1e-3f},
        {"two-pole low-pass at G, Q 1", twoPole(1, 1.0f), 1000.0f, -1.7609f, 1e-3f},
        {"two-pole of an unknown type", twoPole(5, 1.0f), 1000.0f, -INFINITY, 0.0f},
    };
    for (const auto& c : cases)
    {
        const float level = LevelAt(c);
        if (std::isinf(c.mLevel))
            EXPECT_EQ(level, c.mLevel) << c.mWhat;
        else
            EXPECT_NEAR(level, c.mLevel, c.mTolerance) << c.mWhat;
    }
}

TEST(FilterResponse, PhaserNotchesAndStateVariableShapes)
{
    // Four stages: the notches of cos(4 phi) = -1 lie at tan(pi/8) and 1/tan(pi/8) times the corner.
    const std::vector<float> f{414.2136f, 2414.2136f, 300.0f};
    std::vector<float> levels(3, 0.0f);
    Phaser(f, levels, 1000.0f, 4);
    EXPECT_LT(levels[0], -60.0f);
    EXPECT_LT(levels[1], -60.0f);
    EXPECT_GT(levels[2], -20.0f);

    // The notch morph: 6 dB down far below, a zero at the cutoff.
    const std::vector<float> g{10.0f, 1000.0f};
    std::vector<float> svf(2, 0.0f);
    StateVariable(g, svf, 1000.0f, 0.0f, false, 0.5f);
    EXPECT_NEAR(svf[0], -6.0206f, 1e-2f);
    EXPECT_TRUE(std::isinf(svf[1]) && svf[1] < 0.0f);
    StateVariable(g, svf, 1000.0f, 0.0f, true, 0.0f);
    EXPECT_NEAR(svf[1], 10.0f * std::log10(1.0f / 4.0f), 1e-3f) << "band-pass with the damping of R = 0";
}

TEST(FilterResponse, ClusterAxesAndAnEmptyGrid)
{
    const std::vector<std::pair<int, std::pair<float, float>>> axes{
        {0, {-1.0f, 5.0f}},   {1, {-1.0f, 5.0f}},   {2, {-20.0f, 20.0f}}, {3, {-20.0f, 20.0f}},
        {4, {-40.0f, 30.0f}}, {5, {-40.0f, 30.0f}}, {6, {-60.0f, 10.0f}}, {9, {-40.0f, 30.0f}}};
    for (const auto& [mode, axis] : axes)
        EXPECT_EQ(ClusterAxis(mode), axis) << mode;
    const std::vector<float> none;
    std::vector<float> levels;
    Comb(none, levels, 1000.0f, 0.5f, false);
    Cluster(none, levels, 1000.0f, 2.0f, 6, 0.5f, 3);
    EXPECT_TRUE(levels.empty());
}
