#pragma once

#include "basictools/InputLimits.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Velmora::ZipTool {

// What one archive may unpack to: each kind of archive from outside has its caps in
// basictools/InputLimits.h.
using ExtractLimits = InputLimits::ArchiveLimits;

// The outcome of an archive operation: the text says why it failed.
struct ZipResult
{
    bool ok = false;
    std::string error;
    // Extraction: the first entry name in byte order, trailing separators removed ("" for none).
    std::string firstEntry;
    explicit operator bool() const noexcept { return ok; }
};

// Whether an entry name may be unpacked: relative, '/'-separated, no ".." component, no backslash,
// no drive ("C:") form and no control character.
bool IsSafeEntryName(std::string_view inName) noexcept;

// Unpacks every entry of the archive below the destination folder (made when missing). Every entry is
// checked before anything is written: a name that is not safe, a link, an encrypted entry, two entries
// naming one file ("a/b" and "a/./b" too), two entries sharing bytes of the archive, more entries or
// more bytes than the limits allow, or any error of the ZIP reader fails the whole archive.
// While writing, a target that would resolve outside the destination, or data beyond the size an
// entry declares, fails too; what was written stays inside the destination for the caller to remove.
ZipResult ExtractArchive(const std::filesystem::path& inArchive, const std::filesystem::path& inDestination,
                         const ExtractLimits& inLimits = {});
ZipResult ExtractArchive(std::istream& ioArchive, const std::filesystem::path& inDestination,
                         const ExtractLimits& inLimits = {});

// Writes the folder's files into a new archive (created or truncated), each named
// inRootName + "/" + its path below the folder (an empty root: the path alone), DEFLATE at the maximum level. Links are
// not followed and not stored, so nothing outside the folder ends up in the archive. A failed write removes the
// archive.
ZipResult WriteFolderToArchive(const std::filesystem::path& inFolder, const std::filesystem::path& inArchive,
                               const std::string& inRootName);

} // namespace Velmora::ZipTool
