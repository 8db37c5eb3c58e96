#pragma once

// The preset library's start-up task: the thread that opens, checks and fills the database under
// the library's lock, the waits for it, the error it let escape (kept for the timer to report), and
// the opening of the file on it with what the user is told of that. Message thread, except the
// task's body and OpenFile, which runs on it.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserNotices.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <system_error>

namespace Velmora::JuceVelmoraLib {

class BrowserLibraryStatus;
class PresetBrowserModel;

class BrowserLibraryStart
{
public:
    using Notice = BrowserNotices::Notice;

    // The owner's stop flag, which the task's body polls; raised by Stop.
    explicit BrowserLibraryStart(std::atomic<bool>& ioStop) noexcept : mStop(ioStop) {}
    BrowserLibraryStart(const BrowserLibraryStart&) = delete;
    BrowserLibraryStart& operator=(const BrowserLibraryStart&) = delete;

    // Runs the body on a thread of its own, at the background niceness. A task before it must have
    // ended (WaitForEnd).
    void Launch(std::function<void()> inBody);
    // A task was launched and its result is not taken yet.
    bool HasTask() const noexcept { return mTask.valid(); }
    // Blocks until the task has ended; its result stays to be taken. Nothing without a task.
    void WaitForEnd() const;
    // Whether the task has ended within the wait; false without one.
    bool HasEnded(std::chrono::milliseconds inWait) const;
    // Takes the task's result, waiting for its end: an error it let escape is kept for RethrowError.
    void TakeResult();
    // Throws the error kept, once; nothing when none is kept.
    void RethrowError();
    // The owner's end: the task is asked to stop, waited for and let go.
    void Stop();

    // Under the lock the task took (inLocked kLocked), or refused it with inLockError: the file is
    // checked, repaired or made, the database published when it can serve, and the status follows
    // with the notice the user is to be told. True when the library may be filled: it serves and
    // takes writes. inFolder is the library's folder as messages name it. Population task.
    static bool OpenFile(PresetBrowserModel& ioModel, DatabaseFileLock::Result inLocked,
                         const std::error_code& inLockError, const std::string& inFolder,
                         BrowserLibraryStatus& ioStatus);
    // What the user is told when the disk is full.
    static Notice NoSpaceNotice(const std::string& inFolder);

private:
    std::atomic<bool>& mStop;
    std::future<void> mTask;
    std::exception_ptr mError;
};

} // namespace Velmora::JuceVelmoraLib
