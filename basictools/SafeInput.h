#pragma once

// Text from outside (files, states, peers, the GUI description, a console client) that becomes part
// of a path or is handed on as text: the one place where such input is checked. Every refusal of an
// unsafe name, a path leading out of its folder or text that is not UTF-8 goes through these.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora {

// Whether a text may name one entry inside a folder: not empty, not "." or "..", and free of "/" and
// NUL, so that joining it to a folder never leaves that folder.
bool IsSinglePathComponent(std::string_view inName) noexcept;
// A name that becomes a file or folder name of its own: one entry as above, and no backslash or other
// control character either, since these names also travel to other systems' file names and to logs.
bool IsSafePathElement(std::string_view inName) noexcept;

enum class Containment
{
    kStrictlyBelow, // the folder itself is not inside
    kBelowOrSame,
};
// Whether the path lies inside the folder, compared component by component once "." and ".." are
// resolved as text: links are never followed. A relative path is inside a relative folder only; an
// empty folder is the working folder, below which every relative path lies that does not climb out.
bool IsPathInside(const std::filesystem::path& inPath, const std::filesystem::path& inFolder,
                  Containment inContainment = Containment::kStrictlyBelow);
// The same with the links of both resolved as far as they exist; false when either cannot be resolved
// (a link whose target is missing among them).
bool IsResolvedPathInside(const std::filesystem::path& inPath, const std::filesystem::path& inFolder,
                          Containment inContainment = Containment::kStrictlyBelow);
// A file a peer names, confined to a folder: a relative name below it, a full path only when it lies
// inside it; none for a name with ".." or a NUL, for the folder itself, when the folder is not a
// full path (a relative name would then land below the working folder), or when the name, its links
// resolved, leads out of the folder (IsResolvedPathInside). The path given back is the name as
// written, joined to the folder.
std::optional<std::filesystem::path> PathInsideFolder(const std::string& inFile, const std::filesystem::path& inFolder);

// Whether the whole text is valid UTF-8 and holds no NUL (which would cut it short for every reader).
bool IsValidUtf8(std::string_view inText) noexcept;
// Whether a text may go to another program as the value of one of its options (each argument passed
// on its own, no shell): it must not read as an option itself (no leading "-"), and holds no NUL
// (which would cut it short) or other control character.
bool IsSafeProgramArgument(std::string_view inText) noexcept;

} // namespace Velmora
