#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"

#include "jucevelmoralib/src/core/PresetBrowser/Database.h"

#include "basictools/xml_tools.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::JuceVelmoraLib {

namespace {

namespace fs = std::filesystem;

// The file format's header: its magic, and the fields that say how long the file is.
constexpr size_t kHeaderSize = 100;
constexpr std::string_view kMagic{"SQLite format 3\0", 16};
constexpr size_t kPageSizeOffset = 16;
constexpr size_t kChangeCounterOffset = 24;
constexpr size_t kPageCountOffset = 28;
constexpr size_t kValidForOffset = 92;

uint32_t ReadBigEndian(const std::array<unsigned char, kHeaderSize>& inHeader, size_t inOffset, size_t inBytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < inBytes; ++i)
        value = (value << 8) | inHeader[inOffset + i];
    return value;
}

std::string LocalDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 16> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d", &local);
    return text.data();
}

bool Exists(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(inPath, error));
}

} // namespace

std::string DatabaseFileCheck::Describe() const
{
    switch (mState)
    {
    case DatabaseFileState::kMissing:
    case DatabaseFileState::kEmpty:
    case DatabaseFileState::kWhole:
        return {};
    case DatabaseFileState::kNotADatabase:
        return "file is not a database";
    case DatabaseFileState::kTruncated:
        return "file is shorter than its header says (truncated)";
    case DatabaseFileState::kNotAFile:
        return "it is a folder, not a file";
    case DatabaseFileState::kUnreadable:
        return "file cannot be read: " + mError.message();
    }
    return {};
}

DatabaseFileCheck InspectDatabaseFile(const std::string& inPath)
{
    DatabaseFileCheck check;
    // A descriptor of our own, closed, would take their locks from this process's connections. The
    // file they hold was checked as the first of them opened it; what SQLite finds since, it reports.
    const DatabaseFilesGuard guard;
    if (guard.IsOpenHere(inPath))
    {
        check.mState = DatabaseFileState::kWhole;
        return check;
    }
    // Without waiting for a writer, should a pipe have that name.
    const int descriptor = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
    {
        if (errno == ENOENT)
            return check;
        check.mState = DatabaseFileState::kUnreadable;
        check.mError = std::error_code(errno, std::generic_category());
        return check;
    }
    struct stat status
    {
    };
    std::array<unsigned char, kHeaderSize> header{};
    ssize_t read = -1;
    const bool known = ::fstat(descriptor, &status) == 0;
    if (known && !S_ISREG(status.st_mode))
    {
        ::close(descriptor);
        check.mState = DatabaseFileState::kNotAFile;
        return check;
    }
    if (known)
        read = ::pread(descriptor, header.data(), header.size(), 0);
    const int readError = errno;
    ::close(descriptor);
    if (read < 0)
    {
        check.mState = DatabaseFileState::kUnreadable;
        check.mError = std::error_code(readError, std::generic_category());
        return check;
    }
    if (status.st_size == 0)
    {
        check.mState = DatabaseFileState::kEmpty;
        return check;
    }
    if (static_cast<size_t>(read) < kHeaderSize)
    {
        check.mState =
            read >= static_cast<ssize_t>(kMagic.size()) && std::memcmp(header.data(), kMagic.data(), kMagic.size()) == 0
                ? DatabaseFileState::kTruncated
                : DatabaseFileState::kNotADatabase;
        return check;
    }
    if (std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0)
    {
        check.mState = DatabaseFileState::kNotADatabase;
        return check;
    }
    uint64_t pageSize = ReadBigEndian(header, kPageSizeOffset, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
    {
        check.mState = DatabaseFileState::kNotADatabase;
        return check;
    }
    // The count holds only when the header was written by a library that keeps it (the change
    // counter and its copy agree); a file cut short of it has lost pages.
    const uint32_t pages = ReadBigEndian(header, kPageCountOffset, 4);
    const bool countHolds =
        pages != 0 && ReadBigEndian(header, kChangeCounterOffset, 4) == ReadBigEndian(header, kValidForOffset, 4);
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    if ((countHolds && size < pages * pageSize) || size < pageSize)
    {
        check.mState = DatabaseFileState::kTruncated;
        return check;
    }
    check.mState = DatabaseFileState::kWhole;
    return check;
}

namespace {

// The date and number of a copy's name "<database>.damaged-YYYY-MM-DD[-<n>]" (1 without a number);
// nothing for another name.
std::optional<std::pair<std::string, int>> DamagedCopyOrder(std::string_view inName, std::string_view inStem)
{
    if (!inName.starts_with(inStem))
        return std::nullopt;
    const std::string_view rest = inName.substr(inStem.size());
    constexpr size_t kDateSize = 10;
    if (rest.size() < kDateSize)
        return std::nullopt;
    const std::string_view date = rest.substr(0, kDateSize);
    for (size_t at = 0; at < kDateSize; ++at)
        if (at == 4 || at == 7 ? date[at] != '-' : std::isdigit(static_cast<unsigned char>(date[at])) == 0)
            return std::nullopt;
    int number = 1;
    if (const std::string_view tail = rest.substr(kDateSize); !tail.empty())
    {
        const auto [end, error] = std::from_chars(tail.data() + 1, tail.data() + tail.size(), number);
        if (tail.front() != '-' || tail.size() < 2 || error != std::errc() || end != tail.data() + tail.size() ||
            number < 2)
            return std::nullopt;
    }
    return std::make_pair(std::string(date), number);
}

} // namespace

void RemoveOldDamagedCopies(const std::string& inPath, size_t inKeep)
{
    const fs::path database(inPath);
    const std::string stem = database.filename().string() + ".damaged-";
    std::vector<std::pair<std::pair<std::string, int>, fs::path>> copies;
    std::error_code error;
    for (fs::directory_iterator entry(database.parent_path(), error), end; !error && entry != end;
         entry.increment(error))
    {
        std::error_code kind;
        if (!entry->is_regular_file(kind) || entry->is_symlink(kind))
            continue;
        if (auto order = DamagedCopyOrder(entry->path().filename().string(), stem))
            copies.emplace_back(std::move(*order), entry->path());
    }
    if (copies.size() <= inKeep)
        return;
    std::sort(copies.begin(), copies.end());
    for (size_t at = 0; at + inKeep < copies.size(); ++at)
    {
        const fs::path& copy = copies[at].second;
        std::error_code removeError;
        fs::remove(copy, removeError);
        fs::remove(copy.string() + "-wal", removeError);
    }
}

std::string SetDatabaseFileAside(const std::string& inPath, std::error_code& outError)
{
    outError.clear();
    const std::string stem = inPath + ".damaged-" + LocalDate();
    std::string aside = stem;
    for (int copy = 2; Exists(aside) || Exists(aside + "-wal"); ++copy)
        aside = stem + "-" + std::to_string(copy);
    fs::rename(inPath, aside, outError);
    if (outError)
        return {};
    // The log goes with its file: applied to a new file it would damage that one too.
    std::error_code logError;
    if (Exists(inPath + "-wal"))
    {
        fs::rename(inPath + "-wal", aside + "-wal", logError);
        if (logError)
            fs::remove(inPath + "-wal", logError);
    }
    fs::remove(inPath + "-shm", logError);
    fs::remove(inPath + "-journal", logError);
    RemoveOldDamagedCopies(inPath);
    return aside;
}

DatabaseFileLock::~DatabaseFileLock()
{
    Release();
}

DatabaseFileLock::Result DatabaseFileLock::Acquire(const std::string& inDatabasePath, const std::atomic<bool>& inStop,
                                                   std::chrono::milliseconds inPoll)
{
    Release();
    mError.clear();
    mSetAside.clear();
    const std::string path = LockPath(inDatabasePath);
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0 && errno == EISDIR)
    {
        // Else met at every start, and the library never opened.
        const FolderInTheWay folder = ClearFolderInTheWay(path, path + ".invalid");
        if (folder.IsCleared())
        {
            mSetAside = folder.mAside;
            descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        }
        else
            errno = folder.mError ? folder.mError.value() : EISDIR;
    }
    if (descriptor < 0)
    {
        mError = std::error_code(errno, std::generic_category());
        return Result::kUnavailable;
    }
    for (;;)
    {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            mDescriptor = descriptor;
            return Result::kLocked;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            mError = std::error_code(errno, std::generic_category());
            ::close(descriptor);
            return Result::kUnavailable;
        }
        if (inStop.load())
        {
            ::close(descriptor);
            return Result::kStopped;
        }
        std::this_thread::sleep_for(inPoll);
    }
}

void DatabaseFileLock::Release() noexcept
{
    if (mDescriptor < 0)
        return;
    ::flock(mDescriptor, LOCK_UN);
    ::close(mDescriptor);
    mDescriptor = -1;
}

} // namespace Velmora::JuceVelmoraLib
