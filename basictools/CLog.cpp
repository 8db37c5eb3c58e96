#include "basictools/CLog.h"

#include "basictools/Resources.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <stdexcept>

namespace {

constexpr std::array<std::string_view, CLog::kLevelCount> kLevelNames{"debug",   "info",   "notice", "warning",
                                                                      "error",   "except", "assert"};

const std::chrono::steady_clock::time_point kStartTime = std::chrono::steady_clock::now();

std::atomic<int> gNextThreadNumber{0};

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

// The first user's configuration: "log.conf" wherever the resources find it.
std::string FindLogConfig()
{
    std::string path;
    Velmora::Resources::GetInstance().FindFile("log.conf", path);
    return path;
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
        return true; // filtered when drained: the category table locks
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
    const int thread = CurrentThreadNumber();
    bool csv = false;
    {
        std::lock_guard lock(mWriteMutex);
        csv = mSettings.mCsv;
    }
    if (csv)
    {
        std::string line;
        line.reserve(inText.size() + inCategory.size() + 40);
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
    line << "| " << std::setw(9) << elapsed << " | T" << std::setw(5) << thread << " | " << std::left << std::setw(11)
         << inCategory << " | " << std::setw(7) << LevelName(inLevel) << " | " << inText << '\n';
    return line.str();
}

void CLog::Write(std::string_view inCategory, int inLevel, const std::ostringstream& inText) noexcept
{
    if (tRealtimeThread)
        return PostRealtime(inCategory, inLevel, inText.view());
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
        return PostRealtime(inCategory, inLevel, inText);
    try
    {
        const std::string line = FormatLine(inCategory, inLevel, inText);
        std::lock_guard lock(mWriteMutex);
        if (mFile != nullptr)
        {
            std::fwrite(line.data(), 1, line.size(), mFile);
            std::fflush(mFile);
        }
        else if (mSettings.mConsole)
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
    mFile = std::fopen(inPath.c_str(), "a");
    return mFile != nullptr;
}

void CLog::CloseOutputFileLocked()
{
    if (mFile != nullptr)
    {
        std::fclose(mFile);
        mFile = nullptr;
    }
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

bool CLog::Configure(const std::string& inConfigPath, const std::string& inOutputFile)
{
    std::lock_guard lock(mWriteMutex);
    ResetLocked();

    std::string outputFile = inOutputFile;
    bool useOutputFile = inConfigPath.empty();
    bool opened = true;
    Settings settings;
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
            if (!ApplyConfigLine(trimmed, settings, outputFile, useOutputFile))
                std::cout << "## WARNING : this line is ignored as not well-formed" << std::endl
                          << "   " << line << std::endl;
        }
    }

    mSettings = settings;
    mEnabled.store(settings.mEnabled, std::memory_order_relaxed);
    mDebugAll.store(settings.mDebugAll, std::memory_order_relaxed);
    if (settings.mDebugAll)
    {
        std::unique_lock categoriesLock(mCategoriesMutex);
        for (auto& [name, threshold] : mCategories)
            threshold = kDebug;
    }
    if (useOutputFile && !outputFile.empty())
        OpenOutputFileLocked(outputFile);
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
        if (!path.empty())
            Configure(path, {});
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
