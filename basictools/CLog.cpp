#include "basictools/CLog.h"

#include "basictools/DataFolderPath.h"
#include "basictools/LogFiles.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::array<std::string_view, CLog::kLevelCount> kLevelNames{"debug", "info",   "notice", "warning",
                                                                      "error", "except", "assert"};

const std::chrono::steady_clock::time_point kStartTime = std::chrono::steady_clock::now();

std::atomic<int> gNextThreadNumber{0};

// The local wall-clock time of a line, to the millisecond: "2027-01-02 14:38:04.123". Logs of
// several instances and runs are read side by side with the host's own, which tell the time.
std::string WallClockText(std::chrono::system_clock::time_point inNow)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(inNow);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(inNow.time_since_epoch()).count() % 1000;
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return "0000-00-00 00:00:00.000";
    std::array<char, 32> text{};
    const size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text.data() + length, text.size() - length, ".%03d", static_cast<int>(millis < 0 ? 0 : millis));
    return text.data();
}

int CurrentThreadNumber() noexcept
{
    thread_local const int number = gNextThreadNumber.fetch_add(1, std::memory_order_relaxed);
    return number;
}

// Set while the listener runs on this thread, so that its own lines do not come back to it.
thread_local bool tInListener = false;

// Set on threads that must not lock, allocate or write (see CLog::SetRealtimeThread).
thread_local bool tRealtimeThread = false;
std::atomic<CLog::RealtimeSink> gRealtimeSink{nullptr};

constexpr std::string_view kLogConfigName = "log.conf";

// The first user's configuration: the user's own "log.conf" in the data folder, else the one the
// resources find (the bundle's).
std::string FindLogConfig()
{
    const Velmora::Resources& resources = Velmora::Resources::GetInstance();
    const std::string dataFolder = resources.GetUserDataFolder();
    std::error_code error;
    if (!dataFolder.empty())
    {
        const std::filesystem::path own = std::filesystem::path(dataFolder) / kLogConfigName;
        if (std::filesystem::is_regular_file(own, error))
            return own.string();
    }
    std::string path;
    resources.FindFile(kLogConfigName, path, false, true);
    return path;
}

// An output file named in a configuration: "~" is the home folder, a relative name lies below the
// user's data folder (never below the host's working folder); "" when there is no such folder.
std::string ResolveOutputFile(const std::string& inName)
{
    if (inName.empty() || inName.front() == '/')
        return inName;
    if (inName.front() == '~')
        return Velmora::ExpandHomeFolder(inName);
    const std::string dataFolder = Velmora::Resources::GetInstance().GetUserDataFolder();
    if (dataFolder.empty())
        return {};
    return (std::filesystem::path(dataFolder) / inName).lexically_normal().string();
}

// Opens the file for appending, not inherited by the programs a host starts. A new file is the
// user's alone (0600): the log holds what the user did, names and paths. A file already there keeps
// its mode.
std::FILE* OpenForAppending(const std::string& inPath)
{
    const int descriptor = ::open(inPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return nullptr;
    std::FILE* file = ::fdopen(descriptor, "a");
    // A binary over the UI library gives the stream a descriptor of its own (platform/StreamDescriptor).
    if (file == nullptr || ::fileno(file) != descriptor)
        ::close(descriptor);
    return file;
}

std::string RotatedName(const std::string& inPath, int inGeneration)
{
    return inPath + "." + std::to_string(inGeneration);
}

// The output file's bookkeeping, beside the logger's own fields and guarded by its write lock (the
// logger is one object per module).
struct OutputFileState
{
    std::string mPath;
    long mSize = 0;
    // "LogRotate 0" in the configuration last read.
    bool mRotationOff = false;
    // The users' lines also go to standard output when it is a terminal.
    bool mTerminalCopy = false;
};
OutputFileState gOutputFile;

// Moves the file to "<file>.1" (the older ones up) and opens a new one. Another process writing the
// same file may have rotated it already: its new file is then only reopened, not moved again.
void RotateOutputFile(std::FILE*& ioFile)
{
    const std::string path = gOutputFile.mPath;
    struct stat open
    {
    };
    struct stat named
    {
    };
    const bool stillNamed = ::fstat(::fileno(ioFile), &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
                            open.st_dev == named.st_dev && open.st_ino == named.st_ino;
    std::fclose(ioFile);
    ioFile = nullptr;
    if (stillNamed)
    {
        for (int generation = Velmora::LogFiles::kRotatedFiles; generation > 1; --generation)
            std::rename(RotatedName(path, generation - 1).c_str(), RotatedName(path, generation).c_str());
        std::rename(path.c_str(), RotatedName(path, 1).c_str());
    }
    ioFile = OpenForAppending(path);
    gOutputFile.mSize = 0;
}

std::mutex gLocatorMutex;
// Empty means the default, FindLogConfig.
CLog::ConfigLocator gConfigLocator;

void AppendCsvField(std::string& ioLine, std::string_view inField)
{
    ioLine += '"';
    for (char c : inField)
    {
        if (c == '"')
            ioLine += '"';
        ioLine += c;
    }
    ioLine += '"';
}

std::string_view Trim(std::string_view inText)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = inText.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = inText.find_last_not_of(kBlanks);
    return inText.substr(first, last - first + 1);
}

bool ParseConfigBool(std::string_view inValue, bool& outValue)
{
    if (inValue == "1" || inValue == "true")
        outValue = true;
    else if (inValue == "0" || inValue == "false")
        outValue = false;
    else
        return false;
    return true;
}

// A level written as a digit 0..6 or as its name.
bool ParseConfigLevel(std::string_view inValue, int& outLevel)
{
    if (inValue.size() == 1 && inValue[0] >= '0' && inValue[0] < '0' + CLog::kLevelCount)
    {
        outLevel = inValue[0] - '0';
        return true;
    }
    for (int level = 0; level < CLog::kLevelCount; ++level)
    {
        if (kLevelNames[static_cast<size_t>(level)] == inValue)
        {
            outLevel = level;
            return true;
        }
    }
    return false;
}

} // namespace

CLog::CLog() = default;

CLog::~CLog()
{
    std::lock_guard lock(mWriteMutex);
    CloseOutputFileLocked();
}

std::string_view CLog::LevelName(int inLevel) noexcept
{
    if (inLevel < 0 || inLevel >= kLevelCount)
        return "unknown";
    return kLevelNames[static_cast<size_t>(inLevel)];
}

int CLog::LevelFromName(std::string_view inName)
{
    for (int level = 0; level < kLevelCount; ++level)
    {
        if (kLevelNames[static_cast<size_t>(level)] == inName)
            return level;
    }
    std::cout << "Log level " << inName << " not existing." << std::endl;
    return kError;
}

bool CLog::IsEnabled(std::string_view inCategory, int inLevel) noexcept
{
    if (!mEnabled.load(std::memory_order_relaxed))
        return false;
    if (tRealtimeThread)
        // The category table locks: by category the lines are filtered when drained.
        return inLevel >= mLowestThreshold.load(std::memory_order_relaxed);
    try
    {
        {
            std::shared_lock lock(mCategoriesMutex);
            if (auto it = mCategories.find(inCategory); it != mCategories.end())
                return inLevel >= it->second;
        }
        std::unique_lock lock(mCategoriesMutex);
        const int threshold = mDebugAll.load(std::memory_order_relaxed) ? kDebug : kDefaultThreshold;
        auto [it, inserted] = mCategories.try_emplace(std::string(inCategory), threshold);
        return inLevel >= it->second;
    }
    catch (...)
    {
        return inLevel >= kDefaultThreshold;
    }
}

std::string CLog::FormatLine(std::string_view inCategory, int inLevel, std::string_view inText) const
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kStartTime).count();
    const std::string wallClock = WallClockText(std::chrono::system_clock::now());
    const int thread = CurrentThreadNumber();
    bool csv = false;
    {
        std::lock_guard lock(mWriteMutex);
        csv = mSettings.mCsv;
    }
    if (csv)
    {
        std::string line;
        line.reserve(inText.size() + inCategory.size() + 64);
        AppendCsvField(line, wallClock);
        line += ',';
        AppendCsvField(line, std::to_string(elapsed));
        line += ',';
        std::string threadField = "T";
        threadField += std::to_string(thread);
        AppendCsvField(line, threadField);
        line += ',';
        AppendCsvField(line, inCategory);
        line += ',';
        AppendCsvField(line, LevelName(inLevel));
        line += ',';
        AppendCsvField(line, inText);
        line += '\n';
        return line;
    }
    std::ostringstream line;
    // The wall-clock time and the milliseconds since the process started share the first field, so
    // that readers which count the fields find the category, level and message where they were.
    line << "| " << wallClock << ' ' << std::setw(9) << elapsed << " | T" << std::setw(5) << thread << " | "
         << std::left << std::setw(11) << inCategory << " | " << std::setw(7) << LevelName(inLevel) << " | " << inText
         << '\n';
    return line.str();
}

void CLog::Write(std::string_view inCategory, int inLevel, const std::ostringstream& inText) noexcept
{
    if (tRealtimeThread)
    {
        if (inLevel >= mLowestThreshold.load(std::memory_order_relaxed))
            PostRealtime(inCategory, inLevel, inText.view());
        return;
    }
    try
    {
        Write(inCategory, inLevel, std::string_view(inText.str()));
    }
    catch (...)
    {
    }
}

void CLog::Write(std::string_view inCategory, int inLevel, std::string_view inText) noexcept
{
    if (tRealtimeThread)
    {
        if (inLevel >= mLowestThreshold.load(std::memory_order_relaxed))
            PostRealtime(inCategory, inLevel, inText);
        return;
    }
    try
    {
        const std::string line = FormatLine(inCategory, inLevel, inText);
        std::lock_guard lock(mWriteMutex);
        if (mFile != nullptr && !gOutputFile.mRotationOff && gOutputFile.mSize > 0 &&
            gOutputFile.mSize + static_cast<long>(line.size()) > Velmora::LogFiles::kRotateSize)
            RotateOutputFile(mFile);
        if (mFile != nullptr)
        {
            std::fwrite(line.data(), 1, line.size(), mFile);
            std::fflush(mFile);
            // The end of the file, other processes' lines included.
            gOutputFile.mSize = std::ftell(mFile);
        }
        if (mSettings.mConsole && (mFile == nullptr || gOutputFile.mTerminalCopy))
        {
            const char* colour = nullptr;
            if (mSettings.mColors)
                colour = inLevel >= kError ? "\033[1;31m" : (inLevel == kWarning ? "\033[1;33m" : nullptr);
            if (colour != nullptr)
                std::cout << colour << std::string_view(line.data(), line.size() - 1) << "\033[0m\n";
            else
                std::cout << line;
            std::cout.flush();
        }
        if (mOutput != nullptr && !tInListener)
        {
            tInListener = true;
            try
            {
                mOutput->Write(line);
            }
            catch (...)
            {
            }
            tInListener = false;
        }
    }
    catch (...)
    {
    }
}

bool CLog::HandleAssertFailure(std::string_view inCategory, std::string_view inExpression)
{
    if (tRealtimeThread)
        return false; // never throws there
    if (IsEnabled(inCategory, kExcept))
        throw std::logic_error(std::string(inExpression));
    return IsEnabled(inCategory, kAssert);
}

void CLog::SetRealtimeSink(RealtimeSink inSink) noexcept
{
    gRealtimeSink.store(inSink, std::memory_order_release);
}

CLog::RealtimeSink CLog::GetRealtimeSink() noexcept
{
    return gRealtimeSink.load(std::memory_order_acquire);
}

void CLog::SetRealtimeThread(bool inMarked) noexcept
{
    tRealtimeThread = inMarked;
}

bool CLog::IsRealtimeThread() noexcept
{
    return tRealtimeThread;
}

void CLog::PostRealtime(std::string_view inCategory, int inLevel, std::string_view inText) noexcept
{
    if (RealtimeSink sink = gRealtimeSink.load(std::memory_order_acquire))
        sink(inCategory, inLevel, inText);
}

void CLog::SetCategoryLevel(std::string_view inCategory, int inLevel)
{
    {
        std::unique_lock lock(mCategoriesMutex);
        mCategories.insert_or_assign(std::string(inCategory), inLevel);
        UpdateLowestThresholdLocked();
    }
    std::cout << "[LOG] Setting category " << inCategory << " to level " << LevelName(inLevel) << std::endl;
}

int CLog::GetCategoryLevel(std::string_view inCategory) const
{
    std::shared_lock lock(mCategoriesMutex);
    auto it = mCategories.find(inCategory);
    return it == mCategories.end() ? -1 : it->second;
}

void CLog::SetOutput(Output* inOutput)
{
    // Taking the write lock waits for a running call to the previous listener.
    std::lock_guard lock(mWriteMutex);
    mOutput = inOutput;
}

bool CLog::ClearOutputIf(const Output* inOutput)
{
    std::lock_guard lock(mWriteMutex);
    if (mOutput != inOutput)
        return false;
    mOutput = nullptr;
    return true;
}

CLog::Output* CLog::GetOutput() const
{
    std::lock_guard lock(mWriteMutex);
    return mOutput;
}

void CLog::SetEnabled(bool inEnabled)
{
    std::lock_guard lock(mWriteMutex);
    mSettings.mEnabled = inEnabled;
    mEnabled.store(inEnabled, std::memory_order_relaxed);
}

void CLog::SetConsoleOutput(bool inOn)
{
    std::lock_guard lock(mWriteMutex);
    mSettings.mConsole = inOn;
}

void CLog::SetColors(bool inOn)
{
    std::lock_guard lock(mWriteMutex);
    mSettings.mColors = inOn;
}

void CLog::SetCsvFormat(bool inOn)
{
    std::lock_guard lock(mWriteMutex);
    mSettings.mCsv = inOn;
}

bool CLog::SetOutputFile(const std::string& inPath)
{
    std::lock_guard lock(mWriteMutex);
    CloseOutputFileLocked();
    return inPath.empty() || OpenOutputFileLocked(inPath);
}

bool CLog::OpenOutputFileLocked(const std::string& inPath)
{
    mFile = OpenForAppending(inPath);
    if (mFile == nullptr)
        return false;
    gOutputFile.mPath = inPath;
    std::fseek(mFile, 0, SEEK_END);
    gOutputFile.mSize = std::ftell(mFile);
    return true;
}

void CLog::CloseOutputFileLocked()
{
    if (mFile != nullptr)
    {
        std::fclose(mFile);
        mFile = nullptr;
    }
    gOutputFile = {};
}

void CLog::ResetLocked()
{
    CloseOutputFileLocked();
    mSettings = Settings{};
    mOutput = nullptr;
    mEnabled.store(true, std::memory_order_relaxed);
    mDebugAll.store(false, std::memory_order_relaxed);
    std::unique_lock lock(mCategoriesMutex);
    mCategories.clear();
    UpdateLowestThresholdLocked();
}

void CLog::UpdateLowestThresholdLocked() noexcept
{
    // A category met for the first time gets the default (debug with the debug-all flag).
    int lowest = mDebugAll.load(std::memory_order_relaxed) ? kDebug : kDefaultThreshold;
    for (const auto& [name, threshold] : mCategories)
        lowest = std::min(lowest, threshold);
    mLowestThreshold.store(lowest, std::memory_order_relaxed);
}

void CLog::Reset()
{
    std::lock_guard lock(mWriteMutex);
    ResetLocked();
}

bool CLog::ApplyConfigLine(std::string_view inLine, Settings& ioSettings, std::string& ioOutputFile,
                           bool& outUseOutputFile)
{
    const auto separator = inLine.find_first_of(" \t");
    if (separator == std::string_view::npos)
        return false;
    const std::string_view key = inLine.substr(0, separator);
    const std::string_view value = Trim(inLine.substr(separator + 1));
    if (value.empty())
        return false;

    if (key == "Category")
    {
        // The level is the last word; the name is the rest, so names may hold blanks.
        const auto last = value.find_last_of(" \t");
        if (last == std::string_view::npos)
            return false;
        const std::string_view name = Trim(value.substr(0, last));
        int level = 0;
        if (name.empty() || !ParseConfigLevel(value.substr(last + 1), level))
            return false;
        std::unique_lock lock(mCategoriesMutex);
        mCategories.insert_or_assign(std::string(name), level);
        return true;
    }
    if (key == "OutputFile")
    {
        // A flag that sends the lines to the given output file, or a file name of its own.
        bool on = false;
        if (ParseConfigBool(value, on))
        {
            outUseOutputFile = on;
        }
        else
        {
            ioOutputFile = std::string(value);
            outUseOutputFile = true;
        }
        return true;
    }
    bool flag = false;
    if (!ParseConfigBool(value, flag))
        return false;
    if (key == "LogRotate")
        ioSettings.mLogRotate = flag;
    else if (key == "DebugAllFlag")
        ioSettings.mDebugAll = flag;
    else if (key == "LogOutputColors")
        ioSettings.mColors = flag;
    else if (key == "ExtendedFilename")
        ioSettings.mExtendedFilename = flag;
    else if (key == "LogInRelease")
        ioSettings.mEnabled = flag;
    else if (key == "CsvFormat")
        ioSettings.mCsv = flag;
    else
        return false;
    return true;
}

namespace {

// The users' configuration is Configure's, with the users' own output file as the default: set by
// AddUser around its call, under the users' lock, and seen on that thread only. (A thread-local
// with a destructor would keep the module from ever unloading.)
thread_local bool tConfiguringForUser = false;
std::string gUserDefaultFile;

} // namespace

std::string Velmora::LogFiles::DefaultUserLogFile()
{
    const std::string state = Velmora::GetStateFolder();
    if (state.empty())
        return {};
    const std::filesystem::path folder = std::filesystem::path(state) / Velmora::kVendorFolderName;
    if (!Velmora::MakeFolderBelow(Velmora::GetStateBase(), folder.string()).empty())
        return {};
    return (folder / kUserLogName).string();
}

bool CLog::Configure(const std::string& inConfigPath, const std::string& inOutputFile)
{
    // Made before the lock: its creation logs, under the singletons' own lock.
    Velmora::Resources::GetInstance();
    std::lock_guard lock(mWriteMutex);
    ResetLocked();

    const bool forUser = tConfiguringForUser;
    std::string outputFile = forUser ? gUserDefaultFile : inOutputFile;
    // A configuration file names its output file; the users' lines go to theirs unless it says not.
    bool useOutputFile = inConfigPath.empty() || forUser;
    bool opened = true;
    Settings settings;
    bool rotationOff = false;
    if (!inConfigPath.empty())
    {
        std::ifstream file(inConfigPath);
        opened = file.is_open();
        std::string line;
        while (opened && std::getline(file, line))
        {
            const std::string_view trimmed = Trim(line);
            if (trimmed.empty() || trimmed.front() == '#')
                continue;
            // Rotation is on unless a line turns it off.
            settings.mLogRotate = true;
            if (!ApplyConfigLine(trimmed, settings, outputFile, useOutputFile))
                std::cout << "## WARNING : this line is ignored as not well-formed" << std::endl
                          << "   " << line << std::endl;
            rotationOff = rotationOff || !settings.mLogRotate;
        }
        settings.mLogRotate = !rotationOff;
    }

    mSettings = settings;
    mEnabled.store(settings.mEnabled, std::memory_order_relaxed);
    mDebugAll.store(settings.mDebugAll, std::memory_order_relaxed);
    {
        std::unique_lock categoriesLock(mCategoriesMutex);
        if (settings.mDebugAll)
            for (auto& [name, threshold] : mCategories)
                threshold = kDebug;
        UpdateLowestThresholdLocked();
    }
    if (useOutputFile && !outputFile.empty())
    {
        const std::string resolved = ResolveOutputFile(outputFile);
        if (!resolved.empty() && OpenOutputFileLocked(resolved))
        {
            gOutputFile.mRotationOff = rotationOff;
            gOutputFile.mTerminalCopy = forUser && ::isatty(STDOUT_FILENO) == 1;
        }
    }
    return opened;
}

void CLog::SetConfigLocator(ConfigLocator inLocator)
{
    std::lock_guard lock(gLocatorMutex);
    gConfigLocator = std::move(inLocator);
}

void CLog::AddUser()
{
    std::lock_guard lock(mUsersMutex);
    if (mUsers == 0)
    {
        ConfigLocator locator;
        {
            std::lock_guard locatorLock(gLocatorMutex);
            locator = gConfigLocator;
        }
        const std::string path = locator ? locator() : FindLogConfig();
        const std::string defaultFile = Velmora::LogFiles::DefaultUserLogFile();
        if (!path.empty())
        {
            gUserDefaultFile = defaultFile;
            tConfiguringForUser = true;
            Configure(path, {});
            tConfiguringForUser = false;
        }
        else
        {
            // No configuration: what is set stays (a listener, thresholds, a file of its own); the
            // lines go to the users' file unless one is open.
            std::lock_guard writeLock(mWriteMutex);
            if (mFile == nullptr && !defaultFile.empty() && OpenOutputFileLocked(defaultFile))
                gOutputFile.mTerminalCopy = ::isatty(STDOUT_FILENO) == 1;
        }
    }
    ++mUsers;
}

void CLog::ReleaseUser()
{
    std::lock_guard lock(mUsersMutex);
    if (mUsers > 0 && --mUsers == 0)
        Reset();
}

int CLog::GetUserCount() const
{
    std::lock_guard lock(mUsersMutex);
    return mUsers;
}
