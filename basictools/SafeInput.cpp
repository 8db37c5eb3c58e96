#include "basictools/SafeInput.h"

#include <utf8cpp/utf8.h>

namespace Velmora {

namespace fs = std::filesystem;

bool IsSinglePathComponent(std::string_view inName) noexcept
{
    return !inName.empty() && inName != "." && inName != ".." &&
           inName.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool IsSafePathElement(std::string_view inName) noexcept
{
    if (!IsSinglePathComponent(inName))
        return false;
    for (const char c : inName)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

namespace {

bool IsWithin(const fs::path& inPath, const fs::path& inFolder, Containment inContainment)
{
    if (inFolder.empty() || inPath.is_absolute() != inFolder.is_absolute())
        return false;
    auto part = inPath.begin();
    for (auto folder = inFolder.begin(); folder != inFolder.end(); ++folder, ++part)
    {
        if (folder->empty() && std::next(folder) == inFolder.end())
            break; // a folder written with a trailing separator
        if (part == inPath.end() || *part != *folder)
            return false;
    }
    // What is left of the path: nothing (the folder itself) or one or more entries below it.
    while (part != inPath.end() && part->empty())
        ++part;
    return part != inPath.end() || inContainment == Containment::kBelowOrSame;
}

} // namespace

bool IsPathInside(const fs::path& inPath, const fs::path& inFolder, Containment inContainment)
{
    const fs::path path = inPath.lexically_normal();
    // A path that climbs above its start lies nowhere below a folder.
    if (!path.empty() && *path.begin() == "..")
        return false;
    const fs::path folder = inFolder.lexically_normal();
    // No folder stands for the working folder: a relative path is below it.
    if (folder.empty() || folder == ".")
        return !path.is_absolute() && ((!path.empty() && path != ".") || inContainment == Containment::kBelowOrSame);
    return IsWithin(path, folder, inContainment);
}

namespace {

// The path with its links resolved: the longest part of it that is there is made canonical, and
// what does not exist yet follows as text. Unlike std::filesystem::weakly_canonical, a link whose
// target is missing counts as there, so that it fails to resolve instead of passing as a new name
// that a write would follow out of the folder. None when the existing part cannot be resolved (a
// dangling link, a loop, a folder that cannot be read).
std::optional<fs::path> ResolveExistingPart(const fs::path& inPath)
{
    std::error_code error;
    fs::path existing;
    fs::path rest;
    for (const fs::path& part : inPath)
    {
        if (!rest.empty())
        {
            rest /= part;
            continue;
        }
        const fs::path next = existing / part;
        const fs::file_type type = fs::symlink_status(next, error).type();
        if (type == fs::file_type::not_found)
            rest = part;
        else if (error)
            return std::nullopt;
        else
            existing = next;
    }
    const fs::path resolved = fs::canonical(existing.empty() ? fs::path(".") : existing, error);
    if (error)
        return std::nullopt;
    return rest.empty() ? resolved : (resolved / rest).lexically_normal();
}

} // namespace

bool IsResolvedPathInside(const fs::path& inPath, const fs::path& inFolder, Containment inContainment)
{
    const std::optional<fs::path> path = ResolveExistingPart(inPath);
    const std::optional<fs::path> folder = ResolveExistingPart(inFolder);
    return path && folder && IsWithin(*path, *folder, inContainment);
}

std::optional<fs::path> PathInsideFolder(const std::string& inFile, const fs::path& inFolder)
{
    const fs::path given(inFile);
    if (inFile.empty() || inFile.find('\0') != std::string::npos || !inFolder.is_absolute())
        return std::nullopt;
    for (const fs::path& part : given)
        if (part == "..")
            return std::nullopt;
    const fs::path folder = inFolder.lexically_normal();
    const fs::path path = given.is_absolute() ? given.lexically_normal() : (folder / given).lexically_normal();
    // Then where it really lands: a link inside the folder may lead out of it.
    if (!IsWithin(path, folder, Containment::kStrictlyBelow) || !IsResolvedPathInside(path, folder))
        return std::nullopt;
    return path;
}

bool IsValidUtf8(std::string_view inText) noexcept
{
    return inText.find('\0') == std::string_view::npos && utf8::is_valid(inText.begin(), inText.end());
}

bool IsSafeProgramArgument(std::string_view inText) noexcept
{
    if (!inText.empty() && inText.front() == '-')
        return false;
    for (const char c : inText)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace Velmora
