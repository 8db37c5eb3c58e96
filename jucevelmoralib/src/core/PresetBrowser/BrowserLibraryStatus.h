#pragma once

// Where the preset library stands as its start-up left it, and what the user is to be told of it:
// the state, what this instance did to the file, whether the folder takes writes, the notice the
// start-up leaves for the message thread, and the full disk told once. Any thread: the start-up
// runs on the population task.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserNotices.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class BrowserLibraryStatus
{
public:
    enum class State : uint8_t
    {
        kNone,      // no database was asked for yet
        kPreparing, // the file is being checked, repaired or made (another instance may hold it)
        kReady,
        kReadOnly,    // browsed as it is: nothing can be saved, liked or tagged
        kUnavailable, // no database: the folder is missing, full, or the file cannot be used
    };
    using Notice = BrowserNotices::Notice;

    State GetState() const noexcept { return mState.load(); }
    void SetState(State inState) noexcept { mState.store(inState); }
    // What this instance's start did to the file: made its layout, filled it from the preset files.
    bool HasMadeTheDatabase() const noexcept { return mMadeTheDatabase.load(); }
    void SetMadeTheDatabase(bool inMade) noexcept { mMadeTheDatabase.store(inMade); }
    bool HasFilledTheDatabase() const noexcept { return mFilledTheDatabase.load(); }
    void SetFilledTheDatabase(bool inFilled) noexcept { mFilledTheDatabase.store(inFilled); }
    // False once the folder (or the database file alone) was found read-only: writes are refused from
    // then on.
    bool IsWritable() const noexcept { return mWritable.load(); }
    void SetWritable(bool inWritable) noexcept { mWritable.store(inWritable); }
    // The folder takes writes and the database file does not: a refusal names the file.
    void SetOnlyTheFileReadOnly(bool inOnlyTheFile) noexcept { mOnlyTheFileReadOnly.store(inOnlyTheFile); }

    // The start-up's notices, for the message thread to take in their order; one said already waits
    // once.
    void Report(Notice inNotice);
    std::vector<Notice> TakeReport();
    // A full disk is told once per instance: true for the first asker only.
    bool ClaimNoSpaceNotice() noexcept { return !mToldNoSpace.exchange(true); }
    // The notice that refuses a write into the library in that folder ("" for none), or none when
    // the library takes writes.
    std::optional<Notice> GetWriteRefusal(const std::string& inFolder, const std::string& inAction) const;

private:
    std::atomic<State> mState{State::kNone};
    std::atomic<bool> mMadeTheDatabase{false};
    std::atomic<bool> mFilledTheDatabase{false};
    std::atomic<bool> mWritable{true};
    std::atomic<bool> mOnlyTheFileReadOnly{false};
    std::mutex mReportMutex;
    std::vector<Notice> mPendingReport;
    std::atomic<bool> mToldNoSpace{false};
};

} // namespace Velmora::JuceVelmoraLib
