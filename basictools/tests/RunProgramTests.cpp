#include "basictools/RunProgram.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Velmora;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// A script that writes each of its arguments on a line of its own into the file named first.
fs::path WriteScript(const TempFolder& inFolder, const std::string& inBody)
{
    const fs::path path = inFolder / "program.sh";
    std::ofstream(path) << "#!/bin/sh\n" << inBody << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

ProgramLimits Short(int inDeadlineMs, int inGraceMs = 200)
{
    return {std::chrono::milliseconds(inDeadlineMs), std::chrono::milliseconds(inGraceMs)};
}

} // namespace

TEST(RunProgram, ArgumentsArriveUnchangedWithoutAShell)
{
    TempFolder folder("runprogram");
    const auto script = WriteScript(folder, R"(out="$1"; shift; for a in "$@"; do printf '%s\n' "$a" >> "$out"; done)");
    const fs::path out = folder / "args.txt";
    const std::vector<std::string> arguments = {"-id", "a b;$(touch x)'\"`", "", "*", "-o", "O/"};
    std::vector<std::string> passed = {out.string()};
    passed.insert(passed.end(), arguments.begin(), arguments.end());
    const auto outcome = RunProgram(script.string(), passed, Short(10'000));
    ASSERT_TRUE(outcome.Succeeded()) << outcome.Describe();
    std::string expected;
    for (const auto& argument : arguments)
        expected += argument + "\n";
    EXPECT_EQ(ReadFileToString(out.string()), expected) << "an empty argument keeps its place";
    EXPECT_FALSE(fs::exists("x")) << "nothing was expanded";
    EXPECT_FALSE(fs::exists(folder / "x"));
}

TEST(RunProgram, InheritsNoDescriptorButTheStandardOnes)
{
    TempFolder folder("runprogram");
    // Opened without close-on-exec, as a host's own files may be.
    const int opened = ::open((folder / "held.txt").string().c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(opened, 3);
    // Far above what the shell itself uses for its script.
    const int descriptor = ::fcntl(opened, F_DUPFD, 200);
    ::close(opened);
    ASSERT_GE(descriptor, 200);
    const auto script = WriteScript(folder, "[ -e /proc/$$/fd/" + std::to_string(descriptor) +
                                                " ] && exit 7; [ -e /proc/$$/fd/1 ] || exit 8");
    const auto outcome = RunProgram(script.string(), {}, Short(10'000));
    ::close(descriptor);
    EXPECT_TRUE(outcome.Succeeded()) << outcome.Describe();
}

TEST(RunProgram, OutcomesOfEndingPrograms)
{
    TempFolder folder("runprogram");
    struct Case
    {
        const char* body;
        ProgramOutcome::State state;
        int exitStatus;
        int signal;
    };
    const Case cases[] = {
        {"exit 0", ProgramOutcome::State::Exited, 0, 0},
        {"exit 3", ProgramOutcome::State::Exited, 3, 0},
        {"echo chatty; echo noisy >&2; exit 0", ProgramOutcome::State::Exited, 0, 0},
        {"kill -SEGV $$", ProgramOutcome::State::Signalled, -1, SIGSEGV},
    };
    for (const auto& entry : cases)
    {
        const auto script = WriteScript(folder, entry.body);
        const auto outcome = RunProgram(script.string(), {}, Short(10'000));
        EXPECT_EQ(outcome.mState, entry.state) << entry.body << ": " << outcome.Describe();
        EXPECT_EQ(outcome.mExitStatus, entry.exitStatus) << entry.body;
        EXPECT_EQ(outcome.mSignal, entry.signal) << entry.body;
        EXPECT_EQ(outcome.Succeeded(), entry.state == ProgramOutcome::State::Exited && entry.exitStatus == 0);
    }
}

TEST(RunProgram, RefusesWhatCannotStart)
{
    TempFolder folder("runprogram");
    std::ofstream(folder / "plain.txt") << "not a program";
    const std::string cases[] = {
        "sh", "bin/sh", "", (folder / "missing").string(), (folder / "plain.txt").string(), folder.Path().string()};
    for (const auto& path : cases)
    {
        const auto outcome = RunProgram(path, {"-x"}, Short(1'000));
        EXPECT_EQ(outcome.mState, ProgramOutcome::State::NotStarted) << path;
        EXPECT_FALSE(outcome.mError.empty()) << path;
        EXPECT_FALSE(outcome.Succeeded());
    }
    EXPECT_EQ(RunProgram("/bin/sh", {std::string("a\0b", 3)}).mState, ProgramOutcome::State::NotStarted);
}

TEST(RunProgram, HungProgramsAreStoppedAtTheDeadline)
{
    TempFolder folder("runprogram");
    struct Case
    {
        const char* body;
        int expectedSignal;
    };
    // The second ignores SIGTERM, so only SIGKILL after the grace ends it; its sleeping child goes with
    // the group.
    const Case cases[] = {{"sleep 30", SIGTERM}, {"trap '' TERM; while :; do sleep 1; done", SIGKILL}};
    for (const auto& entry : cases)
    {
        const auto script = WriteScript(folder, entry.body);
        const auto started = std::chrono::steady_clock::now();
        const auto outcome = RunProgram(script.string(), {}, Short(150, 300));
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(outcome.mState, ProgramOutcome::State::TimedOut) << entry.body << ": " << outcome.Describe();
        EXPECT_EQ(outcome.mSignal, entry.expectedSignal) << entry.body;
        EXPECT_LT(took, std::chrono::seconds(5)) << entry.body;
        EXPECT_FALSE(outcome.Succeeded());
    }
}

TEST(RunProgram, DroppingARunningProgramKillsIt)
{
    TempFolder folder("runprogram");
    const auto script = WriteScript(folder, "sleep 30");
    std::string error;
    auto program = RunningProgram::Start(script.string(), {}, Short(60'000), error);
    ASSERT_NE(program, nullptr) << error;
    const int pid = program->GetPid();
    EXPECT_FALSE(program->Poll().has_value());
    program.reset();
    EXPECT_NE(::kill(pid, 0), 0) << "reaped, so no such process is left";
}
