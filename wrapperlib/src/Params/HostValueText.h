#pragma once

#include "Params/ItemList.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <optional>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

// What a host shows of a parameter's value: the value and its unit apart (a VST2 host asks for them
// one at a time) and together ("1.20 kHz").
struct HostValueText
{
    std::string mValue;
    std::string mUnit;

    std::string Joined() const { return mUnit.empty() ? mValue : mValue + " " + mUnit; }
};

// The host's text of a normalised value.
//
// With items: the item's text (ItemList::IndexOf). Otherwise the value through the mapping, written
// according to the unit:
// - "Hz": hertz below 1000 Hz, kilohertz from there ("500 Hz", "1.20 kHz"); "ms" and "s":
//   milliseconds below one second, seconds from there ("350 ms", "1.50 s"). The parameter's own unit
//   has the mapping's precision, the other one decimals chosen from its magnitude.
// - "s-ms", "ms-s", "Hz-kHz": the same, with the compound unit's decimals (ReadCompoundUnit).
// - "gain-dB" (optionally "-prec-A"): the value is a linear gain, shown in decibels with A decimals
//   (1 unless given): "-6.0 dB", and "-inf dB" for a gain of 0 or less.
// - any other unit: the number with the mapping's precision, then the unit; no unit: the number.
// The unit switches on the number as written, and automatic decimals follow the written number's
// magnitude, so that reading a text back and writing it again gives the same text.
HostValueText FormatHostValue(const ItemList* inItems, const MappingTools::PotardMappingVariant& inMapping,
                              std::string_view inUnit, float inNormalized);

// The normalised value of a host's text; none when the text names no value of the parameter.
//
// Blanks around the text are ignored. With items: an item's text, exactly or else ignoring ASCII
// case. Otherwise a decimal number, optionally followed by a unit of the parameter's kind (either
// unit of a scaled pair, "k" for kilohertz, "dB" for a gain in decibels, else the unit itself),
// compared ignoring ASCII case; a bare number is in the parameter's own unit, decibels for a gain.
// A value beyond the range is clamped into it, as the SDK's range parameters do ("inf" and "-inf"
// give the ends, "-inf dB" a gain of 0); NaN is refused.
std::optional<float> ParseHostValue(const ItemList* inItems, const MappingTools::PotardMappingVariant& inMapping,
                                    std::string_view inUnit, std::string_view inText);

} // namespace Velmora::WrapperLib
