#include "basictools/DataFolderPath.h"

#include <filesystem>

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

} // namespace Velmora
