#pragma once

// Caps on what comes from outside the process: console clients and the archives a user imports.
// Each lies far above what a real user meets; it bounds what one input can make the plug-in hold
// (descriptors, files and bytes on disk). Then the limits of a type or an allocation that outside
// values must fit, with their one refusal text. Kept together so that every cap is found here.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Velmora::InputLimits {

// Sessions the console's message server holds at once. A console client is one person's terminal
// or one script; each session holds a descriptor of the host's process. A connection beyond is told
// so and closed at once.
inline constexpr size_t kMaxConsoleSessions = 32;
// One frame a console session takes, its length field excluded. A frame is gathered whole before it
// is read, and its length comes first: a peer must not make a session hold gigabytes.
inline constexpr uint32_t kMaxFrameLength = 64 * 1024;
// One message a service connection takes, its length field excluded; held whole for the same reason.
inline constexpr uint32_t kMaxServiceMessageLength = 64 * 1024;

// What one archive may unpack to: its entries, and its uncompressed bytes all together. The
// defaults serve the archives the plug-in itself wrote.
struct ArchiveLimits
{
    size_t maxEntries = 10'000;
    uint64_t maxTotalSize = uint64_t{1} << 30;
};

// Preset and bank archives: presets, their bank's picture and the sample files they play, which
// make the bulk.
inline constexpr ArchiveLimits kPresetArchive{10'000, uint64_t{1} << 30};
// Playlist archives (".zplst"), and the older projects that came as such archives: a playlist's text
// and its own copies of its presets, no samples (three entries a song: thousands of songs).
inline constexpr ArchiveLimits kPlaylistArchive{10'000, uint64_t{256} << 20};
// The store's catalogue: its text and the packs' pictures.
inline constexpr ArchiveLimits kCatalogueArchive{10'000, uint64_t{256} << 20};

// ---- Limits of a type or an allocation
//
// Where an outside value must fit a type or an allocation, it is refused exactly at that limit and
// with the one text below; no other count or length is capped. A limit here is the largest value
// still accepted.

// A text kept in a fixed block of 256 bytes (a data parameter's folder): readers stop at the first
// zero or at the block's end, so a text may fill the whole block.
inline constexpr size_t kTextBlockBytes = 256;
// Things named by a one-byte index (modulation sources, draggable slots): 0 to 255.
inline constexpr size_t kByteIndexed = 256;
// Frames of one sample channel read into memory as floats (512 MiB; 46 minutes at 48 kHz): a sample
// file is outside input, and its header may claim any count.
inline constexpr uint64_t kSampleFrames = uint64_t{1} << 27;
// Pixels of one picture decoded from a file (256 MiB as 32-bit pixels): a decoder allocates whatever
// size a header claims before it reads a single pixel.
inline constexpr uint64_t kDecodedPicturePixels = uint64_t{1} << 26;
// Either side of an editor a host asks for, in pixels: the largest screens are 7680 by 4320, and the
// editor's picture of a larger rectangle would take gigabytes.
inline constexpr int32_t kEditorSide = 8192;
// Things numbered by a signed 32-bit index from 0 (the generated slots of a dispatcher, which pass
// their index as an int): 0 to 2^31 - 1.
inline constexpr uint64_t kInt32Indexed = uint64_t{std::numeric_limits<int32_t>::max()} + 1;

// Items of one list whose item a host reads as a normalised single-precision value: beyond 2^24,
// two neighbouring items share a value.
inline constexpr uint64_t kFloatIndexedItems = uint64_t{1} << 24;

// The refusal: "<what>: <value> is beyond the limit of <limit>".
inline std::string LimitRefusal(std::string_view inWhat, std::string_view inValue, uint64_t inLimit)
{
    return std::string(inWhat) + ": " + std::string(inValue) + " is beyond the limit of " + std::to_string(inLimit);
}

template <class Number>
requires std::numeric_limits<Number>::is_integer std::string LimitRefusal(std::string_view inWhat, Number inValue,
                                                                          uint64_t inLimit)
{
    return LimitRefusal(inWhat, std::to_string(inValue), inLimit);
}

} // namespace Velmora::InputLimits
