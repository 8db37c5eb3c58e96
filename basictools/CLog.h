#pragma once

#include "basictools/CSingleton.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Velmora {

// File name after the last separator: the position prefix of located log lines.
constexpr std::string_view SourceFileName(std::string_view inPath, char inSeparator = '/') noexcept
{
    const auto pos = inPath.find_last_of(inSeparator);
    return pos == std::string_view::npos ? inPath : inPath.substr(pos + 1);
}

// A value printed on its own line of a log message: "\n[LOG] ## name = value".
template <class T> struct LogNamedValue
{
    std::string_view mName;
    const T& mValue;
};

template <class T> std::ostream& operator<<(std::ostream& ioStream, const LogNamedValue<T>& inNamed)
{
    return ioStream << "\n[LOG] ## " << inNamed.mName << " = " << inNamed.mValue;
}

template <class T> LogNamedValue<T> MakeLogNamedValue(std::string_view inName, const T& inValue)
{
    return {inName, inValue};
}

// One log line composed without allocating, for threads that must not allocate: fixed storage,
// numbers through to_chars (floats as the default stream format prints them). A text that does
// not fit is cut and ends in "...".
class RealtimeText
{
public:
    static constexpr size_t kCapacity = 448;

    std::string_view View() const noexcept { return {mText, mSize}; }
    bool IsTruncated() const noexcept { return mTruncated; }

    void AppendText(std::string_view inText) noexcept
    {
        const size_t room = kCapacity - mSize;
        if (inText.size() <= room && !mTruncated)
        {
            inText.copy(mText + mSize, inText.size());
            mSize += inText.size();
            return;
        }
        if (mTruncated)
            return;
        constexpr std::string_view kCut = "...";
        const size_t kept = room >= kCut.size() ? room - kCut.size() : 0;
        inText.substr(0, kept).copy(mText + mSize, kept);
        mSize = kCapacity - kCut.size();
        kCut.copy(mText + mSize, kCut.size());
        mSize = kCapacity;
        mTruncated = true;
    }

    // Formats one piece as the stream operator would; a type it cannot format gives "?".
    template <class T> void Append(const T& inPiece) noexcept
    {
        if constexpr (IsNamedValue<T>::value)
        {
            AppendText("\n[LOG] ## ");
            AppendText(inPiece.mName);
            AppendText(" = ");
            Append(inPiece.mValue);
        }
        else if constexpr (std::is_same_v<T, bool>)
            AppendText(inPiece ? "1" : "0");
        else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                           std::is_same_v<T, unsigned char>)
            AppendText(std::string_view(reinterpret_cast<const char*>(&inPiece), 1));
        else if constexpr (std::is_convertible_v<const T&, const char*>)
        {
            const char* text = inPiece;
            if (text != nullptr)
                AppendText(text);
        }
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            AppendText(std::string_view(inPiece));
        else if constexpr (std::is_enum_v<T>)
            AppendInteger(static_cast<std::underlying_type_t<T>>(inPiece));
        else if constexpr (std::is_integral_v<T>)
            AppendInteger(inPiece);
        else if constexpr (std::is_floating_point_v<T>)
        {
            char digits[40];
            const auto result = std::to_chars(digits, digits + sizeof(digits), static_cast<double>(inPiece),
                                              std::chars_format::general, 6);
            AppendText(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
        }
        else if constexpr (std::is_pointer_v<T>)
        {
            if (inPiece == nullptr)
                return AppendText("0");
            char digits[24];
            const auto result =
                std::to_chars(digits, digits + sizeof(digits), reinterpret_cast<uintptr_t>(inPiece), 16);
            AppendText("0x");
            AppendText(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
        }
        else
            AppendText("?");
    }

private:
    template <class T> struct IsNamedValue : std::false_type
    {
    };
    template <class T> struct IsNamedValue<LogNamedValue<T>> : std::true_type
    {
    };

    template <class T> void AppendInteger(T inValue) noexcept
    {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof(digits), inValue);
        AppendText(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
    }

    char mText[kCapacity];
    size_t mSize = 0;
    bool mTruncated = false;
};

} // namespace Velmora

// The process-wide logger: categories with thresholds, one line per message,
// to a file, else to the console, and to at most one output listener.
class CLog
{
public:
    enum Level : int
    {
        kDebug = 0,
        kInfo = 1,
        kNotice = 2,
        kWarning = 3,
        kError = 4,
        kExcept = 5,
        kAssert = 6,
    };
    static constexpr int kLevelCount = 7;
    static constexpr int kDefaultThreshold = kWarning;

    // Receives every formatted line (level name and line end included) on the logging thread.
    class Output
    {
    public:
        virtual ~Output() = default;
        virtual void Write(std::string_view inLine) = 0;
    };

    CLog();
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    static CLog& GetInstance() { return CSingleton<CLog>::GetInstance(); }

    static std::string_view LevelName(int inLevel) noexcept;
    // 0..6 for a known name; an unknown name prints a notice and gives "error".
    static int LevelFromName(std::string_view inName);

    // True when logging is on and the level reaches the category's threshold.
    // An unknown category is added at the default threshold.
    bool IsEnabled(std::string_view inCategory, int inLevel) noexcept;

    void Write(std::string_view inCategory, int inLevel, std::string_view inText) noexcept;
    void Write(std::string_view inCategory, int inLevel, const std::ostringstream& inText) noexcept;

    // Streams the pieces with default formatting into one line; nothing is composed when disabled.
    template <class... Pieces>
    bool LogConcat(std::string_view inCategory, int inLevel, const Pieces&... inPieces) noexcept
    {
        if (IsRealtimeThread())
            return LogRealtime(inCategory, inLevel, inPieces...);
        if (!IsEnabled(inCategory, inLevel))
            return false;
        try
        {
            std::ostringstream text;
            (text << ... << inPieces);
            Write(inCategory, inLevel, text);
        }
        catch (...)
        {
        }
        return true;
    }

    // Located form: "file:line [function] " then the pieces.
    template <class... Pieces>
    bool LogWithLocation(std::string_view inCategory, int inLevel, std::string_view inFile, int inLine,
                         std::string_view inFunction, const Pieces&... inPieces) noexcept
    {
        return LogConcat(inCategory, inLevel, Velmora::SourceFileName(inFile), ":", inLine, " [", inFunction, "] ",
                         inPieces...);
    }

    bool LogError(std::string_view inCategory, std::string_view inText) noexcept
    {
        return LogConcat(inCategory, kError, inText);
    }

    // "assert fail  => expr\nat file : file:line\n" + message, at error level.
    template <class... Pieces>
    void LogAssertFailure(std::string_view inCategory, std::string_view inExpression, std::string_view inFile,
                          int inLine, const Pieces&... inMessage) noexcept
    {
        LogConcat(inCategory, kError, "assert fail  => ", inExpression, "\nat file : ", Velmora::SourceFileName(inFile),
                  ":", inLine, "\n", inMessage...);
    }

    // Throws std::logic_error(expression) when the category is enabled at "except";
    // otherwise tells whether it is enabled at "assert".
    bool HandleAssertFailure(std::string_view inCategory, std::string_view inExpression);

    // "Condition failed  => cond\nin file : file:line\n" + message, at error level; never throws.
    template <class... Pieces>
    void LogConditionFailure(std::string_view inCategory, std::string_view inCondition, std::string_view inFile,
                             int inLine, const Pieces&... inMessage) noexcept
    {
        LogConcat(inCategory, kError, "Condition failed  => ", inCondition,
                  "\nin file : ", Velmora::SourceFileName(inFile), ":", inLine, "\n", inMessage...);
    }

    // "In : " / "Out : " + file:line [function], at debug level.
    void LogTrace(std::string_view inCategory, bool inEntering, std::string_view inFile, int inLine,
                  std::string_view inFunction) noexcept
    {
        LogConcat(inCategory, kDebug, inEntering ? "In : " : "Out : ", Velmora::SourceFileName(inFile), ":", inLine,
                  " [", inFunction, "] ");
    }

    void SetCategoryLevel(std::string_view inCategory, int inLevel);
    // The category's threshold, or -1 when the category is unknown.
    int GetCategoryLevel(std::string_view inCategory) const;

    // At most one listener; null removes it. Returns once no call to the previous one is running.
    void SetOutput(Output* inOutput);
    Output* GetOutput() const;
    // Removes the listener only when it is this one (another may have replaced it); same wait.
    bool ClearOutputIf(const Output* inOutput);

    // Reads a "log.conf" (or keeps the defaults for an empty path) and sets the output file.
    // Returns false when a non-empty path cannot be opened.
    bool Configure(const std::string& inConfigPath, const std::string& inOutputFile);

    // Back to the defaults: no categories, console output, no file, no listener.
    void Reset();

    // Users of the logger: the first one configures it from the "log.conf" that the locator
    // finds; when the last one leaves, the logger goes back to its defaults (it is never deleted,
    // so references held elsewhere stay valid).
    using ConfigLocator = std::function<std::string()>;
    static void SetConfigLocator(ConfigLocator inLocator);
    void AddUser();
    void ReleaseUser();
    int GetUserCount() const;

    // Direct switches, mostly for tools and tests.
    void SetEnabled(bool inEnabled);
    void SetConsoleOutput(bool inOn);
    void SetColors(bool inOn);
    void SetCsvFormat(bool inOn);
    bool SetOutputFile(const std::string& inPath);

    // Formats one line as the logger would, without writing it: "| 2027-01-02 14:38:04.123      1234 |
    // T    3 | category    | level   | text" (local time, then milliseconds since the process
    // started), or in CSV the same fields each quoted.
    std::string FormatLine(std::string_view inCategory, int inLevel, std::string_view inText) const;

    // Real-time threads (those that run engines) must not lock, allocate or write. On a thread
    // marked so, every call composes its line in a RealtimeText and hands it to the real-time
    // sink, which queues it for a later drain off that thread. A line below every category's
    // threshold is dropped there and then, taking no room in the queue; the category's own threshold
    // applies at the drain, and nothing ever throws there. Without a sink such lines are dropped.
    using RealtimeSink = void (*)(std::string_view inCategory, int inLevel, std::string_view inText) noexcept;
    static void SetRealtimeSink(RealtimeSink inSink) noexcept;
    static RealtimeSink GetRealtimeSink() noexcept;
    static void SetRealtimeThread(bool inMarked) noexcept;
    static bool IsRealtimeThread() noexcept;

private:
    template <class... Pieces>
    bool LogRealtime(std::string_view inCategory, int inLevel, const Pieces&... inPieces) noexcept
    {
        if (!mEnabled.load(std::memory_order_relaxed) || inLevel < mLowestThreshold.load(std::memory_order_relaxed))
            return false;
        Velmora::RealtimeText text;
        (text.Append(inPieces), ...);
        PostRealtime(inCategory, inLevel, text.View());
        return true;
    }
    static void PostRealtime(std::string_view inCategory, int inLevel, std::string_view inText) noexcept;

    struct Settings
    {
        bool mEnabled = true;
        bool mConsole = true;
        bool mColors = false;
        bool mCsv = false;
        bool mDebugAll = false;
        bool mLogRotate = false;
        bool mExtendedFilename = false;
    };

    bool ApplyConfigLine(std::string_view inLine, Settings& ioSettings, std::string& ioOutputFile,
                         bool& outUseOutputFile);
    void ResetLocked();
    bool OpenOutputFileLocked(const std::string& inPath);
    void CloseOutputFileLocked();

    // Thresholds by category name.
    mutable std::shared_mutex mCategoriesMutex;
    std::map<std::string, int, std::less<>> mCategories;
    std::atomic<bool> mEnabled{true};
    std::atomic<bool> mDebugAll{false};
    // The lowest threshold any category has or would get: what real-time threads read without the
    // table's lock. Kept by every change of the table, under its lock.
    std::atomic<int> mLowestThreshold{kDefaultThreshold};
    void UpdateLowestThresholdLocked() noexcept;

    // Everything about writing lines; recursive so that a listener may log (its lines skip it).
    mutable std::recursive_mutex mWriteMutex;
    Settings mSettings;
    std::FILE* mFile = nullptr;
    Output* mOutput = nullptr;

    mutable std::mutex mUsersMutex;
    int mUsers = 0;
};

// Logging macros: the pieces are evaluated only when the category is enabled at that level.
#define VLOG(category, level, ...)                                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        CLog& velmoraLog_ = CLog::GetInstance();                                                                       \
        if (velmoraLog_.IsEnabled((category), (level)))                                                                \
            velmoraLog_.LogConcat((category), (level), __VA_ARGS__);                                                   \
    } while (false)

// Located form: "file:line [function] " before the pieces, the function being the enclosing one.
#define VLOG_AT(category, level, ...) VLOG_IN(__func__, category, level, __VA_ARGS__)

// The located form under a function name of the caller's choice: for a body that runs inside a
// lambda or a helper and logs under the operation it belongs to.
#define VLOG_IN(function, category, level, ...)                                                                        \
    do                                                                                                                 \
    {                                                                                                                  \
        CLog& velmoraLog_ = CLog::GetInstance();                                                                       \
        if (velmoraLog_.IsEnabled((category), (level)))                                                                \
            velmoraLog_.LogWithLocation((category), (level), __FILE__, __LINE__, (function), __VA_ARGS__);             \
    } while (false)

// A named value for a log message: VLOG_VALUE(x) prints "\n[LOG] ## x = " and x's value.
#define VLOG_VALUE(expr) ::Velmora::MakeLogNamedValue(#expr, (expr))

// Failed assertion: logs at error level, then hands over to HandleAssertFailure
// (which throws when the category is enabled at "except").
#define VLOG_ASSERT(condition, category, ...)                                                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
        {                                                                                                              \
            CLog& velmoraLog_ = CLog::GetInstance();                                                                   \
            velmoraLog_.LogAssertFailure((category), #condition, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__);       \
            velmoraLog_.HandleAssertFailure((category), #condition);                                                   \
        }                                                                                                              \
    } while (false)

// Failed condition: logs at error level and goes on.
#define VLOG_CONDITION(condition, category, ...)                                                                       \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            CLog::GetInstance().LogConditionFailure((category), #condition, __FILE__,                                  \
                                                    __LINE__ __VA_OPT__(, ) __VA_ARGS__);                              \
    } while (false)

#define VLOG_TRACE_IN(category)                                                                                        \
    do                                                                                                                 \
    {                                                                                                                  \
        CLog& velmoraLog_ = CLog::GetInstance();                                                                       \
        if (velmoraLog_.IsEnabled((category), CLog::kDebug))                                                           \
            velmoraLog_.LogTrace((category), true, __FILE__, __LINE__, __func__);                                      \
    } while (false)

#define VLOG_TRACE_OUT(category)                                                                                       \
    do                                                                                                                 \
    {                                                                                                                  \
        CLog& velmoraLog_ = CLog::GetInstance();                                                                       \
        if (velmoraLog_.IsEnabled((category), CLog::kDebug))                                                           \
            velmoraLog_.LogTrace((category), false, __FILE__, __LINE__, __func__);                                     \
    } while (false)
