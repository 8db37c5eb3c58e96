#pragma once

// Caps on what comes from outside the process: console clients and the archives a user imports.
// Each lies far above what a real user meets; it bounds what one input can make the plug-in hold
// (descriptors, files and bytes on disk). Kept together so that every cap of the kind is found here.

#include <cstddef>
#include <cstdint>

namespace Velmora::InputLimits {

// Sessions the console's message server holds at once. A console client is one person's terminal
// or one script; each session holds a descriptor of the host's process. A connection beyond is told
// so and closed at once.
inline constexpr size_t kMaxConsoleSessions = 32;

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
// The store's catalogue: its text and the packs' pictures (its entries also within the catalogue's
// own list cap).
inline constexpr ArchiveLimits kCatalogueArchive{10'000, uint64_t{256} << 20};

} // namespace Velmora::InputLimits
