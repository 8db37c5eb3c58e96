#include "basictools/DataFolderPath.h"
#include "basictools/SafeInput.h"

#include <filesystem>
#include <system_error>

namespace Velmora {

namespace fs = std::filesystem;

std::optional<DataFolderPath> DataFolderPath::From(std::string_view inPath)
{
    if (inPath.empty() || inPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    const fs::path path = fs::path(inPath).lexically_normal();
    if (!path.is_absolute() || path == path.root_path())
        return std::nullopt;
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // "/.." normalises to "/".
    if (text == "/")
        return std::nullopt;
    return DataFolderPath(std::move(text));
}

std::string DataFolderPath::Join(std::string_view inRelative) const
{
    if (inRelative.empty() || inRelative.find('\0') != std::string_view::npos)
        return {};
    const fs::path relative = fs::path(inRelative).lexically_normal();
    if (relative.is_absolute() || relative.empty() || relative == "." || *relative.begin() == "..")
        return {};
    std::string joined = (fs::path(mPath) / relative).string();
    while (joined.size() > 1 && joined.back() == '/')
        joined.pop_back();
    return joined;
}

std::string JoinBelowDataFolder(std::string_view inFolder, std::string_view inRelative)
{
    const std::optional<DataFolderPath> folder = DataFolderPath::From(inFolder);
    return folder ? folder->Join(inRelative) : std::string();
}

std::string MakeFolderBelow(const std::string& inBase, const std::string& inFolder)
{
    std::error_code error;
    if (fs::is_directory(inFolder, error))
        return {};
    const fs::path base = fs::path(inBase).lexically_normal();
    if (inBase.empty() || !IsPathInside(inFolder, base, Containment::kBelowOrSame))
        return "it does not lie in " + (inBase.empty() ? std::string("a known folder") : inBase);
    const fs::file_status status = fs::status(base, error);
    if (status.type() == fs::file_type::not_found)
        return "the folder " + base.string() + " does not exist";
    if (error)
        return base.string() + ": " + error.message();
    if (!fs::is_directory(status))
        return base.string() + " is not a folder";
    // The base is there: only the folders below it are made.
    fs::create_directories(inFolder, error);
    // The reason of a refused creation, not that of the check after it.
    std::error_code checked;
    if (fs::is_directory(inFolder, checked))
        return {};
    return error ? error.message() : (checked ? checked.message() : "something else has its name");
}

} // namespace Velmora
