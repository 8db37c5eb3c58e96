#include "basictools/RunProgram.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Velmora {

namespace {

class SpawnSetup
{
public:
    SpawnSetup()
    {
        mActionsReady = ::posix_spawn_file_actions_init(&mActions) == 0;
        mAttributesReady = ::posix_spawnattr_init(&mAttributes) == 0;
    }
    ~SpawnSetup()
    {
        if (mActionsReady)
            ::posix_spawn_file_actions_destroy(&mActions);
        if (mAttributesReady)
            ::posix_spawnattr_destroy(&mAttributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // 0 or an errno value.
    int Prepare()
    {
        if (!mActionsReady || !mAttributesReady)
            return ENOMEM;
        for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            if (const int error = ::posix_spawn_file_actions_addopen(
                    &mActions, descriptor, "/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0))
                return error;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // The host's files, sockets and databases stay out of the program's reach.
        if (const int error = ::posix_spawn_file_actions_addclosefrom_np(&mActions, STDERR_FILENO + 1))
            return error;
#endif
        // A host may block or ignore signals; the child starts clean.
        sigset_t empty;
        sigset_t defaults;
        sigemptyset(&empty);
        sigemptyset(&defaults);
        for (int signal : {SIGTERM, SIGINT, SIGPIPE, SIGCHLD, SIGHUP, SIGQUIT})
            sigaddset(&defaults, signal);
        if (const int error = ::posix_spawnattr_setsigmask(&mAttributes, &empty))
            return error;
        if (const int error = ::posix_spawnattr_setsigdefault(&mAttributes, &defaults))
            return error;
        if (const int error = ::posix_spawnattr_setpgroup(&mAttributes, 0))
            return error;
        return ::posix_spawnattr_setflags(&mAttributes,
                                          POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }

    posix_spawn_file_actions_t mActions{};
    posix_spawnattr_t mAttributes{};

private:
    bool mActionsReady = false;
    bool mAttributesReady = false;
};

ProgramOutcome OutcomeOf(int inStatus, bool inStopped)
{
    ProgramOutcome outcome;
    if (inStopped)
    {
        outcome.mState = ProgramOutcome::State::TimedOut;
        outcome.mSignal = WIFSIGNALED(inStatus) ? WTERMSIG(inStatus) : 0;
        outcome.mExitStatus = WIFEXITED(inStatus) ? WEXITSTATUS(inStatus) : -1;
    }
    else if (WIFEXITED(inStatus))
    {
        outcome.mState = ProgramOutcome::State::Exited;
        outcome.mExitStatus = WEXITSTATUS(inStatus);
    }
    else
    {
        outcome.mState = ProgramOutcome::State::Signalled;
        outcome.mSignal = WIFSIGNALED(inStatus) ? WTERMSIG(inStatus) : 0;
    }
    return outcome;
}

} // namespace

std::string ProgramOutcome::Describe() const
{
    switch (mState)
    {
    case State::NotStarted:
        return "not started: " + mError;
    case State::Exited:
        return "exit " + std::to_string(mExitStatus);
    case State::Signalled:
        return "signal " + std::to_string(mSignal);
    case State::TimedOut:
        return "timed out";
    }
    return {};
}

RunningProgram::RunningProgram(int inPid, const ProgramLimits& inLimits)
    : mPid(inPid), mLimits(inLimits), mStarted(std::chrono::steady_clock::now())
{
}

std::unique_ptr<RunningProgram> RunningProgram::Start(const std::string& inExecutable,
                                                      const std::vector<std::string>& inArguments,
                                                      const ProgramLimits& inLimits, std::string& outError)
{
    outError.clear();
    if (inExecutable.empty() || inExecutable.front() != '/')
    {
        outError = "not an absolute path: " + inExecutable;
        return nullptr;
    }
    if (inExecutable.find('\0') != std::string::npos)
    {
        outError = "a NUL in the path";
        return nullptr;
    }
    std::vector<std::string> arguments;
    arguments.reserve(inArguments.size() + 1);
    arguments.push_back(inExecutable);
    for (const auto& argument : inArguments)
    {
        if (argument.find('\0') != std::string::npos)
        {
            outError = "a NUL in an argument";
            return nullptr;
        }
        arguments.push_back(argument);
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (const int error = setup.Prepare())
    {
        outError = std::strerror(error);
        return nullptr;
    }
    pid_t pid = 0;
    if (const int error =
            ::posix_spawn(&pid, inExecutable.c_str(), &setup.mActions, &setup.mAttributes, argv.data(), environ))
    {
        outError = inExecutable + ": " + std::strerror(error);
        return nullptr;
    }
    return std::unique_ptr<RunningProgram>(new RunningProgram(pid, inLimits));
}

RunningProgram::~RunningProgram()
{
    if (mReaped)
        return;
    ::kill(-mPid, SIGKILL);
    int status = 0;
    while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

std::optional<ProgramOutcome> RunningProgram::Poll()
{
    if (mReaped)
        return std::nullopt;
    int status = 0;
    const pid_t reaped = ::waitpid(mPid, &status, WNOHANG);
    if (reaped == mPid)
    {
        mReaped = true;
        // The program's own children may outlive it; a program we stopped takes its group along.
        if (mTerminatedAt)
            ::kill(-mPid, SIGKILL);
        return OutcomeOf(status, mTerminatedAt.has_value());
    }
    if (reaped < 0 && errno != EINTR)
    {
        mReaped = true;
        ProgramOutcome lost;
        lost.mError = std::string("waitpid: ") + std::strerror(errno);
        lost.mState = ProgramOutcome::State::Signalled;
        return lost;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!mTerminatedAt)
    {
        if (now - mStarted >= mLimits.mDeadline)
        {
            ::kill(-mPid, SIGTERM);
            mTerminatedAt = now;
        }
    }
    else if (!mKilled && now - *mTerminatedAt >= mLimits.mGrace)
    {
        ::kill(-mPid, SIGKILL);
        mKilled = true;
    }
    return std::nullopt;
}

ProgramOutcome RunProgram(const std::string& inExecutable, const std::vector<std::string>& inArguments,
                          const ProgramLimits& inLimits)
{
    std::string error;
    auto program = RunningProgram::Start(inExecutable, inArguments, inLimits, error);
    if (program == nullptr)
    {
        ProgramOutcome outcome;
        outcome.mError = error;
        return outcome;
    }
    for (;;)
    {
        if (auto outcome = program->Poll())
            return *outcome;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace Velmora
