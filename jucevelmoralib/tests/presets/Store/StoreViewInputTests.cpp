// The store view's preset list input: clicks load and show the comment, hovers show the hovered or
// selected row's comment, a path selects its row; and the pack page's font and colour constants.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/Store/Lumaket.h"
#include "jucevelmoralib/src/presets/Store/PackInfoViewer.h"
#include "jucevelmoralib/src/presets/Store/StoreResultList.h"
#include "jucevelmoralib/tests/core/StoreTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
using Velmora::DeclarativeUI::SmartComponent;

namespace {

// The store's controller with its preset loads recorded instead of run.
class LoadRecordingStore : public LumaketController
{
public:
    using LumaketController::LumaketController;
    bool LoadPresetFromPath(bool, int32_t, const std::string& inPath, int32_t, int32_t) override
    {
        mLoads.push_back(inPath);
        return true;
    }
    std::vector<std::string> mLoads;
};

class StoreViewInput : public DatabaseFixture
{
protected:
    StoreViewInput()
    {
        auto store = std::make_unique<LoadRecordingStore>(DatabasePath(), &mManager,
                                                          std::vector<std::string>{"Tessary V2"}, mTemporary / "tmp");
        mStore = store.get();
        mManager.SetPresetBrowserController(std::move(store));
        mStore->Initialize(false, false, false);
        mView = std::make_unique<Lumaket>("Store", *mStore);

        mList = Add(std::make_unique<StoreResultList>("Store PRL Body", SResultListInfos()));
        mContainer = Add(std::make_unique<SmartComponent>("Lumaket Comments Container"));
        mComment = Add(std::make_unique<SmartComponent>("Lumaket Preset Comments"));
        mView->InitAfterAllGUILoaded(mShared);

        std::vector<StoreResultListRow> rows;
        for (const char* name : {"Lead", "Pad", "Bass"})
        {
            const std::filesystem::path file = mTemporary / "presets" / (std::string(name) + ".preset");
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << name;
            rows.push_back({name, "Alpha", "Keys", "Ann", "Tessary", file.string(), 0});
        }
        mList->SetRows(rows);
        // Lead and Pad have comments; Bass has none.
        for (const auto& [row, comment] : std::vector<std::pair<int, const char*>>{{0, "Bright lead"}, {1, "Slow pad"}})
            EXPECT_EQ(
                mStore->GetModel()->GetDatabase().execute(
                    "INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, "
                    "time_last_save, comment) VALUES (?, 13, 1, 1, ?, '0', ?)",
                    {SqlValue(mList->GetRow(row).name),
                     SqlValue(std::filesystem::canonical(mList->GetRow(row).file_path).string()), SqlValue(comment)}),
                0);
    }

    template <class Child> Child* Add(std::unique_ptr<Child> inChild)
    {
        inChild->setBounds(0, 0, 200, 60);
        mView->addAndMakeVisible(inChild.get());
        return mView->AddSmartChild(std::move(inChild));
    }
    std::string Path(int inRow) const { return mList->GetRow(inRow).file_path; }

    Velmora::Testing::TempFolder mTemporary{"storeinput"};
    UsageRecorder mManager;
    LoadRecordingStore* mStore = nullptr;
    SmartComponent mRoot{"Root"};
    Velmora::DeclarativeUI::SShared mShared{&mRoot, 0};
    std::unique_ptr<Lumaket> mView;
    StoreResultList* mList = nullptr;
    SmartComponent* mContainer = nullptr;
    SmartComponent* mComment = nullptr;
};

TEST_F(StoreViewInput, ASingleClickLoadsTheRowAndShowsItsComment)
{
    struct Case
    {
        int mRow;
        int mKind;
        bool mLoads;
        const char* mComment;
        bool mShown;
    };
    const Case cases[] = {{1, ResultList::kSingleClick, true, "Slow pad", true},
                          {2, ResultList::kSingleClick, true, "", false},
                          {0, ResultList::kDoubleClick, false, "", false},
                          {0, ResultList::kSingleClick, true, "Bright lead", true}};
    for (const Case& c : cases)
    {
        mStore->mLoads.clear();
        mView->OnRowClicked(c.mRow, c.mKind);
        EXPECT_EQ(mStore->mLoads, c.mLoads ? std::vector<std::string>{Path(c.mRow)} : std::vector<std::string>{})
            << c.mRow;
        EXPECT_EQ(mComment->GetText(), c.mComment) << c.mRow;
        EXPECT_EQ(mContainer->isVisible(), c.mShown) << c.mRow;
    }
}

TEST_F(StoreViewInput, HoversShowTheHoveredRowsCommentElseTheSelectedRows)
{
    mView->OnRowHovered(1);
    EXPECT_EQ(mComment->GetText(), "Slow pad");
    mView->OnRowHovered(-1);
    EXPECT_EQ(mComment->GetText(), "") << "nothing selected";
    EXPECT_FALSE(mContainer->isVisible());
    mList->SetSelectedRows({0}, false);
    mView->OnRowHovered(2);
    EXPECT_EQ(mComment->GetText(), "");
    mView->OnRowHovered(-1);
    EXPECT_EQ(mComment->GetText(), "Bright lead");
    EXPECT_TRUE(mContainer->isVisible());
    EXPECT_TRUE(mStore->mLoads.empty()) << "a hover loads nothing";
}

TEST_F(StoreViewInput, APathSelectsItsRowAndLoadsItAnUnknownOneChangesNothing)
{
    mView->SelectPresetByName(Path(2));
    EXPECT_EQ(mList->GetSelection(), std::vector<int>{2});
    EXPECT_EQ(mStore->mLoads, std::vector<std::string>{Path(2)});
    mView->SelectPresetByName((mTemporary / "presets" / "Other.preset").string());
    mView->SelectPresetByName("");
    EXPECT_EQ(mList->GetSelection(), std::vector<int>{2});
    EXPECT_EQ(mStore->mLoads.size(), 1u);
    mView->SelectFirstPreset();
    EXPECT_EQ(mList->GetSelection(), std::vector<int>{0});
    EXPECT_EQ(mStore->mLoads.back(), Path(0));
    EXPECT_EQ(mComment->GetText(), "Bright lead");
}

TEST_F(StoreViewInput, NextAndPreviousLoadTheRowTheSelectionRestsOn)
{
    std::vector<StoreResultListRow> rows;
    for (int row = 0; row < 3; ++row)
        rows.push_back(mList->GetRow(row));
    mStore->SetStoreShown(true);
    mList->SetRows(rows);
    mStore->mLoads.clear();
    EXPECT_EQ(mStore->SelectNextPreset(false), -1);
    EXPECT_EQ(mStore->SelectNextPreset(false), -1);
    EXPECT_EQ(mList->GetSelection(), std::vector<int>{1});
    EXPECT_TRUE(mStore->mLoads.empty()) << "the steps only move the selection";
    mStore->timerCallback(LumaketController::kPreviewLoadTimer);
    EXPECT_EQ(mStore->mLoads, std::vector<std::string>{Path(1)});
    EXPECT_EQ(mStore->SelectPreviousPreset(false), -1);
    mStore->timerCallback(LumaketController::kPreviewLoadTimer);
    EXPECT_EQ(mList->GetSelection(), std::vector<int>{0});
    EXPECT_EQ(mStore->mLoads, (std::vector<std::string>{Path(1), Path(0)}));
}

TEST_F(StoreViewInput, ThePackPageNeedsItsFontAndColourConstants)
{
    const std::vector<std::pair<const char*, const char*>> constants = {{"STORE_FONT", "Store Sans"},
                                                                        {"STORE_BOLD_FONT", "Store Sans Bold"},
                                                                        {"STORE_TEXT_COLOR", "FF808890"},
                                                                        {"STORE_BRIGHT_TEXT_COLOR", "FFF0F0F0"}};
    for (size_t missing = 0; missing <= constants.size(); ++missing)
    {
        auto& strings = mShared.GetStringConstants();
        strings.clear();
        for (size_t i = 0; i < constants.size(); ++i)
            if (i != missing)
                strings[constants[i].first] = constants[i].second;
        if (missing < constants.size())
        {
            const std::string error =
                Velmora::Testing::ThrownText([&] { PackInfoViewer::Create("Page", mManager, mShared); });
            if (missing < 2)
                EXPECT_EQ(error, std::string("String constant is missing : ") + constants[missing].first);
            else
                EXPECT_NE(error.find(constants[missing].first), std::string::npos) << error;
            continue;
        }
        const std::unique_ptr<PackInfoViewer> page = PackInfoViewer::Create("Page", mManager, mShared);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetFonts(),
                  (PackInfoViewer::FontTable{{"STORE_FONT", "Store Sans"}, {"STORE_BOLD_FONT", "Store Sans Bold"}}));
        EXPECT_EQ(page->GetColours(),
                  (PackInfoViewer::ColourTable{{"STORE_TEXT_COLOR", juce::Colour(0xFF808890)},
                                               {"STORE_BRIGHT_TEXT_COLOR", juce::Colour(0xFFF0F0F0)}}));
    }
}

} // namespace
