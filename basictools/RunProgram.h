#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora {

// How a program started by RunProgram ended.
struct ProgramOutcome
{
    enum class State
    {
        NotStarted, // mError says why
        Exited,     // mExitStatus holds its exit status
        Signalled,  // ended by a signal it did not get from us (mSignal)
        TimedOut,   // still running at the deadline: stopped with SIGTERM, then SIGKILL
    };

    State mState = State::NotStarted;
    int mExitStatus = -1;
    int mSignal = 0;
    std::string mError;

    bool Succeeded() const noexcept { return mState == State::Exited && mExitStatus == 0; }
    // One line for the log: "exit 0", "signal 9", "timed out", "not started: ...".
    std::string Describe() const;
};

struct ProgramLimits
{
    std::chrono::milliseconds mDeadline{120'000};
    // Between SIGTERM and SIGKILL.
    std::chrono::milliseconds mGrace{2'000};
};

// A program started without a shell: an absolute path (no PATH search), each argument passed as one
// argument, standard input and output on the null device, in a process group of its own so that a stop
// reaches whatever it started. Polled, so a message thread can wait on a timer instead of blocking.
// Destroying a program that still runs kills its group and reaps it.
class RunningProgram
{
public:
    // Null, and outError set, when the program cannot be started.
    static std::unique_ptr<RunningProgram> Start(const std::string& inExecutable,
                                                 const std::vector<std::string>& inArguments,
                                                 const ProgramLimits& inLimits, std::string& outError);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Never blocks for long: the outcome once the program has ended, else nothing. Past the deadline it
    // sends SIGTERM, past the grace after that SIGKILL.
    std::optional<ProgramOutcome> Poll();
    int GetPid() const noexcept { return mPid; }

private:
    RunningProgram(int inPid, const ProgramLimits& inLimits);

    int mPid;
    ProgramLimits mLimits;
    std::chrono::steady_clock::time_point mStarted;
    std::optional<std::chrono::steady_clock::time_point> mTerminatedAt;
    bool mKilled = false;
    bool mReaped = false;
};

// Starts the program and waits for it (polling) until it ends or is stopped at the deadline.
ProgramOutcome RunProgram(const std::string& inExecutable, const std::vector<std::string>& inArguments,
                          const ProgramLimits& inLimits = {});

} // namespace Velmora
