#pragma once

// Readers of what the curve widgets receive through parameters: curve blocks and voice histories
// come from presets and the engine, so every reader checks sizes and turns bad numbers into ones
// that index nothing outside the curve. Pure functions, any thread.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// A widget's parameter list: the listed ids, or the single "param" when the node lists none.
std::vector<uint32_t> ParameterList(const DeclarativeUI::SParameterAttribute& inParams);

// A normalised parameter value limited to 0..1; NaN reads 0.
float UnitValueOrZero(float inValue) noexcept;

// The points of a curve block (one float per point): none for a missing block, fewer than 4 bytes, or
// a block whose whole floats are not inPointCount (any count when inPointCount is 0). NaN reads 0.
std::optional<std::vector<float>> DecodeCurveBlock(const void* inData, size_t inSize, size_t inPointCount);

// The voices of a remanence block kept for the trails: 32 voices of inDepth point indices each,
// newest first; an entry that is no point of the curve (NaN, negative, inPointCount or more) is -1.
// None for a missing block or one whose depth (bytes / 128) is not inDepth.
inline constexpr size_t kRemanenceVoices = 32;
std::optional<std::vector<int>> DecodeRemanenceBlock(const void* inData, size_t inSize, size_t inDepth,
                                                     size_t inPointCount);

// Little-endian words and single-precision floats of the byte records.
uint32_t ReadLittleEndianWord(const uint8_t* inBytes) noexcept;
void WriteLittleEndianWord(uint8_t* outBytes, uint32_t inWord) noexcept;
float ReadLittleEndianFloat(const uint8_t* inBytes) noexcept;
void WriteLittleEndianFloat(uint8_t* outBytes, float inValue) noexcept;

// An ARGB colour written in hexadecimal, as a colour slot reads it (ColourFromSlotText): std::stoul
// in base 16, the low 32 bits; a text that does not convert is the "no colour" white 0x00FFFFFF.
juce::Colour HexColour(const std::string& inText);

// Grid counts from a parameter's item texts (the leading decimal number of each): empty texts keep
// ioChoices. Counts outside 1..254 throw "[inOwner] Grid choice <text> must lie between 1 and 254";
// a text without a number throws the conversion's invalid_argument.
void ReadGridChoices(const std::vector<std::string>& inTexts, std::string_view inOwner,
                     std::vector<uint8_t>& ioChoices);

// One tick of fading markers: every running counter down by one; false once none runs.
bool TickDown(std::span<int> ioCounters) noexcept;

// The playback position and direction a tracking value encodes; NaN reads 0.
struct TrackingPosition
{
    int mDirection = 0;
    float mPosition = 0.0f;
    // The point index of the position, kept within the curve.
    int IndexOn(float inHalfSpan, int inPointCount) const noexcept;
};
TrackingPosition DecodeTracking(float inValue) noexcept;

} // namespace Velmora::JuceVelmoraLib
