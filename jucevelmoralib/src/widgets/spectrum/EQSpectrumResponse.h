#pragma once

// The responses an EQ spectrum draws itself, in dB at a frequency: a three-band equaliser (low
// shelf with its corner dip, bell, high shelf with its dip) and a low-pass and high-pass pair.
// Analogue magnitude-squared responses at s = jw; no sample-rate warping.

#include <juce_graphics/juce_graphics.h>

#include <span>
#include <vector>

namespace Velmora::JuceVelmoraLib::EQSpectrumResponse {

struct EqBands
{
    float lowFrequency = 100.0f;
    float lowGainDb = 0.0f;
    float lowCurve = 0.0f; // normalised 0..1
    float bellFrequency = 1000.0f;
    float bellGainDb = 0.0f;
    float bellQ = 1.0f;
    float highFrequency = 10000.0f;
    float highGainDb = 0.0f;
    float highCurve = 0.0f; // normalised 0..1
};

struct FilterPair
{
    bool lowPassActive = false;
    float lowPassFrequency = 20000.0f;
    float lowPassResonance = 0.0f; // mapped 0..1
    bool highPassActive = false;
    float highPassFrequency = 20.0f;
    float highPassResonance = 0.0f; // mapped 0..1
};

// The "Bell Q" of a normalised value: 0.1 to 12 on an exponential curve.
float BellQ(float inNormalised) noexcept;
// A "Resonance" of a normalised value: 0 to 1 on an exponential curve.
float Resonance(float inNormalised) noexcept;

double EqDb(const EqBands& inBands, double inFrequency) noexcept;
// Minus infinity where the high-pass meets 0 Hz.
double FilterDb(const FilterPair& inFilters, double inFrequency) noexcept;

// One value per frequency; an empty frequency list gives an empty curve.
void EqCurve(const EqBands& inBands, std::span<const float> inFrequencies, std::vector<float>& outDb);
void FilterCurve(const FilterPair& inFilters, std::span<const float> inFrequencies, std::vector<float>& outDb);

// The band-pass outline of a high-pass point p0 and a low-pass point p1, skirts reaching the bottom
// u further out: through both points, or, when the filters cross, through the crossing of the two
// skirts (the lower of the points' midpoint when the skirts are parallel, as with u = 0).
std::vector<juce::Point<float>> BandPassOutline(juce::Point<float> inHighPass, juce::Point<float> inLowPass,
                                                float inHighPassFrequency, float inLowPassFrequency, float inU);

} // namespace Velmora::JuceVelmoraLib::EQSpectrumResponse
