#pragma once

#include <pluginterfaces/vst/vsttypes.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

// UTF-16 units a String128 field holds before its terminator.
inline constexpr size_t kString128Units = 127;

// UTF-8 text as UTF-16, cut to at most inMaxUnits units at a code-point boundary: a character that
// needs a surrogate pair is left out whole rather than split. Invalid bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view inText, size_t inMaxUnits = std::u16string::npos);

// A host's UTF-16 text (up to its NUL, at most inMaxUnits units) as UTF-8; an unpaired surrogate
// becomes U+FFFD.
std::string Utf16ToUtf8(const char16_t* inText, size_t inMaxUnits = kString128Units + 1);

// Fills a host string field (cut as above, always terminated).
void CopyToString128(std::string_view inText, Steinberg::Vst::String128 outText);

} // namespace Velmora::WrapperLib
