#pragma once

// The preset library's start-up task: the thread that opens, checks and fills the database under
// the library's lock, the waits for it, the error it let escape (kept for the timer to report), and
// the opening of the file on it with what the user is told of that. Message thread, except the
// task's body and OpenFile, which runs on it.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserNotices.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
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
    // Until the instance has played (inPlayed, raised by its first block): a task launched meanwhile
    // begins its body once the flag is raised or Release is called, kHoldLimit after its launch at
    // the latest. A lower niceness alone still let a first start's copying take a fifth to a third
    // of a single core from the host's thread making the instance. The flag outlives the holder.
    void Hold(const std::atomic<bool>& inPlayed);
    // Lets a held task begin now, and any launched later at once.
    void Release();
    // A plain host makes an instance and plays its first block in 10 to 20 ms; one that does not
    // play soon delays the library by no more than this.
    static constexpr std::chrono::milliseconds kHoldLimit{50};
    // A task was launched and its result is not taken yet.
    bool HasTask() const noexcept { return mTask.valid(); }
    // Blocks until the task has ended, releasing it first; its result stays to be taken. Nothing
    // without a task.
    void WaitForEnd();
    // Whether the task has ended within the wait; false without one.
    bool HasEnded(std::chrono::milliseconds inWait) const;
    // Takes the task's result, releasing it and waiting for its end: an error it let escape is kept
    // for RethrowError.
    void TakeResult();
    // Throws the error kept, once; nothing when none is kept.
    void RethrowError();
    // The owner's end: the task is released, asked to stop, waited for and let go.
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
    // Until Release or the limit: the task's thread waits here before its body.
    void WaitUntilReleased();

    std::atomic<bool>& mStop;
    std::mutex mHoldMutex;
    std::condition_variable mReleased;
    const std::atomic<bool>* mPlayed = nullptr; // held while set
    std::future<void> mTask;
    std::exception_ptr mError;
};

} // namespace Velmora::JuceVelmoraLib
