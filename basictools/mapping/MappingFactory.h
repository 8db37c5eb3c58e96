#pragma once

#include "basictools/mapping/PotardMappingVariant.h"

#include <string_view>

namespace Velmora::MappingTools {

// Mapping type numbers: 0 and 1 linear (0 over 0..1 whatever the range), 2 polynomial,
// 3 inverse polynomial, 4 and 8 exponential, 5 bipolar exponential, 6 bipolar polynomial,
// 7 bipolar variable-centre inverse power, 9 envelope time, 10 mixer time, 11 meter, 12 harmonic,
// 13 reverse, 14 piecewise linear, 15 inverse, 16 semitone to frequency; negative numbers are
// linear. A number above 16 throws CException "Potard Mapping not found.".
// The range ends are kept as given; the precision serves as normal and fine precision.
PotardMappingVariant CreatePotardMapping(int inType, int inPrecision, float inMin, float inMax, float inOrder,
                                         float inCenter);
void CreatePotardMapping(PotardMappingVariant& outMapping, int inType, int inPrecision, float inMin, float inMax,
                         float inOrder, float inCenter);

// A mapping tag "Type", "Type(Order)" or "Type(Order,Center)", blanks allowed around each part;
// the order defaults to 1 and the centre to 0.5. Type words: linear, poly, invpoly, exp,
// bipolarexp, bipolarpoly, bipolarinvpow, envtime, mixertime, meter, harmonic, reverse, piecewise,
// inverse, semitone2freq. Anything else throws CException "Not well formed mapping tag " + tag.
PotardMappingVariant CreatePotardMappingFromTag(std::string_view inTag, int inPrecision, float inMin, float inMax);
void CreatePotardMappingFromTag(float inMin, float inMax, PotardMappingVariant& outMapping, std::string_view inTag,
                                int inPrecision);

} // namespace Velmora::MappingTools
