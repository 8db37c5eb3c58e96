#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Velmora {

// A folder the plug-in writes its files into: an absolute path below the filesystem root. There is
// no such folder for an empty text, a relative one (it would land in whatever folder the host runs
// in) or the root itself, so a file joined to it can never end up in one of those places.
class DataFolderPath
{
public:
    // Lexically normalised, without a trailing separator; nothing for "", a relative path or "/".
    static std::optional<DataFolderPath> From(std::string_view inPath);

    const std::string& String() const noexcept { return mPath; }
    // The folder + "/" + a path relative to it; "" when inRelative is empty, absolute or climbs out
    // of the folder ("..").
    std::string Join(std::string_view inRelative) const;

    bool operator==(const DataFolderPath&) const = default;

private:
    explicit DataFolderPath(std::string inPath) : mPath(std::move(inPath)) {}

    std::string mPath;
};

// The folder's path + "/" + inRelative when inFolder is a data folder path, else "".
std::string JoinBelowDataFolder(std::string_view inFolder, std::string_view inRelative);

// Makes inFolder and the folders between it and inBase, which must be there already and is never
// made: a folder the user's environment names (the home folder, an XDG folder) that does not exist
// is no place of ours to create. "" when inFolder is a folder now, else why not, in words for a
// log line ("the folder /nonexistent does not exist", the system's reason for a refusal).
std::string MakeFolderBelow(const std::string& inBase, const std::string& inFolder);

} // namespace Velmora
