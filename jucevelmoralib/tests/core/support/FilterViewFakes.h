#pragma once

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

inline std::string Joined(const std::vector<std::string>& inNames)
{
    return JoinStrings("|", inNames, [](const std::string& inName) { return inName; });
}

// A tile row that records what its controller asks of it, one text per call.
class RecordingView : public ISmartFilledView
{
public:
    explicit RecordingView(std::string inName = "view", int inTiles = 2) : mName(std::move(inName)), mTiles(inTiles) {}

    void SetItems(const std::vector<std::string>& inNames, bool, bool) override
    {
        mItems = inNames;
        mCalls.push_back("SetItems " + Joined(inNames));
    }
    void UpdateTile(int inIndex) override { mCalls.push_back("UpdateTile " + std::to_string(inIndex)); }
    void HighlightTile(int inIndex) override { mCalls.push_back("HighlightTile " + std::to_string(inIndex)); }
    void ScrollToTile(int inIndex) override { mCalls.push_back("ScrollToTile " + std::to_string(inIndex)); }
    std::string GetItemImagePath(const std::string& inName) override
    {
        mCalls.push_back("GetItemImagePath " + inName);
        return mImagePath.empty() ? std::string() : mImagePath + inName + ".png";
    }
    std::string GetImageFolder() const override { return mImageFolder; }
    void SetExpanded(bool inExpanded) override
    {
        mCalls.push_back(std::string("SetExpanded ") + (inExpanded ? "1" : "0"));
    }
    void SetVisible(bool inVisible) override { mCalls.push_back(std::string("SetVisible ") + (inVisible ? "1" : "0")); }
    bool AcceptsLayoutUpdates() const override { return mAcceptsLayout; }
    void SetOnlyActiveTiles(bool inOnly) override
    {
        mCalls.push_back(std::string("SetOnlyActiveTiles ") + (inOnly ? "1" : "0"));
    }
    int GetTileCount() const override { return mTiles; }
    void ResizeToPreferredSize() override { mCalls.push_back("Resize"); }
    void SetController(SmartFilledController* inController) override
    {
        mController = inController;
        mCalls.push_back("SetController");
    }
    std::string GetComponentName() const override { return mName; }
    void RemoveFromParent() override { mCalls.push_back("RemoveFromParent"); }
    void RefreshCaptionColour() override { mCalls.push_back("RefreshCaptionColour"); }

    size_t Count(const std::string& inPrefix) const
    {
        size_t count = 0;
        for (const std::string& call : mCalls)
            count += call.starts_with(inPrefix) ? 1 : 0;
        return count;
    }

    std::string mName;
    int mTiles;
    bool mAcceptsLayout = true;
    std::string mImagePath;
    std::string mImageFolder;
    SmartFilledController* mController = nullptr;
    std::vector<std::string> mItems;
    std::vector<std::string> mCalls;
};

// The browser view: named tile rows, the filter panel and the click signal.
class FakeBrowserView : public IPresetBrowserView
{
public:
    RecordingView& Add(const std::string& inName)
    {
        auto& view = mViews[inName];
        view = std::make_unique<RecordingView>(inName);
        return *view;
    }
    RecordingView* Get(const std::string& inName)
    {
        const auto found = mViews.find(inName);
        return found != mViews.end() ? found->second.get() : nullptr;
    }
    ISmartFilledView* FindFilterView(const std::string& inName) override { return Get(inName); }
    void CloseFilterPanels() override { ++mPanelCloses; }
    void EmitFilterClicked(bool inKeepOpen) override { mClicks.push_back(inKeepOpen); }
    void ShowFilterDescription(SmartFilledController*, float inX, float inY, const std::string& inName, float,
                               const std::string& inDescription, const std::string& inImagePath, bool, bool) override
    {
        mDescriptions.push_back(inName + ": " + inDescription + " @" + std::to_string(int(inX)) + "," +
                                std::to_string(int(inY)) + " " + inImagePath);
    }
    bool IsCommandKeyDown() const override { return mCommandDown; }
    bool HasResultList() const override { return mHasResultList; }
    void FocusFirstResultRow() override {}
    void ApplyHeaderPreferences(int /*inThirdColumn*/, std::optional<bool> /*inFavorites*/,
                                bool /*inFeatured*/) override
    {
    }
    void ShowExplorePage() override {}
    // The panel's steps, recorded by name.
    void SelectResultRow(int32_t inRow, bool inScroll) override
    {
        mSteps.push_back("select " + std::to_string(inRow) + (inScroll ? "" : " unscrolled"));
    }
    void RestoreResultRows(const std::vector<int32_t>& inRows) override
    {
        std::string step = "restore";
        for (const int32_t row : inRows)
            step += " " + std::to_string(row);
        mSteps.push_back(step);
    }
    void MarkResultRowsLiked(const std::string& inName, const std::string&, const std::string&, bool inLiked) override
    {
        mSteps.push_back("liked " + inName + (inLiked ? " on" : " off"));
    }
    void ScrollResultsToTop() override { mSteps.push_back("top"); }
    void RefreshResultCounts() override { mSteps.push_back("counts"); }
    void ShowBank(const std::string& inBank, bool) override { mSteps.push_back("bank " + inBank); }
    void FocusResultList() override { mSteps.push_back("focus results"); }
    void OpenLibraryPage() override { mSteps.push_back("library"); }
    bool IsHomePageShown() const override { return mHomePageShown; }
    void OpenInstrumentPage() override { mSteps.push_back("instrument"); }
    void RefreshVisibilityFlag() override { mSteps.push_back("visibility"); }
    void RefreshBrowsingState() override { mSteps.push_back("browsing"); }
    void ClearSearchAndActiveFilters() override { mSteps.push_back("clear search"); }
    bool PressButtonIfOff(const std::string& inName) override
    {
        mSteps.push_back("press " + inName);
        return mButtons.count(inName) > 0;
    }
    void HoverButton(const std::string& inName, bool inHovered) override
    {
        mSteps.push_back((inHovered ? "hover " : "leave ") + inName);
    }
    bool IsButtonShownAndOn(const std::string& inName) const override { return mButtonsOn.count(inName) > 0; }
    bool IsComponentShown(const std::string& inName) const override { return mButtonsOn.count(inName) > 0; }
    bool HasTagsList() const override { return mHasTagsList; }
    void ClearTagsListSelection() override { mSteps.push_back("no tag"); }
    void SelectTagsListEntry(int inIndex) override { mSteps.push_back("tag " + std::to_string(inIndex)); }
    void StartSearchEditing() override { mSteps.push_back("edit search"); }
    void ShowControllerName(const std::string& inName) override { mSteps.push_back("name " + inName); }
    void ShowHardwareIndicator(int32_t inIndicator) override
    {
        mSteps.push_back("indicator " + std::to_string(inIndicator));
    }
    void FlashMidiLed() override { mSteps.push_back("flash"); }

    std::vector<std::string> mSteps;
    std::set<std::string> mButtons;
    std::set<std::string> mButtonsOn;
    bool mHasTagsList = false;
    bool mHasResultList = false;
    bool mHomePageShown = false;
    std::map<std::string, std::unique_ptr<RecordingView>> mViews;
    int mPanelCloses = 0;
    std::vector<bool> mClicks;
    std::vector<std::string> mDescriptions;
    bool mCommandDown = false;
};

// A preset manager that keeps the browser's preferences in memory.
class PreferenceKeeper : public IPresetManager
{
public:
    using IPresetManager::IPresetManager;
    void SetBrowserPreference(std::string_view inKey, bool, int, float inValue) override
    {
        mPreferences[std::string(inKey)] = inValue;
    }
    bool GetBrowserPreference(std::string_view inKey, float& outValue, int) const override
    {
        const auto found = mPreferences.find(std::string(inKey));
        if (found == mPreferences.end())
            return false;
        outValue = found->second;
        return true;
    }
    std::map<std::string, float> mPreferences;
};

class UsageRecorder : public IPresetManager
{
public:
    void RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json& inContent,
                          int inRevision) override
    {
        mEvents.push_back(std::string(inCategory) + "/" + std::string(inEvent) + "/" + inContent.dump() + "/" +
                          std::to_string(inRevision));
    }
    std::vector<std::string> mEvents;
};

// A browser controller that counts the hooks the filter machinery calls.
class TilesController : public PresetBrowserController
{
public:
    TilesController(const std::string& inPath, IPresetManager* inManager)
        : PresetBrowserController(inPath, inManager, {"Tessary V2"})
    {
    }
    void RefreshResults() override
    {
        ++mRefreshes;
        PresetBrowserController::RefreshResults();
    }
    void RefreshActiveFilters() override { ++mActiveFilterRefreshes; }
    void RefreshHardwareBrowsing() override { ++mHardwareRefreshes; }
    void BuildBrowseTree() override { ++mBrowseTrees; }
    void ReloadResultView(bool, bool) override {}
    void OnPresetLoadRequested(const std::string& inPath) override { mLoadRequests.push_back(inPath); }

    std::vector<std::string> mLoadRequests;
    int mRefreshes = 0;
    int mActiveFilterRefreshes = 0;
    int mHardwareRefreshes = 0;
    int mBrowseTrees = 0;
};

// A small database behind the filters, instrument 13 only:
// - presets 1-15: "Fifteen", bank "Alpha Factory", type Keys (key 9) / subtype "Mellow" (20), artist Ann;
// - presets 16-28: "Fourteen", user bank "Rock'n Roll", type Bass (key 4) / "Soft Bass" (17) for 16-20,
//   "Sub Bass" (18) for the others, artist Bob;
// - preset 29: "Fourteen", bank "Factory", type "Oldtype" (not a built-in type), no subtype, artist Ann;
// - preset 30: "Solo", bank "Factory", type Pad (5) / a stored subtype named "All" (21), no artist;
// - characteristics: 1 {a, b}, 2 {a}, 16 {b}, 3 {Rock'n} (a, b "Characteristics"; Rock'n "Genres").
class FilterFixture : public DatabaseFixture
{
protected:
    FilterFixture() : mController(DatabasePath(), &mManager)
    {
        mController.Initialize(false, false, false);
        mModel = mController.GetModel();
        mModel->UpsertInstrument(13);
        Database& database = mModel->GetDatabase();
        EXPECT_EQ(
            database.execute(
                "INSERT INTO Types_V2 (key_id, name) VALUES (9, 'Keys'), (4, 'Bass'), (3, 'Oldtype'), (5, 'Pad');"
                "INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (17, 'Soft Bass', 4), (18, 'Sub Bass', 4), "
                "(20, 'Mellow', 9), (21, 'All', 5);"
                "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory', 1), (2, 'Alpha Factory', 1), "
                "(3, 'Rock''n Roll', 0);"
                "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Fifteen'), (2, 'Fourteen');"
                "INSERT INTO Artists (key_id, name) VALUES (1, 'Ann'), (2, 'Bob');"
                "INSERT INTO Variations (key_id, name, display_name, variation_idx, instrument_id) VALUES "
                "(101, 'Tessary V2', 'Tessary', 0, 13), (102, 'Quill Bay', 'Multi', 0, 60);"
                "INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Characteristics'), (2, 'Genres');"
                "INSERT INTO Characteristics (key_id, name, type_key) VALUES (1, 'a', 1), (2, 'b', 1), "
                "(3, 'Rock''n', 2);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 29) "
                "INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, sound_designer, pack, "
                "comment, file_path, time_last_save, favorite, instrument_variation_key_id, mode, hide_in_browser, "
                "artist) SELECT i, 'Preset ' || i, CASE WHEN i <= 15 THEN 9 WHEN i <= 28 THEN 4 ELSE 3 END, "
                "CASE WHEN i <= 15 THEN 20 WHEN i <= 20 THEN 17 WHEN i <= 28 THEN 18 ELSE 0 END, 13, "
                "CASE WHEN i <= 15 THEN 1 ELSE 2 END, CASE WHEN i <= 15 THEN 2 WHEN i <= 28 THEN 3 ELSE 1 END, '', "
                "'/p/' || i, '0', 0, 101, 0, 0, CASE WHEN i <= 15 OR i = 29 THEN 1 ELSE 2 END FROM n;"
                "INSERT INTO Preset_Characteristics (key_id, preset_key, characteristic_key) VALUES (1, 1, 1), "
                "(2, 1, 2), (3, 2, 1), (4, 16, 2), (5, 3, 3);"
                "INSERT INTO Sound_Designers (key_id, name) VALUES (3, 'Solo');"
                "INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, sound_designer, pack, "
                "comment, file_path, time_last_save, favorite, instrument_variation_key_id, mode, hide_in_browser, "
                "artist) VALUES (30, 'Preset 30', 5, 21, 13, 3, 1, '', '/p/30', '0', 0, 101, 0, 0, 0);"),
            0);
        mModel->mInstrumentKeys = {"13"};
    }

    // Completes the start-up, which lists every category's names.
    void StartUp() { mController.CheckInitializationDone(); }

    UsageRecorder mManager;
    TilesController mController;
    PresetBrowserModel* mModel = nullptr;
};

} // namespace Velmora::JuceVelmoraLib::Testing
