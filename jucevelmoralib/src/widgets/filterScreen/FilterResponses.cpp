#include "jucevelmoralib/src/widgets/filterScreen/FilterResponses.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Velmora::JuceVelmoraLib::FilterResponse {

namespace {

constexpr double kTwoPi = 6.2831855;

float Db10(double inPower) noexcept
{
    return static_cast<float>(10.0 * std::log10(inPower));
}

struct Formants
{
    std::array<float, 4> f, g, b;
};

constexpr std::array<Formants, 5> kVowels{{
    {{650, 1080, 2650, 2900}, {0, -6, -7, -8}, {80, 90, 120, 130}},
    {{400, 1620, 2400, 2800}, {0, -12, -9, -12}, {40, 80, 100, 120}},
    {{290, 1870, 2800, 3250}, {0, -15, -18, -20}, {40, 90, 100, 120}},
    {{400, 800, 2600, 2800}, {0, -10, -12, -12}, {40, 80, 100, 120}},
    {{202, 1400, 2200, 3800}, {0, -12, -19, -20}, {40, 60, 100, 120}},
}};

// Spread offsets by filter count, exponents of the count.
constexpr std::array<std::array<float, 5>, 5> kClusterOffsets{{
    {0.0f},
    {-1.0f, 1.0f},
    {-1.0f, 0.0f, 1.0f},
    {-1.0f, -0.3333f, 0.3333f, 1.0f},
    {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f},
}};

float ClampAudible(double inFrequency) noexcept
{
    return static_cast<float>(std::clamp(inFrequency, 20.0, 20000.0));
}

} // namespace

void MultiMode(const Frequencies& inF, Levels& outLevels, float inCutoff, float inQ, int32_t inMode, int32_t inType,
               int32_t inSlope)
{
    const double fc = inCutoff;
    const double q = inQ;
    for (size_t i = 0; i < inF.size(); ++i)
    {
        const double F = inF[i] / fc;
        const double x = F * F;
        if (inMode == 0 || inMode == 4)
        {
            outLevels[i] = Db10(inMode == 0 ? 1.0 / (1.0 + x) : x / (1.0 + x));
            continue;
        }
        if (inType == 4)
        {
            const double a = 1.0 - x;
            const double b = F / q;
            double phase = 0.0;
            if (inSlope == 0)
                phase = -2.0 * std::atan(b / a);
            else if (inSlope == 1)
                phase = -2.0 * std::atan(2.0 * a * b / (a * a - b * b));
            else
                phase = -2.0 * std::atan((3.0 * a * a * b - b * b * b) / (a * a * a - 3.0 * a * b * b));
            outLevels[i] = static_cast<float>(phase);
            continue;
        }
        const double numerator = inType == 1 ? x * x : inType == 2 ? x : inType == 3 ? (x - 1.0) * (x - 1.0) : 1.0;
        const double k = inType == 2 ? q : 1.0;
        const double m = inSlope == 1 ? 20.0 : inSlope == 2 ? 30.0 : 10.0;
        outLevels[i] = static_cast<float>(m * std::log10(numerator / (((1.0 - x) * (1.0 - x) + x / (q * q)) * k)));
    }
}

void Formant(const Frequencies& inF, Levels& outLevels, float inShift, float inQ, float inVowel)
{
    const float vowel = std::clamp(inVowel, 0.0f, 4.0f);
    const auto row = static_cast<size_t>(std::floor(vowel));
    const float t = vowel - static_cast<float>(row);
    const auto& a = kVowels[row];
    const auto& b = kVowels[(row + 1) % kVowels.size()];
    std::array<double, 4> centre{}, sharpness{}, amplitude{};
    for (size_t k = 0; k < 4; ++k)
    {
        const double f = a.f[k] + t * (b.f[k] - a.f[k]);
        const double g = a.g[k] + t * (b.g[k] - a.g[k]);
        const double w = a.b[k] + t * (b.b[k] - a.b[k]);
        centre[k] = inShift * f;
        sharpness[k] = inQ * f / w;
        amplitude[k] = k == 0 ? 1.0 : std::exp2(0.1660964 * g);
    }
    for (size_t i = 0; i < inF.size(); ++i)
    {
        double sum = 0.0;
        for (size_t k = 0; k < 4; ++k)
        {
            const double r = inF[i] / centre[k];
            const double q = sharpness[k];
            sum += amplitude[k] * (r / q) / std::sqrt((1.0 - r * r) * (1.0 - r * r) + r * r / (q * q));
        }
        outLevels[i] = static_cast<float>(20.0 * std::log10(sum) + 15.0);
    }
}

void Phaser(const Frequencies& inF, Levels& outLevels, float inCutoff, int32_t inStages)
{
    constexpr double kMixOffset = -2.9896998;
    const double fc = inCutoff;
    for (size_t i = 0; i < inF.size(); ++i)
    {
        const double f = inF[i];
        const double phi = std::atan2(2.0 * fc * f, f * f - fc * fc);
        outLevels[i] = static_cast<float>(10.0 * std::log10(std::cos(inStages * phi) + 1.0) + kMixOffset);
    }
}

void Comb(const Frequencies& inF, Levels& outLevels, float inFrequency, float inGain, bool inFeedForward)
{
    const double g = inGain;
    for (size_t i = 0; i < inF.size(); ++i)
    {
        const double c = std::cos(kTwoPi * inF[i] / inFrequency);
        outLevels[i] = Db10(inFeedForward ? 1.0 + g * g + 2.0 * g * c : 1.0 / (1.0 + g * g - 2.0 * g * c));
    }
}

void StateVariable(const Frequencies& inF, Levels& outLevels, float inCutoff, float inResonance, bool inBandPass,
                   float inMorph)
{
    const double damping = 2.0 - 1.9636412 * inResonance;
    const double d = damping * damping;
    const double m = inMorph;
    for (size_t i = 0; i < inF.size(); ++i)
    {
        const double r = inF[i] / inCutoff;
        const double x = r * r;
        const double denominator = (1.0 - x) * (1.0 - x) + d * x;
        const double numerator = inBandPass ? x : (m * x + m - 1.0) * (m * x + m - 1.0);
        outLevels[i] = Db10(numerator / denominator);
    }
}

void Surgeon(const Frequencies& inF, Levels& outLevels, float inCutoff, int32_t inMode, float inWidth)
{
    if (inMode < 0 || inMode > 3)
        return;
    const double k = inMode >= 2 ? std::exp2(0.02 * inWidth) : 1.0;
    const double fc = inCutoff;
    const double c = std::pow(fc, 4.0);
    const double a = std::pow(fc * k, 4.0);
    const double b = std::pow(fc / k, 4.0);
    for (size_t i = 0; i < inF.size(); ++i)
    {
        const double u = std::pow(double{inF[i]}, 4.0);
        double p = 0.0;
        switch (inMode)
        {
        case 0:
            p = c / (u + c);
            break;
        case 1:
            p = u / (u + c);
            break;
        case 2:
            p = std::max(u / (u + a), b / (u + b));
            break;
        default:
            p = (u / (u + b)) * (a / (u + a));
            break;
        }
        outLevels[i] = static_cast<float>(100.0 * std::log10(p));
    }
}

std::pair<float, float> ClusterAxis(int32_t inMode) noexcept
{
    switch (inMode)
    {
    case 0:
    case 1:
        return {-1.0f, 5.0f};
    case 2:
    case 3:
        return {-20.0f, 20.0f};
    case 6:
        return {-60.0f, 10.0f};
    default:
        return {-40.0f, 30.0f};
    }
}

void Cluster(const Frequencies& inF, Levels& outLevels, float inCutoff, float inQ, int32_t inMode, float inSpread,
             int32_t inCount)
{
    const double q2 = double{inQ} * inQ;
    const auto denominator = [q2](double inG) { return (1.0 - inG) * (1.0 - inG) + inG / q2; };
    if (inMode == 4 || inMode == 5 || inMode > 6 || inMode < 0)
    {
        const double spread = 0.014 + 1.586 * inSpread;
        const double factor = inMode == 5 ? 20.0 : 10.0;
        const double low = ClampAudible(inCutoff * std::pow(5.0, -spread));
        const double high = ClampAudible(inCutoff * std::pow(5.0, spread));
        for (size_t i = 0; i < inF.size(); ++i)
        {
            const double hl = (inF[i] / low) * (inF[i] / low);
            const double hh = (inF[i] / high) * (inF[i] / high);
            const double lowPass = factor * std::log10(1.0 / denominator(hl));
            const double highPass = factor * std::log10(hh * hh / denominator(hh));
            outLevels[i] = static_cast<float>(std::max(lowPass, highPass));
        }
        return;
    }
    const int32_t count = std::clamp(inCount, 1, 5);
    const auto& offsets = kClusterOffsets[static_cast<size_t>(count - 1)];
    const double peak = inMode == 1 ? 36.0 : 18.0;
    const double scale = inMode == 1 ? 0.6 : 1.05;
    const double r = std::exp(0.0575646 * peak);
    const double bandScale = inMode == 3 ? 20.0 : 10.0;
    for (int32_t j = 0; j < count; ++j)
    {
        const double centre =
            ClampAudible(inCutoff * std::pow(double(count), offsets[static_cast<size_t>(j)] * inSpread));
        for (size_t i = 0; i < inF.size(); ++i)
        {
            const double ratio = inF[i] / centre;
            const double g = ratio * ratio;
            double value = 0.0;
            if (inMode == 6)
            {
                outLevels[i] += static_cast<float>(20.0 * std::log10((g - 1.0) * (g - 1.0) / denominator(g)));
                continue;
            }
            if (inMode <= 1)
                value =
                    (std::sqrt(((1.0 - g) * (1.0 - g) + g * r / q2) / ((1.0 - g) * (1.0 - g) + g / (r * q2))) - 1.0) *
                    scale;
            else
                value = bandScale * std::log10(g / (inQ * denominator(g)));
            outLevels[i] = j == 0 ? static_cast<float>(value) : std::max(outLevels[i], static_cast<float>(value));
        }
    }
}

void TwoPole(const Frequencies& inF, Levels& outLevels, float inCutoff, float inQ, int32_t inType)
{
    const double factor = inType == 0 ? 0.75 : 0.5;
    const double e = std::min(inQ * factor, 2.0);
    const double g = std::max(double{inCutoff}, 20.001);
    const double k = (2.0 - e) * g;
    for (size_t i = 0; i < inF.size(); ++i)
    {
        const double f = inF[i];
        const double squared = (g * g - f * f) * (g * g - f * f) + (f * k) * (f * k);
        const double magnitude = std::sqrt(squared);
        double numerator = 0.0;
        if (inType == 1)
            numerator = g * g * magnitude;
        else if (inType == 0)
            numerator = std::hypot(-f * f, g * f) * magnitude;
        outLevels[i] = Db10(numerator / squared);
    }
}

} // namespace Velmora::JuceVelmoraLib::FilterResponse
