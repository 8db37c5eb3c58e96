#include "basictools/CLog.h"
#include "basictools/LogFiles.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>
#include <thread>

using Velmora::Testing::LogCapture;
using Velmora::Testing::ScopedEnv;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& inPath)
{
    std::ifstream file(inPath);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& inPath, const std::string& inText)
{
    std::ofstream(inPath) << inText;
}

} // namespace

TEST(CLog, LineFormats)
{
    CLog& log = CLog::GetInstance();
    log.Reset();
    struct Case
    {
        bool csv;
        std::string category;
        int level;
        std::string text;
        std::string pattern;
    };
    const Case cases[] = {
        {false, "gui", CLog::kWarning, "hello",
         R"(\| \d{4}-\d\d-\d\d \d\d:\d\d:\d\d[.]\d{3} +\d{1,9} \| T +\d{1,5} \| gui         \| warning \| hello\n)"},
        {false, "Local Preset Manager", CLog::kError, "x",
         R"(\| [-0-9]{10} [:0-9]{8}[.]\d{3} +\d{1,9} \| T +\d{1,5} \| Local Preset Manager \| error   \| x\n)"},
        {false, "", CLog::kDebug, "",
         R"(\| [-0-9]{10} [:0-9]{8}[.]\d{3} +\d{1,9} \| T +\d{1,5} \|             \| debug   \| \n)"},
        {true, "gui", CLog::kInfo, R"(say "hi", ok)",
         R"("\d{4}-\d\d-\d\d \d\d:\d\d:\d\d[.]\d{3}","\d+","T\d+","gui","info","say ""hi"", ok"\n)"},
    };
    for (const auto& c : cases)
    {
        log.SetCsvFormat(c.csv);
        const std::string line = log.FormatLine(c.category, c.level, c.text);
        EXPECT_TRUE(std::regex_match(line, std::regex(c.pattern))) << line;
    }
    // The time a line carries is the local wall-clock time it was written at.
    log.SetCsvFormat(false);
    const auto before = std::chrono::system_clock::now();
    const std::string line = log.FormatLine("gui", CLog::kWarning, "now");
    std::tm written{};
    std::istringstream(line.substr(2, 19)) >> std::get_time(&written, "%Y-%m-%d %H:%M:%S");
    written.tm_isdst = -1;
    const auto at = std::chrono::system_clock::from_time_t(std::mktime(&written));
    EXPECT_LE(std::chrono::abs(at - before), std::chrono::seconds(2)) << line;
    log.Reset();
}

TEST(CLog, LevelNamesAndLookup)
{
    const char* names[] = {"debug", "info", "notice", "warning", "error", "except", "assert"};
    for (int level = 0; level < CLog::kLevelCount; ++level)
    {
        EXPECT_EQ(CLog::LevelName(level), names[level]);
        EXPECT_EQ(CLog::LevelFromName(names[level]), level);
    }
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(CLog::LevelFromName("x"), CLog::kError);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Log level x not existing.\n");
}

TEST(CLog, UnknownCategoryStartsAtWarningAndCanBeSet)
{
    LogCapture capture;
    CLog& log = CLog::GetInstance();
    EXPECT_FALSE(log.IsEnabled("brand new", CLog::kNotice));
    EXPECT_TRUE(log.IsEnabled("brand new", CLog::kWarning));
    EXPECT_EQ(log.GetCategoryLevel("brand new"), CLog::kWarning);

    ::testing::internal::CaptureStdout();
    log.SetCategoryLevel("brand new", CLog::kDebug);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[LOG] Setting category brand new to level debug\n");
    EXPECT_TRUE(log.IsEnabled("brand new", CLog::kDebug));

    log.SetEnabled(false);
    EXPECT_FALSE(log.IsEnabled("brand new", CLog::kAssert));
}

TEST(CLog, LogStreamsPiecesWithDefaultFormatting)
{
    LogCapture capture;
    EXPECT_TRUE(CLog::GetInstance().LogConcat("internal", CLog::kError, "a", 1, ' ', 2.5, ' ', true, std::string("s")));
    EXPECT_FALSE(CLog::GetInstance().LogConcat("internal", CLog::kInfo, "dropped"));
    ASSERT_EQ(capture.Messages(), std::vector<std::string>{"a1 2.5 1s"});
}

TEST(CLog, DisabledMacroCallComposesNothing)
{
    LogCapture capture;
    int evaluated = 0;
    auto piece = [&]
    {
        ++evaluated;
        return "x";
    };
    VLOG("quiet", CLog::kDebug, piece());
    VLOG_AT("quiet", CLog::kInfo, piece());
    EXPECT_EQ(evaluated, 0);
    VLOG("quiet", CLog::kError, piece());
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(capture.Messages().size(), 1u);
}

TEST(CLog, FixedTexts)
{
    LogCapture capture;
    CLog& log = CLog::GetInstance();
    log.SetCategoryLevel("t", CLog::kDebug);
    capture.Clear();

    const int value = 7;
    log.LogWithLocation("t", CLog::kError, "wrapperlib/src/VelmoraProcessor/PlugInHandler.cpp", 42, "Init", "failed",
                        VLOG_VALUE(value));
    log.LogConditionFailure("t", "a != 0", "x/PlugInHandler.cpp", 9, "ERROR : empty !");
    log.LogAssertFailure("t", "ptr", "x/Keyboard.cpp", 3, "no ptr");
    log.LogTrace("t", true, "dir/File.cpp", 5, "Run");
    log.LogTrace("t", false, "dir/File.cpp", 6, "Run");

    const std::vector<std::string> expected = {
        "PlugInHandler.cpp:42 [Init] failed\n[LOG] ## value = 7",
        "Condition failed  => a != 0\nin file : PlugInHandler.cpp:9\nERROR : empty !",
        "assert fail  => ptr\nat file : Keyboard.cpp:3\nno ptr",
        "In : File.cpp:5 [Run] ",
        "Out : File.cpp:6 [Run] ",
    };
    EXPECT_EQ(capture.Messages(), expected);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[1].find("| error   |"), std::string::npos);
    EXPECT_NE(lines[3].find("| debug   |"), std::string::npos);
}

TEST(CLog, AssertFailureThrowsOnlyWhenExceptIsEnabled)
{
    LogCapture capture;
    CLog& log = CLog::GetInstance();
    ::testing::internal::CaptureStdout();
    log.SetCategoryLevel("internal", CLog::kExcept);
    log.SetCategoryLevel("gui", CLog::kAssert);
    log.SetCategoryLevel("off", CLog::kAssert + 1);
    ::testing::internal::GetCapturedStdout();

    EXPECT_THROW(VLOG_ASSERT(1 == 2, "internal", "message"), std::logic_error);
    try
    {
        log.HandleAssertFailure("internal", "x > 0");
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "x > 0");
    }
    EXPECT_TRUE(log.HandleAssertFailure("gui", "x"));
    EXPECT_FALSE(log.HandleAssertFailure("off", "x"));
    EXPECT_NO_THROW(VLOG_ASSERT(1 == 1, "internal", "never"));
    EXPECT_NO_THROW(VLOG_CONDITION(false, "internal"));
}

TEST(CLog, ConsoleColoursOnlyOnTheConsole)
{
    const TempFolder temp("colours");
    const fs::path& folder = temp.Path();
    LogCapture capture;
    CLog& log = CLog::GetInstance();
    log.SetConsoleOutput(true);
    log.SetColors(true);

    ::testing::internal::CaptureStdout();
    log.LogConcat("c", CLog::kError, "bad");
    log.LogConcat("c", CLog::kWarning, "careful");
    log.LogConcat("c", CLog::kAssert, "worse");
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("\033[1;31m| "), std::string::npos);
    EXPECT_NE(console.find("| bad\033[0m\n"), std::string::npos);
    EXPECT_NE(console.find("\033[1;33m| "), std::string::npos);
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.find('\033'), std::string::npos) << "listener got colour codes";

    ASSERT_TRUE(log.SetOutputFile((folder / "out.txt").string()));
    ::testing::internal::CaptureStdout();
    log.LogConcat("c", CLog::kError, "to file");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    const std::string file = ReadFile(folder / "out.txt");
    EXPECT_NE(file.find("| to file\n"), std::string::npos);
    EXPECT_EQ(file.find('\033'), std::string::npos);
}

TEST(CLog, ConfigurationFile)
{
    const TempFolder temp("conf");
    const fs::path& folder = temp.Path();
    const fs::path conf = folder / "log.conf";
    const fs::path output = folder / "plugin_Log.txt";
    WriteFile(conf, "LogInRelease 1\n"
                    "\n"
                    "Category\tLocal Preset Manager\tdebug\n"
                    "Category gui 4\n"
                    "CsvFormat 1\n"
                    "OutputFile 1\n"
                    "LogRotate 0\n"
                    "ExtendedFilename 0\n"
                    "LogOutputColors true\n"
                    "NoSuchKey 1\n"
                    "Category onlyname\n");
    LogCapture capture;
    CLog& log = CLog::GetInstance();

    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(log.Configure(conf.string(), output.string()));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "## WARNING : this line is ignored as not well-formed\n   NoSuchKey 1\n"
                       "## WARNING : this line is ignored as not well-formed\n   Category onlyname\n");

    EXPECT_EQ(log.GetCategoryLevel("Local Preset Manager"), CLog::kDebug);
    EXPECT_EQ(log.GetCategoryLevel("gui"), CLog::kError);
    EXPECT_FALSE(log.IsEnabled("gui", CLog::kWarning));

    log.LogConcat("Local Preset Manager", CLog::kDebug, "loaded");
    EXPECT_NE(ReadFile(output).find(R"("Local Preset Manager","debug","loaded")"), std::string::npos);
    // Reconfiguring drops the listener along with everything else.
    EXPECT_EQ(log.GetOutput(), nullptr);
}

TEST(CLog, ConfigurationSwitches)
{
    const TempFolder temp("switches");
    const fs::path& folder = temp.Path();
    LogCapture capture;
    CLog& log = CLog::GetInstance();

    WriteFile(folder / "all.conf", "DebugAllFlag 1\nCategory gui warning\n");
    ASSERT_TRUE(log.Configure((folder / "all.conf").string(), ""));
    EXPECT_TRUE(log.IsEnabled("gui", CLog::kDebug));
    EXPECT_TRUE(log.IsEnabled("never named", CLog::kDebug));

    WriteFile(folder / "off.conf", "LogInRelease 0\n");
    ASSERT_TRUE(log.Configure((folder / "off.conf").string(), ""));
    EXPECT_FALSE(log.IsEnabled("gui", CLog::kAssert));

    // An empty path keeps the defaults and only sets the output file.
    ASSERT_TRUE(log.Configure("", (folder / "only.txt").string()));
    EXPECT_TRUE(log.IsEnabled("gui", CLog::kWarning));
    log.LogConcat("gui", CLog::kWarning, "w");
    EXPECT_NE(ReadFile(folder / "only.txt").find("| w\n"), std::string::npos);

    EXPECT_FALSE(log.Configure((folder / "missing.conf").string(), ""));
    log.Reset();
}

TEST(CLog, UserCountConfiguresOnFirstUseAndResetsAtZero)
{
    const TempFolder temp("users");
    const fs::path& folder = temp.Path();
    WriteFile(folder / "log.conf", "Category users 0\n");
    ScopedEnv state("XDG_STATE_HOME", (folder / "state").string());
    CLog& log = CLog::GetInstance();
    log.Reset();
    int located = 0;
    CLog::SetConfigLocator(
        [&]
        {
            ++located;
            return (folder / "log.conf").string();
        });

    log.AddUser();
    log.AddUser();
    EXPECT_EQ(located, 1);
    EXPECT_EQ(log.GetUserCount(), 2);
    EXPECT_EQ(log.GetCategoryLevel("users"), CLog::kDebug);
    log.LogConcat("users", CLog::kDebug, "to the state folder");
    EXPECT_NE(ReadFile(folder / "state" / "Velmora" / "Velmora.log").find("| to the state folder\n"),
              std::string::npos);

    log.ReleaseUser();
    EXPECT_EQ(log.GetCategoryLevel("users"), CLog::kDebug);
    log.ReleaseUser();
    EXPECT_EQ(log.GetUserCount(), 0);
    EXPECT_EQ(log.GetCategoryLevel("users"), -1);
    // The same object is still the logger: references held elsewhere stay valid.
    EXPECT_EQ(&CLog::GetInstance(), &log);

    log.AddUser();
    EXPECT_EQ(located, 2);
    EXPECT_EQ(log.GetCategoryLevel("users"), CLog::kDebug);
    log.ReleaseUser();
    CLog::SetConfigLocator({});
}

// The plug-in's users log to a file of their own below the XDG state folder unless "log.conf" says
// otherwise; a file it names relative lies below the user's data folder, whatever the working folder.
TEST(CLog, UsersLogToTheStateFolderOrWhereTheirConfigurationSays)
{
    const TempFolder temp("userlog");
    const fs::path state = temp / "state";
    ScopedEnv stateVariable("XDG_STATE_HOME", state.string());
    CLog& log = CLog::GetInstance();
    log.Reset();
    const std::string defaultFile = Velmora::LogFiles::DefaultUserLogFile();
    ASSERT_EQ(defaultFile, (state / "Velmora" / "Velmora.log").string());
    EXPECT_TRUE(fs::is_directory(state / "Velmora"));
    // The user's data folder comes from the resources, made once for the process.
    const fs::path userData = Velmora::Resources::GetInstance().GetUserDataFolder();
    ASSERT_FALSE(userData.empty());

    const struct
    {
        const char* mWhat;
        std::string mConfig;    // "" for no configuration file
        fs::path mExpectedFile; // empty: to the console
    } cases[] = {
        {"no configuration", "", defaultFile},
        {"a configuration that names no file", "Category gui 3\n", defaultFile},
        {"the default file asked for", "OutputFile 1\n", defaultFile},
        {"a relative name", "OutputFile logs/mine.txt\n", userData / "logs" / "mine.txt"},
        {"an absolute name", "OutputFile " + (temp / "abs.txt").string() + "\n", temp / "abs.txt"},
        {"no file", "OutputFile 0\n", {}},
    };
    const fs::path conf = temp / "log.conf";
    CLog::SetConfigLocator([&] { return fs::exists(conf) ? conf.string() : std::string(); });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        fs::remove(defaultFile);
        fs::remove(conf);
        fs::create_directories(userData / "logs");
        if (!c.mConfig.empty())
            WriteFile(conf, c.mConfig);
        log.AddUser();
        ::testing::internal::CaptureStdout();
        log.LogConcat("users", CLog::kError, "where am I");
        const std::string console = ::testing::internal::GetCapturedStdout();
        if (c.mExpectedFile.empty())
        {
            EXPECT_NE(console.find("| where am I\n"), std::string::npos);
            EXPECT_FALSE(fs::exists(defaultFile));
        }
        else
        {
            EXPECT_NE(ReadFile(c.mExpectedFile).find("| where am I\n"), std::string::npos);
            EXPECT_EQ(console, "") << "standard output is no terminal here";
        }
        EXPECT_FALSE(fs::exists(fs::current_path() / "logs" / "mine.txt"));
        log.ReleaseUser();
    }
    CLog::SetConfigLocator({});
    fs::remove_all(userData / "logs");
}

namespace {

// The user's own umask (often 022) for the length of a test.
struct ScopedUmask
{
    explicit ScopedUmask(mode_t inMask) : mOld(::umask(inMask)) {}
    ~ScopedUmask() { ::umask(mOld); }
    mode_t mOld;
};

// The mode bits, as a number the failure output shows readably (0600 is 384).
int PermissionsOf(const fs::path& inPath)
{
    return static_cast<int>(fs::status(inPath).permissions() & fs::perms::all);
}

constexpr int kOwnerOnly = 0600;

} // namespace

// The log holds what the user did (preset and bank names, paths): every file it makes, the first
// and each one a rotation starts, is for the user alone. A file that is already there keeps its mode.
TEST(CLog, ALogFileIsMadeForTheUserAloneAlsoOnRotation)
{
    const ScopedUmask umask(022);
    const TempFolder temp("logmode");
    CLog& log = CLog::GetInstance();
    const fs::path file = temp / "plugin.log";
    ASSERT_TRUE(log.Configure("", file.string()));
    log.LogConcat("mode", CLog::kError, "first");
    EXPECT_EQ(PermissionsOf(file), kOwnerOnly);

    const std::string big(256 * 1024, 'x');
    for (long written = 0; written <= Velmora::LogFiles::kRotateSize; written += static_cast<long>(big.size()))
        log.LogConcat("mode", CLog::kError, big);
    log.LogConcat("mode", CLog::kError, "after the rotation");
    ASSERT_TRUE(fs::exists(file.string() + ".1"));
    EXPECT_EQ(PermissionsOf(file.string() + ".1"), kOwnerOnly);
    EXPECT_EQ(PermissionsOf(file), kOwnerOnly);
    EXPECT_NE(ReadFile(file).find("| after the rotation\n"), std::string::npos);

    const fs::path shared = temp / "shared.log";
    WriteFile(shared, "");
    fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(log.Configure("", shared.string()));
    log.LogConcat("mode", CLog::kError, "into the existing file");
    EXPECT_EQ(PermissionsOf(shared), 0640);
    EXPECT_NE(ReadFile(shared).find("| into the existing file\n"), std::string::npos);
    log.Reset();
}

TEST(CLog, AFileThatWouldGrowPastItsSizeIsRotated)
{
    const TempFolder temp("rotate");
    const fs::path file = temp / "plugin.log";
    CLog& log = CLog::GetInstance();
    ASSERT_TRUE(log.Configure("", file.string()));
    const std::string big(64 * 1024, 'x');
    // Enough lines for more than the kept generations.
    const long lines =
        (Velmora::LogFiles::kRotateSize / static_cast<long>(big.size()) + 1) * (Velmora::LogFiles::kRotatedFiles + 2);
    for (long i = 0; i < lines; ++i)
        log.LogConcat("rotate", CLog::kError, i, " ", big);
    log.LogConcat("rotate", CLog::kError, "last line");
    for (int generation = 0; generation <= Velmora::LogFiles::kRotatedFiles; ++generation)
    {
        const fs::path path = generation == 0 ? file : fs::path(file.string() + "." + std::to_string(generation));
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_LE(fs::file_size(path), static_cast<uintmax_t>(Velmora::LogFiles::kRotateSize)) << path;
    }
    EXPECT_FALSE(fs::exists(file.string() + "." + std::to_string(Velmora::LogFiles::kRotatedFiles + 1)));
    EXPECT_NE(ReadFile(file).find("| last line\n"), std::string::npos);

    // "LogRotate 0" keeps one file, whatever its size.
    WriteFile(temp / "norotate.conf", "LogRotate 0\nOutputFile " + (temp / "one.log").string() + "\n");
    ASSERT_TRUE(log.Configure((temp / "norotate.conf").string(), ""));
    for (long i = 0; i < lines / 2; ++i)
        log.LogConcat("rotate", CLog::kError, big);
    EXPECT_GT(fs::file_size(temp / "one.log"), static_cast<uintmax_t>(Velmora::LogFiles::kRotateSize));
    EXPECT_FALSE(fs::exists(temp / "one.log.1"));
    log.Reset();
}

namespace {

struct CountingOutput : CLog::Output
{
    std::atomic<int> mCalls{0};
    std::atomic<bool> mDead{false};
    void Write(std::string_view) override
    {
        EXPECT_FALSE(mDead.load());
        ++mCalls;
    }
};

// A listener that logs from inside its own call must not recurse into itself.
struct ReentrantOutput : CLog::Output
{
    int mCalls = 0;
    void Write(std::string_view) override
    {
        ++mCalls;
        CLog::GetInstance().LogConcat("internal", CLog::kError, "from listener");
    }
};

} // namespace

TEST(CLog, ListenerIsNeverCalledAfterItWasReplaced)
{
    CLog& log = CLog::GetInstance();
    log.Reset();
    log.SetConsoleOutput(false);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i)
        writers.emplace_back(
            [&]
            {
                while (!stop.load())
                    log.LogConcat("internal", CLog::kError, "line");
            });
    for (int round = 0; round < 50; ++round)
    {
        CountingOutput output;
        log.SetOutput(&output);
        while (output.mCalls.load() == 0)
            std::this_thread::yield();
        log.SetOutput(nullptr);
        const int calls = output.mCalls.load();
        output.mDead = true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        EXPECT_EQ(output.mCalls.load(), calls);
    }
    stop = true;
    for (auto& t : writers)
        t.join();

    ReentrantOutput reentrant;
    log.SetOutput(&reentrant);
    log.LogConcat("internal", CLog::kError, "outer");
    EXPECT_EQ(reentrant.mCalls, 1);
    log.Reset();
}
