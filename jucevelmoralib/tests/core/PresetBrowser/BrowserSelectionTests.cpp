// The selection alone, over a browser's rows: its moves carry the fractions on its own accumulator,
// pass over rows of key 0 and tell the browser through the browser's own operations (which a product
// may override); a selected row becomes current only when it is loaded, and the preset loaded comes
// back as current by its path.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserSelection.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserPlaylistStepping.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {
namespace {

using Steps = std::vector<std::string>;

// A browser that notes what the selection tells it and loads nothing itself.
class NotingBrowser : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void SelectResultRow(int32_t inRow, bool inScroll) override
    {
        mSteps.push_back("select " + std::to_string(inRow) + (inScroll ? "" : " unscrolled"));
    }
    bool HasSelectedResultRows() const override { return mHasSelectedRows; }
    void OnResultSelectionMoved() override { mSteps.push_back("moved"); }
    void OpenInstrumentPage() override { mSteps.push_back("instrument page"); }
    void RefreshToolbar() override { mSteps.push_back("toolbar"); }
    bool LoadPresetFromPath(bool, int32_t inSlot, const std::string& inPath, int32_t, int32_t) override
    {
        mSteps.push_back("load " + std::to_string(inSlot) + " " + inPath);
        return true;
    }
    Steps mSteps;
    bool mHasSelectedRows = true;
};

// The edit controller's side of the preset manager: notes the browsing switch.
class SwitchNotingManager : public IPresetManager
{
public:
    void SetBrowserParameter(float inValue) override { mSwitch.push_back(inValue); }
    std::vector<float> mSwitch;
};

class SelectionAlone : public DatabaseFixture
{
protected:
    SelectionAlone() { mBrowser.Initialize(false, false, false); }

    PresetBrowserModel& Model() { return *mBrowser.GetModel(); }
    // Rows "P0".."Pn" at "/p/Pn"; instrument key 0 marks a row to be passed over.
    void SetRows(const std::vector<int32_t>& inKeys)
    {
        Model().mResultRows.clear();
        for (size_t i = 0; i < inKeys.size(); ++i)
        {
            ResultRow row;
            row.mId = PresetDataId("P" + std::to_string(i), "Bank", 0);
            row.mId.mInstrumentKey = inKeys[i];
            row.mFilePath = "/p/P" + std::to_string(i);
            Model().mResultRows.push_back(row);
        }
        Model().SetCurrentPreset(PresetDataId(), std::string(), -1);
        Model().mPendingRow = -1;
    }
    void MakeCurrent(int32_t inRow)
    {
        const ResultRow& row = Model().mResultRows[static_cast<size_t>(inRow)];
        Model().SetCurrentPreset(row.mId, row.mFilePath, inRow);
    }

    SwitchNotingManager mManager;
    NotingBrowser mBrowser{DatabasePath(), &mManager, {"Tessary V2"}};
    float mAccumulator = 0.0f;
    BrowserSides mSides;
    BrowserPlaylistStepping mPlaylist{mSides};
    BrowserSelection mSelection{mBrowser, mAccumulator, mPlaylist};
};

TEST_F(SelectionAlone, MovesCarryFractionsPassKeyZeroAndTellTheBrowser)
{
    struct Case
    {
        const char* mWhat;
        std::vector<int32_t> mKeys;
        int32_t mCurrent; // -1: none
        BrowserSelection::BrowseStep mStep;
        float mAccumulatorBefore;
        int32_t mPending;
        float mAccumulatorAfter;
        Steps mTold;
    };
    const Case cases[] = {
        {"a step forward", {13, 13, 13}, 0, {1, 0.0f}, 0.0f, 1, 0.0f, {"select 1", "moved"}},
        {"a step back wraps to the last row", {13, 13, 13}, 0, {-1, 0.0f}, 0.0f, 2, 0.0f, {"select 2", "moved"}},
        {"a row of key 0 is passed over", {13, 0, 13}, 0, {1, 0.0f}, 0.0f, 2, 0.0f, {"select 2", "moved"}},
        {"a fraction short of a step reselects the row", {13, 13}, 1, {0, 0.3f}, 0.0f, 1, 0.3f, {"select 1"}},
        {"the carried fraction makes the step", {13, 13, 13}, 0, {0, 0.3f}, 0.3f, 1, -0.4f, {"select 1", "moved"}},
        {"nothing current starts from the first row",
         {13, 13, 13},
         -1,
         {1, 0.0f},
         0.0f,
         1,
         0.0f,
         {"select 1", "moved"}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.mWhat);
        SetRows(testCase.mKeys);
        if (testCase.mCurrent >= 0)
            MakeCurrent(testCase.mCurrent);
        mAccumulator = testCase.mAccumulatorBefore;
        mBrowser.mSteps.clear();

        const PresetDataId selected = mSelection.MoveSelection(testCase.mStep);
        EXPECT_EQ(mSelection.GetPendingRow(), testCase.mPending);
        EXPECT_EQ(selected.mName, "P" + std::to_string(testCase.mPending));
        EXPECT_NEAR(mAccumulator, testCase.mAccumulatorAfter, 1e-5f);
        EXPECT_EQ(mBrowser.mSteps, testCase.mTold);
        EXPECT_EQ(mSelection.GetCurrentResultRow(), testCase.mCurrent) << "a move loads nothing";
        EXPECT_EQ(mBrowser.GetBrowseAccumulator(), 0.0f) << "the browser's own accumulator is not this one";
    }
}

// The browsing switch tells the editor's browser from the hardware's session: only a move with a
// browser attached sets it (and refreshes the toolbar); a hardware step with the editor closed
// leaves it as the session set it.
TEST_F(SelectionAlone, OnlyAMoveWithABrowserAttachedSetsTheBrowsingSwitch)
{
    SetRows({13, 13, 13});
    MakeCurrent(0);
    mSelection.MoveSelection({1, 0.0f});
    EXPECT_TRUE(mManager.mSwitch.empty());
    EXPECT_EQ(mBrowser.mSteps, (Steps{"select 1", "moved"}));

    FakeBrowserView panel;
    panel.Add("List Packs Filter");
    panel.Add("List Types Filter");
    mBrowser.setBrowserComponent(&panel);
    mBrowser.mSteps.clear();
    mSelection.MoveSelection({1, 0.0f});
    EXPECT_EQ(mManager.mSwitch, std::vector<float>{1.0f});
    EXPECT_EQ(mBrowser.mSteps, (Steps{"select 2", "toolbar", "moved"}));
    mBrowser.SetBrowserAttached(false); // the editor goes before its panel
}

TEST_F(SelectionAlone, TheSelectedRowBecomesCurrentOnlyWhenLoaded)
{
    SetRows({13, 13, 13});
    MakeCurrent(0);
    mSelection.MoveSelection({1, 0.0f});
    EXPECT_EQ(mSelection.GetCurrentPresetName(), "P0");
    mBrowser.mSteps.clear();

    mSelection.LoadSelectedResult();
    EXPECT_EQ(mBrowser.mSteps, (Steps{"load 0 /p/P1", "instrument page"}));
    EXPECT_EQ(mSelection.GetCurrentResultRow(), 1);
    EXPECT_EQ(mSelection.GetCurrentPresetRecord().mName, "P1");
    EXPECT_EQ(mSelection.GetPendingRow(), -1) << "the selection is the current row again";

    mBrowser.mSteps.clear();
    mSelection.LoadFirstResult();
    EXPECT_EQ(mBrowser.mSteps, (Steps{"load 0 /p/P0"})) << "the first result keeps the editor's page";
    EXPECT_EQ(mSelection.GetCurrentResultRow(), 0);

    mBrowser.mSteps.clear();
    Model().mResultRows[2].mFilePath.clear();
    EXPECT_FALSE(mSelection.LoadResult(2)) << "a row without a file";
    EXPECT_FALSE(mSelection.LoadResult(3)) << "a row past the results";
    EXPECT_TRUE(mBrowser.mSteps.empty());
    EXPECT_EQ(mSelection.GetCurrentResultRow(), 0);
}

// What Return on a search loads: the first result, or while a playlist plays its highlighted entry;
// with no result nothing, a playing playlist included (the sound in use stays as it is).
TEST_F(SelectionAlone, AConfirmedSearchLoadsItsFirstResultOnlyWhenThereIsOne)
{
    class PlayedPlaylist : public NeutralPlaylistSide
    {
    public:
        explicit PlayedPlaylist(Steps& ioSteps) : mSteps(ioSteps) {}
        bool IsPlaying() const override { return true; }
        int GetEntryCount() const override { return 2; }
        int GetCurrentEntryIndex() const override { return 1; }
        void SelectEntryAt(int inIndex, bool inSelectOnly) override
        {
            if (!inSelectOnly)
                mSteps.push_back("load entry " + std::to_string(inIndex));
        }

    private:
        Steps& mSteps;
    };
    const struct
    {
        const char* mWhat;
        bool mPlaylist;
        std::vector<int32_t> mKeys;
        Steps mTold;
    } cases[] = {
        {"the first row", false, {13, 13}, {"select 0", "load 0 /p/P0"}},
        {"no result", false, {}, {}},
        {"the played entry", true, {13, 13}, {"load entry 1"}},
        {"no result while a playlist plays", true, {}, {}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        SetRows(test.mKeys);
        mBrowser.SetPlaylistController(test.mPlaylist ? std::make_unique<PlayedPlaylist>(mBrowser.mSteps) : nullptr);
        mBrowser.mSteps.clear();
        mBrowser.SelectFirstResultAndLoad();
        EXPECT_EQ(mBrowser.mSteps, test.mTold);
    }
    mBrowser.SetPlaylistController(nullptr);
}

TEST_F(SelectionAlone, TheLoadedPresetComesBackAsCurrentByItsPath)
{
    SetRows({13, 13});
    mManager.mCurrentPresetId = Model().mResultRows[1].mId;
    mManager.mCurrentPresetFilePath = "/p/P1";
    mSelection.NotifyPresetLoaded(0);
    EXPECT_EQ(mSelection.GetCurrentResultRow(), 1);

    mManager.mCurrentPresetFilePath = "/p/elsewhere";
    mSelection.NotifyPresetLoaded(1);
    EXPECT_EQ(mSelection.GetCurrentResultRow(), 1) << "a part's load leaves the current preset";
    mSelection.NotifyPresetLoaded(0);
    EXPECT_EQ(mSelection.GetCurrentResultRow(), -1) << "a preset outside the results is none of them";

    mBrowser.mSteps.clear();
    EXPECT_TRUE(mSelection.SelectResultByPath("/p/P0"));
    EXPECT_EQ(mBrowser.mSteps, (Steps{"select 0"}));
    EXPECT_EQ(mSelection.GetCurrentPresetName(), "P0");
    EXPECT_FALSE(mSelection.SelectResultByPath("/p/none"));
    EXPECT_EQ(mSelection.GetCurrentResultRow(), -1);
}

TEST_F(SelectionAlone, ARowFoundByItsPathScrollsAsTheBrowserAnswersAndAStepAlways)
{
    struct Case
    {
        const char* mWhat;
        bool mHasSelectedRows;
        Steps mTold;
    };
    const Case cases[] = {
        {"the browser's own answer", true, {"select 1", "select 2", "moved"}},
        {"a product that answers no", false, {"select 1 unscrolled", "select 2", "moved"}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.mWhat);
        SetRows({13, 13, 13});
        mBrowser.mHasSelectedRows = testCase.mHasSelectedRows;
        mBrowser.mSteps.clear();
        ASSERT_TRUE(mSelection.SelectResultByPath("/p/P1"));
        mSelection.MoveSelection({1, 0.0f});
        EXPECT_EQ(mBrowser.mSteps, testCase.mTold);
        EXPECT_EQ(mSelection.GetCurrentPresetName(), "P1") << "a step selects; only a load makes current";
    }
}

} // namespace
} // namespace Velmora::JuceVelmoraLib::Testing
