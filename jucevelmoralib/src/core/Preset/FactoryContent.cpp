#include "jucevelmoralib/src/core/Preset/FactoryContent.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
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

// What one stat call tells of a path: whether it is there, its type, time and size. A later
// instance runs the whole pass over files that are all in place; one call per file on each side
// is what it costs.
struct FileFacts
{
    bool mFound = false;
    bool mRegular = false;
    timespec mTime{};
    uintmax_t mSize = 0;
};

FileFacts ReadFacts(const fs::path& inPath, std::error_code& outError)
{
    struct stat status
    {
    };
    if (::stat(inPath.c_str(), &status) != 0)
    {
        // As the standard library's status: a missing path, or one under a file, is not found.
        if (errno != ENOENT && errno != ENOTDIR)
            outError = std::error_code(errno, std::generic_category());
        return {};
    }
#if defined(__APPLE__)
    const timespec time = status.st_mtimespec;
#else
    const timespec time = status.st_mtim;
#endif
    return {true, S_ISREG(status.st_mode), time, static_cast<uintmax_t>(status.st_size)};
}

int CompareTimes(const timespec& inLeft, const timespec& inRight)
{
    if (inLeft.tv_sec != inRight.tv_sec)
        return inLeft.tv_sec < inRight.tv_sec ? -1 : 1;
    if (inLeft.tv_nsec != inRight.tv_nsec)
        return inLeft.tv_nsec < inRight.tv_nsec ? -1 : 1;
    return 0;
}

// Whether the presets folder's copy is up to date: as recent as the factory file and, at the same
// time, of the same size (another size at the same time is a copy that went wrong).
bool IsCurrent(const FileFacts& inTarget, const FileFacts& inSource, std::error_code& outError)
{
    if (!inTarget.mFound)
        return false;
    if (!inTarget.mRegular)
    {
        outError = std::make_error_code(std::errc::file_exists);
        return false;
    }
    if (const int order = CompareTimes(inTarget.mTime, inSource.mTime); order != 0)
        return order > 0;
    return inTarget.mSize == inSource.mSize;
}

// "<instrument>/Factory/...": a preset of a factory bank.
bool IsFactoryBankFile(const fs::path& inRelative)
{
    auto part = inRelative.begin();
    return part != inRelative.end() && ++part != inRelative.end() && *part == "Factory";
}

// Writes the copy beside the target, then puts it in place in one rename. The copy is the user's
// to change (tags, playlists), whatever the bundle's permissions.
void Copy(const fs::path& inSource, const fs::path& inTarget, const timespec& inTime, std::error_code& outError)
{
    fs::create_directories(inTarget.parent_path(), outError);
    if (outError)
        return;
    const fs::path temporary = TemporaryName(inTarget);
    if (fs::copy_file(inSource, temporary, fs::copy_options::overwrite_existing, outError) && !outError)
    {
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, outError);
        // The factory file's time to the nanosecond, the access time left alone.
        const timespec times[2] = {{0, UTIME_OMIT}, inTime};
        if (!outError && ::utimensat(AT_FDCWD, temporary.c_str(), times, 0) != 0)
            outError = std::error_code(errno, std::generic_category());
        if (!outError)
            fs::rename(temporary, inTarget, outError);
    }
    if (outError)
    {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
}

// Whether two regular files hold the same bytes.
bool SameBytes(const fs::path& inLeft, const fs::path& inRight, std::error_code& outError)
{
    const uintmax_t size = fs::file_size(inLeft, outError);
    if (outError || size != fs::file_size(inRight, outError) || outError)
        return false;
    std::ifstream left(inLeft, std::ios::binary);
    std::ifstream right(inRight, std::ios::binary);
    if (!left || !right)
        return false;
    return std::equal(std::istreambuf_iterator<char>(left), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(right), std::istreambuf_iterator<char>());
}

// A folder where the file belongs goes out of the way; what is there then.
FileFacts ClearFolderInPlace(const fs::path& inTarget, FactoryInstallResult& ioResult, std::error_code& outError)
{
    const FolderInTheWay folder = ClearFolderInTheWay(inTarget.string(), inTarget.string() + ".invalid");
    if (!folder.mFound)
        return ReadFacts(inTarget, outError);
    if (folder.mError)
    {
        outError = folder.mError;
        return {};
    }
    VLOG(kCategory, CLog::kWarning, "A folder was where the factory file ", inTarget.string(), " belongs: ",
         folder.mAside.empty() ? std::string("it was empty, and is removed") : "kept as " + folder.mAside);
    if (!folder.mAside.empty())
        ioResult.mFoldersSetAside.emplace_back(inTarget.string(), folder.mAside);
    return ReadFacts(inTarget, outError);
}

} // namespace

bool ReinstallFactoryPreset(const std::string& inFactoryFolder, const std::string& inPresetsFolder,
                            const std::string& inPath)
{
    if (inFactoryFolder.empty() || inPresetsFolder.empty() || inPath.empty())
        return false;
    std::error_code error;
    const fs::path presets = fs::weakly_canonical(inPresetsFolder, error);
    if (error)
        return false;
    const fs::path target = fs::weakly_canonical(inPath, error);
    if (error)
        return false;
    const fs::path relative = target.lexically_relative(presets);
    // Only a preset of a factory bank, below the presets folder: never a path that climbs out of it.
    if (!IsPathInside(target, presets) || std::distance(relative.begin(), relative.end()) != 4 ||
        !IsFactoryBankFile(relative))
        return false;
    const fs::path source = fs::path(inFactoryFolder) / relative;
    const FileFacts sourceFacts = ReadFacts(source, error);
    if (error || !sourceFacts.mFound || !sourceFacts.mRegular || SameBytes(source, target, error))
        return false;
    error.clear();
    Copy(source, target, sourceFacts.mTime, error);
    if (error)
    {
        VLOG(kCategory, CLog::kError, "Cannot copy the factory preset ", source.string(), " again over ",
             target.string(), ": ", error.message());
        return false;
    }
    VLOG(kCategory, CLog::kWarning, "The factory preset ", target.string(),
         " could not be read: it was copied again from the installation");
    return true;
}

std::string GetInstalledFactoryFile(const std::string& inFactoryFolder, const std::string& inPresetsFolder,
                                    const std::string& inRelative)
{
    const fs::path relative(inRelative);
    const fs::path target = fs::path(inPresetsFolder) / relative;
    if (inFactoryFolder.empty() || inPresetsFolder.empty() || relative.empty() || relative.is_absolute())
        return target.string();
    const fs::path source = fs::path(inFactoryFolder) / relative;
    std::error_code error;
    const FileFacts sourceFacts = ReadFacts(source, error);
    if (error || !sourceFacts.mFound || !sourceFacts.mRegular)
        return target.string();
    const FileFacts targetFacts = ReadFacts(target, error);
    if (error)
        return target.string();
    // The install's own rule: a tag or playlist file in place is the user's, a factory bank file
    // is kept only while current.
    if (targetFacts.mFound && (!IsFactoryBankFile(relative) || IsCurrent(targetFacts, sourceFacts, error) || error))
        return target.string();
    return source.string();
}

std::string GetFactoryContentFolder()
{
    const std::string resources = Resources::GetInstance().GetResourcesFolder();
    if (resources.empty())
        return {};
    const std::string folder = JoinPath(JoinPath(resources, "factory"), "preset");
    std::error_code error;
    return fs::is_directory(folder, error) ? folder : std::string();
}

FactoryInstallResult InstallFactoryContent(const std::string& inFactoryFolder, const std::string& inPresetsFolder,
                                           const std::function<void()>& inBetweenFiles)
{
    FactoryInstallResult result;
    if (inFactoryFolder.empty() || inPresetsFolder.empty())
        return result;
    fs::path firstFailed;
    std::error_code firstError;
    const auto fail = [&](const fs::path& inPath, const std::error_code& inError)
    {
        if (inError == std::errc::no_space_on_device || inError.value() == EDQUOT || inError.value() == EFBIG)
            result.mOutOfSpace = true;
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
        if (inBetweenFiles)
            inBetweenFiles();
        const fs::path& source = entry->path();
        std::error_code fileError;
        if (!entry->is_regular_file(fileError) || source.filename().string().starts_with('.'))
            continue;
        const FileFacts sourceFacts = ReadFacts(source, fileError);
        if (!fileError && !sourceFacts.mFound)
            fileError = std::make_error_code(std::errc::no_such_file_or_directory);
        if (fileError)
        {
            fail(source, fileError);
            continue;
        }
        const fs::path relative = source.lexically_relative(factory);
        const fs::path target = presets / relative;
        FileFacts targetFacts = ReadFacts(target, fileError);
        if (!fileError && targetFacts.mFound && !targetFacts.mRegular)
            targetFacts = ClearFolderInPlace(target, result, fileError);
        // Tags and playlists are the user's once installed (the product rewrites them): a newer
        // bundle brings only the ones still missing. Factory banks follow the bundle.
        if (!fileError && !IsFactoryBankFile(relative) && targetFacts.mFound)
            continue;
        if (!fileError && IsCurrent(targetFacts, sourceFacts, fileError))
            continue;
        if (!fileError)
            Copy(source, target, sourceFacts.mTime, fileError);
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
