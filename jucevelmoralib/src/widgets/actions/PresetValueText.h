#pragma once

// Value texts that panel preset files keep: normalised floats with six decimals, data bytes in
// standard Base64, and sample paths relative to the samples folder. Readers never throw.

#include "basictools/InputLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::PresetValueText {

// Sample-path data holds at most this many bytes; its readers stop at a zero or at the block's end.
inline constexpr size_t kMaxPathBytes = InputLimits::kTextBlockBytes;

// "0.500000".
std::string FormatFloat(float inValue);
// The whole text as a decimal float; nothing for any other text.
std::optional<float> ParseFloat(std::string_view inText);
// The whole text as a decimal integer; nothing for any other text.
std::optional<int64_t> ParseInteger(std::string_view inText);

std::string EncodeBase64(const void* inData, size_t inSize);
// Nothing when the text is not standard Base64 (alphabet, padding, length).
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view inText);

// The path with the samples folder removed from its front; empty when it does not start with it
// or the folder is empty.
std::string StripSamplesFolder(std::string_view inPath, std::string_view inSamplesFolder);
// Backslashes read as slashes and the samples folder put in front of a non-empty path; nothing
// when the result is longer than kMaxPathBytes (cut short, it would name another file).
std::optional<std::string> RestoreSamplesFolder(std::string_view inStored, std::string_view inSamplesFolder);

// The bytes up to the first zero (at most inSize).
std::string TextOfData(const void* inData, size_t inSize);

} // namespace Velmora::JuceVelmoraLib::PresetValueText
