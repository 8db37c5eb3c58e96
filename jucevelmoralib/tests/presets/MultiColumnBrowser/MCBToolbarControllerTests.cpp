// The toolbar's preset chooser over a real preset browser controller and its database: the groups
// come from the stored presets and a pick reaches the controller's filters and current preset.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserListContainer.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBToolbarBrowser.h"
#include "jucevelmoralib/src/presets/PresetBrowser/BrowserToolbarPreset.h"

#include "jucevelmoralib/tests/core/MCBTreeSupport.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/presets/MultiColumnBrowser/MCBNeutralWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

// A chooser with plain column and row templates, enough for the columns its choices fill.
class ToolbarBrowser : public JuceVelmoraLib::Testing::MCBNeutralWidget<MCBToolbarBrowser>
{
public:
    ToolbarBrowser()
    {
        static DeclarativeUI::SShared sShared{nullptr, 0, nullptr};
        SetTemplates(std::make_unique<MCBBrowserListContainer>("Column", sShared),
                     std::make_unique<MCBBrowserItem>("Row", sShared, ""));
    }

protected:
    void EmitNamedSignal(const std::string&, const std::string&) override {}
    void WriteTextParameter(const std::string&, const std::string&, bool) override {}
    std::optional<std::string> ReadTextParameter(const std::string&) const override { return std::nullopt; }
};

class MCBToolbarController : public JuceVelmoraLib::Testing::DatabaseFixture
{
protected:
    MCBToolbarController()
    {
        mManager.SetPresetBrowserController(
            std::make_unique<PresetBrowserController>(DatabasePath(), &mManager, std::vector<std::string>{}));
        Controller().Initialize(false, false, false);
        Model().UpsertInstrument(13);
        Database& database = Model().GetDatabase();
        EXPECT_EQ(
            database.execute("INSERT INTO Types_V2 VALUES (1, 'Bass'), (2, 'Keys'); "
                             "INSERT INTO Subtypes_V2 VALUES (1, 'Sub', 1); INSERT INTO Packs VALUES (1, 'Mine', 0); "
                             "INSERT INTO Sound_Designers VALUES (1, 'Ann'); "
                             "INSERT INTO Variations (key_id, variation_idx, instrument_id) VALUES (101, 50, 13)"),
            0);
        for (const auto& [key, name, type] : {std::tuple{1, "Deep", 1}, {2, "Wide", 1}, {3, "Hall", 2}})
            EXPECT_EQ(database.execute("INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, "
                                       "sound_designer, pack, comment, file_path, time_last_save, favorite, "
                                       "instrument_variation_key_id, mode, hide_in_browser) "
                                       "VALUES (?, ?, ?, 1, 13, 1, 1, '', ?, '0', 0, 101, 0, 0)",
                                       {key, name, type, "/p/" + std::string(name)}),
                      0);
    }

    PresetBrowserController& Controller() { return *mManager.GetPresetBrowserController(); }
    PresetBrowserModel& Model() { return *Controller().GetModel(); }

    IPresetManager mManager;
    MCBControllerPresetSource mSource{mManager};
};

TEST_F(MCBToolbarController, APickUnderATypeMakesThePresetCurrentAndKeepsASimpleSelection)
{
    ToolbarBrowser browser;
    browser.SetSource(&mSource);
    browser.RefreshData();
    ASSERT_NE(browser.GetTree(), nullptr);
    ASSERT_NE(browser.GetTree()->GetChildByName("Bass"), nullptr) << TreeSupport::Describe(*browser.GetTree());
    EXPECT_EQ(browser.GetTree()->GetChildByName("All")->GetNumChildren(), 3u);

    MCBTreeNode* wide = browser.GetTree()->GetChildByName("Bass")->GetChildByName("Wide");
    ASSERT_NE(wide, nullptr);
    browser.SelectItem(wide, false, false);
    // A simple selection stays as it is: the type filter does not follow the group.
    EXPECT_TRUE(Controller().mTypesFilter.GetSelection().empty());
    EXPECT_EQ(Model().mCurrentPreset.mName, "Wide");
    EXPECT_EQ(Model().mCurrentPresetPath, "/p/Wide");
}

TEST_F(MCBToolbarController, APickOutsideTheFiltersClearsThemAndSelectsThePresetAmongEveryRow)
{
    Controller().mTypesFilter.SetSelectedItems({"Keys"}, false);
    Controller().RefreshActiveFilters();
    Controller().filterPresetList(true, true);
    ASSERT_EQ(Model().mResultRows.size(), 1u);
    ToolbarBrowser browser;
    browser.SetSource(&mSource);
    browser.RefreshData();
    ASSERT_NE(browser.GetTree(), nullptr);
    MCBTreeNode* deep = browser.GetTree()->GetChildByName("Bass")->GetChildByName("Deep");
    ASSERT_NE(deep, nullptr);
    const auto names = [&]
    {
        std::vector<std::string> shown;
        for (const auto& row : Model().mResultRows)
            shown.push_back(row.mId.mName);
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    // The list the filters left is not searched for the pick: the browser shows every preset again.
    browser.SelectItem(deep, false, false);
    EXPECT_TRUE(Controller().mTypesFilter.GetSelection().empty());
    EXPECT_EQ(names(), (std::vector<std::string>{"Deep", "Hall", "Wide"}));
    EXPECT_EQ(Model().mCurrentPresetPath, "/p/Deep");
}

TEST_F(MCBToolbarController, APickTellsTheLinkedToolbarWhichPresetToLoad)
{
    auto toolbar = std::make_unique<BrowserToolbarPreset>("T", mManager, false, 0, 1);
    Controller().SetToolbar(toolbar.get());
    ToolbarBrowser browser;
    browser.SetSource(&mSource);
    browser.RefreshData();
    ASSERT_NE(browser.GetTree(), nullptr);
    MCBTreeNode* hall = browser.GetTree()->GetChildByName("Keys")->GetChildByName("Hall");
    ASSERT_NE(hall, nullptr);
    browser.SelectItem(hall, false, false);
    EXPECT_EQ(toolbar->GetPendingPresetPath(), "/p/Hall");
    EXPECT_TRUE(toolbar->isTimerRunning(BrowserToolbarPreset::kLoadTimer));
    toolbar->stopTimer(BrowserToolbarPreset::kLoadTimer);
}

TEST_F(MCBToolbarController, WithoutAControllerTheBrowserStaysEmpty)
{
    IPresetManager bare;
    MCBControllerPresetSource source(bare);
    ToolbarBrowser browser;
    browser.SetSource(&source);
    browser.RefreshData();
    EXPECT_EQ(browser.GetTree(), nullptr);
    EXPECT_TRUE(mLog.Contains("The preset Browser Controller hasn't been created yet"));
}

} // namespace
