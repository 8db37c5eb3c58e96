#pragma once

#include "Params/Undo/IUndoSystem.h"
#include "Params/Undo/UndoTransaction.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The undo history of one edit controller (see IUndoSystem for how its open points read).
//
// Grouping: a change joins the last step when something can be undone, nothing can be redone,
// no new step is forced and either a transaction is open, the previous change came less than
// 120 ms earlier, or a parameter gesture is open past its first change. Otherwise it starts a
// new step and drops the redo part. Times come from the injected steady clock (nanoseconds)
// and are compared as floats. The clear and undo/redo times start unset, so a clock that
// starts near 0 records at once.
//
// The poster runs a task later on the message thread; it carries the rest of a move after a
// change answered false. A posted task that finds its history destroyed, cleared or moved on
// does nothing.
class UndoSystem final : public IUndoSystem
{
public:
    using Clock = std::function<int64_t()>;
    using Task = std::function<void()>;
    using Poster = std::function<void(Task)>;

    // The most steps kept; beyond it the oldest is dropped.
    static constexpr uint32_t kDefaultTransactionLimit = 0x10000;

    // An empty clock reads the process's steady clock. The poster is required.
    explicit UndoSystem(Poster inPoster, Clock inClock = {}, uint32_t inTransactionLimit = kDefaultTransactionLimit);
    ~UndoSystem() override;

    bool CanUndo() const override { return mPosition > 0; }
    bool CanRedo() const override { return mPosition < mTransactions.size(); }
    uint32_t GetCurrentIndex() const override { return static_cast<uint32_t>(mPosition); }
    uint32_t GetTransactionCount() const override { return static_cast<uint32_t>(mTransactions.size()); }
    std::string GetTransactionName(uint32_t inPosition) const override;
    void Undo() override;
    void Redo() override;
    void GoTo(uint32_t inPosition) override;
    bool IsUndoingOrRedoing() const override { return mBusy; }

    using IUndoSystem::AddChange;
    // Within 3 s of a clear only a change made inside an edit gesture is kept: the quiet keeps out
    // what a restore leaves behind (the host's and the engine's replies), not the user's hand.
    void AddChange(std::unique_ptr<UndoableChange> inChange) override;
    // A change the user asked for as a whole (a preset chosen): kept within 3 s of a clear too.
    void AddUserChange(std::unique_ptr<UndoableChange> inChange);

    void BeginTransaction(std::string_view inName, int inFlag) override;
    void EndTransaction(bool inSeal) override;
    bool IsInTransaction() const override { return mTransactionDepth > 0; }
    void SetTransactionFlag(bool inFlag) override;

    void SetRecording(bool inRecording) override { mRecording = inRecording; }
    bool IsRecording() const override { return mRecording; }

    // Drops every step, cancels a move in progress, and records nothing for 3 s but the user's own
    // changes (AddChange, AddUserChange).
    void Clear();

    // The next change that comes within 120 ms starts a step of this name; ignored while a
    // transaction is open.
    void NameNextTransaction(std::string inName);
    bool IsTransactionNamePending() const;
    // Whether a change recorded now would start a new step (pending names aside).
    bool WouldStartNewTransaction() const;

    void HoldTransaction(std::string_view inName) { BeginTransaction(inName, 1); }
    void ReleaseHeldTransaction() { EndTransaction(false); }

    // Drops steps without a change unless a transaction is open.
    void RemoveEmptyTransactions();

    // Parameter edit gestures: the first change of a gesture may start a step, the following
    // ones join it, so a drag is one step.
    void BeginEdit(uint32_t inParamId);
    void EndEdit(uint32_t inParamId);
    bool IsEditInProgress(uint32_t inParamId) const { return mEditsInProgress.count(inParamId) != 0; }

private:
    int64_t Now() const { return mClock(); }
    bool IsQuietAfterUndoOrClear(int64_t inNow, bool inByTheUser) const;
    void Record(std::unique_ptr<UndoableChange> inChange, bool inByTheUser);
    bool JoinsLastTransaction(int64_t inNow, std::optional<int64_t> inPreviousAdd) const;
    void StartTransactionWith(std::unique_ptr<UndoableChange> inChange);
    void DropEmptyTransactions();

    void RunMove(uint64_t inMove);
    bool ApplyChange(UndoableChange& inChange, bool inUndoing) noexcept;
    void FinishMove();

    Poster mPoster;
    Clock mClock;
    size_t mTransactionLimit;

    std::deque<std::unique_ptr<UndoTransaction>> mTransactions;
    size_t mPosition = 0;
    bool mRecording = true;
    bool mBusy = false;

    // Transactions opened by BeginTransaction: nesting depth, the outermost one's flag, whether
    // its step exists yet, and the seal state to restore when it closes without a step.
    int mTransactionDepth = 0;
    bool mOpenTransactionFlag = true;
    bool mOpenStepCreated = false;
    bool mForceNewBeforeOpen = false;
    bool mForceNew = false;
    std::string mCurrentName;
    std::optional<bool> mNextTransactionFlag;

    std::string mPendingName;
    bool mPendingNameSet = false;
    int64_t mPendingNameTime = 0;

    std::set<uint32_t> mEditsInProgress;
    bool mGestureStarted = false;

    std::optional<int64_t> mLastAddTime;
    std::optional<int64_t> mLastUndoRedoTime;
    std::optional<int64_t> mClearTime;

    // The move in progress: its number, target, and the next change within the current step.
    uint64_t mMoveNumber = 0;
    size_t mMoveTarget = 0;
    size_t mMoveStep = 0;
    // Steps cleared by a change while it runs, kept until that change returns.
    std::vector<std::unique_ptr<UndoTransaction>> mRetired;
    bool mApplyingChange = false;
    // False once destroyed; posted tasks and a running move check it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Velmora::JuceVelmoraLib
