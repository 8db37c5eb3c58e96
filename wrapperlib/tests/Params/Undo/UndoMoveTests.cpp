// Moving through the history: order within a step, jumps, changes that finish later, listeners.

#include "Params/Undo/IUndoSystemGetter.h"
#include "UndoTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace Velmora::JuceVelmoraLib::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using UndoMove = UndoFixture;

TEST_F(UndoMove, TheTransactionFlagChoosesTheUndoOrder)
{
    struct Case
    {
        int mFlag;
        std::vector<std::string> mUndone;
    };
    for (const Case& c : {Case{1, {"undo c", "undo b", "undo a"}}, Case{0, {"undo a", "undo b", "undo c"}}})
    {
        SCOPED_TRACE(c.mFlag);
        Reset();
        mUndo->BeginTransaction("Paste", c.mFlag);
        Add("a");
        Add("b");
        Add("c");
        mUndo->EndTransaction(true);

        mUndo->Undo();
        EXPECT_THAT(mParams.mApplied, ElementsAreArray(c.mUndone));
        mParams.mApplied.clear();
        mUndo->Redo();
        EXPECT_THAT(mParams.mApplied, ElementsAre("redo a", "redo b", "redo c"));
    }
}

TEST_F(UndoMove, SetTransactionFlagMarksTheNextOrTheOpenStep)
{
    struct Case
    {
        const char* mWhen;
        bool mOldestFirst;
    };
    for (const Case& c :
         {Case{"before any transaction", true}, Case{"in the open transaction before its first change", true},
          Case{"in the open transaction after its first change", true}, Case{"while not recording", false},
          Case{"100 ms after an undo", false}, Case{"2 s after a clear", false}})
    {
        SCOPED_TRACE(c.mWhen);
        Reset();
        const std::string when = c.mWhen;
        At(10'000);
        if (when == "100 ms after an undo")
        {
            Add("x");
            At(11'000);
            mUndo->Undo();
            At(11'100);
        }
        if (when == "2 s after a clear")
        {
            mUndo->Clear();
            At(12'000);
        }
        if (when == "while not recording")
            mUndo->SetRecording(false);
        const bool insideBefore = when == "in the open transaction before its first change";
        const bool insideAfter = when == "in the open transaction after its first change";
        if (!insideBefore && !insideAfter)
            mUndo->SetTransactionFlag(false);
        mUndo->SetRecording(true);
        At(20'000);
        mUndo->BeginTransaction("T", 1);
        if (insideBefore)
            mUndo->SetTransactionFlag(false);
        Add("a");
        Add("b");
        if (insideAfter)
            mUndo->SetTransactionFlag(false);
        mUndo->EndTransaction(true);

        mParams.mApplied.clear();
        mUndo->Undo();
        ASSERT_FALSE(mParams.mApplied.empty());
        EXPECT_EQ(mParams.mApplied.front(), c.mOldestFirst ? "undo a" : "undo b");
    }
}

TEST_F(UndoMove, UndoingADragOldestFirstRestoresTheStartValues)
{
    // Undoing oldest-first through the unfolded steps of a drag would end on an intermediate value.
    mParams.mValues = {{1, 0.1f}, {2, 0.7f}};
    mUndo->BeginTransaction("Envelope", 0);
    mUndo->BeginEdit(1);
    Set(1, 0.2f, "Attack");
    Set(2, 0.6f, "Decay");
    At(300);
    Set(1, 0.5f, "Attack");
    At(600);
    Set(2, 0.3f, "Decay");
    Set(1, 0.9f, "Attack");
    mUndo->EndEdit(1);
    mUndo->EndTransaction(true);
    EXPECT_THAT(Names(), ElementsAre("Initial State", "Envelope"));

    mUndo->Undo();
    EXPECT_FLOAT_EQ(mParams.Get(1), 0.1f);
    EXPECT_FLOAT_EQ(mParams.Get(2), 0.7f);
    mUndo->Redo();
    EXPECT_FLOAT_EQ(mParams.Get(1), 0.9f);
    EXPECT_FLOAT_EQ(mParams.Get(2), 0.3f);

    // Turning an existing step to oldest-first folds what it already holds.
    Reset();
    mParams.mValues = {{1, 0.1f}};
    mUndo->BeginTransaction("Drag", 1);
    Set(1, 0.4f, "Attack");
    Set(1, 0.8f, "Attack");
    mUndo->SetTransactionFlag(false);
    mUndo->EndTransaction(true);
    EXPECT_EQ(mUndo->GetTransactionName(1), "Drag");
    mUndo->Undo();
    EXPECT_FLOAT_EQ(mParams.Get(1), 0.1f);
    EXPECT_THAT(mParams.mApplied, ElementsAre("undo Attack"));
}

TEST_F(UndoMove, GoToZeroAndBack)
{
    CountingListener listener;
    mUndo->AddListener(&listener);
    Set(1, 0.5f, "A");
    At(1000);
    Set(2, 0.25f, "B");
    At(2000);
    Set(1, 1.0f, "C");
    listener.mCalls = 0;
    mParams.mApplied.clear();

    mUndo->GoTo(0);
    EXPECT_THAT(mParams.mApplied, ElementsAre("undo C", "undo B", "undo A"));
    EXPECT_EQ(mParams.Get(1), 0.0f);
    EXPECT_EQ(mParams.Get(2), 0.0f);
    EXPECT_EQ(mUndo->GetCurrentIndex(), 0u);
    EXPECT_FALSE(mUndo->CanUndo());
    EXPECT_EQ(listener.mCalls, 1);

    mParams.mApplied.clear();
    mUndo->GoTo(3);
    EXPECT_THAT(mParams.mApplied, ElementsAre("redo A", "redo B", "redo C"));
    EXPECT_EQ(mParams.Get(1), 1.0f);
    EXPECT_EQ(mParams.Get(2), 0.25f);
    EXPECT_FALSE(mUndo->CanRedo());
    EXPECT_EQ(listener.mCalls, 2);

    // Beyond the count or onto the current position: nothing moves, nobody is told.
    mParams.mApplied.clear();
    mUndo->GoTo(4);
    mUndo->GoTo(3);
    mUndo->Redo();
    EXPECT_THAT(mParams.mApplied, IsEmpty());
    EXPECT_EQ(listener.mCalls, 2);
    mUndo->RemoveListener(&listener);
}

class UndoLater : public UndoFixture
{
protected:
    // Steps "a", "b" and "c", where undoing "b" finishes later.
    void SetUp() override
    {
        Add("a");
        At(1000);
        mUndo->AddLambdaChange(
            [this]
            {
                mParams.mApplied.push_back("redo b");
                return true;
            },
            [this]
            {
                mParams.mApplied.push_back("undo b (later)");
                return false;
            },
            "b");
        At(2000);
        Add("c");
        mUndo->AddListener(&mListener);
        At(3000);
        mUndo->GoTo(0);
    }

    CountingListener mListener;
};

TEST_F(UndoLater, AChangeFinishingLaterKeepsTheHistoryBusyUntilThePostedTaskRuns)
{
    EXPECT_THAT(mParams.mApplied, ElementsAre("undo c", "undo b (later)"));
    EXPECT_TRUE(mUndo->IsUndoingOrRedoing());
    EXPECT_EQ(mTasks.size(), 1u);
    EXPECT_EQ(mListener.mCalls, 0);

    // While busy: no change is recorded and no other move starts.
    At(5000);
    Add("while busy");
    mUndo->GoTo(3);
    mUndo->Redo();
    EXPECT_EQ(mUndo->GetTransactionCount(), 3u);

    EXPECT_EQ(RunPostedTasks(), 1u);
    EXPECT_THAT(mParams.mApplied, ElementsAre("undo c", "undo b (later)", "undo a"));
    EXPECT_FALSE(mUndo->IsUndoingOrRedoing());
    EXPECT_EQ(mUndo->GetCurrentIndex(), 0u);
    EXPECT_EQ(mListener.mCalls, 1);

    // The end of the move counts as the last undo.
    At(5100);
    Add("too soon");
    EXPECT_EQ(mUndo->GetTransactionCount(), 3u);
}

TEST_F(UndoLater, APostedTaskOutlivedByItsHistoryDoesNothing)
{
    mUndo->RemoveListener(&mListener);
    mUndo.reset();
    EXPECT_EQ(RunPostedTasks(), 1u);
    EXPECT_THAT(mParams.mApplied, ElementsAre("undo c", "undo b (later)"));
}

TEST_F(UndoLater, AClearCancelsTheMove)
{
    mUndo->Clear();
    EXPECT_FALSE(mUndo->IsUndoingOrRedoing());
    EXPECT_EQ(mUndo->GetTransactionCount(), 0u);
    EXPECT_EQ(mListener.mCalls, 1);
    RunPostedTasks();
    EXPECT_THAT(mParams.mApplied, ElementsAre("undo c", "undo b (later)"));
    EXPECT_EQ(mListener.mCalls, 1);
    mUndo->RemoveListener(&mListener);
}

TEST_F(UndoMove, AChangeMayClearTheHistoryItBelongsTo)
{
    mUndo->AddLambdaChange(
        nullptr,
        [this]
        {
            mUndo->Clear();
            return true;
        },
        "Reset");
    At(1000);
    Add("b");
    mUndo->GoTo(0);
    EXPECT_FALSE(mUndo->IsUndoingOrRedoing());
    EXPECT_EQ(mUndo->GetTransactionCount(), 0u);
    EXPECT_THAT(mParams.mApplied, ElementsAre("undo b"));
}

TEST_F(UndoMove, AChangeThatThrowsIsLoggedAndTheMoveCompletes)
{
    Velmora::Testing::LogCapture capture;
    Add("a");
    At(1000);
    mUndo->AddLambdaChange(
        nullptr, []() -> bool { throw std::runtime_error("file vanished"); }, "Load");
    mUndo->GoTo(0);
    EXPECT_FALSE(mUndo->IsUndoingOrRedoing());
    EXPECT_EQ(mUndo->GetCurrentIndex(), 0u);
    EXPECT_THAT(mParams.mApplied, ElementsAre("undo a"));
    EXPECT_TRUE(capture.Contains("Undo of \"Load\" failed: file vanished"));
}

TEST_F(UndoMove, ListenersAreToldOnAddMoveAndClear)
{
    CountingListener first;
    CountingListener second;
    mUndo->AddListener(&first);
    mUndo->AddListener(&first);
    mUndo->AddListener(&second);
    mUndo->AddListener(nullptr);

    Add("a");
    EXPECT_EQ(first.mCalls, 1);
    mUndo->Undo();
    EXPECT_EQ(first.mCalls, 2);
    mUndo->Clear();
    EXPECT_EQ(first.mCalls, 3);
    EXPECT_EQ(second.mCalls, 3);

    // Opening and closing a transaction, or a gesture that records nothing, changes nothing shown.
    mUndo->BeginTransaction("T", 1);
    mUndo->EndTransaction(true);
    mUndo->BeginEdit(4);
    mUndo->EndEdit(4);
    EXPECT_EQ(first.mCalls, 3);

    // A listener may remove itself and others while being told; a removed one is not called.
    first.mOnChange = [&]
    {
        mUndo->RemoveListener(&first);
        mUndo->RemoveListener(&second);
    };
    second.mOnChange = first.mOnChange;
    At(5000);
    Add("b");
    EXPECT_EQ(first.mCalls + second.mCalls, 7);

    // Destroying the history calls nobody.
    mUndo->AddListener(&first);
    first.mOnChange = nullptr;
    mUndo.reset();
    EXPECT_EQ(first.mCalls + second.mCalls, 7);
}

TEST_F(UndoMove, TheGetterAddsEachListenerOnce)
{
    struct Getter : IUndoSystemGetter
    {
        explicit Getter(UndoSystem& inUndo) : mUndo(inUndo) {}
        IUndoSystem& GetUndoSystem() override { return mUndo; }
        UndoSystem& mUndo;
    } getter(*mUndo);

    CountingListener listener;
    getter.AddUndoSystemListener(&listener);
    getter.AddUndoSystemListener(&listener);
    getter.GetUndoSystem().AddLambdaChange(nullptr, nullptr, "a");
    EXPECT_EQ(listener.mCalls, 1);
    getter.RemoveUndoSystemListener(&listener);
    At(1000);
    Add("b");
    EXPECT_EQ(listener.mCalls, 1);
}

} // namespace
} // namespace Velmora::JuceVelmoraLib::Testing
