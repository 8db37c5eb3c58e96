#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// The one road from 8-bit text to the toolkit's strings. JUCE's own conversions trust that the bytes
// are whole UTF-8; given a broken sequence they read, and can write, past their buffers. Names and
// texts reach us from preset files, file names, the database, descriptions and peers, so every
// conversion of such text goes through here.

// The text to show: whole UTF-8 as it is; each broken sequence (bad lead byte, truncated or overlong
// sequence, surrogate, code point past U+10FFFF) becomes one U+FFFD, so a damaged name still reads as
// that name. The text ends at its first NUL, as the C strings it was read from do.
juce::String ToJuceText(std::string_view inText);

// The file a path names, or none for a path that is not whole UTF-8: the toolkit cannot name it, and a
// replaced or empty path would name another file.
std::optional<juce::File> ToJuceFile(std::string_view inPath);

// What a name (or a relative path; an absolute one as it is) names in the folder, or the folder itself
// for a name that is not whole UTF-8: a chooser then starts there, without a suggested name.
juce::File ChildFileOrFolder(const juce::File& inFolder, std::string_view inName);

} // namespace Velmora::JuceVelmoraLib

namespace Velmora::DeclarativeUI {
using JuceVelmoraLib::ChildFileOrFolder;
using JuceVelmoraLib::ToJuceFile;
using JuceVelmoraLib::ToJuceText;
} // namespace Velmora::DeclarativeUI
