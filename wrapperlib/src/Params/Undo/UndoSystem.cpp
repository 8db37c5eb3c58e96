#include "Params/Undo/UndoSystem.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

// Windows in nanoseconds; differences are compared as floats.
constexpr float kJoinWindow = 1.2e8f;    // changes this close form one step; names stay pending
constexpr float kUndoRedoQuiet = 1.2e8f; // nothing is recorded this soon after an undo or redo
constexpr float kClearQuiet = 3e9f;      // nor this soon after a clear

bool IsWithin(std::optional<int64_t> inSince, int64_t inNow, float inWindow)
{
    return inSince.has_value() && static_cast<float>(inNow - *inSince) < inWindow;
}

} // namespace

UndoSystem::UndoSystem(Poster inPoster, Clock inClock, uint32_t inTransactionLimit)
    : mPoster(std::move(inPoster)),
      mClock(inClock ? std::move(inClock) : Clock(&CTiming::Now)),
      mTransactionLimit(std::max<uint32_t>(inTransactionLimit, 1))
{
    if (!mPoster)
        throw std::invalid_argument("UndoSystem needs a poster to the message thread.");
}

UndoSystem::~UndoSystem()
{
    *mAlive = false;
}

std::string UndoSystem::GetTransactionName(uint32_t inPosition) const
{
    if (inPosition == 0)
        return "Initial State";
    if (inPosition > mTransactions.size())
        return {};
    return mTransactions[inPosition - 1]->GetDisplayName();
}

void UndoSystem::Undo()
{
    if (CanUndo())
        GoTo(static_cast<uint32_t>(mPosition - 1));
}

void UndoSystem::Redo()
{
    if (CanRedo())
        GoTo(static_cast<uint32_t>(mPosition + 1));
}

void UndoSystem::GoTo(uint32_t inPosition)
{
    if (mBusy || inPosition > mTransactions.size() || inPosition == mPosition)
        return;
    mBusy = true;
    mMoveTarget = inPosition;
    mMoveStep = 0;
    RunMove(++mMoveNumber);
}

void UndoSystem::RunMove(uint64_t inMove)
{
    // A copy, so that the flag can still be read should a change destroy this history.
    const std::shared_ptr<bool> alive = mAlive;
    while (mPosition != mMoveTarget)
    {
        const bool undoing = mMoveTarget < mPosition;
        UndoTransaction& transaction = *mTransactions[undoing ? mPosition - 1 : mPosition];
        while (mMoveStep < transaction.GetChangeCount())
        {
            UndoableChange& change = transaction.ChangeAt(mMoveStep++, undoing);
            const bool done = ApplyChange(change, undoing);
            if (!*alive)
                return;
            mRetired.clear();
            if (inMove != mMoveNumber)
                return; // cleared by the change
            if (!done)
            {
                const std::weak_ptr<bool> weakAlive = mAlive;
                mPoster(
                    [this, weakAlive, inMove]
                    {
                        const auto stillAlive = weakAlive.lock();
                        if (stillAlive && *stillAlive && mBusy && inMove == mMoveNumber)
                            RunMove(inMove);
                    });
                return;
            }
        }
        mMoveStep = 0;
        mPosition = undoing ? mPosition - 1 : mPosition + 1;
    }
    FinishMove();
}

bool UndoSystem::ApplyChange(UndoableChange& inChange, bool inUndoing) noexcept
{
    // A failing change must not leave the history busy for good: it is logged and counts as done.
    mApplyingChange = true;
    bool done = true;
    try
    {
        done = inUndoing ? inChange.Undo() : inChange.Redo();
    }
    catch (const std::exception& e)
    {
        CLog::GetInstance().LogConcat("internal", CLog::kError, inUndoing ? "Undo" : "Redo", " of \"",
                                      inChange.GetDescription(), "\" failed: ", e.what());
    }
    catch (...)
    {
        CLog::GetInstance().LogConcat("internal", CLog::kError, inUndoing ? "Undo" : "Redo", " of \"",
                                      inChange.GetDescription(), "\" failed.");
    }
    mApplyingChange = false;
    return done;
}

void UndoSystem::FinishMove()
{
    mBusy = false;
    mLastUndoRedoTime = Now();
    NotifyListeners();
}

bool UndoSystem::IsQuietAfterUndoOrClear(int64_t inNow, bool inByTheUser) const
{
    return IsWithin(mLastUndoRedoTime, inNow, kUndoRedoQuiet) ||
           (!inByTheUser && IsWithin(mClearTime, inNow, kClearQuiet));
}

bool UndoSystem::JoinsLastTransaction(int64_t inNow, std::optional<int64_t> inPreviousAdd) const
{
    if (mPosition == 0 || mPosition != mTransactions.size() || mForceNew)
        return false;
    return IsInTransaction() || IsWithin(inPreviousAdd, inNow, kJoinWindow) ||
           (!mEditsInProgress.empty() && !mGestureStarted);
}

void UndoSystem::AddChange(std::unique_ptr<UndoableChange> inChange)
{
    // A change inside an edit gesture is the user's hand on a control, never an echo of a restore.
    Record(std::move(inChange), !mEditsInProgress.empty());
}

void UndoSystem::AddUserChange(std::unique_ptr<UndoableChange> inChange)
{
    Record(std::move(inChange), true);
}

void UndoSystem::Record(std::unique_ptr<UndoableChange> inChange, bool inByTheUser)
{
    if (!inChange)
        return;
    const int64_t now = Now();
    if (mBusy || !mRecording || IsQuietAfterUndoOrClear(now, inByTheUser))
        return;

    const std::optional<int64_t> previousAdd = mLastAddTime;
    mLastAddTime = now;
    if (mPendingNameSet && IsWithin(mPendingNameTime, now, kJoinWindow))
    {
        mForceNew = true;
        mCurrentName = mPendingName;
    }
    mPendingNameSet = false;

    if (JoinsLastTransaction(now, previousAdd))
        mTransactions.back()->Append(std::move(inChange));
    else
        StartTransactionWith(std::move(inChange));

    mGestureStarted = false;
    RemoveEmptyTransactions();
    NotifyListeners();
}

void UndoSystem::StartTransactionWith(std::unique_ptr<UndoableChange> inChange)
{
    mTransactions.resize(mPosition);
    const bool newestFirst = mNextTransactionFlag.value_or(IsInTransaction() ? mOpenTransactionFlag : true);
    mNextTransactionFlag.reset();
    auto transaction = std::make_unique<UndoTransaction>(std::move(mCurrentName), newestFirst);
    transaction->Append(std::move(inChange));
    mTransactions.push_back(std::move(transaction));
    while (mTransactions.size() > mTransactionLimit)
        mTransactions.pop_front();
    mPosition = mTransactions.size();
    mForceNew = false;
    mCurrentName.clear();
    if (IsInTransaction())
        mOpenStepCreated = true;
}

void UndoSystem::BeginTransaction(std::string_view inName, int inFlag)
{
    if (++mTransactionDepth > 1)
        return;
    mCurrentName = inName;
    mOpenTransactionFlag = inFlag != 0;
    mOpenStepCreated = false;
    mForceNewBeforeOpen = mForceNew;
    mForceNew = true;
}

void UndoSystem::EndTransaction(bool inSeal)
{
    if (mTransactionDepth == 0 || --mTransactionDepth > 0)
        return;
    mCurrentName.clear();
    if (!mOpenStepCreated)
        mForceNew = mForceNewBeforeOpen;
    mOpenStepCreated = false;
    if (inSeal)
        mForceNew = true;
}

void UndoSystem::SetTransactionFlag(bool inFlag)
{
    if (mBusy || !mRecording || IsQuietAfterUndoOrClear(Now(), false))
        return;
    if (IsInTransaction() && mOpenStepCreated && !mTransactions.empty())
        mTransactions.back()->SetUndoesNewestFirst(inFlag);
    else
        mNextTransactionFlag = inFlag;
}

void UndoSystem::Clear()
{
    if (mBusy)
    {
        ++mMoveNumber; // a posted continuation now finds itself outdated
        mBusy = false;
    }
    if (mApplyingChange)
    {
        // The running change may belong to one of these steps.
        for (auto& transaction : mTransactions)
            mRetired.push_back(std::move(transaction));
    }
    mTransactions.clear();
    mPosition = 0;
    mOpenStepCreated = false;
    mNextTransactionFlag.reset();
    mClearTime = Now();
    NotifyListeners();
}

void UndoSystem::NameNextTransaction(std::string inName)
{
    if (IsInTransaction())
        return;
    mPendingName = std::move(inName);
    mPendingNameSet = true;
    mPendingNameTime = Now();
}

bool UndoSystem::IsTransactionNamePending() const
{
    return mPendingNameSet && IsWithin(mPendingNameTime, Now(), kJoinWindow);
}

bool UndoSystem::WouldStartNewTransaction() const
{
    return !JoinsLastTransaction(Now(), mLastAddTime);
}

void UndoSystem::RemoveEmptyTransactions()
{
    if (!IsInTransaction())
        DropEmptyTransactions();
}

void UndoSystem::DropEmptyTransactions()
{
    // A move in progress addresses steps by index.
    if (mBusy)
        return;
    bool dropped = false;
    for (size_t index = mTransactions.size(); index-- > 0;)
    {
        if (!mTransactions[index]->IsEmpty())
            continue;
        mTransactions.erase(mTransactions.begin() + static_cast<std::ptrdiff_t>(index));
        if (index < mPosition)
            --mPosition;
        dropped = true;
    }
    if (dropped)
        NotifyListeners();
}

void UndoSystem::BeginEdit(uint32_t inParamId)
{
    if (mEditsInProgress.empty())
        mGestureStarted = true;
    mEditsInProgress.insert(inParamId);
}

void UndoSystem::EndEdit(uint32_t inParamId)
{
    mEditsInProgress.erase(inParamId);
    if (!mGestureStarted)
        mLastAddTime = Now();
    if (mEditsInProgress.empty())
        DropEmptyTransactions();
}

} // namespace Velmora::JuceVelmoraLib
