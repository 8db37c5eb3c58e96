#include "jucevelmoralib/src/widgets/spectrum/EQSpectrumResponse.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib::EQSpectrumResponse {

namespace {

double Square(double inValue) noexcept
{
    return inValue * inValue;
}

// The corner section of a shelf: a peaking section of Q 1/sqrt(2) whose centre gain is s^4.
double CornerDip(double inW2, double inS) noexcept
{
    const double s2 = inS * inS;
    return (Square(1.0 - inW2) + 2.0 * s2 * inW2) / (Square(1.0 - inW2) + 2.0 * inW2 / s2);
}

double Ratio2(double inFrequency, double inCorner) noexcept
{
    return inCorner != 0.0 ? Square(inFrequency / inCorner) : 0.0;
}

double FilterK(float inResonance) noexcept
{
    return Square(2.0 - 1.9636412 * double(inResonance));
}

} // namespace

float BellQ(float inNormalised) noexcept
{
    const double x = std::clamp(double(inNormalised), 0.0, 1.0);
    return static_cast<float>(0.1 + 11.9 * std::expm1(5.0 * x) / std::expm1(5.0));
}

float Resonance(float inNormalised) noexcept
{
    const double x = std::clamp(double(inNormalised), 0.0, 1.0);
    return static_cast<float>(std::expm1(-2.26 * x) / std::expm1(-2.26));
}

double EqDb(const EqBands& inBands, double inFrequency) noexcept
{
    const auto gain = [](double inDb) { return std::pow(10.0, inDb / 40.0); };

    const double wl = Ratio2(inFrequency, inBands.lowFrequency);
    const double al = gain(inBands.lowGainDb);
    const double ql2 = Square(0.307 * inBands.lowCurve + 0.4);
    const double lowShelf = al * al * (Square(al - wl) + al * wl / ql2) / (Square(1.0 - al * wl) + al * wl / ql2);
    const double lowDip = CornerDip(wl, std::pow(10.0, -0.0225 * inBands.lowCurve * inBands.lowGainDb));

    const double wb = Ratio2(inFrequency, inBands.bellFrequency);
    const double ab2 = Square(gain(inBands.bellGainDb));
    const double qb2 = Square(double(inBands.bellQ));
    const double bell = (Square(1.0 - wb) + ab2 * wb / qb2) / (Square(1.0 - wb) + wb / (ab2 * qb2));

    const double wh = Ratio2(inFrequency, inBands.highFrequency);
    const double ah = gain(inBands.highGainDb);
    const double qh2 = Square(0.307 * inBands.highCurve + 0.4);
    const double highShelf = ah * ah * (Square(1.0 - ah * wh) + ah * wh / qh2) / (Square(ah - wh) + ah * wh / qh2);
    const double highDip = CornerDip(wh, std::pow(10.0, -0.0225 * inBands.highCurve * inBands.highGainDb));

    return 10.0 *
           (std::log10(lowDip) + std::log10(lowShelf) + std::log10(bell) + std::log10(highShelf) + std::log10(highDip));
}

double FilterDb(const FilterPair& inFilters, double inFrequency) noexcept
{
    double db = 0.0;
    if (inFilters.lowPassActive)
    {
        const double l = Ratio2(inFrequency, inFilters.lowPassFrequency);
        db += 10.0 * std::log10(1.0 / (Square(1.0 - l) + l * FilterK(inFilters.lowPassResonance)));
    }
    if (inFilters.highPassActive)
    {
        const double h = Ratio2(inFrequency, inFilters.highPassFrequency);
        db += 10.0 * std::log10(h * h / (Square(1.0 - h) + h * FilterK(inFilters.highPassResonance)));
    }
    return db;
}

void EqCurve(const EqBands& inBands, std::span<const float> inFrequencies, std::vector<float>& outDb)
{
    outDb.resize(inFrequencies.size());
    for (size_t j = 0; j < inFrequencies.size(); ++j)
        outDb[j] = static_cast<float>(EqDb(inBands, inFrequencies[j]));
}

void FilterCurve(const FilterPair& inFilters, std::span<const float> inFrequencies, std::vector<float>& outDb)
{
    outDb.resize(inFrequencies.size());
    for (size_t j = 0; j < inFrequencies.size(); ++j)
        outDb[j] = static_cast<float>(FilterDb(inFilters, inFrequencies[j]));
}

std::vector<juce::Point<float>> BandPassOutline(juce::Point<float> inHighPass, juce::Point<float> inLowPass,
                                                float inHighPassFrequency, float inLowPassFrequency, float inU)
{
    const juce::Point<float> start(inHighPass.x - inU, 0.0f);
    const juce::Point<float> end(inLowPass.x + inU, 0.0f);
    std::vector<juce::Point<float>> points{start};
    if (inHighPassFrequency < inLowPassFrequency)
    {
        points.push_back(inHighPass);
        points.push_back(inLowPass);
    }
    else if (inHighPassFrequency == inLowPassFrequency)
        points.push_back(inHighPass);
    else
    {
        // The general crossing of two lines, each through two points.
        const juce::Point<float> a = inHighPass - start;
        const juce::Point<float> b = end - inLowPass;
        const float denominator = a.x * b.y - a.y * b.x;
        if (denominator == 0.0f)
            points.push_back({(inHighPass.x + inLowPass.x) / 2.0f, std::min(inHighPass.y, inLowPass.y)});
        else
        {
            const juce::Point<float> d = inLowPass - start;
            const float t = (d.x * b.y - d.y * b.x) / denominator;
            points.push_back(start + a * t);
        }
    }
    points.push_back(end);
    return points;
}

} // namespace Velmora::JuceVelmoraLib::EQSpectrumResponse
