// How changes are grouped into steps, dropped, and named.

#include "UndoTestSupport.h"

#include <gmock/gmock.h>

namespace Velmora::JuceVelmoraLib::Testing {
namespace {

using ::testing::ElementsAre;

using UndoRecording = UndoFixture;

TEST_F(UndoRecording, ChangesCloserThan120msFormOneStep)
{
    struct Case
    {
        int64_t mGapMs;
        uint32_t mSteps;
    };
    for (const Case& c : {Case{0, 1}, Case{50, 1}, Case{119, 1}, Case{120, 2}, Case{200, 2}})
    {
        SCOPED_TRACE(c.mGapMs);
        Reset();
        At(0); // a clock that starts at 0 records at once
        Add("a");
        At(c.mGapMs);
        Add("b");
        EXPECT_EQ(mUndo->GetTransactionCount(), c.mSteps);
        EXPECT_EQ(mUndo->GetCurrentIndex(), c.mSteps);
        EXPECT_EQ(Names().back(), c.mSteps == 1 ? "a | b" : "b");
    }
}

// After a clear (a restore) nothing comes in for 3 s but what the user does: a change inside an edit
// gesture (a knob's drag) or one asked for as a whole (a preset chosen); after an undo or a redo the
// 120 ms hold for every change.
TEST_F(UndoRecording, ChangesTooSoonAfterAnUndoOrAClearAreDropped)
{
    struct Case
    {
        const char* mAfter;
        int64_t mGapMs;
        const char* mHow; // "plain", "gesture" or "user"
        bool mRecorded;
    };
    for (const Case& c :
         {Case{"undo", 100, "plain", false}, Case{"undo", 119, "plain", false}, Case{"undo", 120, "plain", true},
          Case{"undo", 130, "plain", true}, Case{"redo", 100, "plain", false}, Case{"redo", 130, "plain", true},
          Case{"undo", 100, "gesture", false}, Case{"undo", 100, "user", false}, Case{"clear", 0, "plain", false},
          Case{"clear", 2999, "plain", false}, Case{"clear", 3000, "plain", true}, Case{"clear", 0, "gesture", true},
          Case{"clear", 10, "user", true}})
    {
        SCOPED_TRACE(std::string(c.mAfter) + " " + std::to_string(c.mGapMs) + " " + c.mHow);
        Reset();
        At(0);
        Add("a");
        At(1000);
        Add("b");
        At(2000);
        const std::string what = c.mAfter;
        if (what == "clear")
            mUndo->Clear();
        else
            mUndo->Undo();
        if (what == "redo")
            mUndo->Redo();
        const uint32_t positionBefore = mUndo->GetCurrentIndex();

        At(2000 + c.mGapMs);
        const std::string how = c.mHow;
        if (how == "gesture")
        {
            mUndo->BeginEdit(1);
            Set(1, 0.5f, "new");
            mUndo->EndEdit(1);
        }
        else if (how == "user")
            mUndo->AddUserChange(std::make_unique<SetValueChange>(mParams, 1, 0.0f, 0.5f, "new"));
        else
            Add("new");
        EXPECT_EQ(mUndo->GetCurrentIndex(), c.mRecorded ? positionBefore + 1 : positionBefore);
        EXPECT_EQ(Names().back() == "new", c.mRecorded);
    }
}

TEST_F(UndoRecording, ANewChangeDropsTheRedoPart)
{
    for (int i = 0; i < 3; ++i)
    {
        At(i * 1000);
        Add(std::string(1, static_cast<char>('a' + i)));
    }
    mUndo->Undo();
    At(3000);
    mUndo->Undo();
    EXPECT_EQ(mUndo->GetCurrentIndex(), 1u);
    EXPECT_TRUE(mUndo->CanRedo());

    At(4000);
    Add("d");
    EXPECT_THAT(Names(), ElementsAre("Initial State", "a", "d"));
    EXPECT_EQ(mUndo->GetCurrentIndex(), 2u);
    EXPECT_FALSE(mUndo->CanRedo());
}

TEST_F(UndoRecording, NothingIsRecordedWhileNotRecording)
{
    mUndo->SetRecording(false);
    Add("a");
    EXPECT_FALSE(mUndo->IsRecording());
    EXPECT_EQ(mUndo->GetTransactionCount(), 0u);
    mUndo->SetRecording(true);
    Add("b");
    EXPECT_EQ(mUndo->GetTransactionCount(), 1u);
}

TEST_F(UndoRecording, NamesOfPositions)
{
    EXPECT_THAT(Names(), ElementsAre("Initial State"));
    Add("a");
    At(50);
    Add("b");
    At(1000);
    mUndo->BeginTransaction("Load", 1);
    Add("c");
    mUndo->EndTransaction(false);
    EXPECT_THAT(Names(), ElementsAre("Initial State", "a | b", "Load"));
    EXPECT_EQ(mUndo->GetTransactionName(3), "");

    EXPECT_EQ(UndoTransaction("", true).GetDisplayName(), "<Empty Transaction>");
    EXPECT_EQ(UndoTransaction("Named", true).GetDisplayName(), "Named");
}

TEST_F(UndoRecording, AnOpenTransactionCollectsEveryChangeIntoOneNamedStep)
{
    At(0);
    Add("before");
    At(50); // within 120 ms of "before", still a step of its own
    mUndo->BeginTransaction("Randomize", 1);
    EXPECT_TRUE(mUndo->IsInTransaction());
    EXPECT_TRUE(mUndo->IsTransactionOpen());
    for (int i = 0; i < 3; ++i)
    {
        At(100 + i * 1000);
        Add("p" + std::to_string(i));
    }
    mUndo->EndTransaction(false);
    EXPECT_FALSE(mUndo->IsInTransaction());
    EXPECT_THAT(Names(), ElementsAre("Initial State", "before", "Randomize"));

    mUndo->Undo();
    EXPECT_THAT(mParams.mApplied, ElementsAre("undo p2", "undo p1", "undo p0"));
}

TEST_F(UndoRecording, OnlyTheOutermostTransactionCounts)
{
    mUndo->BeginTransaction("outer", 1);
    mUndo->StartTransaction("inner", 0);
    Add("a");
    mUndo->EndTransaction(true);
    EXPECT_TRUE(mUndo->IsInTransaction());
    At(1000);
    Add("b");
    mUndo->EndTransaction(false);
    mUndo->EndTransaction(true); // one too many: nothing to close
    EXPECT_FALSE(mUndo->IsInTransaction());
    EXPECT_THAT(Names(), ElementsAre("Initial State", "outer"));
    mUndo->Undo();
    EXPECT_THAT(mParams.mApplied, ElementsAre("undo b", "undo a"));
}

TEST_F(UndoRecording, EndingWithTrueSealsTheStep)
{
    for (const bool seal : {false, true})
    {
        SCOPED_TRACE(seal);
        Reset();
        mUndo->BeginTransaction("T", 1);
        Add("a");
        mUndo->EndTransaction(seal);
        At(50);
        Add("b");
        EXPECT_EQ(mUndo->GetTransactionCount(), seal ? 2u : 1u);
    }
}

TEST_F(UndoRecording, ATransactionThatRecordsNothingLeavesNoTrace)
{
    Add("a");
    At(1000);
    Add("b");
    At(2000);
    mUndo->Undo();
    At(3000);
    mUndo->BeginTransaction("Nothing", 1);
    mUndo->EndTransaction(false);
    EXPECT_THAT(Names(), ElementsAre("Initial State", "a", "b"));
    EXPECT_TRUE(mUndo->CanRedo());

    // Nor does it split changes that follow each other closely.
    mUndo->Redo();
    At(4000);
    Add("c");
    At(4010);
    mUndo->BeginTransaction("Nothing", 1);
    mUndo->EndTransaction(false);
    At(4050);
    Add("d");
    EXPECT_THAT(Names(), ElementsAre("Initial State", "a", "b", "c | d"));
}

TEST_F(UndoRecording, ANamedNextTransactionStartsTheNextStepWithin120ms)
{
    struct Case
    {
        int64_t mGapMs;
        const char* mLastName;
    };
    for (const Case& c : {Case{50, "Sequencer Regen"}, Case{119, "Sequencer Regen"}, Case{120, "b"}})
    {
        SCOPED_TRACE(c.mGapMs);
        Reset();
        Add("a");
        At(60);
        mUndo->NameNextTransaction("Sequencer Regen");
        At(60 + c.mGapMs);
        EXPECT_EQ(mUndo->IsTransactionNamePending(), c.mGapMs < 120);
        Add("b");
        EXPECT_THAT(Names(), ElementsAre("Initial State", "a", c.mLastName));
        EXPECT_FALSE(mUndo->IsTransactionNamePending());
    }

    // Ignored while a transaction is held.
    Reset();
    mUndo->HoldTransaction("Track 1 Convert To Synthesis");
    mUndo->NameNextTransaction("ignored");
    EXPECT_FALSE(mUndo->IsTransactionNamePending());
    Add("a");
    At(500);
    Add("b");
    mUndo->ReleaseHeldTransaction();
    EXPECT_THAT(Names(), ElementsAre("Initial State", "Track 1 Convert To Synthesis"));
}

TEST_F(UndoRecording, WouldStartNewTransactionAnswersTheMergeTest)
{
    EXPECT_TRUE(mUndo->WouldStartNewTransaction());
    Add("a");
    At(50);
    EXPECT_FALSE(mUndo->WouldStartNewTransaction());
    At(200);
    EXPECT_TRUE(mUndo->WouldStartNewTransaction());
    mUndo->BeginTransaction("T", 1);
    EXPECT_TRUE(mUndo->WouldStartNewTransaction());
    Add("b");
    At(2000);
    EXPECT_FALSE(mUndo->WouldStartNewTransaction());
    mUndo->EndTransaction(true);
    EXPECT_TRUE(mUndo->WouldStartNewTransaction());
}

TEST_F(UndoRecording, AGestureIsOneStepHoweverSlowTheDrag)
{
    Set(1, 0.1f, "Cutoff");
    mUndo->BeginEdit(1);
    mUndo->BeginEdit(2);
    for (int i = 1; i <= 4; ++i)
    {
        At(1000 + i * 300);
        Set(1, 0.1f + 0.2f * static_cast<float>(i), "Cutoff");
        Set(2, 0.1f * static_cast<float>(i), "Resonance");
    }
    mUndo->EndEdit(2);
    At(2500);
    mUndo->EndEdit(1);
    EXPECT_EQ(mUndo->GetTransactionCount(), 2u);

    // The end of the gesture restarts the 120 ms window.
    At(2600);
    Set(3, 1.0f, "Drive");
    EXPECT_EQ(mUndo->GetTransactionCount(), 2u);
    At(3000);
    Set(3, 0.5f, "Drive");
    EXPECT_EQ(mUndo->GetTransactionCount(), 3u);

    mUndo->Undo();
    At(4000);
    mUndo->Undo();
    EXPECT_FLOAT_EQ(mParams.Get(1), 0.1f);
    EXPECT_FLOAT_EQ(mParams.Get(2), 0.0f);
    EXPECT_FLOAT_EQ(mParams.Get(3), 0.0f);
}

// The steps of a drag fold into one change per parameter, in either undo order, also when a second
// parameter moves between them (an envelope point's time and level); a change of another kind keeps
// its place, so what came after it is not folded across it.
TEST_F(UndoRecording, ADragIsOneChangePerParameterInEitherOrder)
{
    struct Case
    {
        const char* mWhat;
        int mFlag;
        std::vector<std::pair<uint32_t, float>> mSteps; // parameter 9: a change of another kind
        const char* mName;
    };
    const std::vector<Case> cases = {
        {"one knob, newest-first", 1, {{1, 0.2f}, {1, 0.4f}, {1, 0.6f}, {1, 0.8f}}, "Cutoff"},
        {"one knob, oldest-first", 0, {{1, 0.2f}, {1, 0.4f}, {1, 0.6f}}, "Cutoff"},
        {"two parameters in turn", 1, {{1, 0.2f}, {2, 0.9f}, {1, 0.4f}, {2, 0.7f}, {1, 0.6f}}, "Cutoff | Sustain"},
        {"across a change of another kind", 1, {{1, 0.2f}, {9, 0.0f}, {1, 0.4f}}, "Cutoff | Load | Cutoff"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        Reset();
        mParams.mValues = {{1, 0.1f}, {2, 1.0f}};
        mUndo->BeginTransaction("", c.mFlag);
        float lastCutoff = 0.1f;
        for (const auto& [id, value] : c.mSteps)
            if (id == 9)
                Add("Load");
            else
            {
                Set(id, value, id == 1 ? "Cutoff" : "Sustain");
                lastCutoff = id == 1 ? value : lastCutoff;
            }
        mUndo->EndTransaction(true);
        EXPECT_THAT(Names(), ElementsAre("Initial State", c.mName));

        mUndo->Undo();
        EXPECT_FLOAT_EQ(mParams.Get(1), 0.1f);
        EXPECT_FLOAT_EQ(mParams.Get(2), 1.0f);
        mUndo->Redo();
        EXPECT_FLOAT_EQ(mParams.Get(1), lastCutoff);
    }
}

TEST_F(UndoRecording, TheOldestStepGoesBeyondTheLimit)
{
    Reset(3);
    for (int i = 0; i < 5; ++i)
    {
        At(i * 1000);
        Add(std::string(1, static_cast<char>('a' + i)));
    }
    EXPECT_THAT(Names(), ElementsAre("Initial State", "c", "d", "e"));
    EXPECT_EQ(mUndo->GetCurrentIndex(), 3u);
}

TEST_F(UndoRecording, LambdaChangesCallTheirFunctionsOnlyWhenMoved)
{
    int redone = 0;
    int undone = 0;
    mUndo->AddLambdaChange(
        [&]
        {
            ++redone;
            return true;
        },
        [&]
        {
            ++undone;
            return true;
        },
        "Swap");
    At(1000);
    mUndo->AddChange(nullptr, nullptr, "Nothing to call");
    EXPECT_EQ(redone + undone, 0);
    EXPECT_THAT(Names(), ElementsAre("Initial State", "Swap", "Nothing to call"));

    mUndo->GoTo(0);
    EXPECT_EQ(undone, 1);
    mUndo->GoTo(2);
    EXPECT_EQ(redone, 1);
    EXPECT_EQ(mUndo->GetCurrentIndex(), 2u);
}

} // namespace
} // namespace Velmora::JuceVelmoraLib::Testing
