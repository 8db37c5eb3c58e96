// The result query over a generated library: the bound statement gives the same rows, in the same
// order, as its literal text run plainly, for a table of browse settings; and a timing run by hand.

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/PresetBrowser/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/PresetBrowser/support/SyntheticPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace
{

// Type and bank conditions as the filter selections give them, through the subclass hook.
class ScaleController : public PresetBrowserController
{
public:
    explicit ScaleController(const std::string& inPath)
        : PresetBrowserController(inPath, nullptr, {"Tessary V2"})
    {
    }
    void ExtendFilterClauses(std::ostringstream& ioConditions, const std::string&, const std::string&) override
    {
        for (const std::string& condition : mExtraConditions)
            AppendWhereOrAnd(ioConditions, condition);
    }
    std::string GetCurrentTagName() const override { return mTagName; }

    std::vector<std::string> mExtraConditions;
    std::string mTagName;
};

class PresetFilterScale : public DatabaseFixture
{
protected:
    void Fill(int inCount)
    {
        mController.Initialize(false, false, false);
        mModel = mController.GetModel();
        ASSERT_NE(mModel, nullptr);
        ASSERT_EQ(FillSyntheticPresets(*mModel, inCount), 0);
        mModel->mInstrumentKeys = {"13"};
    }

    std::vector<std::string> ResultKeys()
    {
        std::vector<std::string> keys;
        for (const ResultRow& row : mModel->mResultRows)
            keys.push_back(std::to_string(row.mPresetKey));
        return keys;
    }

    ScaleController mController{DatabasePath()};
    PresetBrowserModel* mModel = nullptr;
};

using Setting = std::function<void(PresetBrowserModel&, ScaleController&)>;

} // namespace

TEST_F(PresetFilterScale, BoundQueriesGiveThePlainStatementsRowsInOrder)
{
    Fill(3000);
    EXPECT_EQ(Column(mModel->GetDatabase(), "SELECT count(*) FROM Preset_Id"), std::vector<std::string>{"3000"});
    struct Case
    {
        const char* mName;
        Setting mSet;
    };
    const Case cases[] = {
        {"no filter", [](auto&, auto&) {}},
        {"search with hits", [](auto& model, auto&) { model.mSearchText = "preset 12"; }},
        {"search in comments", [](auto& model, auto&) { model.mSearchText = "COMMENT 7"; }},
        {"search without hits", [](auto& model, auto&) { model.mSearchText = "o'x"; }},
        {"wildcards", [](auto& model, auto&) { model.mSearchText = "1_3%"; }},
        {"liked, favourites first", [](auto& model, auto&) {
             model.mBrowsing.mBrowseMode = PresetBrowserController::kBrowseLiked;
             model.mBrowsing.mFavoritesFirst = true;
         }},
        {"user banks by bank", [](auto& model, auto&) {
             model.mBrowsing.mBrowseMode = PresetBrowserController::kBrowseUserBanks;
             model.mBrowsing.mPrimarySort = kSortPack;
         }},
        {"a tag", [](auto& model, auto& controller) {
             model.mBrowsing.mBrowseMode = PresetBrowserController::kBrowseTag;
             controller.mTagName = "Tag 3";
         }},
        {"featured first, descending", [](auto& model, auto&) {
             model.mBrowsing.mFeaturedFirst = true;
             model.mBrowsing.mPrimaryDescending = true;
         }},
        {"type then instrument", [](auto& model, auto&) {
             model.mBrowsing.mPrimarySort = kSortType;
             model.mBrowsing.mSecondarySort = kSortInstrument;
             model.mBrowsing.mSecondaryDescending = true;
         }},
        {"search, one type, one bank", [](auto& model, auto& controller) {
             model.mSearchText = "preset 1";
             controller.mExtraConditions = {"(pi.type_v2 = 3)", "(pi.pack = 13)"};
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mModel->mSearchText.clear();
        mModel->mBrowsing = BrowsingSettings();
        mController.mExtraConditions.clear();
        mController.mTagName.clear();
        test.mSet(*mModel, mController);

        const std::string plain = mController.BuildFilterQuery().mResults.Render();
        std::vector<std::string> expected;
        for (const auto& row : Query(mModel->GetDatabase(), plain))
            expected.push_back(row.at(0));
        mController.filterPresetList(true, false);
        EXPECT_EQ(ResultKeys(), expected);
        EXPECT_FALSE(expected.empty() && std::string(test.mName) != "search without hits") << "a case that shows nothing";
    }
}

// By hand: --gtest_also_run_disabled_tests --gtest_filter='*Bench*'. SQLite is the system's optimised
// library, so the statement's time means the same in any build of this program.
TEST_F(PresetFilterScale, DISABLED_BenchFilteredSearchOnAHundredThousandPresets)
{
    Fill(100000);
    CLog::GetInstance().SetCategoryLevel("database", CLog::kError);
    mModel->mSearchText = "preset 1";
    mController.mExtraConditions = {"(pi.type_v2 = 3)", "(pi.pack = 13)"};
    auto median = [](const std::function<void()>& inRun) {
        std::vector<double> times;
        for (int run = 0; run < 5; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            inRun();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        return times[2];
    };
    const std::string plain = mController.BuildFilterQuery().mResults.Render();
    auto measure = [&](const char* inLayout) {
        mModel->mSearchText = "preset 1";
        mController.mExtraConditions = {"(pi.type_v2 = 3)", "(pi.pack = 13)"};
        const double filtered = median([&] { mController.filterPresetList(true, false); });
        const size_t rows = mModel->mResultRows.size();
        const double statement = median([&] { Query(mModel->GetDatabase(), plain); });
        mModel->mSearchText.clear();
        mController.mExtraConditions.clear();
        const double unfiltered = median([&] { mController.filterPresetList(true, false); });
        std::printf("%s: filtered search (%zu rows): %.2f ms; its plain statement: %.2f ms; no filter (%zu rows): "
                    "%.2f ms\n",
                    inLayout, rows, filtered, statement, mModel->mResultRows.size(), unfiltered);
    };
    measure("with the bank and type indexes");
    ASSERT_EQ(mModel->GetDatabase().execute("DROP INDEX pid_pack; DROP INDEX pid_type"), 0);
    measure("without them");
}

TEST_F(PresetFilterScale, AFilteredSearchReadsTheBanksRowsThroughAnIndexAndOldFilesGetIt)
{
    Fill(3000);
    mModel->mSearchText = "preset 1";
    mController.mExtraConditions = {"(pi.type_v2 = 3)", "(pi.pack = 13)"};
    auto plan = [&] {
        std::string text;
        for (const auto& row : Query(mModel->GetDatabase(), "EXPLAIN QUERY PLAN " +
                                                                mController.BuildFilterQuery().mResults.Render()))
            text += row.back() + "\n";
        return text;
    };
    const std::string used = plan();
    EXPECT_TRUE(used.find("INDEX pid_pack") != std::string::npos || used.find("INDEX pid_type") != std::string::npos)
        << used;

    // A file made before the indexes existed gets them when it is opened.
    ASSERT_EQ(mModel->GetDatabase().execute("DROP INDEX pid_pack; DROP INDEX pid_type"), 0);
    PresetBrowserModel reopened(DatabasePath(), mFolder.Path().string(), {"Tessary V2"});
    EXPECT_EQ(Column(reopened.GetDatabase(),
                     "SELECT name FROM sqlite_master WHERE type = 'index' AND name IN ('pid_pack', 'pid_type') ORDER BY name"),
              (std::vector<std::string>{"pid_pack", "pid_type"}));
}
