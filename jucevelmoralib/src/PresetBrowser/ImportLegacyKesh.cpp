#include "jucevelmoralib/src/PresetBrowser/ImportLegacyKesh.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/Preset/PresetFiles.h"

#include <system_error>

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kCategory = "init";

bool ExistsOrThrow(const fs::path& inPath)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(inPath, error);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        throw fs::filesystem_error("status", inPath, error);
    return fs::exists(status);
}

// Strictly below the folder, both made canonical as far as they exist.
bool IsInside(const fs::path& inPath, const fs::path& inFolder)
{
    // The last component stays as it is: a link there is removed, never followed.
    std::error_code error;
    fs::path path = fs::absolute(inPath, error).lexically_normal();
    if (error)
        return false;
    if (path.filename().empty())
        path = path.parent_path();
    if (path.filename().empty() || path.filename() == "..")
        return false;
    path = fs::weakly_canonical(path.parent_path(), error) / path.filename();
    if (error)
        return false;
    const fs::path folder = fs::weakly_canonical(fs::absolute(inFolder), error);
    if (error || folder.empty())
        return false;
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    {
        if (f->empty())
            continue; // a trailing separator
        if (p == path.end() || *p != *f)
            return false;
    }
    for (; p != path.end(); ++p)
        if (!p->empty())
            return true;
    return false;
}

} // namespace

bool ImportLegacyKesh::ClearPath(const fs::path& inPath)
{
    return ClearPath(inPath, GetPresetsFolder());
}

bool ImportLegacyKesh::ClearPath(const fs::path& inPath, const fs::path& inPresetsFolder)
{
    if (!ExistsOrThrow(inPath))
    {
        VLOG_AT(kCategory, CLog::kNotice, "[ImportLegacyKesh::ClearPath] The directory doesn't exist : ",
                inPath.string());
        return true;
    }
    if (!IsInside(inPath, inPresetsFolder))
    {
        VLOG_AT(kCategory, CLog::kError, "[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory : ",
                inPath.string(), ": not inside the presets folder");
        return false;
    }
    try
    {
        fs::remove_all(inPath);
    }
    catch (const fs::filesystem_error& error)
    {
        VLOG_AT(kCategory, CLog::kError, "[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory : ",
                inPath.string(), ": ", error.what());
        return false;
    }
    catch (...)
    {
        VLOG_AT(kCategory, CLog::kError,
                "[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory (Unknown Error) : ",
                inPath.string());
        return false;
    }
    if (!ExistsOrThrow(inPath))
        return true;
    VLOG_AT(kCategory, CLog::kError, "[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory : ",
            inPath.string());
    return false;
}

bool ImportLegacyKesh::PresetExists(const std::string& inRelativePath)
{
    return PresetExists(inRelativePath, GetPresetsFolder());
}

bool ImportLegacyKesh::PresetExists(const std::string& inRelativePath, const std::string& inPresetsFolder)
{
    return ExistsOrThrow(fs::path(inPresetsFolder + "/" + inRelativePath));
}

} // namespace Velmora::JuceVelmoraLib
