#pragma once

#include "basictools/mapping/PotardMappingVariant.h"

#include <string>

namespace Velmora::MappingTools {

// The displayed value of a normalised one: flipped when the mapping says so, clamped to [0, 1],
// mapped, then scaled into the range unless the curve has its own. Allocation-free.
float ToMapped(const PotardMappingVariant& inMapping, float inNormalized) noexcept;

// Back from a displayed value: clamped into the range and normalised over it unless the curve
// has its own range (0 for an empty range), inverse-mapped, flipped, clamped to [0, 1].
float MappedToNormalized(const PotardMappingVariant& inMapping, float inMapped) noexcept;

// The value rounded to inPrecision decimals (halves away from zero) and written with that many,
// independently of the C locale; "-0.00" is written "0.00". A negative precision chooses from the
// magnitude: 2 below 0.0005, 3 below 1, 2 below 10, 1 below 100, else 0.
std::string FormatValueWithPrecision(float inValue, int inPrecision);

// The value a text that FormatValueWithPrecision wrote is read back as, by std::stof's reading.
float ReadWrittenValue(const std::string& inText) noexcept;

// The decimals FormatValueWithPrecision writes for that precision (a negative one chooses from the
// magnitude).
int DecimalsFor(float inValue, int inPrecision) noexcept;

// The value written at the fine precision and read back, minus the value written at the normal
// precision and read back.
float FineRemainder(const PotardMappingVariant& inMapping, float inValue);

} // namespace Velmora::MappingTools
