#include "jucevelmoralib/src/Preset/FactoryContent.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace Velmora::JuceVelmoraLib {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCategory = "preset";

// A name no other writer (this process or another instance) uses at the same time.
fs::path TemporaryName(const fs::path& inTarget)
{
    static std::atomic<unsigned> sCounter{0};
    return inTarget.parent_path() / ("." + inTarget.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                     std::to_string(sCounter.fetch_add(1)) + ".part");
}

// Whether the presets folder's copy is up to date: as recent as the factory file and, at the same
// time, of the same size (another size at the same time is a copy that went wrong).
bool IsCurrent(const fs::path& inTarget, fs::file_time_type inTime, uintmax_t inSize, std::error_code& outError)
{
    const fs::file_status status = fs::status(inTarget, outError);
    if (status.type() == fs::file_type::not_found)
    {
        outError.clear();
        return false;
    }
    if (outError)
        return false;
    if (status.type() != fs::file_type::regular)
    {
        outError = std::make_error_code(std::errc::file_exists);
        return false;
    }
    const fs::file_time_type time = fs::last_write_time(inTarget, outError);
    if (outError)
        return false;
    if (time != inTime)
        return time > inTime;
    const uintmax_t size = fs::file_size(inTarget, outError);
    return !outError && size == inSize;
}

// "<instrument>/Factory/...": a preset of a factory bank.
bool IsFactoryBankFile(const fs::path& inRelative)
{
    auto part = inRelative.begin();
    return part != inRelative.end() && ++part != inRelative.end() && *part == "Factory";
}

// Writes the copy beside the target, then puts it in place in one rename. The copy is the user's
// to change (tags, playlists), whatever the bundle's permissions.
void Copy(const fs::path& inSource, const fs::path& inTarget, fs::file_time_type inTime, std::error_code& outError)
{
    fs::create_directories(inTarget.parent_path(), outError);
    if (outError)
        return;
    const fs::path temporary = TemporaryName(inTarget);
    if (fs::copy_file(inSource, temporary, fs::copy_options::overwrite_existing, outError) && !outError)
    {
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, outError);
        if (!outError)
            fs::last_write_time(temporary, inTime, outError);
        if (!outError)
            fs::rename(temporary, inTarget, outError);
    }
    if (outError)
    {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
}

} // namespace

std::string GetFactoryContentFolder()
{
    const std::string resources = Resources::GetInstance().GetResourcesFolder();
    if (resources.empty())
        return {};
    const std::string folder = JoinPath(JoinPath(resources, "factory"), "preset");
    std::error_code error;
    return fs::is_directory(folder, error) ? folder : std::string();
}

FactoryInstallResult InstallFactoryContent(const std::string& inFactoryFolder, const std::string& inPresetsFolder)
{
    FactoryInstallResult result;
    if (inFactoryFolder.empty() || inPresetsFolder.empty())
        return result;
    fs::path firstFailed;
    std::error_code firstError;
    const auto fail = [&](const fs::path& inPath, const std::error_code& inError)
    {
        if (result.mFailed++ == 0)
        {
            firstFailed = inPath;
            firstError = inError;
        }
    };

    const fs::path factory(inFactoryFolder);
    const fs::path presets(inPresetsFolder);
    std::error_code error;
    fs::recursive_directory_iterator entry(factory, error);
    if (error)
        fail(factory, error);
    for (const fs::recursive_directory_iterator end; !error && entry != end; entry.increment(error))
    {
        const fs::path& source = entry->path();
        std::error_code fileError;
        if (!entry->is_regular_file(fileError) || source.filename().string().starts_with('.'))
            continue;
        const fs::file_time_type time = entry->last_write_time(fileError);
        const uintmax_t size = fileError ? 0 : entry->file_size(fileError);
        const fs::path target = presets / source.lexically_relative(factory);
        if (fileError)
        {
            fail(source, fileError);
            continue;
        }
        // Tags and playlists are the user's once installed (the product rewrites them): a newer
        // bundle brings only the ones still missing. Factory banks follow the bundle.
        if (!IsFactoryBankFile(source.lexically_relative(factory)) && fs::exists(target, fileError))
            continue;
        if (!fileError && IsCurrent(target, time, size, fileError))
            continue;
        if (!fileError)
            Copy(source, target, time, fileError);
        if (fileError)
            fail(target, fileError);
        else
            ++result.mCopied;
    }
    if (error)
        fail(factory, error);

    if (result.mFailed > 0)
        VLOG(kCategory, CLog::kError, "Cannot install the factory content file ", firstFailed.string(), ": ",
             firstError.message(), " (", result.mFailed, " file(s) not installed)");
    if (result.mCopied > 0)
        VLOG(kCategory, CLog::kInfo, "Factory content: ", result.mCopied, " file(s) installed into ", inPresetsFolder);
    return result;
}

} // namespace Velmora::JuceVelmoraLib
