#pragma once

// The response formulas of the filter screens as pure functions over a frequency grid: one level
// (dB, or radians for the all-pass phase) per frequency. Straight loops, no allocation.

#include <cstdint>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib::FilterResponse {

using Levels = std::vector<float>;
using Frequencies = std::vector<float>;

// Mode 0 and 4 take the first-order path; type 4 the all-pass phase; slope 0..2 sections.
void MultiMode(const Frequencies& inF, Levels& outLevels, float inCutoff, float inQ, int32_t inMode, int32_t inType,
               int32_t inSlope);
// Vowel 0..4 blends the rows of the formant table.
void Formant(const Frequencies& inF, Levels& outLevels, float inShift, float inQ, float inVowel);
void Phaser(const Frequencies& inF, Levels& outLevels, float inCutoff, int32_t inStages);
void Comb(const Frequencies& inF, Levels& outLevels, float inFrequency, float inGain, bool inFeedForward);
void StateVariable(const Frequencies& inF, Levels& outLevels, float inCutoff, float inResonance, bool inBandPass,
                   float inMorph);
// Mode 0 low-pass, 1 high-pass, 2 notch, 3 band-pass; any other mode writes nothing.
void Surgeon(const Frequencies& inF, Levels& outLevels, float inCutoff, int32_t inMode, float inWidth);
// The level axis the cluster screen sets for a mode.
std::pair<float, float> ClusterAxis(int32_t inMode) noexcept;
void Cluster(const Frequencies& inF, Levels& outLevels, float inCutoff, float inQ, int32_t inMode, float inSpread,
             int32_t inCount);
// Type 0 high-pass, 1 low-pass; any other type gives minus infinity.
void TwoPole(const Frequencies& inF, Levels& outLevels, float inCutoff, float inQ, int32_t inType);

} // namespace Velmora::JuceVelmoraLib::FilterResponse
