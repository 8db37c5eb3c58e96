#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace Velmora::WrapperLib {
struct PooledMessageLock;
}

namespace Velmora::WrapperLib {

// The plug-in's JUCE message thread on Linux.
//
// The plug-in carries its own copy of JUCE, and nothing in a host pumps it: the host offers a run
// loop only to an open editor. So, as JUCE's own VST3 client does on Linux, the first controller of
// the process starts a thread of the plug-in that becomes JUCE's message thread (timers, posted
// tasks); the last controller stops it and shuts JUCE down. Host calls that change state run inside
// a HostCallScope, which holds the message-manager lock, so that they never overlap a message being
// handled; the host's reads of parameters answer on its own thread from data safe to read there. When a message manager
// already exists in the process (a program that links the plug-in's libraries and drives JUCE itself, such as the
// tests), that program's thread stays the message thread and the plug-in starts nothing and deletes nothing.
//
// Process-wide start and stop; called by the first and the last BaseControllerInitFirst, on the
// host's main thread.
class PluginMessageThread
{
public:
    // Creates the message manager and starts the thread when no message manager exists; true
    // when it did (the plug-in then owns JUCE's life in the process).
    static bool StartIfNeeded();
    // Stops the thread and shuts JUCE down (every DeletedAtShutdown object, then the message
    // manager), when StartIfNeeded started them; otherwise nothing. Called while the caller holds
    // the message-manager lock it would wait for ever: it logs and leaves both running instead.
    static void StopIfStarted();
    // Whether the plug-in's own thread is running.
    static bool IsRunning();
    // A host's run loop drives JUCE from now on: the plug-in's thread stops and the calling thread
    // becomes the message thread. Nothing when the plug-in does not own JUCE or the caller already
    // is the message thread. Must not be called while the caller holds the message-manager lock.
    static void HandOverToCurrentThread();
    // The host's run loop is gone: the plug-in's thread takes the messages again.
    static void TakeBack();
    // Whether a host's thread is JUCE's message thread in the plug-in's stead.
    static bool IsHostDriven();
};

// True on JUCE's message thread and on a thread that holds the message-manager lock: the one
// answer to "may this touch message-thread state?". False when there is no message manager.
bool IsOnMessageThread() noexcept;

using MessageTask = std::function<void()>;

// Runs the task later on the message thread; false (the task dropped) when there is no message
// manager. An exception thrown by the task is caught and logged: it never reaches JUCE.
bool PostToMessageThread(MessageTask inTask);

// Delivers the messages pending for the calling thread, which must be the message thread; returns
// how many ran. For code that pumps JUCE itself (tests, a host-driven loop).
int DispatchPendingMessages();

// Holds the message-manager lock for a host call: on the message thread itself, or when the
// calling thread already holds the lock, it takes nothing. Without a message manager it holds
// nothing. At the end of a thread's outermost scope, what the call marked dirty in the editor's
// windows is painted a moment later while a host's run loop drives them.
//
// The lock object is JUCE's, but not the scope's own: the message thread signals it once more
// after the caller may already hold the lock, so a lock that ended with a short call would be
// signalled in freed memory. Lock objects therefore come from a pool that keeps them for the life
// of the process; a late signal only wakes the next acquisition's wait, which waits again.
class HostCallScope
{
public:
    // Whether the calling thread is inside a host call's scope.
    static bool IsActive() noexcept;

    HostCallScope();
    ~HostCallScope();
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

private:
    PooledMessageLock* mLock = nullptr;
};

// Where a call was written. std::source_location needs a builtin that clang 14 lacks; the file and
// line builtins, evaluated where a default argument is used, are in every compiler of the build.
struct CallSite
{
    static constexpr CallSite Here(const char* inFile = __builtin_FILE(), int inLine = __builtin_LINE()) noexcept
    {
        return {inFile, inLine};
    }
    const char* mFile;
    int mLine;
};

// Logs an exception that stopped at a boundary (a host call or a JUCE callback) as a failed
// assertion in "internal" at error level, with the operation's name, and hands it to
// CLog::HandleAssertFailure (whose own exception is swallowed). Never throws.
void ReportBoundaryException(std::string_view inOperation, std::string_view inWhat, const CallSite& inWhere) noexcept;

// Runs the function and returns its result; any exception stops here, is reported and gives
// inFailure. Every call from the host or JUCE into the plug-in goes through it, so that nothing
// thrown inside (a misspelt name in a description file escapes as std::logic_error) reaches them.
template <class Result, class Function>
Result GuardBoundary(std::string_view inOperation, Result inFailure, Function&& inFunction,
                     const CallSite& inWhere = CallSite::Here()) noexcept
{
    try
    {
        return inFunction();
    }
    catch (const std::exception& exception)
    {
        ReportBoundaryException(inOperation, exception.what(), inWhere);
    }
    catch (...)
    {
        // Nothing to tell of it: reported as the failed assertion "false".
        ReportBoundaryException(inOperation, "false", inWhere);
    }
    return inFailure;
}

// GuardBoundary inside a HostCallScope: the form of a host call.
template <class Result, class Function>
Result GuardHostCall(std::string_view inOperation, Result inFailure, Function&& inFunction,
                     const CallSite& inWhere = CallSite::Here()) noexcept
{
    return GuardBoundary(
        inOperation, inFailure,
        [&]() -> Result
        {
            const HostCallScope scope;
            return inFunction();
        },
        inWhere);
}

} // namespace Velmora::WrapperLib
